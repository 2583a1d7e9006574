#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

using namespace ulvex;

namespace
{
// One service tick of the undo history on the densest state: 64 steps on each of the six tracks,
// every step with 32 locks, and a song of 200 rows. The tick captures the state and compares it
// with its reference, every 30 ms.
void historiqueDense(benchmark::State& state)
{
    auto pHolder = std::make_unique<UlvexAudioProcessor>();
    auto& p = *pHolder;
    p.setAutoService(false);
    seq::Pattern dense;
    for (auto& track : dense.tracks)
    {
        track.longueur = 64;
        for (auto& step : track.steps)
        {
            step.on = true;
            for (int l = 0; l < seq::kMaxLocks; ++l)
                step.setLock(l, 0.5f, 64);
        }
    }
    p.setPatternAt(0, dense);
    auto& song = p.getSong();
    song.count = seq::kSongRows;
    for (auto& row : song.rows)
        row.motif = 0;
    double now = 1000.0;
    p.serviceHistorique(now);
    for (auto _ : state)
    {
        now += 30.0;
        p.serviceHistorique(now);
    }
}
} // namespace

BENCHMARK(historiqueDense)->Unit(benchmark::kMicrosecond);
