/*
 * Packs a step's visible mark into 16 bits and draws that mark over a step key. pack clamps the
 * ratchet to 1-15 and the condition to 31 so that each fits its bit field. unpack brings back only
 * mute, accent, ratchet and condition. dessiner paints the parts of these that the step holds.
 */
#include "Marques.h"

namespace ulvex::ui::marques
{

uint16_t pack(const seq::Step& s)
{
    // A ratchet of 0 counts as 1, so an empty step packs to kVide. Example: accent, ratch 3 and
    // cond 2 give 2 | 12 | 128 = 142.
    const int ratch = juce::jlimit(1, 15, s.ratch == 0 ? 1 : (int)s.ratch);
    return (uint16_t)((s.mute ? 1 : 0) | (s.accent ? 2 : 0) | (ratch << 2) |
                      (juce::jmin(31, (int)s.cond) << 6));
}

seq::Step unpack(uint16_t mark)
{
    seq::Step s;
    s.mute = (mark & 1) != 0;
    s.accent = (mark & 2) != 0;
    // A mark of 0 unpacks to ratch 0, which dessiner also draws as a single hit.
    s.ratch = (uint8_t)((mark >> 2) & 15);
    s.cond = (uint8_t)((mark >> 6) & 31);
    return s;
}

juce::Colour encre(bool dark)
{
    return dark ? juce::Colour(0xFFEBEBEB) : juce::Colour(0xFF26282C);
}

void dessiner(juce::Graphics& g, juce::Rectangle<float> r, const seq::Step& s, juce::Colour accent,
              juce::Colour text)
{
    if (s.mute)
    {
        g.setColour(juce::Colour(0xFFA0A0A0).withAlpha(0.35f));
        g.fillRoundedRectangle(r.reduced(1.0f), 5.0f);
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(r.reduced(3.0f).toNearestInt());
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        // Diagonal lines every 8 px, starting one key height to the left so that the lower left
        // corner is covered too; the clip keeps them 3 px inside the key.
        for (float x = r.getX() - r.getHeight(); x < r.getRight(); x += 8.0f)
            g.drawLine(x, r.getBottom(), x + r.getHeight(), r.getY(), 1.0f);
    }
    if (s.accent)
    {
        g.setColour(accent);
        g.fillRect(r.getX() + 4.0f, r.getY() + 1.5f, r.getWidth() - 8.0f, 3.0f);
    }
    // Ratchets of 2 to 4 are drawn as one dot per hit, placed right to left from the bottom right
    // corner; 5 and above are written as a count, such as x6.
    const int ratch = s.ratch == 0 ? 1 : s.ratch;
    if (ratch > 1)
    {
        g.setColour(text);
        if (ratch <= 4)
            for (int i = 0; i < ratch; ++i)
                g.fillRect(r.getRight() - 10.0f - 7.0f * (float)i, r.getBottom() - 12.0f, 4.0f, 4.0f);
        else
        {
            g.setFont(juce::Font(10.0f, juce::Font::bold));
            g.drawText("x" + juce::String(ratch),
                       juce::Rectangle<float>(r.getRight() - 26.0f, r.getBottom() - 16.0f, 22.0f, 12.0f),
                       juce::Justification::centredRight, false);
        }
    }
    if (s.cond != 0)
    {
        juce::String name = seq::conditionName(s.cond);
        // Three negated condition names are shortened before they are drawn.
        if (name == "NOT FILL") name = "!FILL";
        if (name == "NOT PRE") name = "!PRE";
        if (name == "NOT 1ST") name = "!1ST";
        // At the top of the key, below the accent bar: the printed step number owns the bottom left.
        g.setColour(text);
        g.setFont(juce::Font(11.0f, juce::Font::bold));
        g.drawText(name, juce::Rectangle<float>(r.getX() + 4.0f, r.getY() + 6.0f, r.getWidth() - 8.0f, 12.0f),
                   juce::Justification::centred, false);
    }
}

} // namespace ulvex::ui::marques
