/*
 * Per-track controls of the processor: a mute goes both to the kit's atomic flag and to the mute
 * mask of the pattern that plays, while the output and the source go through tree parameters so
 * the host is notified.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

void UlvexAudioProcessor::setTrackMuted(int track, bool muted)
{
    // An out-of-range track is ignored here, while the setters below clamp it instead.
    if (track < 0 || track >= kNumTracks) return;
    kit.muted[(size_t)track].store(muted ? 1 : 0);
    // The mute belongs to the pattern that plays.
    auto copy = sequencer.snapshot();
    const auto bit = (uint8_t)(1u << track);
    // A new pattern is installed only when the track's bit actually changes, so repeating the same
    // mute leaves the pattern alone.
    if (((copy->mutes & bit) != 0) != muted)
    {
        copy->mutes = muted ? (uint8_t)(copy->mutes | bit) : (uint8_t)(copy->mutes & ~bit);
        sequencer.installPattern(std::move(copy), false, false);
    }
}

void UlvexAudioProcessor::setTrackOutput(int track, int output)
{
    // Any output above zero selects output 1 and anything else output 0.
    track = juce::jlimit(0, kNumTracks - 1, track);
    if (auto* p = tree->getParameter(ParamIds::trackOut(track)))
        p->setValueNotifyingHost(p->convertTo0to1(output > 0 ? 1.0f : 0.0f));
}

int UlvexAudioProcessor::trackSource(int track) const
{
    return juce::roundToInt(sourceRaw[(size_t)juce::jlimit(0, kNumTracks - 1, track)]->load());
}

void UlvexAudioProcessor::setTrackSource(int track, int source)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // The source is clamped to 0..6 before being converted to the parameter's normalised range.
    if (auto* p = tree->getParameter(ParamIds::trackSrc(track)))
        p->setValueNotifyingHost(p->convertTo0to1((float)juce::jlimit(0, 6, source)));
}

} // namespace ulvex
