/*
 * Loads the embedded bold typeface once into a function-local static and returns it at a fixed
 * height of 13.7.
 */
#include "Palette.h"

#include "BinaryData.h"

namespace ulvex::ui
{

juce::Font fonteTitreBaie()
{
    static juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor(
        BinaryData::liberationsans700_ttf, BinaryData::liberationsans700_ttfSize);
    return juce::Font(face).withHeight(13.7f);
}

} // namespace ulvex::ui
