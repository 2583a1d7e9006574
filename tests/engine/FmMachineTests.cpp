/*
 * Checks the FM machines: the fm:: laws for the envelope, index and ratio, spectra of the duo,
 * trio and sweep patches rendered by test::playMachine, the refusal of blocks longer than
 * prepared, tuning across the keyboard, and the 4x oversampler's aliasing and decimation. Spectral
 * checks measure test::toneAmplitude on time windows cut by window(). Pitch checks turn a
 * zero-crossing frequency into cents.
 */
#include "Measure.h"

#include "engine/machines/fm/FmMachines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> renderFm(Machine& m, std::initializer_list<std::pair<int, float>> knobs, float hz,
                            int samples)
{
    return test::playMachine(m, knobs, hz, samples);
}

// Converts seconds to samples at kRate, so it cuts correctly only from renders at 48 kHz. The
// window must lie inside x.
std::vector<float> window(const std::vector<float>& x, double fromSeconds, double seconds)
{
    const auto a = (size_t)(fromSeconds * kRate);
    return std::vector<float>(x.begin() + (long)a, x.begin() + (long)(a + (size_t)(seconds * kRate)));
}
} // namespace

TEST(FmLaws, EnvelopeIndexAndRatios)
{
    // The laws take a per-sample rate. Here it is four times the track rate, 192000.
    const double r = 4.0 * kRate;
    const auto held = fm::envLaw(64, r);
    EXPECT_FALSE(held.decays);
    EXPECT_FLOAT_EQ(held.level, 1.0f);
    EXPECT_FLOAT_EQ(fm::envLaw(32, r).level, 0.5f);
    const auto slow = fm::envLaw(65, r);
    EXPECT_TRUE(slow.decays);
    // The per-sample factor raised to 4.095 s worth of samples gives e^-1, so 4.095 s is the time
    // constant.
    EXPECT_NEAR(std::pow(slow.factor, 4.095 * r), std::exp(-1.0), 1e-3) << "4.1 s time constant at 65";
    EXPECT_NEAR(std::pow(fm::envLaw(127, r).factor, 0.065 * r), std::exp(-1.0), 1e-2) << "65 ms at 127";
    EXPECT_FLOAT_EQ(fm::toneIndex(0), 0.0f);
    EXPECT_NEAR(fm::toneIndex(127), 12.0f, 1e-4f) << "5 + 7 at the top";
    // Below the top the index grows with the square of the knob: 64 gives 5 × (64/127)² ≈ 1.27.
    EXPECT_NEAR(fm::toneIndex(64), 5.0f * (64.0f / 127.0f) * (64.0f / 127.0f), 1e-5f);
    EXPECT_FLOAT_EQ(fm::ratioFor(20), 1.0f);
    EXPECT_FLOAT_EQ(fm::ratioFor(500), 22.627417f);
}

TEST(FmDuo, ToneZeroIsAPureSineAtTheNote)
{
    FmDuo duo;
    // TONE (slot 6) at 0 removes the modulation. The 0.5 amplitude checked below is the carrier
    // alone.
    const auto out = renderFm(duo, {{6, 0}, {5, 127}, {3, 127}}, 440.0f, 48000);
    // Skips the first 0.1 s of onset and measures the next 0.8 s.
    const auto steady = window(out, 0.1, 0.8);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(steady, kRate), 440.0), 0.0, 0.1);
    EXPECT_NEAR(test::toneAmplitude(steady, 440.0, kRate), 0.5, 0.01);
    EXPECT_LT(test::toneAmplitude(steady, 880.0, kRate), 1e-3);
    EXPECT_LT(test::toneAmplitude(steady, 1320.0, kRate), 1e-3);
}

