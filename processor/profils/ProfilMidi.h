#pragma once

#include <juce_core/juce_core.h>

namespace ulvex
{

// A MIDI profile as listed: a saved set of learn bindings for one controller device.
struct ProfilMidi
{
    juce::String nom;
    juce::String appareil; // a device whose name contains this loads the profile; empty: never
    bool usine = false;
};

// The two profiles every installation has.
struct ProfilUsine
{
    const char* nom;
    const char* appareil;
    int premierCc; // knobs A..H on this controller and the seven after it
};
inline constexpr ProfilUsine kProfilsUsine[] = {{"LPD8 (knobs CC 1-8)", "LPD8", 1},
                                                {"MPK218 (knobs CC 70-77)", "MPK218", 70}};

// The built-in profile a name stands for, letter case and spaces aside; null for none.
const ProfilUsine* profilUsine(const juce::String& name);

} // namespace ulvex
