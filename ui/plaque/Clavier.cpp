/*
 * Handles the editor's keyboard: key presses, held-key notes and focus loss. keyPressed first lets
 * learned and linked keys take the press, then tries toucheCommande, toucheJeu, toucheEcran and
 * toucheMotif in turn; each returns an empty optional to pass the key on. Notes are not played
 * from keyPressed. keyStateChanged calls appliqueClavier, which collects the note letters that are
 * down and lets clavierNotes send note-offs and note-ons. notesClavier maps each letter to its
 * note and channel, and relacheTout empties it when focus is lost.
 */
#include "PlaqueEditor.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
// Both letter layouts play a chromatic octave: each pair of characters gives the same note.
constexpr const char* kTouchesNotes = "aqwzsedftgyhujk";
// Runs parallel to kTouchesNotes and has the same length. 'a' and 'q' give 0, 'w' and 'z' give 1,
// then each letter is one semitone higher, up to 'k' at 12.
constexpr int kDemiTons[] = {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

juce::String signe(int v)
{
    return (v > 0 ? "+" : "") + juce::String(v);
}
} // namespace

int PlaqueEditor::demiTonDe(juce::juce_wchar c)
{
    // Case-insensitive: 'D' becomes 'd' at index 6 and gives 4, and a character not in the list
    // gives -1.
    const auto lower = juce::CharacterFunctions::toLowerCase(c);
    for (int i = 0; kTouchesNotes[i] != 0; ++i)
        if (kTouchesNotes[i] == lower) return kDemiTons[i];
    return -1;
}

struct PlaqueEditor::Touche
{
    explicit Touche(const juce::KeyPress& key)
        : code(key.getKeyCode()), texte(key.getTextCharacter()), mods(key.getModifiers())
    {
    }
    int code;
    juce::juce_wchar texte;
    juce::ModifierKeys mods;
    // With Control held the X11 text character is a control code (Ctrl+Z gives 0x1A) and the key
    // code carries the letter: take the letter from whichever holds it.
    juce::juce_wchar ch =
        juce::CharacterFunctions::toLowerCase(texte >= 0x20 ? texte : (juce::juce_wchar)code);
    bool cmd = mods.isCommandDown(), shift = mods.isShiftDown();
    bool effacer = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
    bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
    bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    bool fleche = left || right || up || down;
    bool entree = code == juce::KeyPress::returnKey, echap = code == juce::KeyPress::escapeKey;

    // The letter, whether the text or the key code carries it.
    bool lettre(char c) const
    {
        // Matches when either the lowered character or the key code equals the letter, the key
        // code being compared with its upper case.
        return ch == c || code == juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c);
    }
};

bool PlaqueEditor::keyPressed(const juce::KeyPress& key)
{
    // Marked before anything is handled, so every change the key makes falls into one undo step.
    proc.marqueGeste(); // a key action is a gesture to undo
    // A control waiting for its key takes this one; a linked key presses its control.
    if (toucheApprise(key) || toucheLiee(key))
    {
        rafraichir();
        return true;
    }
    const Touche k(key);
    // Order matters: the first family that returns a value decides, so Command combinations are
    // seen before the play, screen and pattern keys.
    for (auto famille : {&PlaqueEditor::toucheCommande, &PlaqueEditor::toucheJeu, &PlaqueEditor::toucheEcran,
                         &PlaqueEditor::toucheMotif})
        if (const auto reponse = (this->*famille)(k)) return *reponse;
    // Note letters are reported as used so the key is not passed on; their notes come from
    // keyStateChanged.
    return demiTonDe(key.getTextCharacter()) >= 0 || demiTonDe((juce::juce_wchar)k.code) >= 0;
}

// Command with S, Z, C, V, X, and the song row's own commands.
std::optional<bool> PlaqueEditor::toucheCommande(const Touche& k)
{
    if (!k.cmd) return std::nullopt;
    // Song row shortcuts work only on the song list itself, not on its extra page. They map to
    // action ids on modes.songRow: Delete 603, D 602, Shift+Return 600, Return 601.
    const bool ligneChanson = modes.songView && !modes.songExtra && (k.entree || k.lettre('d') || k.effacer);
    if (k.lettre('s'))
        sauvePreset(k.shift);
    else if (k.lettre('z'))
        annuleOuRetablit(k.shift);
    else if (ligneChanson)
        // The song row menu's actions, on the selected row.
        actionSong(k.effacer ? 603 : k.lettre('d') ? 602 : k.entree && k.shift ? 600 : 601, modes.songRow);
    else if (k.lettre('c') || k.lettre('v') || k.lettre('x'))
    {
        const char quoi = k.lettre('c') ? 'c' : k.lettre('v') ? 'v' : 'x';
        // Copy, cut and paste act on the control under the pointer, or on no control when hovered
        // is out of range.
        const auto* sous = hovered >= 0 && hovered < kNumControls ? &kControlsNeuf[(size_t)hovered] : nullptr;
        // marque runs only when commandeEdition reports success.
        if (commandeEdition(quoi, porteeDuControle(sous), true)) marque(sous, quoi);
    }
    else
        return std::nullopt;
    rafraichir();
    return true;
}

