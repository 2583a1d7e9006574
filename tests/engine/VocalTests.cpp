#include "Measure.h"

#include "engine/machines/vo/VoRoboMachines.h"
#include "engine/machines/vo/VoxMachine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

// The middle of a selector's choice, as a knob value.
float choice(int index, int count)
{
    return ((float)index + 0.5f) / (float)count * 127.0f;
}

std::vector<float> tail(const std::vector<float>& x, size_t from)
{
    return {x.begin() + (long)from, x.end()};
}

// VO-ROM knobs: VOWL MODE GRIT VOIC DETN CHOR VSEQ TUNE
constexpr int kVowl = 0, kMode = 1, kGrit = 2, kVoic = 3, kDetn = 4, kChor = 5, kVseq = 6;
} // namespace

TEST(VoRom, TableFormantsSitWhereTheVowelTablesPutThem)
{
    // Set A is voiced at 200 Hz: played there, harmonic k carries the vowel's resonance at 200 k Hz.
    struct Case
    {
        int vowel;
        const char* name;
        int f1Harmonic; // the harmonic nearest the first formant
    } cases[] = {{2, "A", 4}, {3, "E", 3}, {4, "I", 1}};
    for (const auto& c : cases)
    {
        VoRom rom;
        const float vowl = (float)c.vowel / 4.0f * 127.0f;
        const auto out =
            test::playMachine(rom, {{kVowl, vowl}, {kGrit, 0}, {kVoic, 0}, {kDetn, 0}}, 200.0f, 48000);
        const auto steady = tail(out, 9600);
        std::vector<double> envelope; // harmonic amplitudes with the k^-0.7 tilt taken out
        for (int k = 1; k <= 16; ++k)
            envelope.push_back(test::toneAmplitude(steady, 200.0 * k, kRate) * std::pow(k, 0.7));
        const auto peak = std::max_element(envelope.begin(), envelope.begin() + 8) - envelope.begin() + 1;
        EXPECT_EQ(peak, c.f1Harmonic) << c.name << ": the first formant";
        for (int k = 1; k <= 16; ++k)
        {
            const double expected =
                vorom::vowelWeight(c.vowel, 200.0f * k) / vorom::vowelWeight(c.vowel, 200.0f);
            EXPECT_NEAR(envelope[(size_t)k - 1] / envelope[0], expected, 0.03 * std::max(1.0, expected))
                << c.name << " harmonic " << k;
        }
    }
    // I's second formant (2290 Hz) stands out as a local peak at harmonic 11.
    VoRom i;
    const auto out = tail(test::playMachine(i, {{kVowl, 127}, {kGrit, 0}, {kVoic, 0}}, 200.0f, 48000), 9600);
    auto a = [&](int k) { return test::toneAmplitude(out, 200.0 * k, kRate) * std::pow(k, 0.7); };
    EXPECT_GT(a(11), a(9));
    EXPECT_GT(a(11), a(13));
}

TEST(VoRom, EveryModeSoundsAtTheNote)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        VoRom rom;
        const auto out = tail(
            test::playMachine(rom, {{kMode, choice(mode, 6)}, {kVoic, 0}, {kGrit, 0}}, 220.0f, 24000), 4800);
        EXPECT_GT(test::rms(out), 0.01) << "mode " << mode;
        // Harmonic: the note and its multiples, nothing between them.
        double onHarmonics = 0.0, between = 0.0;
        for (int k = 1; k <= 8; ++k)
        {
            onHarmonics += test::toneAmplitude(out, 220.0 * k, kRate);
            between += test::toneAmplitude(out, 220.0 * (k + 0.5), kRate);
        }
        EXPECT_GT(onHarmonics, 10.0 * between) << "mode " << mode;
    }
    VoRom silent;
    EXPECT_EQ(test::rms(test::playMachine(silent, {}, 0.0f, 2048)), 0.0) << "no frequency, no sound";
}

TEST(VoRom, GritCrushesTheTable)
{
    VoRom clean, gritty;
    const auto a = tail(test::playMachine(clean, {{kGrit, 0}, {kVoic, 0}}, 220.0f, 24000), 4800);
    const auto b = tail(test::playMachine(gritty, {{kGrit, 127}, {kVoic, 0}}, 220.0f, 24000), 4800);
    // Quantised to 32 levels per unit: distinct values are few before the 6 kHz smoothing mixes them.
    EXPECT_GT(test::rms(b), 0.01);
    double difference = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        difference += std::abs(a[i] - b[i]);
    EXPECT_GT(difference / (double)a.size(), 0.005);
    EXPECT_NEAR(vorom::gritLevels(0), 2048.0f, 1e-3f);
    EXPECT_NEAR(vorom::gritLevels(127), 32.0f, 1e-3f);
    EXPECT_EQ(vorom::quantiseLevels(0.75f, 2.0f), 1.0f) << "halves round away from zero";
    EXPECT_EQ(vorom::quantiseLevels(-0.75f, 2.0f), -1.0f);
}

