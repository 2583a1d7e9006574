#include "Commands.h"

#include "engine/Banques.h"
#include "processor/presets/DossierPresets.h"
#include "processor/presets/UsineEmbarquee.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    if (args.isEmpty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h")
    {
        ulvex::cli::printUsage(args.isEmpty() ? std::cerr : std::cout);
        return args.isEmpty() ? 2 : 0;
    }

    // The processor and its parameters need the message machinery, not a display.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto command = args[0];
    args.remove(0);
    if (command == "info") return ulvex::cli::runInfo(args, std::cout, std::cerr);
    // The commands that read the user's presets find the factory ones there, as the instrument's
    // first start puts them, even when only the program was copied.
    if (command == "render" || command == "presets" || command == "sounds")
    {
        // The samples folder only when a package brought factory samples: a render makes no folders.
        const bool samples = pelmar::dossierPresetsUsine("ULVEX").getChildFile("Samples").isDirectory();
        ulvex::installeContenuUsine(ulvex::DossierPresets::parDefaut(),
                                    samples ? ulvex::dp::dossierSamples() : juce::File());
    }
    if (command == "render") return ulvex::cli::runRender(args, std::cout, std::cerr);
    if (command == "state") return ulvex::cli::runState(args, std::cout, std::cerr);
    if (command == "snapshot") return ulvex::cli::runSnapshot(args, std::cout, std::cerr);
    if (command == "presets") return ulvex::cli::runPresets(args, std::cout, std::cerr);
    if (command == "sounds") return ulvex::cli::runSounds(args, std::cout, std::cerr);

    std::cerr << "ulvex: unknown command '" << command << "'\n\n";
    ulvex::cli::printUsage(std::cerr);
    return 2;
}
