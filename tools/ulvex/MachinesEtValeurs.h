#pragma once

#include <juce_core/juce_core.h>

namespace ulvex
{
class UlvexAudioProcessor;
}

namespace ulvex::cli
{

// --machines NAME,NAME,... (tracks 1.., "-" keeps one) and --set IDENTIFIER=NUMBER, as render and
// state save take them. Checked before anything is written: empty, or the one-line error.
juce::String verifieMachinesEtValeurs(const juce::StringArray& machines, const juce::StringArray& valeurs);

// The machines on their tracks (each with its own knob defaults), then the values over them:
// empty, or the one-line error of an unknown parameter.
juce::String appliqueMachinesEtValeurs(UlvexAudioProcessor& processor, const juce::StringArray& machines,
                                       const juce::StringArray& valeurs);

} // namespace ulvex::cli
