#include "PlaqueEditor.h"

#include "engine/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
// Both letter layouts play a chromatic octave: each pair of characters gives the same note.
constexpr const char* kTouchesNotes = "aqwzsedftgyhujk";
constexpr int kDemiTons[] = {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

juce::String signe(int v)
{
    return (v > 0 ? "+" : "") + juce::String(v);
}
} // namespace

int PlaqueEditor::demiTonDe(juce::juce_wchar c)
{
    const auto lower = juce::CharacterFunctions::toLowerCase(c);
    for (int i = 0; kTouchesNotes[i] != 0; ++i)
        if (kTouchesNotes[i] == lower) return kDemiTons[i];
    return -1;
}

bool PlaqueEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // With Control held the X11 text character is a control code (Ctrl+Z gives 0x1A) and the key
    // code carries the letter: take the letter from whichever holds it.
    const auto texte = key.getTextCharacter();
    const auto ch = juce::CharacterFunctions::toLowerCase(texte >= 0x20 ? texte : (juce::juce_wchar)code);
    const bool cmd = mods.isCommandDown(), shift = mods.isShiftDown();
    const bool effacer = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
    const bool f = fonction() || shift;
    auto fini = [this]
    {
        rafraichir();
        return true;
    };
    proc.marqueGeste(); // a key action is a gesture to undo
    // A control waiting for its key takes this one; a linked key presses its control.
    if (toucheApprise(key) || toucheLiee(key)) return fini();

    if (cmd && (ch == 's' || code == 'S'))
    {
        sauvePreset(shift);
        return fini();
    }
    if (cmd && (ch == 'z' || code == 'Z'))
    {
        annuleOuRetablit(shift);
        return fini();
    }
    if (cmd && modes.songView && !modes.songExtra &&
        (code == juce::KeyPress::returnKey || ch == 'd' || code == 'D' || effacer))
    {
        // The song row menu's actions, on the selected row.
        actionSong(effacer                                      ? 603
                   : ch == 'd' || code == 'D'                   ? 602
                   : code == juce::KeyPress::returnKey && shift ? 600
                                                                : 601,
                   modes.songRow);
        return fini();
    }
    if (effacer && (shift || fonction()))
    {
        if (fonction()) metFonctionAZero();
        effaceVerrousSous(hovered >= 0 && hovered < kNumControls ? &kControlsNeuf[(size_t)hovered] : nullptr);
        return fini();
    }
    if (code == juce::KeyPress::spaceKey)
    {
        if (proc.processeur().wrapperType != juce::AudioProcessor::wrapperType_Standalone) return false;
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
        return fini();
    }
    if (!cmd && !shift && !mods.isAltDown() && ch >= '1' && ch <= '6')
    {
        const int t = ch - '1';
        changeMute(t);
        flashMessage("TRK " + juce::String(t + 1) +
                     (proc.getKit().muted[(size_t)t].load() != 0 ? " MUTE" : " ON"));
        return fini();
    }
    if (cmd && (ch == 'c' || ch == 'v' || ch == 'x' || code == 'C' || code == 'V' || code == 'X'))
    {
        const char quoi = ch == 'c' || code == 'C' ? 'c' : ch == 'v' || code == 'V' ? 'v' : 'x';
        const auto* sous = hovered >= 0 && hovered < kNumControls ? &kControlsNeuf[(size_t)hovered] : nullptr;
        if (commandeEdition(quoi, porteeDuControle(sous), true)) marque(sous, quoi);
        return fini();
    }
    const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
    const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    if (modes.samplePage && (left || right || up || down))
    {
        toucheFleche(left ? "left" : right ? "right" : up ? "up" : "down");
        return fini();
    }
    if (modes.soundPage && (left || right || up || down || code == juce::KeyPress::returnKey ||
                            code == juce::KeyPress::escapeKey))
    {
        if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
            fermePageSon(code == juce::KeyPress::returnKey);
        else if (shift)
            chargeSourceSon(sourceSon + (right || down ? 1 : -1));
        else
            pasSon(right || down ? 1 : -1);
        return fini();
    }
    const bool ecranOuvert = modes.globalMenu || modes.machineSelect || proc.vue.uiMode.load() >= 0 ||
                             modes.scalePage || modes.tempoPage || proc.vue.arpKnobs.load() ||
                             proc.vue.transpKnobs.load() || modes.songView;
    if (ecranOuvert && (code == juce::KeyPress::escapeKey || left || right || up || down))
    {
        const char* name = code == juce::KeyPress::escapeKey ? "exit"
                           : left                            ? "left"
                           : right                           ? "right"
                           : up                              ? "up"
                                                             : "down";
        pressKey(*trouveControle(name));
        return true;
    }
    if (!cmd && !shift && (code == juce::KeyPress::returnKey || effacer))
    {
        pressKey(*trouveControle(code == juce::KeyPress::returnKey ? "enter" : "exit"));
        return true;
    }
    if (code == juce::KeyPress::pageUpKey || (cmd && right) || code == juce::KeyPress::pageDownKey ||
        (cmd && left))
    {
        const bool next = code == juce::KeyPress::pageUpKey || (cmd && right);
        proc.motifPas(next ? 1 : -1);
        const int now = proc.vue.currentPattern.load();
        flashMessage(ParamIds::patternLabel((((now + (next ? 1 : -1)) % 128) + 128) % 128));
        return fini();
    }
    if (shift && (left || right) && proc.getSequencer().recArme.load() != 0)
    {
        proc.decaleSteps(piste(), right ? 1 : -1);
        flashMessage(right ? "SHIFT >" : "SHIFT <");
        return fini();
    }
    if (up || down)
    {
        const int plus = up ? 1 : -1;
        if (modes.machineSelect)
            toucheFleche(up ? "up" : "down");
        else if (modes.heldStep >= 0)
        {
            const int delta = plus * (f ? 12 : 1);
            proc.editeSteps(piste(), pasChoisis(),
                            [delta](seq::Step& s)
                            { s.note = (uint8_t)juce::jlimit(0, 127, (int)s.note + delta); });
        }
        else if (shift && proc.getSequencer().recArme.load() != 0 && modes.bankView < 0 &&
                 !proc.vue.arpKnobs.load() && !proc.vue.transpKnobs.load())
            flashMessage(proc.transposeNotesPiste(piste(), plus) ? "NOTES " + signe(plus)
                                                                 : juce::String("NOTES: NONE / LIMIT"));
        else
        {
            modes.octave = juce::jlimit(-4, 4, modes.octave + plus);
            flashMessage("OCTAVE " + signe(modes.octave));
        }
        return fini();
    }
    return demiTonDe(key.getTextCharacter()) >= 0 || demiTonDe((juce::juce_wchar)code) >= 0;
}

