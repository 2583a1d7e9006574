#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests never read or write the user's files.
    ulvex::UlvexAudioProcessor::lireBanquesDuDisque = false;
    ulvex::UlvexAudioProcessor::raccourcisDuDisque = false;
    ulvex::UlvexAudioProcessor::retenirDernierPreset = false;
    juce::ScopedJuceInitialiser_GUI init;
    // A home of their own: presets, sounds and samples folders are made there, never in the user's.
    const auto home = juce::File::createTempFile("ulvex-tests-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
