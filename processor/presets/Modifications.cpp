#include "processor/PluginProcessor.h"

#include <cstring>

namespace ulvex
{

// What the transport moves is no edit: playing, the pattern that plays and its switch.
static bool parametreDeTransport(const juce::String& id)
{
    return id == ParamIds::seqOn || id == ParamIds::patternSelect || id == ParamIds::patternChange;
}

uint64_t UlvexAudioProcessor::empreinteParametres() const
{
    uint64_t h = 1469598103934665603ull; // FNV-1a over the values' bits
    for (const auto* p : getParameters())
    {
        const auto* avecId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(p);
        if (avecId == nullptr || parametreDeTransport(avecId->paramID)) continue;
        const float v = p->getValue();
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

void UlvexAudioProcessor::serviceModifications()
{
    suiviModifs.releve(empreinteParametres());
}

void UlvexAudioProcessor::marquePropre()
{
    suiviModifs.propre(empreinteParametres());
}

} // namespace ulvex
