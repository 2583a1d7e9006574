/*
 * Drives Sequencer through SeqRig, which prepares it, installs a pattern and calls process block
 * by block. The rig turns each event's offset into an absolute sample, so timing can be checked
 * however the blocks are cut. FakeHead plays the part of a host transport: process receives its
 * TeteLecture, or nullptr when a test gives none, and tests move its ppq and host time between
 * blocks. The tests cover trig placement, swing, ratchets, gates and endless holds, conditions,
 * seeded probability, host relocations and jumps, tempo clamps, step directions, scheduled starts,
 * a full event array, pattern installation with clamping on read, and the Pattern, SongRow and
 * Step helpers.
 */
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <cmath>
#include <vector>

using namespace ulvex;
using namespace ulvex::seq;

namespace
{
struct Played
{
    // Absolute position: the rig's running sample count plus the event's offset within its block.
    long sample;
    int track, kind, note, step;
    float velocity;
    bool gateEnd;
};

// A host transport the tests move by hand.
struct FakeHead
{
    bool playing = true;
    double ppq = 0.0, bpm = 120.0;
    uint64_t hostTime = 0; // 0: none given
    TeteLecture tete() const
    {
        TeteLecture t;
        t.joue = playing;
        // ppq is only filled in while playing, and host time only when non-zero.
        if (playing) t.ppq = ppq;
        t.bpm = bpm;
        if (hostTime != 0) t.hostTimeNs = (int64_t)hostTime;
        return t;
    }
};

struct SeqRig
{
    Sequencer seq;
    double rate;
    long now = 0;
    std::vector<Played> played;

    explicit SeqRig(const Pattern& p, double sampleRate = 48000.0, int maxBlock = 8192) : rate(sampleRate)
    {
        seq.prepare(rate, maxBlock);
        seq.installPattern(std::make_unique<Pattern>(p), false, false);
        seq.localPlay = true;
    }
    void block(int n, float bpm = 120.0f, const FakeHead* head = nullptr, bool seqOn = true)
    {
        const TeteLecture tete = head != nullptr ? head->tete() : TeteLecture{};
        const int count = seq.process(head != nullptr ? &tete : nullptr, n, seqOn, bpm);
        for (int i = 0; i < count; ++i)
        {
            const auto& e = seq.events()[i];
            played.push_back({now + e.offset, e.track, e.kind, e.note, e.stepIndex, e.velocity, e.gateEnd});
        }
        // now moves on by the whole block only after its events are read, so their offsets are
        // added to the block's first sample.
        now += n;
    }
    void run(double seconds, int blockSize = 512, float bpm = 120.0f)
    {
        // Whole blocks are run, so the rig may end up to one block past end.
        const long end = now + (long)(seconds * rate);
        while (now < end)
            block(blockSize, bpm);
    }
    // Kind 0 events are the trigs here; offs keeps kind 1, the note-offs.
    std::vector<Played> trigs(int track = 0) const
    {
        std::vector<Played> out;
        for (const auto& p : played)
            if (p.kind == 0 && p.track == track) out.push_back(p);
        return out;
    }
    std::vector<Played> offs(int track = 0) const
    {
        std::vector<Played> out;
        for (const auto& p : played)
            if (p.kind == 1 && p.track == track) out.push_back(p);
        return out;
    }
};

Pattern withSteps(std::initializer_list<int> steps, int track = 0)
{
    Pattern p;
    for (int s : steps)
        p.tracks[(size_t)track].steps[(size_t)s].on = true;
    return p;
}

double samplesPerStepAt(double rate, double bpm = 120.0)
{
    // Length of a sixteenth in samples: at 48000 Hz and 120 BPM, 48000 × 60 / 120 / 4 = 6000.
    return rate * 60.0 / bpm / 4.0;
}
} // namespace

