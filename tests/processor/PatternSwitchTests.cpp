/*
 * Checks when a pattern switch takes effect, measured in samples from the notes track 1 plays.
 * SwitchRig puts gnd_sin on track 1, then steps one block at a time, logs each trig on track 1 at
 * its absolute sample, and calls timerCallback every fourth block. A pattern_select change is only
 * acted on inside that call, so tests call it by hand after selecting. Positions are counted in
 * steps of 6000 samples.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
struct SwitchRig : test::Rig
{
    long now = 0;
    std::vector<std::pair<long, int>> trigs; // sample, note (track 1)

    // Machine changes are serviced before and after one block, so the new machine is in place
    // before a test starts.
    SwitchRig()
    {
        setParam("t1_machine", (float)MachineRegistry::indexOfId("gnd_sin"));
        processor->serviceMachineChanges();
        block();
        processor->serviceMachineChanges();
    }
    // One block, recording track 1's trigs, with the service tick every fourth block (about 40 ms).
    void step()
    {
        block();
        const auto& seq = processor->getSequencer();
        for (int i = 0; i < seq.eventCount(); ++i)
            if (seq.events()[i].track == 0 && seq.events()[i].kind == 0)
                trigs.push_back({now + seq.events()[i].offset, seq.events()[i].note});
        now += blockSize;
        if ((now / blockSize) % 4 == 0) processor->timerCallback();
    }
    void runUntil(long sample)
    {
        while (now < sample)
            step();
    }
    long firstTrigOf(int note) const
    {
        for (const auto& [at, n] : trigs)
            if (n == note) return at;
        return -1;
    }
};

// Track 1 gets trigs at steps 0, 4, 8 and 12 with the given note. Track 4 stays empty and only
// sets the pattern length, since the longest track decides where an end-of-pattern switch lands.
seq::Pattern patternWithNote(int note, int longestTrack)
{
    seq::Pattern p;
    p.tracks[0].longueur = 16;
    for (int s = 0; s < 16; s += 4)
    {
        p.tracks[0].steps[(size_t)s].on = true;
        p.tracks[0].steps[(size_t)s].note = (uint8_t)note;
    }
    p.tracks[3].longueur = longestTrack;
    return p;
}
} // namespace

TEST(PatternSwitch, AtPatternEndLandsOnTheLongestTrackBoundary)
{
    SwitchRig rig;
    rig.processor->setPatternAt(0, patternWithNote(48, 64));
    rig.processor->setPatternAt(1, patternWithNote(72, 16));
    rig.processor->transportLocal(true);
    rig.runUntil(5 * 6000); // step 5
    rig.setParam("pattern_select", 1);
    rig.processor->timerCallback();
    EXPECT_EQ(rig.processor->waitingPattern(), 1);
    // Pattern 0 runs 64 steps through track 4, so a switch asked at step 5 waits for step 64 even
    // though track 1 loops every 16.
    rig.runUntil(70 * 6000);
    EXPECT_EQ(rig.firstTrigOf(72), 64 * 6000)
        << "the first trig of the new pattern is on the boundary sample";
    EXPECT_EQ(rig.processor->vue.currentPattern.load(), 1);
    EXPECT_EQ(rig.processor->waitingPattern(), -1);
    for (const auto& [at, note] : rig.trigs)
        if (note == 48) EXPECT_LT(at, 64 * 6000);
}

TEST(PatternSwitch, SelectingTheCurrentPatternAgainCancelsTheWait)
{
    SwitchRig rig;
    rig.processor->setPatternAt(0, patternWithNote(48, 16));
    rig.processor->setPatternAt(2, patternWithNote(72, 16));
    rig.processor->transportLocal(true);
    rig.runUntil(3 * 6000);
    rig.setParam("pattern_select", 2);
    rig.processor->timerCallback();
    EXPECT_EQ(rig.processor->waitingPattern(), 2);
    // Selecting the playing pattern while another is waiting clears the wait, so pattern 2 never
    // plays.
    rig.setParam("pattern_select", 0);
    rig.processor->timerCallback();
    EXPECT_EQ(rig.processor->waitingPattern(), -1);
    rig.runUntil(40 * 6000);
    EXPECT_EQ(rig.firstTrigOf(72), -1);
}

TEST(PatternSwitch, JumpSwitchesAtOnceAndAStoppedTransportToo)
{
    SwitchRig rig;
    rig.processor->setPatternAt(0, patternWithNote(48, 16));
    rig.processor->setPatternAt(1, patternWithNote(72, 16));
    // Value 1 is JUMP. The switch happens inside timerCallback and the new pattern carries on from
    // the current position, so its step-4 trig plays by 4 * 6000 rather than from step 0.
    rig.setParam("pattern_change", 1);
    rig.processor->transportLocal(true);
    rig.runUntil(2 * 6000);
    rig.setParam("pattern_select", 1);
    rig.processor->timerCallback();
    EXPECT_EQ(rig.processor->vue.currentPattern.load(), 1);
    const long asked = rig.now;
    rig.runUntil(6 * 6000);
    EXPECT_GE(rig.firstTrigOf(72), asked);
    EXPECT_LE(rig.firstTrigOf(72), 4 * 6000) << "step 4 of the new pattern plays in place";

    // A second rig whose transport is never started.
    SwitchRig stopped;
    stopped.processor->setPatternAt(3, patternWithNote(60, 16));
    stopped.setParam("pattern_select", 3);
    stopped.processor->timerCallback();
    EXPECT_EQ(stopped.processor->vue.currentPattern.load(), 3)
        << "SEQ with the transport stopped switches at once";
}

TEST(PatternSwitch, LockedValuesComeWithThePatternAndGoBackAfter)
{
    SwitchRig rig;
    seq::Pattern locked = patternWithNote(60, 16);
    locked.lockMask.set(kCellVol);
    // Lock values are stored normalised: 20 / 127 comes out as 20 on t1_vol.
    locked.lockValues[kCellVol] = 20.0f / 127.0f;
    rig.processor->setPatternAt(1, locked);
    rig.setParam("pattern_change", 1);
    auto* vol = rig.processor->parameters().getRawParameterValue("t1_vol");
    rig.setParam("pattern_select", 1);
    rig.processor->timerCallback();
    EXPECT_FLOAT_EQ(vol->load(), 20.0f);
    rig.setParam("pattern_select", 0);
    rig.processor->timerCallback();
    EXPECT_FLOAT_EQ(vol->load(), 100.0f) << "the shared sound comes back";
}
