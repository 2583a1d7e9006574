/*
 * Measures the CPU cost per output sample of single machines in a full track chain, and compares
 * two 4x decimators. trackWith builds a TrackRig at 48 kHz and 512 samples for a registry machine.
 * It sets every cell the chain uses, starts a note, then renders 512-sample blocks in
 * kBlocControle slices, as the kit does. decimation fills a high-rate buffer with noise once, then
 * times only the downward pass of either juce::dsp::Oversampling or fm::Oversampler. The capture
 * list runs trackWith once per machine id, with vo_rom repeated at six values of its slot 1.
 */
#include "engine/machines/fm/FmMachines.h"
#include "engine/machines/MachineRegistry.h"
#include "tests/commun/TrackRig.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace ulvex;

namespace
{
// One track, every stage of the chain working: an open filter with some drive, EQ, the
// delay sending with feedback, and all three LFOs moving cells. Reports ns per output sample.
void trackWith(benchmark::State& state, const char* machineId, int modeSlot = -1, float modeValue = 0.0f)
{
    const int index = MachineRegistry::indexOfId(machineId);
    test::TrackRig rig(MachineRegistry::create(index), index, 48000.0, 512);
    const auto& slots = MachineRegistry::get(index).slots;
    // Each of the 8 machine slots goes to 64, except empty slots, which stay at 0.
    for (int k = 0; k < 8; ++k)
        rig.set(k, slots[(size_t)k].kind == kSlotEmpty ? 0.0f : 64.0f);
    // A mode slot set after the loop overrides its 64, so one machine can be timed at several
    // settings.
    if (modeSlot >= 0) rig.set(modeSlot, modeValue);
    rig.set(kCellHold, 127); // the note sounds throughout
    rig.set(kCellDist, 10);
    rig.set(kCellEqg, 12);
    rig.set(kCellDsnd, -40);
    rig.set(kCellDfb, 40);
    for (int l = 0; l < 3; ++l)
    {
        // Each LFO's cells are 8 apart from kCellLfo1, so the page is 0, 30 and 60 for l = 0, 1
        // and 2.
        const int base = kCellLfo1 + l * 8;
        rig.set(base + kLfoPage, 30.0f * (float)(l % 3)); // SYNTH, AMP, FLTR
        rig.set(base + kLfoDest, 50);
        rig.set(base + kLfoWave, 40.0f + 20.0f * (float)l);
        rig.set(base + kLfoSpd, 40.0f + 10.0f * (float)l);
        rig.set(base + kLfoDpth, 20);
    }
    // An effect processes a steady input, as it would another track.
    std::vector<float> input(512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * std::sin(0.05f * (float)i);
    // Both channels read the same 512-sample sine, whose period is about 2π / 0.05 ≈ 126 samples.
    rig.track.setAudioInput(input.data(), input.data());
    rig.track.noteOn(48, 0.9f, true, true, true);
    std::vector<float> l(512), r(512);
    juce::ScopedNoDenormals noDenormals; // as in the audio callback
    for (auto _ : state)
    {
        // As the kit calls it: one control point every kBlocControle samples.
        rig.track.nouveauBloc();
        // 512 must be a whole multiple of kBlocControle, or the last slice would write past l and
        // r; each call fills the next slice in place.
        for (int i = 0; i < 512; i += kBlocControle)
            rig.track.render(l.data() + i, r.data() + i, kBlocControle, kBlocControle, true);
        benchmark::DoNotOptimize(l.data());
    }
    // Samples per second, inverted, gives the time per output sample over all iterations.
    state.counters["ns_per_sample"] = benchmark::Counter(
        (double)state.iterations() * 512.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The 4x decimation of the FM machines alone: the framework's oversampler against ours, on the
// same noise, in one run. Reports ns per output sample.
void decimation(benchmark::State& state)
{
    constexpr int kBlock = 512;
    std::vector<float> out(kBlock);
    juce::Random random(3);
    // Argument 0 times juce::dsp::Oversampling; 1 times fm::Oversampler.
    const bool framework = state.range(0) == 0;
    // One channel, two 2x stages (4x in all), half-band equiripple FIR, without max quality.
    juce::dsp::Oversampling<float> theirs(1, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                          false);
    theirs.initProcessing(kBlock);
    fm::Oversampler ours;
    ours.prepare(kBlock);
    const float* silence[] = {out.data()};
    // The framework's high-rate buffer is reached by one processSamplesUp on out, which is still
    // zero and 4 * kBlock long at the high rate; ours exposes its buffer directly.
    float* input = framework ? theirs.processSamplesUp({silence, 1, (size_t)kBlock}).getChannelPointer(0)
                             : ours.upsampled();
    // Noise in [-0.5, 0.5) is written once, so each iteration decimates the same input and only
    // the down pass is timed.
    for (int i = 0; i < 4 * kBlock; ++i)
        input[i] = random.nextFloat() - 0.5f;
    float* channels[] = {out.data()};
    // Both paths write kBlock samples into out.
    juce::dsp::AudioBlock<float> block(channels, 1, (size_t)kBlock);
    for (auto _ : state)
    {
        if (framework)
            theirs.processSamplesDown(block);
        else
            ours.decimate(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(framework ? "framework" : "ours");
    state.counters["ns_per_sample"] = benchmark::Counter(
        (double)state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(decimation)->Arg(0)->Arg(1);

BENCHMARK_CAPTURE(trackWith, SW_RAMP, "sw_saw");
BENCHMARK_CAPTURE(trackWith, SW_PWM, "sw_pulse");
BENCHMARK_CAPTURE(trackWith, SW_CHOIR, "sw_ens");
BENCHMARK_CAPTURE(trackWith, DP_TABLE, "dp_wave");
BENCHMARK_CAPTURE(trackWith, DP_MORPH, "dp_ddrw");
BENCHMARK_CAPTURE(trackWith, DP_CHOIR, "dp_dens");
BENCHMARK_CAPTURE(trackWith, DP_DRUMS, "dp_bbox");
BENCHMARK_CAPTURE(trackWith, FM_DUO, "fm_stat");
BENCHMARK_CAPTURE(trackWith, FM_TRIO, "fm_par");
BENCHMARK_CAPTURE(trackWith, FM_SWEEP, "fm_dyn");
BENCHMARK_CAPTURE(trackWith, FX_PASS, "fx_thru");
BENCHMARK_CAPTURE(trackWith, FX_VERB, "fx_rev");
BENCHMARK_CAPTURE(trackWith, FX_DOUBLE, "fx_cho");
BENCHMARK_CAPTURE(trackWith, FX_COMP, "fx_dyn");
BENCHMARK_CAPTURE(trackWith, FX_RING, "fx_ring");
BENCHMARK_CAPTURE(trackWith, FX_PHASE, "fx_pha");
BENCHMARK_CAPTURE(trackWith, FX_FLANGE, "fx_fla");
BENCHMARK_CAPTURE(trackWith, SID_6581, "sid_6581");
BENCHMARK_CAPTURE(trackWith, SID_2, "sid_2");
BENCHMARK_CAPTURE(trackWith, DR_METAL, "dr_metal");
BENCHMARK_CAPTURE(trackWith, GND_SINE, "gnd_sin");
BENCHMARK_CAPTURE(trackWith, GND_NOISE, "gnd_nois");
BENCHMARK_CAPTURE(trackWith, VO_VOX, "vo_vo6");
// vo_rom's slot 1 is stepped through six values, one run each, named by the capture.
BENCHMARK_CAPTURE(trackWith, VO_ROM_TABL, "vo_rom", 1, 10.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROM_CHOR, "vo_rom", 1, 32.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROM_ROBO, "vo_rom", 1, 53.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROM_FORM, "vo_rom", 1, 74.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROM_WSEQ, "vo_rom", 1, 95.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROM_VOCO, "vo_rom", 1, 116.0f);
BENCHMARK_CAPTURE(trackWith, VO_ROBO, "vo_robo");
BENCHMARK_CAPTURE(trackWith, VO_CHORD, "vo_chord");
