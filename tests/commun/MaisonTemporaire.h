#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace ulvex::test
{

// A fresh home folder for one test: the presets, sounds and samples folders are made inside it.
// The previous HOME comes back when the test ends. Another variable naming a folder (such as
// XDG_DATA_HOME) can be pointed at it instead.
struct MaisonTemporaire
{
    juce::TemporaryFile holder;
    juce::File home = holder.getFile();
    const char* variable;
    juce::String old;

    explicit MaisonTemporaire(const char* var = "HOME")
        : variable(var), old(juce::SystemStats::getEnvironmentVariable(var, {}))
    {
        home.createDirectory();
        setenv(variable, home.getFullPathName().toRawUTF8(), 1);
    }
    ~MaisonTemporaire()
    {
        if (old.isEmpty())
            unsetenv(variable);
        else
            setenv(variable, old.toRawUTF8(), 1);
        home.deleteRecursively();
    }
};

} // namespace ulvex::test
