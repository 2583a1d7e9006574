/*
 * Turns mouse input on the panel editor into edits. mouseDown converts the position to panel units
 * and routes it in a fixed priority: the top bar (pattern and preset menus, window dragging), the
 * context menu, the random/clear legend, the reload button, the LCD screen, the scale LEDs, the
 * knobs and the keys. Knob drags run commenceGlisse, continueGlisse and finitGlisse in that order
 * and share the glisse record. Screen drags start in clicEcran, which sets glisseEcranMode, and
 * continue in glisseEcran. mouseUp closes whichever gesture is open, and each handler that changes
 * something ends with rafraichir so the snapshot copy and the drawing follow.
 */
#include "PlaqueEditor.h"

#include "Vivant.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
// Turns a name such as "data3" into a zero-based knob index (2); any name not starting with "data"
// gives -1.
int indexData(const Control& c)
{
    const juce::String n = c.name;
    return n.startsWith("data") ? n.getTrailingIntValue() - 1 : -1;
}

// Maps an LCD row to one of three menu rows, each 11 rows tall and 14 apart: 13–23 gives 0, 27–37
// gives 1 and 41–51 gives 2. Rows in the gaps or outside give -1.
int rangeeMenu(int y)
{
    for (int r = 0; r < 3; ++r)
        if (y >= 13 + 14 * r && y <= 23 + 14 * r) return r;
    return -1;
}

constexpr int kSlotJamaisVerrouille = 342; // the kit level belongs to no pattern
} // namespace

// Maps a panel point to a cell of the 128×64 LCD grid inside the "display" control, shrunk by 4
// units on each side, or to {-1, -1} outside it. The control must exist, since it is dereferenced.
// With an inner width of 400 units, a point 100 units in gives column 32. The clamps keep the
// right and bottom edges, which would compute 128 and 64, inside the grid.
juce::Point<int> PlaqueEditor::celluleEcran(juce::Point<float> panel)
{
    const auto* d = trouveControle("display");
    const auto area =
        juce::Rectangle<float>((float)d->x, (float)d->y, (float)d->w, (float)d->h).reduced(4.0f);
    if (!area.contains(panel)) return {-1, -1};
    return {juce::jlimit(0, 127, (int)((panel.x - area.getX()) * 128.0f / area.getWidth())),
            juce::jlimit(0, 63, (int)((panel.y - area.getY()) * 64.0f / area.getHeight()))};
}

int PlaqueEditor::rangeeChansonSous(juce::Point<int> cell) const
{
    if (!modes.songView || modes.songExtra || cell.y < 12) return -1;
    const int line = (cell.y - 12) / 7;
    const int row = modes.songScroll + line;
    return line <= 6 && row < proc.getSong().count ? row : -1;
}

// On the transpose page the data knobs read the motif knob values, and on the arpeggiator page
// they read the arpeggiator's; transpose is checked first. Any other knob reads its parameter, or
// 0 when it has none.
float PlaqueEditor::valeurDuBouton(const Control& c) const
{
    const int k = indexData(c);
    if (k >= 0 && proc.vue.transpKnobs.load()) return proc.motifKnobValue(k);
    if (k >= 0 && proc.vue.arpKnobs.load()) return proc.arpKnobValue(k);
    const auto* p = paramDuBouton(c);
    return p != nullptr ? p->getValue() : 0.0f;
}

// "level" is the current track's level, "master" is the kit level, and a data knob is the
// parameter its slot names. An empty slot or any other control has no parameter.
juce::RangedAudioParameter* PlaqueEditor::paramDuBouton(const Control& c) const
{
    const juce::String n = c.name;
    if (n == "level") return proc.parameters().getParameter(ParamIds::lev(piste()));
    if (n == "master") return proc.parameters().getParameter(ParamIds::kitLev);
    const int k = indexData(c);
    if (k < 0 || proc.knobEmpty(k)) return nullptr;
    return proc.parameters().getParameter(proc.knobParamId(k));
}

