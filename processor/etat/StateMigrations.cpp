/*
 * Converts state saved in older layouts into the current one: whole per-pattern sounds become
 * pattern locks against one shared sound, two drum-machine cells get neutral values, hold values
 * become step counts, and absolute step locks get a reference value. Each method rewrites
 * shared.valeurs, shared.machines and the patterns of banqueMotifs in place.
 * poseReferencesAnciennes reads pattern locks and shared values as they stand when it runs, so its
 * references depend on whether migreScenesCompletes has already run.
 */
#include "processor/PluginProcessor.h"

#include "engine/voix/AmpEnv.h"
#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

namespace dsp
{
// Returns the raw 0..127 hold value of the kHoldCrans entry nearest to steps, and 127 above 96
// steps. Only a strictly nearer entry replaces best, so a tie keeps the lower index. Index 0 gives
// 0. Index k gives the middle of the k-th of 14 equal bands: k = 3 gives 3.5 × 127 / 14 ≈ 31.75.
float rawPourHold(int steps)
{
    if (steps > 96) return 127.0f;
    int best = 0;
    for (int k = 1; k <= 12; ++k)
        if (std::abs(kHoldCrans[(size_t)k] - steps) < std::abs(kHoldCrans[(size_t)best] - steps)) best = k;
    return best == 0 ? 0.0f : (best + 0.5f) * 127.0f / 14.0f;
}
} // namespace dsp

// The current pattern's legacy sound becomes the shared sound. Every other present legacy sound is
// then stored as the differences from it. Slots past the kit level are copied only when the record
// had assign values.
void UlvexAudioProcessor::migreScenesCompletes(const std::array<AncienSon, seq::kNumPatterns>& anciens)
{
    const auto& mine = anciens[(size_t)vue.currentPattern.load()];
    if (mine.present)
    {
        for (int s = 0; s < kNumParamSlots; ++s)
            if (s <= kSlotKitLev || mine.hasAssign) shared.valeurs[(size_t)s] = mine.valeurs[(size_t)s];
        shared.machines = mine.machines;
    }
    for (int i = 0; i < seq::kNumPatterns; ++i)
    {
        const auto& a = anciens[(size_t)i];
        if (!a.present) continue;
        auto& p = banqueMotifs.motifs[(size_t)i];
        for (int s = 0; s < kNumParamSlots; ++s)
        {
            // The kit level is never locked per pattern. Assign slots are compared only when this
            // record carried them.
            if (s == kSlotKitLev || (s >= kSlotAssign && !a.hasAssign)) continue;
            // Values within 0.0002 of the shared value count as equal, so text round-trip noise
            // creates no lock. The current pattern therefore gets no locks for the slots it
            // copied.
            if (std::abs(a.valeurs[(size_t)s] - shared.valeurs[(size_t)s]) > 0.0002f)
            {
                p.lockMask.set(s);
                p.lockValues[(size_t)s] = a.valeurs[(size_t)s];
            }
        }
        for (int t = 0; t < kNumTracks; ++t)
            if (a.machines[(size_t)t] != shared.machines[(size_t)t])
            {
                p.machineMask = (uint8_t)(p.machineMask | (1u << t));
                p.machines[(size_t)t] = (uint8_t)a.machines[(size_t)t];
            }
    }
}

void UlvexAudioProcessor::neutraliseInsertBbox()
{
    // Cells 3 and 7 of the drum machine took new meanings; older sounds start them at 0.
    const int drums = MachineRegistry::indexOfId("dp_bbox");
    for (int t = 0; t < kNumTracks; ++t)
    {
        // These are zero-based offsets 2 and 6 inside track t's block of kNumCells slots.
        const int cells[] = {t * kNumCells + 2, t * kNumCells + 6};
        if (shared.machines[(size_t)t] == drums)
            for (int s : cells)
                shared.valeurs[(size_t)s] = 0.0f;
        for (auto& p : banqueMotifs.motifs)
        {
            // A pattern's effective machine for track t is its machine lock when bit t of
            // machineMask is set, otherwise the shared machine. Only locked values need zeroing
            // here, because unlocked ones follow the shared sound zeroed above.
            const int machine =
                ((p.machineMask >> t) & 1u) ? p.machines[(size_t)t] : shared.machines[(size_t)t];
            if (machine != drums) continue;
            for (int s : cells)
                if (p.lockMask.test(s)) p.lockValues[(size_t)s] = 0.0f;
        }
    }
}

// With fromTime, an old hold value is an envelope time divided by a sixteenth at the current
// tempo, which is floored at 20 BPM. Otherwise the old value already counts steps. At 120 BPM a
// sixteenth is 60 / 120 × 0.25 = 0.125 s, so 0.5 s becomes 4 steps. The parameter, the shared
// value, pattern locks and step locks all pass through the same conversion, scaled to 0..127 and
// back.
void UlvexAudioProcessor::convertitHoldEnPas(bool fromTime)
{
    const double sixteenth = 60.0 / std::max(seqBpmRaw->load(), 20.0f) * 0.25;
    auto convert = [&](float v)
    {
        if (v >= 127.0f) return 127.0f;
        const int steps = fromTime ? (int)std::lround(envTimeSeconds(v) / sixteenth) : (int)std::lround(v);
        return dsp::rawPourHold(steps);
    };
    for (int t = 0; t < kNumTracks; ++t)
    {
        const int slot = t * kNumCells + kCellHold;
        if (auto* p = slots[(size_t)slot].param)
        {
            const float now = convert(p->convertFrom0to1(p->getValue()));
            p->setValueNotifyingHost(p->convertTo0to1(now));
            shared.valeurs[(size_t)slot] = now / 127.0f;
        }
        for (auto& pattern : banqueMotifs.motifs)
        {
            if (pattern.lockMask.test(slot))
                pattern.lockValues[(size_t)slot] =
                    convert(pattern.lockValues[(size_t)slot] * 127.0f) / 127.0f;
            for (auto& step : pattern.tracks[(size_t)t].steps)
                for (int l = 0; l < std::min<int>(step.lockCount, seq::kMaxLocks); ++l)
                    if (step.locks[(size_t)l].cible == kCellHold)
                        step.locks[(size_t)l].valeur =
                            convert(step.locks[(size_t)l].valeur * 127.0f) / 127.0f;
        }
    }
}

// Gives each lock whose ref is 255 the value its slot had in its pattern: the pattern lock if set,
// else the shared value. That value is scaled to 0..127 and rounded, so 0.5 becomes 64. Locks with
// any other ref are left alone, so a second run changes nothing.
void UlvexAudioProcessor::poseReferencesAnciennes()
{
    // Old absolute locks become relative to the sound they were made with.
    for (auto& pattern : banqueMotifs.motifs)
        for (int t = 0; t < kNumTracks; ++t)
            for (auto& step : pattern.tracks[(size_t)t].steps)
                for (int l = 0; l < std::min<int>(step.lockCount, seq::kMaxLocks); ++l)
                {
                    auto& lock = step.locks[(size_t)l];
                    if (lock.ref != 255) continue;
                    // cible is a cell index within the track, so the slot is the track's block
                    // offset plus it.
                    const int slot = t * kNumCells + lock.cible;
                    const float value = pattern.lockMask.test(slot) ? pattern.lockValues[(size_t)slot]
                                                                    : shared.valeurs[(size_t)slot];
                    lock.ref = (uint8_t)juce::jlimit(0, 127, (int)std::lround(value * 127.0f));
                }
}

} // namespace ulvex
