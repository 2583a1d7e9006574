/*
 * Plays incoming note messages on the kit track their channel names, ignoring every other message.
 */
#include "PluginProcessor.h"

namespace ulvex
{

void UlvexAudioProcessor::handleMidi(const juce::MidiMessage& message, bool)
{
    if (!message.isNoteOnOrOff()) return;
    // Channel 1 is track 0; channels past kNumTracks are dropped.
    const int track = message.getChannel() - 1;
    if (track < 0 || track >= kNumTracks) return;
    auto& t = kit.tracks[(size_t)track];
    if (message.isNoteOn())
        t.noteOn(message.getNoteNumber(), message.getFloatVelocity(), true, true, true);
    else
        t.noteOff(message.getNoteNumber(), false);
}

} // namespace ulvex
