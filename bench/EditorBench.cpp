#include "processor/parametres/ParamLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/plaque/PlaqueEditor.h"

#include <benchmark/benchmark.h>

using namespace ulvex;

namespace
{
struct EditorRig
{
    EditorRig()
    {
        processor = std::make_unique<UlvexAudioProcessor>();
        processor->setAutoService(false);
        processor->prepareToPlay(48000.0, 512);
        editor = std::make_unique<ui::plaque::PlaqueEditor>(*processor);
        image = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paint(editor->getLocalBounds()); // the first frame builds the background cache
    }
    void paint(const juce::RectangleList<int>& area)
    {
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        editor->paintEntireComponent(g, false);
    }
    std::unique_ptr<UlvexAudioProcessor> processor;
    std::unique_ptr<ui::plaque::PlaqueEditor> editor;
    juce::Image image;
};

// Everything at the opening size: panel, bar, screen, LEDs and knobs.
void editorFullFrame(benchmark::State& state)
{
    EditorRig rig;
    for (auto _ : state)
    {
        rig.editor->tick();
        rig.paint(rig.editor->getLocalBounds());
    }
}

// A typical tick: one knob turning and the step LEDs running, repainting only what changed.
void editorTypicalFrame(benchmark::State& state)
{
    EditorRig rig;
    auto* knob = rig.processor->parameters().getParameter(ParamIds::pageParamId(0, 0, 0));
    int frame = 0;
    long pixels = 0;
    for (auto _ : state)
    {
        knob->setValueNotifyingHost((float)(frame % 100) / 100.0f);
        rig.editor->modes.heldStep = frame % 16;
        ++frame;
        rig.editor->tick();
        const auto& dirty = rig.editor->derniereZone();
        for (const auto& r : dirty)
            pixels += (long)r.getWidth() * r.getHeight();
        rig.paint(dirty);
    }
    state.counters["dirty_pixels"] = benchmark::Counter((double)pixels, benchmark::Counter::kAvgIterations);
}

// A window resized by the user: every new size draws the panel again at that size.
void editorResizedFrame(benchmark::State& state)
{
    EditorRig rig;
    int frame = 0;
    for (auto _ : state)
    {
        const int w = 1412 + (frame++ % 2 == 0 ? 8 : -8);
        rig.editor->setSize(w, w * 738 / 1412);
        rig.image = juce::Image(juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
        rig.paint(rig.editor->getLocalBounds());
    }
}

// A new editor's first frame: what opening the window costs.
void editorOpens(benchmark::State& state)
{
    auto processor = std::make_unique<UlvexAudioProcessor>();
    processor->setAutoService(false);
    processor->prepareToPlay(48000.0, 512);
    for (auto _ : state)
    {
        ui::plaque::PlaqueEditor editor(*processor);
        juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g(image);
        editor.paintEntireComponent(g, false);
    }
}
} // namespace

BENCHMARK(editorResizedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(editorOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(editorFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(editorTypicalFrame)->Unit(benchmark::kMillisecond);
