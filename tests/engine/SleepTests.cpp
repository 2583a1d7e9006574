#include "TrackRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace ulvex;

namespace
{
constexpr int kCall = 32; // one control point per call
constexpr double kRate = 48000.0;

int at(double seconds)
{
    return (int)(seconds * kRate) / kCall * kCall;
}

// What happens to a track, and when: notes, knobs turned while it is silent, a trigless note, a
// slide, a new tempo, a glide into the last note and a send into the delay for it.
struct Moment
{
    int sample;
    std::function<void(test::TrackRig&)> action;
};

std::vector<Moment> scenario()
{
    return {
        {at(0.0), [](auto& r) { r.track.noteOn(48, 0.9f, true, true, true); }},
        {at(0.25), [](auto& r) { r.track.noteOff(48, false); }},
        {at(1.5), [](auto& r) { r.set(kCellP1 + 3, 90.0f); }},
        {at(1.6), [](auto& r) { r.set(kCellLfo1 + kLfoSpd, 80.0f); }},
        {at(2.0), [](auto& r) { r.track.setTempo(97.0f); }},
        {at(2.4), [](auto& r) { r.track.noteOn(53, 0.7f, false, false, false); }},
        {at(2.7), [](auto& r) { r.track.startSlide(kCellP1 + 4, 0.8f, 40000); }},
        {at(3.6), [](auto& r) { r.set(kCellPort, 40.0f); }},
        {at(3.7), [](auto& r) { r.track.noteOn(55, 1.0f, true, false, false); }},
        {at(3.9), [](auto& r) { r.track.noteOff(55, false); }},
        {at(5.9), [](auto& r) { r.set(kCellDsnd, 20.0f); }},
        {at(6.0), [](auto& r) { r.track.noteOn(43, 0.8f, true, true, false); }},
        {at(6.2), [](auto& r) { r.track.noteOff(43, false); }},
        {at(6.9), [](auto& r) { r.track.noteOn(45, 0.5f, true, true, false); }},
    };
}

// LFO 1 on the machine's third knob, LFO 2 on LFO 3's speed, LFO 3 drawing random values into
// the delay time; a short release so the track falls silent soon after each note.
void setUp(test::TrackRig& r)
{
    const std::pair<int, float> knobs[] = {
        {kCellRel, 20.0f},
        {kCellLfo1 + kLfoPage, 0.0f},
        {kCellLfo1 + kLfoDest, 40.0f},
        {kCellLfo1 + kLfoSpd, 50.0f},
        {kCellLfo1 + kLfoDpth, 40.0f},
        {kCellLfo2 + kLfoPage, 90.0f},
        {kCellLfo2 + kLfoDest, 85.0f},
        {kCellLfo2 + kLfoSpd, 40.0f},
        {kCellLfo2 + kLfoDpth, 30.0f},
        {kCellLfo3 + kLfoPage, 50.0f},
        {kCellLfo3 + kLfoDest, 55.0f},
        {kCellLfo3 + kLfoWave, 127.0f},
        {kCellLfo3 + kLfoSpd, 60.0f},
        {kCellLfo3 + kLfoDpth, 25.0f},
        {kCellDtim, 30.0f},
        {kCellDfb, 70.0f},
    };
    for (const auto& [cell, value] : knobs)
        r.set(cell, value);
    for (int k = 0; k < 7; ++k)
        r.set(kCellP1 + k, 40.0f + 9.0f * (float)k);
}
} // namespace

// One track sleeps while nothing of it can be heard; the other works out every control point
// whole. Whatever the machine, they play the same to the bit, and once woken show the same cells.
TEST(TrackSleep, ASleepingTrackWakesAsIfItHadStayedAwake)
{
    std::vector<float> input((size_t)kCall);
    for (int i = 0; i < kCall; ++i)
        input[(size_t)i] = 0.3f * std::sin(0.2f * (float)i);
    const auto moments = scenario();
    const int total = at(7.0);
    for (int index = 0; index < MachineRegistry::count(); ++index)
    {
        test::TrackRig sleeps(MachineRegistry::create(index), index);
        test::TrackRig awake(MachineRegistry::create(index), index);
        awake.track.gardeEveillee(true);
        std::vector<float> out[2][2];
        int slept = 0;
        size_t next = 0;
        for (auto* r : {&sleeps, &awake})
        {
            setUp(*r);
            r->track.setAudioInput(input.data(), input.data());
        }
        for (auto& pair : out)
            for (auto& v : pair)
                v.assign((size_t)total, 0.0f);
        for (int s = 0; s < total; s += kCall)
        {
            for (; next < moments.size() && moments[next].sample == s; ++next)
                for (auto* r : {&sleeps, &awake})
                    moments[next].action(*r);
            slept += sleeps.track.silencieuse() ? 1 : 0;
            sleeps.track.render(out[0][0].data() + s, out[0][1].data() + s, kCall);
            awake.track.render(out[1][0].data() + s, out[1][1].data() + s, kCall);
        }
        const auto& name = MachineRegistry::get(index).name;
        EXPECT_GT(slept, at(2.0) / kCall) << name; // it did sleep, for seconds
        for (int c = 0; c < 2; ++c)
        {
            const auto& a = out[0][c];
            const auto& b = out[1][c];
            const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
            EXPECT_TRUE(diff.first == a.end())
                << name << " channel " << c << " differs from sample " << (diff.first - a.begin());
        }
        EXPECT_EQ(0, std::memcmp(sleeps.track.cellValues().data(), awake.track.cellValues().data(),
                                 sizeof(float) * kNumCells))
            << name;
    }
}
