#include "processor/PluginProcessor.h"
#include "processor/etat/LectureXml.h"
#include "processor/presets/UsineEmbarquee.h"

namespace ulvex
{

int installeContenuUsine(const juce::File& presets, const juce::File& samples)
{
    const int embarques = pelmar::installerElementsUsine(presetsUsineEmbarques(), presets);
    return embarques + pelmar::installerPresetsUsine(pelmar::dossierPresetsUsine("ULVEX"), presets, samples);
}

int UlvexAudioProcessor::installePresetsUsine(const juce::File& factory)
{
    return pelmar::installerPresetsUsine(factory, presetsDirectory(), dp::dossierSamples());
}

void UlvexAudioProcessor::installeUsineUneFois()
{
    static std::atomic<bool> faite{false};
    if (!lireBanquesDuDisque || faite.exchange(true)) return;
    // Samples copied now belong in the bank list this processor has just scanned.
    if (installeContenuUsine(presetsDirectory(), dp::dossierSamples()) > 0) relisBanques();
}

pelmar::ResultatImport UlvexAudioProcessor::importePresets(const juce::File& source)
{
    // Only presets that read as documents come in: a pack cannot plant a file every reader refuses.
    const auto lisible = [](const void* data, size_t size)
    {
        const auto xml = xmlDepuisTexte(data, size);
        return xml != nullptr && xml->hasTagName("ULVEX");
    };
    const auto result = pelmar::importerPresets(source, presetsDirectory(), dp::dossierSamples(), lisible);
    if (result.samplesCopies > 0 && lireBanquesDuDisque) relisBanques();
    return result;
}

} // namespace ulvex
