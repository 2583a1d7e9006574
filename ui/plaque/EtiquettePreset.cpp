/*
 * Holds the preset name label's state and draws it. montre and setTaille store the favourite flag,
 * the text and the type size, and repaint only when a value changed. paint fills the label black
 * and, for a favourite, takes a square of room on the left for the star. It then draws the name in
 * beige at the size that tailleQuiTient finds for the width that is left.
 */
#include "EtiquettePreset.h"

#include "ui/look/LookUlvex.h"
#include "ui/look/Palette.h"

namespace ulvex::ui::plaque
{

void EtiquettePreset::montre(bool estFavori, const juce::String& nouveau)
{
    // Equal input returns early, so a refresh that repeats the same name resets neither the
    // tooltip nor the drawing.
    if (estFavori == favori && nouveau == texte) return;
    favori = estFavori;
    texte = nouveau;
    setTooltip(texte);
    repaint();
}

void EtiquettePreset::setTaille(float pixels)
{
    if (pixels == taille) return;
    taille = pixels;
    repaint();
}

float EtiquettePreset::tailleQuiTient(const juce::String& texte, float largeur, float taille)
{
    // Smaller type first (down to about three quarters, still 7 px capitals at the opening size),
    // then narrower (drawn at 80 % width at least), then the ellipsis.
    juce::Font police(taille, juce::Font::bold);
    // The font shrinks half a pixel per pass while two things hold: it is still above 72 % of the
    // starting size, and the text is still too wide even at 80 % width. Example: from 14.5 the
    // loop can go no lower than 10.0, because 10.5 is still above 10.44.
    while (police.getHeight() > taille * 0.72f && police.getStringWidthFloat(texte) * 0.8f > largeur)
        police.setHeight(police.getHeight() - 0.5f);
    return police.getHeight();
}

void EtiquettePreset::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    auto zone = getLocalBounds().toFloat().reduced(taille * 0.2f, 0.0f);
    if (favori)
    {
        const float rayon = taille * 0.42f;
        auto place = zone.removeFromLeft(rayon * 2.2f);
        LookUlvex::etoile(g, true, place.getCentre(), rayon);
    }
    g.setColour(kBeige);
    g.setFont(juce::Font(tailleQuiTient(texte, zone.getWidth(), taille), juce::Font::bold));
    // The 0.8 minimum horizontal scale matches the 0.8 that tailleQuiTient assumes, so the text is
    // squeezed first and cut with an ellipsis only after that.
    g.drawFittedText(texte, zone.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

} // namespace ulvex::ui::plaque
