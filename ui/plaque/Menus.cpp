/*
 * Builds the faceplate's context menus and turns the chosen ids into actions: MIDI and key learn
 * for any control, a data knob's learn and lock clearing, the pattern-lock section and the pattern
 * navigation links. menuSousPointeur hit-tests the pointer to pick a menu, and ouvreMenu shows it
 * asynchronously and hands any non-zero id to the matching action function. Ids are fixed per
 * menu: 900-903 for learn, 400-404 for knobs, 700/710/711 for pattern locks and 1-3 for the
 * pattern menu. Each action function ends with rafraichir.
 */
#include "PlaqueEditor.h"

#include "NomsLearn.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/raccourcis/TableRaccourcis.h"

namespace ulvex::ui::plaque
{

namespace
{
// Knob index to letter: 0 gives "A", 7 gives "H".
juce::String lettre(int knob)
{
    return juce::String::charToString((juce::juce_wchar)('A' + knob));
}
} // namespace

// A fixed slot wins; otherwise the processor's learn slot for the control is used. A negative
// result means no slot.
int PlaqueEditor::slotLearnDe(const juce::String& control) const
{
    const int fixe = slotFixe(control);
    return fixe >= 0 ? fixe : proc.learnSlotDe(control);
}

void PlaqueEditor::ajouteSectionMidi(juce::PopupMenu& menu, const juce::String& control) const
{
    const auto nom = nomLearn(control);
    const int slot = slotLearnDe(control);
    // Learn is armed for this control when the processor's armed slot equals its slot.
    const bool arme = slot >= 0 && proc.vue.learnArm.load() == slot;
    // A CC below zero means no link, which disables "Forget MIDI".
    const int cc = slot >= 0 ? proc.vue.learnControllers[(size_t)slot].load() : -1;
    menu.addSectionHeader("MIDI  " + nom);
    menu.addItem(900, arme ? "Cancel MIDI Learn" : "MIDI Learn", true, arme);
    menu.addItem(901, cc >= 0 ? "Forget MIDI (CC " + juce::String(cc) + ")" : juce::String("Forget MIDI"),
                 cc >= 0);
    // A key code of 0 means no key is bound, which disables "Forget key".
    const int code = proc.toucheDuControle(control);
    // A key learn is pending when modes.learningKey names this control.
    const bool attend = modes.learningKey == control;
    menu.addSectionHeader("KEY  " + nom);
    menu.addItem(902, attend ? "Cancel Key Learn" : "Key Learn", true, attend);
    menu.addItem(903, code != 0 ? "Forget key (" + nomTouche(code) + ")" : juce::String("Forget key"),
                 code != 0);
}

juce::PopupMenu PlaqueEditor::construitMenuMidiSeul(const juce::String& control) const
{
    juce::PopupMenu menu;
    ajouteSectionMidi(menu, control);
    return menu;
}

void PlaqueEditor::actionMidi(int id, const juce::String& control)
{
    switch (id)
    {
    case 900:
        apprendMidi(control);
        break;
    case 901:
        oublieMidi(control);
        break;
    case 902:
        apprendTouche(control);
        break;
    case 903:
        oublieTouche(control);
        break;
    default:
        break;
    }
    rafraichir();
}

juce::PopupMenu PlaqueEditor::construitMenuPotard(int knob) const
{
    juce::PopupMenu menu;
    // On this menu the knob index itself is the learn slot.
    const int cc = proc.vue.learnControllers[(size_t)knob].load();
    const bool arme = proc.vue.learnArm.load() == knob;
    menu.addSectionHeader("KNOB " + lettre(knob) + "  " + proc.knobLabel(knob));
    menu.addItem(400, arme ? "Cancel MIDI Learn" : "MIDI Learn", true, arme);
    menu.addItem(401, cc >= 0 ? "Forget MIDI (CC " + juce::String(cc) + ")" : juce::String("Forget MIDI"),
                 cc >= 0);
    menu.addSeparator();

    const int step = modes.heldStep;
    // The page is clamped to 0..6 with eight knobs per page: page 2, knob 3 gives cell 19.
    const int cell = juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + knob;
    const bool assign = proc.vue.uiMode.load() >= 0;
    if (step < 0)
    {
        menu.addSectionHeader("LOCKS  (NO STEP OPEN)");
        menu.addItem(402, "Clear lock", false);
    }
    else
    {
        const auto& s = pisteCopie().steps[(size_t)step];
        // With transpose knobs on, only knob 0 has a lock, the step's transpose; otherwise it is
        // the step's lock for this cell, not offered while uiMode is 0 or above.
        const bool verrou =
            proc.vue.transpKnobs.load() ? knob == 0 && s.trnOn : !assign && s.lockFor(cell) != nullptr;
        // Counts the track's steps that lock this cell, shown in item 404's label.
        int surPiste = 0;
        for (const auto& other : pisteCopie().steps)
            surPiste += other.lockFor(cell) != nullptr ? 1 : 0;
        const juce::String n(step + 1);
        menu.addSectionHeader("LOCKS  STEP " + n);
        menu.addItem(402, "Clear lock", verrou);
        menu.addItem(403, "Clear all locks on step " + n, s.lockCount > 0 || s.trnOn);
        menu.addItem(404, "Clear this knob's locks on track (" + juce::String(surPiste) + ")", surPiste > 0);
    }
    ajouteSectionVerrouMotif(menu, proc.slotDeParam(proc.knobParamId(knob)));
    return menu;
}

void PlaqueEditor::ajouteSectionVerrouMotif(juce::PopupMenu& menu, int slot, int index) const
{
    // A negative index stands for the pattern now playing.
    if (index < 0) index = proc.vue.currentPattern.load();
    // Slots lock the pattern that plays: another pattern's section offers only its clearing.
    const bool courant = index == proc.vue.currentPattern.load();
    // Only the playing pattern, an in-range slot and not kSlotKitLev can be locked.
    const bool valide = courant && slot >= 0 && slot < kNumParamSlots && slot != kSlotKitLev;
    const bool verrou = valide && proc.verrouMotif(slot);
    const int count = proc.nbVerrousMotif(index);
    menu.addSectionHeader("PATTERN " + ParamIds::patternLabel(index));
    // Disabled and ticked once the lock is set, so it reads as a state.
    menu.addItem(710, "Lock to this pattern", valide && !verrou, verrou);
    menu.addItem(711, "Clear pattern lock", verrou);
    menu.addItem(700, "Clear pattern locks (" + juce::String(count) + ")", count > 0);
}

void PlaqueEditor::actionVerrouMotif(int id, int slot, int index)
{
    if (index < 0) index = proc.vue.currentPattern.load();
    if (id == 710 || id == 711)
    {
        // Setting or clearing is refused for another pattern or a control with no slot.
        if (slot < 0 || index != proc.vue.currentPattern.load()) return;
        proc.poseVerrouMotif(slot, id == 710);
        flashMessage(id == 710 ? "+PLK" : "-PLK");
        return;
    }
    // Only id 700 reaches here; with no locks it only reports that.
    if (proc.nbVerrousMotif(index) == 0)
    {
        flashMessage("NO PLK");
        return;
    }
    proc.effaceVerrousMotif(index);
    flashMessage("CLR PLK " + ParamIds::patternLabel(index));
}

void PlaqueEditor::actionPotard(int id, int knob)
{
    const int t = piste();
    // Same cell formula as construitMenuPotard, so the actions hit the cell the menu described.
    const int cell = juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + knob;
    switch (id)
    {
    case 400:
        // Knob 0 learns as control "data1", knob 7 as "data8".
        apprendMidi("data" + juce::String(knob + 1));
        break;
    case 401:
        proc.clearMidiLearn(knob);
        flashMessage("MIDI " + lettre(knob) + " OFF");
        break;
    case 402:
        basculeLock(knob); // the lock exists: this removes it
        break;
    case 403:
        // The menu disables this item without a held step, but the action checks again.
        if (modes.heldStep < 0) break;
        // Applies to every step in pasChoisis, clearing both parameter locks and the transpose.
        proc.editeSteps(t, pasChoisis(),
                        [](seq::Step& s)
                        {
                            s.lockCount = 0;
                            s.trnOn = false;
                            s.trn = 0;
                        });
        flashMessage("LOCKS OFF");
        break;
    case 404:
    {
        int count = 0;
        // Scans all kMaxSteps and counts only the locks whose removal succeeds.
        for (int s = 0; s < seq::kMaxSteps; ++s)
            if (pisteCopie().steps[(size_t)s].lockFor(cell) != nullptr && proc.retireVerrouPas(t, s, cell))
                ++count;
        flashMessage(juce::String(count) + " LOCKS OFF T" + juce::String(t + 1));
        break;
    }
    case 700:
    case 710:
    case 711:
        actionVerrouMotif(id, proc.slotDeParam(proc.knobParamId(knob)));
        break;
    default:
        break;
    }
    rafraichir();
}

juce::PopupMenu PlaqueEditor::construitMenuMotif() const
{
    // Shows the link state of slots 8 and 9, used for previous and next pattern.
    auto lien = [this](int slot)
    {
        const int cc = proc.vue.learnControllers[(size_t)slot].load();
        return cc >= 0 ? " (CC " + juce::String(cc) + ")" : juce::String(" (free)");
    };
    const int count = proc.nbVerrousMotif(proc.vue.currentPattern.load());
    juce::PopupMenu menu;
    menu.addSectionHeader("PATTERN");
    menu.addItem(1, "MIDI Learn: previous" + lien(8));
    menu.addItem(2, "MIDI Learn: next" + lien(9));
    menu.addItem(3, "Forget both links");
    menu.addItem(700, "Clear pattern locks (" + juce::String(count) + ")", count > 0);
    return menu;
}

void PlaqueEditor::actionMotif(int id)
{
    if (id == 1 || id == 2)
    {
        proc.armMidiLearn(id == 1 ? 8 : 9);
        flashMessage(id == 1 ? "LEARN PREV ?" : "LEARN NEXT ?");
    }
    else if (id == 3)
    {
        proc.clearMidiLearn(8);
        proc.clearMidiLearn(9);
        flashMessage("LINKS CLEARED");
    }
    else if (id == 700)
        actionVerrouMotif(700, -1);
    rafraichir();
}

void PlaqueEditor::ouvreMenu(juce::PopupMenu menu, std::function<void(int)> action)
{
    // The editor may close while the menu is open: the choice then goes nowhere.
    // A menu needs a screen to open on: an editor that is not showing (or a machine without a
    // display) opens none.
    if (!isShowing() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) return;
    juce::Component::SafePointer<PlaqueEditor> moi(this);
    menu.setLookAndFeel(&lookBarre);
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(this),
                       [moi, action = std::move(action)](int id)
                       {
                           // Id 0 means the menu was dismissed; a real choice is marked as a
                           // gesture before the action runs.
                           if (moi == nullptr || id == 0) return;
                           moi->proc.marqueGeste();
                           action(id);
                       });
}

