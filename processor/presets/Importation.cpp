#include "processor/PluginProcessor.h"

namespace ulvex
{

int UlvexAudioProcessor::installePresetsUsine(const juce::File& factory)
{
    return pelmar::installerPresetsUsine(factory, presetsDirectory(), dp::dossierSamples());
}

void UlvexAudioProcessor::installeUsineUneFois()
{
    static std::atomic<bool> faite{false};
    if (!lireBanquesDuDisque || faite.exchange(true)) return;
    // Samples copied now belong in the bank list this processor has just scanned.
    if (installePresetsUsine(pelmar::dossierPresetsUsine("ULVEX")) > 0) relisBanques();
}

pelmar::ResultatImport UlvexAudioProcessor::importePresets(const juce::File& source)
{
    const auto result = pelmar::importerPresets(source, presetsDirectory(), dp::dossierSamples());
    if (result.samplesCopies > 0 && lireBanquesDuDisque) relisBanques();
    return result;
}

} // namespace ulvex
