#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace ulvex;

namespace
{
void setPlain(UlvexAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters().getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(value));
}

struct KitTrack
{
    const char* machine;
    int modeSlot = -1; // a knob held apart from the common settings (a machine's mode)
    float modeValue = 0.0f;
};

// Six machines with the whole chain working, sixteenth notes on every track at 120 BPM (none when
// notes is false). Reports how many times faster than real time the kit renders.
void renderKit(benchmark::State& state, const std::array<KitTrack, kNumTracks>& kit, bool notes = true)
{
    const int block = (int)state.range(0);
    const double rate = 48000.0;
    // The pattern bank makes the processor too large for the stack.
    auto pHolder = std::make_unique<UlvexAudioProcessor>();
    auto& p = *pHolder;
    p.setAutoService(false);
    for (int t = 0; t < kNumTracks; ++t)
    {
        setPlain(p, ParamIds::machine(t), (float)MachineRegistry::indexOfId(kit[(size_t)t].machine));
        p.serviceMachineChanges();
        for (int k = 0; k < 7; ++k)
            setPlain(p, ParamIds::machineParam(t, k), 50.0f + 5.0f * (float)k);
        if (kit[(size_t)t].modeSlot >= 0)
            setPlain(p, ParamIds::machineParam(t, kit[(size_t)t].modeSlot), kit[(size_t)t].modeValue);
        setPlain(p, ParamIds::dist(t), 12);
        setPlain(p, ParamIds::base(t), 20);
        setPlain(p, ParamIds::wdth(t), 60);
        setPlain(p, ParamIds::lpq(t), 50);
        setPlain(p, ParamIds::bofs(t), 30);
        setPlain(p, ParamIds::eqg(t), 10);
        setPlain(p, ParamIds::srr(t), 10);
        setPlain(p, ParamIds::dsnd(t), -30);
        for (int l = 0; l < 3; ++l)
        {
            setPlain(p, ParamIds::lfoParam(t, l, kLfoPage), 30.0f * (float)l);
            setPlain(p, ParamIds::lfoParam(t, l, kLfoDest), 40);
            setPlain(p, ParamIds::lfoParam(t, l, kLfoSpd), 50);
            setPlain(p, ParamIds::lfoParam(t, l, kLfoDpth), 15);
        }
    }
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    p.serviceMachineChanges();

    const long sixteenth = 6000; // samples at 120 BPM
    long pos = 0;
    for (auto _ : state)
    {
        midi.clear();
        for (long s = (pos / sixteenth) * sixteenth; notes && s < pos + block; s += sixteenth)
            if (s >= pos)
            {
                const int note = 48 + (int)((s / sixteenth) % 12);
                for (int t = 0; t < kNumTracks; ++t)
                {
                    midi.addEvent(juce::MidiMessage::noteOff(t + 1, note - 1 + (note == 48 ? 12 : 0)),
                                  (int)(s - pos));
                    midi.addEvent(juce::MidiMessage::noteOn(t + 1, note + t, 0.9f), (int)(s - pos));
                }
            }
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        pos += block;
    }
    state.counters["realtime_x"] =
        benchmark::Counter((double)state.iterations() * block / rate, benchmark::Counter::kIsRate);
}

// The six oscillator machines.
void fullKit(benchmark::State& state)
{
    renderKit(state, {{{"sw_saw"}, {"sw_pulse"}, {"sw_ens"}, {"dp_wave"}, {"dp_ddrw"}, {"dp_dens"}}});
}

// The five most expensive machines of the catalogue (per the trackWith figures) and a reverb
// on the last track processing the one before it.
void worstKit(benchmark::State& state)
{
    renderKit(state, {{{"fm_par"}, {"fm_stat"}, {"fm_dyn"}, {"vo_rom", 1, 116.0f}, {"vo_robo"}, {"fx_rev"}}});
}
// The same six machines set up, nothing played: what an instance costs while it waits.
void idleKit(benchmark::State& state)
{
    renderKit(state, {{{"sw_saw"}, {"sw_pulse"}, {"sw_ens"}, {"dp_wave"}, {"dp_ddrw"}, {"dp_dens"}}}, false);
}
} // namespace

BENCHMARK(fullKit)->Arg(512)->Arg(64)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleKit)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(worstKit)->Arg(512)->Arg(64)->Unit(benchmark::kMicrosecond);
