/*
 * Draws the sample page, which shows a drum track's bank, a waveform and the name and note of the
 * chosen sound, and the sound browser, a scrolling list of five entries from the editor's sound
 * list. Both read only the processor and the faceplate modes from the context.
 */
#include "Pages.h"
#include "TexteEcran.h"

#include "engine/machines/Banques.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui
{

using namespace lcd;

void pageEchantillon(Ecran& e, const Contexte& c)
{
    auto& p = c.p;
    const auto& m = c.modes;
    const int t = c.track;
    juce::String titre = "SAMPLE T" + juce::String(t + 1);
    // The title names the held step when at most one step is selected, and otherwise the count: 3
    // selected steps give SAMPLE T1 3S.
    const int selected = juce::countNumberOfBits((juce::uint64)m.selectedSteps);
    if (m.heldStep >= 0 && selected <= 1)
        titre << " S" << (m.heldStep + 1);
    else if (selected > 1)
        titre << " " << selected << "S";
    entete(e, titre);

    // A missing bank shows the requested name followed by ?, and the page says the track plays ROM
    // instead.
    const bool missing = p.banqueManquante(t);
    const auto bank = p.banqueDe(t);
    const auto requested = texteEcranSur(p.requestedBankName(t)).substring(0, 8);
    if (missing)
        droite(e, requested + " ?", 126, 2, kFond);
    else
    {
        // Without a bank, the ROM name is looked up to get the position shown.
        const int index = p.indexBanque(bank != nullptr ? bank->name : juce::String("ROM"));
        droite(e,
               texteEcranSur(bank != nullptr ? bank->name : juce::String("ROM")).substring(0, 8) + " " +
                   juce::String(index + 1) + "/" + juce::String((int)p.banques().size()),
               126, 2, kFond);
    }
    e.cadre(1, 9, 126, 32, kPale);
    if (missing)
    {
        centre(e, "MISSING BANK", 0, 128, 18, kPlein);
        centre(e, "PLAYS ROM", 0, 128, 27, kPale);
    }
    const int count = bank != nullptr ? (int)bank->sounds.size() : 0;
    if (count == 0)
    {
        centre(e, "EMPTY", 0, 128, 46, kPlein);
        return;
    }
    // The sound index is clamped to the bank, so a stale selection still shows a sound.
    const int sound = juce::jlimit(0, count - 1, m.sampleSound);
    const auto& s = bank->sounds[(size_t)sound];
    if (!missing)
    {
        const int n = juce::jmax(0, s.length);
        // The peak starts just above zero, so a silent sound does not divide by zero.
        float peak = 1e-6f;
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(s.samples[i]));
        // 122 columns each take an even share of the samples, at least one: with 61 samples, each
        // sample spans two columns. Each column draws a line from its maximum to its minimum
        // around y 25, scaled so the peak reaches 14 pixels; lo and hi start at 0, so every line
        // includes the centre.
        for (int k = 0; k < 122; ++k)
        {
            const int from = (int)((int64_t)n * k / 122);
            const int to = juce::jmin(n, juce::jmax((int)((int64_t)n * (k + 1) / 122), from + 1));
            float lo = 0.0f, hi = 0.0f;
            for (int i = from; i < to; ++i)
            {
                lo = std::min(lo, s.samples[i]);
                hi = std::max(hi, s.samples[i]);
            }
            const int top = 25 - (int)std::lround(14.0f * hi / peak);
            const int bottom = 25 - (int)std::lround(14.0f * lo / peak);
            for (int y = top; y <= bottom; ++y)
                e.pose(3 + k, y, kPlein);
        }
    }
    const auto name = texteEcranSur(s.name).substring(0, 25);
    // Names under 10 characters use size 2; longer ones use size 1 and are cut to 25 characters.
    if (name.length() < 10)
        centre(e, name, 0, 128, 44, kPlein, 2);
    else
        centre(e, name, 0, 128, 47, kPlein, 1);
    e.texte(3, 44, "<", kPlein, 2);
    e.texte(119, 44, ">", kPlein, 2);
    // The note is the held step's note, or 48 plus the sound index when no step is held.
    const int note = m.heldStep >= 0
                         ? c.motif.tracks[(size_t)t].steps[(size_t)juce::jlimit(0, 63, m.heldStep)].note
                         : 48 + sound;
    e.texte(3, 57, noteName(note), kPale);
    centre(e, "<> SOUND", 0, 128, 57, kPale);
    droite(e, deuxChiffres(sound + 1) + "/" + deuxChiffres(count), 125, 57, kPale);
}

void pageSon(Ecran& e, const Contexte& c)
{
    const auto& m = c.modes;
    const int count = m.soundEntries.size();
    entete(e, "T" + juce::String(c.track + 1) + " " + texteEcranSur(m.soundSource));
    droite(e,
           (m.soundSelected >= 0 ? juce::String(m.soundSelected + 1) : juce::String("--")) + "/" +
               juce::String(count),
           126, 2, kFond);
    if (count == 0)
    {
        centre(e, "(EMPTY)", 0, 128, 30, kPale);
        return;
    }
    // Beyond 5 entries, a scrollbar takes the right edge and narrows the highlight.
    const bool scrollBar = count > 5;
    for (int line = 0; line < 5; ++line)
    {
        const int index = m.soundScroll + line;
        if (index < 0 || index >= count) break;
        const int y = 11 + 8 * line;
        const auto text = texteEcranSur(m.soundEntries[index]).substring(0, 29);
        if (index == m.soundSelected)
        {
            e.rect(1, y - 1, scrollBar ? 122 : 126, 7, kPlein);
            e.texte(3, y, text, kFond);
        }
        else
            e.texte(3, y, text, kPlein);
    }
    if (scrollBar)
    {
        e.cadre(124, 10, 3, 40, kPale);
        int thumb = 200 / count;
        if (thumb < 4) thumb = 3;
        // The thumb's position scales the clamped scroll over the 40-pixel track: 10 entries,
        // scroll 5 and thumb 20 give y 30.
        const int y = 10 + (40 - thumb) * juce::jlimit(0, count - 5, m.soundScroll) / (count - 5);
        e.rect(124, y, 3, thumb, kPlein);
    }
    centre(e, "ENTER KEEP  EXIT UNDO  FN:SRC", 0, 128, 58, kPale);
}

} // namespace ulvex::ui
