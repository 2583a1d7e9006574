#pragma once

#include "processor/etat/StateXml.h"
#include "sequencer/Pattern.h"

#include <juce_core/juce_core.h>

namespace ulvex
{

// The shortest text that reads back as exactly this float.
juce::String reelCourt(float valeur);

// A step's locks as one attribute: "cible:valeur[:ref]" per lock, separated by spaces, the ref left
// out at its default. Thousands of locks cost one attribute each instead of one element each.
juce::String ecritVerrous(const seq::Step& pas);
// Adds the listed locks to a step; a token it cannot read is reported and skipped.
void litVerrous(const juce::String& texte, seq::Step& pas, const StateReport& report = {});

} // namespace ulvex