TEST(FmTrio, HeldEnvelopeKeepsItsBrightnessAndADecayingOneLosesIt)
{
    auto overtones = [](const std::vector<float>& x)
    {
        double sum = 0.0;
        for (int k = 2; k <= 6; ++k)
            sum += test::toneAmplitude(x, 220.0 * k, kRate);
        return sum;
    };
    // Modulator 1 at ratio 1 only; TONE gives a strong index.
    FmTrio held, decaying;
    // The two renders differ only in slot 1: 64 holds the modulator envelope, while 127 decays
    // with the 65 ms constant checked above.
    const auto a = renderFm(held, {{0, 20}, {1, 64}, {3, 0}, {5, 0}, {6, 100}}, 220.0f, 96000);
    const auto b = renderFm(decaying, {{0, 20}, {1, 127}, {3, 0}, {5, 0}, {6, 100}}, 220.0f, 96000);
    // Overtones are harmonics 2 to 6 of 220 Hz, summed.
    EXPECT_NEAR(overtones(window(a, 0.1, 0.4)), overtones(window(a, 1.5, 0.4)), 0.01);
    EXPECT_GT(overtones(window(a, 0.1, 0.4)), 0.1);
    EXPECT_LT(overtones(window(b, 1.5, 0.4)), 0.01) << "65 ms decay: a pure carrier after a second";
}

TEST(FmSweep, PitchSweepOnlyWithDepth)
{
    // The modulator starts at (1 + 8) x the note and settles on 1x: early on, a sideband sits at
    // the note + 9x = 10x the note; without depth it never appears.
    FmSweep flat, swept;
    const auto a = renderFm(flat, {{0, 8}, {1, 0}, {2, 60}, {3, 0}, {5, 0}}, 110.0f, 48000);
    const auto b = renderFm(swept, {{0, 8}, {1, 127}, {2, 60}, {3, 0}, {5, 0}}, 110.0f, 48000);
    // 20 ms windows measuring 1100 Hz, which is 10 × 110 Hz.
    auto tenth = [](const std::vector<float>& x, double from)
    { return test::toneAmplitude(window(x, from, 0.02), 1100.0, kRate); };
    EXPECT_LT(tenth(a, 0.0), 0.01);
    EXPECT_GT(tenth(b, 0.0), 0.02);
    EXPECT_LT(tenth(b, 0.5), 0.01) << "the sweep has ended";
}

TEST(FmMachines, SilentBeyondTheirBlockAndClampKnobs)
{
    FmDuo duo;
    duo.prepare(kRate, 64);
    // 900 is far past the knob range, so the output bound checked below also covers clamping.
    duo.setParam(6, 900.0f);
    duo.noteOn(440.0f, 1.0f);
    std::vector<float> big(128, 0.0f);
    // Prepared for 64 samples, so a 128-sample block must leave the buffer all zeros.
    test::bloc(duo, big.data(), 128);
    for (float v : big)
        ASSERT_EQ(v, 0.0f) << "a block longer than prepared renders nothing";
    std::vector<float> ok(64, 0.0f);
    test::bloc(duo, ok.data(), 64);
    for (float v : ok)
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 0.6f);
}

TEST(FmTrio, OversamplingKeepsABrightPatchFromAliasing)
{
    // Ratio 1, index 12 at 2100 Hz: partials run far past half the sample rate. The ones above
    // it fold back between the harmonics; compare with the same patch computed at the track rate.
    const float f = 2100.0f;
    FmTrio trio;
    const auto over = renderFm(trio, {{0, 20}, {1, 64}, {3, 0}, {5, 0}, {6, 127}}, f, 48000);

    fm::Operator mod, carrier;
    // The increment is cycles per sample at the track rate, with no oversampling, so partials
    // above 24 kHz fold.
    mod.inc = f / (float)kRate;
    mod.level = 1.0f;
    carrier.inc = f / (float)kRate;
    carrier.level = 1.0f;
    std::vector<float> naive(48000);
    for (auto& s : naive)
        s = 0.5f * carrier.tick(fm::toneIndex(127) * mod.tick(0.0f));

    auto folded = [&](const std::vector<float>& x)
    {
        double sum = 0.0;
        // Partial k at k × 2100 Hz folds to 48000 − k × 2100 Hz: 22800 Hz for k = 12 down to 6000
        // Hz for k = 20.
        for (int k = 12; k <= 20; ++k)
            sum += test::toneAmplitude(window(x, 0.1, 0.5), kRate - k * f, kRate);
        return sum;
    };
    // The two folding sums are logged in the test report alongside the pass or fail.
    RecordProperty("folded_naive", juce::String(folded(naive), 4).toStdString());
    RecordProperty("folded_oversampled", juce::String(folded(over), 4).toStdString());
    EXPECT_GT(folded(naive), 0.05) << "the reference does alias";
    EXPECT_LT(folded(over), folded(naive) / 10.0) << "at least 20 dB less folding with 4x";
    EXPECT_NEAR(test::toneAmplitude(window(over, 0.1, 0.5), f, kRate),
                test::toneAmplitude(window(naive, 0.1, 0.5), f, kRate), 0.03)
        << "the same fundamental";
}

