#pragma once

#include "Pattern.h"

namespace ulvex::seq
{

// The stored fields of the musical model, each listed once with its document name, default and
// range. The clamp (Pattern.cpp), the state reader and writer (the processor's StateXml.cpp) and
// a test of the records' defaults all walk these lists, in document order.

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

// One field: T is int for whole numbers (whatever the member's width), float or bool.
template <typename T> struct Champ
{
    const char* nom;
    T defaut, min, max;
    Ecriture ecriture = Ecriture::Toujours;
    Borne borne = Borne::Plage;
};

// Each lister calls v(champ, member) for every stored field of the record, and
// v(champ, member, &flag) for a field whose presence a flag records. S may be const.
template <typename S, typename V> void champsDuVerrou(S& l, V&& v)
{
    v(Champ<int>{"cible", 0, 0, kNumCells - 1}, l.cible);
    v(Champ<float>{"valeur", 0.0f, 0.0f, 1.0f}, l.valeur);
    v(Champ<int>{"ref", 255, 0, 255, Ecriture::SiDifferent}, l.ref);
}

template <typename S, typename V> void champsDuPas(S& s, V&& v)
{
    v(Champ<int>{"note", 60, 0, 127, Ecriture::SiDifferent}, s.note);
    v(Champ<int>{"longueur", 1, 0, kMaxSteps, Ecriture::SiDifferent}, s.longueur);
    v(Champ<float>{"vel", 0.8f, 0.0f, 1.0f, Ecriture::SiDifferent}, s.vel);
    v(Champ<int>{"micro", 0, -23, 23, Ecriture::SiDifferent}, s.micro);
    v(Champ<bool>{"amp", true, false, true, Ecriture::SiDifferent}, s.amp);
    v(Champ<bool>{"filtre", true, false, true, Ecriture::SiDifferent}, s.filtre);
    v(Champ<bool>{"lfo", true, false, true, Ecriture::SiDifferent}, s.lfo);
    v(Champ<int>{"prob", 100, 0, 100, Ecriture::SiDifferent}, s.prob);
    v(Champ<bool>{"mute", false, false, true, Ecriture::SiDifferent}, s.mute);
    v(Champ<bool>{"accent", false, false, true, Ecriture::SiDifferent}, s.accent);
    v(Champ<bool>{"slide", false, false, true, Ecriture::SiDifferent}, s.slide);
    v(Champ<int>{"ratch", 1, 1, 8, Ecriture::SiDifferent}, s.ratch);
    v(Champ<int>{"cond", 0, 0, 15, Ecriture::SiDifferent}, s.cond);
    v(Champ<int>{"trn", 0, -36, 36, Ecriture::AvecDrapeau}, s.trn, &s.trnOn);
}

// The arpeggiator's rhythm offsets: sixteen values in one list attribute.
constexpr Champ<int> kChampDecal{"decal", 0, -24, 24, Ecriture::AvecRythme};

template <typename S, typename V> void champsDeLArpege(S& a, V&& v)
{
    // "arme" defaults to the mode when the document leaves it out (see the reader).
    v(Champ<int>{"arme", 1, 1, 3, Ecriture::SiDifferent}, a.arme);
    v(Champ<int>{"spd", 6, 1, 127}, a.spd);
    v(Champ<int>{"mode", 0, 0, 3}, a.mode);
    v(Champ<int>{"sens", 1, 0, 4}, a.sens);
    v(Champ<int>{"octaves", 64, 0, 127}, a.octaves);
    v(Champ<int>{"saut", 0, 0, 127}, a.saut);
    v(Champ<bool>{"tamp", true, false, true}, a.tamp);
    v(Champ<bool>{"tflt", true, false, true}, a.tflt);
    v(Champ<bool>{"tlfo", true, false, true}, a.tlfo);
    v(Champ<int>{"rlen", 8, 1, 16, Ecriture::AvecRythme}, a.rlen);
}

template <typename S, typename V> void champsDeLaPiste(S& t, V&& v)
{
    v(Champ<int>{"longueur", 16, 1, kMaxSteps, Ecriture::SiDifferent}, t.longueur);
    v(Champ<int>{"vitesse", 2, 0, 6, Ecriture::SiDifferent}, t.vitesse);
    v(Champ<int>{"sens", 0, 0, 3, Ecriture::SiDifferent}, t.sens);
    v(Champ<int>{"transp", 0, -36, 36, Ecriture::SiDifferent}, t.transp);
}

template <typename S, typename V> void champsDuMotif(S& p, V&& v)
{
    v(Champ<int>{"swing", 50, 50, 80, Ecriture::SiDifferent}, p.swing);
    v(Champ<int>{"mutes", 0, 0, 63, Ecriture::SiDifferent, Borne::Masque}, p.mutes);
    v(Champ<int>{"transp", 0, -36, 36, Ecriture::SiDifferent}, p.transp);
}

template <typename S, typename V> void champsDeLaLigne(S& r, V&& v)
{
    v(Champ<int>{"motif", -2, -2, kNumPatterns - 1}, r.motif); // -2 END, -1 a jump row
    v(Champ<int>{"tours", 1, 0, 99, Ecriture::SiDifferent}, r.tours);
    v(Champ<int>{"transp", 0, -64, 63, Ecriture::SiDifferent}, r.transp);
    v(Champ<int>{"cible", 0, 0, kSongRows - 1, Ecriture::SiDifferent}, r.cible);
    v(Champ<int>{"depart", 0, 0, 63, Ecriture::SiDifferent}, r.depart);
    v(Champ<int>{"longueur", 0, 0, kMaxSteps, Ecriture::SiDifferent}, r.longueur);
    v(Champ<int>{"bpm", 0, 30, 300, Ecriture::SiDifferent, Borne::ZeroOuPlage}, r.bpm);
    v(Champ<int>{"mutes", 0, 0, 63, Ecriture::SiDifferent, Borne::Masque}, r.mutes);
}

// Brings one field into its range.
template <typename T, typename M> void borneChamp(const Champ<T>& c, M& valeur)
{
    if constexpr (std::is_same_v<T, bool>)
        return;
    else if constexpr (std::is_same_v<T, float>)
        valeur = valeur < c.min ? c.min : (c.max < valeur ? c.max : valeur);
    else
    {
        const int v = (int)valeur;
        if (c.borne == Borne::Masque)
            valeur = (M)(v & c.max);
        else if (c.borne == Borne::ZeroOuPlage && v == 0)
            return;
        else
            valeur = (M)(v < c.min ? c.min : (c.max < v ? c.max : v));
    }
}

} // namespace ulvex::seq
