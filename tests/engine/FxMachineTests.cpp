/*
 * Checks the effect machines. Each is prepared at 48 kHz, its knobs are set and noteOn is called,
 * then the same mono signal goes to both inputs through processEffect in 512-sample blocks.
 * Outputs are judged against the input, by RMS over sample windows, or by the amplitude of chosen
 * tones. The tests cover the pass effect and input gain, the compressor's ratio and threshold, the
 * ring modulator, the reverb's gate and tail, and the bounds of the modulated effects.
 */
#include "Measure.h"

#include "engine/machines/fx/FxMachines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

struct Stereo
{
    std::vector<float> l, r;
};

// Runs an effect over a stereo input, block by block.
Stereo runEffect(Machine& m, std::initializer_list<std::pair<int, float>> knobs,
                 const std::vector<float>& input, float noteHz = 0.0f)
{
    m.prepare(kRate, 512);
    for (const auto& [slot, value] : knobs)
        m.setParam(slot, value);
    m.noteOn(noteHz, 1.0f);
    Stereo out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    for (size_t i = 0; i < input.size(); i += 512)
    {
        const int n = (int)std::min<size_t>(512, input.size() - i);
        // The same buffer goes in as both left and right input.
        m.processEffect(input.data() + i, input.data() + i, out.l.data() + i, out.r.data() + i, n);
    }
    return out;
}

std::vector<float> sine(double hz, int samples, float amplitude = 0.5f)
{
    std::vector<float> x((size_t)samples);
    for (int i = 0; i < samples; ++i)
        x[(size_t)i] = amplitude * (float)std::sin(kTwoPi * hz * i / kRate);
    return x;
}

// b must be at least as long as a.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, (double)std::abs(a[i] - b[i]));
    return d;
}
} // namespace

TEST(FxMachines, PassAndInputGain)
{
    const auto x = sine(440.0, 4096);
    FxPass pass;
    // Slot 7 at 64 passes the input unchanged, and at 0 it silences it.
    EXPECT_LT(maxDifference(runEffect(pass, {{7, 64}}, x).l, x), 1e-6);
    const auto silent = runEffect(pass, {{7, 0}}, x);
    EXPECT_EQ(test::rms(silent.l), 0.0);
    EXPECT_NEAR(fx::inputGain(127), std::pow(10.0f, 63.0f / 64.0f * 12.0f / 20.0f), 1e-5f);
    EXPECT_TRUE(pass.isEffect());
}

TEST(FxMachines, CompressorWithRatioOneNeverReduces)
{
    const auto x = sine(220.0, 48000, 0.9f);
    FxComp comp;
    // Ratio (slot 4) at 0 must pass a 0.9 sine within 1e-5. At 127 the RMS must fall below half.
    const auto out = runEffect(comp, {{4, 0}, {2, 10}, {5, 0}, {3, 127}}, x);
    EXPECT_LT(maxDifference(out.l, x), 1e-5);
    FxComp squeezing;
    const auto reduced = runEffect(squeezing, {{4, 127}, {2, 20}, {5, 0}, {3, 127}}, x);
    EXPECT_LT(test::rms(reduced.l, 24000), 0.5 * test::rms(x, 24000));
}

TEST(FxMachines, RingWithoutExtentIsDry)
{
    const auto x = sine(300.0, 9600);
    FxRing dry, ringed;
    // Extent (slot 1) at 0 leaves the 300 Hz input dry even with a 1000 Hz note.
    EXPECT_LT(maxDifference(runEffect(dry, {{1, 0}, {3, 127}}, x, 1000.0f).l, x), 1e-6);
    const auto out = runEffect(ringed, {{0, 0}, {1, 127}, {3, 127}}, x, 1000.0f);
    // A sine ring-modulated by a sine: the sum and difference, not the input.
    EXPECT_LT(test::toneAmplitude(out.l, 300.0, kRate), 0.01);
    // The sum 1300 Hz and the difference 700 Hz each carry 0.25, half the 0.5 input amplitude.
    EXPECT_NEAR(test::toneAmplitude(out.l, 1300.0, kRate), 0.25, 0.01);
    EXPECT_NEAR(test::toneAmplitude(out.l, 700.0, kRate), 0.25, 0.01);
}

