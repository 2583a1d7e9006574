#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ulvex::cli
{

// What `ulvex render` was asked for, read from its arguments.
struct RenderOptions
{
    juce::File midi, out, state, stems;
    double rate = 48000.0;
    int block = 512;
    double tail = 2.0;
    // Pattern mode: the local transport plays a pattern for a number of bars.
    int bars = 0;
    int pattern = -1;
    double bpm = 0.0; // 0: the document's tempo, 120 without one
    bool bpmDonne = false;
    bool demo = false;
    bool song = false;
    // A chain of patterns played in turn from the first (pattern mode).
    std::vector<int> chain;
    // 32-bit float files keep peaks above full scale; 24-bit files clip them.
    bool asFloat = false;
    // Machines for tracks 1.. by catalogue name or identifier ("-" keeps a track's machine),
    // then parameter values by identifier, both applied over the state.
    juce::StringArray machines;
    juce::StringArray sets;
    // No render runs longer than this (seconds); a song that has not ended by then stops there.
    double longueurMax = 7200.0;
    // "-": the MIDI file from standard input, the WAV to standard output.
    bool midiStandard = false, sortieStandard = false;
    // Nothing but warnings and errors: no progress, no closing line.
    bool silencieux = false;

    bool aMidi() const { return midi != juce::File() || midiStandard; }

    // Whether the sequencer plays (a state document plays its pattern); a MIDI file alone plays
    // into a stopped sequencer.
    bool joueUnMotif() const
    {
        return bars != 0 || demo || pattern >= 0 || song || !chain.empty() || state != juce::File();
    }
};

// Reads the arguments into o and checks them together; false with a one-line error.
bool litOptionsRendu(const juce::StringArray& args, RenderOptions& o, juce::String& error);

} // namespace ulvex::cli
