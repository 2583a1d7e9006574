#pragma once

#include "pelmar/concurrence/SpscQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <functional>
#include <memory>

namespace ulvex
{

// The standalone's MIDI input through JACK: a client "ULVEX MIDI" of its own with one port,
// "midi_in", joined to the server's physical MIDI sources. The framework's JACK device has no MIDI,
// and many JACK machines have no ALSA sequencer. The JACK library is loaded when present, so the
// program still starts where it is not. JACK's thread only queues what arrives; a thread of ours
// hands it on (the framework's MIDI collector takes a lock), as a MIDI device's thread would.
class EntreeMidiJack
{
public:
    using Livraison = std::function<void(const juce::MidiMessage&)>;

    // Opens the client on the running server; nothing when there is none (ouverte() says so).
    explicit EntreeMidiJack(Livraison livraison, const char* nomClient = "ULVEX MIDI");
    ~EntreeMidiJack();

    bool ouverte() const;
    // The port's full name ("ULVEX MIDI:midi_in"), empty when closed.
    juce::String nomDuPort() const;
    // Messages lost because the queue was full (a flood faster than the hand-off).
    int perdus() const;

    struct Etat;

private:
    std::unique_ptr<Etat> etat;
};

// Keeps a JACK MIDI input open exactly while the device manager plays through JACK.
class MidiJackSelonAppareil : private juce::ChangeListener
{
public:
    MidiJackSelonAppareil(juce::AudioDeviceManager& appareils, EntreeMidiJack::Livraison livraison);
    ~MidiJackSelonAppareil() override;
    const EntreeMidiJack* entree() const { return midi.get(); }

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { suit(); }
    void suit();
    juce::AudioDeviceManager& appareils;
    EntreeMidiJack::Livraison livraison;
    std::unique_ptr<EntreeMidiJack> midi;
};

} // namespace ulvex