TEST(Sequencer, TrigsLandOnTheirSampleWhateverTheBlocks)
{
    for (const double rate : {48000.0, 44100.0})
        for (const int block : {512, 97, 1000, 8191})
        {
            SeqRig rig(withSteps({0, 3, 6, 10}), rate);
            rig.run(4.2, block);
            const auto trigs = rig.trigs();
            // A pass of 16 steps at 6000 samples is 2 s, so 4.2 s holds two full passes plus step
            // 0 of the third at 4.0 s: nine trigs.
            ASSERT_EQ(trigs.size(), 2u * 4u + 1u) << rate << " " << block; // 2 s a pass at 120 BPM
            const int steps[] = {0, 3, 6, 10};
            for (size_t i = 0; i < trigs.size(); ++i)
            {
                // Trig i lies in pass i / 4 at steps[i % 4]: trig 5 is pass 1, step 3, so step 19,
                // sample 114000 at 48000 Hz. The tolerance is half a sample.
                const double step = (double)(i / 4) * 16.0 + steps[i % 4];
                EXPECT_LE(std::abs(trigs[i].sample - step * samplesPerStepAt(rate)), 0.5 + 1e-6)
                    << rate << " block " << block << " trig " << i;
            }
        }
}

TEST(Sequencer, SwingDelaysOddStepsBySixTenthsAt80)
{
    for (const int swing : {50, 80})
    {
        Pattern p = withSteps({0, 1, 2, 3});
        p.swing = swing;
        SeqRig rig(p);
        rig.run(0.6);
        const auto trigs = rig.trigs();
        ASSERT_GE(trigs.size(), 4u);
        const double sps = samplesPerStepAt(48000.0);
        // At swing 80 each odd step comes 0.6 step late, so step 1 lands at 1.6 × 6000 = 9600; at
        // 50 there is no delay. The even step 2 stays on time at both.
        EXPECT_NEAR(trigs[1].sample, (swing == 80 ? 1.6 : 1.0) * sps, 0.5);
        EXPECT_NEAR(trigs[2].sample, 2.0 * sps, 0.5);
        EXPECT_NEAR(trigs[3].sample, (swing == 80 ? 3.6 : 3.0) * sps, 0.5);
    }
}

TEST(Sequencer, RatchetsRepeatWithFallingVelocity)
{
    Pattern p = withSteps({4});
    p.tracks[0].steps[4].ratch = 4;
    p.tracks[0].steps[4].vel = 1.0f;
    SeqRig rig(p);
    rig.run(1.0, 333);
    const auto trigs = rig.trigs();
    ASSERT_EQ(trigs.size(), 4u);
    const double sps = samplesPerStepAt(48000.0);
    // Each repeat is 0.85 times the one before.
    const float velocities[] = {1.0f, 0.85f, 0.7225f, 0.614125f};
    for (int k = 0; k < 4; ++k)
    {
        // Four repeats split the step into quarters: repeat k of step 4 is at (4 + k / 4) steps,
        // so repeat 2 lands at 4.5 × 6000 = 27000.
        EXPECT_NEAR(trigs[(size_t)k].sample, (4.0 + k / 4.0) * sps, 0.5);
        EXPECT_NEAR(trigs[(size_t)k].velocity, velocities[k], 1e-5f);
    }
    EXPECT_EQ(rig.offs().size(), 1u) << "one gate for the whole step";
}

TEST(Sequencer, GateLengthsAndEndlessHolds)
{
    const double sps = samplesPerStepAt(48000.0);
    {
        Pattern p = withSteps({0});
        p.tracks[0].steps[0].longueur = 2;
        p.tracks[0].vitesse = 3; // 2X: two track steps are one base step
        SeqRig rig(p);
        rig.run(0.5);
        const auto offs = rig.offs();
        ASSERT_FALSE(offs.empty());
        // Two track steps at double speed make one base step, so the gate of length 2 ends at 6000
        // samples and is flagged as a gate end.
        EXPECT_NEAR(offs[0].sample, sps, 0.5);
        EXPECT_TRUE(offs[0].gateEnd);
    }
    {
        Pattern p = withSteps({0});
        p.tracks[0].steps[0].longueur = 0;
        SeqRig rig(p);
        rig.run(1.5);
        EXPECT_TRUE(rig.offs().empty()) << "held until something cuts it";
        // 60 is the note of a step with only on set; -1 below means no hold is pending.
        EXPECT_EQ(rig.seq.pendingOffNote(0), 60);
        rig.seq.localPlay = false;
        rig.block(512);
        ASSERT_EQ(rig.offs().size(), 1u) << "the transport stop releases it";
        // A note-off caused by the stop carries gateEnd false, unlike one at the end of a gate.
        EXPECT_FALSE(rig.offs()[0].gateEnd);
        EXPECT_EQ(rig.seq.pendingOffNote(0), -1);
    }
}