// Clearing the locks under the pointer, the space bar's start and stop, and 1-6 muting tracks.
std::optional<bool> PlaqueEditor::toucheJeu(const Touche& k)
{
    if (k.effacer && (k.shift || fonction()))
    {
        if (fonction()) metFonctionAZero();
        effaceVerrousSous(hovered >= 0 && hovered < kNumControls ? &kControlsNeuf[(size_t)hovered] : nullptr);
    }
    else if (k.code == juce::KeyPress::spaceKey)
    {
        // Outside the standalone, space is left unhandled so the host keeps it.
        if (proc.processeur().wrapperType != juce::AudioProcessor::wrapperType_Standalone) return false;
        // While espaceTenu is set, repeated presses are swallowed; appliqueClavier clears it once
        // space is up.
        if (espaceTenu) return true;
        espaceTenu = true;
        if (proc.getSequencer().running.load() || proc.getSequencer().localPlay.load())
        {
            proc.transportLocal(false);
            proc.setLiveRecording(false);
            flashMessage("STOP");
        }
        else
            pressKey(*trouveControle("clear"));
    }
    else if (!k.cmd && !k.shift && !k.mods.isAltDown() && k.ch >= '1' && k.ch <= '6')
    {
        // Keys '1' to '6' give tracks 0 to 5, and the message reads the mute state after
        // changeMute.
        const int t = k.ch - '1';
        changeMute(t);
        flashMessage("TRK " + juce::String(t + 1) +
                     (proc.getKit().muted[(size_t)t].load() != 0 ? " MUTE" : " ON"));
    }
    else
        return std::nullopt;
    rafraichir();
    return true;
}

// The arrows, Return and Escape on the pages and menus the screen shows.
std::optional<bool> PlaqueEditor::toucheEcran(const Touche& k)
{
    if (modes.samplePage && k.fleche)
    {
        toucheFleche(k.left ? "left" : k.right ? "right" : k.up ? "up" : "down");
        rafraichir();
        return true;
    }
    if (modes.soundPage && (k.fleche || k.entree || k.echap))
    {
        // fermePageSon gets true for Return and false for Escape. With Shift, an arrow changes the
        // source, right and down counting up; otherwise pasSon gets the same ±1.
        if (k.entree || k.echap)
            fermePageSon(k.entree);
        else if (k.shift)
            chargeSourceSon(sourceSon + (k.right || k.down ? 1 : -1));
        else
            pasSon(k.right || k.down ? 1 : -1);
        rafraichir();
        return true;
    }
    const bool ecranOuvert = modes.globalMenu || modes.machineSelect || proc.vue.uiMode.load() >= 0 ||
                             modes.scalePage || modes.tempoPage || proc.vue.arpKnobs.load() ||
                             proc.vue.transpKnobs.load() || modes.songView;
    // While a page or menu is on screen, Escape and the arrows press the panel's exit and arrow
    // controls.
    if (ecranOuvert && (k.echap || k.fleche))
    {
        pressKey(*trouveControle(k.echap   ? "exit"
                                 : k.left  ? "left"
                                 : k.right ? "right"
                                 : k.up    ? "up"
                                           : "down"));
        return true;
    }
    if (!k.cmd && !k.shift && (k.entree || k.effacer))
    {
        // Plain Return presses enter, and plain Delete or Backspace presses exit.
        pressKey(*trouveControle(k.entree ? "enter" : "exit"));
        return true;
    }
    return std::nullopt;
}

// The next and previous pattern, shifting or transposing a recorded track, the held step's note
// and the keyboard's octave.
std::optional<bool> PlaqueEditor::toucheMotif(const Touche& k)
{
    const bool suivant = k.code == juce::KeyPress::pageUpKey || (k.cmd && k.right);
    const bool precedent = k.code == juce::KeyPress::pageDownKey || (k.cmd && k.left);
    const bool enregistre = proc.getSequencer().recArme.load() != 0;
    const int plus = k.up ? 1 : -1;
    if (suivant || precedent)
    {
        proc.motifPas(suivant ? 1 : -1);
        const int now = proc.vue.currentPattern.load();
        // The label comes from the pattern read after motifPas plus the step, wrapped over 128, so
        // 127 forward gives 0.
        flashMessage(ParamIds::patternLabel((((now + (suivant ? 1 : -1)) % 128) + 128) % 128));
    }
    else if (k.shift && (k.left || k.right) && enregistre)
    {
        proc.decaleSteps(piste(), k.right ? 1 : -1);
        flashMessage(k.right ? "SHIFT >" : "SHIFT <");
    }
    else if (!k.up && !k.down)
        return std::nullopt;
    else if (modes.machineSelect)
        toucheFleche(k.up ? "up" : "down");
    else if (modes.heldStep >= 0)
    {
        // One semitone per press, or an octave when fonction() or Shift is held; notes are clamped
        // to 0..127.
        const int delta = plus * (fonction() || k.shift ? 12 : 1);
        proc.editeSteps(piste(), pasChoisis(),
                        [delta](seq::Step& s)
                        { s.note = (uint8_t)juce::jlimit(0, 127, (int)s.note + delta); });
    }
    else if (k.shift && enregistre && modes.bankView < 0 && !proc.vue.arpKnobs.load() &&
             !proc.vue.transpKnobs.load())
        flashMessage(proc.transposeNotesPiste(piste(), plus) ? "NOTES " + signe(plus)
                                                             : juce::String("NOTES: NONE / LIMIT"));
    else
    {
        // The octave is clamped to -4..4, so pressing up at 4 leaves it at 4 but still shows the
        // message.
        modes.octave = juce::jlimit(-4, 4, modes.octave + plus);
        flashMessage("OCTAVE " + signe(modes.octave));
    }
    rafraichir();
    return true;
}

