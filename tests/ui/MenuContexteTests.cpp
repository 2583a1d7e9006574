/*
 * Tests the faceplate editor's context menus through a Face fixture: a control name gives a menu
 * context (a scope and a target), the editor builds the menu for that context, and choosing an
 * item id runs the action for the same context. Each test then checks the face's last message and
 * the processor, pattern or song to see what changed. Cases within a test run in order on one
 * Face, so each item acts on the state the previous ones left. The song and preset menus are
 * driven the same way through their own build and action calls. A final sweep chooses every active
 * item in several editor modes and checks that the pattern and song stay within bounds.
 */
#include "FaceTest.h"
#include "MaisonTemporaire.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

#include <set>

using namespace ulvex;
using namespace ulvex::ui::plaque;
using namespace ulvex::test;

namespace
{
// Captures one control's context at construction and reuses it for both building and acting; tests
// make a new Menu where they need a context taken after a change.
struct Menu
{
    // The face under test, held by reference, so it must outlive the Menu.
    Face& f;
    PlaqueEditor::ContexteMenu m;
    // f is declared before m, so it is bound first; m is taken from the face parameter through
    // contexteDe of the named control.
    Menu(Face& face, const char* control) : f(face), m(face.editor.contexteDe(trouveControle(control))) {}
    // Rebuilds the menu on every call, so checked, enabled and text states follow the editor as it
    // is now; the result is keyed by item id.
    std::map<int, Article> articles() const { return test::articles(f.editor.construitMenuContexte(m)); }
    // Runs item id against the stored context, as a click on that item would.
    void choisit(int id) { f.editor.actionContexte(id, m); }
};
} // namespace

TEST(FaceplateContextMenu, TrackKeyMenuChangesTheMachineAndTheTrack)
{
    Face f;
    // track2 is the second track key, so the context has track scope and target index 1.
    Menu menu(f, "track2");
    EXPECT_EQ(menu.m.portee, kPiste);
    EXPECT_EQ(menu.m.cible, 1);
    auto a = menu.articles();
    // Each machine has item 200 plus its registry index, and the loop requires every one to be
    // present.
    for (int i = 0; i < MachineRegistry::count(); ++i)
        EXPECT_EQ(a.count(200 + i), 1u) << MachineRegistry::get(i).name;
    EXPECT_TRUE(a[200].coche) << "SW-RAMP, the default machine";
    EXPECT_EQ(a.count(530), 0u) << "no sample item off DP-DRUMS";
    EXPECT_FALSE(a[10].actif) << "paste needs a TRACK clipboard";
    EXPECT_TRUE(a[9].actif && a[11].actif && a[12].actif);
    EXPECT_EQ(a[1312].coche, true) << "1X";
    EXPECT_EQ(a[1320].coche, true) << "FWD";
    EXPECT_EQ(a[1016].texte, "16 hits");
    EXPECT_EQ(a.count(1017), 0u);
    EXPECT_EQ(a[330].texte, "Mute track 2");
    EXPECT_EQ(a[100].texte, "MIDI Learn: MUTE track 2 (free)");
    EXPECT_FALSE(a[101].actif);
    EXPECT_EQ(a.count(520), 0u) << "a synth takes no input";
    EXPECT_EQ(a[501].texte, "Separate out (Track 2)");

    const int drums = MachineRegistry::indexOfId("dp_bbox");
    menu.choisit(200 + drums);
    EXPECT_EQ(f.message(), "MACHINE " + MachineRegistry::get(drums).name);
    EXPECT_EQ(f.p.machineChoice(1), drums);
    // The menu is rebuilt from the new machine, so the sample item 530 appears only now.
    a = menu.articles();
    EXPECT_TRUE(a[200 + drums].coche);
    EXPECT_EQ(a[530].texte, "Sample...  ROM");

    // Cases run in order on the same face: 712 appears twice, to lock and then unlock, and ROTATE
    // > expects step 1 on because the EUCLID 4/16 case before it put a hit on step 0.
    struct Case
    {
        int id;
        const char* message;
        std::function<bool(Face&)> check;
    } cases[] = {
        {712, "+PLK MACH", [](Face& x) { return x.p.machineVerrouilleeMotif(1); }},
        {712, "-PLK MACH", [](Face& x) { return !x.p.machineVerrouilleeMotif(1); }},
        {330, "TRK 2 MUTE", [](Face& x) { return x.p.getKit().muted[1].load() != 0; }},
        {1004, "EUCLID 4/16",
         [](Face& x) { return x.motif().tracks[1].steps[0].on && x.motif().tracks[1].steps[4].on; }},
        {1021, "ROTATE >", [](Face& x) { return x.motif().tracks[1].steps[1].on; }},
        {1313, "T2 2X",
         [](Face& x) { return x.motif().tracks[1].vitesse == 3 && x.motif().tracks[0].vitesse == 2; }},
        {1406, "ALL TRACKS 1/8X", [](Face& x) { return x.motif().tracks[5].vitesse == 6; }},
        {1322, "T2 PING", [](Face& x) { return x.motif().tracks[1].sens == 2; }},
        {501, "T2 OUT2", [](Face& x) { return x.p.outputChoice(1) == 1; }},
        {502, "ALL OUTS", [](Face& x) { return x.p.outputChoice(5) == 1; }},
        {503, "ALL MAIN", [](Face& x) { return x.p.outputChoice(1) == 0; }},
        {100, "LEARN MUTE 2 ?", [](Face& x) { return x.p.vue.learnArm.load() == 11; }},
    };
    // T2 2X expects track 2's vitesse at 3 while track 1 keeps 2, so the item changes only its own
    // track; ALL TRACKS then reaches track 6.
    for (const auto& c : cases)
    {
        menu.choisit(c.id);
        EXPECT_EQ(f.message(), c.message) << c.id;
        EXPECT_TRUE(c.check(f)) << c.id;
    }
    f.p.vue.trackBusActive[1] = false; // the host gave the bus no channels
    menu.choisit(501);
    EXPECT_EQ(menu.articles()[501].texte, "Separate out (Track 2)  - not connected");
}

