#pragma once

#include "processor/PluginProcessor.h"

namespace ulvex::fuzz
{

// One processor for a whole fuzzing run, reading nothing from the user's folders. The framework
// it needs is set up first and shut down last.
struct ProcesseurFuzz
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<UlvexAudioProcessor> processor;
    ProcesseurFuzz()
    {
        UlvexAudioProcessor::lireBanquesDuDisque = false;
        UlvexAudioProcessor::raccourcisDuDisque = false;
        UlvexAudioProcessor::retenirDernierPreset = false;
        processor = std::make_unique<UlvexAudioProcessor>();
        processor->setAutoService(false);
    }
};

} // namespace ulvex::fuzz
