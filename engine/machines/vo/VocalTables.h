#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace ulvex::vorom
{

// Vowels in the order U, O, A, E, I (position 0..4).
constexpr int kNumVowels = 5;
constexpr int kNumBands = 6;
constexpr int kWaveSize = 2048;
constexpr int kLowSize = 128;

// frequency Hz, bandwidth Hz, gain (linear for kVowels, dB for kVowels5)
struct Formant
{
    float hz, bw, gain;
};

extern const std::array<std::array<Formant, 3>, kNumVowels> kVowels;
extern const std::array<std::array<Formant, 5>, kNumVowels> kVowels5;
extern const std::array<int, 8> kWseqMotif;

// How strongly a formant rings at frequency x.
inline float resonance(const Formant& f, float x)
{
    const float d = (x - f.hz) / (f.bw / 1.5f);
    return f.gain / std::sqrt(d * d + 1.0f);
}

// Sum of a vowel's three resonances at x.
float vowelWeight(int vowel, float x);

// Positions above the last vowel fold back down (8 - x), then everything stays within 0..4.
inline float foldPosition(float x)
{
    if (x > 4.0f) x = 8.0f - x;
    return std::fmin(4.0f, std::fmax(0.0f, x));
}

// Vowel position of a knob value with an offset in vowels.
inline float vowelPosition(float knob, float offset)
{
    return foldPosition(std::fmin(127.0f, std::fmax(0.0f, knob)) / 127.0f * 4.0f + offset);
}

// The two neighbouring vowels of a position and the blend between them.
struct VowelPair
{
    int lower, upper;
    float frac;
};

inline VowelPair vowelPair(float p)
{
    const int lo = std::min(4, std::max(0, (int)std::floor(p)));
    return {lo, std::min(4, lo + 1), p - (float)lo};
}

// Wavetable band for the highest voice frequency: fewer harmonics an octave at a time.
inline int bandFor(float hz)
{
    if (hz <= 300.0f) return 0;
    if (hz <= 600.0f) return 1;
    if (hz <= 1200.0f) return 2;
    if (hz <= 2400.0f) return 3;
    if (hz <= 4800.0f) return 4;
    return 5;
}

// The vowel wavetables, built once per process and shared by every vocal machine.
struct Tables
{
    // [vowel][band][sample], set A from kVowels, set B from kVowels5
    std::vector<float> setA, setB;
    std::array<std::array<float, kLowSize>, kNumVowels> low{};

    const float* waveA(int vowel, int band) const { return setA.data() + offset(vowel, band); }
    const float* waveB(int vowel, int band) const { return setB.data() + offset(vowel, band); }

    static size_t offset(int vowel, int band)
    {
        return ((size_t)vowel * kNumBands + (size_t)band) * kWaveSize;
    }
};

// Harmonic amplitudes (index k = 1..63) of one vowel in each set.
double harmonicA(int vowel, int k);
double harmonicB(int vowel, int k);

const Tables& tables();

// A wave of kWaveSize samples read at phase 0..1 with linear interpolation.
inline float readWave(const float* w, float phase)
{
    const float x = phase * (float)kWaveSize;
    const int i = std::min(kWaveSize - 1, (int)x);
    const int j = (i + 1) & (kWaveSize - 1);
    return w[i] + (x - (float)i) * (w[j] - w[i]);
}

} // namespace ulvex::vorom