void PlaqueEditor::mouseDown(const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // In the top bar the pattern and preset names open their menus. Anywhere else on the bar
    // starts moving the top-level window, but only when controlesFenetre is set.
    if (e.y < barH)
    {
        if (patternName.getBounds().contains(e.getPosition()))
        {
            ouvreMenu(construitMenuMotif(), [this](int id) { actionMotif(id); });
            return;
        }
        if (presetName.getBounds().contains(e.getPosition()))
        {
            ouvreMenu(construitMenuPresets(), [this](int id) { actionPresets(id); });
            return;
        }
        if (controlesFenetre != nullptr)
            if (auto* window = getTopLevelComponent()) deplaceFenetre.startDraggingComponent(window, e);
        return;
    }
    const auto panel = toPanel(e.position);
    // Cleared on each press below the bar, so a screen drag mode from an earlier press cannot
    // drive this gesture.
    glisseEcranMode = GlisseEcran::rien;
    if (e.mods.isPopupMenu())
    {
        menuSousPointeur(panel);
        return;
    }
    if (legendeRandom().contains(panel))
    {
        clearMode = !clearMode;
        flashMessage(clearMode ? "MODE CLEAR" : "MODE RANDOM");
        rafraichir();
        return;
    }
    if (juce::Rectangle<float>((float)kReload.x, (float)kReload.y, (float)kReload.w, (float)kReload.h)
            .contains(panel))
    {
        reloadPresse = true; // shown pressed until the release
        rechargePreset();
        rafraichir();
        return;
    }
    // A press inside the screen goes to clicEcran and never reaches the controls under it.
    const auto cell = celluleEcran(panel);
    if (cell.x >= 0)
    {
        clicEcran(cell, e);
        rafraichir();
        return;
    }
    const auto* c = hitTout(panel);
    if (c == nullptr) return;
    const juce::String n = c->name;
    // Scale LEDs choose the step page only outside the bank view. In the bank view they fall
    // through to the kind checks below and are ignored.
    if (c->kind == kLed && n.startsWith("ledScale") && modes.bankView < 0)
    {
        choisitPage(n.getTrailingIntValue() - 1);
        rafraichir();
        return;
    }
    if (c->kind == kKnob)
    {
        commenceGlisse(*c, e, panel);
        rafraichir();
        return;
    }
    if (c->kind != kKey && c->kind != kFlatKey) return;
    // A shift-click counts as FUNCTION through fonctionClic, which fonction() reads.
    modes.fonctionClic = e.mods.isShiftDown();
    modes.commande = e.mods.isCommandDown();
    clePressee = c;
    // Step keys map to a step of the shown page: page 2 with "step5" gives 2·16 + 4 = 36.
    if (n.startsWith("step"))
        stepMouseDown(juce::jlimit(0, 3, modes.shownPage) * 16 + n.getTrailingIntValue() - 1);
    else
    {
        pressKey(*c);
        // Step, fill and track keys keep the shift-click FUNCTION until mouseUp; every other key
        // drops it once pressKey has acted.
        if (n != "fill" && !n.startsWith("track")) modes.fonctionClic = false;
    }
    rafraichir();
}