void PlaqueEditor::focusLost(FocusChangeType)
{
    relacheTout();
}

void PlaqueEditor::relacheTout()
{
    relacheTouchesLiees(true);
    for (const auto& [key, note] : notesClavier)
        if (note.second > 0) proc.getKeyboardState().noteOff(note.second, note.first, 0.0f);
    notesClavier.clear();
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
    return false;
}

void PlaqueEditor::appliqueClavier()
{
    juce::String enfoncees;
    for (int i = 0; kTouchesNotes[i] != 0; ++i)
    {
        const char c = kTouchesNotes[i];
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
        if (it->second.second > 0) proc.getKeyboardState().noteOff(it->second.second, it->second.first, 0.0f);
        it = notesClavier.erase(it);
    }
    if (cmd) return; // with Command held, only keys already sounding stay
    bool change = false;
    for (auto c : enfoncees)
    {
        const int key = (int)juce::CharacterFunctions::toLowerCase(c);
        const int semitone = demiTonDe(c);
        if (semitone < 0 || notesClavier.count(key) != 0) continue;
        const int note = juce::jlimit(0, 127, 60 + 12 * modes.octave + semitone);
        change = true;
        if (proc.vue.transpKnobs.load())
        {
            const bool trackScope = fonction();
            const int value = proc.transposeAuClavier(note, trackScope);
            flashMessage((trackScope ? "T" + juce::String(piste() + 1) : juce::String("PAT")) + " " +
                         signe(value));
            metFonctionAZero();
            notesClavier[key] = {note, 0}; // no note sounds; the key is remembered until it is up
            continue;
        }
        if (modes.heldStep >= 0) notesSurLesPas(note);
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
                        if (!s.on)
                        {
                            s.on = true;
                            s.amp = s.filtre = s.lfo = true;
                        }
                        s.note = (uint8_t)juce::jlimit(0, 127, note);
                    });
}

} // namespace ulvex::ui::plaque
