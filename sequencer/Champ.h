#pragma once

#include "Emplacements.h"

#include <cstdint>

namespace ulvex::seq
{

constexpr int kMaxLocks = 32;
constexpr int kMaxSteps = 64;
constexpr int kNumPatterns = 128;
constexpr int kSongRows = 200;

// When the writer puts a field into the document.
enum class Ecriture : uint8_t
{
    Toujours,    // always
    SiDifferent, // only when it differs from its default
    AvecDrapeau, // only when its presence flag is set (the reader sets the flag when present)
    AvecRythme   // with the arpeggiator's rhythm, when that differs from the default
};

// How the clamp brings a value into range.
enum class Borne : uint8_t
{
    Plage,      // min..max
    Masque,     // the bits of max
    ZeroOuPlage // 0 stands for "none", anything else lies in min..max
};

// One stored field: T is int for whole numbers (whatever the member's width), float or bool.
template <typename T> struct Champ
{
    const char* nom;
    T defaut, min, max;
    Ecriture ecriture = Ecriture::Toujours;
    Borne borne = Borne::Plage;
};

// Every stored field of the musical model, once: its document name, default and range. The
// records of Pattern.h take their defaults from here; Champs.h lists them per record.
constexpr Champ<int> kVerrouCible{"cible", 0, 0, kNumCells - 1};
constexpr Champ<float> kVerrouValeur{"valeur", 0.0f, 0.0f, 1.0f};
constexpr Champ<int> kVerrouRef{"ref", 255, 0, 255, Ecriture::SiDifferent};

constexpr Champ<int> kPasNote{"note", 60, 0, 127, Ecriture::SiDifferent};
constexpr Champ<int> kPasLongueur{"longueur", 1, 0, kMaxSteps, Ecriture::SiDifferent};
constexpr Champ<float> kPasVel{"vel", 0.8f, 0.0f, 1.0f, Ecriture::SiDifferent};
constexpr Champ<int> kPasMicro{"micro", 0, -23, 23, Ecriture::SiDifferent};
constexpr Champ<bool> kPasAmp{"amp", true, false, true, Ecriture::SiDifferent};
constexpr Champ<bool> kPasFiltre{"filtre", true, false, true, Ecriture::SiDifferent};
constexpr Champ<bool> kPasLfo{"lfo", true, false, true, Ecriture::SiDifferent};
constexpr Champ<int> kPasProb{"prob", 100, 0, 100, Ecriture::SiDifferent};
constexpr Champ<bool> kPasMute{"mute", false, false, true, Ecriture::SiDifferent};
constexpr Champ<bool> kPasAccent{"accent", false, false, true, Ecriture::SiDifferent};
constexpr Champ<bool> kPasSlide{"slide", false, false, true, Ecriture::SiDifferent};
constexpr Champ<int> kPasRatch{"ratch", 1, 1, 8, Ecriture::SiDifferent};
constexpr Champ<int> kPasCond{"cond", 0, 0, 15, Ecriture::SiDifferent};
constexpr Champ<int> kPasTrn{"trn", 0, -36, 36, Ecriture::AvecDrapeau};

// "arme" defaults to the mode when the document leaves it out (see the reader).
constexpr Champ<int> kArpArme{"arme", 1, 1, 3, Ecriture::SiDifferent};
constexpr Champ<int> kArpSpd{"spd", 6, 1, 127};
constexpr Champ<int> kArpMode{"mode", 0, 0, 3};
constexpr Champ<int> kArpSens{"sens", 1, 0, 4};
constexpr Champ<int> kArpOctaves{"octaves", 64, 0, 127};
constexpr Champ<int> kArpSaut{"saut", 0, 0, 127};
constexpr Champ<bool> kArpTamp{"tamp", true, false, true};
constexpr Champ<bool> kArpTflt{"tflt", true, false, true};
constexpr Champ<bool> kArpTlfo{"tlfo", true, false, true};
constexpr Champ<int> kArpRlen{"rlen", 8, 1, 16, Ecriture::AvecRythme};
// The rhythm's offsets: sixteen values in one list attribute.
constexpr Champ<int> kChampDecal{"decal", 0, -24, 24, Ecriture::AvecRythme};

constexpr Champ<int> kPisteLongueur{"longueur", 16, 1, kMaxSteps, Ecriture::SiDifferent};
constexpr Champ<int> kPisteVitesse{"vitesse", 2, 0, 6, Ecriture::SiDifferent};
constexpr Champ<int> kPisteSens{"sens", 0, 0, 3, Ecriture::SiDifferent};
constexpr Champ<int> kPisteTransp{"transp", 0, -36, 36, Ecriture::SiDifferent};

constexpr Champ<int> kMotifSwing{"swing", 50, 50, 80, Ecriture::SiDifferent};
constexpr Champ<int> kMotifMutes{"mutes", 0, 0, 63, Ecriture::SiDifferent, Borne::Masque};
constexpr Champ<int> kMotifTransp{"transp", 0, -36, 36, Ecriture::SiDifferent};

constexpr Champ<int> kLigneMotif{"motif", -2, -2, kNumPatterns - 1}; // -2 END, -1 a jump row
constexpr Champ<int> kLigneTours{"tours", 1, 0, 99, Ecriture::SiDifferent};
constexpr Champ<int> kLigneTransp{"transp", 0, -64, 63, Ecriture::SiDifferent};
constexpr Champ<int> kLigneCible{"cible", 0, 0, kSongRows - 1, Ecriture::SiDifferent};
constexpr Champ<int> kLigneDepart{"depart", 0, 0, 63, Ecriture::SiDifferent};
constexpr Champ<int> kLigneLongueur{"longueur", 0, 0, kMaxSteps, Ecriture::SiDifferent};
constexpr Champ<int> kLigneBpm{"bpm", 0, 30, 300, Ecriture::SiDifferent, Borne::ZeroOuPlage};
constexpr Champ<int> kLigneMutes{"mutes", 0, 0, 63, Ecriture::SiDifferent, Borne::Masque};

} // namespace ulvex::seq
