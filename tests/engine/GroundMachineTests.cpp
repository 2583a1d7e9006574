/*
 * Tests the ground-family machines by rendering them through the shared measuring helpers. For the
 * sine, it checks pitch and level against the tune knob, silence at or above half the sample rate,
 * and the active state across note on and off. For the noise machine, it checks colour, level,
 * clock rate and the stereo switch. Each case builds a fresh machine, sets knobs by slot number,
 * then renders and measures.
 */
#include "Measure.h"

#include "engine/machines/gnd/GroundMachines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex;

TEST(GndSine, PitchFollowsTheNoteAndTune)
{
    struct Case
    {
        float tune;
        double expectedCents;
    } cases[] = {{64, 0.0}, {0, -100.0}, {127, 63.0 / 64.0 * 100.0}, {96, 50.0}, {32, -50.0}};
    for (const auto& c : cases)
    {
        GndSine sine;
        sine.prepare(48000.0, 512);
        sine.setParam(7, c.tune);
        const auto out = test::renderMachine(sine, 440.0f, 48000);
        EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(out, 48000.0, 1024), 440.0), c.expectedCents, 0.1)
            << "tune " << c.tune;
        // The level must not depend on tune: a sine of peak 0.5 has RMS 0.5 / sqrt(2), about
        // 0.354.
        EXPECT_NEAR(test::rms(out, 1024), 0.5 / std::sqrt(2.0), 1e-3);
    }
}

TEST(GndSine, SilentAtOrAboveHalfTheSampleRate)
{
    // 24 kHz and 30 kHz are at or above half of 48 kHz; a negative and a zero pitch must also
    // render silence.
    for (float f : {24000.0f, 30000.0f, -5.0f, 0.0f})
    {
        GndSine sine;
        const auto out = test::renderMachine(sine, f, 4096);
        EXPECT_LT(test::rms(out), 1e-9) << f;
    }
}

TEST(GndSine, ActiveFromNoteOnToNoteOff)
{
    GndSine sine;
    sine.prepare(48000.0, 512);
    EXPECT_FALSE(sine.isActive());
    sine.noteOn(220.0f, 1.0f);
    EXPECT_TRUE(sine.isActive());
    sine.noteOff();
    EXPECT_FALSE(sine.isActive());
}

namespace
{
// Sums x[i] * x[i-1] over the sum of x[i] squared: near 0 for independent draws, near 1 for a
// slowly moving signal.
double lagOneCorrelation(const std::vector<float>& x)
{
    double num = 0.0, den = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        num += (double)x[i] * x[i - 1];
        den += (double)x[i] * x[i];
    }
    return num / den;
}

// Each step larger than 1e-4 counts as one new value from the noise clock, so the count measures
// the clock rate.
int valueChanges(const std::vector<float>& x)
{
    int changes = 0;
    for (size_t i = 1; i < x.size(); ++i)
        changes += std::abs(x[i] - x[i - 1]) > 1e-4f ? 1 : 0; // rounding in the cascade is not a draw
    return changes;
}
} // namespace

TEST(GndNoise, ColourRunsFromWhiteToBrown)
{
    GndNoise white, brown;
    white.prepare(48000.0, 512);
    brown.prepare(48000.0, 512);
    brown.setParam(1, 127);
    const auto w = test::renderMachine(white, 440.0f, 48000);
    const auto b = test::renderMachine(brown, 440.0f, 48000);
    // White noise drawn every sample is uncorrelated; brown is dominated by its lows.
    EXPECT_NEAR(lagOneCorrelation(w), 0.0, 0.03);
    EXPECT_GT(lagOneCorrelation(b), 0.9);
    EXPECT_GT(test::rms(w), 0.2);
}

TEST(GndNoise, WhiteNoiseIsTheRawSourceAtHalfLevel)
{
    GndNoise noise;
    const auto out = test::renderMachine(noise, 440.0f, 4096);
    for (float v : out)
        ASSERT_LE(std::abs(v), 0.5f);
    // A uniform draw in [-1, 1) has RMS 1 / sqrt(3); halving it gives about 0.289, and no sample
    // may exceed 0.5.
    EXPECT_NEAR(test::rms(out), 0.5 / std::sqrt(3.0), 0.02); // uniform in [-1, 1) times 0.5
}

TEST(GndNoise, TuneAtZeroClocksHundredCentsLower)
{
    // At 20 Hz the clock draws about 10 240 values a second; RED 0 leaves them unfiltered.
    GndNoise centre, low;
    centre.prepare(48000.0, 512);
    low.prepare(48000.0, 512);
    const auto a = test::renderMachine(centre, 20.0f, 96000);
    low.setParam(7, 0.0f);
    low.noteOn(20.0f, 1.0f);
    std::vector<float> b(96000, 0.0f);
    for (int i = 0; i < 96000; i += 512)
        test::bloc(low, b.data() + i, std::min(512, 96000 - i));
    // Tune 0 is 100 cents down, so the clock should draw 2^(-100/1200) as many values, about 0.944
    // of the centre count.
    const double ratio = (double)valueChanges(b) / (double)valueChanges(a);
    EXPECT_NEAR(ratio, std::exp2(-100.0 / 1200.0), 0.005);
}

TEST(GndNoise, StereoOnlyWithSton)
{
    GndNoise noise;
    noise.prepare(48000.0, 512);
    EXPECT_FALSE(noise.isStereo());
    // Slot 2 is STON, a two-choice selector; 64 selects its second choice and makes the machine
    // report stereo.
    noise.setParam(2, 64);
    EXPECT_TRUE(noise.isStereo());
    noise.setParam(0, 127);
    noise.noteOn(440.0f, 1.0f);
    std::vector<float> l(2048, 0.0f), r(2048, 0.0f);
    test::blocStereo(noise, l.data(), r.data(), 2048);
    double diff = 0.0;
    for (size_t i = 0; i < l.size(); ++i)
        diff += std::abs(l[i] - r[i]);
    // A mean absolute channel difference above 0.05 shows that left and right carry different
    // noise.
    EXPECT_GT(diff / (double)l.size(), 0.05);
}
