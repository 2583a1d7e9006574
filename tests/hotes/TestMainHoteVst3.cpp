#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// A host's message loop (the plug-in's service runs on it) and a home of the test's own.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const auto maison = juce::File::createTempFile("ulvex-hote");
    maison.createDirectory();
    setenv("HOME", maison.getFullPathName().toRawUTF8(), 1);
    int resultat = 0;
    {
        juce::ScopedJuceInitialiser_GUI init;
        resultat = RUN_ALL_TESTS();
    }
    maison.deleteRecursively();
    return resultat;
}