TEST(Sequencer, ConditionsFirstPassPreviousAndFill)
{
    Pattern p = withSteps({0, 4, 8, 12});
    auto& steps = p.tracks[0].steps;
    steps[0].cond = 1;   // 1:2
    steps[4].cond = 12;  // PRE
    steps[8].cond = 12;  // PRE again: a PRE does not change what the next PRE sees
    steps[12].cond = 14; // 1ST
    SeqRig rig(p);
    rig.seq.fill = false;
    // Over four passes the 1:2 step is expected twice, each PRE step twice and the 1ST step once.
    rig.run(8.0); // four passes
    std::vector<int> byStep(16, 0);
    for (const auto& t : rig.trigs())
        ++byStep[(size_t)t.step];
    EXPECT_EQ(byStep[0], 2);
    EXPECT_EQ(byStep[4], 2);
    EXPECT_EQ(byStep[8], 2);
    EXPECT_EQ(byStep[12], 1);

    Pattern f = withSteps({0, 8});
    f.tracks[0].steps[0].cond = 10; // FILL
    f.tracks[0].steps[8].cond = 11; // NOT FILL
    SeqRig fill(f);
    fill.seq.fill = true;
    // 1.9 s is 15.2 steps, so steps 0 and 8 are each reached once; with fill on, only the FILL
    // step plays.
    fill.run(1.9);
    ASSERT_EQ(fill.trigs().size(), 1u);
    EXPECT_EQ(fill.trigs()[0].step, 0);
}

TEST(Sequencer, FirstPassConditionRespectsAHostRelocation)
{
    Pattern p = withSteps({0});
    p.tracks[0].longueur = 16;
    p.tracks[0].steps[0].cond = 14; // 1ST
    SeqRig rig(p);
    FakeHead head;
    head.ppq = 8.0 * 4.0; // bar 9
    rig.block(512, 120.0f, &head);
    // Starting at ppq 32 puts playback past the first pass, so the 1ST step is expected to stay
    // silent.
    EXPECT_TRUE(rig.trigs().empty());
}

TEST(Sequencer, ProbabilityIsTheSameOnEveryRun)
{
    Pattern p;
    for (int s = 0; s < 16; ++s)
    {
        p.tracks[2].steps[(size_t)s].on = true;
        p.tracks[2].steps[(size_t)s].prob = 50;
    }
    SeqRig a(p), b(p);
    a.run(20.0);
    b.run(20.0, 1024);
    // 20 s is ten passes of 16 steps, 160 chances at 50%. The two rigs use 512- and 1024-sample
    // blocks, and the trigs must match sample for sample.
    const auto ta = a.trigs(2), tb = b.trigs(2);
    ASSERT_EQ(ta.size(), tb.size());
    for (size_t i = 0; i < ta.size(); ++i)
        EXPECT_EQ(ta[i].sample, tb[i].sample);
    EXPECT_GT(ta.size(), 60u);
    EXPECT_LT(ta.size(), 100u) << "about half of 160";
}

TEST(Sequencer, HostJumpsBackReleaseHoldsOnlyBeyondAQuarterStep)
{
    for (const double jump : {0.2, 0.5})
    {
        Pattern p = withSteps({0});
        p.tracks[0].steps[0].longueur = 16;
        SeqRig rig(p);
        FakeHead head;
        rig.block(512, 120.0f, &head);
        // position counts steps and ppq counts quarter notes, so dividing by 4 keeps the host
        // where the sequencer already is.
        head.ppq = rig.seq.position.load() / 4.0;
        rig.block(512, 120.0f, &head);
        // The host then moves back by jump steps: 0.2 step leaves the 16-step hold sounding, while
        // 0.5 step releases it with one note-off.
        head.ppq = (rig.seq.position.load() - jump) / 4.0;
        rig.block(512, 120.0f, &head);
        EXPECT_EQ(rig.offs().size(), jump > 0.25 ? 1u : 0u) << jump;
    }
}

