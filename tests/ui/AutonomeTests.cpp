/*
 * Tests the standalone shell around the instrument: where the window opens, the options menu and
 * its Link entry, the title-bar control zones, the reset path and its loss question, settings
 * writing and auto-saving, the no-output notice, window size limits and the repair of damaged
 * settings files. Most tests work through the process-wide host object from
 * pelmar::hoteStandalone(), whose callbacks are filled in by the test, the window or the
 * processor, so each test empties it on entry and exit through HoteVide. Window tests build a real
 * StandaloneFilterWindow in a temporary home, with a fresh PropertySet that receives whatever the
 * window saves.
 */
#include "MaisonTemporaire.h"
#include "pelmar/autonome/ControlesFenetre.h"
#include "pelmar/autonome/HoteStandalone.h"
#include "processor/PluginProcessor.h"
#include "processor/autonome/ChoixSortie.h"
#include "processor/autonome/FenetreAutonome.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/look/QuestionPerte.h"
#include "ui/plaque/PlaqueEditor.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Empties the process-wide host object around a test.
struct HoteVide
{
    // Clearing on entry as well as on exit keeps callbacks left by an earlier test in the same
    // process out of this one.
    HoteVide() { pelmar::hoteStandalone().vide(); }
    ~HoteVide() { pelmar::hoteStandalone().vide(); }
};

// One menu row as flattened by lignes: its id, its text with separators shown as "--", and whether
// it is ticked.
struct Ligne
{
    int id;
    juce::String texte;
    bool coche;
};

// A standalone window off the desktop, in a home of its own, with fresh settings.
struct FenetreDeTest
{
    // Declared first, so it is built before the window installs its callbacks and destroyed last,
    // after the window, leaving the host empty.
    HoteVide vide;
    test::MaisonTemporaire maison;
    // The window takes this member's address, so it must stay declared above fenetre to outlive
    // it.
    juce::PropertySet reglages;
    StandaloneFilterWindow fenetre{"ULVEX", juce::Colours::black, &reglages, false, false};
    UlvexAudioProcessor* processeur()
    {
        // Null if the window's processor is not an UlvexAudioProcessor; callers assert on that
        // before using it.
        return dynamic_cast<UlvexAudioProcessor*>(fenetre.getAudioProcessor());
    }
};

std::vector<Ligne> lignes(const juce::PopupMenu& m)
{
    std::vector<Ligne> out;
    // The iterator is not recursive here, so only top-level rows are listed and submenu items are
    // not.
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back({item.itemID, item.isSeparator ? juce::String("--") : item.text, item.isTicked});
    }
    return out;
}
} // namespace

TEST(Autonome, TheWindowOpensWhereItWasOrCentred)
{
    // ecran is the whole display and principal the usable area starting 30 pixels down; a 1420 x
    // 746 window centred in principal lands at ((1920 - 1420) / 2, 30 + (1050 - 746) / 2) = (250,
    // 182).
    const juce::Rectangle<int> ecran(0, 0, 1920, 1080), principal(0, 30, 1920, 1050);
    struct Case
    {
        int x, y;
        juce::Point<int> attendu;
    } cases[] = {
        {200, 150, {200, 150}},
        {-100, 300, {(1920 - 1420) / 2, 30 + (1050 - 746) / 2}}, // one coordinate unset: centred
        {300, -100, {(1920 - 1420) / 2, 30 + (1050 - 746) / 2}},
        {5000, 5000, {1920 - 1420, 1080 - 746}}, // pulled back inside its display
        {-400, -50, {0, 0}},
    };
    // The far-off case is clamped against ecran, not principal: 1920 - 1420 = 500 and 1080 - 746 =
    // 334; with both coordinates negative the window goes to the origin rather than the centre.
    for (const auto& c : cases)
        EXPECT_EQ(placeFenetre(c.x, c.y, 1420, 746, ecran, principal).getPosition(), c.attendu)
            << c.x << "," << c.y;
    // A window larger than its display keeps its left and top edges on it.
    EXPECT_EQ(placeFenetre(500, 500, 3000, 2000, ecran, principal).getPosition(), juce::Point<int>(0, 0));
}

