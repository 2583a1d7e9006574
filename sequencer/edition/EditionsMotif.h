#pragma once

#include "sequencer/Pattern.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ulvex::seq
{

// Edits of a pattern copy. Each returns whether it changed anything: the processor installs the
// copy only then. Track indices are clamped to 0..5.

// Locks of one step, and of every step of the tracks in a mask.
bool retireVerrouPas(Pattern& p, int track, int step, int target);
bool decaleVerrousPas(Pattern& p, int target, int trackMask, float delta);
// The same, measured from the values the locks had in `depart` (a drag's start), so that a lock
// pushed against an end comes back to where it was.
bool decaleVerrousDepuis(Pattern& p, const Pattern& depart, int target, int trackMask, float amount);
// Removes the locks of the masked steps for which retire(target) is true.
template <typename Pred> bool retireVerrousSi(Pattern& p, int track, uint64_t mask, Pred&& retire);
// The pattern's own locks (sound and machines).
bool effaceVerrousMotif(Pattern& p);

// Notes and trigs of one track within its length.
bool transposeNotesPiste(Pattern& p, int track, int semitones); // refused whole if a note would leave 0..127
bool euclid(Pattern& p, int track, int hits);
bool rotateTrigs(Pattern& p, int track, int steps);
bool decaleSteps(Pattern& p, int track, int shift);
// Pages of 16 steps on every track: the last full page repeats into the new ones.
bool ajoutePagesJusqua(Pattern& p, int page);
bool retireDernierePage(Pattern& p, int page);
// A range of steps (count < 0: to the track's end); drum tracks draw notes from 48..71.
bool randomiseSteps(Pattern& p, int track, int from, int count, bool notesOnly, bool drums,
                    juce::Random& random);
bool clearSteps(Pattern& p, int track, int from, int count, bool notesOnly);

// The arpeggiator's rhythm, the track's length, speed and direction, and the swing.
bool basculeCoupeArp(Pattern& p, int track, int position);
bool pousseDecalArp(Pattern& p, int track, int position, int delta);
bool echelonnePiste(Pattern& p, int track, int lengthDelta, int speedDelta, int directionDelta,
                    bool allTracks);
bool poseSwing(Pattern& p, int swing);

// Song rows; jump targets follow the rows they point at.
bool insereLigneChanson(Song& song, int position); // false when the song is full
bool retireLigneChanson(Song& song, int position);
// A copy of a row below it; a copied jump row keeps pointing where the original points, moved
// past the copy like every other target. False when the song is full or the row does not exist.
bool dupliqueLigneChanson(Song& song, int row);

// The song page's fields: column 0 the pattern (END, a jump row, A1..H16 as 0..129); on a
// pattern row 1 repeats, 2 transposition, 3 start, 4 length; on a jump row 1 its target and, for
// a LOOP, 2 its repeats (0 for ever). False for a column the row has no field in.
struct ChampChanson
{
    int valeur = 0, bas = 0, haut = 0;
};
bool champChanson(const Song& song, int row, int column, ChampChanson& champ);
// Sets a field, clamped to its range; false when nothing changed.
bool poseChampChanson(Song& song, int row, int column, int value);

void retireVerrou(Step& s, int index);

template <typename Pred> bool retireVerrousSi(Pattern& p, int track, uint64_t mask, Pred&& retire)
{
    bool any = false;
    auto& t = p.tracks[(size_t)std::clamp(track, 0, kNumTracks - 1)];
    for (int i = 0; i < kMaxSteps; ++i)
    {
        if (((mask >> i) & 1u) == 0) continue;
        auto& s = t.steps[(size_t)i];
        for (int l = s.lockCount - 1; l >= 0; --l)
        {
            if (!retire((int)s.locks[(size_t)l].cible)) continue;
            retireVerrou(s, l);
            any = true;
        }
    }
    return any;
}

} // namespace ulvex::seq
