/*
 * Draws the main page: a tempo readout, transport boxes, the bank and pattern block, a status or
 * machine line and a level column on the left, and a 4x2 grid of knob cells on the right for the
 * current track. pagePrincipale draws the grid lines and then calls each part in turn. Each cell
 * takes its knob's label, value and lock marks from the processor, and valeurCellule lets a held
 * step's lock override the shown value. The file also defines entete, centre and droite, the text
 * helpers the other pages use.
 */
#include "Pages.h"
#include "TexteEcran.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui
{

using namespace lcd;

namespace
{
// Degrees-to-radians factor, used to turn the knob sweep into pot angles.
constexpr float kDegre = 0.017453292f;

constexpr int kTempoX = 1, kColonneNiveauX = 30;

// Maps 0..1 onto a 270-degree sweep: 0 gives -225 degrees, 0.5 gives -90 (straight up) and 1 gives
// 45. Values above 1 clamp to 1, and any negative value gives the same angle as 0.
float angleDe(float v)
{
    if (v < 0.0f) return -225.0f * kDegre;
    return ((std::min(v, 1.0f) - 0.5f) * 270.0f - 90.0f) * kDegre;
}

// Splits the clamped tempo into whole and tenth: 128.46 gives 128 and 5. The second jlimit keeps a
// tenth that rounds up to 10, as from 127.96, at 9 instead of showing two digits.
void tempo(Ecran& e, float bpm)
{
    const float t = juce::jlimit(0.0f, 999.0f, bpm);
    int whole = (int)std::floor(t);
    int tenth = (int)std::lround((t - (float)whole) * 10.0f);
    tenth = juce::jlimit(0, 9, tenth);
    // Left of the level column (x 30) and above the transport boxes (y 15); the tenth goes when the
    // text size leaves it no room.
    const int w = e.texte(kTempoX, 2, juce::String(whole), kPlein, 2);
    // The decimal's width depends on whether the screen is recorded as vectors or drawn as raster
    // text, so the room test matches what will actually be painted.
    const int decimal = e.enregistre ? e.largeurVecteur(2, 1) : Ecran::largeurRaster(2, 1);
    if (kTempoX + w + 1 + decimal < kColonneNiveauX)
        e.texte(kTempoX + w + 1, 8, "." + juce::String(tenth), kPlein, 1);
}

// Four small outlined boxes sit along y 15 at x 2, 8, 14 and 20. Under the last one goes a
// right-pointing triangle with rows 1, 2, 3, 2 and 1 pixels wide while running, or a dim 5x5
// square when stopped.
void transport(Ecran& e, bool running)
{
    for (int x = 2; x <= 20; x += 6)
        e.cadre(x, 15, 5, 3, kPale);
    if (running)
    {
        static constexpr int widths[5] = {1, 2, 3, 2, 1};
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < widths[r]; ++k)
                e.pose(20 + k, 20 + r, kPlein);
    }
    else
        e.rect(20, 20, 5, 5, kPale);
}

// Patterns count 16 per bank, so index 18 shows BANK B and PATT 3. A star marks a pattern that has
// any parameter lock or machine lock.
void blocMotif(Ecran& e, const Contexte& c)
{
    const int index = c.p.vue.currentPattern.load();
    e.rect(1, 32, 46, 14, kPlein);
    e.texte(3, 34, "BANK " + juce::String::charToString((juce::juce_wchar)('A' + index / 16)), kFond);
    const bool locks = !c.motif.lockMask.none() || c.motif.machineMask != 0;
    e.texte(3, 40, "PATT " + juce::String(index % 16 + 1) + (locks ? "*" : ""), kFond);
}

// Shows the track's family and machine name, with a leading star when the pattern locks this
// track's machine. For an effect machine, the family slot shows its source track as T plus its
// number from 1, or -- when it has none. The name shown is the part after its first hyphen.
void ligneMachine(Ecran& e, const Contexte& c)
{
    const int t = c.track;
    const int index = MachineRegistry::effective(c.p.machineChoice(t));
    const auto& record = MachineRegistry::get(index);
    juce::String famille = MachineRegistry::familyName((int)record.family);
    if (record.family == MachineFamily::FX)
    {
        const int src = c.p.getKit().sourceDe(t);
        famille = src >= 0 ? "T" + juce::String(src + 1) : juce::String("--");
    }
    const auto nom = texteEcranSur(record.name.fromFirstOccurrenceOf("-", false, false));
    const bool locked = (c.motif.machineMask >> t) & 1;
    e.rect(1, 54, 46, 9, kPlein);
    e.texte(3, 56,
            (locked ? "*" : "") + famille + juce::String(juce::CharPointer_UTF8(" \xe2\x80\xba ")) + nom,
            kFond);
}

// The value a knob shows: its own, or the held step's lock on it.
float valeurCellule(const Contexte& c, int k, float own, bool& lockedByStep)
{
    lockedByStep = false;
    const auto& m = c.modes;
    // No step lock applies unless a step is held, uiMode is negative, and the knobs show neither
    // arpeggiator nor transposition settings.
    if (m.heldStep < 0 || c.p.vue.uiMode.load() >= 0 || c.p.vue.arpKnobs.load() || c.p.vue.transpKnobs.load())
        return own;
    const auto& s =
        c.motif.tracks[(size_t)c.track].steps[(size_t)juce::jlimit(0, seq::kMaxSteps - 1, m.heldStep)];
    // Locks are keyed by page times 8 plus knob, so knob 3 on page 2 reads slot 19.
    const auto* lock = s.lockFor(juce::jlimit(0, 6, c.p.vue.uiPage.load()) * 8 + k);
    if (lock == nullptr) return own;
    lockedByStep = true;
    // Selectors and absolute locks show the locked value as is. A relative lock shifts the knob's
    // own value by the lock's value minus its reference: own 0.5, lock 0.6 and ref 64 give 0.5 +
    // 0.6 - 0.504 = 0.596, clamped to 0..1.
    if (c.p.knobIsSelector(k) || !lock->isRelative()) return lock->valeur;
    return juce::jlimit(0.0f, 1.0f, own + lock->valeur - (float)lock->ref / 127.0f);
}

// Draws three bars of 7 dots, each covering a third of the value. For v 0.5, the first bar is full
// (f 1), the second is half full (f 0.5, fill 7) and the third is empty. Gaps between dots fill up
// to fill, and a partly filled bar gets ticks above and below its end.
void jauges(Ecran& e, int x0, int y0, float v)
{
    for (int i = 0; i < 3; ++i)
    {
        const int y = y0 + 14 + 3 * i;
        const float f = juce::jlimit(0.0f, 1.0f, 3.0f * v - (float)i);
        const int fill = (int)std::lround(13.0f * f);
        for (int j = 0; j < 7; ++j)
        {
            e.pose(x0 + 3 + 2 * j, y, kPlein);
            if (fill > 2 * j && j < 6) e.pose(x0 + 4 + 2 * j, y, kPlein);
        }
        if (f > 0.0f && f < 1.0f)
        {
            e.pose(x0 + 3 + fill, y - 1, kPlein);
            e.pose(x0 + 3 + fill, y + 1, kPlein);
        }
    }
}

// A fixed glyph, drawn for knobs whose frequency law is neither 0 nor 1.
void icone(Ecran& e, int x0, int y0)
{
    e.cadre(x0 + 3, y0 + 12, 14, 10, kPlein);
    for (int dx : {5, 7, 12, 14})
        e.pose(x0 + dx, y0 + 14, kPlein);
    e.traitH(x0 + 9, y0 + 14, 4, kPlein);
}

// Cell k sits in 20-pixel columns from x 47, with knobs 0-3 on top and 4-7 below. An inverted
// label means the parameter is locked in the pattern, or, on the transposition knobs 0 and 1, that
// their value text is not 0.
void cellule(Ecran& e, const Contexte& c, int k)
{
    auto& p = c.p;
    const int x0 = 47 + 20 * (k % 4), y0 = k < 4 ? 0 : 32;
    e.traitH(x0 + 1, y0 + 10, 19, kPale, 2);
    if (p.knobEmpty(k))
    {
        centre(e, "--", x0, x0 + 20, y0 + 3, kPale);
        return;
    }
    const auto id = p.knobParamId(k);
    auto* param = id.isEmpty() ? nullptr : p.parameters().getParameter(id);
    const bool transp = p.vue.transpKnobs.load(), arp = p.vue.arpKnobs.load();
    const auto label = p.knobLabel(k).toUpperCase().substring(0, 4);
    bool inverse = false;
    if (transp)
        inverse = k <= 1 && p.motifKnobText(k) != "0";
    else if (param != nullptr)
        inverse = c.motif.lockMask.test(p.slotDeParam(id));
    if (inverse)
    {
        e.rect(x0 + 1, y0 + 2, 19, 7, kPlein);
        centre(e, label, x0 + 1, x0 + 20, y0 + 3, kFond);
    }
    else
        centre(e, label, x0, x0 + 20, y0 + 3, kPlein);

    // own stays -1 when nothing supplies a value, and angleDe draws that like 0.
    float own = -1.0f;
    if (transp)
        own = k <= 1 ? p.motifKnobValue(k) : -1.0f;
    else if (arp)
        own = p.arpKnobValue(k);
    else if (param != nullptr)
        own = param->getValue();
    bool lockedByStep = false;
    const float v = valeurCellule(c, k, own, lockedByStep);
    const bool selector = p.knobIsSelector(k);
    const int law = p.knobFreqLaw(k);
    // Law 1 draws bars, any other non-zero law draws the icon, and law 0 draws a pot unless the
    // knob is a selector. A selector shows only text, placed higher in the cell.
    if (law == 1)
        jauges(e, x0, y0, v);
    else if (law != 0)
        icone(e, x0, y0);
    else if (!selector)
        e.potard(x0 + 10, y0 + 21, angleDe(v), kPlein, true);

    juce::String text = p.knobValueText(k, v).substring(0, 4);
    // Arpeggiator knob 7 is drawn as a large switch, filled when its text is ON.
    if (arp && k == 7)
    {
        const bool on = text == "ON";
        if (on)
            e.rect(x0 + 1, 45, 18, 15, kPlein);
        else
            e.cadre(x0 + 1, 45, 18, 15, kPlein);
        centre(e, text, x0 + 1, x0 + 19, 50, on ? kFond : kPlein);
    }
    else
    {
        const auto& held =
            c.motif.tracks[(size_t)c.track].steps[(size_t)juce::jlimit(0, 63, c.modes.heldStep)];
        bool boxed = lockedByStep;
        // On the transposition page, knob 0 shows the held step's own signed transposition when
        // that step has one, boxed like a step lock.
        if (transp && k == 0 && c.modes.heldStep >= 0 && held.trnOn)
        {
            boxed = true;
            text = (held.trn > 0 ? "+" : "") + juce::String(held.trn);
        }
        const int ty = y0 + (selector ? 19 : 25);
        if (boxed)
        {
            e.rect(x0 + 1, y0 + 24, 18, 7, kPlein);
            centre(e, text, x0 + 1, x0 + 19, y0 + 25, kFond);
        }
        else
            centre(e, text, x0, x0 + 20, ty, kPlein);
    }
    const int learnSlot = k; // the eight data knobs are the first learn slots
    // A dim dot marks a knob with a learned controller; a negative entry means none is learned.
    if (p.vue.learnControllers[(size_t)learnSlot].load() >= 0) e.pose(x0 + 18, y0 + 11, kPale);
}
} // namespace

