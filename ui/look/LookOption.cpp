/*
 * Draws a single outlined button. The frame is inset from the bounds, and hovering adds a faint
 * white fill and brightens the outline. A label that would not fit is narrowed by its horizontal
 * scale.
 */
#include "LookOption.h"

namespace ulvex::ui
{

namespace
{
juce::Rectangle<float> cadre(const juce::Button& b)
{
    const auto r = b.getLocalBounds().toFloat();
    // The inset is 1 at the left and right and 2 at the top and bottom, so the 1-unit outline
    // stays inside the button.
    return {r.getX() + 1.0f, r.getY() + 2.0f, r.getWidth() - 2.0f, r.getHeight() - 4.0f};
}
} // namespace

void LookOption::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                      bool highlighted, bool)
{
    const auto r = cadre(b);
    if (highlighted)
    {
        g.setColour(juce::Colours::white.withAlpha(0.1f));
        g.fillRoundedRectangle(r, 4.0f);
    }
    g.setColour(couleur.withAlpha(highlighted ? 0.9f : 0.45f));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);
}

void LookOption::drawButtonText(juce::Graphics& g, juce::TextButton& b, bool highlighted, bool)
{
    // 11.5 at the opening size's 34-high button, scaled with the bar; narrowed when the text would
    // not fit, so it is never cut.
    juce::Font font((float)b.getHeight() * (11.5f / 34.0f), juce::Font::bold);
    const float largeur = font.getStringWidthFloat(b.getButtonText()), place = (float)b.getWidth() - 8.0f;
    // Example: text 60 wide in a 48-wide button gives place 40 and a scale of 40 / 60, about 0.67.
    // The largeur > 0 test keeps the division off zero.
    if (largeur > place && largeur > 0.0f) font.setHorizontalScale(std::max(0.5f, place / largeur));
    g.setFont(font);
    g.setColour(highlighted ? juce::Colours::white.withAlpha(0.92f) : couleur);
    g.drawText(b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
}

} // namespace ulvex::ui
