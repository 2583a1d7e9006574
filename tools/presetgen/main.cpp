// Writes the factory presets during the build: the demonstration groove and a few variations of
// it, each a whole state document, as files (a package may install them into the factory folder)
// and as a C++ source that compiles them into the instrument, which copies them into the user's
// presets folder once.
#include "../ulvex/Commands.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "processor/PluginProcessor.h"
#include "processor/presets/UsineEmbarquee.h"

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
// The source that carries the presets' bytes, in the list's order.
juce::String sourceEmbarquee(const juce::StringArray& noms, const std::vector<juce::MemoryBlock>& donnees)
{
    juce::String cpp = "// Written by ulvex_presetgen during the build.\n#include "
                       "\"processor/presets/UsineEmbarquee.h\"\n\nnamespace ulvex\n{\nnamespace\n{\n";
    for (size_t i = 0; i < donnees.size(); ++i)
    {
        cpp << "const unsigned char d" << (int)i << "[] = {";
        const auto* octets = static_cast<const unsigned char*>(donnees[i].getData());
        for (size_t k = 0; k < donnees[i].getSize(); ++k)
            cpp << (k % 24 == 0 ? "\n" : "") << (int)octets[k] << ",";
        cpp << "};\n";
    }
    cpp << "} // namespace\n\nconst std::vector<pelmar::ElementUsine>& presetsUsineEmbarques()\n{\n"
           "    static const std::vector<pelmar::ElementUsine> elements{\n";
    for (int i = 0; i < noms.size(); ++i)
        cpp << "        {\"" << noms[i] << "\", d" << i << ", sizeof d" << i << "},\n";
    cpp << "    };\n    return elements;\n}\n\n} // namespace ulvex\n";
    return cpp;
}
} // namespace

// The generator runs before the presets exist: it carries none.
const std::vector<pelmar::ElementUsine>& ulvex::presetsUsineEmbarques()
{
    static const std::vector<pelmar::ElementUsine> aucun;
    return aucun;
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: ulvex_presetgen OUTPUT_FOLDER OUTPUT_SOURCE\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "ulvex_presetgen: cannot create " << folder.getFullPathName() << "\n";
        return 2;
    }
    juce::StringArray noms;
    std::vector<juce::MemoryBlock> donnees;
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
        noms.add(file.getFileName());
        donnees.emplace_back();
        file.loadFileAsData(donnees.back());
    }
    const juce::File source(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (!pelmar::ecritTexte(source, sourceEmbarquee(noms, donnees)))
    {
        std::cerr << "ulvex_presetgen: cannot write " << source.getFullPathName() << "\n";
        return 2;
    }
    return 0;
}