TEST(Autonome, TheOptionsMenuOffersLinkOnceTheProcessorSaysSo)
{
    HoteVide vide;
    // The six rows expected whenever Link is not on offer, separators as "--".
    const std::vector<juce::String> base{"Audio/MIDI Settings...", "--", "Save current state...",
                                         "Load a saved state...",  "--", "Reset to default state"};
    auto textes = [](const juce::PopupMenu& m)
    {
        std::vector<juce::String> t;
        for (const auto& l : lignes(m))
            t.push_back(l.texte);
        return t;
    };
    EXPECT_EQ(textes(construitMenuOptions()), base) << "no Link before the processor is prepared";

    auto& hote = pelmar::hoteStandalone();
    bool actif = true;
    hote.linkDisponible = [] { return true; };
    // linkActif reads actif by reference, so flipping actif later changes the next menu built
    // without reinstalling callbacks.
    hote.linkActif = [&] { return actif; };
    hote.nombrePairs = [] { return 3; };
    auto rows = lignes(construitMenuOptions());
    // Link adds two rows at the end, the Link item last with id 5.
    ASSERT_EQ(rows.size(), base.size() + 2);
    EXPECT_EQ(rows.back().id, 5);
    // While active, the label carries the count from nombrePairs and the item is ticked; inactive,
    // the plain label is shown unticked.
    EXPECT_EQ(rows.back().texte, "Ableton Link sync (3 peer(s))");
    EXPECT_TRUE(rows.back().coche);
    actif = false;
    rows = lignes(construitMenuOptions());
    EXPECT_EQ(rows.back().texte, "Ableton Link sync");
    EXPECT_FALSE(rows.back().coche);
    // linkDisponible alone decides: with it false the menu falls back to the base rows even though
    // linkActif and nombrePairs are still set.
    hote.linkDisponible = [] { return false; };
    EXPECT_EQ(textes(construitMenuOptions()), base) << "a plug-in has no Link item";
}

TEST(Autonome, TheWindowControlsZones)
{
    HoteVide vide;
    auto& hote = pelmar::hoteStandalone();
    std::vector<juce::String> appels;
    juce::Component* ancre = nullptr;
    hote.ouvrirOptions = [&](juce::Component* a)
    {
        appels.push_back("options");
        ancre = a;
    };
    hote.reduireFenetre = [&] { appels.push_back("reduire"); };
    hote.fermerFenetre = [&] { appels.push_back("fermer"); };

    // On a 120-wide bar, releases up to x = 63 hit options, 64 to 91 minimise and from 92 close;
    // each release must cause exactly one call.
    pelmar::ControlesFenetre c;
    c.setSize(120, 44);
    EXPECT_FALSE(c.getWantsKeyboardFocus());
    auto relache = [&](float x, float y = 20.0f)
    {
        // The press position is fixed at (70, 20) inside the component; only the release position
        // varies.
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                 juce::Time::getCurrentTime(), {70.0f, 20.0f}, juce::Time::getCurrentTime(),
                                 1, false);
        c.mouseUp(e);
    };
    struct Case
    {
        float x;
        const char* appel;
    } cases[] = {{63.0f, "options"}, {64.0f, "reduire"}, {91.0f, "reduire"}, {92.0f, "fermer"}};
    for (const auto& k : cases)
    {
        appels.clear();
        relache(k.x);
        ASSERT_EQ(appels.size(), 1u) << k.x;
        EXPECT_EQ(appels[0], k.appel) << k.x;
    }
    // The options callback receives the controls component itself as its anchor.
    EXPECT_EQ(ancre, &c);
    appels.clear();
    // Releases below the 44-pixel height or right of the 120-pixel width trigger nothing, even
    // with the press inside.
    relache(70.0f, 60.0f); // pressed inside, released below the component
    relache(130.0f);
    EXPECT_TRUE(appels.empty());

    // Without callbacks nothing happens.
    hote.vide();
    // With the host emptied the callbacks are empty std::function objects, and the release has to
    // cope with that.
    relache(100.0f);

    // Hovering the close zone draws the cross in the warning colour.
    const juce::MouseEvent survol(juce::Desktop::getInstance().getMainMouseSource(), {105.0f, 22.0f}, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                  juce::Time::getCurrentTime(), {105.0f, 22.0f}, juce::Time::getCurrentTime(),
                                  1, false);
    // Paints the component fresh and counts strongly red pixels in the area x 98 to 113, y 10 to
    // 33, around the close cross.
    auto rouge = [&]
    {
        juce::Image image(juce::Image::ARGB, 120, 44, true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        int n = 0;
        for (int y = 10; y < 34; ++y)
            for (int x = 98; x < 114; ++x)
                if (const auto p = image.getPixelAt(x, y); p.getRed() > 180 && p.getGreen() < 120) ++n;
        return n;
    };
    EXPECT_EQ(rouge(), 0);
    c.mouseMove(survol);
    // Hovering x = 105 falls in the close range, reported as zone 2; after the pointer leaves the
    // zone is -1.
    EXPECT_EQ(c.zoneSurvolee(), 2);
    EXPECT_GT(rouge(), 10);
    c.mouseExit(survol);
    EXPECT_EQ(c.zoneSurvolee(), -1);
}

