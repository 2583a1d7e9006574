#pragma once

#include "Palettes.h"

#include "ui/look/LookUlvex.h"

namespace ulvex::ui::projet
{

// The bar's button drawing in the project window's palette, light or dark.
class LookProjet : public LookUlvex
{
public:
    const Palette* couleurs = &projet::palette(true);

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                              bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};

} // namespace ulvex::ui::projet
