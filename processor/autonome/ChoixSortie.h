#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ulvex
{

// Where the standalone plays when nothing was chosen yet, or when what was chosen cannot open: a
// running JACK (or PipeWire-JACK) server first, then ALSA's default output, then any other ALSA
// output. Returns "TYPE: device" for the output opened, empty when none would open.
juce::String choisitSortieAudio(juce::AudioDeviceManager& appareils);

// Whether the device manager has an output open that plays at least one channel.
bool sortieOuverte(juce::AudioDeviceManager& appareils);

} // namespace ulvex
