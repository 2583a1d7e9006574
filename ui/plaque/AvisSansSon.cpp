/*
 * Draws the no-audio notice as a rounded black pill with an accent border and fitted text.
 * Releasing the mouse on it asks the standalone host to open its options menu.
 */
#include "AvisSansSon.h"

#include "pelmar/autonome/HoteStandalone.h"
#include "ui/look/Palette.h"

namespace ulvex::ui::plaque
{

AvisSansSon::AvisSansSon()
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTooltip(kTexte);
}

void AvisSansSon::paint(juce::Graphics& g)
{
    const auto zone = getLocalBounds().toFloat().reduced(1.0f);
    const float rayon = zone.getHeight() * 0.25f;
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.fillRoundedRectangle(zone, rayon);
    g.setColour(kAccent);
    g.drawRoundedRectangle(zone, rayon, 1.5f);
    g.setFont(juce::Font(zone.getHeight() * 0.55f, juce::Font::bold));
    // The text is inset sideways by the corner radius, kept on one line and never squeezed below
    // full width.
    g.drawFittedText(kTexte, getLocalBounds().reduced((int)rayon, 0), juce::Justification::centred, 1, 1.0f);
}

void AvisSansSon::mouseUp(const juce::MouseEvent& e)
{
    const auto& hote = pelmar::hoteStandalone();
    // Acts only when the release is inside the notice and the host supplies ouvrirOptions.
    if (getLocalBounds().contains(e.getPosition()) && hote.ouvrirOptions) hote.ouvrirOptions(this);
}

} // namespace ulvex::ui::plaque
