/*
 * Manages the MIDI profiles. Built-in profiles are built in memory from kProfilsUsine, and user
 * profiles are XML files in the MidiProfiles folder, reached through DossierPresets.
 * annonceAppareils and appareils share the connected device list under one lock, so any thread can
 * announce devices while the message thread reads them. service compares the joined list with the
 * last one seen and, when it changes, loads the first listed profile whose device text appears in
 * a connected device name. charge, sauve and supprime keep profilCourant in step and exchange
 * bindings with MIDI learn only through the Branchements callbacks.
 */
#include "processor/profils/ProfilsMidi.h"

#include "processor/etat/LectureXml.h"
#include "processor/presets/DossierPresets.h"

#include "pelmar/fichiers/EcritureSure.h"

namespace ulvex
{

namespace
{
// Drops spaces and tabs and folds case, so "lpd8(knobs cc1-8)" matches "LPD8 (knobs CC 1-8)".
juce::String sansEspaces(const juce::String& s)
{
    return s.removeCharacters(" \t").toLowerCase();
}

// The device names, shared between whoever announces them and the message thread.
juce::CriticalSection verrouAppareils;
juce::StringArray appareilsVus;
} // namespace

// The pointer points into the static kProfilsUsine array, so it stays valid for the life of the
// program.
const ProfilUsine* profilUsine(const juce::String& name)
{
    for (const auto& p : kProfilsUsine)
        if (sansEspaces(name) == sansEspaces(p.nom)) return &p;
    return nullptr;
}

juce::File ProfilsMidi::dossier()
{
    return DossierPresets::dossierApplication().getChildFile("MidiProfiles");
}

void ProfilsMidi::annonceAppareils(const juce::StringArray& names)
{
    const juce::ScopedLock lock(verrouAppareils);
    appareilsVus = names;
}

juce::StringArray ProfilsMidi::appareils()
{
    const juce::ScopedLock lock(verrouAppareils);
    return appareilsVus;
}

juce::File ProfilsMidi::fichier(const juce::String& name) const
{
    // The presets folder's rule: one legal file name inside the folder, nothing hidden.
    return DossierPresets(dossier()).fichierDe(name);
}

std::vector<ProfilMidi> ProfilsMidi::liste() const
{
    std::vector<ProfilMidi> out;
    // Built-in profiles come first, so when service looks for a device it finds a built-in profile
    // before a user file naming the same device.
    for (const auto& p : kProfilsUsine)
        out.push_back({p.nom, p.appareil, true});
    for (const auto& n : DossierPresets(dossier()).noms())
    {
        // An unreadable file is still listed, with an empty device, so service never loads it on
        // its own.
        const auto xml = lisXml(dossier().getChildFile(n + ".xml"));
        out.push_back({n, xml != nullptr ? xml->getStringAttribute("appareil") : juce::String(), false});
    }
    return out;
}

bool ProfilsMidi::charge(const juce::String& name)
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String nom = name;
    // Eight MIDILEARN children map encoders 0..7 to consecutive CCs: the MPK218 entry gives CC
    // 70..77.
    if (const auto* usine = profilUsine(name))
    {
        xml = std::make_unique<juce::XmlElement>("MIDIPROFIL");
        for (int k = 0; k < 8; ++k)
        {
            auto* e = xml->createNewChildElement("MIDILEARN");
            e->setAttribute("encodeur", k);
            e->setAttribute("cc", usine->premierCc + k);
        }
        // Takes the canonical name, even when the caller typed other spacing or case.
        nom = usine->nom;
    }
    else if (const auto file = fichier(name); file != juce::File())
    {
        xml = lisXml(file);
        nom = file.getFileNameWithoutExtension();
    }
    // When the name is neither a built-in profile nor a legal file, or the file has no MIDIPROFIL
    // root, the bindings and profilCourant stay untouched.
    if (xml == nullptr || !xml->hasTagName("MIDIPROFIL")) return false;
    branchements.appliqueLiens(*xml);
    profilCourant = nom;
    return true;
}

bool ProfilsMidi::sauve(const juce::String& name, const juce::String& device)
{
    const auto file = fichier(name);
    // Rejects both the typed name and the name the file would carry, so no user file can shadow a
    // built-in profile.
    if (file == juce::File() || profilUsine(name) != nullptr ||
        profilUsine(file.getFileNameWithoutExtension()))
        return false;
    auto xml = branchements.liensActuels().versXml("MIDIPROFIL");
    auto appareil = device;
    // With no device connected, appareils()[0] is an empty string, so the profile is saved without
    // "appareil" and never loads itself.
    if (appareil.isEmpty()) appareil = appareils()[0];
    if (appareil.isNotEmpty()) xml->setAttribute("appareil", appareil);
    if (!file.getParentDirectory().createDirectory() || !pelmar::ecritTexte(file, xml->toString()))
        return false;
    profilCourant = file.getFileNameWithoutExtension();
    return true;
}

bool ProfilsMidi::supprime(const juce::String& name)
{
    // Into ".corbeille" as a deleted preset goes; a second one of that name gets a time stamp.
    const auto file = fichier(name);
    // The file is resolved before jette moves it, so its name can still clear profilCourant.
    if (profilUsine(name) != nullptr || !DossierPresets(dossier()).jette(name)) return false;
    if (profilCourant == file.getFileNameWithoutExtension()) profilCourant.clear();
    return true;
}

void ProfilsMidi::service()
{
    const auto devices = appareils();
    // Clearing the remembered list makes a device plugged back in after all were removed count as
    // new.
    if (devices.isEmpty())
    {
        appareilsConnus.clear();
        return;
    }
    const auto joined = devices.joinIntoString("\n");
    // An unchanged list does nothing, so a profile the user switched away from is not forced back
    // on every tick.
    if (joined == appareilsConnus) return;
    appareilsConnus = joined;
    const auto profils = liste();
    for (const auto& device : devices)
        for (const auto& p : profils)
        {
            if (p.appareil.isEmpty() || !device.containsIgnoreCase(p.appareil)) continue;
            // The loop returns on the first match even when that profile is already current or
            // fails to load, so each change of list loads at most one profile.
            if (p.nom != profilCourant && charge(p.nom))
                branchements.statut("MIDI: " + device + " > " + p.nom);
            return;
        }
}

} // namespace ulvex
