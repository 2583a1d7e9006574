#pragma once

#include "processor/EtatPublie.h"
#include "processor/synchro/DepartLink.h"
#include "processor/synchro/LinkSync.h"
#include "processor/synchro/SuiviTransport.h"
#include "processor/synchro/TeteLink.h"
#include "sequencer/Sequencer.h"
#include "sequencer/TeteLecture.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>

namespace ulvex
{

// Which clock the sequencer follows in a block (audio thread): the host's play head inside a
// plug-in host; Link's timeline when Link is on in the standalone application; otherwise the
// local transport.
class Synchro
{
public:
    struct Bloc
    {
        int numSamples = 0;
        double sampleRate = 48000.0;
        double tempoLocal = 120.0;
    };
    // The clock for this block, or none; publishes the tempo of the play head in use (0 for none).
    std::optional<seq::TeteLecture> choisisTeteLecture(juce::AudioPlayHead* hote, seq::Sequencer& sequencer,
                                                       EtatPublie& vue, Bloc bloc);

    LinkSync linkSync;
    // An LV2 host's position messages, read by the plug-in's entry point before each block; when
    // set, they replace the framework's play head, which forgets the transport between messages.
    SuiviTransport suiviHote;
    bool hoteParMessages = false;              // set once, before the first block
    std::atomic<bool> ablActif{false};         // the user's choice
    bool autonome = false;                     // the standalone application (set once at construction)
    std::atomic<double> dernierTempoLink{0.0}; // written by the audio thread

private:
    juce::AudioPlayHead* teteLink(seq::Sequencer& sequencer, Bloc bloc);

    TeteLink tete;
    DepartLink depart;
};

} // namespace ulvex
