/*
 * Edits a Pattern or a Song in place and reports with its bool whether it ran and changed
 * something, though euclid, rotateTrigs, decaleSteps, echelonnePiste and the song edits return
 * true whenever they run. Pattern edits reach their track through piste, so a bad track index
 * edits the nearest end track. Song edits keep the row kinds SongPlayer walks: motif at least 0
 * plays a pattern, -1 is a jump or loop row whose cible names a row, and -2 ends the song.
 * champChanson describes one editable cell as value, lower and upper bound, and poseChampChanson
 * clamps and writes through that description.
 */
#include "EditionsMotif.h"

#include <algorithm>
#include <array>

namespace ulvex::seq
{

namespace
{
// Semitone offsets of the minor pentatonic scale above a root, used by randomiseSteps.
constexpr int kPenta[5] = {0, 3, 5, 7, 10};

Track& piste(Pattern& p, int track)
{
    return p.tracks[(size_t)std::clamp(track, 0, kNumTracks - 1)];
}

// Never below 1, so the modulo in wrap and in euclid cannot divide by zero.
int trackLength(const Track& t)
{
    return std::clamp((int)t.longueur, 1, kMaxSteps);
}

// A negative count runs to the end; e.g. from 3, count 5, len 6 gives [3, 6), and from 9 with len
// 6 gives the empty [6, 6).
std::pair<int, int> rangeOf(int from, int count, int len)
{
    const int a = std::clamp(from, 0, len);
    const int b = count < 0 ? len : std::clamp(from + count, a, len);
    return {a, b};
}

// Positive even for negative k: wrap(-1, 16) is 15.
int wrap(int k, int len)
{
    return ((k % len) + len) % len;
}
} // namespace

// Moves the last lock into the freed place, so lock order is not kept; index must be below
// lockCount.
void retireVerrou(Step& s, int index)
{
    s.locks[(size_t)index] = s.locks[(size_t)(s.lockCount - 1)];
    --s.lockCount;
}

// Removes only the first lock with that target on the step; the step may lie past the track's
// length.
bool retireVerrouPas(Pattern& p, int track, int step, int target)
{
    if (step < 0 || step >= kMaxSteps) return false;
    auto& s = piste(p, track).steps[(size_t)step];
    for (int i = 0; i < s.lockCount; ++i)
        if (s.locks[(size_t)i].cible == target)
        {
            retireVerrou(s, i);
            return true;
        }
    return false;
}

// Shifts every absolute lock of the target on the masked tracks, over all kMaxSteps steps;
// relative locks are skipped and results stay in 0..1.
bool decaleVerrousPas(Pattern& p, int target, int trackMask, float delta)
{
    bool any = false;
    for (int t = 0; t < kNumTracks; ++t)
    {
        if (((trackMask >> t) & 1) == 0) continue;
        for (auto& s : p.tracks[(size_t)t].steps)
            for (int i = 0; i < s.lockCount; ++i)
            {
                auto& l = s.locks[(size_t)i];
                if (l.cible != target || l.isRelative()) continue;
                l.valeur = std::clamp(l.valeur + delta, 0.0f, 1.0f);
                any = true;
            }
    }
    return any;
}

// Each value is recomputed from the starting pattern plus the whole amount, so repeated calls with
// a growing amount give the same result as one call, and a value clamped at 0 or 1 recovers when
// the amount comes back.
bool decaleVerrousDepuis(Pattern& p, const Pattern& depart, int target, int trackMask, float amount)
{
    bool any = false;
    for (int t = 0; t < kNumTracks; ++t)
    {
        if (((trackMask >> t) & 1) == 0) continue;
        for (int i = 0; i < kMaxSteps; ++i)
        {
            const auto* from = depart.tracks[(size_t)t].steps[(size_t)i].lockFor(target);
            auto& s = p.tracks[(size_t)t].steps[(size_t)i];
            if (from == nullptr || from->isRelative()) continue;
            for (int k = 0; k < std::min<int>(s.lockCount, kMaxLocks); ++k)
            {
                auto& l = s.locks[(size_t)k];
                if (l.cible != target || l.isRelative()) continue;
                l.valeur = std::clamp(from->valeur + amount, 0.0f, 1.0f);
                any = true;
            }
        }
    }
    return any;
}

// Returns false when the pattern has no pattern-level locks or machines to clear.
bool effaceVerrousMotif(Pattern& p)
{
    if (p.lockMask.none() && p.machineMask == 0) return false;
    p.lockMask = {};
    p.lockValues.fill(0.0f);
    p.machineMask = 0;
    p.machines.fill(0);
    return true;
}

// Checks every active step before changing any: with a note at 120, +10 would give 130, so nothing
// moves and it returns false. Also false when the track has no active step.
bool transposeNotesPiste(Pattern& p, int track, int semitones)
{
    if (semitones == 0) return false;
    auto& t = piste(p, track);
    bool any = false;
    for (int i = 0; i < trackLength(t); ++i)
    {
        const auto& s = t.steps[(size_t)i];
        if (!s.on) continue;
        any = true;
        const int n = s.note + semitones;
        if (n < 0 || n > 127) return false; // refused as a whole rather than clipped
    }
    if (!any) return false;
    for (int i = 0; i < trackLength(t); ++i)
        if (t.steps[(size_t)i].on) t.steps[(size_t)i].note = (uint8_t)(t.steps[(size_t)i].note + semitones);
    return true;
}

// Step j is on when (j*h) % len < h, with at least one hit; for len 8 and 3 hits, steps 0, 3 and 6
// play. Only the on flags change.
bool euclid(Pattern& p, int track, int hits)
{
    auto& t = piste(p, track);
    const int len = trackLength(t);
    const int h = std::clamp(hits, 1, len);
    for (int j = 0; j < len; ++j)
        t.steps[(size_t)j].on = (j * h) % len < h;
    return true;
}

// Copies the flags first so the rotation reads unchanged values; only on flags move, notes and
// locks stay put. steps = 1 moves the trig at k-1 to k.
bool rotateTrigs(Pattern& p, int track, int steps)
{
    auto& t = piste(p, track);
    const int len = trackLength(t);
    std::array<bool, kMaxSteps> old{};
    for (int j = 0; j < len; ++j)
        old[(size_t)j] = t.steps[(size_t)j].on;
    for (int k = 0; k < len; ++k)
        t.steps[(size_t)k].on = old[(size_t)wrap(k - steps, len)];
    return true;
}

// Moves whole steps, locks included, within the track length; steps past the length are untouched.
bool decaleSteps(Pattern& p, int track, int shift)
{
    if (shift == 0) return false;
    auto& t = piste(p, track);
    const int len = trackLength(t);
    const auto old = t.steps;
    for (int j = 0; j < len; ++j)
        t.steps[(size_t)wrap(j + shift, len)] = old[(size_t)j];
    return true;
}

// A negative page grows to 16 steps, otherwise to 16 per page up to 4 pages. New steps start at
// the first page boundary at or after the length and copy the page before: length 20 to 48 copies
// 16..31 into 32..47, leaving 20..31 as they were.
bool ajoutePagesJusqua(Pattern& p, int page)
{
    const int target = page < 0 ? 16 : 16 * std::min(page + 1, 4);
    bool any = false;
    for (auto& t : p.tracks)
    {
        if (t.longueur >= target) continue;
        for (int s = ((t.longueur + 15) / 16) * 16; s < target; ++s)
            t.steps[(size_t)s] = t.steps[(size_t)(s - 16)];
        t.longueur = target;
        any = true;
    }
    return any;
}

// Only shortens, to 16 times the page clamped to 1..4; steps past the new length stay in the
// array.
bool retireDernierePage(Pattern& p, int page)
{
    const int target = 16 * std::clamp(page, 1, 4);
    bool any = false;
    for (auto& t : p.tracks)
        if (t.longueur > target)
        {
            t.longueur = target;
            any = true;
        }
    return any;
}

// root folds the first step's note into the octave from 48: note 62 gives 50. Pitched notes are
// root plus a pentatonic offset plus 0, 12 or 24; drum notes fall in 48..71. A full randomise
// turns a step on with 45% chance, sets length 1 or 2, makes amp, filtre and lfo follow on, and
// unmutes.
bool randomiseSteps(Pattern& p, int track, int from, int count, bool notesOnly, bool drums,
                    juce::Random& random)
{
    auto& t = piste(p, track);
    const auto [a, b] = rangeOf(from, count, trackLength(t));
    const int root = 48 + (((t.steps[0].note - 48) % 12) + 12) % 12;
    for (int i = a; i < b; ++i)
    {
        auto& s = t.steps[(size_t)i];
        if (notesOnly)
        {
            s.note = (uint8_t)(drums ? 48 + random.nextInt(24)
                                     : std::clamp(root + kPenta[random.nextInt(5)] + 12 * random.nextInt(3),
                                                  0, 127));
            continue;
        }
        s.on = random.nextFloat() < 0.45f;
        s.note = (uint8_t)std::clamp(root + kPenta[random.nextInt(5)] + 12 * random.nextInt(3), 0, 127);
        s.longueur = (uint8_t)(1 + random.nextInt(2));
        s.amp = s.filtre = s.lfo = s.on;
        s.mute = false;
    }
    return a < b;
}

// The range runs over all kMaxSteps, not the track length, so steps hidden past the length can be
// cleared too.
bool clearSteps(Pattern& p, int track, int from, int count, bool notesOnly)
{
    auto& t = piste(p, track);
    const auto [a, b] = rangeOf(from, count, kMaxSteps);
    for (int i = a; i < b; ++i)
        if (notesOnly)
            t.steps[(size_t)i].note = 60;
        else
            t.steps[(size_t)i] = Step{};
    return a < b;
}

bool basculeCoupeArp(Pattern& p, int track, int position)
{
    if (position < 0 || position > 15) return false;
    auto& c = piste(p, track).arp.coupes[(size_t)position];
    c = !c;
    return true;
}

// The offset stays within ±24 semitones; false when the clamp leaves it unchanged.
bool pousseDecalArp(Pattern& p, int track, int position, int delta)
{
    if (position < 0 || position > 15 || delta == 0) return false;
    auto& d = piste(p, track).arp.decal[(size_t)position];
    const auto next = (int8_t)std::clamp(d + delta, -24, 24);
    if (next == d) return false;
    d = next;
    return true;
}

// An unknown speed counts as rank 4 (1X) before stepping through kSpeedOrder. With allTracks, the
// other tracks take only the fields whose delta is non-zero.
bool echelonnePiste(Pattern& p, int track, int lengthDelta, int speedDelta, int directionDelta,
                    bool allTracks)
{
    auto& t = piste(p, track);
    t.longueur = std::clamp((int)t.longueur + lengthDelta, 1, 64);
    int rank = 4; // 1X
    for (int i = 0; i < 7; ++i)
        if (kSpeedOrder[(size_t)i] == t.vitesse) rank = i;
    t.vitesse = (uint8_t)kSpeedOrder[(size_t)std::clamp(rank + speedDelta, 0, 6)];
    t.sens = (uint8_t)std::clamp((int)t.sens + directionDelta, 0, 3);
    if (allTracks)
        for (auto& other : p.tracks)
        {
            if (lengthDelta != 0) other.longueur = t.longueur;
            if (speedDelta != 0) other.vitesse = t.vitesse;
            if (directionDelta != 0) other.sens = t.sens;
        }
    return true;
}

bool poseSwing(Pattern& p, int swing)
{
    const int s = std::clamp(swing, 50, 80);
    if (p.swing == s) return false;
    p.swing = s;
    return true;
}

// After the shift, every jump row aiming at or past the insertion point moves its target down one
// so it still names the same row: inserting at 2 turns a target of 3 into 4.
bool insereLigneChanson(Song& song, int position)
{
    if (song.count >= kSongRows) return false;
    position = std::clamp(position, 0, (int)song.count);
    for (int r = song.count; r > position; --r)
        song.rows[(size_t)r] = song.rows[(size_t)r - 1];
    song.rows[(size_t)position] = SongRow{};
    ++song.count;
    for (int r = 0; r < song.count; ++r)
        if (r != position && song.rows[(size_t)r].motif == -1 && song.rows[(size_t)r].cible >= position)
            ++song.rows[(size_t)r].cible;
    return true;
}

bool dupliqueLigneChanson(Song& song, int row)
{
    if (row < 0 || row >= song.count || !insereLigneChanson(song, row + 1)) return false;
    // Taken after the insertion: a jump row's target has already moved past the new row.
    song.rows[(size_t)row + 1] = song.rows[(size_t)row];
    return true;
}

// The last remaining row cannot be removed. Targets past the removed row move up one; a target on
// it now names the row that followed, or the last row when it was the end.
bool retireLigneChanson(Song& song, int position)
{
    if (song.count <= 1 || position < 0 || position >= song.count) return false;
    for (int r = position; r + 1 < song.count; ++r)
        song.rows[(size_t)r] = song.rows[(size_t)r + 1];
    song.rows[(size_t)song.count - 1] = SongRow{};
    --song.count;
    for (int r = 0; r < song.count; ++r)
    {
        auto& row = song.rows[(size_t)r];
        if (row.motif != -1) continue;
        if (row.cible > position) --row.cible;
        row.cible = (uint8_t)std::min<int>(row.cible, song.count - 1);
    }
    return true;
}

// Column 0 is the row kind as motif + 2, so 0 ends, 1 jumps and 2 onwards picks a pattern. End
// rows have no other cells. A jump row edits its target only when the song has two rows, and its
// count only when the target lies before it (a loop).
bool champChanson(const Song& song, int row, int column, ChampChanson& champ)
{
    if (row < 0 || row >= std::clamp<int>(song.count, 1, kSongRows)) return false;
    const auto& r = song.rows[(size_t)row];
    const int last = std::max(0, (int)song.count - 1);
    if (column == 0)
    {
        champ = {r.motif + 2, 0, kNumPatterns + 1};
        return true;
    }
    if (r.motif == -2) return false;
    if (r.motif == -1)
    {
        const bool boucle = r.cible < row;
        if (column == 1 && song.count >= 2)
            champ = {r.cible, 0, last};
        else if (column == 2 && boucle)
            champ = {r.tours, 0, 99};
        else
            return false;
        return true;
    }
    switch (column)
    {
    case 1:
        champ = {r.tours, 1, 99};
        return true;
    case 2:
        champ = {r.transp, -36, 36};
        return true;
    case 3:
        champ = {r.depart, 0, 63};
        return true;
    case 4:
        champ = {r.longueur, 0, 64};
        return true;
    default:
        return false;
    }
}

// Returns false for a missing cell or when the clamped value equals the current one. Turning a row
// into a pattern row raises its repeats to at least 1.
bool poseChampChanson(Song& song, int row, int column, int value)
{
    ChampChanson champ;
    if (!champChanson(song, row, column, champ)) return false;
    value = std::clamp(value, champ.bas, champ.haut);
    if (value == champ.valeur) return false;
    auto& r = song.rows[(size_t)row];
    if (column == 0)
    {
        r.motif = (int16_t)(value - 2);
        if (r.motif >= 0) r.tours = (uint8_t)std::max<int>(1, r.tours);
        return true;
    }
    if (r.motif == -1)
    {
        if (column == 1)
            r.cible = (uint8_t)value;
        else
            r.tours = (uint8_t)value;
        return true;
    }
    switch (column)
    {
    case 1:
        r.tours = (uint8_t)value;
        break;
    case 2:
        r.transp = (int8_t)value;
        break;
    case 3:
        r.depart = (uint8_t)value;
        break;
    // Column 4, the length: champChanson has already rejected every other column.
    default:
        r.longueur = (uint8_t)value;
        break;
    }
    return true;
}

} // namespace ulvex::seq
