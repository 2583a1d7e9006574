#include "Commands.h"

#include "processor/PluginProcessor.h"

#include <ostream>

namespace ulvex::cli
{

int runState(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    if (args.isEmpty() || args[0] != "check")
    {
        // A missing or unknown subcommand: the usage says which there are.
        err << "ulvex state: expected 'check FILE'\n\n";
        printUsage(err);
        return 2;
    }
    if (args.size() != 2)
    {
        err << "ulvex state: check takes one FILE\n";
        return 2;
    }
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
    juce::String error;
    auto xml = lisDocumentEtat(file, error);
    if (xml == nullptr)
    {
        err << "ulvex state: " << error << "\n";
        return 2;
    }
    auto processor = processeurHorsLigne();
    int lines = 0;
    processor->applyStateXml(*xml, true,
                             [&](const juce::String& line)
                             {
                                 out << line << "\n";
                                 ++lines;
                             });
    int patterns = 0;
    for (int i = 0; i < seq::kNumPatterns; ++i)
        patterns += processor->patternHasContent(i) ? 1 : 0;
    out << file.getFileName() << ": readable, " << patterns << " pattern" << (patterns == 1 ? "" : "s")
        << ", " << lines << " value" << (lines == 1 ? "" : "s") << " clamped or ignored\n";
    return 0;
}

} // namespace ulvex::cli
