#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ulvex::ui::projet
{

// The project window's colours: a dark and a light set of the same roles.
struct Palette
{
    juce::Colour fond, panneau, texte, pale, accent, ligne, selection, texteSelection;
};

const Palette& palette(bool sombre);

} // namespace ulvex::ui::projet
