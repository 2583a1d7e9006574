/*
 * Tests a track's sound chain through test::TrackRig. Each test builds a fresh rig around one
 * machine, sets cells with rig.set, plays notes with noteOn or noteOff, renders, and then measures
 * the output or reads cellValues(). Cell values are read only after a render, because locks,
 * slides and LFOs reach cellValues() at a control point inside render. The tests cover pitch and
 * tuning, the pan law, legato glide, step locks and slides, LFOs, the envelope hold, the delay
 * send and silence after the delay has emptied.
 */
#include "Measure.h"
#include "TestMachines.h"
#include "TrackRig.h"

#include "engine/machines/gnd/GroundMachines.h"
#include "engine/machines/MachineRegistry.h"
#include "engine/machines/sw/SwMachines.h"
#include "sequencer/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex;

namespace
{
using test::PassEffect;
using Square = test::SquareSource;

// Equal temperament with note 69 at 440 Hz: note 57 gives 440·2^-1 = 220 Hz, and note 76 gives
// 440·2^(7/12) ≈ 659.26 Hz.
double hz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}
} // namespace

TEST(TrackPitch, NotesSoundAtEqualTemperamentWithinATenthOfACent)
{
    // Each machine and note gets a fresh rig, so no phase or envelope state carries from one case
    // to the next.
    for (const char* id : {"gnd_sin", "sw_saw"})
        for (int note : {45, 57, 69, 76})
        {
            const int index = MachineRegistry::indexOfId(id);
            test::TrackRig rig(MachineRegistry::create(index), index);
            rig.track.noteOn(note, 1.0f, true, true, true);
            const auto out = rig.renderLeft(1.0);
            EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(out, 48000.0, 4800), hz(note)), 0.0, 0.1)
                << id << " note " << note;
        }
}

TEST(TrackPitch, TuneMovesAHundredCentsEachWay)
{
    struct Case
    {
        const char* id;
        float tune;
        double cents;
    } cases[] = {
        {"gnd_sin", 0, -100.0}, {"gnd_sin", 127, 98.4375}, {"sw_saw", 0, -100.0}, {"sw_saw", 127, 98.4375}};
    for (const auto& c : cases)
    {
        const int index = MachineRegistry::indexOfId(c.id);
        test::TrackRig rig(MachineRegistry::create(index), index);
        rig.set(7, c.tune);
        rig.track.noteOn(69, 1.0f, true, true, true);
        const auto out = rig.renderLeft(1.0);
        EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(out, 48000.0, 4800), 440.0), c.cents, 0.1)
            << c.id;
    }
}

TEST(TrackChain, PanLaw)
{
    struct Case
    {
        bool effect;
        float pan, left, right;
    } cases[] = {{false, -64, 1.0f, 0.0f},
                 {false, 0, 0.7027f, 0.7115f},
                 {false, 63, 0.0f, 1.0f},
                 {true, 0, 0.9937f, 1.0062f},
                 {true, -64, 1.4142f, 0.0f}};
    // A ±0.5 square wave that flips every 24 samples (period 48) is fed as the audio input, so the
    // PassEffect cases have a signal to pan.
    std::vector<float> input(512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i / 24) % 2 == 0 ? 0.5f : -0.5f;
    for (const auto& c : cases)
    {
        std::unique_ptr<Machine> m =
            c.effect ? std::unique_ptr<Machine>(new PassEffect) : std::make_unique<Square>();
        test::TrackRig rig(std::move(m));
        rig.set(kCellPan, c.pan);
        rig.set(kCellDec, 127);
        rig.track.setAudioInput(input.data(), input.data());
        rig.track.noteOn(60, 1.0f, true, true, true);
        std::vector<float> l, r;
        rig.render(0.5, l, r);
        // RMS is divided by 0.5, the amplitude of the input, so 1.0 means unity gain.
        EXPECT_NEAR(test::rms(l, 12000) / 0.5, c.left, 0.02) << (c.effect ? "effect " : "mono ") << c.pan;
        EXPECT_NEAR(test::rms(r, 12000) / 0.5, c.right, 0.02) << (c.effect ? "effect " : "mono ") << c.pan;
    }
}

TEST(TrackChain, LegatoGlidesWithoutRetriggering)
{
    for (const float port : {0.0f, 90.0f})
    {
        test::TrackRig rig(std::make_unique<GndSine>(), 18);
        rig.set(kCellPort, port);
        rig.track.noteOn(57, 1.0f, true, true, true);
        rig.renderLeft(0.2);
        // The three false flags make this a legato change: the trigger count stays at 1 and the
        // envelope does not restart its attack.
        rig.track.noteOn(69, 1.0f, false, false, false);
        EXPECT_EQ(rig.track.triggerCount.load(), 1);
        EXPECT_NE(rig.track.envelope().getState(), AmpEnv::Attack);
        const auto out = rig.renderLeft(0.05);
        // The sine glides its increment through one block; measure after it.
        const double early =
            test::zeroCrossingFrequency(std::vector<float>(out.begin() + 512, out.begin() + 1712), 48000.0);
        if (port == 0.0f)
            EXPECT_NEAR(test::cents(early, 440.0), 0.0, 5.0) << "jumps at once";
        else
        {
            EXPECT_LT(early, 400.0) << "still gliding up from 220 Hz";
            EXPECT_GT(early, 221.0);
        }
    }
}

