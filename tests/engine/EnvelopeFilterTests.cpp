#include "Measure.h"

#include "engine/voix/AmpEnv.h"
#include "engine/voix/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using namespace ulvex;

namespace
{
constexpr double kRate = 48000.0;

// The times the knob promises: half a millisecond at 0, ten seconds at 127, the same ratio for
// every step between (written out, not worked out as the envelope does).
double expectedSeconds(float v)
{
    static const std::map<int, double> kSecondes = {{20, 0.0023785}, {30, 0.0051875}, {64, 0.073522},
                                                    {100, 1.21789},  {110, 2.65627},  {127, 10.0}};
    return kSecondes.at((int)v);
}

// Samples until the envelope first reaches full level.
int attackSamples(float atk)
{
    AmpEnv env;
    env.setSampleRate(kRate);
    env.setTimes(atk, 0, 127, 127, 6000.0);
    env.trigger();
    for (int i = 1; i < 10 * (int)kRate + 10; ++i)
        if (env.next() >= 1.0f) return i;
    return -1;
}
} // namespace

TEST(AmpEnv, AttackTimesFollowTheLaw)
{
    for (float atk : {20.0f, 64.0f, 100.0f, 127.0f})
        EXPECT_NEAR(attackSamples(atk) / kRate, expectedSeconds(atk), expectedSeconds(atk) * 0.01) << atk;
    EXPECT_EQ(attackSamples(0.0f), 24) << "half a millisecond at the bottom";
}

TEST(AmpEnv, DecayAndReleaseFallSixtyDecibelsOverTheirTime)
{
    for (float v : {30.0f, 64.0f, 110.0f})
    {
        for (const bool release : {false, true})
        {
            AmpEnv env;
            env.setSampleRate(kRate);
            env.setTimes(0, 0, release ? 127.0f : v, release ? v : 127.0f, 6000.0);
            env.trigger();
            while (env.getState() != AmpEnv::Hold)
                env.next();
            if (release) env.release();
            int n = 0;
            while (env.next() > 0.001f)
                ++n;
            EXPECT_NEAR(n / kRate, expectedSeconds(v), expectedSeconds(v) * 0.01)
                << v << (release ? " rel" : " dec");
        }
    }
}

TEST(AmpEnv, HoldLengthsInSixteenthsAtTheTempo)
{
    const double perSixteenth = kRate * 60.0 / (4.0 * 120.0);
    struct Case
    {
        float hold;
        int sixteenths;
    } cases[] = {{0, 0}, {10, 1}, {50, 5}, {73, 8}, {82, 12}, {91, 16}, {100, 32}, {109, 64}};
    for (const auto& c : cases)
    {
        AmpEnv env;
        env.setSampleRate(kRate);
        env.setTimes(0, c.hold, 127, 127, perSixteenth);
        env.trigger();
        while (env.getState() == AmpEnv::Attack)
            env.next();
        int held = 0;
        while (env.getState() == AmpEnv::Hold && held < 10 * (int)kRate)
        {
            env.next();
            ++held;
        }
        EXPECT_NEAR(held, std::max(1.0, c.sixteenths * perSixteenth), 1.0) << c.hold;
    }
}

TEST(AmpEnv, EndlessStagesAt127)
{
    AmpEnv env;
    env.setSampleRate(kRate);
    env.setTimes(0, 127, 0, 127, 6000.0);
    env.trigger();
    for (int i = 0; i < 5 * (int)kRate; ++i)
        env.next();
    EXPECT_EQ(env.getState(), AmpEnv::Hold);
    EXPECT_EQ(env.getLevel(), 1.0f);

    env.setTimes(0, 0, 127, 127, 6000.0);
    env.trigger();
    for (int i = 0; i < (int)kRate; ++i)
        env.next();
    EXPECT_EQ(env.getState(), AmpEnv::Decay);
    EXPECT_EQ(env.getLevel(), 1.0f);
    env.release();
    for (int i = 0; i < (int)kRate; ++i)
        env.next();
    EXPECT_EQ(env.getLevel(), 1.0f) << "infinite release";
}

