/*
 * Draws text buttons in the current palette. A button's state from allume chooses the accent fill
 * and outline; hover alone gives a faint tint; otherwise only a dim outline is drawn.
 */
#include "LookProjet.h"

namespace ulvex::ui::projet
{

void LookProjet::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                      bool highlighted, bool down)
{
    const auto& p = *couleurs;
    const auto r = b.getLocalBounds().toFloat().reduced(0.5f);
    const bool on = allume(b, down);
    if (on || highlighted)
    {
        g.setColour(on ? p.accent.withAlpha(0.3f) : p.texte.withAlpha(0.1f));
        g.fillRoundedRectangle(r, 4.0f);
    }
    // Outline alpha: 0.1 when disabled, 0.85 when on and 0.35 otherwise.
    g.setColour((on ? p.accent : p.texte).withAlpha(!b.isEnabled() ? 0.1f : on ? 0.85f : 0.35f));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);
}

void LookProjet::drawButtonText(juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto& p = *couleurs;
    g.setFont(getTextButtonFont(b, b.getHeight()));
    // Disabled text is dimmed to 0.28 alpha.
    g.setColour(allume(b, down) ? p.accent : p.texte.withAlpha(b.isEnabled() ? 0.92f : 0.28f));
    g.drawText(b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
}

} // namespace ulvex::ui::projet
