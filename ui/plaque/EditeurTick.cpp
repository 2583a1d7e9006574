/*
 * Runs the editor's per-tick refresh. timerCallback keeps the keyboard focus, services the learned
 * MIDI controls, counts down message and highlight timers, copies the sequencer snapshot and
 * tracks each track's trigger blink. It then swaps the previous and current state buffers, and
 * calculeVivant fills the new current state from the processor and editor fields. zoneDuChangement
 * then compares the two states so only the panel areas that changed are repainted. calculeVivant
 * must come after the swap, since it writes only *current.
 */
#include "PlaqueEditor.h"

#include "ui/ecran/Pages.h"

#include "processor/InterfacePlaque.h"

namespace ulvex::ui::plaque
{

void PlaqueEditor::calculeVivant()
{
    auto& v = *current;
    const int track = juce::jlimit(0, kNumTracks - 1, proc.vue.uiTrack.load());
    // After the swap this buffer holds the state from two ticks ago, so the LEDs start at zero
    // instead of keeping old values.
    v.leds.fill(0);
    EntreesLeds in{modes, *copie, track, juce::Time::getMillisecondCounter(), blink};
    calculeKnobs(v, proc, track);
    calculeLeds(v, proc, in);
    calculeStepLeds(v, proc, in);
    calculeMarques(v, modes, *copie, track, proc.vue.arpKnobs.load());
    ui::construitEcran(v.ecran, {proc, modes, *copie, track, reglages.txt});
    v.tenu = heldName;
    v.flash = flashIndex;
    v.flashColour = flashColour;
    v.survol = hovered;
    const int page = juce::jlimit(0, 3, modes.shownPage);
    // The held step relative to the shown page: heldStep 37 on page 2 gives 37 - 32 = 5, the sixth
    // key, and a held step on another page gives -1.
    v.pasTenu =
        modes.heldStep >= page * 16 && modes.heldStep < page * 16 + 16 ? modes.heldStep - page * 16 : -1;
    v.reloadSurvol = reloadSurvol;
    v.reloadPresse = reloadPresse;
    v.fonction = fonction();
    v.fill = proc.getSequencer().fill.load();
    v.legendeClear = v.fonction || clearMode;
    v.dark = dark;
}

juce::RectangleList<int> PlaqueEditor::zoneDuChangement(const EtatVivant& a, const EtatVivant& b) const
{
    // A theme change repaints the whole editor.
    if (a.dark != b.dark) return getLocalBounds();
    // A list, not one rectangle around everything: a knob at the top and the step LEDs at the
    // bottom repaint two small areas, not the panel between them.
    juce::RectangleList<int> area;
    // Rectangles are in panel units and versFenetre maps them to the window; an index outside the
    // table, such as -1 for none, adds nothing.
    auto add = [&](int index)
    {
        if (index < 0 || index >= kNumControls) return;
        const auto& c = kControlsNeuf[index];
        area.add(versFenetre({(float)c.x, (float)c.y, (float)c.w, (float)c.h}));
    };
    auto addName = [&](const juce::String& name)
    {
        // An empty or unknown name adds nothing.
        if (name.isNotEmpty()) add(indexControle(name.toRawUTF8()));
    };
    for (int i = 0; i < kNumControls; ++i)
        if (a.leds[(size_t)i] != b.leds[(size_t)i] || a.knobs[(size_t)i] != b.knobs[(size_t)i]) add(i);
    const auto* d = trouveControle("display");
    if (const auto ecran =
            lcd::zoneChangee(a.ecran, b.ecran, {(float)d->x, (float)d->y, (float)d->w, (float)d->h});
        !ecran.isEmpty())
        area.add(versFenetre(ecran));
    // Both the old and the new control repaint, so one loses its highlight and the other gains it.
    if (a.survol != b.survol)
    {
        add(a.survol);
        add(b.survol);
    }
    if (a.flash != b.flash || a.flashColour != b.flashColour)
    {
        add(a.flash);
        add(b.flash);
    }
    if (a.tenu != b.tenu)
    {
        addName(a.tenu);
        addName(b.tenu);
    }
    if (a.pasTenu != b.pasTenu)
    {
        // pasTenu counts from 0, so a value of 5 repaints "step6".
        if (a.pasTenu >= 0) addName("step" + juce::String(a.pasTenu + 1));
        if (b.pasTenu >= 0) addName("step" + juce::String(b.pasTenu + 1));
    }
    for (int i = 0; i < 16; ++i)
        if (a.marques[(size_t)i] != b.marques[(size_t)i]) addName("step" + juce::String(i + 1));
    if (a.fonction != b.fonction) addName("function");
    if (a.fill != b.fill) addName("fill");
    if (a.legendeClear != b.legendeClear) area.add(versFenetre(legendeRandom()));
    if (a.reloadSurvol != b.reloadSurvol || a.reloadPresse != b.reloadPresse)
        area.add(versFenetre({(float)kReload.x, (float)kReload.y, (float)kReload.w, (float)kReload.h}));
    return area;
}

void PlaqueEditor::repeintChangement()
{
    lastDirty = zoneDuChangement(*previous, *current);
    for (const auto& r : lastDirty)
        repaint(r);
}

void PlaqueEditor::timerCallback()
{
    // The standalone's window takes the keyboard once it shows, so keys work before any click. The
    // window system may not have mapped it at the first ticks: ask again until it has the focus.
    if (essaisFocus > 0 && controlesFenetre != nullptr && isShowing() && getPeer() != nullptr)
    {
        // Retries stop once both the native window and this component hold the focus, or when
        // essaisFocus runs out.
        if (getPeer()->isFocused() && hasKeyboardFocus(true))
            essaisFocus = 0;
        else
        {
            --essaisFocus;
            getPeer()->toFront(true);
            grabKeyboardFocus();
        }
    }
    // Takes the keyboard back whenever the window is focused but neither a component nor a modal
    // holds it.
    if (isShowing() && getPeer() != nullptr && getPeer()->isFocused() &&
        juce::Component::getCurrentlyFocusedComponent() == nullptr &&
        juce::Component::getCurrentlyModalComponent() == nullptr)
        grabKeyboardFocus();

    serviceCcControles();
    montreStatutProcesseur();
    if (avisSansSon != nullptr && avisSansSon->isVisible() != proc.sansSortieAudio())
    {
        avisSansSon->setVisible(proc.sansSortieAudio());
        if (avisSansSon->isVisible()) avisSansSon->toFront(false);
    }
    proc.vue.fonctionTenue = fonction();
    // Each count reaches zero once; a heldTicks of 1 clears the held name on this tick.
    if (heldTicks > 0 && --heldTicks == 0) heldName.clear();
    if (flashTicks > 0 && --flashTicks == 0) flashIndex = -1;
    if (modes.messageTicks > 0) --modes.messageTicks;

    *copie = *proc.getSequencer().snapshot();
    cadreChanson();
    for (int t = 0; t < kNumTracks; ++t)
    {
        // A changed trigger count sets the track's blink to 3, which then drops by one per tick,
        // so each trigger keeps a nonzero blink for three ticks.
        const int count = proc.getKit().tracks[(size_t)t].triggerCount.load();
        if (count != lastTriggers[(size_t)t])
            blink[(size_t)t] = 3;
        else if (blink[(size_t)t] > 0)
            --blink[(size_t)t];
        lastTriggers[(size_t)t] = count;
    }
    rafraichirBarre();
    std::swap(previous, current);
    calculeVivant(); // sets every field of the new state
    repeintChangement();
}

} // namespace ulvex::ui::plaque
