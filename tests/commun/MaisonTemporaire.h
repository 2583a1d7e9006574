#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace ulvex::test
{

// A fresh home folder for one test: the presets, sounds and samples folders are made inside it.
// The previous HOME comes back when the test ends.
struct MaisonTemporaire
{
    juce::TemporaryFile holder;
    juce::File home = holder.getFile();
    juce::String old = juce::SystemStats::getEnvironmentVariable("HOME", {});

    MaisonTemporaire()
    {
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~MaisonTemporaire()
    {
        setenv("HOME", old.toRawUTF8(), 1);
        home.deleteRecursively();
    }
};

} // namespace ulvex::test
