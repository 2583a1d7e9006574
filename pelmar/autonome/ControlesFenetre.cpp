/*
 * Draws and handles a strip of window controls, split by x into three zones: an OPTIONS box, a
 * minimise bar and a close cross. The hovered zone is kept in survol, with -1 meaning none, and a
 * repaint happens only when it changes. A mouse release inside the bounds calls the matching host
 * callback, if one is set.
 */
#include "ControlesFenetre.h"

#include "HoteStandalone.h"

namespace pelmar
{

ControlesFenetre::ControlesFenetre()
{
    // Clicking the controls never takes keyboard focus away from the rest of the window.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

// Below 64 is the options zone, 64 to under 92 is minimise, and anything further is close. For
// example, x = 70 gives 1.
int ControlesFenetre::zoneDe(float x)
{
    if (x < 64.0f) return 0;
    return x < 92.0f ? 1 : 2;
}

void ControlesFenetre::mouseMove(const juce::MouseEvent& e)
{
    const int zone = zoneDe(e.position.x);
    if (zone == survol) return;
    survol = zone;
    repaint();
}

void ControlesFenetre::mouseExit(const juce::MouseEvent&)
{
    if (survol == -1) return;
    survol = -1;
    repaint();
}

void ControlesFenetre::mouseUp(const juce::MouseEvent& e)
{
    // A drag released outside the strip triggers nothing.
    if (!getLocalBounds().toFloat().contains(e.position)) return; // released elsewhere: nothing
    auto& hote = hoteStandalone();
    switch (zoneDe(e.position.x))
    {
    case 2:
        // Each host callback may be empty, so it is tested before the call.
        if (hote.fermerFenetre) hote.fermerFenetre();
        break;
    case 1:
        if (hote.reduireFenetre) hote.reduireFenetre();
        break;
    default:
        if (hote.ouvrirOptions) hote.ouvrirOptions(this);
        break;
    }
}

void ControlesFenetre::paint(juce::Graphics& g)
{
    const float h = (float)getHeight();
    const juce::PathStrokeType trait(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto blanc = juce::Colours::white.withAlpha(0.92f);

    const juce::Rectangle<float> boite(2.0f, 5.0f, 58.0f, h - 10.0f);
    // A hovered box gets a faint fill and a brighter outline.
    g.setColour(survol == 0 ? juce::Colours::white.withAlpha(0.1f) : juce::Colours::transparentBlack);
    g.fillRoundedRectangle(boite, 4.0f);
    g.setColour(normale.withAlpha(survol == 0 ? 0.9f : 0.45f));
    g.drawRoundedRectangle(boite, 4.0f, 1.0f);
    g.setColour(survol == 0 ? blanc : normale);
    g.setFont(juce::Font(11.5f, juce::Font::bold));
    g.drawText("OPTIONS", juce::Rectangle<int>(2, 5, 58, (int)h - 10), juce::Justification::centred, true);

    juce::Path reduire;
    // The minimise bar is a 10-pixel line just below the middle.
    reduire.startNewSubPath(73.0f, h / 2.0f + 3.0f);
    reduire.lineTo(83.0f, h / 2.0f + 3.0f);
    g.setColour(survol == 1 ? blanc : normale);
    g.strokePath(reduire, trait);

    juce::Path croix;
    // Two crossing strokes form the close cross, 9 pixels square around the middle.
    croix.startNewSubPath(101.5f, h / 2.0f - 4.5f);
    croix.lineTo(110.5f, h / 2.0f + 4.5f);
    croix.startNewSubPath(110.5f, h / 2.0f - 4.5f);
    croix.lineTo(101.5f, h / 2.0f + 4.5f);
    // When hovered, the close cross takes its own colour instead of white.
    g.setColour(survol == 2 ? fermetureSurvolee : normale);
    g.strokePath(croix, trait);
}

} // namespace pelmar
