/*
 * Draws the menu-like pages and chooses which page fills the screen each frame. construitEcran
 * clears and frames the screen, then picks in priority order: the song pages, the sample page for
 * a drum machine, the sound browser, the global menu, and otherwise the main page. The scale or
 * tempo page then replaces the main page when its flag is set.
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
// Rows are 14 pixels apart from y 13 and cut to 22 characters. The selected row is filled; the
// others are outlined in dim ink.
void lignesMenu(Ecran& e, const juce::StringArray& rows, int selected)
{
    for (int i = 0; i < rows.size(); ++i)
    {
        const int y = 13 + 14 * i;
        const auto text = rows[i].substring(0, 22);
        if (i == selected)
        {
            e.rect(2, y, 124, 11, kPlein);
            e.texte(6, y + 3, text, kFond);
        }
        else
        {
            e.cadre(2, y, 124, 11, kPale);
            e.texte(6, y + 3, text, kPlein);
        }
    }
}
} // namespace

void pageGlobale(Ecran& e, const Contexte& c)
{
    entete(e, "GLOBAL T" + juce::String(c.track + 1));
    const auto machine = MachineRegistry::get(MachineRegistry::effective(c.p.machineChoice(c.track))).name;
    lignesMenu(e, {"MACHINE " + texteEcranSur(machine), "ASSIGN", "OUTPUT"},
               juce::jlimit(0, 2, c.modes.globalRow));
    centre(e, "CLICK OR ENTER", 0, 128, 58, kPale);
}

void pageEchelle(Ecran& e, const Contexte& c)
{
    const auto& t = c.motif.tracks[(size_t)c.track];
    entete(e, "SCALE T" + juce::String(c.track + 1));
    lignesMenu(e,
               {"LENGTH " + juce::String(t.longueur),
                "SPEED  " + juce::String(t.vitesse > 6 ? "1X" : seq::speedLabel(t.vitesse)),
                "DIR    " + juce::String(t.sens > 3 ? "FWD" : seq::directionName(t.sens))},
               juce::jlimit(0, 2, c.modes.scaleRow));
    centre(e, "CLICK AND DRAG", 0, 128, 58, kPale);
}

void pageTempo(Ecran& e, const Contexte& c)
{
    entete(e, "TEMPO");
    auto* bpm = c.p.parameters().getParameter(ParamIds::seqBpm);
    // Shows 120 when the tempo parameter is missing, with one decimal at text size 3.
    const float value = bpm != nullptr ? bpm->convertFrom0to1(bpm->getValue()) : 120.0f;
    centre(e, juce::String(value, 1), 0, 128, 20, kPlein, 3);
    centre(e, "BPM", 0, 128, 41, kPale);
    centre(e, "DRAG OR WHEEL  FN X10", 0, 128, 58, kPale);
}

void construitEcran(Ecran& e, const Contexte& c)
{
    e.efface();
    e.txt = c.txt;
    e.cadre(0, 0, 128, 64, kPlein);
    const auto& m = c.modes;
    if (m.songView)
    {
        if (m.songExtra)
            pageChansonExtra(e, c);
        else
            pageChanson(e, c);
        return;
    }
    // The sample page applies only when the track's effective machine has id dp_bbox; otherwise
    // its flag is ignored and the later checks decide.
    const bool drums =
        MachineRegistry::get(MachineRegistry::effective(c.p.machineChoice(c.track))).id == "dp_bbox";
    if (m.samplePage && drums)
    {
        pageEchantillon(e, c);
        return;
    }
    if (m.soundPage)
    {
        pageSon(e, c);
        return;
    }
    if (m.globalMenu)
    {
        pageGlobale(e, c);
        return;
    }
    // The main page is drawn before the scale or tempo check. For those pages the screen is then
    // wiped and its frame and text size restored, so they start from a blank screen.
    pagePrincipale(e, c);
    if (m.scalePage || m.tempoPage)
    {
        e.efface();
        e.txt = c.txt;
        e.cadre(0, 0, 128, 64, kPlein);
        if (m.scalePage)
            pageEchelle(e, c);
        else
            pageTempo(e, c);
    }
}

} // namespace ulvex::ui
