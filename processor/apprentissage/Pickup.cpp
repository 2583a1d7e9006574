/*
 * Decides whether one physical knob may move its parameter under the pickup rule, keeping the
 * knob's state in a PickupSlot. A knob that has caught its parameter passes while the parameter
 * stays where this slot last wrote it. Otherwise the knob has to come close to the value or cross
 * it.
 */
#include "Pickup.h"

#include <cmath>

namespace ulvex
{

bool pickupDecide(PickupSlot& s, const juce::String& label, float neuf, float courant, juce::String& statut)
{
    if (s.attrape)
    {
        // If the parameter drifts more than 0.02 from the value last written here, the knob lets
        // go and must catch it again.
        if (std::abs(courant - s.ecrit) > 0.02f)
            s.attrape = false; // moved by something else: catch it again
        else
        {
            s.precedent = neuf;
            s.aPrecedent = true;
            return true;
        }
    }
    const float d = neuf - courant;
    // The knob has crossed the value when the previous and new positions lie on opposite sides of
    // it (or one equals it); the sign of the product shows this.
    const bool croise = s.aPrecedent && d * (s.precedent - courant) <= 0.0f;
    s.precedent = neuf;
    s.aPrecedent = true;
    // Within 3/127: current 64/127 and new 66/127 catches, new 70/127 does not.
    if (std::abs(d) <= 3.0f / 127.0f || croise)
    {
        s.attrape = true;
        return true;
    }
    statut = label + " " + juce::String(juce::roundToInt(neuf * 127.0f)) + ">" +
             juce::String(juce::roundToInt(courant * 127.0f));
    return false;
}

} // namespace ulvex