TEST(FxMachines, ReverbGateOpenOrClosedAfterTwentyMilliseconds)
{
    std::vector<float> click(48000, 0.0f);
    click[10] = 1.0f;
    FxVerb open, gated;
    // Slot 2 at 127 keeps the tail open, and at 0 it gates it. The window from 9600 to 19200 is
    // 0.2 to 0.4 s.
    const auto a = runEffect(open, {{2, 127}, {3, 127}, {0, 100}}, click);
    const auto b = runEffect(gated, {{2, 0}, {3, 127}, {0, 100}}, click);
    EXPECT_GT(test::rms(a.l, 9600, 19200), 1e-3) << "the tail rings on";
    EXPECT_LT(test::rms(b.l, 9600, 19200), 1e-6) << "the gate shut 20 ms after the note";
    // The right channel must carry energy within the first 0.1 s.
    EXPECT_GT(test::rms(a.r, 0, 4800), 1e-3);
}

TEST(FxMachines, ModulatedEffectsStayBoundedAndWet)
{
    const auto x = sine(440.0, 48000);
    FxDouble doubler;
    FxPhase phaser;
    FxFlange flanger;
    for (Machine* m : std::initializer_list<Machine*>{&doubler, &phaser, &flanger})
    {
        // All three effects get the same knobs. Outputs must stay finite and under 4.
        const auto out = runEffect(*m, {{0, 60}, {1, 127}, {2, 80}, {3, 127}, {4, 110}, {5, 127}}, x);
        for (size_t i = 0; i < out.l.size(); ++i)
            ASSERT_TRUE(std::isfinite(out.l[i]) && std::abs(out.l[i]) < 4.0f && std::isfinite(out.r[i]));
        EXPECT_GT(maxDifference(out.l, x), 0.05) << "the wet signal differs from the dry one";
        EXPECT_GT(maxDifference(out.l, out.r), 0.01) << "width spreads the channels";
    }
}

TEST(FxMachines, CompressorGainFollowsThresholdAndRatio)
{
    // A steady tone at 0.8 peak: the detector (RMS 0) tracks |x| per sample; with a quick attack,
    // the output peak settles near threshold + (level - threshold) / ratio.
    const auto x = sine(100.0, 96000, 0.8f);
    FxComp comp;
    const float threshold = 40.0f / 127.0f;
    const float ratio = std::pow(255.0f, 64.0f / 127.0f);
    const auto out = runEffect(comp, {{0, 0}, {1, 0}, {2, 40}, {3, 127}, {4, 64}, {5, 0}, {6, 80}}, x);
    float peak = 0.0f;
    for (size_t i = 48000; i < out.l.size(); ++i)
        peak = std::max(peak, std::abs(out.l[i]));
    const float level = 0.8f * 2.0f / 3.14159265f; // the detector averages |x| over its window
    const float expectedGain = ((level - threshold) / ratio + threshold) / level;
    // Worked example: the threshold is about 0.315, the ratio about 16.3 and the level about
    // 0.509. The gain is (0.194 / 16.3 + 0.315) / 0.509 ≈ 0.642, so the peak over the second
    // second is about 0.514.
    EXPECT_NEAR(peak, 0.8f * expectedGain, 0.05f);
}

TEST(FxMachines, ReverbTailDecaysToNothing)
{
    std::vector<float> click(48000 * 6, 0.0f);
    click[10] = 1.0f;
    FxVerb verb;
    // Six seconds: the tail must sound between 0.1 and 0.2 s and be gone in the final second.
    const auto out = runEffect(verb, {{0, 60}, {2, 127}, {3, 127}}, click);
    EXPECT_GT(test::rms(out.l, 4800, 9600), 1e-3);
    EXPECT_LT(test::rms(out.l, 48000 * 5, 48000 * 6), 1e-6) << "the tail has died away";
}
