#include "processor/PluginProcessor.h"
#include "processor/presets/UsineEmbarquee.h"

namespace ulvex
{

// Hosts list these in their own preset menus (the VST3 program list, the LV2 bundle's presets).

int UlvexAudioProcessor::getNumPrograms()
{
    return 1 + (int)presetsUsineEmbarques().size();
}

const juce::String UlvexAudioProcessor::getProgramName(int index)
{
    if (index == 0) return "Init";
    const auto& usine = presetsUsineEmbarques();
    if (index < 0 || index > (int)usine.size()) return {};
    return juce::File::createFileWithoutCheckingPath(usine[(size_t)index - 1].nom)
        .getFileNameWithoutExtension();
}

void UlvexAudioProcessor::setCurrentProgram(int index)
{
    if (index < 0 || index >= getNumPrograms()) return;
    programmeCourant = index;
    if (index == 0)
    {
        nouveauPreset();
        return;
    }
    const auto& element = presetsUsineEmbarques()[(size_t)index - 1];
    const auto document = xmlDepuisTexte(element.donnees, element.taille);
    if (document == nullptr) return;
    {
        const juce::ScopedLock etat(verrouEtat);
        applyStateXml(*document, true);
    }
    setSongMode(false);
    // The user's copy of the factory preset, when there is one, is what SAVE and RELOAD then use.
    const auto nom = getProgramName(index);
    const auto copie = DossierPresets(presetsDirectory()).fichierDe(nom);
    nomPreset = nom;
    cheminPreset = copie.existsAsFile() ? copie.getFullPathName() : juce::String();
    marquePropre();
}

} // namespace ulvex
