/*
 * Exercises the processor's preset store inside a throwaway home folder. The tests cover saving
 * with capped backups, loading and reloading, names that must stay inside the folder, natural
 * ordering, favourites, rename, delete to a trash folder, remembering the last preset, the
 * editor's top bar, and the size bound on a written document. The presets folder and its
 * .versions, .corbeille, .favoris and .dernier entries are inspected directly to see what each
 * call leaves on disk.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "processor/parametres/ParamLayout.h"
#include "ui/plaque/PlaqueEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ulvex;

namespace
{
// A home folder of its own, so the presets folder is a fresh one inside it.
struct PresetHome : test::MaisonTemporaire
{
    // As a member, the rig is built after the MaisonTemporaire base, so the processor's presets
    // folder resolves inside the temporary home.
    test::Rig rig;
    UlvexAudioProcessor& p = *rig.processor;

    juce::File dossier() const { return p.presetsDirectory(); }
    // Counts matching files directly inside one subfolder, without recursing.
    int files(const juce::String& sub, const juce::String& pattern = "*.xml") const
    {
        return dossier().getChildFile(sub).findChildFiles(juce::File::findFiles, false, pattern).size();
    }
};
} // namespace

TEST(Presets, SavesKeepTwentyBackupsAndLoadRestores)
{
    PresetHome h;
    EXPECT_TRUE(h.dossier().getFullPathName().startsWith(h.home.getFullPathName()));
    EXPECT_TRUE(h.dossier().getFullPathName().endsWith("Pelmar Audio/ULVEX/Presets"));
    // The first save creates the file and each later save over it keeps one backup. Three saves
    // leave two backups; 22 saves would leave 21, but only 20 are kept.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(h.p.savePreset("Bass 1"));
    EXPECT_TRUE(h.dossier().getChildFile("Bass 1.xml").existsAsFile());
    EXPECT_EQ(h.files(".versions"), 2) << "two saves over it, two backups (in the same second too)";
    for (int i = 3; i < 22; ++i)
        ASSERT_TRUE(h.p.savePreset("Bass 1"));
    EXPECT_EQ(h.files(".versions"), 20);
    EXPECT_EQ(h.p.presetCourant(), "Bass 1");

    h.rig.setParam(ParamIds::seqBpm, 97.0f);
    ASSERT_TRUE(h.p.savePreset("Slow"));
    h.rig.setParam(ParamIds::seqBpm, 140.0f);
    // Loading brings back the 97 saved with Slow, replacing the 140 set afterwards.
    ASSERT_TRUE(h.p.loadPreset("Slow", true));
    EXPECT_NEAR(h.p.parameters()
                    .getParameter(ParamIds::seqBpm)
                    ->convertFrom0to1(h.p.parameters().getParameter(ParamIds::seqBpm)->getValue()),
                97.0f, 0.01f);
    EXPECT_EQ(h.p.listPresetNames(), juce::StringArray({"Bass 1", "Slow"}));
    EXPECT_FALSE(h.p.loadPreset("Missing", true));
    EXPECT_EQ(h.p.presetCourant(), "Slow") << "a failed load changes nothing";
}

TEST(Presets, NamesFromOutsideStayOneFileInTheFolder)
{
    PresetHome h;
    // The colon, slash and question mark must not split the name into folders, so one file
    // results. Loading by the same typed name finds that file.
    ASSERT_TRUE(h.p.savePreset("Lead: A/B?"));
    EXPECT_EQ(h.p.listPresetNames().size(), 1);
    EXPECT_TRUE(h.p.loadPreset("Lead: A/B?", true)) << "the name as typed finds its legal form";
    // Names that climb out of the folder, point at the folder itself, are blank, or reach the
    // hidden entries are refused. The checks after the loop confirm nothing was written in the
    // home or above the folder.
    for (const char* bad : {"../../outside", "..", ".", "", "   ", ".favoris", ".versions/x"})
        EXPECT_FALSE(h.p.savePreset(bad)) << bad;
    EXPECT_FALSE(h.home.getChildFile("outside.xml").exists());
    EXPECT_FALSE(h.dossier().getParentDirectory().getChildFile("outside.xml").exists());
    EXPECT_EQ(h.p.listPresetNames().size(), 1);
}

TEST(Presets, DeleteRenameAndFavourites)
{
    PresetHome h;
    for (const char* name : {"Alpha", "Beta", "Gamma 2", "Gamma 10"})
        ASSERT_TRUE(h.p.savePreset(name));
    // Natural order puts Gamma 2 before Gamma 10, which plain string order would not.
    EXPECT_EQ(h.p.listPresetNames(), juce::StringArray({"Alpha", "Beta", "Gamma 2", "Gamma 10"}))
        << "natural order";

    h.p.setFavouritePreset("Gamma 10", true);
    h.p.setFavouritePreset("Beta", true);
    // Favourites come first, and each group keeps natural order.
    EXPECT_EQ(h.p.listPresetNamesFavouritesFirst(),
              juce::StringArray({"Beta", "Gamma 10", "Alpha", "Gamma 2"}));

    // Renaming onto a taken name fails and changes nothing; a favourite keeps its star.
    EXPECT_FALSE(h.p.renamePreset("Beta", "Alpha"));
    EXPECT_FALSE(h.p.renamePreset("Beta", "Beta"));
    ASSERT_TRUE(h.p.renamePreset("Beta", "Bravo"));
    EXPECT_TRUE(h.p.isFavouritePreset("Bravo"));
    EXPECT_FALSE(h.p.isFavouritePreset("Beta"));
    // Gamma 10 was the last saved, so it stays current.
    EXPECT_EQ(h.p.presetCourant(), "Gamma 10") << "renaming another preset leaves the current one";

    // A favourite deleted behind our back disappears from the list.
    h.dossier().getChildFile("Gamma 10.xml").deleteFile();
    // The favourite list is filtered against the files that still exist.
    EXPECT_EQ(h.p.favouritePresetNames(), juce::StringArray({"Bravo"}));

    // Deleting twice: the second trashed copy gets a name of its own.
    ASSERT_TRUE(h.p.supprimePreset("Alpha"));
    ASSERT_TRUE(h.p.savePreset("Alpha"));
    ASSERT_TRUE(h.p.supprimePreset("Alpha"));
    // Alpha is saved again after the first delete, so the second delete leaves a second trash copy
    // under a distinct name.
    EXPECT_EQ(h.files(".corbeille"), 2);
    EXPECT_FALSE(h.p.supprimePreset("Alpha"));
    // Re-saving Alpha made it current, so deleting it clears the current name.
    EXPECT_TRUE(h.p.presetCourant().isEmpty()) << "the current preset went to the trash";

    h.p.setFavouritePreset("Bravo", false);
    EXPECT_FALSE(h.p.favouritePresetNames().contains("Bravo"));
    EXPECT_FALSE(h.dossier().getChildFile(".favoris").exists()) << "an empty list leaves no file";
}

TEST(Presets, ReloadKeepsThePatternAndTheLearnTable)
{
    PresetHome h;
    h.rig.setParam(ParamIds::seqBpm, 100.0f);
    ASSERT_TRUE(h.p.savePreset("Keep"));
    h.rig.setParam(ParamIds::seqBpm, 150.0f);
    h.p.vue.learnControllers[3] = 42;
    h.p.vue.currentPattern = 5;
    h.rig.setParam(ParamIds::patternSelect, 5.0f);
    // A reload restores the saved parameters but keeps the learn table and the selected pattern.
    ASSERT_TRUE(h.p.reloadCurrentPreset());
    auto* bpm = h.p.parameters().getParameter(ParamIds::seqBpm);
    EXPECT_NEAR(bpm->convertFrom0to1(bpm->getValue()), 100.0f, 0.01f) << "the sound comes back";
    EXPECT_EQ(h.p.vue.learnControllers[3].load(), 42);
    auto* select = h.p.parameters().getParameter(ParamIds::patternSelect);
    EXPECT_EQ(std::lround(select->convertFrom0to1(select->getValue())), 5);
}

TEST(Presets, TheLastPresetComesBackAndNewStartsClean)
{
    PresetHome h;
    // The flag is static and shared by every processor, so it is set back at the end.
    UlvexAudioProcessor::retenirDernierPreset = true;
    h.rig.setParam(ParamIds::seqBpm, 88.0f);
    ASSERT_TRUE(h.p.savePreset("Last"));
    // Saving writes the last preset's name into .dernier.
    EXPECT_EQ(h.dossier().getChildFile(".dernier").loadFileAsString(), "Last");
    // nouveauPreset resets parameters to their defaults (tempo 120) and clears the current name.
    h.p.nouveauPreset();
    EXPECT_TRUE(h.p.presetCourant().isEmpty());
    auto* bpm = h.p.parameters().getParameter(ParamIds::seqBpm);
    EXPECT_NEAR(bpm->convertFrom0to1(bpm->getValue()), 120.0f, 0.01f);
    EXPECT_TRUE(h.p.chargeDernierPreset());
    EXPECT_NEAR(bpm->convertFrom0to1(bpm->getValue()), 88.0f, 0.01f);
    UlvexAudioProcessor::retenirDernierPreset = false;
}

TEST(Presets, TheTopBarStepsSavesAndNamesThem)
{
    PresetHome h;
    ui::plaque::PlaqueEditor editor(h.p);
    // Stepping with an empty folder only posts a message.
    editor.presetPas(1);
    EXPECT_EQ(editor.modes.message, "NO PRESETS");
    EXPECT_EQ(editor.sauveSous("  "), "TYPE A NAME FIRST");
    // Save messages show the name upper-cased.
    EXPECT_EQ(editor.sauveSous("Kick"), "SAVED: KICK");
    EXPECT_EQ(editor.sauveSous("Bass"), "SAVED: BASS");
    EXPECT_EQ(editor.sauveSous("Kick"), "NAME TAKEN");
    h.p.setFavouritePreset("Kick", true);
    editor.presetPas(1); // from Bass, the last of the list, round to the first: the favourite
    EXPECT_EQ(h.p.presetCourant(), "Kick");
    // The number in the bar counts from 1, and the name is upper-cased.
    EXPECT_EQ(editor.textePreset(), "01  KICK");
    editor.rafraichirBarre();
    EXPECT_TRUE(editor.etiquettePreset().favori) << "the star beside the name";
    editor.presetPas(1);
    EXPECT_EQ(editor.textePreset(), "02  BASS");
}

// Whatever is written as a preset can be read back: a document beyond the readers' bound is
// refused with its reason, and the preset stored under that name stays as it was.
TEST(Presets, ADocumentTooLargeToBeReadBackIsNotStored)
{
    PresetHome h;
    DossierPresets dossier(h.dossier());
    ASSERT_TRUE(h.p.savePreset("Big"));
    const auto fichier = dossier.fichierDe("Big");
    const auto avant = fichier.loadFileAsString();

    juce::XmlElement gros("ULVEX");
    // A single attribute of kTailleMaxDocument characters is enough to push the document past the
    // bound.
    gros.setAttribute("x", juce::String::repeatedString("a", (int)pelmar::kTailleMaxDocument));
    juce::String raison;
    EXPECT_FALSE(dossier.ecrit("Big", gros, &raison));
    EXPECT_TRUE(raison.contains("64 MB")) << raison;
    // The refused write leaves the file as it was and makes no backup.
    EXPECT_EQ(fichier.loadFileAsString(), avant);
    EXPECT_EQ(h.files(".versions"), 0) << "nothing saved, nothing backed up";
}
