#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    // The processor and its parameters need the message machinery, not a display.
    juce::ScopedJuceInitialiser_GUI juce;
    return ulvex::cli::lance(args, std::cout, std::cerr);
}
