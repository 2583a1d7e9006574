/*
 * Links MIDI controllers and computer keys to the plaque's controls. Eight data knobs, the two
 * pattern step buttons and six mutes have fixed learn slots; every other control goes through the
 * processor's per-control learn. A key link takes two steps: apprendTouche stores the control in
 * modes.learningKey, and the next key without Command that reaches toucheApprise is bound to it.
 * Keys that are already bound press their control through toucheLiee and are released by
 * relacheTouchesLiees, and touchesLiees records which keys are held between those two calls.
 */
#include "PlaqueEditor.h"

#include "NomsLearn.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui::plaque
{

// Examples: "data3" gives 2, "barPatNext" gives 9, "mute4" gives 13, and any other name gives -1.
int PlaqueEditor::slotFixe(const juce::String& control)
{
    // The knobs, the pattern buttons and the mutes have slots of their own.
    if (control.startsWith("data") && control.length() == 5 && control[4] >= '1' && control[4] <= '8')
        return control[4] - '1';
    if (control == "barPatPrev") return 8;
    if (control == "barPatNext") return 9;
    if (control.startsWith("mute") && control.length() == 5 && control[4] >= '1' && control[4] <= '6')
        return 10 + control[4] - '1';
    return -1;
}

void PlaqueEditor::apprendMidi(const juce::String& control)
{
    const int fixe = slotFixe(control);
    const int armed = proc.vue.learnArm.load();
    const int slot = slotLearnDe(control);
    // Asking again for the slot that is already armed disarms it, so the command works as a
    // toggle.
    if (slot >= 0 && slot == armed)
    {
        proc.armMidiLearn(-1);
        flashMessage("LEARN OFF");
    }
    else if (fixe >= 0 || proc.armeLearnControle(control) >= 0)
    {
        if (fixe >= 0) proc.armMidiLearn(fixe);
        // Fixed slots 0 to 7 are named by the letters A to H; every other control is named by its
        // learn name.
        flashMessage(fixe >= 0 && fixe < 8
                         ? "LEARN " + juce::String::charToString((juce::juce_wchar)('A' + fixe))
                         : "LRN " + nomLearn(control) + " ?");
    }
    else
        flashMessage("LEARN FULL");
    rafraichir();
}

void PlaqueEditor::oublieMidi(const juce::String& control)
{
    const int fixe = slotFixe(control);
    if (fixe >= 0)
        proc.clearMidiLearn(fixe);
    else
        proc.oublieLearnControle(control);
    flashMessage("UNLINKED");
}

void PlaqueEditor::apprendTouche(const juce::String& control)
{
    if (modes.learningKey == control)
    {
        modes.learningKey.clear();
        flashMessage("KEY OFF");
        return;
    }
    modes.learningKey = control; // the status line asks for the key
    rafraichir();
}

void PlaqueEditor::oublieTouche(const juce::String& control)
{
    proc.oublieLienClavier(control);
    flashMessage("KEY CLEARED");
}

bool PlaqueEditor::toucheApprise(const juce::KeyPress& key)
{
    // Combinations with Command are never bound, so menu shortcuts still work while a key learn is
    // waiting.
    if (modes.learningKey.isEmpty() || key.getModifiers().isCommandDown()) return false;
    const auto control = modes.learningKey;
    // Learn mode is cleared before the bind is tried, so it also ends when the key table is full.
    modes.learningKey.clear();
    flashMessage(proc.poseLienClavier(control, key.getKeyCode()) ? "KEY " + nomLearn(control)
                                                                 : juce::String("KEYS FULL"));
    return true;
}

bool PlaqueEditor::toucheLiee(const juce::KeyPress& key)
{
    if (key.getModifiers().isCommandDown()) return false; // Command keys keep their commands
    const int code = key.getKeyCode();
    const auto control = proc.controleDeTouche(code);
    if (control.isEmpty() || trouveControle(control.toRawUTF8()) == nullptr) return false;
    // Auto-repeat sends a held key here again; it is swallowed here, so the control is not pressed
    // a second time.
    if (touchesLiees.count(code) != 0) return true; // the key repeats while held
    touchesLiees[code] = control;
    appuieControle(control);
    return true;
}

void PlaqueEditor::relacheTouchesLiees(bool toutes)
{
    for (auto it = touchesLiees.begin(); it != touchesLiees.end();)
    {
        // When toutes is false, only keys that are no longer physically down are released. When it
        // is true, every entry is released and erased.
        if (toutes || !juce::KeyPress::isKeyCurrentlyDown(it->first))
        {
            relacheControle(it->second);
            it = touchesLiees.erase(it);
        }
        else
            ++it;
    }
}

void PlaqueEditor::montreStatutProcesseur()
{
    int numero = 0;
    const auto texte = proc.statutProcesseur(numero);
    // The processor reports a counter with its status text, and a message is flashed only when the
    // counter has moved, so each status appears once.
    if (numero == statutVu) return;
    statutVu = numero;
    if (texte.isNotEmpty()) flashMessage(texte);
}

} // namespace ulvex::ui::plaque
