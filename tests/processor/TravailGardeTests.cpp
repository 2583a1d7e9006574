/*
 * Tests that the processor tracks edits not yet saved to the current preset, across edits, saves,
 * loads, new documents, renames, host state, the standalone restart, the editor's question before
 * replacing unsaved work, and the factory presets built into the program. Each test builds a
 * Maison, a temporary home holding a rig, drives its processor directly, and calls tick between a
 * change and each check of presetModifie. Reponse swaps the global loss-question handler for one
 * case's lifetime and puts the old handler back afterwards.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "engine/machines/Banques.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/presets/UsineEmbarquee.h"
#include "ui/look/QuestionPerte.h"
#include "ui/plaque/PlaqueEditor.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// p binds to the rig's processor, so rig must be declared first; members are initialised in
// declaration order.
struct Maison : test::MaisonTemporaire
{
    test::Rig rig;
    UlvexAudioProcessor& p = *rig.processor;

    float bpm() const
    {
        // The parameter stores a 0..1 value; converting it back gives the BPM, so tests can
        // compare against plain values such as 66 or 140.
        auto* param = p.parameters().getParameter(ParamIds::seqBpm);
        return param->convertFrom0to1(param->getValue());
    }
    // One service tick, as the timer would run it.
    void tick() { p.timerCallback(); }
    bool trigAuPas(int step) const
    {
        // Reads track 0 of the stored pattern that is currently selected, not a copy held by the
        // test.
        return p.motifStocke(p.vue.currentPattern.load()).tracks[0].steps[(size_t)step].on;
    }
};

// Stands in for the dialog: answers as told and counts the questions.
struct Reponse
{
    ui::ChoixPerte choix;
    int questions = 0;
    ui::QuestionPerte avant = ui::questionPerte();
    explicit Reponse(ui::ChoixPerte c) : choix(c)
    {
        // Answers at once by calling fin inside the call, so the editor's follow-up has already
        // run when the test checks the result.
        ui::questionPerte() =
            [this](juce::Component*, const juce::String&, std::function<void(ui::ChoixPerte)> fin)
        {
            ++questions;
            fin(choix);
        };
    }
    ~Reponse() { ui::questionPerte() = avant; }
};
} // namespace

TEST(TravailGarde, EditsMarkThePresetChangedAndLoadsOrSavesClearIt)
{
    Maison m;
    ASSERT_TRUE(m.p.savePreset("Base"));
    m.tick();
    EXPECT_FALSE(m.p.presetModifie()) << "just saved";

    struct Cas
    {
        const char* quoi;
        std::function<void(Maison&)> edite;
    } cas[] = {
        {"a parameter", [](Maison& m) { m.rig.setParam(ParamIds::seqBpm, 91.0f); }},
        {"a trig of the current pattern", [](Maison& m) { m.p.poseTrig(0, 1u << 4, true); }},
        {"another stored pattern",
         [](Maison& m)
         {
             auto motif = m.p.motifStocke(40);
             motif.tracks[2].steps[1].on = true;
             m.p.setPatternAt(40, motif);
         }},
        {"a track's sample bank", [](Maison& m) { m.p.setBanquePiste(2, "Kicks"); }},
    };
    // Every case reloads Base first, so it starts unmodified and no earlier case's edit carries
    // over.
    for (auto& c : cas)
    {
        ASSERT_TRUE(m.p.loadPreset("Base", true));
        m.tick();
        EXPECT_FALSE(m.p.presetModifie()) << "loaded: " << c.quoi;
        c.edite(m);
        m.tick();
        m.tick();
        EXPECT_TRUE(m.p.presetModifie()) << c.quoi;
        // Saving under the loaded name must clear the mark again.
        ASSERT_TRUE(m.p.savePreset("Base"));
        m.tick();
        EXPECT_FALSE(m.p.presetModifie()) << "saved: " << c.quoi;
    }
    m.rig.setParam(ParamIds::seqBpm, 133.0f);
    m.tick();
    // The BPM edit just made is still unsaved here, yet a new document reports nothing unsaved.
    m.p.nouveauPreset();
    m.tick();
    EXPECT_FALSE(m.p.presetModifie()) << "a new document has nothing unsaved";

    // Transport is no edit: play, and the pattern that plays.
    m.rig.setParam(ParamIds::seqOn, 1.0f);
    m.rig.setParam(ParamIds::patternSelect, 3.0f);
    m.tick();
    EXPECT_FALSE(m.p.presetModifie());
}

TEST(TravailGarde, TheHostStateCarriesThePresetNameAndItsUnsavedEdits)
{
    Maison m;
    ASSERT_TRUE(m.p.savePreset("Live Set"));
    m.rig.setParam(ParamIds::seqBpm, 77.0f);
    m.tick();
    juce::MemoryBlock etat;
    // The state is taken after an edit beyond the saved file (77 BPM against the file's value), so
    // the copy must arrive modified.
    m.p.getStateInformation(etat);

    test::Rig autre;
    autre.processor->setStateInformation(etat.getData(), (int)etat.getSize());
    EXPECT_EQ(autre.processor->presetCourant(), "Live Set");
    EXPECT_TRUE(autre.processor->presetModifie()) << "the edits beyond the file are still unsaved";
    // Reloading by the restored name proves the name points at the file on disk, and the reload
    // clears the mark.
    EXPECT_TRUE(autre.processor->reloadCurrentPreset()) << "and the preset's file is found again";
    EXPECT_FALSE(autre.processor->presetModifie());
}

TEST(TravailGarde, TheStandaloneStartKeepsTheStateSavedAtQuit)
{
    Maison m;
    // A static setting shared by every processor; it is set back to false at the end so other
    // tests are unaffected.
    UlvexAudioProcessor::retenirDernierPreset = true;
    // Installs the factory presets so the first-start case has "Demo Groove" to fall back on.
    installeContenuUsine(m.p.presetsDirectory(), {});
    m.rig.setParam(ParamIds::seqBpm, 101.0f);
    ASSERT_TRUE(m.p.savePreset("Mine"));
    // The state now differs from the file Mine (95 BPM and a trig on step 6, against 101 BPM
    // saved).
    m.rig.setParam(ParamIds::seqBpm, 95.0f); // an edit after the last save
    m.p.poseTrig(0, 1u << 6, true);
    juce::MemoryBlock etat;
    m.p.getStateInformation(etat);

    struct Cas
    {
        const char* quoi;
        bool etat;
        bool dernier;
        juce::String preset;
        float bpm;
    } cas[] = {
        {"restart with the state written at quit", true, true, "Mine", 95.0f},
        {"no saved state: the last preset", false, true, "Mine", 101.0f},
        {"the very first start: the first factory preset", false, false, "Demo Groove", 120.0f},
    };
    for (const auto& c : cas)
    {
        // Only the last case deletes the record of the last preset; the earlier cases rely on it
        // still existing, so the order of cases matters.
        if (!c.dernier) m.p.presetsDirectory().getChildFile(".dernier").deleteFile();
        test::Rig depart;
        auto& p = *depart.processor;
        if (c.etat) p.setStateInformation(etat.getData(), (int)etat.getSize());
        p.repriseAuDemarrage();
        EXPECT_EQ(p.presetCourant(), c.preset) << c.quoi;
        auto* bpm = p.parameters().getParameter(ParamIds::seqBpm);
        EXPECT_NEAR(bpm->convertFrom0to1(bpm->getValue()), c.bpm, 0.01f) << c.quoi;
        if (c.etat) EXPECT_TRUE(p.motifStocke(p.vue.currentPattern.load()).tracks[0].steps[6].on);
        // A second call on the same processor returns false.
        EXPECT_FALSE(p.repriseAuDemarrage()) << "once per processor";
    }
    UlvexAudioProcessor::retenirDernierPreset = false;
}

TEST(TravailGarde, RenameKeepsTheEditsAndTheUndoHistory)
{
    Maison m;
    ASSERT_TRUE(m.p.savePreset("Old"));
    m.p.setFavouritePreset("Old", true);
    m.tick();
    // The gesture is marked a second in the past and the history serviced at the present time;
    // after that the trig edit must be undoable.
    m.p.marqueGeste(juce::Time::getMillisecondCounterHiRes() - 1000.0);
    m.p.poseTrig(0, 1u << 3, true);
    m.p.serviceHistorique(juce::Time::getMillisecondCounterHiRes());
    m.tick();
    ASSERT_TRUE(m.p.peutAnnuler());
    ASSERT_TRUE(m.p.presetModifie());

    ASSERT_TRUE(m.p.renamePreset("Old", "New"));
    EXPECT_EQ(m.p.presetCourant(), "New");
    EXPECT_TRUE(m.trigAuPas(3)) << "the unsaved trig is still there";
    EXPECT_TRUE(m.p.presetModifie()) << "and still unsaved";
    EXPECT_TRUE(m.p.peutAnnuler()) << "and can still be undone";
    EXPECT_TRUE(m.p.isFavouritePreset("New"));
    // Renaming moves the file: the old name no longer exists on disk.
    EXPECT_FALSE(m.p.presetsDirectory().getChildFile("Old.xml").exists());
    ASSERT_TRUE(m.p.savePreset(m.p.presetCourant()));
    ASSERT_TRUE(m.p.loadPreset("New", true));
    EXPECT_TRUE(m.trigAuPas(3)) << "saved under the new name";
}

TEST(TravailGarde, ReplacingTheStateAsksFirstWhenEditsAreUnsaved)
{
    Maison m;
    m.rig.setParam(ParamIds::seqBpm, 100.0f);
    ASSERT_TRUE(m.p.savePreset("A"));
    m.rig.setParam(ParamIds::seqBpm, 140.0f);
    ASSERT_TRUE(m.p.savePreset("B"));
    // presetPas(-1) steps from B to the preceding preset, A, passing through the editor's loss
    // question.
    ui::plaque::PlaqueEditor editeur(m.p);

    struct Cas
    {
        const char* quoi;
        bool modifie;
        ui::ChoixPerte choix;
        int questions;
        juce::String preset; // after RELOAD-free stepping from B
        float bpmDansB;      // what B's file holds afterwards
    } cas[] = {
        {"nothing unsaved: no question", false, ui::ChoixPerte::annuler, 0, "A", 140.0f},
        {"cancel: nothing happens", true, ui::ChoixPerte::annuler, 1, "B", 140.0f},
        {"discard: the edit is dropped", true, ui::ChoixPerte::abandonner, 1, "A", 140.0f},
        {"save: stored, then on", true, ui::ChoixPerte::sauver, 1, "A", 66.0f},
    };
    for (const auto& c : cas)
    {
        ASSERT_TRUE(m.p.loadPreset("B", true));
        // 66 BPM is the unsaved edit that the question guards.
        if (c.modifie) m.rig.setParam(ParamIds::seqBpm, 66.0f);
        m.tick();
        Reponse reponse(c.choix);
        editeur.presetPas(-1);
        EXPECT_EQ(reponse.questions, c.questions) << c.quoi;
        EXPECT_EQ(m.p.presetCourant(), c.preset) << c.quoi;
        if (c.preset == "B") EXPECT_NEAR(m.bpm(), 66.0f, 0.01f) << "the edit stays: " << c.quoi;
        // Reloading B from disk shows whether the save answer wrote 66 into B's file.
        ASSERT_TRUE(m.p.loadPreset("B", true));
        EXPECT_NEAR(m.bpm(), c.bpmDansB, 0.01f) << c.quoi;
        // Saves B as loaded, then sets 140 and saves again, so each case starts with B holding
        // 140.
        ASSERT_TRUE(m.p.savePreset("B")); // back to 140 for the next case
        m.rig.setParam(ParamIds::seqBpm, 140.0f);
        ASSERT_TRUE(m.p.savePreset("B"));
    }
}

TEST(TravailGarde, TheFactoryPresetsTravelInsideTheProgram)
{
    // Four presets are embedded, the first named "Demo Groove.xml", and each must parse as XML
    // whose root tag is ULVEX.
    const auto& embarques = presetsUsineEmbarques();
    ASSERT_EQ(embarques.size(), 4u);
    EXPECT_STREQ(embarques.front().nom, "Demo Groove.xml");
    for (const auto& e : embarques)
    {
        const auto document = juce::parseXML(juce::String::fromUTF8((const char*)e.donnees, (int)e.taille));
        ASSERT_NE(document, nullptr) << e.nom;
        EXPECT_TRUE(document->hasTagName("ULVEX")) << e.nom;
    }

    test::MaisonTemporaire maison;
    const auto dossier = maison.home.getChildFile("Presets");
    // An empty folder receives all four without any system-wide folder; a second install skips the
    // deleted one and returns 0, leaving 3 files.
    EXPECT_EQ(installeContenuUsine(dossier, {}), 4) << "no system-wide folder needed";
    EXPECT_TRUE(dossier.getChildFile("Demo Groove.xml").deleteFile());
    EXPECT_EQ(installeContenuUsine(dossier, {}), 0) << "a factory preset the user deleted stays deleted";
    EXPECT_FALSE(dossier.getChildFile("Demo Groove.xml").exists());
    EXPECT_EQ(dossier.findChildFiles(juce::File::findFiles, false, "*.xml").size(), 3);
}
