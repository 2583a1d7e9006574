/*
 * Checks that retriggers and step locks do not click. For each case, a rig with 32-sample blocks
 * holds a note, renders 0.3013 s, applies the event, then renders 0.3 s more. The largest
 * sample-to-sample jump just around the event is compared with the largest jump the sound makes on
 * its own, away from the event.
 */
#include "TrackRig.h"

#include "engine/machines/MachineRegistry.h"
#include "sequencer/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ulvex;

namespace
{
float largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    float worst = 0.0f;
    // from is raised to 1 so that x[i - 1] exists, and to is limited to the vector's size.
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i)
        worst = std::max(worst, std::abs(x[i] - x[i - 1]));
    return worst;
}

seq::Step lockStep(int cell, float normalised)
{
    seq::Step s;
    s.on = true;
    s.lockCount = 1;
    // A single lock on the given cell, holding the normalised value.
    s.locks[0] = {(uint8_t)cell, 255, normalised};
    return s;
}

// A held note, an event at 0.3 s, then more of the note: the event's neighbourhood must step no
// further than the sound does on its own, before or after.
struct Case
{
    const char* what;
    const char* machine;
    std::function<void(test::TrackRig&)> event;
    std::vector<std::pair<int, float>> knobs = {};
    std::function<void(test::TrackRig&)> before = nullptr; // with the note, before 0.3 s
};
} // namespace

TEST(Declick, LocksAndRetriggersStepNoFurtherThanTheSoundItself)
{
    const seq::Step eqUp = lockStep(kCellEqg, 1.0f);              // EQG +63
    const seq::Step baseUp = lockStep(kCellBase, 40.0f / 127.0f); // BASE 40
    auto retrigger = [](test::TrackRig& rig) { rig.track.noteOn(57, 1.0f, true, true, true); };
    const Case cases[] = {
        {"GND-SINE retriggered", "gnd_sin", retrigger},
        {"DR-METAL retriggered", "dr_metal", retrigger, {{1, 127.0f}}}, // DEC: held
        {"FM-DUO retriggered", "fm_stat", retrigger},
        {"SW-RAMP retriggered", "sw_saw", retrigger},
        {"an EQ gain lock", "gnd_sin", [&](test::TrackRig& rig) { rig.track.applyStepLocks(&eqUp); }},
        {"an EQ gain lock let go",
         "gnd_sin",
         [](test::TrackRig& rig) { rig.track.clearStepLocks(); },
         {},
         [&](test::TrackRig& rig) { rig.track.applyStepLocks(&eqUp); }},
        {"a filter base lock", "gnd_sin", [&](test::TrackRig& rig) { rig.track.applyStepLocks(&baseUp); }},
    };
    for (const auto& c : cases)
    {
        const int index = MachineRegistry::indexOfId(c.machine);
        test::TrackRig rig(MachineRegistry::create(index), index, 48000.0, 32);
        // DEC at 127 keeps the note sounding through both renders.
        rig.set(kCellDec, 127.0f); // the note holds
        for (const auto& [cell, value] : c.knobs)
            rig.set(cell, value);
        rig.track.noteOn(57, 1.0f, true, true, true);
        if (c.before) c.before(rig);
        const auto before = rig.renderLeft(0.3013); // not a whole number of cycles
        c.event(rig);
        const auto after = rig.renderLeft(0.3);
        std::vector<float> x(before);
        x.insert(x.end(), after.begin(), after.end());
        const size_t at = before.size();
        // The sound's own step is taken over the 0.1 s before the event and from 0.1 s to 0.3 s
        // after it. The window ends at at + 14400, exactly the end of x.
        const float own = std::max(largestStep(x, at - 4800, at), largestStep(x, at + 4800, at + 14400));
        // The window runs from 32 samples before the event to 960 samples (20 ms) after it.
        const float around = largestStep(x, at - 32, at + 960);
        EXPECT_GT(own, 1e-4f) << c.what << " sounds";
        // The jump around the event may reach at most 1.5 times the sound's own largest step.
        EXPECT_LE(around, 1.5f * own) << c.what << ": " << around / own << " times the sound's own step";
    }
}