TEST(VoRom, VowelPositionFoldsAndSequences)
{
    EXPECT_FLOAT_EQ(vorom::vowelPosition(127, 0), 4.0f);
    EXPECT_FLOAT_EQ(vorom::vowelPosition(127, 1), 3.0f) << "beyond I folds back";
    EXPECT_FLOAT_EQ(vorom::vowelPosition(0, -2), 0.0f);

    // VSEQ 3: each note moves one vowel on, around a cycle of three.
    VoRom rom;
    rom.prepare(kRate, 512);
    rom.setParam(kVowl, 0);
    rom.setParam(kVseq, choice(2, 5));
    std::vector<float> positions;
    std::vector<float> out(512);
    for (int note = 0; note < 4; ++note)
    {
        rom.noteOn(220.0f, 1.0f);
        test::bloc(rom, out.data(), 512);
        positions.push_back(rom.vowelPosition());
    }
    EXPECT_EQ(positions, (std::vector<float>{0.0f, 1.0f, 2.0f, 0.0f}));
}

TEST(VoRom, SequencerChangesVowelEverySixteenth)
{
    VoRom rom;
    rom.prepare(kRate, 100);
    rom.setTempo(120.0f);
    rom.setParam(kMode, choice(4, 6));
    rom.setParam(kVowl, 64);
    rom.noteOn(220.0f, 1.0f);
    std::vector<float> out(100), positions;
    for (int b = 0; b < 300; ++b) // 100-sample blocks: 0.625 s
    {
        test::bloc(rom, out.data(), 100);
        positions.push_back(rom.vowelPosition());
    }
    // 125 ms at 120 BPM is 6000 samples, 60 blocks: the vowel holds within and changes between.
    for (int step = 0; step < 5; ++step)
    {
        const float held = positions[(size_t)(step * 60)];
        for (int b = 1; b < 60; ++b)
            EXPECT_EQ(positions[(size_t)(step * 60 + b)], held) << "step " << step << " block " << b;
        if (step < 4) EXPECT_NE(positions[(size_t)(step * 60 + 60)], held) << "step " << step;
    }
    EXPECT_NEAR(positions[0], vorom::vowelPosition(64, 0), 1e-6f);
    EXPECT_NEAR(positions[60], vorom::vowelPosition(64, 2), 1e-6f) << "the motif: 0, 2, -1, ...";
}

TEST(VoRom, VocoderFollowsItsModulator)
{
    auto play = [](const float* modulator)
    {
        VoRom rom;
        rom.prepare(kRate, 512);
        rom.setParam(kMode, choice(5, 6));
        EXPECT_TRUE(rom.consommeSource());
        rom.setParam(kGrit, 0);
        rom.noteOn(110.0f, 1.0f);
        std::vector<float> out(24000, 0.0f);
        for (int i = 0; i < 24000; i += 512)
        {
            const int n = std::min(512, 24000 - i);
            rom.setAudioInput(modulator ? modulator + i : nullptr, modulator ? modulator + i : nullptr);
            test::bloc(rom, out.data() + i, n);
        }
        return out;
    };
    const auto none = play(nullptr);
    EXPECT_EQ(test::rms(none), 0.0) << "no input: a silent modulator";
    std::vector<float> quiet(24000, 0.0f);
    EXPECT_EQ(test::rms(play(quiet.data())), 0.0);

    std::vector<float> voice(24000);
    Xorshift32 rng(5);
    for (auto& s : voice)
        s = 0.5f * rng.next();
    const auto out = tail(play(voice.data()), 4800);
    EXPECT_GT(test::rms(out), 0.01);
    EXPECT_GT(test::toneAmplitude(out, 220.0, kRate), 5.0 * test::toneAmplitude(out, 275.0, kRate))
        << "the carrier's pitch comes through, not the noise";
}

TEST(VoChord, ChordsAndInversions)
{
    struct Case
    {
        int chord, inversion;
        std::vector<int> semitones;
    } cases[] = {
        {0, 2, {}},                // OFF
        {3, 0, {0, 4, 7}},         // MAJ
        {3, 1, {4, 7, 12}},        // MAJ 1ST
        {3, 2, {7, 12, 16}},       // MAJ 2ND
        {3, 3, {7, 12, 16}},       // a triad has no third inversion
        {1, 3, {12, 12}},          // OCT: one raise at most
        {11, 3, {10, 12, 16, 19}}, // DOM7 3RD
        {15, 0, {0, 4, 7, 14}},    // ADD9
    };
    for (const auto& c : cases)
    {
        std::array<int, 4> s{};
        const int count = chordSemitones(c.chord, c.inversion, s);
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + count), c.semitones)
            << "chord " << c.chord << " inversion " << c.inversion;
    }

    // MAJ 1ST on 220 Hz sounds the third, the fifth and the octave, not the root.
    VoChord chord;
    const auto out = tail(
        test::playMachine(chord, {{1, choice(1, 6)}, {2, choice(3, 16)}, {3, choice(1, 4)}}, 220.0f, 48000),
        9600);
    const double third = test::toneAmplitude(out, 220.0 * std::exp2(4.0 / 12.0), kRate);
    EXPECT_GT(third, 0.01);
    EXPECT_GT(third, 5.0 * test::toneAmplitude(out, 220.0, kRate));
}

