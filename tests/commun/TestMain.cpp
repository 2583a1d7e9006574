#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests never read or write the user's files.
    ulvex::UlvexAudioProcessor::lireBanquesDuDisque = false;
    ulvex::UlvexAudioProcessor::raccourcisDuDisque = false;
    ulvex::UlvexAudioProcessor::retenirDernierPreset = false;
    juce::ScopedJuceInitialiser_GUI init;
    return RUN_ALL_TESTS();
}