void PlaqueEditor::mouseDrag(const juce::MouseEvent& e)
{
    // A drag that began in the top bar only moves the window.
    if (e.mouseDownPosition.y < (float)barH)
    {
        if (controlesFenetre != nullptr)
            if (auto* window = getTopLevelComponent()) deplaceFenetre.dragComponent(window, e, nullptr);
        return;
    }
    const auto panel = toPanel(e.position);
    // Priority order: a knob drag, then a screen drag, then a drag from a held step key in the
    // single-step view outside the sample page.
    if (glisse.knob != nullptr)
        continueGlisse(e, panel);
    else if (glisseEcranMode != GlisseEcran::rien)
        glisseEcran(celluleEcran(panel), e);
    else if (clePressee != nullptr && juce::String(clePressee->name).startsWith("step") &&
             modes.pasPresse >= 0 && vuePasSimple() && !modes.samplePage)
    {
        const auto start = toPanel(e.mouseDownPosition);
        const float dx = panel.x - start.x, dy = panel.y - start.y;
        const int t = piste();
        // Once a vertical move passes 4 units and outweighs the horizontal one, the gesture
        // becomes note entry. It stays note entry (glisseNotePas is set) even if the drag turns
        // sideways. Painting, once begun, rules note entry out.
        if (modes.peintPas < 0 &&
            (modes.glisseNotePas >= 0 || (std::abs(dy) > 4.0f && std::abs(dy) > std::abs(dx))))
        {
            // Note entry by dragging: a semitone per 8 panel units.
            modes.glisseNotePas = modes.pasPresse;
            // The note is measured from the drag start: 20 units up from note 60 gives 62, clamped
            // to 0–127.
            const int note = juce::jlimit(0, 127, modes.glisseNoteDepart + (int)((start.y - panel.y) / 8.0f));
            // Writes only when the note changes or the step is off, so moves within the same
            // semitone do not retrigger the audition.
            if (note != pisteCopie().steps[(size_t)modes.pasPresse].note ||
                !pisteCopie().steps[(size_t)modes.pasPresse].on)
            {
                // After the edit the local copy is refreshed, so the next drag event compares
                // against the new note.
                proc.glisseNote(t, modes.pasPresse, note);
                *copie = *proc.getSequencer().snapshot();
                audition(note);
                const auto text =
                    "STEP " + juce::String(modes.pasPresse + 1) + " " + noteLabel(proc, t, note);
                // Texts longer than 11 characters fall back to the shorter "S<step> <note>" form.
                flashMessage(text.length() > 11
                                 ? "S" + juce::String(modes.pasPresse + 1) + " " + noteLabel(proc, t, note)
                                 : text);
            }
        }
        else if (modes.glisseNotePas < 0 && modes.layerView == 0 && modes.trigSelect == 0)
        {
            // Painting needs no note drag under way, the plain layer and no trig cut selected.
            const auto* over = hit(panel);
            if (over != nullptr && juce::String(over->name).startsWith("step"))
            {
                const int step = juce::jlimit(0, 3, modes.shownPage) * 16 +
                                 juce::String(over->name).getTrailingIntValue() - 1;
                if (modes.peintPas < 0 && step != modes.pasPresse)
                {
                    // Painting: the pressed step toggles once, every key entered takes its state.
                    modes.peintPas = modes.pasPresse;
                    modes.peintEtat = !pisteCopie().steps[(size_t)modes.pasPresse].on;
                    proc.poseTrig(t, uint64_t{1} << modes.pasPresse, modes.peintEtat);
                }
                // Only keys whose state differs from peintEtat are written, so passing back over
                // painted keys changes nothing.
                if (modes.peintPas >= 0 && pisteCopie().steps[(size_t)step].on != modes.peintEtat)
                    proc.poseTrig(t, uint64_t{1} << step, modes.peintEtat);
                *copie = *proc.getSequencer().snapshot();
            }
        }
    }
    rafraichir();
}

// Closes the open gesture: a knob drag ends its host gestures, a step key is released through
// stepMouseUp, fill stops filling and a track key silences its audition. The modifier flags and
// the reload press are cleared on every release.
void PlaqueEditor::mouseUp(const juce::MouseEvent& e)
{
    if (glisse.knob != nullptr) finitGlisse();
    glisseEcranMode = GlisseEcran::rien;
    if (clePressee != nullptr)
    {
        const juce::String n = clePressee->name;
        if (n.startsWith("step") && modes.pasPresse >= 0)
            stepMouseUp(modes.pasPresse);
        else if (n == "fill")
            proc.getSequencer().fill = false;
        else if (n.startsWith("track"))
            arreteAudition();
        clePressee = nullptr;
    }
    modes.fonctionClic = false;
    modes.commande = false;
    reloadPresse = false;
    juce::ignoreUnused(e);
    rafraichir();
}

void PlaqueEditor::mouseDoubleClick(const juce::MouseEvent& e)
{
    const auto* c = hit(toPanel(e.position));
    // Only knobs with a host parameter reset. On the arpeggiator and transpose pages the data
    // knobs act on other values, so a double-click does nothing there.
    if (c == nullptr || c->kind != kKnob || proc.vue.arpKnobs.load() || proc.vue.transpKnobs.load()) return;
    if (auto* p = paramDuBouton(*c))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost(p->getDefaultValue());
        p->endChangeGesture();
    }
    rafraichir();
}

void PlaqueEditor::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto cell = celluleEcran(toPanel(e.position));
    if (cell.x < 0) return;
    // The wheel acts only over the screen, and only on the scale, tempo, sample, sound and song
    // pages.
    if (!(modes.scalePage || modes.tempoPage || modes.samplePage || modes.soundPage || modes.songView))
        return;
    if (modes.songView && !modes.songExtra)
    {
        // The field under the pointer becomes the selected one.
        const int line = (cell.y - 12) / 7;
        const int row = modes.songScroll + line;
        const int column = colonneSousX(cell.x);
        // Uses the same geometry as rangeeChansonSous; a pointer off every field keeps the current
        // selection.
        if (cell.y >= 12 && line <= 6 && row < proc.getSong().count && column >= 0)
        {
            modes.songRow = row;
            modes.songColumn = column;
        }
    }
    // Wheel motion accumulates in roue at 10 per unit of deltaY, inverted when reversed. Each
    // whole unit is one step and the remainder carries over: deltaY 0.25 gives 2.5, so two steps
    // with 0.5 kept.
    roue += (wheel.isReversed ? -wheel.deltaY : wheel.deltaY) / 0.5f * 5.0f;
    while (std::abs(roue) >= 1.0f)
    {
        const bool up = roue > 0.0f;
        roue += up ? -1.0f : 1.0f;
        // The sample page steps through samples, and the sound page moves its list with up giving
        // -1. The song view nudges the selected field. The scale and tempo pages take arrow keys.
        if (modes.samplePage)
            sampleSon(up ? 1 : -1);
        else if (modes.soundPage)
            pasSon(up ? -1 : 1);
        else if (modes.songView)
        {
            // In the song's extra view the steps are used up without effect.
            if (!modes.songExtra) songCran(modes.songRow, modes.songColumn, up ? 1 : -1);
        }
        else
            toucheFleche(up ? "up" : "down");
    }
    rafraichir();
}

