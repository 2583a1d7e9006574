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

} // namespace ulvex::cli
