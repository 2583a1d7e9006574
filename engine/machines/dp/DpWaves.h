#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ulvex::dp
{

constexpr int kNumWaves = 32;
constexpr int kWaveLength = 512;
constexpr float kWaveScale = 1.0f / 2047.0f;

using Wave = std::array<int16_t, kWaveLength>;
using WaveTable = std::array<Wave, kNumWaves>;

// The 32 single-cycle waves, 12-bit values peaking at exactly +-2047, built once on first use.
const WaveTable& kWaves();

// The formula of wave w at t in [0, 1), before mean removal and scaling.
double waveFormula(int w, int n);

// Wave index of a knob value: floor(v / 127 * 31 + 0.5).
inline int waveIndex(float v)
{
    const int i = (int)(v / 127.0f * 31.0f + 0.5f);
    return i < 0 ? 0 : (i > 31 ? 31 : i);
}

// Linear interpolation of wave w at phase p in [0, 1), in units of 1/2047.
inline float readWave(const Wave& w, float p)
{
    const float pos = p * (float)kWaveLength;
    const int i = ((int)pos) & (kWaveLength - 1);
    const float x = pos - (float)(int)pos;
    const int j = (i + 1) & (kWaveLength - 1);
    return (float)w[(size_t)i] + x * (float)(w[(size_t)j] - w[(size_t)i]);
}

} // namespace ulvex::dp
