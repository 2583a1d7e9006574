#include "processor/PluginProcessor.h"
#include "ui/projet/ProjetUlvex.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// A home holding 500 presets and 500 sounds, for the project window's refreshes.
struct MaisonPleine
{
    juce::TemporaryFile holder;
    juce::File home = holder.getFile();
    juce::String avant = juce::SystemStats::getEnvironmentVariable("HOME", {});
    std::unique_ptr<ulvex::UlvexAudioProcessor> p;

    MaisonPleine()
    {
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        p = std::make_unique<ulvex::UlvexAudioProcessor>();
        p->setAutoService(false);
        p->savePreset("Preset 0");
        p->saveSound(0, "Sound 0");
        const auto preset = p->presetsDirectory().getChildFile("Preset 0.xml");
        const auto sound = p->soundsDirectory().getChildFile("Sound 0.xml");
        for (int i = 1; i < 500; ++i)
        {
            preset.copyFileTo(preset.getSiblingFile("Preset " + juce::String(i) + ".xml"));
            sound.copyFileTo(sound.getSiblingFile("Sound " + juce::String(i) + ".xml"));
        }
    }
    ~MaisonPleine()
    {
        p.reset();
        setenv("HOME", avant.toRawUTF8(), 1);
        home.deleteRecursively();
    }
};

// The four-hertz refresh: hit counts, the playing row, the status line, and a repaint of the
// PROJECT tab drawn into an image.
void projetRafraichi(benchmark::State& state)
{
    MaisonPleine m;
    ulvex::ui::projet::ProjetUlvex w(*m.p);
    w.setSize(1412, 694);
    w.ouvrir();
    juce::Image image(juce::Image::ARGB, 1412, 694, true);
    for (auto _ : state)
    {
        w.tic();
        juce::Graphics g(image);
        w.paintEntireComponent(g, true);
    }
}

// The lists read again from disk (opening the window, changing to the MIDI tab).
void projetListes(benchmark::State& state)
{
    MaisonPleine m;
    ulvex::ui::projet::ProjetUlvex w(*m.p);
    w.setSize(1412, 694);
    for (auto _ : state)
        w.rafraichirListes();
}
} // namespace

BENCHMARK(projetRafraichi)->Unit(benchmark::kMillisecond);
BENCHMARK(projetListes)->Unit(benchmark::kMillisecond);