TEST(FmMaths, FastSineMatchesTheLibrary)
{
    float worst = 0.0f;
    // 400001 points spaced 0.0000731 cycles apart, about ±14.6 cycles.
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = i * 0.0000731; // cycles, negative and several turns out
        // The reference takes the same float-rounded input in double precision, so only sinCycles'
        // own error is measured.
        worst = std::max(worst, std::abs(sinCycles((float)x) - (float)std::sin(kTwoPi * (double)(float)x)));
    }
    EXPECT_LT(worst, 5e-7f);
}

// With the modulators silent each patch is its carrier: in tune within a tenth of a cent from
// note 24 to 108 at the common rates (a single-precision increment at 4x drifts further).
TEST(FmMachines, CarriersInTuneAcrossTheKeyboard)
{
    struct Patch
    {
        const char* name;
        std::function<std::unique_ptr<Machine>()> make;
        std::vector<std::pair<int, float>> knobs;
    };
    // Settings that silence the modulators, so only the carrier sounds.
    const std::vector<Patch> patches{
        {"FM-DUO", [] { return std::make_unique<FmDuo>(); }, {{6, 0}}},
        {"FM-TRIO", [] { return std::make_unique<FmTrio>(); }, {{6, 0}}},
        {"FM-SWEEP", [] { return std::make_unique<FmSweep>(); }, {{2, 0}, {3, 0}, {5, 0}}}};
    for (const auto& patch : patches)
        for (const double rate : {44100.0, 48000.0, 96000.0})
            for (int note = 24; note <= 108; note += 6)
            {
                auto m = patch.make();
                m->prepare(rate, 512);
                for (const auto& [slot, value] : patch.knobs)
                    m->setParam(slot, value);
                // MIDI note to equal-tempered Hz, with note 69 at 440 Hz.
                const double hz = 440.0 * std::exp2((note - 69) / 12.0);
                m->noteOn((float)hz, 1.0f);
                const int total = (int)(rate * 1.2);
                std::vector<float> out((size_t)total, 0.0f);
                for (int i = 0; i < total; i += 512)
                    test::bloc(*m, out.data() + i, std::min(512, total - i));
                const std::vector<float> steady(out.begin() + (long)(rate * 0.1), out.end());
                EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(steady, rate), hz), 0.0, 0.1)
                    << patch.name << " note " << note << " at " << rate;
            }
}

// Our decimator replaces the framework's 4x equiripple one: the same coefficients summed in the
// same order give the same samples, whatever blocks the input comes in.
TEST(FmMaths, DecimationMatchesTheFrameworksBitForBit)
{
    constexpr int kMax = 512;
    // One channel, two half-band stages (4x), equiripple FIR, with the maximum-quality flag off.
    juce::dsp::Oversampling<float> reference(
        1, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false);
    reference.initProcessing(kMax);
    fm::Oversampler ours;
    ours.prepare(kMax);
    juce::Random random(7);
    std::vector<float> theirs(kMax), mine(kMax);
    // Block sizes vary, so both decimators must carry their filter state across calls.
    for (int n : {512, 1, 7, 64, 333, 2, 512, 31})
    {
        // The framework's down path reads its own buffer: fill it through the up path, then lay
        // the same 4x signal into both.
        std::vector<float> silence((size_t)n, 0.0f);
        const float* in[] = {silence.data()};
        // Upsampling silence only fills the framework's internal 4x buffer for this block, which
        // is then overwritten below.
        auto up = reference.processSamplesUp(juce::dsp::AudioBlock<const float>(in, 1, (size_t)n));
        for (int i = 0; i < 4 * n; ++i)
            up.getChannelPointer(0)[i] = ours.upsampled()[i] = random.nextFloat() * 2.0f - 1.0f;
        float* out[] = {theirs.data()};
        juce::dsp::AudioBlock<float> block(out, 1, (size_t)n);
        reference.processSamplesDown(block);
        std::fill(mine.begin(), mine.end(), 0.0f);
        ours.decimate(mine.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(mine[(size_t)i], theirs[(size_t)i]) << "block of " << n << ", sample " << i;
    }
}