TEST(FaceplateContextMenu, EffectTracksChooseTheirInput)
{
    Face f;
    const int fx = MachineRegistry::indexOf("FX-VERB");
    ASSERT_GE(fx, 0);
    // Sets the first track's machine through its parameter, converting the registry index to the
    // normalised 0..1 value the parameter takes.
    f.p.parameters()
        .getParameter(ParamIds::machine(0))
        ->setValueNotifyingHost(
            f.p.parameters().getParameter(ParamIds::machine(0))->convertTo0to1((float)fx));
    // The menu targets track 1, so item 521 (the track itself) is left out, and 520 (previous
    // track) has no track before it yet is checked as the default source.
    Menu menu(f, "track1");
    auto a = menu.articles();
    EXPECT_EQ(a[520].texte, "Previous track (none)");
    EXPECT_TRUE(a[520].coche);
    EXPECT_EQ(a.count(521), 0u) << "not itself";
    EXPECT_EQ(a[523].texte, "Track 3");
    // 523 picks track 3 as the input, and trackSource stores that track number, 3.
    menu.choisit(523);
    EXPECT_EQ(f.message(), "T1 IN T3");
    EXPECT_EQ(f.p.trackSource(0), 3);
}

TEST(FaceplateContextMenu, StepMenuEditsTheStepOrTheSelection)
{
    Face f;
    Menu menu(f, "step3");
    ASSERT_EQ(menu.m.portee, kNote);
    ASSERT_EQ(menu.m.cible, 2);
    auto a = menu.articles();
    EXPECT_TRUE(a[1352].coche) << "micro 0";
    EXPECT_EQ(a[1364].texte, "+12/24");
    EXPECT_TRUE(a[800].coche) << "100 %";
    EXPECT_EQ(a[807].texte, "10 %");
    EXPECT_TRUE(a[1100].coche) << "no ratchet";
    EXPECT_TRUE(a[1200].coche);
    EXPECT_EQ(a[1215].texte, "NOT 1ST");
    EXPECT_EQ(a[4].texte, "Clear locks") << "NOTE's clear";
    EXPECT_EQ(a[103].texte, "Random locks SYNTH");
    EXPECT_TRUE(a[300].coche);
    EXPECT_EQ(a.count(310), 0u) << "no page to remove at 16 steps";
    EXPECT_EQ(a.count(330), 0u) << "track items only on track keys";

    struct Case
    {
        int id;
        const char* message;
        std::function<bool(const seq::Step&)> check;
    } cases[] = {
        {102, "STEP 3 ACCENT", [](const seq::Step& s) { return s.accent; }},
        {102, "STEP 3 NORMAL", [](const seq::Step& s) { return !s.accent; }},
        {1330, "STEP 3 MUTED", [](const seq::Step& s) { return s.mute; }},
        {1347, "STEP 3 MICRO -5", [](const seq::Step& s) { return s.micro == -5; }},
        {804, "STEP 3 50%", [](const seq::Step& s) { return s.prob == 50; }},
        {1105, "STEP 3 x8", [](const seq::Step& s) { return s.ratch == 8; }},
        {1100, "STEP 3 NO RTRG", [](const seq::Step& s) { return s.ratch == 1; }},
        {1210, "S3 FILL", [](const seq::Step& s) { return s.cond == 10; }},
    };
    for (const auto& c : cases)
    {
        menu.choisit(c.id);
        EXPECT_EQ(f.message(), c.message) << c.id;
        // Every case reads the first track's third step, index 2, which is the menu's target.
        EXPECT_TRUE(c.check(f.motif().tracks[0].steps[2])) << c.id;
    }

    // Held step 3 with steps 5 and 6 selected: the menu of step 5 acts on all three.
    f.editor.modes.heldStep = 2;
    // Bits 2, 4 and 5 are set in 0b110100; these are the indices of steps 3, 5 and 6, and heldStep
    // 2 is step 3 itself.
    f.editor.modes.selectedSteps = 0b110100;
    Menu selection(f, "step5");
    selection.choisit(1330);
    // Step 3 is already muted from the cases above but step 5 is not, so the action mutes all
    // three rather than unmuting them.
    EXPECT_EQ(f.message(), "3 STEPS MUTED") << "from the state of the step the menu is on";
    selection.choisit(1212);
    EXPECT_EQ(f.message(), "3S PRE");
    for (int s : {2, 4, 5})
    {
        EXPECT_EQ(f.motif().tracks[0].steps[(size_t)s].cond, 12) << s;
        EXPECT_TRUE(f.motif().tracks[0].steps[(size_t)s].mute) << s;
    }
    // Step 4 (index 3) is neither held nor selected, so its condition stays 0.
    EXPECT_EQ(f.motif().tracks[0].steps[3].cond, 0);
}

