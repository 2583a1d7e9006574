/*
 * Handles the step keys of the plaque editor and the locks edited through held steps. A press
 * records the step, the time and whether Command was down. The release measures the press against
 * 350 ms and offers it first to pasSurUnePage, which acts when a sample, bank, song, arp, scale,
 * layer or trig page is active, and otherwise to pasSurLaGrille. The selection lives in
 * modes.selectedSteps, a 64-bit mask of steps, with modes.heldStep as the step being edited. Edits
 * go through proc, and the editor reads the track back through pisteCopie.
 */
#include "PlaqueEditor.h"

#include "Vivant.h"

#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
constexpr uint32_t kLongueMs = 350; // a press this long opens the step

juce::String etat(bool on)
{
    return on ? " ON" : " OFF";
}
} // namespace

void PlaqueEditor::stepMouseDown(int step)
{
    // The step is clamped into the sequencer's range before it is used as an index or as a bit.
    step = juce::jlimit(0, seq::kMaxSteps - 1, step);
    modes.pasPresse = step;
    modes.pressionMs = juce::Time::getMillisecondCounter();
    // Command is sampled at the press, so the release acts on the state the key was pressed with.
    modes.commandeALaPression = modes.commande;
    // A non-negative value in either tracker at release marks a drag, and stepMouseUp then does
    // nothing more.
    modes.glisseNotePas = modes.peintPas = -1;
    modes.glisseNoteDepart = pisteCopie().steps[(size_t)step].note;
    // The held-key display names the key by its place among 16 keys, so step index 16 shows as
    // step1.
    montreTenu("step" + juce::String(step % 16 + 1), 1 << 20);
    // Only the plain step view, outside the sample page and with Command down, edits the selection
    // at the press.
    if (!vuePasSimple() || modes.samplePage || !modes.commande) return;

    // Command-click edits the selection.
    const uint64_t bit = uint64_t{1} << step;
    // Clicking an unselected step adds it and makes it the held step. Clicking a selected one
    // removes it.
    if ((modes.selectedSteps & bit) == 0)
    {
        modes.selectedSteps |= bit;
        modes.heldStep = step;
    }
    else
    {
        modes.selectedSteps &= ~bit;
        if (modes.selectedSteps == 0)
        {
            arreteAudition();
            modes.heldStep = -1;
        }
        else
            modes.heldStep = 63 - __builtin_clzll(modes.selectedSteps);
    }
    const int count = __builtin_popcountll(modes.selectedSteps);
    flashMessage(modes.heldStep < 0 ? juce::String("STEP OFF")
                 : count == 1       ? "STEP " + juce::String(step + 1) + " EDIT"
                                    : juce::String(count) + " STEPS");
    publieSelection();
}

void PlaqueEditor::stepMouseUp(int step)
{
    step = juce::jlimit(0, seq::kMaxSteps - 1, step);
    heldName.clear();
    heldTicks = 0;
    const bool dragged = modes.glisseNotePas >= 0 || modes.peintPas >= 0;
    // Unsigned subtraction of the 32-bit millisecond counters still gives the right duration
    // across a counter wrap.
    const bool longue = juce::Time::getMillisecondCounter() - modes.pressionMs >= kLongueMs;
    const bool commande = modes.commandeALaPression;
    // All press state is cleared before acting, so the next release starts from no drag.
    modes.pasPresse = modes.glisseNotePas = modes.peintPas = -1;
    if (dragged) return; // the drag did the work
    if (!pasSurUnePage(step, longue, commande)) pasSurLaGrille(step, longue, commande);
}

