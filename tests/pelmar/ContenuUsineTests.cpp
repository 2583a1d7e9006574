/*
 * Tests factory-content installation and the file helpers it relies on. Dossiers lays out a
 * factory folder beside the user's presets and samples folders. Installation copies presets and
 * Samples/ items, never overwrites a user file, and keeps a ledger so each item is offered only
 * once. Other tests check that destinationDans accepts only relative paths that stay inside a
 * folder. They also check that ecritFlux and copieFichier keep the old file when a source is
 * short, too long or endless.
 */
#include "MaisonTemporaire.h"

#include "pelmar/contenu/ContenuUsine.h"
#include "pelmar/fichiers/DestinationSure.h"
#include "pelmar/fichiers/EcritureSure.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A factory folder, the user's presets and samples folders, side by side in a temporary folder.
struct Dossiers
{
    juce::TemporaryFile holder;
    // Members initialise in declaration order: racine needs holder, and the three folders need
    // racine.
    juce::File racine = holder.getFile();
    juce::File usine = racine.getChildFile("factory"), presets = racine.getChildFile("Presets"),
               samples = racine.getChildFile("Samples");
    Dossiers()
    {
        // Presets is left absent, so each test decides whether the user already has one.
        samples.createDirectory();
        usine.createDirectory();
    }
    ~Dossiers() { racine.deleteRecursively(); }
    void pose(const juce::String& relatif, const juce::String& text) const
    {
        const auto f = usine.getChildFile(relatif);
        f.getParentDirectory().createDirectory();
        // A fatal assertion in this helper returns only from the helper, not from the calling
        // test.
        ASSERT_TRUE(f.replaceWithText(text));
    }
    int installe() const { return pelmar::installerPresetsUsine(usine, presets, samples); }
};
} // namespace

TEST(FactoryContent, EachItemIsCopiedOnceEvenAfterTheUserDeletesIt)
{
    Dossiers d;
    d.pose("Acid Bass.xml", "<ULVEX/>");
    d.pose("Pads.xml", "<ULVEX/>");
    d.pose("readme.txt", "not a preset");
    d.pose("Samples/Kicks/k1.wav", "RIFF");
    d.pose("Samples/.DS_Store", "junk");
    ASSERT_TRUE(d.presets.createDirectory());
    ASSERT_TRUE(d.presets.getChildFile("Pads.xml").replaceWithText("<ULVEX mine=\"1\"/>"));

    // Pads.xml already exists in presets, so it is not copied. readme.txt is not a preset and
    // .DS_Store is skipped, which leaves 2.
    EXPECT_EQ(d.installe(), 2) << "Acid Bass and the kick; the user's own Pads is kept";
    EXPECT_EQ(d.presets.getChildFile("Pads.xml").loadFileAsString(), "<ULVEX mine=\"1\"/>");
    EXPECT_TRUE(d.samples.getChildFile("Kicks/k1.wav").existsAsFile());
    EXPECT_FALSE(d.samples.getChildFile(".DS_Store").exists());
    // The ledger lists Pads.xml too, because an item counts as handled even when the user's file
    // kept it from being copied. Sample paths keep their Samples/ prefix.
    EXPECT_EQ(juce::StringArray::fromLines(d.presets.getChildFile(".presets-usine").loadFileAsString()),
              juce::StringArray({"Acid Bass.xml", "Pads.xml", "Samples/Kicks/k1.wav"}));

    EXPECT_EQ(d.installe(), 0) << "the second run copies nothing";
    ASSERT_TRUE(d.presets.getChildFile("Acid Bass.xml").deleteFile());
    ASSERT_TRUE(d.samples.getChildFile("Kicks/k1.wav").deleteFile());
    // Both deleted items are still in the ledger, so they are not installed again.
    EXPECT_EQ(d.installe(), 0) << "deleted by the user, not brought back";
    EXPECT_FALSE(d.presets.getChildFile("Acid Bass.xml").exists());

    d.pose("New One.xml", "<ULVEX/>");
    EXPECT_EQ(d.installe(), 1) << "a new factory preset arrives at the next start";
    EXPECT_EQ(pelmar::installerPresetsUsine(d.racine.getChildFile("none"), d.presets, d.samples), 0);
}