void PlaqueEditor::menuSousPointeur(juce::Point<float> panel)
{
    // The reload button is tested first and only offers the learn sections.
    if (juce::Rectangle<float>((float)kReload.x, (float)kReload.y, (float)kReload.w, (float)kReload.h)
            .contains(panel))
    {
        ouvreMenu(construitMenuMidiSeul("reload"), [this](int id) { actionMidi(id, "reload"); });
        return;
    }
    // A cell with x >= 0 lies on the screen: a song row gets the song menu, the rest of the screen
    // the display's menu.
    const auto cell = celluleEcran(panel);
    if (cell.x >= 0)
    {
        if (const int row = rangeeChansonSous(cell); row >= 0)
        {
            // The row is selected and redrawn before the menu opens, so it shows which row the
            // menu acts on.
            modes.songRow = row;
            rafraichir();
            ouvreMenu(construitMenuSong(row), [this, row](int id) { actionSong(id, row); });
        }
        else
            ouvreMenuContexte(trouveControle("display"));
        return;
    }
    const auto* c = hitTout(panel);
    if (c == nullptr) return;
    const juce::String name = c->name;
    // Data knobs with a fixed slot 0..7 get the full knob menu; other knobs only learn, and other
    // controls their context menu.
    const int knob = slotFixe(name);
    if (name.startsWith("data") && knob >= 0 && knob < 8)
        ouvreMenu(construitMenuPotard(knob), [this, knob](int id) { actionPotard(id, knob); });
    else if (c->kind == kKnob)
        ouvreMenu(construitMenuMidiSeul(name), [this, name](int id) { actionMidi(id, name); });
    else
        ouvreMenuContexte(c);
}

} // namespace ulvex::ui::plaque