bool PlaqueEditor::clicEcran(juce::Point<int> cell, const juce::MouseEvent& e)
{
    // Records the press height and resets the step count so glisseEcran measures from this press.
    // A true result means the click was taken.
    glisseEcranY = toPanel(e.position).y;
    glisseEcranPas = 0;
    if (modes.samplePage)
    {
        // On the sample page the top-right cells act as the up arrow. The strips at the left and
        // right edges of rows 43–54 step to the previous or next sample, and the rest starts a
        // drag through the samples.
        if (cell.y < 8 && cell.x >= 64)
            toucheFleche("up");
        else if (cell.y >= 43 && cell.y <= 54 && cell.x < 16)
            sampleSon(-1);
        else if (cell.y >= 43 && cell.y <= 54 && cell.x >= 112)
            sampleSon(1);
        else
            glisseEcranMode = GlisseEcran::echantillon;
        return true;
    }
    if (modes.scalePage || modes.globalMenu)
    {
        // A global menu click picks the row and enters it at once; a scale click picks the row and
        // starts a drag that changes its value.
        const int row = rangeeMenu(cell.y);
        if (row < 0) return false;
        if (modes.globalMenu)
        {
            modes.globalRow = row;
            toucheEnter("enter");
        }
        else
        {
            modes.scaleRow = row;
            glisseEcranMode = GlisseEcran::echelle;
        }
        return true;
    }
    if (modes.tempoPage)
    {
        glisseEcranMode = GlisseEcran::echelle;
        return true;
    }
    if (modes.songView) return clicChanson(cell, e);
    if (modes.soundPage)
    {
        if (cell.y < 9)
            chargeSourceSon(sourceSon + 1);
        else if (const int line = (cell.y - 10) / 8;
                 line >= 0 && line < 5 && modes.soundScroll + line < (int)entreesSon.size())
            choisitSon(modes.soundScroll + line);
        return true;
    }
    // The main page.
    const bool drums =
        MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(piste()))).id == "dp_bbox";
    // Only on a track whose machine id is "dp_bbox" does the bottom-left area open the sample
    // page.
    if (drums && cell.x >= 1 && cell.x <= 46 && cell.y >= 54 && cell.y <= 62)
    {
        modes.samplePage = true;
        return true;
    }
    // The top-left area starts a tempo drag from the rounded displayed tempo.
    if (cell.x < 30 && cell.y < 14)
    {
        glisseEcranMode = GlisseEcran::tempo;
        glisseTempoDepart = std::round(proc.tempoAffiche());
        return true;
    }
    if (cell.x >= 47)
    {
        // The knob cells act as the knobs.
        const int k = juce::jlimit(0, 3, (cell.x - 47) / 20) + (cell.y >= 32 ? 4 : 0);
        // Four columns 20 cells wide start at x 47, and the lower half adds 4: cell (90, 40) gives
        // column 2, knob 6, control "data7".
        if (const auto* knob = trouveControle(("data" + juce::String(k + 1)).toRawUTF8()))
            commenceGlisse(*knob, e, toPanel(e.position));
        return true;
    }
    return false;
}

