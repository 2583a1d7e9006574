#include "Commands.h"

#include "processor/PluginProcessor.h"

namespace ulvex::cli
{

std::unique_ptr<UlvexAudioProcessor> processeurHorsLigne()
{
    UlvexAudioProcessor::lireBanquesDuDisque = false;
    UlvexAudioProcessor::raccourcisDuDisque = false;
    UlvexAudioProcessor::retenirDernierPreset = false;
    auto processor = std::make_unique<UlvexAudioProcessor>();
    processor->setAutoService(false);
    return processor;
}

void litBanquesNommees(UlvexAudioProcessor& processor)
{
    // The user sample folder, as it is now, only when the document names one of its banks.
    bool banqueUtilisateur = false;
    for (int t = 0; t < kNumTracks; ++t)
        banqueUtilisateur = banqueUtilisateur || processor.requestedBankName(t) != "ROM";
    if (!banqueUtilisateur) return;
    UlvexAudioProcessor::lireBanquesDuDisque = true;
    processor.relisBanques();
    UlvexAudioProcessor::lireBanquesDuDisque = false;
}

} // namespace ulvex::cli
