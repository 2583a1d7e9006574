/*
 * Splits the sound between the shared SonCommun and per-pattern overrides. For each parameter slot
 * and each track's machine, the pattern's lock mask or machine mask decides which side owns the
 * value.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

// Reads from the live parameters. Slots with no bound parameter are skipped and keep their stored
// values.
void UlvexAudioProcessor::rangeSonDans(seq::Pattern& pattern, SonCommun& son) const
{
    for (int s = 0; s < kNumParamSlots; ++s)
        if (auto* p = slots[(size_t)s].param)
        {
            const float v = p->getValue();
            if (pattern.lockMask.test(s))
                pattern.lockValues[(size_t)s] = v;
            else
                son.valeurs[(size_t)s] = v;
        }
    for (int t = 0; t < kNumTracks; ++t)
    {
        const int machine = machineChoice(t);
        if ((pattern.machineMask >> t) & 1u)
            pattern.machines[(size_t)t] = (uint8_t)machine;
        else
            son.machines[(size_t)t] = machine;
    }
}

// The inverse of rangeSonDans, pushed to the host. Machine indices are clamped to 0..31 before
// conversion to the parameter's normalised range.
void UlvexAudioProcessor::poseSon(const seq::Pattern& pattern)
{
    for (int s = 0; s < kNumParamSlots; ++s)
        if (auto* p = slots[(size_t)s].param)
            p->setValueNotifyingHost(pattern.lockMask.test(s) ? pattern.lockValues[(size_t)s]
                                                              : shared.valeurs[(size_t)s]);
    for (int t = 0; t < kNumTracks; ++t)
        if (auto* p = tree->getParameter(ParamIds::machine(t)))
        {
            const int machine =
                ((pattern.machineMask >> t) & 1u) ? pattern.machines[(size_t)t] : shared.machines[(size_t)t];
            p->setValueNotifyingHost(p->convertTo0to1((float)juce::jlimit(0, 31, machine)));
        }
}

// A scratch default-constructed pattern takes whatever it locks and is then discarded, so every
// other value lands in shared.
void UlvexAudioProcessor::remplisSonCommun()
{
    seq::Pattern none;
    rangeSonDans(none, shared);
}

} // namespace ulvex
