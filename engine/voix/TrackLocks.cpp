/*
 * Keeps per-cell parameter locks for a track and writes them over the cells. Two 64-bit masks say
 * which cells are locked (verrousActifs) and which locks are still gliding (verrousGlissants). A
 * sequencer step sets fixed or relative locks through applyStepLocks. startSlide glides a lock
 * toward a target. advanceSlides moves each glide on by the samples that have elapsed, and
 * applyLocks copies each locked value into cells.
 */
#include "sequencer/Pattern.h"
#include "engine/machines/MachineRegistry.h"
#include "engine/voix/Track.h"

namespace ulvex
{

namespace
{
// Each cell is one bit of the uint64_t masks, so a cell index past 63 would shift out of range.
static_assert(kNumCells <= 64, "one bit per cell");
constexpr uint64_t bit(int cell)
{
    return uint64_t{1} << cell;
}
} // namespace

bool cellIsSelector(int cell, int machineIndex)
{
    if (cell < 0 || cell >= kNumCells) return false;
    // Cells 0–7 are machine slots, so the effective machine says whether one is a selector. Past
    // those, the LFO cells up to kLfoMult in each 8-cell LFO block count, and every other cell
    // does not.
    if (cell < 8)
        return MachineRegistry::get(MachineRegistry::effective(machineIndex))
            .slots[(size_t)cell]
            .isSelector();
    return cell >= kCellLfo1 && (cell - kCellLfo1) % 8 <= kLfoMult;
}

float Track::lockedValue(int cell) const
{
    const auto& l = locks[(size_t)cell];
    // A relative lock follows the knob. For example, value 40, base 30 and knob 50 give 60 before
    // clamping.
    if (!l.relative) return l.value;
    return clampCell(cell, l.value + knobs[(size_t)cell] - l.base);
}

void Track::applyStepLocks(const seq::Step* step)
{
    avanceLeTemps();
    aRecalculer = true;
    // Locks set by the previous step drop here, but a glide still running keeps its cell locked.
    verrousActifs = verrousGlissants; // a sliding lock stays until its glide ends
    if (step == nullptr) return;
    const int count = std::min<int>(step->lockCount, seq::kMaxLocks);
    const int machineNow = machineIndex();
    for (int i = 0; i < count; ++i)
    {
        const auto& lock = step->locks[(size_t)i];
        const int cell = lock.cible;
        // Targets past the last cell are skipped.
        if (cell >= kNumCells) continue;
        auto& l = locks[(size_t)cell];
        l.value = clampCell(cell, cellFromNormalised(cell, lock.valeur));
        l.slideRemaining = 0;
        // A selector is never relative, so a choice cell is not shifted by its knob.
        l.relative = lock.isRelative() && !cellIsSelector(cell, machineNow);
        l.base = l.relative ? cellFromNormalised(cell, (float)lock.ref / 127.0f) : 0.0f;
        verrousActifs |= bit(cell);
        // A step lock on a cell cancels any glide running on it.
        verrousGlissants &= ~bit(cell);
    }
}

void Track::startSlide(int cell, float normalisedTarget, int samples)
{
    if (cell < 0 || cell >= kNumCells || samples < 1) return;
    // Elapsed time is first applied to the glides already running, so they reach the right point
    // before this one restarts.
    avanceLeTemps();
    aRecalculer = true;
    auto& l = locks[(size_t)cell];
    // Without a lock in force the glide starts from where the knob stands.
    const float start = cellLocked(cell) ? l.value : clampCell(cell, knobs[(size_t)cell]);
    l.relative = false;
    l.value = start;
    l.slideTarget = clampCell(cell, cellFromNormalised(cell, normalisedTarget));
    // For example, start 20, target 60 and 400 samples give 0.1 per sample.
    l.slideIncrement = (l.slideTarget - start) / (float)samples;
    l.slideRemaining = samples;
    verrousActifs |= bit(cell);
    verrousGlissants |= bit(cell);
}

void Track::advanceSlides(int n)
{
    if (n <= 0) return;
    // Clearing the lowest set bit each pass visits only the sliding cells.
    for (uint64_t reste = verrousGlissants; reste != 0; reste &= reste - 1)
    {
        const int c = __builtin_ctzll(reste);
        auto& l = locks[(size_t)c];
        const int step = std::min(n, l.slideRemaining);
        l.value += (float)step * l.slideIncrement;
        l.slideRemaining -= step;
        if (l.slideRemaining <= 0)
        {
            // The target is set exactly, so the step sum cannot overshoot through float error.
            l.value = l.slideTarget;
            verrousGlissants &= ~bit(c);
        }
    }
}

void Track::applyLocks()
{
    for (uint64_t reste = verrousActifs; reste != 0; reste &= reste - 1)
    {
        const int c = __builtin_ctzll(reste);
        cells[(size_t)c] = lockedValue(c);
    }
}

} // namespace ulvex