namespace
{
// Steady-state gain in dB of a fresh filter for a sine at hz.
double gainDb(const Filter::Settings& s, double hz)
{
    Filter f;
    f.setSampleRate(kRate);
    f.set(s);
    const int settle = (int)kRate / 2, length = (int)kRate / 2;
    std::vector<float> x((size_t)(settle + length));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.25f * (float)std::sin(kTwoPi * hz * (double)i / kRate);
    for (size_t i = 0; i < x.size(); i += 512)
        f.processBlock(x.data() + i, (int)std::min<size_t>(512, x.size() - i));
    const std::vector<float> out(x.begin() + settle, x.end());
    return 20.0 * std::log10(test::rms(out) / (0.25 / std::sqrt(2.0)));
}
} // namespace

TEST(Filter, BandEdgesSitWhereTheCutoffFormulasPutThem)
{
    // Each edge is a k=2 stage (-6 dB) and a k=1.414 stage (-3 dB): -9 dB at the computed cutoff.
    const double edge = 20.0 * std::log10(0.5 * 0.70710678);
    struct Case
    {
        float base, wdth, key;
    } cases[] = {{24, 40, 261.6256f}, {40, 24, 261.6256f}, {16, 40, 440.0f}, {0, 64, 261.6256f}};
    for (const auto& c : cases)
    {
        Filter::Settings s;
        s.base = c.base;
        s.wdth = c.wdth;
        s.hpKey = s.lpKey = c.key;
        float hpHz, lpHz;
        filterCutoffs(c.base, c.wdth, c.key, c.key, hpHz, lpHz);
        EXPECT_FLOAT_EQ(hpHz, c.key * (c.base <= 0 ? 0.25f : std::exp2(c.base / 8.0f - 2.0f)));
        EXPECT_NEAR(gainDb(s, hpHz), edge, 0.5) << "high-pass edge " << hpHz;
        EXPECT_NEAR(gainDb(s, lpHz), edge, 0.5) << "low-pass edge " << lpHz;
        EXPECT_LT(gainDb(s, hpHz / 4.0f), -30.0) << "two octaves below the band";
        if (lpHz * 4.0f < 0.45f * kRate)
            EXPECT_LT(gainDb(s, lpHz * 4.0f), -30.0) << "two octaves above the band";
    }
}

TEST(Filter, ResonanceRaisesThePeakUpToQ18)
{
    Filter::Settings s;
    s.base = 40; // x8: a low-pass edge near 2 kHz
    s.wdth = 0;
    s.hpKey = 261.6256f / 16.0f; // high-pass edge four octaves below, out of the way
    float hpHz, lpHz;
    filterCutoffs(s.base, s.wdth, s.hpKey, s.lpKey, hpHz, lpHz);
    s.lpq = 127;
    // The k=2 stage halves; the resonant stage gives Q = 18 at the cutoff.
    EXPECT_NEAR(gainDb(s, lpHz), 20.0 * std::log10(0.5 * 18.0), 0.7);
    s.lpq = 64;
    const double q = 1.0 / resonanceK(64);
    EXPECT_NEAR(gainDb(s, lpHz), 20.0 * std::log10(0.5 * q), 0.7);
}

TEST(Filter, DriveSaturatesWithinTheTanhBound)
{
    for (float x : {-4.0f, -1.0f, -0.3f, 0.0f, 0.2f, 1.0f, 10.0f})
    {
        EXPECT_LE(std::abs(driveSample(x, 63.0f)), 1.0f);
        EXPECT_FLOAT_EQ(driveSample(x, 0.0f), x);
    }
    EXPECT_NEAR(driveSample(1.0f, 63.0f), 1.0f, 1e-6f);
    EXPECT_GT(driveSample(0.25f, 63.0f), 0.9f) << "+24 dB of drive squares a quarter-scale sine";
    EXPECT_NEAR(driveSample(1.0f, -64.0f), std::pow(10.0f, -24.0f / 20.0f), 1e-6f);
}

