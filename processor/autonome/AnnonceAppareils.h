#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ulvex
{

// In the standalone application no host says which MIDI devices are there: every two seconds the
// names of the connected MIDI inputs are announced, so a controller's profile loads by itself.
class AnnonceAppareils : private juce::Timer
{
public:
    AnnonceAppareils();
    ~AnnonceAppareils() override;

private:
    void timerCallback() override;
};

} // namespace ulvex
