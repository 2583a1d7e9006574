/*
 * Implements the per-step lock table, the "still at defaults" checks for arpeggiator settings and
 * whole patterns, and the lookup tables for speeds, directions and trig conditions. It also
 * provides the clamp functions, which bring a step, pattern or song row into range field by field.
 * They walk the fields with the champsDu… visitors and pass each one, with its descriptor, to
 * borneChamp.
 */
#include "Pattern.h"

#include "Champs.h"

#include <algorithm>

namespace ulvex::seq
{

const Lock* Step::lockFor(int target) const
{
    // Only the first lockCount entries are live. The min keeps the loop inside the array even when
    // lockCount is out of range, which can happen before clampStep has run.
    for (int i = 0; i < std::min<int>(lockCount, kMaxLocks); ++i)
        if (locks[(size_t)i].cible == target) return &locks[(size_t)i];
    return nullptr;
}

bool Step::setLock(int target, float value, uint8_t ref)
{
    // A target is page * 8 + cell, so only 0..55 is accepted. Anything else returns false and
    // changes nothing.
    if (target < 0 || target > 55) return false;
    // A lock that already exists on the same target is overwritten in place, so a target never
    // appears twice in the table.
    for (int i = 0; i < std::min<int>(lockCount, kMaxLocks); ++i)
        if (locks[(size_t)i].cible == target)
        {
            locks[(size_t)i].valeur = std::clamp(value, 0.0f, 1.0f);
            locks[(size_t)i].ref = ref;
            return true;
        }
    // The table is full and this is a new target: it returns false and the table is unchanged.
    if (lockCount >= kMaxLocks) return false;
    // The range check above makes the uint8_t narrowing lossless. The value is stored clamped to
    // 0..1.
    locks[lockCount++] = Lock{(uint8_t)target, ref, std::clamp(value, 0.0f, 1.0f)};
    return true;
}

bool ArpSettings::rhythmIsDefault() const
{
    // The default rhythm has a length of 8, all 16 coupes set and no decal offset.
    if (rlen != 8) return false;
    for (int i = 0; i < 16; ++i)
        if (!coupes[(size_t)i] || decal[(size_t)i] != 0) return false;
    return true;
}

bool ArpSettings::isDefault() const
{
    return spd == 6 && mode == 0 && sens == 1 && octaves == 64 && saut == 0 && tamp && tflt && tlfo &&
           arme == 1 && rhythmIsDefault();
}

bool Pattern::empty() const
{
    if (swing != 50 || transp != 0 || mutes != 0 || !lockMask.none() || machineMask != 0) return false;
    for (const auto& t : tracks)
    {
        if (t.longueur != 16 || t.vitesse != 2 || !t.arp.isDefault() || t.swingpas != Track::defaultSwing())
            return false;
        // Only steps inside the track's length count. With longueur 16, a step 20 that is switched
        // on still leaves the pattern empty.
        for (int i = 0; i < std::clamp(t.longueur, 1, kMaxSteps); ++i)
            if (t.steps[(size_t)i].on) return false;
    }
    return true;
}

int largestTrackLength(const Pattern& p)
{
    // Starting at 1 makes the result at least 1. For lengths 16, 12 and 0, the 0 clamps to 1 and
    // the result is 16.
    int longest = 1;
    for (const auto& t : p.tracks)
        longest = std::max(longest, std::clamp<int>(t.longueur, 1, kMaxSteps));
    return longest;
}

int trigsDansLongueur(const Track& t)
{
    int count = 0;
    // Unlike largestTrackLength, the lower bound here is 0, so a track of length 0 counts no
    // trigs.
    for (int s = 0; s < std::clamp<int>(t.longueur, 0, kMaxSteps); ++s)
        count += t.steps[(size_t)s].on ? 1 : 0;
    return count;
}

float speedMultiplier(int index)
{
    // The table is not in ascending order (kSpeedOrder gives that order). An out-of-range index
    // falls back to 1X.
    static constexpr float kSpeeds[7] = {0.25f, 0.5f, 1.0f, 2.0f, 0.75f, 1.5f, 0.125f};
    return index >= 0 && index < 7 ? kSpeeds[index] : 1.0f;
}

const char* speedLabel(int index)
{
    static const char* const kLabels[7] = {"1/4X", "1/2X", "1X", "2X", "3/4X", "3/2X", "1/8X"};
    return index >= 0 && index < 7 ? kLabels[index] : "1X";
}

const char* directionName(int index)
{
    static const char* const kNames[4] = {"FWD", "REV", "PING", "RND"};
    return index >= 0 && index < 4 ? kNames[index] : "FWD";
}

const char* conditionName(int cond)
{
    static const char* const kNames[16] = {"ALWAYS", "1:2",     "2:2", "1:3",    "2:3",  "3:3",
                                           "1:4",    "2:4",     "3:4", "4:4",    "FILL", "NOT FILL",
                                           "PRE",    "NOT PRE", "1ST", "NOT 1ST"};
    return cond >= 0 && cond < 16 ? kNames[cond] : "ALWAYS";
}

int conditionM(int cond)
{
    // For conditions 1..9 this gives the B of A:B. Example: cond 4 ("2:3") gives kM[3] = 3, and
    // conditionN gives kN[3] = 2. Every other condition gives 1.
    static constexpr int kM[9] = {2, 2, 3, 3, 3, 4, 4, 4, 4};
    return cond >= 1 && cond <= 9 ? kM[cond - 1] : 1;
}

int conditionN(int cond)
{
    static constexpr int kN[9] = {1, 2, 1, 2, 3, 1, 2, 3, 4};
    return cond >= 1 && cond <= 9 ? kN[cond - 1] : 1;
}

namespace
{
auto borne()
{
    // A generic visitor: it ignores any trailing pointer arguments and clamps each field by its
    // descriptor.
    return [](const auto& champ, auto& valeur, auto*...) { borneChamp(champ, valeur); };
}
} // namespace

void clampStep(Step& s)
{
    champsDuPas(s, borne());
    // lockCount is clamped on its own. Every lock slot is clamped too, including slots past
    // lockCount.
    s.lockCount = (uint8_t)std::clamp<int>(s.lockCount, 0, kMaxLocks);
    for (auto& l : s.locks)
        champsDuVerrou(l, borne());
}

void clampPattern(Pattern& p)
{
    for (auto& t : p.tracks)
    {
        champsDeLaPiste(t, borne());
        champsDeLArpege(t.arp, borne());
        // Each decal offset is clamped one by one with kChampDecal.
        for (auto& d : t.arp.decal)
            borneChamp(kChampDecal, d);
        for (auto& s : t.steps)
            clampStep(s);
    }
    champsDuMotif(p, borne());
    p.lockMask.set(kSlotKitLev, false); // the kit level can never be locked
    for (auto& v : p.lockValues)
        v = std::clamp(v, 0.0f, 1.0f);
    // Only the low six bits are kept, one per track.
    p.machineMask &= 0x3f;
}

void clampSongRow(SongRow& r)
{
    champsDeLaLigne(r, borne());
}

} // namespace ulvex::seq