TEST(Autonome, TheEditorShowsTheControlsOnlyInTheStandaloneWindow)
{
    HoteVide vide;
    auto p = std::make_unique<UlvexAudioProcessor>();
    {
        // With no fermerFenetre callback installed the editor is built without any
        // ControlesFenetre child.
        ui::plaque::PlaqueEditor editeur(*p);
        for (auto* enfant : editeur.getChildren())
            EXPECT_EQ(dynamic_cast<pelmar::ControlesFenetre*>(enfant), nullptr);
    }
    // Any non-empty fermerFenetre is enough for the editor to add the controls, so an empty lambda
    // will do.
    pelmar::hoteStandalone().fermerFenetre = [] {};
    ui::plaque::PlaqueEditor editeur(*p);
    pelmar::ControlesFenetre* controles = nullptr;
    for (auto* enfant : editeur.getChildren())
        if (auto* c = dynamic_cast<pelmar::ControlesFenetre*>(enfant)) controles = c;
    ASSERT_NE(controles, nullptr);
    // At 1412 wide the bar is scaled by 1412 / 1538 and the controls end at the right edge.
    const auto zone = editeur.getLocalArea(controles, controles->getLocalBounds().toFloat());
    EXPECT_NEAR(zone.getRight(), 1412.0f, 1.0f);
    EXPECT_NEAR(zone.getHeight(), 44.0f * 1412.0f / 1538.0f, 1.0f);
}