TEST(FaceplateContextMenu, PagesAndScopesOfTheEditSection)
{
    Face f;
    Menu step(f, "step1");
    // 301 adds a page: the message shows 2/2 and the view moves to the new page, index 1.
    step.choisit(301);
    EXPECT_EQ(f.message(), "+PAGE 2/2");
    EXPECT_EQ(f.editor.modes.shownPage, 1);
    auto a = Menu(f, "step1").articles();
    EXPECT_TRUE(a[301].coche);
    EXPECT_EQ(a[310].texte, "Remove last page");
    // Removing the last page leaves one page and shows page index 0.
    Menu(f, "step1").choisit(310);
    EXPECT_EQ(f.message(), "-PAGE 2 1/1");
    EXPECT_EQ(f.editor.modes.shownPage, 0);

    // A NOTE clipboard: paste is offered on steps only.
    f.p.editeSteps(0, 1, [](seq::Step& s) { s.on = true; });
    Menu(f, "step1").choisit(1);
    EXPECT_EQ(f.message(), "COPY NOTE");
    EXPECT_TRUE(Menu(f, "step2").articles()[2].actif);
    auto page = Menu(f, "ledScale1");
    EXPECT_EQ(page.m.portee, kPage);
    EXPECT_FALSE(page.articles()[6].actif) << "a PAGE paste needs a PAGE clipboard";
    Menu(f, "step2").choisit(2);
    EXPECT_TRUE(f.motif().tracks[0].steps[1].on);

    // The bank view: scope PATTERN with its lock section.
    f.editor.modes.bankView = 0;
    auto banque = Menu(f, "step16");
    EXPECT_EQ(banque.m.portee, kMotif);
    EXPECT_EQ(banque.m.cible, 15);
    a = banque.articles();
    EXPECT_EQ(a.count(300), 0u) << "no pages in the bank view";
    EXPECT_EQ(a[700].texte, "Clear pattern locks (0)");
    EXPECT_FALSE(a[710].actif) << "slots lock the playing pattern only";
    banque.choisit(15);
    EXPECT_EQ(f.message(), "DUP PATTERN");
    EXPECT_EQ(Menu(f, "display").articles()[13].actif, false) << "the screen has no pattern target";
}

