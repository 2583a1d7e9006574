/*
 * Routes the random and clear keys to the processor's randomise and clear calls, taking the scope
 * from the editor's modes. toucheAleatoire turns the key into a bar name and a clear flag, then
 * chooses between pattern locks and actionAleatoire. actionAleatoire works on the selected steps
 * while a step is held, and otherwise on the shown page or the whole track. Lock work on steps
 * goes to verrousAleatoiresSurPas, and each path ends with a short flashMessage.
 */
#include "PlaqueEditor.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex::ui::plaque
{

namespace
{
// Any key other than the four random keys gives nullptr, which makes toucheAleatoire leave the key
// unhandled.
const char* barDe(const juce::String& key)
{
    if (key == "rndSteps") return "barSteps";
    if (key == "rndNotes") return "barNotes";
    if (key == "rndParams") return "barParams";
    if (key == "rndSynth") return "barSynth";
    return nullptr;
}
} // namespace

bool PlaqueEditor::toucheAleatoire(const juce::String& n)
{
    const char* bar = barDe(n);
    if (bar == nullptr) return false;
    const bool clear = clearMode || fonction(); // FUNCTION: clear for this press only
    if (fonction()) metFonctionAZero();
    // Only the params and synth keys can act on locks; the steps and notes keys always go to
    // actionAleatoire.
    const bool locks = n == "rndParams" || n == "rndSynth";
    const bool autreVue =
        modes.bankView >= 0 || modes.songExtra || proc.vue.arpKnobs.load() || modes.scalePage;
    // With commande on, the lock keys go to pattern locks unless a step is held on the plain step
    // view.
    if (modes.commande && locks && (modes.heldStep < 0 || autreVue))
        verrousDeMotifAleatoires(n == "rndSynth", clear);
    else
        actionAleatoire(bar, clear);
    return true;
}

void PlaqueEditor::actionAleatoire(const juce::String& bar, bool clear)
{
    const int t = piste();
    const bool steps = bar == "barSteps", notes = bar == "barNotes", synth = bar == "barSynth";
    const bool autreVue =
        modes.bankView >= 0 || modes.songExtra || proc.vue.arpKnobs.load() || modes.scalePage;
    const uint64_t selection = modes.selectedSteps;
    // A held step with a non-empty selection: bit s of selectedSteps stands for step s.
    if (modes.heldStep >= 0 && selection != 0 && !autreVue)
    {
        const int count = __builtin_popcountll(selection);
        const int first = __builtin_ctzll(selection);
        juce::String message = clear ? "CLR " : "RND ";
        if (steps || notes)
        {
            for (int s = 0; s < seq::kMaxSteps; ++s)
                if ((selection >> s) & 1u)
                {
                    if (clear)
                        proc.clearSteps(t, s, 1, notes);
                    else
                        proc.randomiseSteps(t, s, 1, notes);
                }
            // Selection 0b1010 gives count 2 and "RND STEP 2S"; selection 0b100 gives count 1 and
            // first 2, so "RND STEP S3".
            message << (steps ? "STEP " : "NOTE ")
                    << (count >= 2 ? juce::String(count) + "S" : "S" + juce::String(first + 1));
        }
        else
        {
            verrousAleatoiresSurPas(t, selection, synth, clear);
            return;
        }
        flashMessage(message);
        return;
    }
    const bool wholeTrack = scopeTrack || proc.vue.toutesPistes.load();
    // A page is 16 steps, so shownPage 2 covers steps 32 to 47; values outside 0..3 are clamped
    // first.
    const int from = wholeTrack ? 0 : juce::jlimit(0, 3, modes.shownPage) * 16;
    const int count = wholeTrack ? seq::kMaxSteps : 16;
    juce::String what;
    if (steps || notes)
    {
        if (clear)
            proc.clearSteps(t, from, count, notes);
        else
            proc.randomiseSteps(t, from, count, notes);
        what = notes ? "NOTES" : (wholeTrack ? "STEPS" : "PAGE");
    }
    else
    {
        if (clear)
            proc.clearSound(t, synth);
        else
            proc.randomiseSound(t, synth);
        what = synth ? "SYNTH" : "PARAMS";
    }
    flashMessage((clear ? "CLEAR " : "RND ") + what + " T" + juce::String(t + 1));
}

void PlaqueEditor::verrousAleatoiresSurPas(int t, uint64_t mask, bool synth, bool clear)
{
    // An empty mask changes nothing and shows no message.
    if (mask == 0) return;
    const int count = __builtin_popcountll(mask);
    if (clear)
        proc.clearLocks(t, mask, synth);
    else
        proc.randomiseLocks(t, mask, synth);
    flashMessage(
        juce::String(clear ? "CLR " : "RND ") + "LK " +
        (count >= 2 ? juce::String(count) + "S " : "S" + juce::String(__builtin_ctzll(mask) + 1) + " ") +
        (synth ? "SYN" : "PRM"));
}

void PlaqueEditor::verrousDeMotifAleatoires(bool synth, bool clear)
{
    const int t = piste();
    const int machine = MachineRegistry::effective(proc.machineChoice(t));
    // Synth cells are on page 0 only, while params span pages 1 to 3, with 8 cells on each page.
    for (int page = synth ? 0 : 1; page <= (synth ? 0 : 3); ++page)
        for (int k = 0; k < 8; ++k)
        {
            if (synth ? !proc.synthCellAleatoire(k, machine) : !proc.plageAleatoire(page, k)) continue;
            const int slot = proc.slotDeParam(ParamIds::pageParamId(t, page, k));
            // A negative slot means no slot was found for that parameter, and the cell is skipped.
            // The second argument turns the lock on when randomising and off when clearing.
            if (slot >= 0) proc.poseVerrouMotif(slot, !clear);
        }
    // Clearing only drops the locks; randomising also gives the sound new values.
    if (!clear) proc.randomiseSound(t, synth);
    flashMessage(juce::String(clear ? "CLR PLK " : "RND PLK ") + (synth ? "SYN" : "PRM") + " T" +
                 juce::String(t + 1));
}

} // namespace ulvex::ui::plaque