TEST(Autonome, ResetToDefaultStateForgetsTheSavedState)
{
    FenetreDeTest f;
    auto& fenetre = f.fenetre;
    auto& reglages = f.reglages;
    // The tempo is set to 87 and saved, so the reset has to both drop the stored filterState and
    // bring the tempo back to 120.
    auto* avant = f.processeur();
    ASSERT_NE(avant, nullptr);
    EXPECT_TRUE(pelmar::hoteStandalone().fermerFenetre) << "the window installed its callbacks";
    EXPECT_TRUE(pelmar::hoteStandalone().linkDisponible) << "and the standalone processor its own";
    auto* bpm = avant->parameters().getParameter(ParamIds::seqBpm);
    bpm->setValueNotifyingHost(bpm->convertTo0to1(87.0f));
    fenetre.getPluginHolder()->savePluginState();
    ASSERT_TRUE(reglages.containsKey("filterState"));

    // Result 4 is the reset entry of the options menu.
    fenetre.handleMenuResult(4);
    EXPECT_FALSE(reglages.containsKey("filterState"));
    // The pointer is fetched again because the window now holds a different processor, not avant.
    auto* apres = dynamic_cast<UlvexAudioProcessor*>(fenetre.getAudioProcessor());
    ASSERT_NE(apres, nullptr);
    EXPECT_EQ(apres->parameters().getRawParameterValue(ParamIds::seqBpm)->load(), 120.0f);
    EXPECT_TRUE(pelmar::hoteStandalone().linkActif) << "the new processor's Link callbacks";

    // Quitting now stores the new processor's state; the next start begins from it.
    fenetre.getPluginHolder()->savePluginState();
    juce::MemoryBlock bloc;
    // filterState is stored as base64 text; decoding it into a fresh createPluginFilter instance
    // plays the part of the next start.
    ASSERT_TRUE(bloc.fromBase64Encoding(reglages.getValue("filterState")));
    auto suivant = std::unique_ptr<juce::AudioProcessor>(createPluginFilter());
    suivant->setStateInformation(bloc.getData(), (int)bloc.getSize());
    EXPECT_EQ(dynamic_cast<UlvexAudioProcessor&>(*suivant)
                  .parameters()
                  .getRawParameterValue(ParamIds::seqBpm)
                  ->load(),
              120.0f);
}

TEST(Autonome, TheSettingsAreWrittenWholeAndReadBack)
{
    // A real PropertiesFile in a temporary home; millisecondsBeforeSaving = -1 turns off JUCE's
    // timed saving, so only sauveReglages writes the file.
    test::MaisonTemporaire maison;
    juce::PropertiesFile::Options options;
    options.applicationName = "ULVEX";
    options.filenameSuffix = ".settings";
    options.folderName = "";
    options.millisecondsBeforeSaving = -1;
    const auto fichier = maison.home.getChildFile("reglages").getChildFile("ULVEX.settings");
    {
        juce::PropertiesFile reglages(fichier, options);
        reglages.setValue("filterState", "QUJD");
        reglages.setValue("audioSetup", "<DEVICESETUP deviceType=\"JACK\"/>");
        ASSERT_TRUE(sauveReglages(reglages));
        EXPECT_FALSE(reglages.needsToBeSaved()) << "nothing left for the framework to write";
    }
    EXPECT_EQ(fichier.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1)
        << "no temporary file beside it";
    juce::PropertiesFile relu(fichier, options);
    EXPECT_EQ(relu.getValue("filterState"), "QUJD");
    // audioSetup goes in as XML text and must parse back into an element that still has its
    // attribute.
    auto setup = relu.getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
}

TEST(Autonome, TheSaverWritesWhenTheStateChanged)
{
    uint64_t revision = 7;
    int ecritures = 0;
    bool disquePlein = false;
    // The saver takes a revision getter and a writer that returns success; the first regarde only
    // records revision 7 as already on disk.
    SauvegardeAuto saver([&] { return revision; },
                         [&]
                         {
                             ++ecritures;
                             return !disquePlein;
                         });
    saver.regarde();
    EXPECT_EQ(ecritures, 0) << "the state as restored is on disk already";
    saver.regarde();
    EXPECT_EQ(ecritures, 0);
    // A new revision is written once; the same revision seen again writes nothing.
    ++revision;
    saver.regarde();
    EXPECT_EQ(ecritures, 1);
    saver.regarde();
    EXPECT_EQ(ecritures, 1) << "nothing new";
    ++revision;
    disquePlein = true;
    // Revision 9 with a failing write takes the count to 2 without marking the revision saved, so
    // the next call writes again (3) and the one after has nothing to do.
    saver.regarde();
    disquePlein = false;
    saver.regarde();
    EXPECT_EQ(ecritures, 3) << "a failed write is tried again";
    saver.regarde();
    EXPECT_EQ(ecritures, 3);
}

