/*
 * Tests the SID-style voice and the metal drum. For the SID it checks waveform pitch, the DAC
 * range, ring and sync with and without a note on the previous track, the rate grain, the 12-bit
 * output grid, and that the two catalogue SID entries differ only in grains. For the metal drum it
 * checks decay, hold and silence. Sid6581 takes a SidGrains of three flags, and play forwards a
 * neighbour pitch with 0 meaning no note there.
 */
#include "Measure.h"

#include "engine/machines/MachineRegistry.h"
#include "engine/machines/sid/SidMetalMachines.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

// neighbour is the pitch of the previous track's note, which ring and sync use as their source; 0
// means there is none.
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
        // Dropping the first 4800 samples, a tenth of a second, leaves only the steady tone to
        // measure.
        const std::vector<float> steady(out.begin() + 4800, out.end());
        EXPECT_GT(test::toneAmplitude(steady, 220.0, kRate), 0.1) << c.name;
        EXPECT_LT(test::toneAmplitude(steady, 110.0, kRate), 0.01) << c.name;
    }
    // dacValue spreads the 12-bit range 0 to 4095 over -1 to 1.
    EXPECT_FLOAT_EQ(Sid6581::dacValue(0), -1.0f);
    EXPECT_NEAR(Sid6581::dacValue(4095), 1.0f, 1e-5f);
}

TEST(Sid, NoModulationWithoutANeighbour)
{
    Sid6581 plain, ringSync;
    const auto a = play(plain, {{3, 30}, {4, 0}}, 220.0f, 9600);
    const auto b = play(ringSync, {{3, 30}, {4, 127}, {5, 127}}, 220.0f, 9600, 0.0f);
    // With no neighbour, switching ring and sync on must leave the output identical to the plain
    // voice, sample for sample.
    EXPECT_EQ(a, b) << "PRCH with no note on the previous track: neither ring nor sync";
    Sid6581 synced;
    const auto c = play(synced, {{3, 30}, {4, 127}, {5, 127}}, 220.0f, 9600, 330.0f);
    EXPECT_NE(a, c);
}

TEST(Sid, TheRateGrainHoldsSixThousandStepsASecond)
{
    Sid6581 clean;
    // Only the third flag is set. 48000 / 6000 = 8, so 4800 samples allow at most 600 changes,
    // plus a slack of 10.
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
    // The ungrained saw changes value on almost every sample.
    EXPECT_GT(changes(a), 4000);
    EXPECT_LE(changes(b), 4800 / 8 + 10) << "held at 6 kHz: one change in every eight samples";
}

TEST(DrMetal, DecayHoldAndEndlessRinging)
{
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
            test::bloc(m, out.data() + i, std::min(512, 48000 - i));
        // Returns the RMS of the first 4800 samples and of the last 4800, from 43200 to the end.
        return std::make_pair(test::rms(out, 0, 4800), test::rms(out, 43200));
    };
    const auto [shortStart, shortEnd] = level({{1, 30}}, false);
    EXPECT_GT(shortStart, 0.01);
    EXPECT_LT(shortEnd, 1e-4) << "a short decay is over within the second";
    const auto [ringStart, ringEnd] = level({{1, 127}}, false);
    EXPECT_GT(ringEnd, 0.3 * ringStart) << "DEC 127 rings on";
    const auto [heldStart, heldEnd] = level({{1, 30}}, true);
    // setHeld(true) keeps a short-decay ring at level for the whole second.
    EXPECT_GT(heldEnd, 0.3 * heldStart) << "no decay while the track's envelope holds";

    DrMetal silent;
    const auto none = play(silent, {}, 0.0f, 1024);
    // With pitch 0 the machine must output exact zeros.
    EXPECT_EQ(test::rms(none), 0.0);
}

namespace
{
// SID knobs: PW PWAD PWRS WAVE MOD MSRC MFRQ TUNE
constexpr float kTri = 0, kSaw = 30, kRing = 40, kSync = 80;
// MFRQ for oscillator 2 at `ratio` times the note (three octaves either way).
float mfrqFor(double ratio)
{
    // MFRQ 64 is the note itself and 64 steps span three octaves. For example, ratio 3.3 gives 64
    // + 64 * log2(3.3) / 3, about 100.7.
    return (float)(64.0 + 64.0 * std::log2(ratio) / 3.0);
}
} // namespace

