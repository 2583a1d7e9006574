/*
 * Hashes every parameter's normalised value with 64-bit FNV-1a over the float's bit pattern, in
 * the order the array holds them, leaving out parameters without an id and the three transport
 * ones.
 */
#include "SuiviModifications.h"

#include "processor/parametres/ParamLayout.h"

#include <cstring>

namespace ulvex
{

uint64_t SuiviModifications::empreinte(const juce::Array<juce::AudioProcessorParameter*>& parametres)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a over the values' bits
    for (const auto* p : parametres)
    {
        const auto* avecId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(p);
        if (avecId == nullptr) continue;
        const auto& id = avecId->paramID;
        if (id == ParamIds::seqOn || id == ParamIds::patternSelect || id == ParamIds::patternChange) continue;
        const float v = p->getValue();
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // Each value's 32 bits are folded in as one unit, so the same values in a different order
        // give a different hash.
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

} // namespace ulvex
