#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

using namespace ulvex;

namespace
{
// A processor at 48 kHz and 512 samples with `machineId` on every track. (The pattern bank makes
// it too large for the stack.)
std::unique_ptr<UlvexAudioProcessor> processeurAvec(const char* machineId)
{
    auto p = std::make_unique<UlvexAudioProcessor>();
    p->setAutoService(false);
    p->prepareToPlay(48000.0, 512);
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto* param = p->parameters().getParameter(ParamIds::machine(t));
        param->setValueNotifyingHost(param->convertTo0to1((float)MachineRegistry::indexOfId(machineId)));
    }
    p->serviceMachineChanges();
    return p;
}

// One processBlock of 512 samples at 48 kHz with every track holding `machineId` and playing a note.
void processBlockWith(benchmark::State& state, const char* machineId)
{
    auto pHolder = processeurAvec(machineId);
    auto& p = *pHolder;
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto* hold = p.parameters().getParameter(ParamIds::hold(t));
        hold->setValueNotifyingHost(1.0f); // infinite hold keeps the voices sounding
    }
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    p.serviceMachineChanges();
    p.processBlock(buffer, midi);
    for (int t = 0; t < kNumTracks; ++t)
        midi.addEvent(juce::MidiMessage::noteOn(t + 1, 48 + t, 1.0f), 0);
    p.processBlock(buffer, midi);
    midi.clear();
    for (auto _ : state)
    {
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
} // namespace

BENCHMARK_CAPTURE(processBlockWith, six_sines, "gnd_sin");
BENCHMARK_CAPTURE(processBlockWith, six_noises, "gnd_nois");
BENCHMARK_CAPTURE(processBlockWith, six_silent, "gnd_gnd");

namespace
{
// A block of 512 silent samples carrying 1000 controller messages, with every learn slot bound
// (each message is compared with all 112): the audio thread's whole share of MIDI learn. The
// items are the messages, so the rate reads as the cost of one.
void controllerFlood(benchmark::State& state)
{
    auto pHolder = processeurAvec("gnd_gnd");
    auto& p = *pHolder;
    for (int s = 0; s < UlvexAudioProcessor::kNumLearnSlots; ++s)
        p.vue.learnControllers[(size_t)s] = s;
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 1000; ++i)
        midi.addEvent(juce::MidiMessage::controllerEvent(1 + i % 16, i % 112, i % 128), i / 2);
    for (auto _ : state)
    {
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
} // namespace

BENCHMARK(controllerFlood)->Unit(benchmark::kMicrosecond);
