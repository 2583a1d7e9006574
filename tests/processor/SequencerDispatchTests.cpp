/*
 * Drives the processor through a rig that plays pattern slot 0 with local transport, advancing
 * whole blocks and reading back what the sequencer sent to the tracks. The tests cover summed
 * transpositions and the step register, live MIDI overriding a track, locks and slides, content
 * and mute queries, and a check that dense playback and a pattern swap allocate nothing. PlayRig
 * wraps the store-then-start order and converts sixteenths into blocks. on() switches a step on
 * and hands it back for further edits.
 */
#include "AllocTrap.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
struct PlayRig : test::Rig
{
    PlayRig()
    {
        machinePartout("gnd_sin");
    }
    void play(const seq::Pattern& p)
    {
        // The pattern is stored before the transport starts, so the first step already comes from
        // it.
        processor->setPatternAt(0, p);
        processor->transportLocal(true);
    }
    // Runs blocks until `steps` sixteenths (at 120 BPM) have gone by.
    void steps(double count)
    {
        // 6000 samples a sixteenth is 0.125 s at 48 kHz. Rounding up means at least `count`
        // sixteenths pass: count 1 with 512-sample blocks gives ceil(11.7) = 12 blocks.
        const int blocks = (int)std::ceil(count * 6000.0 / blockSize);
        for (int b = 0; b < blocks; ++b)
            block();
    }
    Track& voice(int t) { return processor->getKit().tracks[(size_t)t]; }
};

seq::Step& on(seq::Pattern& p, int track, int step, int note = 60)
{
    auto& s = p.tracks[(size_t)track].steps[(size_t)step];
    s.on = true;
    s.note = (uint8_t)note;
    return s;
}
} // namespace

TEST(SequencerDispatch, TranspositionsAddUpAndTheLockRegisterPersists)
{
    PlayRig rig;
    seq::Pattern p;
    p.transp = 2;
    p.tracks[1].transp = 3;
    on(p, 1, 0).longueur = 0;
    auto& locked = on(p, 1, 4);
    locked.longueur = 0;
    locked.trnOn = true;
    locked.trn = 5;
    on(p, 1, 8).longueur = 0;
    rig.play(p);
    rig.steps(1);
    // Step 0 plays 60 + pattern 2 + track 3 = 65.
    EXPECT_EQ(rig.voice(1).currentNote(), 65);
    rig.steps(4);
    // Step 4 adds its own 5: 65 + 5 = 70.
    EXPECT_EQ(rig.voice(1).currentNote(), 70);
    rig.steps(4);
    EXPECT_EQ(rig.voice(1).currentNote(), 70) << "the register keeps its value for later trigs";
    rig.processor->transportLocal(false);
    // One block after stopping is enough for the held note to end.
    rig.block();
    EXPECT_EQ(rig.voice(1).currentNote(), -1) << "stopping ends the held note";
}

TEST(SequencerDispatch, LivePlayingTakesTheTrackOver)
{
    PlayRig rig;
    seq::Pattern p;
    for (int s = 0; s < 16; s += 2)
        on(p, 2, s, 48);
    rig.play(p);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(3, 72, 1.0f), 0);
    rig.block(midi);
    // Counted after the key is down, so only later sequencer trigs could raise it.
    const int before = rig.voice(2).triggerCount.load();
    rig.steps(8);
    EXPECT_EQ(rig.voice(2).triggerCount.load(), before) << "sequencer notes are ignored while a key is held";
    // The held key's note, not the sequencer's 48, is what the track plays.
    EXPECT_EQ(rig.voice(2).currentNote(), 72);
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(3, 72), 0);
    rig.block(midi);
    rig.steps(4);
    // Once the key is released, the sequencer's trigs reach the track again.
    EXPECT_GT(rig.voice(2).triggerCount.load(), before);
}

TEST(SequencerDispatch, StepLocksAndSlides)
{
    PlayRig rig;
    seq::Pattern p;
    auto& first = on(p, 0, 0);
    first.setLock(kCellVol, 0.0f);
    first.setLock(kCellBase, 0.0f);
    first.slide = true;
    on(p, 0, 4).setLock(kCellBase, 1.0f); // the slide's destination, four steps on
    rig.play(p);
    // The locks take effect from step 0; 0.1 of a sixteenth still rounds up to whole blocks.
    rig.steps(0.1);
    EXPECT_FLOAT_EQ(rig.voice(0).cellValues()[kCellVol], 0.0f);
    rig.steps(2.0);
    EXPECT_NEAR(rig.voice(0).cellValues()[kCellBase], 127.0f * 0.55f, 6.0f)
        << "2.2 of the 4 steps into the glide";
    rig.steps(2.0);
    // After about 4.2 sixteenths the glide has reached the step-4 lock of 1.0, which cellValues
    // reads as 127.
    EXPECT_NEAR(rig.voice(0).cellValues()[kCellBase], 127.0f, 0.5f);
}

TEST(SequencerDispatch, ContentOfTheCurrentPatternIsTheOneThatPlays)
{
    PlayRig rig;
    EXPECT_FALSE(rig.processor->patternHasContent(0));
    seq::Pattern p;
    on(p, 0, 3);
    rig.processor->setPatternAt(5, p);
    EXPECT_TRUE(rig.processor->patternHasContent(5));
    rig.play(p);
    // play() stored the same pattern at slot 0, so slot 0 now reports content while slot 1 stays
    // empty.
    EXPECT_TRUE(rig.processor->patternHasContent(0));
    EXPECT_FALSE(rig.processor->patternHasContent(1));
}

TEST(SequencerDispatch, MutingATrackMarksThePlayingPattern)
{
    PlayRig rig;
    rig.play(seq::Pattern{});
    rig.processor->setTrackMuted(4, true);
    // The snapshot's mutes is a bitmask by track: track 4 alone gives 1 << 4 = 16.
    EXPECT_EQ(rig.processor->getSequencer().snapshot()->mutes, 1 << 4);
    rig.processor->setTrackMuted(4, false);
    EXPECT_EQ(rig.processor->getSequencer().snapshot()->mutes, 0);
}

TEST(Realtime, PlayingADensePatternAndTakingANewOneAllocatesNothing)
{
    PlayRig rig;
    seq::Pattern dense;
    for (int t = 0; t < kNumTracks; ++t)
    {
        // Every track runs all 64 steps, each with eight ratchets, slides on even steps and 32
        // locks on cells 8 to 39, a third of them with reference 60.
        dense.tracks[(size_t)t].longueur = 64;
        for (int s = 0; s < 64; ++s)
        {
            auto& st = on(dense, t, s, 40 + s);
            st.ratch = 8;
            st.slide = s % 2 == 0;
            for (int c = 0; c < 32; ++c)
                st.setLock(c + 8, (float)((c * 7 + s) % 128) / 127.0f, (uint8_t)(s % 3 == 0 ? 60 : 255));
        }
    }
    rig.play(dense);
    rig.steps(2);
    dense.swing = 70;
    // After the trapped blocks, the changed swing is how the test sees that this pattern took
    // over.
    rig.processor->setPatternAt(0, dense); // handed over while playing
    int allocations = 0;
    {
        // Only the 200 blocks inside this scope are counted.
        test::AllocTrap trap;
        for (int b = 0; b < 200; ++b)
            rig.block();
        allocations = trap.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(rig.processor->getSequencer().playing()->swing, 70);
    EXPECT_TRUE(test::allFinite(rig.buffer));
}