TEST(Sequencer, EarlyMicroTimingOnStepZeroMissesTheFirstPass)
{
    Pattern p = withSteps({0});
    p.tracks[0].steps[0].micro = -23;
    SeqRig rig(p);
    rig.run(2.5);
    const auto trigs = rig.trigs();
    ASSERT_EQ(trigs.size(), 1u);
    // Micro -23 moves step 0 earlier by 23/24 of a step, before sample 0, so the first pass misses
    // it. The second pass fires at (16 − 23/24) × 6000 = 90250.
    EXPECT_NEAR(trigs[0].sample, (16.0 - 23.0 / 24.0) * samplesPerStepAt(48000.0), 0.5);
}

TEST(Sequencer, TempoIsClampedAndDirectionsMapSteps)
{
    SeqRig rig(withSteps({0}));
    rig.block(256, 10.0f);
    // 10 BPM rises to 20 and 400 BPM drops to 300.
    EXPECT_DOUBLE_EQ(rig.seq.tempo.load(), 20.0);
    rig.block(256, 400.0f);
    EXPECT_DOUBLE_EQ(rig.seq.tempo.load(), 300.0);

    struct Case
    {
        int direction, len;
        std::vector<int> indices; // for j = 0, 1, 2 …
    } cases[] = {
        {0, 4, {0, 1, 2, 3, 0}}, {1, 4, {3, 2, 1, 0, 3}}, {2, 4, {0, 1, 2, 3, 2, 1, 0, 1}}, {2, 1, {0, 0}}};
    for (const auto& c : cases)
        for (size_t j = 0; j < c.indices.size(); ++j)
            EXPECT_EQ(stepIndexFor(c.direction, (int64_t)j, c.len, 0), c.indices[j])
                << c.direction << " j " << j;
    // Negative positions wrap: -1 over 16 steps gives 15.
    EXPECT_EQ(stepIndexFor(0, -1, 16, 0), 15);
    for (int j = -20; j < 100; ++j)
    {
        // Direction 3 only has to stay within 0..15 and give the same index for the same
        // arguments.
        const int r = stepIndexFor(3, j, 16, 2);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 16);
        EXPECT_EQ(r, stepIndexFor(3, j, 16, 2)) << "fixed per loop position";
    }
}

TEST(Sequencer, ScheduledStartLandsOnItsSample)
{
    struct Case
    {
        double aheadMs;
        double expectedSample; // from the first block
    } cases[] = {{80.0, 0.080 * 48000.0}, {2500.0, 0.0}, {-1500.0, 0.0}};
    for (const auto& c : cases)
    {
        SeqRig rig(withSteps({0}));
        FakeHead head; // a stopped host that only tells the time
        head.playing = false;
        head.hostTime = 1'000'000'000'000ull;
        rig.seq.localPlay = true;
        rig.seq.scheduledStart = (int64_t)head.hostTime + (int64_t)(c.aheadMs * 1e6);
        for (int b = 0; b < 40; ++b)
        {
            rig.block(512, 120.0f, &head);
            // Host time moves by one block's duration, 512 / 48000 s, about 10.67 ms, in
            // nanoseconds.
            head.hostTime += (uint64_t)(512.0 / 48000.0 * 1e9);
        }
        const auto trigs = rig.trigs();
        ASSERT_FALSE(trigs.empty()) << c.aheadMs;
        EXPECT_NEAR((double)trigs[0].sample, c.expectedSample, 1.0) << c.aheadMs << " ms";
        // Once the start has happened, scheduledStart is back at 0.
        EXPECT_EQ(rig.seq.scheduledStart.load(), 0);
    }
}

