#pragma once

#include "processor/apprentissage/LiensMidi.h"
#include "processor/profils/ProfilMidi.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace ulvex
{

// The MIDI profiles: named sets of learn bindings kept in the "MidiProfiles" folder (two built
// in), saved from and loaded into MIDI learn, and loaded by themselves when their device appears.
class ProfilsMidi
{
public:
    // What the profiles read from and give to MIDI learn, and how they tell the faceplate.
    struct Branchements
    {
        std::function<LiensMidi()> liensActuels;
        std::function<void(const juce::XmlElement&)> appliqueLiens;
        std::function<void(const juce::String&)> statut;
    };
    explicit ProfilsMidi(Branchements b) : branchements(std::move(b)) {}

    static juce::File dossier();
    // The connected MIDI input devices (any thread; the one lock the instrument takes).
    static void annonceAppareils(const juce::StringArray& names);
    static juce::StringArray appareils();

    std::vector<ProfilMidi> liste() const;
    bool charge(const juce::String& name);
    // Under a file name of the folder, never a built-in profile's; the device is the first
    // connected one when none is given.
    bool sauve(const juce::String& name, const juce::String& device);
    // Into the folder's ".corbeille"; the built-in profiles stay.
    bool supprime(const juce::String& name);
    const juce::String& courant() const { return profilCourant; }
    void poseCourant(const juce::String& name) { profilCourant = name; }
    // A device that appeared since the last call loads the first profile naming it.
    void service();

private:
    juce::File fichier(const juce::String& name) const;

    Branchements branchements;
    juce::String profilCourant, appareilsConnus;
};

} // namespace ulvex
