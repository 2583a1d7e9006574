/*
 * Picks and opens a standalone audio output. choisitSortieAudio tries the JACK device type and
 * then ALSA, opening each listed output in turn with ouvre and stopping at the first one that
 * sortieOuverte confirms. Before that, ALSA's names are reordered by ordreAlsa so the preferred
 * ones come first.
 */
#include "ChoixSortie.h"

namespace ulvex
{

namespace
{
juce::AudioIODeviceType* typeNomme(juce::AudioDeviceManager& appareils, const juce::String& nom)
{
    for (auto* type : appareils.getAvailableDeviceTypes())
        if (type->getTypeName() == nom) return type;
    return nullptr;
}

bool ouvre(juce::AudioDeviceManager& appareils, const juce::String& type, const juce::String& sortie)
{
    // The type is switched before the setup is changed, and no input is opened. Success needs both
    // an empty error string and an open device with at least one active output channel.
    appareils.setCurrentAudioDeviceType(type, true);
    auto setup = appareils.getAudioDeviceSetup();
    setup.outputDeviceName = sortie;
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = true;
    setup.useDefaultInputChannels = true;
    return appareils.setAudioDeviceSetup(setup, true).isEmpty() && sortieOuverte(appareils);
}

// ALSA's devices, the ones that reach the desktop's sound server first.
juce::StringArray ordreAlsa(juce::StringArray noms)
{
    juce::StringArray devant;
    // Preferred names come first in the order default, pipewire, pulse, each with its sub-devices
    // such as "pulse:x". The others follow in their listed order, without duplicates: {hw:0,
    // pulse, default} gives {default, pulse, hw:0}.
    for (const char* prefere : {"default", "pipewire", "pulse"})
        for (const auto& n : noms)
            if (n.equalsIgnoreCase(prefere) || n.startsWithIgnoreCase(juce::String(prefere) + ":"))
                devant.addIfNotAlreadyThere(n);
    for (const auto& n : noms)
        devant.addIfNotAlreadyThere(n);
    return devant;
}
} // namespace

bool sortieOuverte(juce::AudioDeviceManager& appareils)
{
    auto* appareil = appareils.getCurrentAudioDevice();
    // An open device with no active output channels counts as not open.
    return appareil != nullptr && appareil->isOpen() &&
           appareil->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

juce::String choisitSortieAudio(juce::AudioDeviceManager& appareils)
{
    for (const juce::String nomType : {"JACK", "ALSA"})
    {
        auto* type = typeNomme(appareils, nomType);
        if (type == nullptr) continue;
        // Rescanned before listing, so the names are current for this call.
        type->scanForDevices();
        auto noms = type->getDeviceNames(false);
        if (nomType == "ALSA") noms = ordreAlsa(noms);
        for (const auto& nom : noms)
            if (ouvre(appareils, nomType, nom)) return nomType + ": " + nom;
    }
    // Empty when neither type is present or none of their outputs would open.
    return {};
}

} // namespace ulvex
