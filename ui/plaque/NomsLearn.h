#pragma once

#include <juce_core/juce_core.h>

namespace ulvex::ui::plaque
{

// The short name of a control for MIDI and key links ("REC", "TRK3", "EDIT+").
juce::String nomLearn(const juce::String& control);

} // namespace ulvex::ui::plaque
