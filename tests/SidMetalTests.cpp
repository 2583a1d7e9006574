/*
 * Tests for the SID and metal machines. Each test prepares a machine, sets knobs by slot and
 * renders a note, either through the shared play helper or block by block. It then measures the
 * output with a Goertzel tone amplitude, RMS, exact sample comparison or a count of sample
 * changes. Sid6581 is checked for the pitch of three waveforms, its DAC end values, ring and sync
 * needing a neighbour pitch, and the rate grain. DrMetal is checked for decay, hold and silence at
 * 0 Hz.
 */
#include "Measure.h"

#include "engine/SidMetalMachines.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> play(Machine& m, std::initializer_list<std::pair<int, float>> knobs, float hz, int samples,
                        float neighbour = 0.0f)
{
    return test::playMachine(m, knobs, hz, samples, neighbour);
}
} // namespace

TEST(Sid, WaveformsSoundAtTheNote)
{
    struct Case
    {
        float wave;
        const char* name;
    } cases[] = {{0, "TRI"}, {30, "SAW"}, {55, "PULS"}};
    for (const auto& c : cases)
    {
        Sid6581 sid;
        const auto out = play(sid, {{3, c.wave}}, 220.0f, 48000);
        // Skips the first 4800 samples (0.1 s at 48 kHz) so the note's onset does not weigh on the
        // measure.
        const std::vector<float> steady(out.begin() + 4800, out.end());
        EXPECT_GT(test::toneAmplitude(steady, 220.0, kRate), 0.1) << c.name;
        // The component an octave below, at 110 Hz, must stay under 0.01, so the waveform sounds
        // at the note and not below it.
        EXPECT_LT(test::toneAmplitude(steady, 110.0, kRate), 0.01) << c.name;
    }
    EXPECT_FLOAT_EQ(Sid6581::dacValue(0), -1.0f);
    EXPECT_NEAR(Sid6581::dacValue(4095), 1.0f, 1e-5f);
}

TEST(Sid, NoModulationWithoutANeighbour)
{
    Sid6581 plain, ringSync;
    const auto a = play(plain, {{3, 30}, {4, 0}}, 220.0f, 9600);
    // Whole sample vectors are compared, so knobs 4 and 5 at 127 with a neighbour pitch of 0 must
    // change not a single sample.
    const auto b = play(ringSync, {{3, 30}, {4, 127}, {5, 127}}, 220.0f, 9600, 0.0f);
    EXPECT_EQ(a, b) << "PRCH with no note on the previous track: neither ring nor sync";
    Sid6581 synced;
    const auto c = play(synced, {{3, 30}, {4, 127}, {5, 127}}, 220.0f, 9600, 330.0f);
    EXPECT_NE(a, c);
}

TEST(Sid, TheRateGrainHoldsSixThousandStepsASecond)
{
    Sid6581 clean;
    Sid6581 grainy(SidGrains{false, false, true}); // the rate grain alone: drift would add jitter
    const auto a = play(clean, {{3, 30}}, 220.0f, 4800);
    const auto b = play(grainy, {{3, 30}}, 220.0f, 4800);
    auto changes = [](const std::vector<float>& x)
    {
        int c = 0;
        for (size_t i = 1; i < x.size(); ++i)
            c += x[i] != x[i - 1] ? 1 : 0;
        return c;
    };
    // The clean saw changes on nearly every sample: over 4000 of the 4800.
    EXPECT_GT(changes(a), 4000);
    // 4800 / 8 gives 600 changes, plus 10 of slack.
    EXPECT_LE(changes(b), 4800 / 8 + 10) << "held at 6 kHz: one change in every eight samples";
}

TEST(DrMetal, DecayHoldAndEndlessRinging)
{
    // Each run builds a fresh DrMetal and renders one second in 512-sample blocks, the last being
    // 48000 - 93 * 512 = 384 samples. It returns the RMS of the first and of the last 0.1 s.
    auto level = [](std::initializer_list<std::pair<int, float>> knobs, bool held)
    {
        DrMetal m;
        m.prepare(kRate, 512);
        for (const auto& [slot, value] : knobs)
            m.setParam(slot, value);
        m.setHeld(held);
        m.noteOn(330.0f, 1.0f);
        std::vector<float> out(48000, 0.0f);
        for (int i = 0; i < 48000; i += 512)
            m.process(out.data() + i, std::min(512, 48000 - i));
        return std::make_pair(test::rms(out, 0, 4800), test::rms(out, 43200));
    };
    const auto [shortStart, shortEnd] = level({{1, 30}}, false);
    EXPECT_GT(shortStart, 0.01);
    EXPECT_LT(shortEnd, 1e-4) << "a short decay is over within the second";
    const auto [ringStart, ringEnd] = level({{1, 127}}, false);
    EXPECT_GT(ringEnd, 0.3 * ringStart) << "DEC 127 rings on";
    const auto [heldStart, heldEnd] = level({{1, 30}}, true);
    EXPECT_GT(heldEnd, 0.3 * heldStart) << "no decay while the track's envelope holds";

    DrMetal silent;
    const auto none = play(silent, {}, 0.0f, 1024);
    EXPECT_EQ(test::rms(none), 0.0);
}