TEST(Autonome, ANoticeStaysWhileNoOutputIsOpen)
{
    FenetreDeTest f;
    auto& fenetre = f.fenetre;
    auto* p = f.processeur();
    ASSERT_NE(p, nullptr);
    // The test needs a machine without an open output; where one is open it is skipped rather than
    // failed.
    if (sortieOuverte(fenetre.getPluginHolder()->deviceManager))
        GTEST_SKIP() << "this machine has an audio output: "
                     << fenetre.getPluginHolder()->deviceManager.getCurrentAudioDeviceType();
    auto* editeur = dynamic_cast<ui::plaque::PlaqueEditor*>(p->getActiveEditor());
    ASSERT_NE(editeur, nullptr);
    ui::plaque::AvisSansSon* avis = nullptr;
    for (auto* enfant : editeur->getChildren())
        if (auto* a = dynamic_cast<ui::plaque::AvisSansSon*>(enfant)) avis = a;
    ASSERT_NE(avis, nullptr) << "the standalone's editor has the notice";
    // The silent clock takes over once no device has called for half a second; the notice then
    // shows, and is still there long after a status message would have gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(3000);
    EXPECT_TRUE(p->sansSortieAudio());
    EXPECT_TRUE(avis->isVisible());
    EXPECT_GT(avis->getY(), 0) << "below the bar";
    int clics = 0;
    // The notice uses the same ouvrirOptions callback as the bar, passing itself as the anchor.
    pelmar::hoteStandalone().ouvrirOptions = [&](juce::Component* ancre)
    {
        EXPECT_EQ(ancre, avis);
        ++clics;
    };
    const auto centre = avis->getLocalBounds().getCentre().toFloat();
    // Only a mouse-up at the notice's centre is sent; that release is what counts as the click.
    avis->mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0.0f,
                                   0.0f, 0.0f, 0.0f, avis, avis, juce::Time(), centre, juce::Time(), 1,
                                   false));
    EXPECT_EQ(clics, 1) << "a click opens the options, where the device is chosen";
}

TEST(Autonome, ResetAsksFirstWhenEditsAreUnsaved)
{
    FenetreDeTest f;
    auto& fenetre = f.fenetre;
    auto* avant = f.processeur();
    ASSERT_NE(avant, nullptr);
    auto* bpm = avant->parameters().getParameter(ParamIds::seqBpm);
    bpm->setValueNotifyingHost(bpm->convertTo0to1(87.0f));
    // Runs the processor's timer by hand so the edit is noticed and the preset flagged as modified
    // without waiting on the message loop.
    avant->timerCallback();
    ASSERT_TRUE(avant->presetModifie());

    int questions = 0;
    auto reponse = ui::ChoixPerte::annuler;
    // questionPerte() returns a settable global hook; the previous one is kept and put back at the
    // end of the test.
    const auto ancienne = ui::questionPerte();
    // The replacement answers at once through fin, so handleMenuResult reaches its decision before
    // returning.
    ui::questionPerte() = [&](juce::Component*, const juce::String&, std::function<void(ui::ChoixPerte)> fin)
    {
        ++questions;
        fin(reponse);
    };
    fenetre.handleMenuResult(4);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(fenetre.getAudioProcessor(), avant) << "cancelled: the same instrument, edits and all";
    // abandonner discards the edits and lets the reset go ahead; the question is asked a second
    // time.
    reponse = ui::ChoixPerte::abandonner;
    fenetre.handleMenuResult(4);
    EXPECT_EQ(questions, 2);
    auto* apres = dynamic_cast<UlvexAudioProcessor*>(fenetre.getAudioProcessor());
    ASSERT_NE(apres, nullptr);
    EXPECT_EQ(apres->parameters().getRawParameterValue(ParamIds::seqBpm)->load(), 120.0f)
        << "discarded: reset";
    ui::questionPerte() = ancienne;
}

