/*
 * Runs the registered Google Benchmark cases after clearing three static UlvexAudioProcessor
 * switches and starting JUCE's GUI support, and returns 1 on unrecognised arguments.
 */
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    ulvex::UlvexAudioProcessor::lireBanquesDuDisque = false;
    ulvex::UlvexAudioProcessor::raccourcisDuDisque = false;
    ulvex::UlvexAudioProcessor::retenirDernierPreset = false;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
