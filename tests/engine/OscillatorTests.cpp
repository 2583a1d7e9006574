/*
 * Tests the SW and DP oscillator machines and the wavetable bank they share. The checks cover
 * wavetable peaks and means, decoding of chord pitch knobs, saw unison, pulse duty, chord voices
 * with stereo spread, table position and hard sync, morph timing, and the silence and pitch of
 * first notes. Most tests play one second through renderWith and read single partials with
 * toneAmplitude. Stereo and mid-note knob changes are driven by hand with prepare, setParam,
 * noteOn and block rendering.
 */
#include "Measure.h"

#include "engine/machines/BankOscillator.h"
#include "engine/machines/dp/DpMachines.h"
#include "engine/machines/dp/DpWaves.h"
#include "engine/machines/MachineRegistry.h"
#include "engine/machines/sw/SwMachines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Defaults to 48000 samples, one second at kRate, matching the rate the tone measurements below
// assume.
std::vector<float> renderWith(Machine& m, std::initializer_list<std::pair<int, float>> knobs, float hz,
                              int samples = 48000)
{
    return test::playMachine(m, knobs, hz, samples);
}
} // namespace

TEST(Wavetables, EveryWavePeaksAtExactly2047WithZeroMean)
{
    const auto& waves = dp::kWaves();
    for (int w = 0; w < dp::kNumWaves; ++w)
    {
        int peak = 0;
        long sum = 0;
        for (int16_t v : waves[(size_t)w])
        {
            peak = std::max(peak, std::abs((int)v));
            sum += v;
        }
        EXPECT_EQ(peak, 2047) << "wave " << w;
        // A tolerance of 256 summed over the whole table allows for rounding each sample to an
        // integer after the mean was taken out.
        EXPECT_LE(std::abs(sum), 256) << "wave " << w << ": mean removed before rounding";
    }
}

