/*
 * Implements the info command. It prints one tab-separated line per parameter of an offline
 * processor (index, ID, name, default text), or one line per registered machine with its slot
 * labels.
 */
#include "Commands.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"

#include <ostream>

namespace ulvex::cli
{

namespace
{

void printParams(std::ostream& out)
{
    auto processorHolder = processeurHorsLigne();
    auto& processor = *processorHolder;
    const auto& params = processor.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        // Parameters that are not ranged are skipped, but their index still counts, so the printed
        // indices can have gaps.
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        if (p == nullptr) continue;
        out << i << '\t' << p->paramID << '\t' << p->getName(128) << '\t'
            << p->getText(p->getDefaultValue(), 128) << '\n';
    }
}

void printMachines(std::ostream& out)
{
    for (int i = 0; i < MachineRegistry::count(); ++i)
    {
        const auto& r = MachineRegistry::get(i);
        out << i << '\t' << r.id << '\t' << r.name << '\t' << MachineRegistry::familyName((int)r.family);
        for (const auto& slot : r.slots)
            out << '\t'
                << (slot.kind == kSlotEmpty ? juce::String(juce::CharPointer_UTF8("\xe2\x80\x94"))
                                            : slot.label);
        out << '\n';
    }
}

} // namespace

int runInfo(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    // Exactly one argument, either "params" or "machines"; anything else prints the error and
    // returns 2.
    if (args.size() == 1 && args[0] == "params")
    {
        printParams(out);
        return 0;
    }
    if (args.size() == 1 && args[0] == "machines")
    {
        printMachines(out);
        return 0;
    }
    err << "ulvex info: expected 'params' or 'machines' (ulvex info --help)\n";
    return 2;
}

} // namespace ulvex::cli
