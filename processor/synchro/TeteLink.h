#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ulvex
{

// Link time shown to the sequencer as a host would show it: 4/4, a tempo, a position in quarter
// notes and the playing flag; no sample time, host time or loop. Audio thread only.
class TeteLink : public juce::AudioPlayHead
{
public:
    bool joue = false;
    double tempo = 120.0;
    double beats = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeSignature(TimeSignature{4, 4});
        info.setBpm(tempo);
        info.setPpqPosition(beats);
        info.setIsPlaying(joue);
        return info;
    }
};

} // namespace ulvex
