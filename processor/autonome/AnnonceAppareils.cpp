/*
 * Polls the names of the MIDI inputs, once at construction and then every 2000 ms, and passes each
 * full list to ProfilsMidi::annonceAppareils.
 */
#include "AnnonceAppareils.h"

#include "processor/profils/ProfilsMidi.h"

namespace ulvex
{

AnnonceAppareils::AnnonceAppareils()
{
    timerCallback();
    startTimer(2000);
}

AnnonceAppareils::~AnnonceAppareils()
{
    stopTimer();
}

void AnnonceAppareils::timerCallback()
{
    juce::StringArray names;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        names.add(device.name);
    ProfilsMidi::annonceAppareils(names);
}

} // namespace ulvex