TEST(Wavetables, KnownSamples)
{
    const auto& w = dp::kWaves();
    // Wave 0 is a sine: 0 at sample 0, peak at 128 and trough at 384, a quarter and three quarters
    // of a 512-sample cycle.
    EXPECT_EQ(w[0][0], 0);
    EXPECT_EQ(w[0][128], 2047);
    EXPECT_EQ(w[0][384], -2047);
    EXPECT_EQ(w[3][10], 2047);
    EXPECT_EQ(w[3][300], -2047);
    EXPECT_EQ(w[1][0], 2047) << "the triangle starts at its positive peak";
    // Wave 21 holds each level for one or two samples.
    int run = 1, longest = 1;
    for (int i = 1; i < dp::kWaveLength; ++i)
    {
        // run is the length of the current stretch of repeated values, and longest is the largest
        // such stretch.
        run = w[21][(size_t)i] == w[21][(size_t)i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2);
    EXPECT_EQ(dp::waveIndex(0), 0);
    EXPECT_EQ(dp::waveIndex(2.0f), 0);
    EXPECT_EQ(dp::waveIndex(2.1f), 1);
    // The results fit rounding v * 31 / 127: 2.0 gives 0.49 and stays on wave 0, 2.1 gives 0.51
    // and moves to wave 1, and 127 gives 31.
    EXPECT_EQ(dp::waveIndex(127), 31);
}

TEST(ChordDecoding, PitchKnobs)
{
    struct Case
    {
        float v, ratio;
    } cases[] = {{0, 0},  {0.4f, 0},  {1, 0.25f},  {13, 0.5f},       {25, 1},    {24.6f, 1}, {37, 2},
                 {49, 4}, {50, 1.2f}, {51, 1.25f}, {52, 1.3333334f}, {53, 1.5f}, {127, 1.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(decodePitch(c.v), c.ratio, 1e-5f) << c.v;
}

TEST(SwRamp, SingleSawWithoutUnison)
{
    SwSaw saw;
    const auto out = renderWith(saw, {}, 220.0f);
    // A saw of amplitude 0.5: harmonic k at 1/(pi k).
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(test::toneAmplitude(out, 220.0 * k, kRate, 4800), 1.0 / (kPi * k), 0.01) << k;
    EXPECT_LT(test::toneAmplitude(out, 110.0, kRate, 4800), 1e-3);
}

TEST(SwRamp, FullWidthPutsTheDetunedPairAnOctaveAway)
{
    SwSaw saw;
    // With slots 0 and 1 at 127 the detune factor d is 2, so the pair sits at 110 Hz and 440 Hz
    // around the 220 Hz note.
    const auto out = renderWith(saw, {{0, 127}, {1, 127}}, 220.0f);
    EXPECT_NEAR(test::toneAmplitude(out, 110.0, kRate, 4800), 1.0 / kPi, 0.01) << "f / d";
    // f * d, plus the in-phase second harmonic of f and fourth of f / d.
    EXPECT_NEAR(test::toneAmplitude(out, 440.0, kRate, 4800),
                1.0 / kPi + 1.0 / (2.0 * kPi) + 1.0 / (4.0 * kPi), 0.02);
}

TEST(SwPulse, DutyFromPw)
{
    SwPulse centre, narrow;
    const auto square = renderWith(centre, {}, 220.0f);
    // Slot 4 is PW: 64 gives a square, while 10 narrows the duty and brings in even harmonics.
    const auto pulse = renderWith(narrow, {{4, 10}}, 220.0f);
    EXPECT_LT(test::toneAmplitude(square, 440.0, kRate, 4800), 0.01) << "a square has no even harmonics";
    EXPECT_GT(test::toneAmplitude(pulse, 440.0, kRate, 4800), 0.05);
    // A square of peak 0.5 has a fundamental of 0.5 * 4 / pi, about 0.637.
    EXPECT_NEAR(test::toneAmplitude(square, 220.0, kRate, 4800), 0.5 * 4.0 / kPi, 0.02);
}

TEST(SwEns, ChordNotesAndStereoSpread)
{
    SwEns unison, octave, off;
    // Slots 0 to 2 hold chord pitch codes as decoded in ChordDecoding: 25 adds a voice at the
    // root, 37 an octave up, and 0 no voice.
    const auto a = renderWith(unison, {{0, 25}, {1, 0}, {2, 0}}, 220.0f);
    const auto b = renderWith(octave, {{0, 37}, {1, 0}, {2, 0}}, 220.0f);
    const auto c = renderWith(off, {{0, 0}, {1, 0}, {2, 0}}, 220.0f);
    EXPECT_NEAR(test::toneAmplitude(a, 220.0, kRate, 4800), 2.0 * test::toneAmplitude(c, 220.0, kRate, 4800),
                0.01)
        << "PCH2 at 25 doubles the root";
    EXPECT_GT(test::toneAmplitude(b, 440.0, kRate, 4800), test::toneAmplitude(c, 440.0, kRate, 4800) + 0.1);

    SwEns wide;
    wide.prepare(kRate, 512);
    for (int s = 0; s < 3; ++s)
        wide.setParam(s, 0);
    wide.setParam(5, 127);
    wide.setParam(6, 127);
    wide.noteOn(220.0f, 1.0f);
    std::vector<float> l(48000, 0.0f), r(48000, 0.0f);
    for (int i = 0; i < 48000; i += 512)
        test::blocStereo(wide, l.data() + i, r.data() + i, std::min(512, 48000 - i));
    // With slots 5 and 6 at 127 the voices sit 25 cents sharp and flat. Each side should carry its
    // own voice more than four times louder than the other side.
    const double up = 220.0 * std::exp2(25.0 / 1200.0), down = 220.0 / std::exp2(25.0 / 1200.0);
    EXPECT_GT(test::toneAmplitude(l, up, kRate), 4.0 * test::toneAmplitude(r, up, kRate));
    EXPECT_GT(test::toneAmplitude(r, down, kRate), 4.0 * test::toneAmplitude(l, down, kRate));
}

TEST(DpTable, PositionCrossfadesIntoTheNextWave)
{
    DpWave sine, last, edge;
    const auto a = renderWith(sine, {{0, 0}, {1, 0}}, 220.0f);
    // Wave 0 alone at position 0 is a pure sine of peak 0.5, with almost nothing at the second
    // harmonic.
    EXPECT_NEAR(test::toneAmplitude(a, 220.0, kRate), 0.5, 0.005);
    EXPECT_LT(test::toneAmplitude(a, 440.0, kRate), 0.002);

    // WAVE 127 is wave 31; WP 127 moves almost all the way on to wave 0 (the sine).
    const auto b = renderWith(last, {{0, 127}, {1, 0}}, 220.0f);
    const auto c = renderWith(edge, {{0, 127}, {1, 127}}, 220.0f);
    EXPECT_LT(test::toneAmplitude(b, 220.0, kRate), 0.1) << "two narrow pulses: little fundamental";
    // WP 127 moves 127/128 of the way to the sine, so the fundamental is nearly 0.5.
    EXPECT_NEAR(test::toneAmplitude(c, 220.0, kRate), 0.5 * 127.0 / 128.0, 0.01);
}

TEST(DpTable, HardSyncFollowsTheSyncFrequency)
{
    DpWave free, synced;
    const auto a = renderWith(free, {{0, 0}}, 110.0f);
    // SFRQ 96 lies 32 of 64 steps above centre, so over two octaves it gives 2^(2 * 0.5), twice
    // the note.
    const auto b = renderWith(synced, {{0, 0}, {4, 60}, {5, 96}}, 110.0f); // SFRQ: 2^(2 * 0.5) = 2x
    EXPECT_LT(test::toneAmplitude(a, 220.0, kRate), 0.002);
    EXPECT_GT(test::toneAmplitude(b, 220.0, kRate), 0.1);
    // The synced output repeats at 220 Hz, so no component remains at the 110 Hz note.
    EXPECT_LT(test::toneAmplitude(b, 110.0, kRate), 0.002) << "the synced wave repeats at 220 Hz";
}

TEST(DpMorph, TimeZeroSwitchesAtOnceAndTimeGlides)
{
    for (const float time : {0.0f, 100.0f})
    {
        DpDdrw m;
        m.prepare(kRate, 512);
        m.setParam(0, 0); // sine
        m.setParam(1, 0); // MIX all A
        m.setParam(3, time);
        // 48000 / 187.5 = 256, so each 512-sample block holds exactly two cycles.
        m.noteOn(187.5f, 1.0f); // 256 samples a cycle
        std::vector<float> block(512, 0.0f);
        test::bloc(m, block.data(), 512);
        // 13 maps to wave 3 through waveIndex (13 * 31 / 127 rounds to 3).
        m.setParam(0, dp::waveIndex(0) == 0 ? 13.0f : 0.0f); // wave 3: the square
        std::fill(block.begin(), block.end(), 0.0f);
        test::bloc(m, block.data(), 512);
        int squareLike = 0;
        for (float v : block)
            squareLike += std::abs(std::abs(v) - 0.5f) < 0.01f ? 1 : 0;
        if (time == 0.0f)
            EXPECT_GT(squareLike, 480) << "instant switch";
        else
            EXPECT_LT(squareLike, 100) << "still fading from the sine";
    }
}

TEST(DpChoir, StereoChordFromTheTable)
{
    DpDens m;
    m.prepare(kRate, 512);
    m.setParam(0, 37); // octave
    m.setParam(1, 0);
    m.setParam(2, 0);
    m.setParam(3, 0); // the sine
    m.noteOn(220.0f, 1.0f);
    EXPECT_TRUE(m.isStereo());
    std::vector<float> l(48000, 0.0f), r(48000, 0.0f);
    for (int i = 0; i < 48000; i += 512)
        test::blocStereo(m, l.data() + i, r.data() + i, 512 > 48000 - i ? 48000 - i : 512);
    // Each chord note reads 0.5 on the left channel, as two oscillators of 0.25; 660 Hz stays
    // empty because only the root and the octave sound.
    EXPECT_NEAR(test::toneAmplitude(l, 220.0, kRate), 0.5, 0.01) << "two oscillators of 0.25";
    EXPECT_NEAR(test::toneAmplitude(l, 440.0, kRate), 0.5, 0.01);
    EXPECT_LT(test::toneAmplitude(l, 660.0, kRate), 0.005);
}

TEST(OscillatorMachines, SilentWithoutAPitchAndClampKnobs)
{
    SwSaw saw;
    DpWave table;
    DpDdrw morph;
    for (Machine* m : std::initializer_list<Machine*>{&saw, &table, &morph})
    {
        // Pitch 0 must render silence even with slot 0 above range and slot 7 below it. The
        // machine still reports active until noteOff.
        const auto out = renderWith(*m, {{0, 500}, {7, -20}}, 0.0f, 2048);
        EXPECT_LT(test::rms(out), 1e-9);
        EXPECT_TRUE(m->isActive());
        m->noteOff();
        EXPECT_FALSE(m->isActive());
    }
    // 30 kHz is above half of 48 kHz and must render nothing.
    const auto high = renderWith(saw, {}, 30000.0f, 2048);
    EXPECT_LT(test::rms(high), 1e-9) << "above half the sample rate: silent";
}

// A first note starts on its pitch: its first cycles are in tune, with no glide up from silence.
TEST(OscillatorMachines, TheFirstNoteStartsOnItsPitch)
{
    for (const char* id : {"gnd_sin", "sw_saw", "sw_pulse", "sid_6581", "dp_wave"})
    {
        const int index = MachineRegistry::indexOfId(id);
        auto m = MachineRegistry::create(index);
        const auto out = test::renderMachine(*m, 1500.0f, 160, kRate, 32); // the first 3.3 ms
        // Staying within 10 cents of 1500 Hz over the first few cycles rules out any glide into
        // the note.
        EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(out, kRate), 1500.0), 0.0, 10.0) << id;
    }
}