TEST(Sid, RingAndSyncReshapeTheSpectrum)
{
    // Ring: the triangle's sign follows a square an octave-and-more below, so 220 Hz splits
    // into sidebands at 220 +- 27.5 Hz.
    Sid6581 plain, ring;
    // MFRQ 0 puts oscillator 2 three octaves down, at 220 / 8 = 27.5 Hz.
    const auto p = play(plain, {{3, kTri}, {6, 0}}, 220.0f, 48000);
    const auto r = play(ring, {{3, kTri}, {4, kRing}, {6, 0}}, 220.0f, 48000);
    const std::vector<float> ps(p.begin() + 4800, p.end()), rs(r.begin() + 4800, r.end());
    EXPECT_LT(test::toneAmplitude(rs, 220.0, kRate), 0.2 * test::toneAmplitude(ps, 220.0, kRate));
    // 192.5 Hz is the lower sideband, 220 - 27.5.
    EXPECT_GT(test::toneAmplitude(rs, 192.5, kRate), 5.0 * test::toneAmplitude(ps, 192.5, kRate));

    // Sync: oscillator 2 at 3.3x restarts with every period of the note. The result stays
    // harmonic to 220 Hz, with its weight moved up near the third harmonic.
    Sid6581 synced;
    const auto s = play(synced, {{3, kSaw}, {4, kSync}, {6, mfrqFor(3.3)}}, 220.0f, 48000);
    const std::vector<float> ss(s.begin() + 4800, s.end());
    Sid6581 saw;
    const auto w = play(saw, {{3, kSaw}}, 220.0f, 48000);
    const std::vector<float> ws(w.begin() + 4800, w.end());
    // The third harmonic over the fundamental measures where the weight sits; for the plain saw
    // this ratio is about 1/3.
    const double syncedRatio = test::toneAmplitude(ss, 660.0, kRate) / test::toneAmplitude(ss, 220.0, kRate);
    const double sawRatio = test::toneAmplitude(ws, 660.0, kRate) / test::toneAmplitude(ws, 220.0, kRate);
    EXPECT_GT(syncedRatio, 2.0 * sawRatio);
    // 726 Hz is 3.3 x 220, where oscillator 2 would sound if it ran free.
    EXPECT_LT(test::toneAmplitude(ss, 726.0, kRate), 0.1 * test::toneAmplitude(ss, 660.0, kRate))
        << "no component at oscillator 2's own pitch";
}

TEST(Sid, OutputStepsOnTheTwelveBitGrid)
{
    // Undo the DC blocker (y = y1 * a + v - v1): what is left, v - v1, moves in 12-bit steps.
    Sid6581 sid;
    const auto out = play(sid, {{3, kTri}}, 331.0f, 9600);
    // a is 1 - 31.415928 / 48000, about 0.99935, the DC blocker's feedback factor.
    const double a = 1.0 - 31.415928 / kRate;
    const double step = 1.0 / 4095.0; // half of 2/4095: the output is 0.5 y
    int offGrid = 0;
    for (size_t i = 1; i < out.size(); ++i)
    {
        // Subtracting a times the previous output leaves half of v - v1, which should be a whole
        // number of 1/4095 steps.
        const double dv = (double)out[i] - (double)out[i - 1] * a;
        const double units = dv / step;
        // A step may be off by up to 0.05 to allow for float rounding.
        if (std::abs(units - std::round(units)) > 0.05) ++offGrid;
    }
    EXPECT_EQ(offGrid, 0);
}

TEST(Sid, SidTwoIsTheSameVoiceWithEveryGrain)
{
    // indexOf looks entries up by display name, unlike indexOfId, which takes ids.
    const int sid6581 = MachineRegistry::indexOf("SID-6581");
    const int sid2 = MachineRegistry::indexOf("SID-2");
    ASSERT_GE(sid6581, 0);
    ASSERT_GE(sid2, 0);
    auto fromCatalogue = [](int index)
    {
        auto m = MachineRegistry::get(index).factory();
        return play(*m, {{3, kSaw}, {4, kRing}}, 220.0f, 9600);
    };
    Sid6581 bare, grainy(SidGrains{true, true, true});
    // With the same knobs, SID-6581 must equal a voice with no grains and SID-2 a voice with all
    // three.
    EXPECT_EQ(fromCatalogue(sid6581), play(bare, {{3, kSaw}, {4, kRing}}, 220.0f, 9600));
    EXPECT_EQ(fromCatalogue(sid2), play(grainy, {{3, kSaw}, {4, kRing}}, 220.0f, 9600));
    EXPECT_NE(fromCatalogue(sid6581), fromCatalogue(sid2));
}
