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
    void paint(juce::Rectangle<int> area)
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
        const auto dirty = rig.editor->derniereZone();
        pixels += (long)dirty.getWidth() * dirty.getHeight();
        rig.paint(dirty);
    }
    state.counters["dirty_pixels"] = benchmark::Counter((double)pixels, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(editorFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(editorTypicalFrame)->Unit(benchmark::kMillisecond);
