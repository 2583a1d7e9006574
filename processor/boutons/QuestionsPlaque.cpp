/*
 * Small processor queries: two forward to existing checks, one finds the highest MIDI note held on
 * a track, and one takes a learn slot's collected input, resetting it.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

bool UlvexAudioProcessor::synthCellAleatoire(int knob, int machine) const
{
    return synthCellRandomisable(knob, machine);
}

bool UlvexAudioProcessor::plageAleatoire(int page, int knob) const
{
    float low = 0.0f, high = 0.0f;
    // Only the boolean result is used; the range it fills is thrown away.
    return plageParams(page, knob, low, high);
}

int UlvexAudioProcessor::noteTenueMidi(int track) const
{
    if (track < 0 || track >= kNumTracks) return -1;
    const auto& held = entreeMidi.heldNotes[(size_t)track];
    // Scanning down from 127 returns the highest held note.
    for (int n = 127; n >= 0; --n)
        if (held.contains(n)) return n;
    return -1;
}

void UlvexAudioProcessor::prendLearn(int slot, float& value, int& presses, int& releases)
{
    value = -1.0f;
    presses = releases = 0;
    if (slot < 0 || slot >= kNumLearnSlots) return;
    value = entreeMidi.learnValues[(size_t)slot].exchange(-1.0f);
    presses = entreeMidi.learnPresses[(size_t)slot].exchange(0);
    releases = entreeMidi.learnReleases[(size_t)slot].exchange(0);
}

} // namespace ulvex