TEST(Sequencer, AFullEventArrayDropsTrigsButNoNoteOff)
{
    Pattern p;
    // Every track at double speed with 8 ratchets on all 16 steps, played at 300 BPM over 8192
    // samples, yields more events than an array sized for 512-sample blocks can hold.
    for (auto& t : p.tracks)
    {
        t.vitesse = 3;
        for (int s = 0; s < 16; ++s)
        {
            t.steps[(size_t)s].on = true;
            t.steps[(size_t)s].ratch = 8;
        }
    }
    // The same block through an array sized for it and one sized for 512-sample blocks.
    auto offs = [&](int maxBlock, int& emitted, int& capacity)
    {
        Sequencer seq;
        seq.prepare(48000.0, maxBlock);
        seq.installPattern(std::make_unique<Pattern>(p), false, false);
        seq.localPlay = true;
        emitted = seq.process(nullptr, 8192, true, 300.0f);
        capacity = seq.capacity();
        std::vector<std::tuple<int, int, int>> found;
        for (int i = 0; i < emitted; ++i)
            if (seq.events()[i].kind == 1)
                found.emplace_back(seq.events()[i].offset, seq.events()[i].track, seq.events()[i].note);
        // Sorted by offset, track and note so the two runs compare whatever order the events came
        // out in.
        std::sort(found.begin(), found.end());
        return found;
    };
    int emittedWhole = 0, capacityWhole = 0, emittedFull = 0, capacityFull = 0;
    const auto whole = offs(8192, emittedWhole, capacityWhole);
    const auto full = offs(512, emittedFull, capacityFull);
    ASSERT_LT(emittedWhole, capacityWhole) << "the large array holds the whole block";
    EXPECT_EQ(emittedFull, capacityFull) << "the small one is full";
    EXPECT_GT(emittedWhole, emittedFull) << "trigs were dropped";
    EXPECT_EQ(full, whole) << "every note-off is there";
}

TEST(Sequencer, InstalledPatternTakesOverAndReadersClamp)
{
    SeqRig rig(withSteps({0}));
    rig.run(0.1);
    Pattern q = withSteps({2});
    q.tracks[0].steps[2].ratch = 0;
    q.tracks[0].steps[2].cond = 20;
    q.tracks[0].steps[2].micro = -40;
    q.swing = 99;
    rig.seq.installPattern(std::make_unique<Pattern>(q), false, false);
    rig.run(0.5);
    const auto* playing = rig.seq.playing();
    ASSERT_NE(playing, nullptr);
    // q was installed with out-of-range values. The pattern read back from playing() has them
    // clamped: ratch 1, cond 15, micro -23, swing 80.
    EXPECT_EQ(playing->tracks[0].steps[2].ratch, 1);
    EXPECT_EQ(playing->tracks[0].steps[2].cond, 15);
    EXPECT_EQ(playing->tracks[0].steps[2].micro, -23);
    EXPECT_EQ(playing->swing, 80);
    rig.seq.collectRetired();
    // The copy still has step 2 on and cutHolds false.
    auto copy = rig.seq.snapshot();
    EXPECT_TRUE(copy->tracks[0].steps[2].on);
    EXPECT_FALSE(copy->cutHolds);
}

TEST(PatternModel, EmptinessAndNames)
{
    Pattern p;
    EXPECT_TRUE(p.empty());
    p.tracks[3].steps[20].on = true;
    EXPECT_TRUE(p.empty()) << "beyond the track length";
    // Step 15 lies within the track, so it makes the pattern non-empty where step 20 did not.
    p.tracks[3].steps[15].on = true;
    EXPECT_FALSE(p.empty());
    Pattern q;
    // A swingpas flag with no step on also makes a pattern non-empty.
    q.tracks[0].swingpas[0] = true;
    EXPECT_FALSE(q.empty());

    SongRow r;
    r.bpm = 10;
    clampSongRow(r);
    // 10 BPM rises to 30, while 0 is left as it is below.
    EXPECT_EQ(r.bpm, 30);
    r.bpm = 0;
    clampSongRow(r);
    EXPECT_EQ(r.bpm, 0);

    EXPECT_STREQ(conditionName(11), "NOT FILL");
    EXPECT_STREQ(conditionName(20), "ALWAYS");
    EXPECT_EQ(conditionM(5), 3);
    EXPECT_EQ(conditionN(9), 4);
    EXPECT_STREQ(speedLabel(9), "1X");
    EXPECT_FLOAT_EQ(speedMultiplier(6), 0.125f);
    EXPECT_STREQ(directionName(7), "FWD");

    Step s;
    for (int t = 0; t < 40; ++t)
        s.setLock(t % 56, 0.5f);
    EXPECT_EQ(s.lockCount, 32) << "a 33rd distinct lock is dropped";
    // Target 3 already holds a lock; this call gives it the new value and ref 40, as lockFor
    // shows.
    s.setLock(3, 0.9f, 40);
    EXPECT_FLOAT_EQ(s.lockFor(3)->valeur, 0.9f);
    EXPECT_EQ(s.lockFor(3)->ref, 40);
}
