#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ulvex::ui::plaque
{

// The bar's preset name: the favourite star drawn as a path (the bar's font has no star glyph),
// then the name on one line, narrowed and then cut with an ellipsis when it is long; the tooltip
// always holds all of it.
class EtiquettePreset : public juce::Component, public juce::SettableTooltipClient
{
public:
    void montre(bool favori, const juce::String& texte);
    void setTaille(float pixels);
    void paint(juce::Graphics& g) override;
    // The type size the name is drawn at in a width: the given size, or smaller for a long name.
    static float tailleQuiTient(const juce::String& texte, float largeur, float taille);

    bool favori = false;
    juce::String texte;
    float taille = 14.5f;
};

} // namespace ulvex::ui::plaque