TEST(TrackLocks, RelativeLockFollowsTheKnob)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    seq::Step step;
    step.lockCount = 2;
    // A relative lock adds its offset from the recorded knob: 80 − 60 = +20, applied to the
    // current knob of 70, gives the 90 checked below.
    step.locks[0] = {kCellBase, 60, 80.0f / 127.0f};             // relative, recorded at 60
    step.locks[1] = {(uint8_t)(kCellLfo1 + kLfoWave), 20, 1.0f}; // a selector: always absolute
    rig.set(kCellBase, 70);
    rig.set(kCellLfo1 + kLfoWave, 0);
    rig.track.applyStepLocks(&step);
    rig.renderLeft(0.01);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellBase], 90.0f);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellLfo1 + kLfoWave], 127.0f);

    // A ref of 255 makes the lock absolute, so the knob's 70 no longer matters and the stored
    // 80/127 maps straight to 80.
    step.locks[0].ref = 255; // absolute
    rig.track.applyStepLocks(&step);
    rig.renderLeft(0.01);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellBase], 80.0f);

    // Clearing the locks returns the cell to its knob value.
    rig.track.clearStepLocks();
    rig.renderLeft(0.01);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellBase], 70.0f);
}

TEST(TrackLocks, SignedCellsAndSlides)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    seq::Step step;
    step.lockCount = 1;
    // For a signed cell like PAN, a normalised 0.0 maps to the bottom of its range, −64.
    step.locks[0] = {kCellPan, 255, 0.0f};
    rig.track.applyStepLocks(&step);
    rig.renderLeft(0.01);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellPan], -64.0f);

    // A slide from -64 to +63 over 4800 samples: halfway after 2400.
    rig.track.startSlide(kCellPan, 1.0f, 4800);
    std::vector<float> l(2400), r(2400);
    for (int i = 0; i < 2400; i += 480)
        rig.track.render(l.data() + i, r.data() + i, 480);
    rig.track.render(l.data(), r.data(), 1); // the values are read at a control point
    EXPECT_NEAR(rig.track.cellValues()[kCellPan], -0.5f, 0.5f);
    // A step that does not lock the sliding cell leaves the slide running.
    rig.track.clearStepLocks();
    for (int i = 0; i < 2400; i += 480)
        rig.track.render(l.data() + i, r.data() + i, 480);
    rig.track.render(l.data(), r.data(), 1);
    EXPECT_FLOAT_EQ(rig.track.cellValues()[kCellPan], 63.0f);
    rig.track.startSlide(56, 1.0f, 100); // beyond the cells: ignored
    // A zero-length slide must be accepted without failing; nothing is asserted about its effect.
    rig.track.startSlide(kCellPan, 1.0f, 0);
}

namespace
{
// A note held for ever: the track stays awake and its cells show all that the LFOs do (a
// sleeping track modulates only what it still reads).
void playHeld(test::TrackRig& rig)
{
    rig.set(kCellHold, 127);
    rig.track.noteOn(60, 1.0f, true, true, true);
}
} // namespace

TEST(TrackLfo, StoppedLfoHoldsItsStartValue)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    const int lfo = kCellLfo1;
    rig.set(lfo + kLfoPage, 20);  // AMP page
    rig.set(lfo + kLfoDest, 100); // cell 6: PAN
    rig.set(lfo + kLfoWave, 47);  // SQR: +1 at phase 0
    rig.set(lfo + kLfoDpth, 20);
    rig.set(lfo + kLfoSpd, 0);
    playHeld(rig);
    // Twenty 512-sample blocks, about 0.21 s; ASSERT stops at the first block where PAN leaves the
    // depth of 20.
    for (int b = 0; b < 20; ++b)
    {
        rig.renderLeft(512.0 / 48000.0);
        ASSERT_FLOAT_EQ(rig.track.cellValues()[kCellPan], 20.0f);
    }
}

TEST(TrackLfo, TrianglePeriodFollowsSpeedAndTempo)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    const int lfo = kCellLfo2;
    rig.set(lfo + kLfoPage, 20);
    rig.set(lfo + kLfoDest, 100); // PAN
    rig.set(lfo + kLfoDpth, 60);
    rig.set(lfo + kLfoSpd, 64); // 8 beats a cycle: 4 s at 120 BPM
    playHeld(rig);
    int peakBlock = -1;
    float peak = -1000.0f;
    // 375 blocks × 512 / 48000 = 4.0 s, one full cycle at speed 64.
    for (int b = 0; b < 375; ++b) // 4 s
    {
        rig.renderLeft(512.0 / 48000.0);
        if (rig.track.cellValues()[kCellPan] > peak)
        {
            peak = rig.track.cellValues()[kCellPan];
            peakBlock = b;
        }
    }
    EXPECT_NEAR(peak, 60.0f, 0.5f);
    // The peak is expected at about block 94 (1 s); the 0.02 s tolerance is about two blocks.
    EXPECT_NEAR(peakBlock * 512.0 / 48000.0, 1.0, 0.02) << "a triangle peaks a quarter into its cycle";
}

