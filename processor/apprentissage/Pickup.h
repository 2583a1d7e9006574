#pragma once

#include <juce_core/juce_core.h>

namespace ulvex
{

// What the pickup rule remembers of one learn slot (values normalised 0..1).
struct PickupSlot
{
    bool attrape = false;    // the knob has caught the parameter and moves it
    bool aPrecedent = false; // a previous value was received
    float precedent = 0.0f;  // the previous value received
    float ecrit = 0.0f;      // the value this slot last wrote
};

// A physical knob moves its parameter only once it has caught it: when it comes within 3/127 of
// the current value, or passes through it between two messages. A parameter changed by something
// else lets the knob go. A refusal says where the knob is against the value, as "A 87>64".
bool pickupDecide(PickupSlot& slot, const juce::String& label, float neuf, float courant,
                  juce::String& statut);

} // namespace ulvex
