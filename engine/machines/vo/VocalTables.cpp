/*
 * Defines the vowel formant tables and builds, once per process, two band-limited wavetable sets
 * from them plus a coarse copy of one wave per vowel. harmonicA and harmonicB give the amplitude
 * of harmonic k of a vowel from the three-formant and five-formant tables. buildSet sums those
 * harmonics into six bands per vowel, each with fewer harmonics than the one before. build fills
 * both sets and then samples band 0 of set A into `low`, and tables() hands out the single shared
 * result.
 */
#include "engine/machines/vo/VocalTables.h"

#include <algorithm>

namespace ulvex::vorom
{

// Per vowel: three formants with linear gains, the first always at gain 1.
const std::array<std::array<Formant, 3>, kNumVowels> kVowels{{
    {{{300, 80, 1}, {870, 100, 0.35f}, {2240, 150, 0.1f}}},
    {{{500, 90, 1}, {900, 100, 0.5f}, {2400, 150, 0.15f}}},
    {{{730, 100, 1}, {1090, 110, 0.6f}, {2440, 160, 0.25f}}},
    {{{530, 90, 1}, {1840, 130, 0.45f}, {2480, 160, 0.25f}}},
    {{{270, 70, 1}, {2290, 140, 0.5f}, {3010, 180, 0.3f}}},
}};

// Five formants per vowel, with gains in dB relative to the first, which is always 0 dB.
const std::array<std::array<Formant, 5>, kNumVowels> kVowels5{{
    {{{300, 50, 0}, {870, 60, -12}, {2240, 90, -28}, {3300, 120, -34}, {3900, 140, -40}}},
    {{{500, 60, 0}, {900, 60, -6}, {2400, 90, -24}, {3300, 120, -30}, {3900, 140, -36}}},
    {{{730, 70, 0}, {1090, 70, -4}, {2440, 90, -16}, {3400, 120, -24}, {4000, 140, -30}}},
    {{{530, 60, 0}, {1840, 80, -10}, {2480, 90, -14}, {3500, 120, -22}, {4100, 140, -28}}},
    {{{270, 50, 0}, {2290, 80, -14}, {3010, 90, -12}, {3500, 120, -20}, {4200, 140, -26}}},
}};

const std::array<int, 8> kWseqMotif{0, 2, -1, 1, -2, 2, 0, -1};

// The vowel index is not range-checked and must lie in 0..4.
float vowelWeight(int vowel, float x)
{
    float sum = 0.0f;
    for (const auto& f : kVowels[(size_t)vowel])
        sum += resonance(f, x);
    return sum;
}

double harmonicA(int vowel, int k)
{
    double sum = 0.0;
    for (const auto& f : kVowels[(size_t)vowel])
    {
        // Harmonic k sits at 200·k Hz and falls off with its distance from the formant in units of
        // bw/1.5. Example: vowel 0, k = 2, first formant: d = 100 / 53.3 ≈ 1.88, which contributes
        // about 0.47.
        const double d = (200.0 * k - f.hz) / (f.bw / 1.5);
        sum += f.gain / std::sqrt(d * d + 1.0);
    }
    // A k^-0.7 tilt makes each harmonic weaker as k rises.
    return sum / std::pow((double)k, 0.7);
}

double harmonicB(int vowel, int k)
{
    double sum = 0.0;
    for (const auto& f : kVowels5[(size_t)vowel])
    {
        // Set B spaces harmonics 220 Hz apart and uses the full bandwidth.
        const double d = (220.0 * k - f.hz) / f.bw;
        // dB to linear: -20 dB gives 0.1.
        sum += std::pow(10.0, f.gain / 20.0) / std::sqrt(d * d + 1.0);
    }
    // A gentler k^-0.3 tilt than set A.
    return sum / std::pow((double)k, 0.3);
}

namespace
{
// Band b keeps harmonics up to 2^(6-b) - 1, halving with each octave step of bandFor.
constexpr std::array<int, kNumBands> kBandLimits{63, 31, 15, 7, 3, 1};

// One set: every band an additive sum, all bands of a vowel scaled by the peak of its band 0 so
// that higher notes keep their level.
std::vector<float> buildSet(int maxHarmonic, double (*amplitude)(int, int))
{
    // One sine cycle. Harmonic k reads it at k·j with a mask, which only works because kWaveSize
    // is a power of two.
    std::vector<double> sine(kWaveSize);
    for (int j = 0; j < kWaveSize; ++j)
        sine[(size_t)j] = std::sin(6.283185307179586 * j / kWaveSize);

    std::vector<float> set((size_t)kNumVowels * kNumBands * kWaveSize);
    std::vector<double> wave(kWaveSize);
    for (int v = 0; v < kNumVowels; ++v)
    {
        double peak = 0.0;
        std::array<std::vector<double>, kNumBands> bands;
        for (int b = 0; b < kNumBands; ++b)
        {
            std::fill(wave.begin(), wave.end(), 0.0);
            // Set A is capped at 40 harmonics, so only its band 0 differs from the band limits
            // above.
            const int top = std::min(maxHarmonic, kBandLimits[(size_t)b]);
            for (int k = 1; k <= top; ++k)
            {
                const double a = amplitude(v, k);
                for (int j = 0; j < kWaveSize; ++j)
                    wave[(size_t)j] += a * sine[(size_t)((k * j) & (kWaveSize - 1))];
            }
            bands[(size_t)b] = wave;
            // The peak is taken from band 0 only, so band 0 ends up spanning exactly ±1 and the
            // other bands share its scale.
            if (b == 0)
                for (double s : wave)
                    peak = std::max(peak, std::abs(s));
        }
        // Keeps a silent wave from causing a division by zero.
        peak = std::max(peak, 1e-9);
        for (int b = 0; b < kNumBands; ++b)
        {
            float* dst = set.data() + Tables::offset(v, b);
            for (int j = 0; j < kWaveSize; ++j)
                dst[j] = (float)(bands[(size_t)b][(size_t)j] / peak);
        }
    }
    return set;
}

Tables build()
{
    Tables t;
    t.setA = buildSet(40, harmonicA);
    t.setB = buildSet(63, harmonicB);
    for (int v = 0; v < kNumVowels; ++v)
        for (int i = 0; i < kLowSize; ++i)
            t.low[(size_t)v][(size_t)i] = t.waveA(v, 0)[16 * i];
    return t;
}
} // namespace

const Tables& tables()
{
    // A function-local static: built once, and safely when two machines are prepared at once.
    static const Tables shared = build();
    return shared;
}

} // namespace ulvex::vorom