void PlaqueEditor::glisseEcran(juce::Point<int>, const juce::MouseEvent& e)
{
    // The cell is unused; only the vertical distance from the press counts, and rising gives
    // positive rows.
    const float y = toPanel(e.position).y;
    // Panel units to LCD rows: the screen's 64 rows span 206 units.
    const float rows = (glisseEcranY - y) * 64.0f / 206.0f;
    if (glisseEcranMode == GlisseEcran::tempo)
    {
        // One BPM per two rows, counted from the tempo read at the press.
        changeTempo(glisseTempoDepart + std::round(rows / 2.0f));
        return;
    }
    if (glisseEcranMode == GlisseEcran::chanson || glisseEcranMode == GlisseEcran::bpmChanson)
    {
        glisseChanson(rows, e.mods.isAltDown());
        return;
    }
    // Other modes move one step per 12 rows for samples and one per 6 otherwise. glisseEcranPas
    // counts the steps already sent, so each event sends only the difference, in either direction.
    // For example, 20 rows up in scale mode gives 3 units, sent as three up arrows.
    const int per = glisseEcranMode == GlisseEcran::echantillon ? 12 : 6;
    const int units = (int)(rows / (float)per);
    while (glisseEcranPas != units)
    {
        const bool up = units > glisseEcranPas;
        glisseEcranPas += up ? 1 : -1;
        if (glisseEcranMode == GlisseEcran::echantillon)
            sampleSon(up ? 1 : -1);
        else
            toucheFleche(up ? "up" : "down");
    }
}

void PlaqueEditor::commenceGlisse(const Control& c, const juce::MouseEvent& e, juce::Point<float> panel)
{
    // Every press starts from an empty record, so nothing from the last drag remains.
    glisse = Glisse{};
    const int k = indexData(c);
    const bool pageMotif = proc.vue.arpKnobs.load() || proc.vue.transpKnobs.load();
    auto* param = paramDuBouton(c);
    // A command-click on a knob whose parameter has a pattern slot, other than the kit level, adds
    // a pattern lock for it or reports that it already has one. No drag follows any command-click.
    if (e.mods.isCommandDown() && param != nullptr && !pageMotif)
    {
        const int slot = proc.slotDeParam(param->paramID);
        if (slot >= 0 && slot != kSlotJamaisVerrouille)
        {
            // Data knobs are named by the first four letters of their label, other controls by the
            // first six.
            const auto label = k >= 0 ? proc.knobLabel(k).toUpperCase().substring(0, 4)
                                      : juce::String(c.label).substring(0, 6);
            const bool already = proc.verrouMotif(slot);
            if (!already) proc.poseVerrouMotif(slot, true);
            flashMessage((already ? "PLK " : "+PLK ") + label);
        }
        return;
    }
    glisse.knob = &c;
    glisse.startY = panel.y;
    glisse.startValue = valeurDuBouton(c);
    glisse.param = param;
    const int mode = proc.vue.uiMode.load();
    // A data knob with a held step, outside the assign and output modes, edits the step's lock
    // rather than the parameter, so no host gesture is begun for it.
    const bool lockDeStep = k >= 0 && modes.heldStep >= 0 && mode < 0;
    // Editing across tracks needs a data knob outside those cases, plus the all-tracks flag, shift
    // or FUNCTION.
    glisse.toutes = k >= 0 && !pageMotif && mode < 0 && !lockDeStep &&
                    (proc.vue.toutesPistes.load() || e.mods.isShiftDown() || fonction());
    if (glisse.toutes)
    {
        const int t = piste(), page = juce::jlimit(0, 6, proc.vue.uiPage.load());
        const int machine = MachineRegistry::effective(proc.machineChoice(t));
        for (int other = 0; other < kNumTracks; ++other)
        {
            // On page 0 only tracks running the same effective machine follow; on other pages
            // every track that has the parameter does. Each track joins masque by its bit and
            // starts its own gesture from its own value.
            if (page == 0 && MachineRegistry::effective(proc.machineChoice(other)) != machine) continue;
            auto* p = proc.parameters().getParameter(ParamIds::pageParamId(other, page, k));
            if (p == nullptr) continue;
            glisse.params[(size_t)other] = p;
            glisse.departs[(size_t)other] = p->getValue();
            glisse.masque |= 1 << other;
            p->beginChangeGesture();
        }
        // The snapshot from before the drag is kept so locks can be shifted from it.
        glisse.depart = proc.getSequencer().snapshot();
        const int n = __builtin_popcount((unsigned)glisse.masque);
        flashMessage(page == 0 ? "ALL " + juce::String(n) + " SAME" : juce::String("ALL TRACKS"));
        if (fonction()) metFonctionAZero();
        return;
    }
    if (param != nullptr && !pageMotif && !lockDeStep) param->beginChangeGesture();
}