TEST(VoRobo, RobotAmountAndTypes)
{
    // RBO 0 is the inner VO-ROM with detune 25 and no vowel sequence, untouched.
    VoRobo robo;
    VoRom rom;
    const auto a = test::playMachine(robo, {{0, 30}, {2, 0}, {3, choice(1, 4)}, {5, 0}}, 220.0f, 9600);
    const auto b =
        test::playMachine(rom, {{0, 30}, {2, 0}, {3, choice(1, 4)}, {kDetn, 25}, {kVseq, 0}}, 220.0f, 9600);
    EXPECT_EQ(a, b);

    // RING at full amount: sidebands 55 Hz either side of each harmonic, the harmonic itself gone.
    VoRobo ring;
    const auto r =
        tail(test::playMachine(ring, {{2, 0}, {3, 0}, {4, choice(0, 3)}, {5, 127}}, 220.0f, 48000), 9600);
    EXPECT_GT(test::toneAmplitude(r, 165.0, kRate), 5.0 * test::toneAmplitude(r, 220.0, kRate));

    // S&S holds each value for eight samples at 48 kHz.
    VoRobo hold;
    const auto h = tail(test::playMachine(hold, {{2, 0}, {4, choice(2, 3)}, {5, 127}}, 220.0f, 9600), 4800);
    int changes = 0;
    for (size_t i = 1; i < h.size(); ++i)
        changes += h[i] != h[i - 1] ? 1 : 0;
    EXPECT_LE(changes, (int)h.size() / 8 + 2);
    EXPECT_GT(changes, 50);
}

TEST(VoVox, ConsonantsShapeTheStart)
{
    // With 'S' and V-SW OFF only the hiss sounds, then nothing; with '-' the vowel starts at once;
    // a 'K' keeps silent for its 35 ms closure before its burst.
    auto play = [](int consonant, float vsw)
    {
        VoVo6 vox;
        return test::playMachine(vox, {{4, choice(consonant, 21)}, {2, vsw}, {5, 0}, {6, 64}}, 150.0f, 14400);
    };
    auto window = [](const std::vector<float>& x, double fromMs, double toMs)
    { return test::rms(x, (size_t)(fromMs * 48.0), (size_t)(toMs * 48.0)); };
    const auto s = play(14, 0);
    EXPECT_GT(window(s, 0, 18), 0.01) << "hiss";
    EXPECT_LT(window(s, 40, 300), 1e-5) << "no voice after the consonant";
    EXPECT_LT(test::toneAmplitude(std::vector<float>(s.begin(), s.begin() + 960), 150.0, kRate),
              0.2 * window(s, 0, 20));

    const auto plain = play(0, 127);
    EXPECT_GT(window(plain, 5, 15), 0.3 * window(plain, 100, 300)) << "straight on the vowel";

    const auto k = play(7, 127);
    EXPECT_LT(window(k, 0, 34), 1e-6) << "closure: no voicing, no noise";
    EXPECT_GT(window(k, 36, 48), 0.005) << "burst";
    EXPECT_GT(window(k, 100, 300), 0.01) << "then the vowel";

    VoVo6 silent;
    EXPECT_EQ(test::rms(test::playMachine(silent, {}, 0.0f, 2048)), 0.0);
}

TEST(VoVox, VowelKnobsMoveTheFormants)
{
    // A low and a high second formant: the energy moves up the spectrum with VOC2.
    auto brightness = [](float voc2)
    {
        VoVo6 vox;
        const auto out = tail(test::playMachine(vox, {{0, 30}, {1, voc2}}, 110.0f, 48000), 9600);
        return test::toneAmplitude(out, 110.0 * 20, kRate) / test::toneAmplitude(out, 110.0 * 7, kRate);
    };
    EXPECT_GT(brightness(127), 4.0 * brightness(0));
}

TEST(Vocal, KnobsBeyondRangeClamp)
{
    std::vector<std::unique_ptr<Machine>> machines;
    machines.push_back(std::make_unique<VoVo6>());
    machines.push_back(std::make_unique<VoRom>());
    machines.push_back(std::make_unique<VoRobo>());
    machines.push_back(std::make_unique<VoChord>());
    for (float wild : {-1000.0f, 1000.0f})
        for (int mode = 0; mode < 6; ++mode)
            for (auto& m : machines)
            {
                m->prepare(kRate, 256);
                for (int s = 0; s < 8; ++s)
                    m->setParam(s, wild);
                m->setParam(1, choice(mode, 6));
                m->noteOn(330.0f, 1.0f);
                std::vector<float> out(4096, 0.0f);
                for (int i = 0; i < 4096; i += 256)
                    test::bloc(*m, out.data() + i, 256);
                for (float v : out)
                    ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 8.0f) << wild << " mode " << mode;
            }
}