TEST(FaceplateContextMenu, SoundSubmenuListsAndLoadsSounds)
{
    // Declared before the Face, so it is built first and destroyed last, around everything the
    // face saves.
    test::MaisonTemporaire maison;
    Face f;
    const int fm = MachineRegistry::indexOf("FM-DUO");
    auto* machine = f.p.parameters().getParameter(ParamIds::machine(0));
    machine->setValueNotifyingHost(machine->convertTo0to1((float)fm));
    // serviceMachineChanges is called before saving, so the saved Bell carries FM-DUO, as loading
    // it onto track 4 later shows.
    f.p.serviceMachineChanges();
    ASSERT_TRUE(f.p.saveSound(0, "Bell"));
    // The user sounds are read here, before the menu is built, and item 2000 loads from that read
    // even after the file is deleted.
    f.editor.prepareSonsDuMenu();
    Menu menu(f, "track4");
    auto a = menu.articles();
    ASSERT_EQ(a[2000].texte, "Bell");
    // Factory items are 30000 plus the machine's registry index.
    EXPECT_EQ(a[30000 + fm].texte, "FM-DUO") << "factory sounds by catalogue";
    EXPECT_EQ(a[540].texte, "Save sound...");
    menu.choisit(2000);
    EXPECT_EQ(f.message(), "SND BELL");
    EXPECT_EQ(f.p.machineChoice(3), fm);
    // The file gone after the menu opened: the sound was read at the opening and still loads.
    f.p.soundsDirectory().getChildFile("Bell.xml").deleteFile();
    menu.choisit(2000);
    EXPECT_EQ(f.message(), "SND BELL");
    // Only one user sound exists (item 2000), so 2999 lies past the list and the last message
    // stays.
    menu.choisit(2999);
    EXPECT_EQ(f.message(), "SND BELL") << "an id past the list does nothing";
}

TEST(FaceplateSongMenu, RowsAreInsertedDuplicatedAndDeleted)
{
    Face f;
    auto& song = f.p.getSong();
    // The song build and action calls take the row the menu is for; the song starts with a single
    // row.
    auto a = articles(f.editor.construitMenuSong(0));
    EXPECT_FALSE(a[603].actif) << "the only row";
    // The delete is refused with LAST ROW, so the song keeps its row.
    f.editor.actionSong(603, 0);
    EXPECT_EQ(f.message(), "LAST ROW");
    song.rows[0].motif = 3;
    // Insert on row 0 gives two rows and selects row 1.
    f.editor.actionSong(601, 0);
    EXPECT_EQ(f.message(), "ROW +");
    EXPECT_EQ(song.count, 2);
    EXPECT_EQ(f.editor.modes.songRow, 1);
    // A LOOP back to row 0, duplicated: both still jump to row 0.
    song.rows[1].motif = -1;
    song.rows[1].cible = 0;
    // Duplicating row 1 puts the copy at row 2 with the same target 0; row 0 lies before the
    // insertion, so the target does not move.
    f.editor.actionSong(602, 1);
    EXPECT_EQ(f.message(), "DUP ROW");
    EXPECT_EQ(song.count, 3);
    EXPECT_EQ(song.rows[2].motif, -1);
    EXPECT_EQ(song.rows[2].cible, 0);
    // A jump forward, duplicated: its target moves past the copy like every other.
    song.rows[0].motif = -1;
    song.rows[0].cible = 2;
    // Row 0 now jumps to row 2, and duplicating row 0 inserts the copy at row 1, so old row 2
    // becomes row 3 and both the original and the copy point to 3.
    f.editor.actionSong(602, 0);
    EXPECT_EQ(song.rows[0].cible, 3);
    EXPECT_EQ(song.rows[1].cible, 3);
    f.editor.actionSong(603, 3);
    EXPECT_EQ(f.message(), "DEL ROW");
    // Forcing a full song disables items 600, 601 and 602, and calling the action directly is
    // refused as well.
    song.count = seq::kSongRows;
    a = articles(f.editor.construitMenuSong(0));
    EXPECT_FALSE(a[600].actif || a[601].actif || a[602].actif) << "a full song";
    f.editor.actionSong(602, 150);
    EXPECT_EQ(f.message(), "SONG FULL");
    // Deleting row 199 moves the selection to 198 and scrolls so that songScroll ≤ 198 ≤
    // songScroll + 6.
    f.editor.actionSong(603, 199);
    EXPECT_EQ(f.editor.modes.songRow, 198) << "clamped to the song";
    EXPECT_LE(f.editor.modes.songScroll, 198);
    EXPECT_GE(f.editor.modes.songScroll + 6, 198) << "scrolled into view";
}