void PlaqueEditor::continueGlisse(const juce::MouseEvent& e, juce::Point<float> panel)
{
    // The value follows the height from the press: 250 units span the whole range, or 1000 with
    // Alt, so 50 units up from 0.4 gives 0.6. More than 2 units of motion marks the drag as moved.
    const float dy = glisse.startY - panel.y;
    if (std::abs(dy) > 2.0f) glisse.moved = true;
    const float v =
        juce::jlimit(0.0f, 1.0f, glisse.startValue + dy / (e.mods.isAltDown() ? 1000.0f : 250.0f));
    const auto& c = *glisse.knob;
    const int k = indexData(c);
    const int t = piste();
    const int mode = proc.vue.uiMode.load();
    // Cases are taken in order: the level knob in the song view, the transpose page, the
    // arpeggiator page, a held step's lock, all tracks, then the plain parameter.
    if (modes.songView && juce::String(c.name) == "level")
    {
        songDepuisValeur(v);
        return;
    }
    if (k >= 0 && proc.vue.transpKnobs.load())
    {
        // Knob 1 on the transpose page, with a held step whose transpose is on, sets the selected
        // steps' transpose lock. The value maps to -36..36, so 0.5 gives 0. It waits for motion so
        // a plain click leaves the lock alone.
        if (k == 0 && modes.heldStep >= 0 && pisteCopie().steps[(size_t)modes.heldStep].trnOn)
        {
            if (!glisse.moved) return;
            const int lock = juce::jlimit(-36, 36, (int)std::lround(72.0f * v) - 36);
            proc.editeSteps(t, pasChoisis(),
                            [lock](seq::Step& s)
                            {
                                s.trnOn = true;
                                s.trn = (int8_t)lock;
                            });
        }
        else
            proc.setMotifKnob(k, v);
        return;
    }
    if (k >= 0 && proc.vue.arpKnobs.load())
    {
        proc.setArpKnob(k, v);
        return;
    }
    if (k >= 0 && modes.heldStep >= 0 && mode < 0)
    {
        // Only a moved drag writes the lock; an unmoved click toggles it in finitGlisse instead.
        if (glisse.moved) poseLock(k, v);
        return;
    }
    if (glisse.toutes)
    {
        // Each track gets its own start value plus the same offset, and the locks are shifted from
        // the snapshot taken at the press, so repeated events never add up.
        const float amount = v - glisse.startValue;
        for (int other = 0; other < kNumTracks; ++other)
            if (auto* p = glisse.params[(size_t)other])
                p->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, glisse.departs[(size_t)other] + amount));
        const int page = juce::jlimit(0, 6, proc.vue.uiPage.load());
        if (glisse.depart != nullptr)
            proc.decaleVerrousDepuis(*glisse.depart, page * 8 + k, glisse.masque, amount);
        return;
    }
    if (glisse.param == nullptr) return;
    glisse.param->setValueNotifyingHost(v);
    // The touched parameter is numbered page·8 + knob, so knob index 3 on page 2 gives 19.
    if (k >= 0 && mode < 0) proc.markParameterTouched(t, juce::jlimit(0, 6, proc.vue.uiPage.load()) * 8 + k);
}

void PlaqueEditor::finitGlisse()
{
    // Requires an open knob drag. Gestures end under the same conditions that began them in
    // commenceGlisse.
    const auto& c = *glisse.knob;
    const int k = indexData(c);
    const int mode = proc.vue.uiMode.load();
    const bool pageMotif = proc.vue.arpKnobs.load() || proc.vue.transpKnobs.load();
    if (glisse.toutes)
    {
        for (auto* p : glisse.params)
            if (p != nullptr) p->endChangeGesture();
    }
    else if (glisse.param != nullptr && !pageMotif && !(k >= 0 && modes.heldStep >= 0 && mode < 0))
        glisse.param->endChangeGesture();
    // A click without motion on a data knob toggles the held step's lock (on the transpose page
    // only for knob 1). On the arpeggiator page, knob 8 switches the arpeggiator instead.
    if (!glisse.moved && k >= 0)
    {
        if (modes.heldStep >= 0 && mode < 0 && !proc.vue.arpKnobs.load() &&
            (!proc.vue.transpKnobs.load() || k == 0))
            basculeLock(k);
        else if (proc.vue.arpKnobs.load() && k == 7)
            flashMessage(proc.toggleArp() ? "ARP ON" : "ARP OFF");
    }
    // Clearing the record tells mouseDrag and mouseUp that no knob drag is open.
    glisse = Glisse{};
}

} // namespace ulvex::ui::plaque
