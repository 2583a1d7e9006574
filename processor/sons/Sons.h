#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace ulvex
{

// Where a sound of the sound page comes from.
enum SoundSource : int
{
    kMesSons = 0,
    kSonsDePresets = 1,
    kSonsUsine = 2
};
juce::String soundSourceName(int source);

// One row of a source's list.
struct SoundEntry
{
    int source = kMesSons;
    juce::String key, label, preset;
    int track = 0;
    juce::String machine;
    std::shared_ptr<const juce::XmlElement> xml;
};

// Whether two sound elements say the same: same attributes, machine and bank as text, the rest as
// numbers within 0.0002.
bool memesSons(const juce::XmlElement& a, const juce::XmlElement& b);

// The tracks of the stored presets, listed once per file version (message thread).
struct CacheSonsPresets
{
    struct Fiche
    {
        juce::Time modifie;
        juce::int64 taille = 0;
        std::vector<SoundEntry> entrees;
    };
    std::map<juce::String, Fiche> fiches;
    juce::StringArray illisibles; // the presets the last reading passed over
};

} // namespace ulvex
