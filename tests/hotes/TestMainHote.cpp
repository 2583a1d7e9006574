#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The plug-in reads and writes the user's folders: every run gets a home of its own. The host
// side starts no framework of its own: the plug-in brings its own, as in any host.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const auto maison = juce::File::createTempFile("ulvex-hote");
    maison.createDirectory();
    setenv("HOME", maison.getFullPathName().toRawUTF8(), 1);
    const int resultat = RUN_ALL_TESTS();
    maison.deleteRecursively();
    return resultat;
}