TEST(FaceplatePresetMenu, RowsNamesAndDialogsResults)
{
    test::MaisonTemporaire maison;
    Face f;
    auto a = articles(f.editor.construitMenuPresets());
    // With no presets saved, item -1 is present and disabled.
    EXPECT_FALSE(a[-1].actif) << "(none)";
    EXPECT_FALSE(a[10000].actif) << "rename needs a current preset";
    ASSERT_TRUE(f.p.savePreset("Alpha"));
    ASSERT_TRUE(f.p.savePreset("Beta"));
    f.p.setFavouritePreset("Beta", true);
    a = articles(f.editor.construitMenuPresets());
    EXPECT_TRUE(a[10000].actif);
    EXPECT_EQ(a.count(1), 1u);
    EXPECT_EQ(a.count(2), 1u);
    f.editor.actionPresets(2); // favourites first: Beta, then Alpha
    EXPECT_EQ(f.message(), "ALPHA");
    EXPECT_EQ(f.p.presetCourant(), "Alpha");
    // renomme returns the message to show: a taken name and a blank name are refused, and only the
    // free name renames, making Gamma current.
    EXPECT_EQ(f.editor.renomme("Alpha", "Beta"), "NAME TAKEN");
    EXPECT_EQ(f.editor.renomme("Alpha", "  "), "RENAME ?");
    EXPECT_EQ(f.editor.renomme("Alpha", "Gamma"), "RENAMED");
    EXPECT_EQ(f.p.presetCourant(), "Gamma");
    // Deleted by another application after the menu opened: loading says so.
    f.editor.construitMenuPresets();
    f.p.presetsDirectory().getChildFile("Beta.xml").deleteFile();
    f.editor.actionPresets(1);
    EXPECT_EQ(f.message(), "COULD NOT LOAD: BETA");
    f.editor.actionPresets(10002);
    EXPECT_EQ(f.message(), "NEW PRESET");
    f.editor.actionPresets(500);
    EXPECT_EQ(f.message(), "NEW PRESET") << "an id past the list does nothing";
}

// Every item of the menus of a few controls, chosen in every mode, one after the other: each
// leaves a pattern that still installs and a song inside its bounds.
TEST(FaceplateContextMenu, EveryItemInEveryModeKeepsTheStateWhole)
{
    test::MaisonTemporaire maison;
    Face f;
    // Each mode lambda sets one editor state: the default, bankView 2, the scale page, the song
    // view, or a held step with a selection.
    const std::function<void(PlaqueEditor&)> modes[] = {
        [](PlaqueEditor&) {},
        [](PlaqueEditor& e) { e.modes.bankView = 2; },
        [](PlaqueEditor& e) { e.modes.scalePage = true; },
        [](PlaqueEditor& e) { e.modes.songView = true; },
        [](PlaqueEditor& e)
        {
            e.modes.heldStep = 5;
            // 0xF0 selects step indices 4 to 7, and the held step (index 5) is among them.
            e.modes.selectedSteps = 0xF0;
        },
    };
    // Dialogs and the file chooser need a screen; they are tried by hand.
    const std::set<int> fenetres{540, 10000, 10001, 10003};
    for (const auto& mode : modes)
        for (const char* control : {"track6", "step1", "step16", "ledScale4", "display", "fill", "tempo"})
        {
            // retourAuxPas runs before the mode lambda, so the lambda's settings are the ones in
            // force when the context is taken.
            f.editor.retourAuxPas();
            mode(f.editor);
            f.editor.prepareSonsDuMenu();
            // The context and item list are taken once, and every active item then runs in
            // ascending id order on the state the previous ones left.
            const auto m = f.editor.contexteDe(trouveControle(control));
            for (const auto& [id, article] : articles(f.editor.construitMenuContexte(m)))
                if (article.actif && fenetres.count(id) == 0) f.editor.actionContexte(id, m);
            // Serviced before the checks, so machine changes chosen from the menu are applied
            // first.
            f.p.serviceMachineChanges();
            const auto& motif = f.motif();
            // After each control's items, every track length must stay within 1..kMaxSteps and the
            // song row count within 1..kSongRows.
            for (const auto& t : motif.tracks)
                ASSERT_TRUE(t.longueur >= 1 && t.longueur <= seq::kMaxSteps) << control;
            ASSERT_GE(f.p.getSong().count, 1);
            ASSERT_LE(f.p.getSong().count, seq::kSongRows);
        }
}
