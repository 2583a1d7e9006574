#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

using namespace ulvex;

namespace
{
// Patterns of six busy tracks and a 200-row song.
std::unique_ptr<UlvexAudioProcessor> fullState(int stepsOn, int locksPerStep,
                                               int patterns = seq::kNumPatterns)
{
    auto p = std::make_unique<UlvexAudioProcessor>();
    p->setAutoService(false);
    for (int i = 0; i < patterns; ++i)
    {
        seq::Pattern pat;
        pat.swing = 50 + i % 30;
        for (int t = 0; t < kNumTracks; ++t)
        {
            pat.tracks[(size_t)t].longueur = 64;
            for (int s = 0; s < stepsOn; ++s)
            {
                auto& st = pat.tracks[(size_t)t].steps[(size_t)s];
                st.on = true;
                st.note = (uint8_t)(36 + s);
                st.ratch = (uint8_t)(1 + s % 8);
                for (int l = 0; l < locksPerStep; ++l)
                    st.setLock((l * 5) % kNumCells, (float)((s + l) % 127) / 127.0f, (uint8_t)(s + l));
            }
        }
        for (int slot = 0; slot < 40; ++slot)
        {
            pat.lockMask.set(slot * 10);
            pat.lockValues[(size_t)slot * 10] = 0.5f;
        }
        p->setPatternAt(i, pat);
    }
    auto& song = p->getSong();
    song.count = 200;
    for (int r = 0; r < 200; ++r)
        song.rows[(size_t)r].motif = (int16_t)(r % 128);
    return p;
}

// Arguments: steps on per track, locks per step.
void stateBuild(benchmark::State& state)
{
    auto p = fullState((int)state.range(0), (int)state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(p->buildStateXml());
}

void stateApply(benchmark::State& state)
{
    auto p = fullState((int)state.range(0), (int)state.range(1));
    const auto xml = p->buildStateXml();
    state.counters["kB"] = (double)xml->toString().length() / 1024.0;
    for (auto _ : state)
        p->applyStateXml(*xml, false);
}
// The host's round trip: the state block saved, then given back. Arguments: patterns, steps on
// per track, locks per step.
void stateSave(benchmark::State& state)
{
    auto p = fullState((int)state.range(1), (int)state.range(2), (int)state.range(0));
    juce::MemoryBlock block;
    for (auto _ : state)
        p->getStateInformation(block);
    state.counters["kB"] = (double)block.getSize() / 1024.0;
}

void stateLoad(benchmark::State& state)
{
    auto p = fullState((int)state.range(1), (int)state.range(2), (int)state.range(0));
    juce::MemoryBlock block;
    p->getStateInformation(block);
    for (auto _ : state)
        p->setStateInformation(block.getData(), (int)block.getSize());
}

// A hostile document of about `megabytes` MB: PARAM elements given over and over among unknown
// elements, parsed and applied as a host's state block is. Its time must grow linearly.
void stateReadWide(benchmark::State& state)
{
    const auto target = (size_t)state.range(0) * 1024 * 1024;
    juce::MemoryOutputStream text;
    text << "<ULVEX>";
    for (int i = 0; text.getDataSize() < target; ++i)
        text << "<PARAM id=\"t" << (1 + i % 6) << "_atk\" value=\"" << i % 127 << "\"/><JUNK n=\"" << i
             << "\"/>";
    text << "</ULVEX>";
    const auto document = text.toString();
    auto p = std::make_unique<UlvexAudioProcessor>();
    p->setAutoService(false);
    state.counters["MB"] = (double)document.getNumBytesAsUTF8() / (1024.0 * 1024.0);
    for (auto _ : state)
        if (auto xml = xmlDepuisTexte(document.toRawUTF8(), document.getNumBytesAsUTF8()))
            p->applyStateXml(*xml, false);
}
} // namespace

BENCHMARK(stateReadWide)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(stateBuild)->Args({16, 2})->Args({64, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(stateApply)->Args({16, 2})->Args({64, 8})->Unit(benchmark::kMillisecond);
// A typical project (16 patterns), a dense bank, and the format's maximum.
BENCHMARK(stateSave)
    ->Args({16, 16, 2})
    ->Args({128, 16, 2})
    ->Args({128, 64, 8})
    ->Args({128, 64, 32})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(stateLoad)
    ->Args({16, 16, 2})
    ->Args({128, 16, 2})
    ->Args({128, 64, 8})
    ->Args({128, 64, 32})
    ->Unit(benchmark::kMillisecond);