TEST(FactoryContent, TheFactoryFolderIsSystemWide)
{
    const auto f = pelmar::dossierPresetsUsine("ULVEX");
    EXPECT_EQ(f.getFileName(), "Factory Presets");
    EXPECT_EQ(f.getParentDirectory().getFileName(), "ULVEX");
    EXPECT_EQ(f.getParentDirectory().getParentDirectory().getFileName(), "Pelmar Audio");
    EXPECT_FALSE(f.isAChildOf(juce::File::getSpecialLocation(juce::File::userHomeDirectory)));
}

TEST(SafeDestination, OnlyPathsThatStayInsideTheFolder)
{
    Dossiers d;
    const auto outside = d.racine.getChildFile("outside");
    ASSERT_TRUE(outside.createDirectory());
    // samples/link points at a folder outside samples, and afile is a regular file. Any path
    // through either must be refused.
    ASSERT_EQ(::symlink(outside.getFullPathName().toRawUTF8(),
                        d.samples.getChildFile("link").getFullPathName().toRawUTF8()),
              0);
    ASSERT_TRUE(d.samples.getChildFile("afile").replaceWithText("x"));

    struct Case
    {
        const char* relatif;
        bool accepted;
    };
    // These are rejected: absolute and drive paths, .., empty and . segments, control characters,
    // and paths through the link or the file. Accepted paths may be several folders deep.
    const Case cases[] = {
        {"Kicks/k1.wav", true}, {"k.wav", true},         {"Kick #1, hard.wav", true},
        {"/etc/x", false},      {"C:/x", false},         {"a/../b", false},
        {"..", false},          {"a//b", false},         {"", false},
        {"a/./b", false},       {"a\x01z", false},       {"link/x.wav", false},
        {"afile/x.wav", false}, {"a/b/c/d/e.wav", true},
    };
    for (const auto& c : cases)
    {
        const auto f = pelmar::destinationDans(d.samples, c.relatif);
        EXPECT_EQ(f != juce::File(), c.accepted) << c.relatif;
        if (f != juce::File())
        {
            EXPECT_TRUE(f.isAChildOf(d.samples)) << c.relatif;
            // prepareDestination creates the missing folders for each accepted path, for example
            // a/b/c/d for the last case.
            EXPECT_TRUE(pelmar::prepareDestination(d.samples, f)) << c.relatif;
        }
    }
    // A link that appears between the check and the write is caught once the folders exist.
    EXPECT_FALSE(pelmar::prepareDestination(d.samples, d.samples.getChildFile("link/x.wav")));
}

TEST(SafeWrite, AStreamThatEndsShortOrRunsLongLeavesTheOldFile)
{
    Dossiers d;
    const auto target = d.racine.getChildFile("t.bin");
    ASSERT_TRUE(target.replaceWithText("old"));

    // Declares 100 bytes, delivers 10: a truncated source.
    struct Court : juce::InputStream
    {
        // Ends after 10 of its declared 100 bytes, so the write must be refused.
        int left = 10;
        juce::int64 getTotalLength() override { return 100; }
        bool isExhausted() override { return left == 0; }
        int read(void* dest, int n) override
        {
            const int k = std::min(n, left);
            std::memset(dest, 'x', (size_t)k);
            left -= k;
            return k;
        }
        juce::int64 getPosition() override { return 10 - left; }
        bool setPosition(juce::int64) override { return false; }
    } court;
    EXPECT_FALSE(pelmar::ecritFlux(target, court, 1000));
    juce::MemoryInputStream long_(juce::MemoryBlock(5000, true), true);
    // 5000 zero bytes against a 4096-byte limit.
    EXPECT_FALSE(pelmar::ecritFlux(target, long_, 4096)) << "beyond the limit";
    EXPECT_EQ(target.loadFileAsString(), "old");
    // Only t.bin sits directly in racine, so a failed write left no temporary file beside its
    // target.
    EXPECT_EQ(d.racine.findChildFiles(juce::File::findFiles, false).size(), 1) << "no temporary left behind";

    juce::MemoryInputStream ok("new!", 4, false);
    EXPECT_TRUE(pelmar::ecritFlux(target, ok, 4096));
    EXPECT_EQ(target.loadFileAsString(), "new!");
    // /dev/zero never ends, so the copy must stop at its bound and fail.
    EXPECT_FALSE(pelmar::copieFichier(juce::File("/dev/zero"), target)) << "a device never ends";
}
