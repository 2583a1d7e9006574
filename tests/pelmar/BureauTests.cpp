/*
 * Moves a file to the trash with XDG_DATA_HOME pointing into a temporary home. It then checks the
 * stored copy and its .trashinfo record with a percent-encoded origin path. It also checks the
 * numbered name a second file of the same name gets, and that a missing file or folder is refused.
 */
#include "MaisonTemporaire.h"

#include "pelmar/bureau/Bureau.h"

#include <gtest/gtest.h>

TEST(Bureau, TrashKeepsOriginAndNeverOverwrites)
{
    // A private XDG data folder, so that the user's trash is never touched.
    ulvex::test::MaisonTemporaire d("XDG_DATA_HOME");
    // The space, percent sign and é in these names make the Path line show percent encoding: space
    // as %20, % as %25, and é as its UTF-8 bytes %C3%A9.
    const auto dossier = d.home.getChildFile("Sons 100%");
    ASSERT_TRUE(dossier.createDirectory());
    const auto a = dossier.getChildFile("Bell é.xml");
    ASSERT_TRUE(a.replaceWithText("one"));
    ASSERT_TRUE(pelmar::metALaCorbeille(a));
    EXPECT_FALSE(a.exists());
    const auto corbeille = pelmar::dossierCorbeille();
    EXPECT_EQ(corbeille, d.home.getChildFile("Trash"));
    EXPECT_EQ(corbeille.getChildFile("files/Bell é.xml").loadFileAsString(), "one");
    const auto info = corbeille.getChildFile("info/Bell é.xml.trashinfo").loadFileAsString();
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info;
    EXPECT_TRUE(info.contains("/Sons%20100%25/Bell%20%C3%A9.xml")) << info;
    EXPECT_TRUE(info.contains("DeletionDate=")) << info;

    // The same name again: a second entry beside the first.
    ASSERT_TRUE(a.replaceWithText("two"));
    ASSERT_TRUE(pelmar::metALaCorbeille(a));
    EXPECT_EQ(corbeille.getChildFile("files/Bell é.xml").loadFileAsString(), "one");
    EXPECT_EQ(corbeille.getChildFile("files/Bell é 2.xml").loadFileAsString(), "two");
    EXPECT_TRUE(corbeille.getChildFile("info/Bell é 2.xml.trashinfo").existsAsFile());
    // Exactly two entries: one .trashinfo per trashed file and nothing else.
    EXPECT_EQ(corbeille.getChildFile("info").getNumberOfChildFiles(juce::File::findFiles, "*"), 2)
        << "no draft left beside the info files";

    EXPECT_FALSE(pelmar::metALaCorbeille(dossier.getChildFile("missing.xml")));
    EXPECT_FALSE(pelmar::reveleDossier(dossier.getChildFile("missing"))) << "no folder, no command";
}
