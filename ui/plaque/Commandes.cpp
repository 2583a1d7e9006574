/*
 * Turns named panel controls into editor actions. A command list built once gives every key of the
 * panel table a label and a group. appuieControle and relacheControle route a press or release by
 * name to the bar buttons, RELOAD, the step grid or pressKey. serviceCcControles, run each timer
 * tick, drains the learned MIDI slots into knob values or into alternating presses and releases.
 * controlesMidiTenus keeps which MIDI-held controls are down between ticks, so a release that
 * arrives later still pairs with its press.
 */
#include "PlaqueEditor.h"

#include "NomsLearn.h"

#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex::ui::plaque
{

// Built once by the lambda on the first call, then returned by reference on later calls. Only kKey
// rows enter it, so the mute and page flat keys, the knobs and the LEDs never appear.
const std::vector<PlaqueEditor::Commande>& PlaqueEditor::commandes()
{
    static const std::vector<Commande> liste = []
    {
        std::vector<Commande> out;
        for (const auto& c : kControlsNeuf)
        {
            if (c.kind != kKey) continue;
            const juce::String n = c.name;
            juce::String label = c.label, groupe;
            // The first matching test wins, and bank, arp, swing, trigSelect and the other
            // unmatched keys go to "Bank & modes". For example "track3" becomes "Track 3" in
            // "Tracks", and "copy" becomes "REC" in "Transport".
            if (n.startsWith("track"))
                label = "Track " + n.substring(5), groupe = "Tracks";
            else if (n.startsWith("step"))
                label = "Step " + n.substring(4), groupe = "Steps";
            else if (n == "copy" || n == "clear" || n == "paste")
                label = n == "copy" ? "REC" : n == "clear" ? "PLAY" : "STOP", groupe = "Transport";
            else if (n == "fill" || n == "tempo")
                groupe = "Transport";
            else if (n == "pagePrev" || n == "pageNext")
                label = n == "pagePrev" ? "EDIT -" : "EDIT +", groupe = "Navigation";
            else if (n == "up" || n == "down" || n == "left" || n == "right" || n == "enter" || n == "exit" ||
                     n == "function")
                groupe = "Navigation";
            else if (n.startsWith("rnd"))
                label = "Random " + label, groupe = "Random";
            else if (n == "global" || n == "kit" || n == "poly")
                label = n == "global" ? "GLOBAL (machine / song)"
                        : n == "kit"  ? "KIT (sounds)"
                                      : "PATTERN / SONG",
                groupe = "Kit & song";
            else
                groupe = "Bank & modes";
            out.push_back({n, nomLearn(n), label, groupe});
        }
        return out;
    }();
    return liste;
}

// Bar buttons are tried first, then RELOAD, which is outside the table, then the table itself; a
// name found nowhere does nothing.
void PlaqueEditor::appuieControle(const juce::String& name)
{
    if (auto* b = boutonBarre(name))
    {
        // FILL stays on with no timer; only relacheControle clears the sequencer flag and the
        // light.
        if (name == "barFill")
        {
            proc.getSequencer().fill = true;
            flashMessage("FILL");
            allumerBouton(b, true);
        }
        else
        {
            b->triggerClick();
            allumerBouton(b, true);
            // Other bar buttons light for 170 ms; the SafePointer makes the delayed call skip the
            // unlight if the button no longer exists by then.
            juce::Timer::callAfterDelay(170,
                                        [safe = juce::Component::SafePointer<BoutonBarre>(b), this]
                                        {
                                            if (safe != nullptr) allumerBouton(safe.getComponent(), false);
                                        });
        }
        rafraichir();
        return;
    }
    if (name == "reload")
    {
        rechargePreset();
        rafraichir();
        return;
    }
    const auto* c = trouveControle(name.toRawUTF8());
    if (c == nullptr) return;
    if (name.startsWith("step"))
    {
        clePressee = c;
        // The shown page is clamped to 0..3, multiplied by 16, and the key number minus one is
        // added: step5 on page 2 gives 2 * 16 + 5 - 1 = 36.
        stepMouseDown(juce::jlimit(0, 3, modes.shownPage) * 16 + name.getTrailingIntValue() - 1);
        rafraichir();
        return;
    }
    // Knobs, LEDs and the screen do nothing on a press.
    if (c->kind == kKey || c->kind == kFlatKey) pressKey(*c);
}

void PlaqueEditor::relacheControle(const juce::String& name)
{
    if (name == "barFill" || name == "fill")
    {
        proc.getSequencer().fill = false;
        allumerBouton(boutonBarre("barFill"), false);
    }
    else if (name.startsWith("track"))
        arreteAudition();
    else if (name.startsWith("step") && modes.pasPresse >= 0)
    {
        // Acts only while a step is recorded as pressed.
        stepMouseUp(modes.pasPresse);
        clePressee = nullptr;
    }
    rafraichir();
}

void PlaqueEditor::serviceCcControles()
{
    for (int slot = EtatPublie::kFirstSwitchSlot; slot < EtatPublie::kNumLearnSlots; ++slot)
    {
        float value = -1.0f;
        int presses = 0, releases = 0;
        // A value still negative after this call means no new position; the counts are the presses
        // and releases taken since the last call.
        proc.prendLearn(slot, value, presses, releases);
        const auto& control = proc.vue.learnControlNames[(size_t)(slot - EtatPublie::kFirstSwitchSlot)];
        if (control.isEmpty()) continue;
        // These are continuous controls, and in song view LEVEL feeds songDepuisValeur instead of
        // a parameter.
        if (control == "level" || control == "master")
        {
            if (value < 0.0f) continue;
            if (control == "level" && modes.songView)
            {
                songDepuisValeur(value);
                continue;
            }
            auto* p = proc.parameters().getParameter(control == "level" ? ParamIds::lev(piste())
                                                                        : ParamIds::kitLev);
            proc.marqueGeste();
            // The physical knob takes over only once it reaches the value.
            if (p != nullptr &&
                proc.pickupAccepte(slot, control == "level" ? "LEV" : "MST", value, p->getValue()))
            {
                p->setValueNotifyingHost(value);
                proc.pickupEcrit(slot, p->getValue());
            }
            continue;
        }
        // Presses and releases alternate, so a quick tap is a press and a release.
        bool down = controlesMidiTenus.count(control) != 0;
        // A control not held, with 2 presses and 1 release, runs press, release, press and ends
        // held. A press while held, or a release while not held, ends the loop and is dropped.
        while (presses > 0 || releases > 0)
        {
            if (!down && presses > 0)
            {
                --presses;
                // It only arms the latch and its expiry; appuieControle is never called for it.
                if (control == "function")
                {
                    // FUNCTION from MIDI lasts for the next key only, or 350 ms.
                    modes.fonctionLatch = true;
                    modes.fonctionExpire = juce::Time::getMillisecondCounter() + 350;
                }
                else
                    appuieControle(control);
                down = true;
            }
            else if (down && releases > 0)
            {
                --releases;
                relacheControle(control);
                down = false;
            }
            else
                break;
        }
        if (down)
            controlesMidiTenus.insert(control);
        else
            controlesMidiTenus.erase(control);
    }
}

} // namespace ulvex::ui::plaque
