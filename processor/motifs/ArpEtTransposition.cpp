/*
 * Two edits to the playing pattern, both made through editeMotif on the track selected in the
 * interface: toggling its arpeggiator, and setting a transposition from a played key.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

bool UlvexAudioProcessor::toggleArp()
{
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    bool on = false;
    editeMotif(
        [&](seq::Pattern& p)
        {
            auto& a = p.tracks[(size_t)track].arp;
            // Any mode turns off; off turns into the armed mode clamped to 1..3, so an armed value
            // of 0 gives mode 1.
            a.mode = a.mode != 0 ? 0 : (uint8_t)juce::jlimit(1, 3, (int)a.arme);
            on = a.mode != 0;
            return true;
        });
    return on;
}

int UlvexAudioProcessor::transposeAuClavier(int note, bool trackScope)
{
    // Key 60 is zero. Keys below 24 give -36 and keys above 95 give +36; key 67 gives +7.
    const int transposition = note < 24 ? -36 : (note > 95 ? 36 : note - 60);
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    marqueGeste();
    editeMotif(
        [&](seq::Pattern& p)
        {
            auto& field = trackScope ? p.tracks[(size_t)track].transp : p.transp;
            if (field == transposition) return false; // unchanged: nothing is installed
            field = (int8_t)transposition;
            return true;
        });
    derniereTranspositionMs.store(juce::Time::getMillisecondCounter());
    return transposition;
}

} // namespace ulvex
