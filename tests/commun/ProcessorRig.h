#pragma once

#include "Measure.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

namespace ulvex::test
{

// A processor driven as a host would, without its service timer.
struct Rig
{
    explicit Rig(double rate = 48000.0, int block = 512);

    void setParam(const juce::String& id, float plainValue);
    // Puts one machine (by identifier) on every track and lets the processor install it.
    void machinePartout(const char* id);
    // Runs one block; the output stays in `buffer`.
    void block(juce::MidiBuffer& midi);
    void block();
    // Runs enough blocks to cover `seconds` and returns the main left channel.
    std::vector<float> renderLeft(double seconds, juce::MidiBuffer* firstBlockMidi = nullptr);

    std::unique_ptr<UlvexAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    double rate;
    int blockSize;
};

} // namespace ulvex::test