void entete(Ecran& e, const juce::String& titre)
{
    e.rect(1, 1, 126, 7, kPlein);
    e.texte(2, 2, titre, kFond);
}

// The start x centres the text by its raster width; the span and kCentre are also passed on to
// texteDans.
void centre(Ecran& e, const juce::String& text, int a, int b, int y, uint8_t ink, int size)
{
    const int w = Ecran::largeurRaster(text.length(), size);
    e.texteDans(a + (b - a - w) / 2, y, text, ink, a, b - a, kCentre, size);
}

void droite(Ecran& e, const juce::String& text, int b, int y, uint8_t ink)
{
    const int w = Ecran::largeurRaster(text.length(), 1);
    e.texteDans(b - w, y, text, ink, 0, b, kDroite, 1);
}

// Grid lines come first, then the left column. The status may take up to two 11-character lines,
// and the machine line is drawn only when it takes fewer than two.
void pagePrincipale(Ecran& e, const Contexte& c)
{
    for (int x : {47, 67, 87, 107})
        e.traitV(x, 1, 62, kPale, 2);
    e.traitH(47, 32, 80, kPale, 2);
    tempo(e, c.p.tempoAffiche());
    transport(e, c.p.getSequencer().running.load());
    blocMotif(e, c);
    // A status too long for its line takes the machine's line below it while it shows.
    const auto statut = texteStatut(c);
    const auto lignes = lignesStatut(statut.texte, 11);
    for (int i = 0; i < lignes.size(); ++i)
        e.texte(2, 48 + 8 * i, lignes[i], statut.pale ? kPale : kPlein);
    if (lignes.size() < 2) ligneMachine(e, c);
    const auto levId = ParamIds::lev(c.track);
    auto* lev = c.p.parameters().getParameter(levId);
    // The level's plain value is divided by 127 for the column; a missing parameter shows 0.
    const float raw = lev != nullptr ? lev->convertFrom0to1(lev->getValue()) : 0.0f;
    colonneNiveau(e, c.motif.lockMask.test(c.p.slotDeParam(levId)), raw / 127.0f);
    for (int k = 0; k < 8; ++k)
        cellule(e, c, k);
}

} // namespace ulvex::ui
