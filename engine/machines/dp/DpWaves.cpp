/*
 * Builds the 32 single-cycle waves of the DP machines. waveFormula gives a wave's raw value at
 * sample n of a 512-sample cycle. kWaves runs every formula once, removes each wave's mean and
 * rounds it to integers peaking at ±2047. Waves 21 and 23 read their own tables, drawn from
 * Xorshift32 with fixed seeds. The full table and those two tables are function-local statics, so
 * the first call to kWaves does all the work and later calls only return the reference.
 */
#include "engine/machines/dp/DpWaves.h"

#include "engine/dsp/DspCommon.h"

#include <cmath>

namespace ulvex::dp
{

namespace
{
constexpr double kPi = 3.141592653589793;

// Reflects v back across +1 or -1 until it lands inside the range, so drives several times too
// large still fold. For example, 2.5 becomes -0.5 and -1.5 becomes -0.5.
double fold(double v)
{
    while (v > 1.0 || v < -1.0)
        v = v > 1.0 ? 2.0 - v : -2.0 - v;
    return v;
}

double frac(double v)
{
    return v - std::floor(v);
}

double triangle(double t)
{
    // Goes from 1 at t = 0 down to -1 at t = 0.5, then back up to 1 at t = 1.
    return t < 0.5 ? 1.0 - 4.0 * t : 4.0 * t - 3.0;
}

// Wave 21: levels on a 256-step grid, each held for one or two samples.
double steppedRandom(int n)
{
    static const std::array<double, kWaveLength> wave = []
    {
        std::array<double, kWaveLength> w{};
        Xorshift32 rng(0x5eed21u);
        int i = 0;
        while (i < kWaveLength)
        {
            const float u = rng.next();
            // Puts u on one of 256 steps, floor((u + 1) * 128), then spreads the steps over about
            // [-1, 1]. For example, u = 0 gives step 128, and 128 / 127.5 - 1 is about 0.0039.
            const double level = std::floor((u + 1.0) * 128.0) / 127.5 - 1.0;
            // The sign of a second draw sets the hold, so the number of levels that fill the table
            // is not fixed. The inner bound keeps the last hold from writing past the end.
            const int hold = rng.next() < 0.0f ? 1 : 2;
            for (int h = 0; h < hold && i < kWaveLength; ++h)
                w[(size_t)i++] = level;
        }
        return w;
    }();
    return wave[(size_t)n];
}

// Wave 23: all harmonics with random phases, rolling off towards the top.
double noiseLike(int n)
{
    static const std::array<double, kWaveLength> wave = []
    {
        std::array<double, kWaveLength> w{};
        Xorshift32 rng(0x5eed23u);
        std::array<double, 255> phases{};
        for (auto& p : phases)
            p = (rng.next() + 1.0) * kPi;
        for (int i = 0; i < kWaveLength; ++i)
        {
            const double x = 2.0 * kPi * i / kWaveLength;
            double sum = 0.0;
            // Harmonic k is weighted by 1/sqrt(k), so the upper harmonics roll off gently rather
            // than being cut.
            for (int k = 1; k <= 255; ++k)
                sum += std::pow((double)k, -0.5) * std::sin(k * x + phases[(size_t)k - 1]);
            w[(size_t)i] = sum;
        }
        return w;
    }();
    return wave[(size_t)n];
}
} // namespace

// For waves 21 and 23, n indexes a table directly, so n must lie in [0, kWaveLength). Any w
// outside 0..31 gives 0.
double waveFormula(int w, int n)
{
    const double t = (double)n / kWaveLength;
    const double x = 2.0 * kPi * t;
    auto s = [x](double k) { return std::sin(k * x); };
    switch (w)
    {
    case 0:
        return s(1);
    case 1:
        return triangle(t);
    case 2:
        return 2.0 * t - 1.0;
    case 3:
        return t < 0.5 ? 1.0 : -1.0;
    case 4:
        return t < 0.25 ? 1.0 : -1.0;
    case 5:
        return t < 0.125 ? 1.0 : -1.0;
    case 6:
        // A ramp plus a ramp at twice the rate, each at half height.
        return 0.5 * (2.0 * t - 1.0) + 0.5 * (2.0 * frac(2.0 * t) - 1.0);
    case 7:
        return std::sin(kPi * t);
    case 8:
        return s(1) + 0.5 * s(3) + 0.25 * s(5);
    case 9:
        return s(1) + 0.5 * s(2) + 0.25 * s(4);
    case 10:
    {
        double sum = 0.0;
        for (int k = 1; k <= 16; ++k)
            sum += s(k) / k;
        return sum;
    }
    case 11:
    {
        double sum = 0.0;
        for (int k = 1; k <= 24; ++k)
            sum += s(k) / ((double)k * k);
        return sum;
    }
    case 12:
        return s(1) + 0.7 * s(2) + 0.5 * s(4) + 0.35 * s(8) + 0.2 * s(16);
    case 13:
        return s(1) + 0.6 * std::sin(3 * x + kPi / 2) + 0.45 * std::sin(7 * x + kPi) +
               0.3 * std::sin(11 * x + 3 * kPi / 2) + 0.2 * s(17);
    case 14:
        return s(1) + s(3) + s(5) + s(7) + s(9) + s(11);
    case 15:
    {
        double sum = 0.0;
        for (int k = 1; k <= 32; ++k)
            sum += std::pow((double)k, -0.5) * std::sin(k * x + 2.0 * kPi * k * k / 7.0);
        return sum;
    }
    case 16:
        // floor(2 sin) can only be -2, -1, 0 or 1, which gives a stepped sine. The mean removal in
        // kWaves centres it again.
        return std::floor(2.0 * s(1));
    case 17:
        return std::floor(4.0 * triangle(t)) / 4.0;
    case 18:
        // Sixteen steps, from -1 in the first sixteenth of the cycle up to exactly 1 in the last.
        return (2.0 * std::floor(16.0 * t) - 15.0) / 15.0;
    case 19:
        return fold(2.0 * s(1));
    case 20:
        return fold(4.0 * s(1));
    case 21:
        return steppedRandom(n);
    case 22:
        // The ramp repeats 2.7 times per table, so the last ramp is cut short at the loop point.
        return 2.0 * frac(2.7 * t) - 1.0;
    case 23:
        return noiseLike(n);
    case 24:
        // Cases 24 to 29 are pairs of partials under an exponential decay over one cycle, which
        // gives a struck, falling shape.
        return std::exp(-3.0 * t) * (s(3) + 0.5 * s(7));
    case 25:
        return std::exp(-4.0 * t) * (s(5) + 0.6 * s(11));
    case 26:
        return std::exp(-6.0 * t) * (s(8) + 0.5 * s(17));
    case 27:
        return std::exp(-2.0 * t) * (s(6) + 0.8 * s(11));
    case 28:
        return std::exp(-2.5 * t) * (s(4) + 0.7 * s(19));
    case 29:
        return std::exp(-2.5 * t) * (s(3) + 0.6 * s(27));
    case 30:
        return std::exp(-25.0 * t);
    case 31:
        // A 6-sample pulse at n = 0 and again at n = 256. Everything else is 0 before mean
        // removal.
        return (n % 256) < 6 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

const WaveTable& kWaves()
{
    static const WaveTable table = []
    {
        WaveTable waves{};
        for (int w = 0; w < kNumWaves; ++w)
        {
            std::array<double, kWaveLength> g{};
            double mean = 0.0;
            for (int n = 0; n < kWaveLength; ++n)
                mean += g[(size_t)n] = waveFormula(w, n);
            mean /= kWaveLength;
            double peak = 0.0;
            for (auto& v : g)
                peak = std::max(peak, std::abs(v -= mean));
            // A flat wave has a peak of 0 and gets scale 0, so it comes out as all zeros instead
            // of dividing by zero. For the square wave 3, the mean is 0 and the peak is 1, so the
            // scale is 2047.
            const double scale = peak > 0.0 ? 2047.0 / peak : 0.0;
            for (int n = 0; n < kWaveLength; ++n)
                waves[(size_t)w][(size_t)n] =
                    (int16_t)std::round(g[(size_t)n] * scale); // halves away from zero
        }
        return waves;
    }();
    return table;
}

} // namespace ulvex::dp
