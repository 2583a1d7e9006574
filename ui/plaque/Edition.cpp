/*
 * Performs copy, paste, duplicate and clear on four scopes: a note, a page of 16 steps, a track or
 * a whole pattern, and also clears parameter locks. Copy fills pressePapiers. Paste and clear
 * first call gardeAnnulation to save the pattern as it was, and a second clear of the same target
 * brings that state back through remetAnnulation. porteeDuControle and porteeDeFonction turn a
 * pressed control or the FUNCTION state into a scope and a target, and commandeEdition checks that
 * pair and dispatches it.
 */
#include "PlaqueEditor.h"

#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"

#include <algorithm>

namespace ulvex::ui::plaque
{

// The index is clamped, so -1 names NOTE and any value above 3 names PATTERN.
juce::String nomPortee(int portee)
{
    static const char* const noms[4] = {"NOTE", "PAGE", "TRACK", "PATTERN"};
    return noms[juce::jlimit(0, 3, portee)];
}

namespace
{
// The exclusive upper bound of the target for each scope, indexed by the scope value once it
// passes the range check.
constexpr int kLimites[4] = {seq::kMaxSteps, 4, kNumTracks, seq::kNumPatterns};
} // namespace

// Cell c is slot c % 8 of page c / 8, so cell 13 is slot 5 of page 1; a missing parameter reads 0.
void PlaqueEditor::valeursPiste(int track, std::array<float, kNumCells>& cellules, int& machine) const
{
    for (int c = 0; c < kNumCells; ++c)
    {
        auto* p = proc.parameters().getParameter(ParamIds::pageParamId(track, c / 8, c % 8));
        cellules[(size_t)c] = p != nullptr ? p->getValue() : 0.0f;
    }
    machine = proc.machineChoice(track);
}

void PlaqueEditor::poseValeursPiste(int track, const std::array<float, kNumCells>& cellules, int machine)
{
    // The machine first, taken as seen so its defaults do not land over the values that follow.
    if (auto* p = proc.parameters().getParameter(ParamIds::machine(track)))
        p->setValueNotifyingHost(p->convertTo0to1((float)machine));
    proc.machineDejaVue(track, proc.machineChoice(track));
    for (int c = 0; c < kNumCells; ++c)
        if (auto* p = proc.parameters().getParameter(ParamIds::pageParamId(track, c / 8, c % 8)))
            p->setValueNotifyingHost(cellules[(size_t)c]);
}

// Note and page copies take steps of the current track, and a page is 16 steps, so page 2 copies
// steps 32..47. A track copy takes the parameter values and machine of track cible, not its steps.
// A pattern copy takes stored pattern cible.
bool PlaqueEditor::copier(int portee, int cible)
{
    if (portee < kNote || portee > kMotif || cible < 0 || cible >= kLimites[portee]) return false;
    auto& pp = pressePapiers;
    // The pattern as it plays now, not the editor's copy of the last tick.
    const auto motif = proc.motifStocke(proc.vue.currentPattern.load());
    const auto& steps = motif.tracks[(size_t)piste()].steps;
    if (portee == kNote)
        pp.pas = steps[(size_t)cible];
    else if (portee == kPage)
        for (int i = 0; i < 16; ++i)
            pp.page[(size_t)i] = steps[(size_t)(cible * 16 + i)];
    else if (portee == kPiste)
        valeursPiste(cible, pp.cellules, pp.machine);
    else
        pp.motif = std::make_unique<seq::Pattern>(proc.motifStocke(cible));
    // The scope is kept so coller can refuse a paste of another scope.
    pp.portee = portee;
    flashMessage("COPY " + nomPortee(portee));
    return true;
}

// Saves the whole target pattern for pattern scope, or else the current pattern, together with the
// track to restore; track scope also saves that track's parameter values. utilisee and effacement
// restart at false, and the caller sets collage: coller sets it true and effacer sets it false.
void PlaqueEditor::gardeAnnulation(int portee, int cible)
{
    auto& a = pressePapiers.annulation;
    a.portee = portee;
    a.cible = cible;
    a.utilisee = false;
    a.effacement = false;
    a.avant = std::make_unique<seq::Pattern>(
        proc.motifStocke(portee == kMotif ? cible : proc.vue.currentPattern.load()));
    a.piste = portee == kPiste ? cible : piste();
    if (portee == kPiste) valeursPiste(cible, a.cellules, a.machine);
}

// Marks the undo as used, so a following clear starts afresh. Pattern scope puts back the whole
// pattern, and the other scopes put back only the saved track's steps. Track parameters are
// restored only when the undo came from a paste, since a clear leaves them untouched.
void PlaqueEditor::remetAnnulation()
{
    auto& a = pressePapiers.annulation;
    a.utilisee = true;
    if (a.portee == kMotif)
    {
        proc.setPatternAt(a.cible, *a.avant);
        return;
    }
    const auto avant = a.avant->tracks[(size_t)a.piste];
    proc.editeMotif(
        [&](seq::Pattern& p)
        {
            p.tracks[(size_t)a.piste] = avant;
            return true;
        });
    if (a.portee == kPiste && a.collage) poseValeursPiste(a.piste, a.cellules, a.machine);
}

bool PlaqueEditor::coller(int portee, int cible)
{
    auto& pp = pressePapiers;
    if (portee < kNote || portee > kMotif || cible < 0 || cible >= kLimites[portee]) return false;
    // A paste needs a copy of the same scope; otherwise it flashes a hint and changes nothing.
    if (pp.portee != portee)
    {
        flashMessage("PASTE " + nomPortee(portee) + " ?");
        return false;
    }
    gardeAnnulation(portee, cible);
    pp.annulation.collage = true;
    const int t = piste();
    if (portee == kNote || portee == kPage)
        proc.editeMotif(
            [&](seq::Pattern& p)
            {
                auto& steps = p.tracks[(size_t)t].steps;
                if (portee == kNote)
                    steps[(size_t)cible] = pp.pas;
                else
                    for (int i = 0; i < 16; ++i)
                        steps[(size_t)(cible * 16 + i)] = pp.page[(size_t)i];
                return true;
            });
    else if (portee == kPiste)
        poseValeursPiste(cible, pp.cellules, pp.machine);
    else
        proc.setPatternAt(cible, *pp.motif);
    flashMessage("PASTE " + nomPortee(portee));
    return true;
}

bool PlaqueEditor::dupliquer(int portee, int cible)
{
    if (portee < kNote || portee > kMotif || cible < 0 || cible >= kLimites[portee]) return false;
    // The last target has nowhere to go, so it is refused; no undo is saved for a duplicate.
    if (cible + 1 >= kLimites[portee])
    {
        flashMessage("DUP ?");
        return false;
    }
    const int t = piste();
    if (portee == kNote || portee == kPage)
        proc.editeMotif(
            [&](seq::Pattern& p)
            {
                auto& steps = p.tracks[(size_t)t].steps;
                // The target's n steps are copied onto the next n: note 5 copies step 5 to step 6,
                // and page 1 copies steps 16..31 onto 32..47.
                const int n = portee == kNote ? 1 : 16, de = cible * n;
                for (int i = 0; i < n; ++i)
                    steps[(size_t)(de + n + i)] = steps[(size_t)(de + i)];
                return true;
            });
    else if (portee == kPiste)
    {
        std::array<float, kNumCells> cellules{};
        int machine = 0;
        valeursPiste(cible, cellules, machine);
        poseValeursPiste(cible + 1, cellules, machine);
        proc.vue.uiTrack = cible + 1; // the copy becomes the current track
    }
    else
        proc.setPatternAt(cible + 1, proc.motifStocke(cible));
    if (portee == kPage) modes.shownPage = cible + 1;
    flashMessage("DUP " + nomPortee(portee));
    return true;
}

bool PlaqueEditor::effacer(int portee, int cible)
{
    if (portee < kNote || portee > kMotif || cible < 0 || cible >= kLimites[portee]) return false;
    auto& a = pressePapiers.annulation;
    // True only when the saved undo is for this same scope and target and has not yet been used.
    const bool memeCible = !a.utilisee && a.portee == portee && a.cible == cible;
    // A clear repeated on the same target undoes it. Clearing step 5 saves an undo, a second clear
    // restores it and marks it used, and a third clear saves and clears again.
    if (memeCible && a.effacement)
    {
        remetAnnulation();
        flashMessage("UNDO " + nomPortee(portee));
        return true;
    }
    // Right after a paste there, the clear still clears; the copy from before the paste stays, so
    // a second clear brings back what the target held before both.
    const bool apresCollage = memeCible && a.collage;
    if (!apresCollage)
    {
        gardeAnnulation(portee, cible);
        a.collage = false;
    }
    a.effacement = true;
    const int t = portee == kPiste ? cible : piste();
    if (portee == kMotif)
    {
        // Only the steps are reset, so every track of pattern cible keeps its other fields.
        auto vide = proc.motifStocke(cible);
        for (auto& track : vide.tracks)
            track.steps.fill(seq::Step{});
        proc.setPatternAt(cible, vide);
    }
    else
        proc.editeMotif(
            [&](seq::Pattern& p)
            {
                auto& steps = p.tracks[(size_t)t].steps;
                if (portee == kNote)
                {
                    // A note clear removes the step's locks and transpose lock but leaves its
                    // other fields.
                    steps[(size_t)cible].lockCount = 0;
                    steps[(size_t)cible].trnOn = false;
                    steps[(size_t)cible].trn = 0;
                }
                else if (portee == kPage)
                    std::fill(steps.begin() + cible * 16, steps.begin() + cible * 16 + 16, seq::Step{});
                else
                    steps.fill(seq::Step{});
                return true;
            });
    if (apresCollage)
        flashMessage("CLR " + (portee == kNote ? juce::String("NOTE LK") : nomPortee(portee)) +
                     "\nAGAIN: UNDO");
    else
        flashMessage(portee == kNote ? juce::String("CLEAR NOTE LK") : "CLEAR " + nomPortee(portee));
    return true;
}

std::pair<int, int> PlaqueEditor::porteeDuControle(const Control* c) const
{
    if (c == nullptr) return {-1, -1};
    const juce::String n = c->name;
    if (n.startsWith("track")) return {kPiste, n.getTrailingIntValue() - 1};
    if (n.startsWith("ledScale")) return {kPage, n.getTrailingIntValue() - 1};
    if (n == "scaleSetup") return {kPage, modes.shownPage};
    // Outside the track and scale controls, the mode picks the scope: bank view gives pattern, the
    // scale page gives page, and anything else gives note.
    const int portee = modes.bankView >= 0 ? kMotif : modes.scalePage ? kPage : kNote;
    if (!n.startsWith("step")) return {portee, -1};
    const int key = n.getTrailingIntValue() - 1;
    // In bank view, step 3 of bank 1 gives pattern 1 * 16 + 2 = 18.
    if (portee == kMotif) return {portee, modes.bankView * 16 + key};
    if (portee == kPage) return {portee, modes.shownPage};
    // With the arp knobs shown or the song extra view, a step key has no note target.
    if (proc.vue.arpKnobs.load() || modes.songExtra) return {portee, -1};
    return {portee, modes.shownPage * 16 + key};
}

bool PlaqueEditor::effaceVerrousSous(const Control* c)
{
    const juce::String n = c != nullptr ? c->name : "";
    const int knob = n.startsWith("data") ? slotFixe(n) : -1;
    if (knob >= 0 && knob < 8)
    {
        if (modes.heldStep < 0)
        {
            flashMessage("NO STEP");
            return false;
        }
        if (proc.vue.transpKnobs.load())
        {
            // Only the first knob clears a transpose lock; the other knobs do nothing here.
            if (knob != 0) return false;
            proc.editeSteps(piste(), pasChoisis(),
                            [](seq::Step& s)
                            {
                                s.trnOn = false;
                                s.trn = 0;
                            });
            flashMessage("CLR TRN LK");
            return true;
        }
        // The cell is the shown parameter page, clamped to 0..6, times 8 plus the knob: page 2 and
        // knob 3 give cell 19, flashed as "CLR LK D".
        const int cell = juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + knob;
        const uint64_t choisis = pasChoisis();
        // Bit s of the 64-bit mask selects step s.
        for (int s = 0; s < seq::kMaxSteps; ++s)
            if ((choisis >> s) & 1u) proc.retireVerrouPas(piste(), s, cell);
        flashMessage("CLR LK " + juce::String::charToString((juce::juce_wchar)('A' + knob)));
        return true;
    }
    const auto [portee, cible] = porteeDuControle(c);
    if (portee < 0 || cible < 0)
    {
        flashMessage("NO TARGET");
        return false;
    }
    auto sansVerrous = [](seq::Step& s) { s.lockCount = 0; };
    if (portee == kMotif)
    {
        auto motif = proc.motifStocke(cible);
        for (auto& track : motif.tracks)
            std::for_each(track.steps.begin(), track.steps.end(), sansVerrous);
        proc.setPatternAt(cible, motif);
        flashMessage("CLR LK " + ParamIds::patternLabel(cible));
        return true;
    }
    const int t = portee == kPiste ? cible : piste();
    // The start and count depend on the scope: page 2 clears steps 32..47, note target 5 clears
    // only step 5, and track scope clears the whole track.
    const int de = portee == kPage ? cible * 16 : portee == kNote ? cible : 0;
    const int nombre = portee == kPage ? 16 : portee == kNote ? 1 : seq::kMaxSteps;
    proc.editeMotif(
        [&](seq::Pattern& p)
        {
            auto& steps = p.tracks[(size_t)t].steps;
            std::for_each(steps.begin() + de, steps.begin() + de + nombre, sansVerrous);
            return true;
        });
    flashMessage(portee == kPiste  ? "CLR LK T" + juce::String(cible + 1)
                 : portee == kPage ? "CLR LK P" + juce::String(cible + 1)
                                   : "CLR LK S" + juce::String(cible + 1));
    return true;
}

std::pair<int, int> PlaqueEditor::porteeDeFonction() const
{
    // FUNCTION with COPY, PASTE or CLEAR: the held step, else the shown page on the scale page,
    // else the pattern.
    if (modes.heldStep >= 0) return {kNote, modes.heldStep};
    if (modes.scalePage) return {kPage, modes.shownPage};
    return {kMotif, proc.vue.currentPattern.load()};
}

bool PlaqueEditor::commandeEdition(char quoi, std::pair<int, int> portee, bool clavier)
{
    const auto [p, cible] = portee;
    if (p < 0 || cible < 0)
    {
        flashMessage("NO TARGET");
        return false;
    }
    // 'c' copies, 'v' pastes and any other letter clears.
    const bool fait = quoi == 'c' ? copier(p, cible) : quoi == 'v' ? coller(p, cible) : effacer(p, cible);
    // From the keyboard, the 1-based target is appended to the mode message.
    if (fait && clavier) flashMessage(modes.message + " " + juce::String(cible + 1));
    rafraichir();
    return fait;
}

} // namespace ulvex::ui::plaque
