#include "processor/PluginProcessor.h"
#include "processor/autonome/ReglagesSurs.h"
#include "processor/presets/UsineEmbarquee.h"

#include <benchmark/benchmark.h>

using namespace ulvex;

namespace
{
// What the standalone's saver does on the message thread when the state changed: the state block,
// its Base64 text in the settings, and the settings file written whole beside the old one.
// Argument 0: the first factory preset; 1: a dense project (every pattern busy, 2 locks a step).
void sauvegardeAuto(benchmark::State& state)
{
    auto p = std::make_unique<UlvexAudioProcessor>();
    p->setAutoService(false);
    if (state.range(0) == 0)
    {
        const auto& usine = presetsUsineEmbarques().front();
        if (auto xml = juce::parseXML(juce::String::fromUTF8((const char*)usine.donnees, (int)usine.taille)))
            p->applyStateXml(*xml, true);
    }
    else
        for (int i = 0; i < seq::kNumPatterns; ++i)
        {
            seq::Pattern pat;
            for (auto& piste : pat.tracks)
                for (int s = 0; s < 16; ++s)
                {
                    piste.steps[(size_t)s].on = true;
                    piste.steps[(size_t)s].setLock(0, 0.25f);
                    piste.steps[(size_t)s].setLock(7, 0.75f);
                }
            p->setPatternAt(i, pat);
        }
    juce::TemporaryFile dossier;
    dossier.getFile().createDirectory();
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile reglages(dossier.getFile().getChildFile("ULVEX.settings"), options);
    for (auto _ : state)
    {
        juce::MemoryBlock bloc;
        p->getStateInformation(bloc);
        reglages.setValue("filterState", bloc.toBase64Encoding());
        benchmark::DoNotOptimize(sauveReglages(reglages));
    }
    state.counters["kB"] = (double)reglages.getFile().getSize() / 1024.0;
    dossier.getFile().deleteRecursively();
}
} // namespace

BENCHMARK(sauvegardeAuto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