TEST(TrackEnvelope, InfiniteHoldLastsUntilNoteOffAndDeferredOffWaitsForTheHold)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    rig.set(kCellHold, 127);
    rig.set(kCellRel, 0);
    rig.track.noteOn(69, 1.0f, true, true, true);
    // Two seconds with an infinite hold; the level is measured from sample 90000, near the end, to
    // show it has not decayed.
    const auto held = rig.renderLeft(2.0);
    EXPECT_GT(test::rms(held, 90000), 0.2);
    // A false second argument releases at once; with REL 0 the envelope is idle within 0.05 s.
    rig.track.noteOff(69, false);
    rig.renderLeft(0.05);
    EXPECT_TRUE(rig.track.envelopeIdle());

    // A 16-sixteenth hold (2 s at 120 BPM): the sequencer's deferred note-off waits for its end.
    rig.set(kCellHold, 91);
    rig.set(kCellDec, 127);
    rig.track.noteOn(69, 1.0f, true, true, true);
    rig.renderLeft(0.1);
    // A deferred note-off keeps the note current until the 2 s hold ends: at 1.6 s it still
    // sounds, and at 2.2 s it is idle and the current note is −1.
    rig.track.noteOff(69, true);
    EXPECT_EQ(rig.track.currentNote(), 69);
    rig.renderLeft(1.5);
    EXPECT_FALSE(rig.track.envelopeIdle());
    rig.renderLeft(0.6);
    EXPECT_TRUE(rig.track.envelopeIdle());
    EXPECT_EQ(rig.track.currentNote(), -1);
}

TEST(TrackDelay, SendAmountSpacingAndPingPong)
{
    struct Case
    {
        float dsnd;
        double left, right; // echo level relative to the dry click
    } cases[] = {{0, 0, 0}, {-64, 1, 0}, {-32, 0.5, 0}, {64, 0, 0.70710678}};
    for (const auto& c : cases)
    {
        test::TrackRig rig(std::make_unique<Square>());
        rig.set(kCellDsnd, c.dsnd);
        rig.set(kCellDfb, 0);
        // DTIM 32 is half a beat: 24000 samples per beat at 120 BPM and 48 kHz, halved, is 12000
        // samples.
        rig.set(kCellDtim, 32); // half a beat: 12 000 samples at 120 BPM
        rig.set(kCellDec, 0);   // a short click
        rig.set(kCellPan, -64); // dry sound on the left only
        rig.renderLeft(0.05);   // let the pan settle
        rig.track.noteOn(60, 1.0f, true, true, true);
        std::vector<float> l, r;
        rig.render(0.5, l, r);
        auto peak = [](const std::vector<float>& x, size_t from, size_t to)
        {
            float p = 0.0f;
            for (size_t i = from; i < to; ++i)
                p = std::max(p, std::abs(x[i]));
            return (double)p;
        };
        const double dry = peak(l, 0, 2000);
        ASSERT_GT(dry, 0.1);
        // The 10000–14000 window brackets the echo expected at 12000, and its peak is compared
        // with the dry click's.
        EXPECT_NEAR(peak(l, 10000, 14000), c.left * dry, 1e-4) << c.dsnd;
        EXPECT_NEAR(peak(r, 10000, 14000), c.right * dry, 1e-4) << c.dsnd;
        const auto& echo = c.left > 0 ? l : r;
        if (c.left > 0 || c.right > 0)
            EXPECT_EQ(test::firstAbove(echo, 1e-7f, 2000), 12000) << "echo spacing to the sample";
    }
}

TEST(TrackIdle, SilentOnceTheDelayHasEmptied)
{
    test::TrackRig rig(std::make_unique<GndSine>(), 18);
    rig.set(kCellDsnd, -40);
    rig.set(kCellDfb, 0);
    rig.set(kCellRel, 0);
    rig.track.noteOn(69, 1.0f, true, true, true);
    rig.renderLeft(0.1);
    rig.track.noteOff(69, false);
    rig.renderLeft(0.5);
    EXPECT_TRUE(rig.track.envelopeIdle());
    // The envelope is idle by now, but the send keeps sound in the delay line.
    EXPECT_TRUE(rig.track.delayHoldsSound());
    rig.renderLeft(6.0);
    EXPECT_FALSE(rig.track.delayHoldsSound());
    const auto quiet = rig.renderLeft(0.2);
    // The output must be exactly zero, not merely small, once the delay line reports that it is
    // empty.
    for (float v : quiet)
        ASSERT_EQ(v, 0.0f);
}