// Whatever size a window manager or a tool sets, the window goes back within the sizes the
// faceplate is drawn for.
TEST(Autonome, TheWindowKeepsTheFaceplatesSizeLimits)
{
    FenetreDeTest f;
    using ui::plaque::PlaqueEditor;
    // Each size is set on the outer window; the content area inside the border is what must stay
    // within the editor's limits.
    for (auto [w, h] : {std::pair{600, 300}, std::pair{1915, 1000}, std::pair{1000, 300}})
    {
        f.fenetre.setSize(w, h);
        const auto interieur =
            f.fenetre.getContentComponentBorder().subtractedFrom(f.fenetre.getLocalBounds());
        EXPECT_GE(interieur.getWidth(), PlaqueEditor::kMinW) << w << "x" << h;
        EXPECT_LE(interieur.getWidth(), PlaqueEditor::kMaxW) << w << "x" << h;
        EXPECT_GE(interieur.getHeight(), PlaqueEditor::kMinH) << w << "x" << h;
        EXPECT_LE(interieur.getHeight(), PlaqueEditor::kMaxH) << w << "x" << h;
    }
}

// A settings file the framework's reader would crash on (a saved state whose size prefix lies, a
// DOCTYPE hiding deep nesting) is set aside before the start reads it; a sound one is left alone.
TEST(Autonome, ADamagedSettingsFileNeverStopsTheStart)
{
    test::MaisonTemporaire maison;
    const auto fichier = maison.home.getChildFile("ULVEX.settings");
    const auto aCote = maison.home.getChildFile("ULVEX.settings.unreadable");
    // 11 bytes of state; toBase64Encoding yields JUCE's "size.base64" text, so the damaged cases
    // keep the data after the dot and alter only the prefix or drop it.
    juce::MemoryBlock etat("ULVEX state", 11);
    const auto bon = etat.toBase64Encoding();
    // 30000 closing tags inside the DOCTYPE, then 30000 unclosed nested <a> elements in the body.
    juce::String profond = "<!DOCTYPE U [";
    for (int i = 0; i < 30000; ++i)
        profond << "</z>";
    profond << "]><PROPERTIES>" << juce::String::repeatedString("<a>", 30000) << "</PROPERTIES>";
    auto avec = [](const juce::String& val)
    {
        return "<PROPERTIES><VALUE name=\"filterState\" val=\"" + val +
               "\"/><VALUE name=\"audioSetup\" val=\"kept\"/></PROPERTIES>";
    };
    struct Cas
    {
        juce::String texte;
        // mis: the file was set aside with a notice; etatGarde: filterState is still readable;
        // reglagesGardes: audioSetup is still "kept".
        bool mis, etatGarde, reglagesGardes;
    } cas[] = {
        {avec(bon), false, true, true},
        {avec("-1." + bon.fromFirstOccurrenceOf(".", false, false)), true, false, true},
        {avec("4000000000." + bon.fromFirstOccurrenceOf(".", false, false)), true, false, true},
        {avec("11"), true, false, true},
        {profond, true, false, false},
    };
    // A damaged filterState is removed while audioSetup survives; the deeply nested file loses
    // both.
    for (const auto& c : cas)
    {
        aCote.deleteFile();
        fichier.replaceWithText(c.texte);
        // The returned notice is non-empty exactly when the file was moved to the .unreadable
        // sibling.
        const auto avis = assainitReglages(fichier);
        EXPECT_EQ(avis.isNotEmpty(), c.mis) << avis;
        EXPECT_EQ(aCote.existsAsFile(), c.mis) << "kept aside, nothing lost";
        juce::PropertiesFile::Options options;
        juce::PropertiesFile relu(fichier, options);
        EXPECT_EQ(relu.containsKey("filterState"), c.etatGarde) << avis;
        EXPECT_EQ(relu.getValue("audioSetup") == "kept", c.reglagesGardes) << avis;
        juce::MemoryBlock lu;
        // For the sound file the state must decode to the same 11 bytes.
        if (c.etatGarde) EXPECT_TRUE(lu.fromBase64Encoding(relu.getValue("filterState")) && lu == etat);
    }
}