// A step key released while a page gives the keys another meaning; false when none does.
bool PlaqueEditor::pasSurUnePage(int step, bool longue, bool commande)
{
    const int t = piste();
    const int key = step % 16;
    const uint64_t bit = uint64_t{1} << step;

    if (modes.samplePage)
    {
        modes.heldStep = step;
        modes.selectedSteps = bit;
        publieSelection();
        const int note = pisteCopie().steps[(size_t)step].note;
        // Maps the note into 0..23 relative to 48: note 50 gives 2, note 45 gives 21, and note 74
        // gives 2.
        modes.sampleSound = ((note - 48) % 24 + 24) % 24;
        audition(note);
    }
    else if (modes.bankView >= 0)
        choisitMotifDuPas(modes.bankView * 16 + key, commande);
    else if (modes.songView && modes.songExtra)
    {
        if (key < kNumTracks)
        {
            auto& row = proc.getSong().rows[(size_t)juce::jlimit(0, seq::kSongRows - 1, modes.songRow)];
            // Keys below the track count toggle that track's mute bit in the current song row,
            // with the row clamped to the song's rows.
            row.mutes = (uint8_t)(row.mutes ^ (1u << key));
        }
    }
    else if (proc.vue.arpKnobs.load())
    {
        // A long or Command press sets the arp position on this key, or clears it if it is already
        // there. A short press on the set position clears it, and any other short press toggles
        // the arp's cut for that key.
        if (longue || commande)
            modes.arpPosition = modes.arpPosition == key ? -1 : key;
        else if (modes.arpPosition == key)
            modes.arpPosition = -1;
        else
        {
            proc.basculeCoupeArp(t, key);
            const bool plays = proc.getSequencer().snapshot()->tracks[(size_t)t].arp.coupes[(size_t)key];
            flashMessage("ARP S" + juce::String(key + 1) + etat(plays));
        }
    }
    else if (modes.scalePage)
    {
        // Key n sets the track length to n+1 steps. The lambda returns whether it changed
        // anything.
        const int length = juce::jlimit(1, seq::kMaxSteps, step + 1);
        proc.editeMotif(
            [&](seq::Pattern& p)
            {
                auto& tr = p.tracks[(size_t)t];
                if (tr.longueur == length) return false;
                tr.longueur = length;
                return true;
            });
        flashMessage("LEN " + juce::String(length));
    }
    else if (modes.layerView > 0)
        basculeCalque(t, step);
    else if (modes.trigSelect > 0)
    {
        static const char* const names[] = {"", "AMP", "FILTER", "LFO"};
        proc.basculeRedeclenchement(t, step, modes.trigSelect - 1);
        const auto& s = proc.getSequencer().snapshot()->tracks[(size_t)t].steps[(size_t)step];
        // Reads back the flag just toggled from the sequencer snapshot. It shows ON only when the
        // step itself is also on.
        const bool on = s.on && (modes.trigSelect == 1 ? s.amp : modes.trigSelect == 2 ? s.filtre : s.lfo);
        flashMessage(juce::String(names[modes.trigSelect]) + " " + juce::String(step + 1) + etat(on));
    }
    else
        return false;
    return true;
}

// A bank key: the pattern now, or added to the chain with Command.
void PlaqueEditor::choisitMotifDuPas(int pattern, bool commande)
{
    if (commande)
    {
        proc.chainAdd(pattern);
        flashMessage("CHAIN " + juce::String((int)proc.getChain().size()));
    }
    else
    {
        // A plain pick empties the chain first, then sets the pattern through its host parameter
        // so the host is notified.
        proc.chainClear();
        if (auto* p = proc.parameters().getParameter(ParamIds::patternSelect))
            p->setValueNotifyingHost(p->convertTo0to1((float)pattern));
        flashMessage(ParamIds::patternLabel(pattern));
    }
}

// The shown layer's flag of the step: mute, accent, slide or swing.
void PlaqueEditor::basculeCalque(int t, int step)
{
    static const char* const names[] = {"", "MUTE", "ACCENT", "SLIDE", "SWING"};
    bool on = false;
    proc.editeMotif(
        [&](seq::Pattern& p)
        {
            auto& tr = p.tracks[(size_t)t];
            auto& s = tr.steps[(size_t)step];
            // layerView 1 to 3 selects a flag of the step. Any other value selects the track's
            // swing flag for the step, matching the name clamped to 1..4 below.
            bool& flag = modes.layerView == 1   ? s.mute
                         : modes.layerView == 2 ? s.accent
                         : modes.layerView == 3 ? s.slide
                                                : tr.swingpas[(size_t)step];
            flag = !flag;
            on = flag;
            return true;
        });
    flashMessage(juce::String(names[juce::jlimit(1, 4, modes.layerView)]) + " " + juce::String(step + 1) +
                 etat(on));
}

// A step key on the grid: Command edited the selection at the press, a long press holds the step
// for editing, a short one releases the selection, clears the step with FUNCTION, places the
// played note or toggles the trig.
void PlaqueEditor::pasSurLaGrille(int step, bool longue, bool commande)
{
    const int t = piste();
    const uint64_t bit = uint64_t{1} << step;
    if (commande)
        ; // the press edited the selection
    else if (longue)
    {
        // A long press on the step that is both held and the only one selected releases it.
        // Otherwise that step becomes the only selected and held step.
        const bool seul = modes.heldStep == step && modes.selectedSteps == bit;
        arreteAudition();
        modes.heldStep = seul ? -1 : step;
        modes.selectedSteps = seul ? 0 : bit;
        publieSelection();
        if (!seul) flashMessage("STEP " + juce::String(step + 1) + " EDIT");
    }
    else if (modes.heldStep == step || __builtin_popcountll(modes.selectedSteps) > 1)
    {
        arreteAudition();
        modes.heldStep = -1;
        modes.selectedSteps = 0;
        publieSelection();
    }
    else if (fonction())
    {
        metFonctionAZero();
        proc.editeSteps(t, bit, [](seq::Step& s) { s = seq::Step{}; });
        flashMessage("STEP " + juce::String(step + 1) + " CLEARED");
    }
    else
    {
        // The last keyboard note counts only while some keyboard note is still down. Otherwise the
        // note held over MIDI is used. With no note, or in the transpose view, the press toggles
        // the trig instead.
        int note = modes.derniereNoteClavier >= 0 && !notesClavier.empty() ? modes.derniereNoteClavier : -1;
        if (note < 0) note = proc.noteTenueMidi(t);
        if (note >= 0 && !proc.vue.transpKnobs.load())
        {
            proc.glisseNote(t, step, note);
            flashMessage("S" + juce::String(step + 1) + " " + noteLabel(proc, t, note));
        }
        else
            proc.poseTrig(t, bit, !pisteCopie().steps[(size_t)step].on);
    }
}

