#pragma once

#include <juce_core/juce_core.h>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui
{

// Upper case; letters, digits and "<>/-+:.%* " kept, anything else becomes "-".
juce::String texteEcranSur(const juce::String& text);
// "C4" for 60, "C-1" for 0.
juce::String noteName(int note);
// The sound name a note plays on a DP-DRUMS track (filtered), else the note name.
juce::String noteLabel(const InterfacePlaque& p, int track, int note);
// Zero-padded to two digits.
juce::String deuxChiffres(int v);

} // namespace ulvex::ui