void PlaqueEditor::focusLost(FocusChangeType)
{
    relacheTout();
}

void PlaqueEditor::relacheTout()
{
    relacheTouchesLiees(true);
    // Only entries with a channel above 0 sounded; transposition entries hold channel 0 and send
    // nothing.
    for (const auto& [key, note] : notesClavier)
        if (note.second > 0) proc.getKeyboardState().noteOff(note.second, note.first, 0.0f);
    notesClavier.clear();
    // Keys released after focus is lost may never reach keyStateChanged, so the held flags are
    // reset here.
    espaceTenu = false;
    modes.shiftTenu = false;
}

void PlaqueEditor::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    modes.shiftTenu = mods.isShiftDown();
}

bool PlaqueEditor::keyStateChanged(bool)
{
    relacheTouchesLiees(false);
    appliqueClavier();
    // Returning false lets the key state change go on to other listeners.
    return false;
}

void PlaqueEditor::appliqueClavier()
{
    juce::String enfoncees;
    for (int i = 0; kTouchesNotes[i] != 0; ++i)
    {
        const char c = kTouchesNotes[i];
        // Each letter is checked in both cases, since either code may be reported as down.
        if (juce::KeyPress::isKeyCurrentlyDown(c) ||
            juce::KeyPress::isKeyCurrentlyDown(juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c)))
            enfoncees << juce::String::charToString((juce::juce_wchar)c);
    }
    if (!juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey)) espaceTenu = false;
    clavierNotes(enfoncees);
}

void PlaqueEditor::clavierNotes(const juce::String& enfoncees)
{
    const bool cmd = juce::ModifierKeys::currentModifiers.isCommandDown();
    // Releases first, to the channel each note started on.
    for (auto it = notesClavier.begin(); it != notesClavier.end();)
    {
        if (enfoncees.containsChar((juce::juce_wchar)it->first))
        {
            ++it;
            continue;
        }
        // The note-off goes to the channel stored at note-on, so changing track while a key is
        // held still ends the right note.
        if (it->second.second > 0) proc.getKeyboardState().noteOff(it->second.second, it->second.first, 0.0f);
        it = notesClavier.erase(it);
    }
    // With Command held, new letters are ignored here so that they can act as shortcuts.
    if (cmd) return; // with Command held, only keys already sounding stay
    bool change = false;
    for (auto c : enfoncees)
    {
        const int key = (int)juce::CharacterFunctions::toLowerCase(c);
        const int semitone = demiTonDe(c);
        // Non-note letters and keys already held are skipped, so a held key sounds only once.
        if (semitone < 0 || notesClavier.count(key) != 0) continue;
        // Starts from 60 and adds octaves: octave -1 with 'e' (3) gives 51, and octave 4 with 'k'
        // gives 120.
        const int note = juce::jlimit(0, 127, 60 + 12 * modes.octave + semitone);
        change = true;
        if (proc.vue.transpKnobs.load())
        {
            const bool trackScope = fonction();
            // In transposition mode the letter sets a transposition instead of playing a note.
            // With fonction() held it applies to the track, otherwise to the pattern, and the
            // function state is reset afterwards.
            const int value = proc.transposeAuClavier(note, trackScope);
            flashMessage((trackScope ? "T" + juce::String(piste() + 1) : juce::String("PAT")) + " " +
                         signe(value));
            metFonctionAZero();
            notesClavier[key] = {note, 0}; // no note sounds; the key is remembered until it is up
            continue;
        }
        if (modes.heldStep >= 0) notesSurLesPas(note);
        // Channels count from 1, one per track, so track index 0 plays on channel 1.
        const int channel = piste() + 1;
        proc.getKeyboardState().noteOn(channel, note, 0.8f);
        notesClavier[key] = {note, channel};
        modes.derniereNoteClavier = note;
    }
    if (change) rafraichir();
}

void PlaqueEditor::notesSurLesPas(int note)
{
    proc.editeSteps(piste(), pasChoisis(),
                    [note](seq::Step& s)
                    {
                        // A step that a note turns on also gets its amp, filtre and lfo flags set;
                        // steps that are already on keep theirs.
                        if (!s.on)
                        {
                            s.on = true;
                            s.amp = s.filtre = s.lfo = true;
                        }
                        s.note = (uint8_t)juce::jlimit(0, 127, note);
                    });
}

} // namespace ulvex::ui::plaque
