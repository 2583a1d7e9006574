/*
 * Tests the project window ProjetUlvex against a processor from test::Rig: commands are sent by
 * name, and each test checks the status message the window shows and what the processor or its
 * folders stored. The Fenetre fixture builds, in order, its MaisonTemporaire base, the rig, a
 * reference to the rig's processor and the window, then sizes and opens the window. Its helpers
 * save presets, type into the name field and choose list rows by their text. Other tests cover the
 * song grid's cell texts, notches and mouse wheel, auditions that end on window events, and hit
 * counts per pattern. The rest cover both colour palettes, message timing, opening from the editor
 * bar, and typed names that must stay inside their folder.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/projet/GrilleChanson.h"
#include "ui/plaque/PlaqueEditor.h"
#include "ui/projet/ProjetUlvex.h"

#include <gtest/gtest.h>

using namespace ulvex;
using namespace ulvex::ui::projet;

namespace
{
// The MaisonTemporaire base is constructed before every member and destroyed after them, so it
// surrounds the rig and the window.
struct Fenetre : test::MaisonTemporaire
{
    test::Rig rig;
    // Declared after rig, so it binds only once the rig has created the processor.
    UlvexAudioProcessor& p = *rig.processor;
    // Built from p, which is already bound because members are initialised in declaration order.
    ProjetUlvex w{p};

    Fenetre()
    {
        // The window is sized and opened before any test touches its lists or fields.
        w.setSize(1400, 690);
        w.ouvrir();
    }
    // dontSendNotification sets the text without notifying the field's listeners; a later command
    // reads the text as it stands.
    void nomme(const juce::String& n) { w.champNom().setText(n, juce::dontSendNotification); }
    void choisit(ListeTextes& liste, const juce::String& texte)
    {
        // A text missing from the list gives index -1 from indexOf, the same index tests pass to
        // leave nothing chosen.
        liste.choisit(liste.lignes().indexOf(texte));
    }
    // Presets saved in turn (the last one current and clean), the list read again, a name typed
    // and a preset chosen in the list.
    void presets(std::initializer_list<const char*> noms, const juce::String& tape = {},
                 const juce::String& choix = {})
    {
        for (const char* n : noms)
            p.savePreset(n);
        // The lists are read again, so presets saved straight on the processor appear in the
        // window.
        w.rafraichirListes();
        // Called even with an empty text, so the name field is cleared when no name is given.
        nomme(tape);
        if (choix.isNotEmpty()) choisit(w.listePresets(), choix);
    }
    float plain(const juce::String& id)
    {
        auto* param = p.parameters().getParameter(id);
        // Turns the parameter's normalised value back into its plain range for comparison.
        return param->convertFrom0to1(param->getValue());
    }
};
} // namespace

// Each row on a window of its own in a fresh home: the tab, what is there before, the command, the
// message it must give and what it must have stored (or left alone).
TEST(ProjectWindow, CommandsTheirMessagesAndWhatTheyStore)
{
    using F = Fenetre;
    // A path in the freedesktop trash under the user's home, where the sound-delete case expects
    // the removed file.
    const auto trash = [](const char* name)
    {
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
            .getChildFile(".local/share/Trash/files")
            .getChildFile(name);
    };
    struct Case
    {
        int onglet;
        std::function<void(F&)> avant;
        const char* commande;
        const char* message; // a message ending in '*' is a prefix
        std::function<bool(F&)> effet;
    } cases[] = {
        {ProjetUlvex::kProjet, [](F&) {}, "load", "NO PRESET CHOSEN",
         [](F& x) { return x.p.presetCourant().isEmpty(); }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Alpha"}); }, "favori", "NO PRESET CHOSEN",
         [](F& x) { return x.p.favouritePresetNames().isEmpty(); }},
        {ProjetUlvex::kProjet, [](F& x) { x.nomme("   "); }, "saveAs", "TYPE A NAME FIRST",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().isEmpty(); }},
        {ProjetUlvex::kProjet, [](F& x) { x.nomme("  Alpha "); }, "saveAs", "SAVED AS: Alpha",
         [](F& x)
         {
             // A name typed with spaces around it is saved trimmed, made current and chosen in the
             // list.
             return x.p.listPresetNamesFavouritesFirst() == juce::StringArray{"Alpha"} &&
                    x.p.presetCourant() == "Alpha" && x.w.listePresets().texteChoisi() == "Alpha";
         }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Alpha"}, "Alpha"); }, "saveAs", "SAVED AS: Alpha",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst() == juce::StringArray{"Alpha"}; }},
        {ProjetUlvex::kProjet,
         [](F& x) {
             // Saving Beta and then Alpha leaves Alpha current; typing Beta names a preset that
             // already exists, so saveAs refuses and Alpha stays current.
             x.presets({"Beta", "Alpha"}, "Beta");
         },
         "saveAs", "NAME TAKEN: Beta -- TYPE ANOTHER NAME",
         [](F& x) { return x.p.presetCourant() == "Alpha"; }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Alpha"}, {}, "Alpha"); }, "favori", "FAVORITE: Alpha",
         [](F& x) { return x.p.isFavouritePreset("Alpha"); }},
        {ProjetUlvex::kProjet,
         [](F& x)
         {
             x.presets({"Alpha"}, {}, "Alpha");
             // Alpha starts as a favourite, so favori turns it off.
             x.p.setFavouritePreset("Alpha", true);
         },
         "favori", "NOT A FAVORITE: Alpha", [](F& x) { return !x.p.isFavouritePreset("Alpha"); }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Alpha"}, "Alpha", "Alpha"); }, "rename", "SAME NAME",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst() == juce::StringArray{"Alpha"}; }},
        {ProjetUlvex::kProjet,
         [](F& x) {
             // Alpha is chosen and Beta typed: renaming to a taken name fails, and both presets
             // remain.
             x.presets({"Alpha", "Beta"}, "Beta", "Alpha");
         },
         "rename", "NAME TAKEN OR RENAME FAILED",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().size() == 2; }},
        {ProjetUlvex::kProjet,
         [](F& x) {
             // Alpha is chosen and Gamma typed: the rename leaves Beta alone and moves the list
             // choice to Gamma.
             x.presets({"Alpha", "Beta"}, "Gamma", "Alpha");
         },
         "rename", "RENAMED: Gamma",
         [](F& x)
         {
             const auto noms = x.p.listPresetNamesFavouritesFirst();
             return noms.contains("Gamma") && !noms.contains("Alpha") && noms.contains("Beta") &&
                    x.w.listePresets().texteChoisi() == "Gamma";
         }},
        {ProjetUlvex::kProjet,
         [](F& x) {
             // Beta is saved last and so is current; choosing Gamma and loading makes Gamma
             // current.
             x.presets({"Gamma", "Beta"}, {}, "Gamma");
         },
         "load", "LOADED: Gamma", [](F& x) { return x.p.presetCourant() == "Gamma"; }},
        {ProjetUlvex::kProjet,
         [](F& x)
         {
             x.presets({"Gamma"});
             x.p.setTrackMuted(2, true); // a change the save must keep
         },
         "save", "SAVED: Gamma",
         [](F& x)
         {
             // The mute is cleared in memory before loading, so only the saved file can bring it
             // back.
             x.p.setTrackMuted(2, false);
             return x.p.loadPreset("Gamma", true) && x.p.getKit().muted[2].load() != 0;
         }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Gamma"}); }, "new",
         "NEW PRESET -- NAME IT, THEN SAVE AS",
         [](F& x) { return x.p.presetCourant().isEmpty() && x.w.champNom().getText().isEmpty(); }},
        {ProjetUlvex::kProjet, [](F& x) { x.nomme(""); }, "save", "TYPE A NAME FIRST",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().isEmpty(); }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Beta"}); }, "deletePreset", "NO PRESET CHOSEN",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().contains("Beta"); }},
        {ProjetUlvex::kProjet, [](F& x) { x.presets({"Beta"}, {}, "Beta"); }, "deletePreset",
         "DELETE Beta? CLICK DELETE AGAIN",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().contains("Beta"); }},
        {ProjetUlvex::kProjet,
         [](F& x)
         {
             // A first deletePreset only asks, and presetDown in between drops that request, so
             // once Beta is chosen again the case's click asks again instead of deleting.
             x.presets({"Alpha", "Beta"}, {}, "Beta");
             x.w.commande("deletePreset");
             x.w.commande("presetDown"); // another command in between: the next click asks again
             x.choisit(x.w.listePresets(), "Beta");
         },
         "deletePreset", "DELETE Beta? CLICK DELETE AGAIN",
         [](F& x) { return x.p.listPresetNamesFavouritesFirst().contains("Beta"); }},
        {ProjetUlvex::kProjet,
         [](F& x)
         {
             x.presets({"Alpha", "Beta"}, {}, "Beta");
             // The setup's click asks for confirmation and the case's click deletes; the file
             // moves into .corbeille under the preset folder and leaves both lists.
             x.w.commande("deletePreset");
         },
         "deletePreset", "DELETED: Beta -- KEPT IN PRESETS/.corbeille",
         [](F& x)
         {
             return !x.p.listPresetNamesFavouritesFirst().contains("Beta") &&
                    !x.w.listePresets().lignes().contains("Beta") &&
                    DossierPresets::parDefaut()
                        .getChildFile(".corbeille")
                        .getChildFile("Beta.xml")
                        .existsAsFile();
         }},
        {ProjetUlvex::kProjet, [](F&) {}, "saveSound", "SAVED PATCH OF TRACK 1: SW-RAMP 2*",
         [](F& x) { return x.w.listePatchs().lignes().size() == 1; }},
        {ProjetUlvex::kProjet, [](F& x) { x.w.listePatchs().choisit(-1); }, "loadSound", "NO PATCH CHOSEN",
         [](F& x) { return x.p.presetCourant().isEmpty(); }},
        {ProjetUlvex::kProjet,
         [](F& x)
         {
             x.w.commande("saveSound");
             x.rig.setParam(ParamIds::dec(0), 99.0f); // turned after the sound was kept
             // The first patch row, saved before dec(0) was turned, is chosen; loadSound must put
             // back the earlier value, so dec(0) no longer reads 99.
             x.w.listePatchs().choisit(0);
         },
         "loadSound", "LOADED ON TRACK 1: SW-RAMP 2*",
         [](F& x) { return x.plain(ParamIds::dec(0)) != 99.0f; }},
        {ProjetUlvex::kChanson, [](F&) {}, "songMode", "SONG MODE ON",
         [](F& x) { return x.p.vue.songMode.load(); }},
        {ProjetUlvex::kChanson, [](F&) {}, "songDel", "LAST ROW",
         [](F& x) { return x.p.getSong().count == 1; }},
        {ProjetUlvex::kChanson, [](F&) {}, "songIns", "ROW +", [](F& x) { return x.p.getSong().count == 2; }},
        {ProjetUlvex::kChanson, [](F& x) { x.w.commande("songIns"); }, "songDup", "DUP ROW",
         [](F& x) { return x.p.getSong().count == 3; }},
        {ProjetUlvex::kChanson,
         [](F& x)
         {
             // With three rows after an insert and a duplicate, songPlay reports row 2.
             x.w.commande("songIns");
             x.w.commande("songDup");
         },
         "songPlay", "PLAY FROM ROW 2", [](F& x) { return x.p.vue.songMode.load(); }}, // song mode comes on
        {ProjetUlvex::kChanson, [](F& x) { x.w.commande("songPlay"); }, "songStop", "SONG STOPPED",
         [](F& x) { return !x.p.vue.songPlaying.load(); }},
        {ProjetUlvex::kChanson, [](F& x) { x.w.commande("songIns"); }, "songDel", "DEL ROW",
         [](F& x) { return x.p.getSong().count == 1; }},
        {ProjetUlvex::kSons, [](F& x) { x.w.listeSons().choisit(-1); }, "sndLoad", "NO SOUND CHOSEN",
         [](F& x) { return x.p.soundNames().isEmpty(); }},
        {ProjetUlvex::kSons, [](F& x) { x.nomme(""); }, "sndSave", "SOUND SAVED: SW-RAMP T1",
         [](F& x) { return x.p.soundNames() == juce::StringArray{"SW-RAMP T1"}; }},
        {ProjetUlvex::kSons, [](F& x) { x.w.listeSons().choisit(-1); }, "sndRename",
         "CHOOSE A SOUND, THEN TYPE ITS NEW NAME", [](F& x) { return x.p.soundNames().isEmpty(); }},
        {ProjetUlvex::kSons,
         [](F& x)
         {
             // Saved with the empty name field, the sound is named SW-RAMP T1, as the sndSave case
             // above expects; it is then chosen and Pad is typed.
             x.w.commande("sndSave");
             x.choisit(x.w.listeSons(), "SW-RAMP T1");
             x.nomme("Pad");
         },
         "sndRename", "RENAMED: Pad", [](F& x) { return x.p.soundNames() == juce::StringArray{"Pad"}; }},
        {ProjetUlvex::kSons,
         [](F& x)
         {
             x.w.commande("sndSave");
             // One sound exists but none is chosen, so sndDelete refuses and the sound remains.
             x.w.listeSons().choisit(-1);
         },
         "sndDelete", "CHOOSE A SOUND", [](F& x) { return x.p.soundNames().size() == 1; }},
        {ProjetUlvex::kSons,
         [](F& x)
         {
             x.nomme("Pad");
             x.w.commande("sndSave");
             // Pad is saved and chosen; deleting it removes it from the sounds folder and the
             // list, and the file is expected in the trash.
             x.choisit(x.w.listeSons(), "Pad");
         },
         "sndDelete", "IN THE TRASH: Pad",
         [&trash](F& x)
         {
             return x.p.soundNames().isEmpty() && !x.p.soundsDirectory().getChildFile("Pad.xml").exists() &&
                    trash("Pad.xml").existsAsFile();
         }},
        {ProjetUlvex::kMidi, [](F& x) { x.w.listeProfils().choisit(-1); }, "midiLoad", "CHOOSE A PROFILE",
         [](F& x) { return x.p.profilMidiCourant().isEmpty(); }},
        {ProjetUlvex::kMidi, [](F& x) { x.nomme(""); }, "midiSave", "TYPE A NAME FIRST",
         [](F& x) { return x.p.profilsMidi().size() == 2; }},
        {ProjetUlvex::kMidi, [](F& x) { x.nomme("Mine"); }, "midiSave", "PROFILE SAVED: Mine",
         [](F& x) { return x.p.profilsMidi().size() == 3 && x.p.profilMidiCourant() == "Mine"; }},
        {ProjetUlvex::kMidi, [](F& x) { x.w.listeProfils().choisit(0); }, "midiDelete",
         "SUPPLIED PROFILES CANNOT BE DELETED", [](F& x) { return x.p.profilsMidi().size() == 2; }},
        {ProjetUlvex::kMidi,
         [](F& x)
         {
             // Controller 3 learns 21 and is saved in profile Mine, then forgotten (-1), so
             // loading Mine must bring 21 back.
             x.p.vue.learnControllers[3] = 21;
             x.nomme("Mine");
             x.w.commande("midiSave");
             x.p.vue.learnControllers[3] = -1;
             x.choisit(x.w.listeProfils(), "Mine");
         },
         "midiLoad", "MIDI PROFILE: Mine", [](F& x) { return x.p.vue.learnControllers[3].load() == 21; }},
        {ProjetUlvex::kMidi, [](F& x) { x.p.setPickup(false); }, "midiPickup", "PICKUP ON",
         [](F& x) { return x.p.pickup(); }},
        {ProjetUlvex::kRaccourcis, [](F& x) { x.p.poseLienClavier("mute1", 80); }, "defauts",
         "SHORTCUTS: DEFAULTS BACK",
         [](F& x) { return x.p.controleDeTouche(80).isEmpty() && x.p.controleDeTouche(38) == "mute1"; }},
        {ProjetUlvex::kSamples, [](F&) {}, "smpRescan", "BANKS RESCANNED: *", [](F&) { return true; }},
    };
    for (const auto& c : cases)
    {
        F f;
        // The tab is chosen before the setup, so setup commands run on that tab.
        f.w.choisirOnglet(c.onglet);
        c.avant(f);
        f.w.commande(c.commande);
        const juce::String attendu = c.message;
        // A trailing '*' marks a prefix: it is dropped and the message only has to start with the
        // rest, as with the saveSound text whose end is not fixed.
        if (attendu.endsWithChar('*'))
            EXPECT_TRUE(f.w.message().startsWith(attendu.dropLastCharacters(1)))
                << c.commande << ": " << f.w.message();
        else
            EXPECT_EQ(f.w.message(), attendu) << c.commande;
        // The final message goes into the failure output, so a wrong effect shows what the window
        // said.
        EXPECT_TRUE(c.effet(f)) << c.commande << " after " << f.w.message();
    }
}

TEST(ProjectWindow, TheKeyboardPictureSwitchesLayoutAndButtonsHaveLabels)
{
    Fenetre f;
    // dispo switches the keyboard picture to QWERTY and relabels its button.
    f.w.commande("dispo");
    EXPECT_TRUE(f.w.qwerty());
    EXPECT_EQ(f.w.bouton("dispo")->getButtonText(), "QWERTY");
    EXPECT_EQ(ProjetUlvex::libelle("songDup"), "DUPLICATE");
    // An id with no label of its own is shown upper-cased.
    EXPECT_EQ(ProjetUlvex::libelle("mystery"), "MYSTERY");
}

TEST(ProjectWindow, SongCellsTextsAndNotches)
{
    seq::Song song;
    song.count = 3;
    song.rows[0] = {3, 2, 5, 0, 0, 4, 0, 0b000101};
    song.rows[1].motif = -1; // a loop back to row 0, for ever
    song.rows[1].cible = 0;
    // Zero turns on a loop row shows as INF in column 3.
    song.rows[1].tours = 0;
    struct Case
    {
        int row, column;
        const char* texte;
    } cases[] = {{0, 0, "0"},      {0, 1, "A4"},   {0, 2, "x2"},  {0, 3, "+5"},  {0, 5, "4"},   {0, 6, "-"},
                 {0, 7, "x2x456"}, {1, 1, "LOOP"}, {1, 2, "> 0"}, {1, 3, "INF"}, {2, 1, "END"}, {2, 2, ""}};
    // songTexteCase gives one cell's text; row 2 was never set and reads END with an empty column
    // 2.
    for (const auto& c : cases)
        EXPECT_EQ(songTexteCase(song, c.row, c.column), c.texte) << c.row << "," << c.column;

    // BPM: one notch down from none stays none, one notch up is 30; never past 300.
    EXPECT_FALSE(songCran(song, 0, 6, -1));
    EXPECT_EQ(song.rows[0].bpm, 0);
    EXPECT_TRUE(songCran(song, 0, 6, 1));
    EXPECT_EQ(song.rows[0].bpm, 30);
    EXPECT_TRUE(songCran(song, 0, 6, -1));
    EXPECT_EQ(song.rows[0].bpm, 0);
    song.rows[0].bpm = 300;
    EXPECT_FALSE(songCran(song, 0, 6, 1));
    // Column 3 starts at +5, so a notch of -7 gives -2.
    EXPECT_TRUE(songCran(song, 0, 3, -7));
    EXPECT_EQ(song.rows[0].transp, -2) << "TRN / x through the song's own field";
    EXPECT_FALSE(songCran(song, 2, 2, 1)) << "END has no repeats";
    EXPECT_FALSE(songCran(song, 5, 1, 1)) << "past the song";

    GrilleChanson grille(song);
    grille.setSize(800, 28 * 5);
    grille.ligne = 50;
    grille.colonne = 0;
    // cadre pulls the cursor back into the grid: row 50 becomes 2, the last of three rows, and
    // column 0 becomes 1.
    grille.cadre();
    EXPECT_EQ(grille.ligne, 2);
    EXPECT_EQ(grille.colonne, 1) << "the ROW column is not a field";
    EXPECT_EQ(grille.rectCase(0, 0).getHeight(), ProjetUlvex::kHauteurRangee);
    const auto cell = grille.rectCase(1, 7);
    // caseSous inverts rectCase: the centre of cell (1, 7) maps back to (1, 7).
    EXPECT_EQ(grille.caseSous(cell.getCentre()), std::make_pair(1, 7));

    // The wheel over row 0's BPM (300) turns that field, not the one chosen before.
    grille.ligne = 1;
    grille.colonne = 1;
    // The centre of row 0's BPM cell, where the wheel event is placed, away from the chosen cell
    // (1, 1).
    const auto bpm = grille.rectCase(0, 6).getCentre().toFloat();
    const juce::MouseEvent roue(juce::Desktop::getInstance().getMainMouseSource(), bpm, {}, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &grille, &grille, juce::Time::getCurrentTime(), bpm,
                                juce::Time::getCurrentTime(), 0, false);
    // A vertical delta of -0.125 is taken as one notch down.
    juce::MouseWheelDetails cran{0.0f, -0.125f, false, false, false};
    grille.mouseWheelMove(roue, cran);
    EXPECT_EQ(grille.ligne, 0);
    EXPECT_EQ(grille.colonne, 6);
    EXPECT_EQ(song.rows[0].bpm, 299) << "one notch down";
    EXPECT_EQ(song.rows[1].motif, -1) << "the loop row chosen before is untouched";
}

TEST(ProjectWindow, AnAuditionEndsWithTheWindowsEvents)
{
    Fenetre f;
    const auto usine = f.p.soundEntries(kSonsUsine);
    // The factory list is indexed by the machine's registry index to find the FM-DUO entry.
    const auto& autre = usine[(size_t)MachineRegistry::indexOf("FM-DUO")];
    // Track 1's sound before any audition, which each ending must restore.
    const auto avant = f.p.soundXml(0)->toString();
    // Three ways to end an audition: closing the window, switching to the MIDI tab and choosing
    // another track.
    const std::function<void(Fenetre&)> fins[] = {
        [](Fenetre& x) { x.w.fermer(); },
        [](Fenetre& x) { x.w.choisirOnglet(ProjetUlvex::kMidi); },
        [](Fenetre& x) { x.w.choisitPiste(3); },
    };
    for (const auto& fin : fins)
    {
        // Reopened each round, since the first ending closes the window.
        f.w.ouvrir();
        f.w.choisirOnglet(ProjetUlvex::kSons);
        f.w.choisitPiste(0);
        f.w.ecoute(f.w.listeSons(), autre);
        ASSERT_EQ(f.p.pisteAudition(), 0);
        EXPECT_EQ(f.w.message(), "LISTEN: FM-DUO  --  LOAD SOUND KEEPS IT") << "the button beside the list";
        fin(f);
        EXPECT_EQ(f.p.pisteAudition(), -1);
        EXPECT_EQ(f.p.soundXml(0)->toString(), avant);
    }
    // LOAD keeps it.
    f.w.choisitPiste(0);
    f.w.choisirOnglet(ProjetUlvex::kSons);
    f.w.ecoute(f.w.listeSons(), autre);
    // sndLoad during the audition keeps the auditioned FM-DUO sound on track 1.
    f.w.commande("sndLoad");
    EXPECT_EQ(f.w.message(), "SOUND KEPT ON TRACK 1");
    EXPECT_EQ(f.p.machineChoice(0), MachineRegistry::indexOf("FM-DUO"));
    // The window destroyed with the editor during an audition.
    {
        // A second window in its own scope; destroying it must end its audition on track 1.
        ProjetUlvex autreFenetre(f.p);
        autreFenetre.ecoute(autreFenetre.listePatchs(), usine[0]);
        ASSERT_EQ(f.p.pisteAudition(), 0);
    }
    EXPECT_EQ(f.p.pisteAudition(), -1);
    // Ending that audition puts back FM-DUO, the sound kept before it.
    EXPECT_EQ(f.p.machineChoice(0), MachineRegistry::indexOf("FM-DUO"));
}

TEST(ProjectWindow, HitCountsAndPatternCells)
{
    Fenetre f;
    seq::Pattern b3;
    // Track 1 plays 8 steps, so of steps 0, 4, 7 and 12 only three count.
    b3.tracks[0].longueur = 8;
    for (int s : {0, 4, 7, 12}) // step 12 lies beyond the track's length
        b3.tracks[0].steps[(size_t)s].on = true;
    // Track 6's step 16 adds one hit, so B3 counts 3 + 1 = 4.
    b3.tracks[5].steps[15].on = true;
    // 16 + 2 = 18 is slot 3 of bank B at 16 patterns per bank, the same index pattern_select reads
    // after choisitMotif(2).
    f.p.setPatternAt(16 + 2, b3);
    f.p.editeSteps(1, 0b111, [](seq::Step& s) { s.on = true; }); // A1 plays: counted live
    // Counts are read again after the edits.
    f.w.rafraichirCoups();
    EXPECT_EQ(f.w.coups(0), 3);
    // Bank B is shown, so cells 2 and 3 stand for B3 and B4.
    f.w.choisitBanque(1);
    EXPECT_EQ(f.w.coups(2), 4);
    EXPECT_EQ(f.w.coups(3), 0);
    f.w.choisitMotif(2);
    EXPECT_EQ(f.w.message(), "PATTERN B3");
    EXPECT_EQ(std::lround(f.p.parameters()
                              .getParameter("pattern_select")
                              ->convertFrom0to1(f.p.parameters().getParameter("pattern_select")->getValue())),
              18);
    // The cells are where clicks find them.
    const auto cell = f.w.caseMotif(5);
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_FALSE(cell.intersects(f.w.caseMotif(4)));
    // Track cells and pattern cells must not overlap, so a click finds one cell only.
    EXPECT_FALSE(f.w.casePiste(5).intersects(f.w.caseMotif(15)));
}

TEST(ProjectWindow, BothPalettesDrawTheirOwnColours)
{
    Fenetre f;
    for (bool sombre : {true, false})
    {
        // inverser toggles the palette, so it is sent only when the window is not already in the
        // wanted one.
        if (f.w.estSombre() != sombre) f.w.commande("inverser");
        for (int onglet = 0; onglet < 6; ++onglet)
        {
            f.w.choisirOnglet(onglet);
            const auto im = f.w.createComponentSnapshot(f.w.getLocalBounds(), true, 1.0f);
            const auto& p = palette(sombre);
            // A pixel 6 from the right edge at mid-height must be the palette's background.
            EXPECT_EQ(im.getPixelAt(f.w.getWidth() - 6, f.w.getHeight() / 2), p.fond)
                << sombre << " " << onglet;
            // The chosen tab carries the accent.
            const auto tab = im.getPixelAt(20, 14 + 27);
            // (20, 41) lies on the first tab: when that tab is chosen, red must exceed blue by
            // more than 20; otherwise red and blue stay within 20 of each other.
            if (onglet == 0) EXPECT_GT(tab.getRed(), tab.getBlue() + 20) << sombre;
            if (onglet != 0) EXPECT_LT(std::abs(tab.getRed() - tab.getBlue()), 20) << sombre << " " << onglet;
        }
    }
}

TEST(ProjectWindow, MessagesLastThreeSecondsAndReopeningDuringAuditionLosesNothing)
{
    Fenetre f;
    f.w.dire("HELLO");
    for (int i = 0; i < 11; ++i)
        f.w.tic();
    EXPECT_EQ(f.w.message(), "HELLO") << "2.75 s";
    f.w.tic();
    EXPECT_TRUE(f.w.message().isEmpty()) << "3 s at four ticks a second";

    // Opened and closed again and again while audio runs and an audition sounds.
    const auto usine = f.p.soundEntries(kSonsUsine);
    // Track 3's sound before the rounds; no audition may leave a change on it.
    const auto avant = f.p.soundXml(2)->toString();
    f.w.choisirOnglet(ProjetUlvex::kSons);
    // Forty rounds of open, audition, audio block, tick, close and audio block, cycling through
    // the factory sounds by i modulo their count.
    for (int i = 0; i < 40; ++i)
    {
        f.w.ouvrir();
        f.w.choisitPiste(2);
        f.w.ecoute(f.w.listeSons(), usine[(size_t)(i % (int)usine.size())]);
        // rig.block runs audio between window events: once with the audition sounding and once
        // after closing.
        f.rig.block();
        f.w.tic();
        f.w.fermer();
        f.rig.block();
    }
    EXPECT_EQ(f.p.soundXml(2)->toString(), avant);
    EXPECT_EQ(f.p.pisteAudition(), -1);
}

TEST(ProjectWindow, OpensFromTheBarOverThePanelAndClosesWithEscape)
{
    test::MaisonTemporaire maison;
    test::Rig rig;
    ui::plaque::PlaqueEditor editor(*rig.processor);
    auto* projet = editor.boutonBarre("barProject");
    projet->triggerClick();
    // The click's work runs on the message loop, which is run for 20 ms before the window is
    // looked up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    auto* w = editor.fenetreProjet();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Over the panel, inset by 6 % of its size on every side (1411 x 694 at the opening size).
    const auto o = editor.panelOrigin();
    // 0.06 × 1411 ≈ 84.7 and 0.06 × 694 ≈ 41.6 from the panel origin; the size is 1 − 2 × 0.06 =
    // 0.88 of the panel, about 1241.7 × 610.7.
    EXPECT_NEAR(w->getX() - o.x, 0.06 * 1411, 1.0);
    EXPECT_NEAR(w->getY() - o.y, 0.06 * 694, 1.0);
    EXPECT_NEAR(w->getWidth(), 0.88 * 1411, 1.5);
    EXPECT_NEAR(w->getHeight(), 0.88 * 694, 1.5);
    EXPECT_GT(w->getY(), editor.barHeight()) << "below the bar";
    EXPECT_EQ(w->findColour(juce::ScrollBar::thumbColourId), palette(true).texte.withAlpha(0.4f))
        << "scroll bars in the palette's colours";
    // The button's toggle state is checked after editor.tick, both while open and after closing.
    editor.tick();
    EXPECT_TRUE(projet->getToggleState()) << "PROJECT lit while open";
    // Escape is handled (the call returns true) and hides the window.
    EXPECT_TRUE(w->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(w->isVisible());
    editor.tick();
    EXPECT_FALSE(projet->getToggleState());
}

TEST(ProjectWindow, TypedNamesStayOneFileInTheirFolder)
{
    Fenetre f;
    // The preset folder, whose parent must hold every XML file the cases write.
    const auto dossier = f.p.presetsDirectory();
    // Cases cover separators, a climb out of the folder, 400 characters and a tab; '../../evil'
    // only needs a message starting with SAVE.
    struct Case
    {
        juce::String tape;
        const char* message; // a prefix
    } cases[] = {{"", "TYPE A NAME FIRST"},
                 {"    ", "TYPE A NAME FIRST"},
                 {"a/b\\c", "SAVED AS: "},
                 {"../../evil", "SAVE"},
                 {juce::String::repeatedString("x", 400), "SAVED AS: "},
                 {"tab\there", "SAVED AS: "}};
    for (const auto& c : cases)
    {
        f.w.choisirOnglet(ProjetUlvex::kProjet);
        f.nomme(c.tape);
        f.w.commande("saveAs");
        EXPECT_TRUE(f.w.message().startsWith(c.message)) << c.tape << ": " << f.w.message();
        f.w.choisirOnglet(ProjetUlvex::kSons);
        f.nomme(c.tape);
        f.w.commande("sndSave");
        // Each name is also tried as a sound, where either a saved sound or SAVE FAILED is
        // accepted.
        EXPECT_TRUE(f.w.message().startsWith("SOUND SAVED: ") || f.w.message() == "SAVE FAILED") << c.tape;
    }
    // Searched recursively, every XML file under the home directory must lie under the preset
    // folder's parent.
    for (const auto& file : juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                .findChildFiles(juce::File::findFiles, true, "*.xml"))
        EXPECT_TRUE(file.isAChildOf(dossier.getParentDirectory())) << file.getFullPathName();
    // Nothing named evil.xml exists beside that parent.
    EXPECT_FALSE(dossier.getParentDirectory().getSiblingFile("evil.xml").exists());
}
