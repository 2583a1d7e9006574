#include "engine/dsp/DspCommon.h"
#include "engine/dsp/Svf.h"
#include "engine/voix/Track.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace ulvex;

namespace
{
// What six of the plainest voices cost: a table sine through four state-variable stages and a
// gain, in calls of one control block, as the kit calls its tracks. The kits' figures are read
// as multiples of this. Reports ns per output sample (all six voices).
void voixPlancher(benchmark::State& state)
{
    constexpr int kBlock = 512;
    struct Voix
    {
        float phase = 0.0f, increment = 0.0f, gain = 0.5f;
        std::array<SvfStage, 4> etages{};
        SvfCoeffs c;
    };
    std::array<Voix, kNumTracks> voix{};
    for (int t = 0; t < kNumTracks; ++t)
    {
        voix[(size_t)t].increment = (float)(110.0 * (t + 1) / 48000.0);
        voix[(size_t)t].c = svfCoeffs(svfGain(2000.0 + 500.0 * t, 48000.0), 1.0f);
    }
    std::vector<float> l(kBlock), r(kBlock);
    for (auto _ : state)
    {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        for (int debut = 0; debut < kBlock; debut += kBlocControle)
            for (auto& v : voix)
                for (int i = debut; i < debut + kBlocControle; ++i)
                {
                    float x = sinCycles(v.phase);
                    v.phase += v.increment;
                    if (v.phase >= 1.0f) v.phase -= 1.0f;
                    float hp = 0.0f;
                    for (auto& e : v.etages)
                        x = e.process(x, v.c, hp);
                    l[(size_t)i] += x * v.gain;
                    r[(size_t)i] += x * v.gain;
                }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        (double)state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(voixPlancher);
