#pragma once

#include "processor/EtatPublie.h"
#include "sequencer/Sequencer.h"
#include "sequencer/TeteLecture.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace ulvex
{

// Which clock the sequencer follows in a block (audio thread). Today the host's play head, read
// into the sequencer's plain form; the Link play head and the local instance link join here.
class Synchro
{
public:
    // The clock for this block, or none; publishes the host's tempo when it gives one.
    std::optional<seq::TeteLecture> choisisTeteLecture(juce::AudioPlayHead* hote, seq::Sequencer& sequencer,
                                                       EtatPublie& vue);
};

} // namespace ulvex
