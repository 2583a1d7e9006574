#include "AllocTrap.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ulvex;

namespace
{
seq::Pattern busyPattern(int note, int length)
{
    seq::Pattern p;
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& tr = p.tracks[(size_t)t];
        tr.longueur = length;
        for (int s = t % 2; s < length; s += 2)
        {
            tr.steps[(size_t)s].on = true;
            tr.steps[(size_t)s].note = (uint8_t)(note + t);
            tr.steps[(size_t)s].longueur = (uint8_t)(1 + s % 3);
        }
    }
    return p;
}
} // namespace

// The message thread installs, switches, chains and plays song rows as fast as it can while the
// audio thread runs at a high tempo with short patterns: every switch path and every retire path
// is crossed many times. The audio thread must never allocate or free, and (under the address
// sanitizer) nothing may be touched after it was freed.
TEST(RealtimePatternHandOff, MessageThreadHammersWhileAudioRuns)
{
    test::Rig rig(48000.0, 64);
    auto& p = *rig.processor;
    for (int t = 0; t < kNumTracks; ++t)
        rig.setParam(ParamIds::machine(t), (float)MachineRegistry::indexOfId("gnd_sin"));
    p.serviceMachineChanges();
    rig.block();
    p.serviceMachineChanges();
    rig.setParam("seq_bpm", 300.0f);
    for (int i = 0; i < 8; ++i)
        p.setPatternAt(i, busyPattern(48 + i, 1 + i % 4));
    p.transportLocal(true);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, heapCalls{0};
    std::thread audio(
        [&]
        {
            test::AllocTrap trap;
            while (!stop.load())
            {
                rig.block();
                blocks.fetch_add(1);
            }
            heapCalls.store(trap.count());
        });

    // At least 1.5 s, and on a slow (sanitized) build until enough switches have happened.
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(1500), limit = start + std::chrono::seconds(20);
    int round = 0, changes = 0, lastPattern = p.vue.currentPattern.load();
    auto goOn = [&]
    {
        const auto now = std::chrono::steady_clock::now();
        return round < 200000 && now < limit && (now < until || changes <= 20);
    };
    while (goOn())
    {
        switch (round % 6)
        {
        case 0: // edits of the playing pattern
            p.poseTrig(round % kNumTracks, 0x5555, (round / 6) % 2 == 0);
            break;
        case 1: // a switch at the pattern's end, or at once
            rig.setParam("pattern_change", (float)((round / 6) % 2));
            rig.setParam("pattern_select", (float)(round % 8));
            break;
        case 2: // a chain of three
            if ((round / 6) % 3 == 0)
            {
                p.chainClear();
                p.chainAdd(1);
                p.chainAdd(2);
                p.chainAdd(3);
            }
            break;
        case 3: // song mode on and off, with rows of several patterns
            if ((round / 6) % 4 == 0)
            {
                p.setSongMode((round / 24) % 2 == 0);
                auto& song = p.getSong();
                song.count = 4;
                for (int r = 0; r < 3; ++r)
                {
                    song.rows[(size_t)r] = {};
                    song.rows[(size_t)r].motif = (int16_t)(r + round % 5);
                }
                song.rows[3] = {};
                song.rows[3].motif = -1;
                p.setSongPlaying(true);
            }
            break;
        case 4: // stores into the bank, the current one included
            p.setPatternAt(round % 8, busyPattern(40 + round % 20, 1 + round % 5));
            break;
        default:
            p.timerCallback();
            break;
        }
        ++round;
        if (p.vue.currentPattern.load() != lastPattern) ++changes;
        lastPattern = p.vue.currentPattern.load();
        std::this_thread::sleep_for(std::chrono::microseconds(50)); // lets the audio reach boundaries
    }
    stop.store(true);
    audio.join();
    p.timerCallback();

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(changes, 20) << "switches did happen";
    EXPECT_GT(p.getSequencer().switchCounter.load(), 0) << "song and chain segments switched too";
    EXPECT_EQ(heapCalls.load(), 0) << (test::trapsMalloc() ? "" : "(operator new and delete only)");
}
