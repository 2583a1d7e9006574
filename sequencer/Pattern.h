#pragma once

#include "Champ.h"
#include "Emplacements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ulvex::seq
{

// One parameter lock of a step.
struct Lock
{
    uint8_t cible = kVerrouCible.defaut; // page * 8 + cell, 0..55
    uint8_t ref = kVerrouRef.defaut;     // bit 7 set: absolute; else the knob position * 127 when recorded
    float valeur = kVerrouValeur.defaut; // normalised

    bool isRelative() const { return (ref & 0x80) == 0; }
};

// One step of one sequencer track.
struct Step
{
    bool on = false;
    uint8_t note = kPasNote.defaut;
    uint8_t longueur = kPasLongueur.defaut; // in steps of the track's speed; 0 holds until cut
    float vel = kPasVel.defaut;
    int8_t micro = kPasMicro.defaut; // 1/24 of a track step
    bool amp = kPasAmp.defaut;
    bool filtre = kPasFiltre.defaut;
    bool lfo = kPasLfo.defaut;
    uint8_t prob = kPasProb.defaut;
    uint8_t lockCount = 0;
    std::array<Lock, kMaxLocks> locks{};
    bool mute = kPasMute.defaut;
    bool accent = kPasAccent.defaut;
    bool slide = kPasSlide.defaut;
    uint8_t ratch = kPasRatch.defaut;
    uint8_t cond = kPasCond.defaut;
    bool trnOn = false;
    int8_t trn = kPasTrn.defaut;

    // The lock on a target, or null.
    const Lock* lockFor(int target) const;
    // Sets or replaces the lock on a target; a 33rd distinct lock is dropped.
    bool setLock(int target, float value, uint8_t ref = 255);
};

struct ArpSettings
{
    uint8_t spd = kArpSpd.defaut;
    uint8_t mode = kArpMode.defaut; // 0 off, 1 KEY, 2 SID, 3 ADD
    uint8_t sens = kArpSens.defaut; // 0 TRUE, 1 UP, 2 DOWN, 3 CYCL, 4 RND
    uint8_t octaves = kArpOctaves.defaut;
    uint8_t saut = kArpSaut.defaut;
    bool tamp = kArpTamp.defaut, tflt = kArpTflt.defaut, tlfo = kArpTlfo.defaut;
    uint8_t arme = kArpArme.defaut;
    uint8_t rlen = kArpRlen.defaut;
    std::array<bool, 16> coupes{true, true, true, true, true, true, true, true,
                                true, true, true, true, true, true, true, true};
    std::array<int8_t, 16> decal{};

    bool rhythmIsDefault() const;
    bool isDefault() const;
};

// One of the six sequencer tracks of a pattern.
struct Track
{
    int32_t longueur = kPisteLongueur.defaut;
    uint8_t vitesse = kPisteVitesse.defaut; // index into the speed table
    ArpSettings arp;
    int8_t transp = kPisteTransp.defaut;
    uint8_t sens = kPisteSens.defaut; // FWD, REV, PING, RND
    std::array<bool, kMaxSteps> swingpas = defaultSwing();
    std::array<Step, kMaxSteps> steps{};

    static constexpr std::array<bool, kMaxSteps> defaultSwing()
    {
        std::array<bool, kMaxSteps> s{};
        for (int i = 0; i < kMaxSteps; ++i)
            s[(size_t)i] = (i % 2) == 1;
        return s;
    }
};

// 427 flags, one per parameter slot.
struct SlotSet
{
    std::array<uint64_t, 7> bits{};
    bool test(int slot) const
    {
        return slot >= 0 && slot < kNumParamSlots && (bits[(size_t)(slot >> 6)] >> (slot & 63) & 1u) != 0;
    }
    void set(int slot, bool on = true)
    {
        if (slot < 0 || slot >= kNumParamSlots) return;
        const uint64_t b = uint64_t{1} << (slot & 63);
        bits[(size_t)(slot >> 6)] = on ? (bits[(size_t)(slot >> 6)] | b) : (bits[(size_t)(slot >> 6)] & ~b);
    }
    bool none() const
    {
        for (auto w : bits)
            if (w != 0) return false;
        return true;
    }
};

struct Pattern
{
    std::array<Track, kNumTracks> tracks{};
    int32_t swing = kMotifSwing.defaut;
    int8_t transp = kMotifTransp.defaut;
    SlotSet lockMask;
    std::array<float, kNumParamSlots> lockValues{};
    uint8_t machineMask = 0;
    std::array<uint8_t, kNumTracks> machines{};
    uint8_t mutes = kMotifMutes.defaut;
    // Runtime fields, never stored.
    bool isPatternChange = false;
    SlotSet sceneMask;
    std::array<float, kNumParamSlots> sceneValues{};
    bool cutHolds = false, clearHolds = false;

    bool empty() const;
    void clearRuntime()
    {
        isPatternChange = false;
        sceneMask = {};
        sceneValues.fill(0.0f);
        cutHolds = clearHolds = false;
    }
};

struct SongRow
{
    int16_t motif = kLigneMotif.defaut; // -2 END, -1 jump row, else the pattern
    uint8_t tours = kLigneTours.defaut;
    int8_t transp = kLigneTransp.defaut;
    uint8_t cible = kLigneCible.defaut;
    uint8_t depart = kLigneDepart.defaut;
    uint8_t longueur = kLigneLongueur.defaut;
    int16_t bpm = kLigneBpm.defaut;
    uint8_t mutes = kLigneMutes.defaut;
};

struct Song
{
    std::array<SongRow, kSongRows> rows{};
    int32_t count = 1;
};

using Chain = std::vector<int>; // pattern indices; consecutive duplicates are never stored

static_assert(std::is_trivially_copyable_v<Step>);
static_assert(std::is_trivially_copyable_v<Track>);
static_assert(std::is_trivially_copyable_v<Pattern>, "a pattern travels between threads as one plain copy");
static_assert(std::is_trivially_copyable_v<Song>);

// Speeds: multiplier of the base sixteenth, its label, and the indices in ascending order.
float speedMultiplier(int index);
const char* speedLabel(int index);
inline constexpr std::array<int, 7> kSpeedOrder{6, 0, 1, 4, 2, 5, 3};
const char* directionName(int index);

const char* conditionName(int cond);
int conditionM(int cond); // B of A:B
int conditionN(int cond); // A of A:B

// The longest track of a pattern, in steps (at least 1): the length of the pattern as a whole.
int largestTrackLength(const Pattern& p);
// The trigs a track plays: the steps on within its length.
int trigsDansLongueur(const Track& t);

// Every field brought into its range, as readers and installers require.
void clampStep(Step& s);
void clampPattern(Pattern& p);
void clampSongRow(SongRow& r);

} // namespace ulvex::seq