TEST(Filter, AStereoPairIsTwoMonoFiltersToTheBit)
{
    // The pair shares one envelope and one set of coefficients; each channel must still be exactly
    // what a mono filter makes of it, through envelope, drive modes, refreshes and calls of any size.
    const float drives[] = {-20.0f, 0.0f, 40.0f};
    for (float dist : drives)
    {
        Filter::Settings s;
        s.base = 30;
        s.wdth = 40;
        s.hpq = 90;
        s.lpq = 110;
        s.fatk = 20;
        s.fdec = 50;
        s.bofs = 40;
        s.dist = dist;
        Filter left, right, monoL, monoR;
        for (auto* f : {&left, &right, &monoL, &monoR})
        {
            f->setSampleRate(kRate);
            f->set(s);
            f->trig();
        }
        uint32_t seed = 12345;
        auto noise = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return (float)(seed >> 8) / (float)(1u << 24) * 2.0f - 1.0f;
        };
        for (int call : {1, 7, 16, 31, 64, 3, 512, 9})
        {
            std::vector<float> l((size_t)call), r((size_t)call);
            for (int i = 0; i < call; ++i)
            {
                l[(size_t)i] = noise();
                r[(size_t)i] = 0.5f * noise();
            }
            auto ml = l, mr = r;
            left.processStereoBlock(l.data(), r.data(), call, right);
            monoL.processBlock(ml.data(), call);
            monoR.processBlock(mr.data(), call);
            ASSERT_EQ(0, std::memcmp(l.data(), ml.data(), l.size() * sizeof(float))) << dist << " " << call;
            ASSERT_EQ(0, std::memcmp(r.data(), mr.data(), r.size() * sizeof(float))) << dist << " " << call;
        }
    }
}

TEST(Filter, FiltersSideBySideAreEachTheFilterAlone)
{
    // Five voices (a group of four and one left over), each with its own settings, envelope phase
    // and refresh phase, and a stereo pair whose right channel follows its left.
    struct Voix
    {
        float base, lpq, dist, bofs;
        int avance; // samples run alone first, so the refreshes fall at different places
    } voix[] = {{10, 0, 0, 0, 0},
                {40, 120, 30, 60, 5},
                {70, 60, -30, -40, 11},
                {25, 90, 63, 20, 16},
                {90, 10, 8, -50, 3}};
    constexpr int kVoix = 5;
    Filter enLanes[kVoix + 1], seuls[kVoix + 1];
    uint32_t seed = 99;
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / (float)(1u << 24) * 2.0f - 1.0f;
    };
    for (int v = 0; v <= kVoix; ++v)
    {
        const auto& c = voix[std::min(v, kVoix - 1)];
        Filter::Settings s;
        s.base = c.base;
        s.wdth = 30;
        s.lpq = c.lpq;
        s.dist = c.dist;
        s.bofs = c.bofs;
        s.fdec = 40;
        for (auto* f : {&enLanes[v], &seuls[v]})
        {
            f->setSampleRate(kRate);
            f->set(s);
            // A right channel's own envelope and refresh count never ran: it takes its left's.
            if (v == kVoix) continue;
            f->trig();
            std::vector<float> x((size_t)c.avance, 0.25f);
            f->processBlock(x.data(), c.avance);
        }
    }
    for (int call : {1, 5, 16, 32, 100, 7})
    {
        std::vector<std::vector<float>> a(kVoix + 1, std::vector<float>((size_t)call));
        for (auto& x : a)
            for (auto& s : x)
                s = noise();
        auto b = a;
        // The last two are a stereo pair: lanes 4 (left) and 5 (right).
        enLanes[kVoix].suit(enLanes[kVoix - 1]);
        Filter* filtres[kVoix + 1];
        float* signaux[kVoix + 1];
        for (int v = 0; v <= kVoix; ++v)
        {
            filtres[v] = &enLanes[v];
            signaux[v] = a[(size_t)v].data();
        }
        Filter::processLanes(filtres, signaux, kVoix + 1, call);
        for (int v = 0; v < kVoix - 1; ++v)
            seuls[v].processBlock(b[(size_t)v].data(), call);
        seuls[kVoix - 1].processStereoBlock(b[kVoix - 1].data(), b[kVoix].data(), call, seuls[kVoix]);
        for (int v = 0; v <= kVoix; ++v)
            ASSERT_EQ(0, std::memcmp(a[(size_t)v].data(), b[(size_t)v].data(), (size_t)call * sizeof(float)))
                << "voice " << v << ", call of " << call;
    }
}
