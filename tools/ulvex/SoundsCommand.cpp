#include "Commands.h"

#include "processor/PluginProcessor.h"

#include <ostream>

namespace ulvex::cli
{

// "sounds list [--source my|presets|factory]": the sounds of one source, one a line with its
// machine.
int runSounds(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    int source = kMesSons;
    const bool list = args.size() >= 1 && args[0] == "list";
    bool ok = list && (args.size() == 1 || args.size() == 3);
    if (ok && args.size() == 3)
    {
        ok = args[1] == "--source";
        if (args[2] == "presets")
            source = kSonsDePresets;
        else if (args[2] == "factory")
            source = kSonsUsine;
        else if (args[2] != "my")
            ok = false;
    }
    if (!ok)
    {
        err << "ulvex sounds: usage: ulvex sounds list [--source my|presets|factory]\n";
        return 2;
    }
    auto processor = processeurHorsLigne();
    const auto entries = processor->soundEntries(source);
    for (const auto& e : entries)
        out << e.label.toStdString() << "\t" << e.machine.toStdString() << "\n";
    if (entries.empty()) out << "no sounds in " << soundSourceName(source).toStdString() << "\n";
    return 0;
}

} // namespace ulvex::cli
