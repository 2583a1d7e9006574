#pragma once

#include "sequencer/Pattern.h"

#include <juce_graphics/juce_graphics.h>

namespace ulvex::ui::marques
{

// A step's mark in 16 bits: bit 0 mute, bit 1 accent, bits 2-5 ratchets, bits 6-10 condition.
// kVide (ratch 1, nothing else) draws nothing.
constexpr uint16_t kVide = 4;
uint16_t pack(const seq::Step& s);
seq::Step unpack(uint16_t mark);

// The ink of the marks on a theme's keys: light on the dark keys, dark on the grey theme's pale ones.
juce::Colour encre(bool dark);

// Draws a step's mark over its key: mute hatching, accent bar, ratchet dots or count, condition.
void dessiner(juce::Graphics& g, juce::Rectangle<float> r, const seq::Step& s, juce::Colour accent,
              juce::Colour text);

} // namespace ulvex::ui::marques
