// Writes the factory presets during the build: the demonstration groove and a few variations of
// it, each a whole state document. A package installs them into the factory folder, from which the
// instrument copies them into the user's presets folder once.
#include "../ulvex/Commands.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <iostream>

using namespace ulvex;

namespace
{
using cli::poseMachine;
using cli::setPlain;

struct Usine
{
    const char* name;
    std::function<void(UlvexAudioProcessor&)> variation;
};

const Usine kPresets[] = {
    {"Demo Groove", [](UlvexAudioProcessor&) {}},
    {"Demo FM Bells",
     [](UlvexAudioProcessor& p)
     {
         poseMachine(p, 1, "fm_par");
         setPlain(p, ParamIds::dec(1), 80);
         poseMachine(p, 3, "fm_stat");
         setPlain(p, ParamIds::machineParam(3, 0), 76);
         setPlain(p, ParamIds::dec(3), 60);
     }},
    {"Demo Metal Kit",
     [](UlvexAudioProcessor& p)
     {
         poseMachine(p, 4, "dr_metal");
         setPlain(p, ParamIds::vol(4), 80);
         poseMachine(p, 5, "dp_bbox");
     }},
    {"Demo Half Time", [](UlvexAudioProcessor& p) { setPlain(p, ParamIds::seqBpm, 84.0f); }},
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ulvex_presetgen OUTPUT_FOLDER\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "ulvex_presetgen: cannot create " << folder.getFullPathName() << "\n";
        return 2;
    }
    for (const auto& preset : kPresets)
    {
        auto processor = cli::processeurHorsLigne();
        cli::chargeDemo(*processor);
        preset.variation(*processor);
        const auto document = processor->buildStateXml();
        const auto file = folder.getChildFile(juce::String(preset.name) + ".xml");
        if (document == nullptr || !pelmar::ecritTexte(file, document->toString()))
        {
            std::cerr << "ulvex_presetgen: cannot write " << file.getFullPathName() << "\n";
            return 2;
        }
    }
    return 0;
}
