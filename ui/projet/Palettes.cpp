/*
 * Returns one of two function-local static palettes, each built once on first use. The dark set
 * reuses the shared look colours, while the light set gives its own colours in the order of
 * Palette's fields.
 */
#include "Palettes.h"

#include "ui/look/Palette.h"

namespace ulvex::ui::projet
{

const Palette& palette(bool sombre)
{
    static const Palette kSombre{kFondMenu, juce::Colour(0xFF141518), kCreme, kCreme.withAlpha(0.55f),
                                 kAccent,   kCreme.withAlpha(0.25f),  kCreme, kFondMenu};
    static const Palette kClair{juce::Colour(0xFFE9E6DD), juce::Colour(0xFFDAD6CB),
                                juce::Colour(0xFF17181A), juce::Colour(0xFF17181A).withAlpha(0.55f),
                                juce::Colour(0xFFC8321F), juce::Colour(0xFF17181A).withAlpha(0.25f),
                                juce::Colour(0xFF17181A), juce::Colour(0xFFE9E6DD)};
    // The reference lives for the whole program, so components may keep a pointer to it.
    return sombre ? kSombre : kClair;
}

} // namespace ulvex::ui::projet
