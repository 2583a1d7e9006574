/*
 * Times one 512-sample Sequencer::process call at 140 BPM on a fully loaded pattern. Every track
 * has 64 steps, all on, with ratchet 8, probability 80, 32 locks and a condition cycling 0 to 15.
 * Speeds alternate 2 and 3, the direction is t % 4 and swing is 66. The pattern is installed once
 * with localPlay set, so each iteration advances the same running sequence.
 */
#include "sequencer/Sequencer.h"

#include <benchmark/benchmark.h>

using namespace ulvex;
using namespace ulvex::seq;

namespace
{
// The busiest pattern there is: 64 steps on every track, ratchets of 8, 32 locks per step.
void sequencerDense(benchmark::State& state)
{
    auto p = std::make_unique<Pattern>();
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& track = p->tracks[(size_t)t];
        track.longueur = 64;
        track.vitesse = (uint8_t)(t % 2 == 0 ? 2 : 3);
        track.sens = (uint8_t)(t % 4);
        for (int s = 0; s < 64; ++s)
        {
            auto& st = track.steps[(size_t)s];
            st.on = true;
            st.ratch = 8;
            st.prob = 80;
            st.cond = (uint8_t)(s % 16);
            for (int c = 0; c < 32; ++c)
                st.setLock(c, 0.5f);
        }
    }
    p->swing = 66;
    Sequencer seq;
    seq.prepare(48000.0, 512);
    seq.installPattern(std::move(p), false, false);
    seq.localPlay = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(seq.process(nullptr, 512, true, 140.0f));
}
} // namespace

BENCHMARK(sequencerDense)->Unit(benchmark::kNanosecond);