void PlaqueEditor::sampleSon(int delta)
{
    const int t = piste();
    const auto bank = proc.banqueDe(t);
    const int count = bank != nullptr ? (int)bank->sounds.size() : 0;
    if (count <= 0) return;
    // The sound index wraps both ways through the bank: with 5 sounds, 0 stepped by -1 gives 4.
    modes.sampleSound = ((modes.sampleSound + delta) % count + count) % count;
    if (modes.heldStep >= 0)
    {
        const int index = modes.sampleSound;
        proc.editeSteps(t, pasChoisis(),
                        [index](seq::Step& s)
                        {
                            // Each step keeps its 24-note block relative to 48 and takes the new
                            // sound within it: note 40 with index 3 is in block -1 and becomes 27.
                            const int block = (int)std::floor(((int)s.note - 48) / 24.0);
                            s.note = (uint8_t)juce::jlimit(0, 127, 48 + index + 24 * block);
                            // A step that was off is switched on with its amp, filter and LFO
                            // flags set.
                            if (!s.on)
                            {
                                s.on = true;
                                s.amp = s.filtre = s.lfo = true;
                            }
                        });
        *copie = *proc.getSequencer().snapshot();
    }
    const int note =
        modes.heldStep >= 0 ? pisteCopie().steps[(size_t)modes.heldStep].note : 48 + modes.sampleSound;
    audition(note);
}

void PlaqueEditor::poseLock(int cell, float value)
{
    const int t = piste();
    // Lock targets are numbered eight per page over pages 0..6: cell 2 on page 3 is target 26.
    const int target = juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + cell;
    const auto* param = proc.parameters().getParameter(proc.knobParamId(cell));
    // The parameter's current value on a 0..127 scale is stored with the lock as its reference:
    // 0.5 gives 64.
    const int ref =
        juce::jlimit(0, 127, (int)std::lround((param != nullptr ? param->getValue() : 0.0f) * 127.0f));
    const float v = juce::jlimit(0.0f, 1.0f, value);
    proc.editeSteps(t, pasChoisis(),
                    [&](seq::Step& s)
                    {
                        // A step already at the lock limit takes no new target, but can still
                        // change one it already has.
                        if (s.lockFor(target) == nullptr && s.lockCount >= seq::kMaxLocks) return;
                        s.setLock(target, v, (uint8_t)ref);
                    });
}

void PlaqueEditor::basculeLock(int cell)
{
    if (modes.heldStep < 0 || proc.vue.arpKnobs.load()) return;
    const int t = piste();
    const auto& held = pisteCopie().steps[(size_t)modes.heldStep];
    // In the transpose view only the first cell acts. It toggles, on every chosen step, a
    // transpose lock set to the track's transpose clamped to ±36, judged by the held step's
    // current state.
    if (proc.vue.transpKnobs.load())
    {
        if (cell != 0) return;
        const bool off = held.trnOn;
        const int value = juce::jlimit(-36, 36, (int)pisteCopie().transp);
        proc.editeSteps(t, pasChoisis(),
                        [&](seq::Step& s)
                        {
                            s.trnOn = !off;
                            s.trn = (int8_t)(off ? 0 : value);
                        });
        flashMessage(off ? "TRN LOCK OFF" : "TRN LOCK ON");
        return;
    }
    const int target = juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + cell;
    // If the held step already locks this target, the lock is removed from every chosen step.
    // Otherwise all chosen steps get it at the knob's current value.
    if (held.lockFor(target) != nullptr)
    {
        const uint64_t mask = pasChoisis();
        for (int s = 0; s < seq::kMaxSteps; ++s)
            if ((mask >> s) & 1u) proc.retireVerrouPas(t, s, target);
        flashMessage("LOCK " + juce::String(cell + 1) + " OFF");
        return;
    }
    const auto* param = proc.parameters().getParameter(proc.knobParamId(cell));
    poseLock(cell, param != nullptr ? param->getValue() : 0.0f);
    flashMessage("LOCK " + juce::String(cell + 1) + " ON");
}

} // namespace ulvex::ui::plaque
