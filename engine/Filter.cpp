/*
 * Works out the filter section's per-block values. driveSample shapes one sample. filterCutoffs
 * maps base and width positions to high-pass and low-pass corners. Filter::set turns envelope
 * times into per-sample steps and caches the drive gains. updateCoefficients rebuilds the four SVF
 * coefficient sets from the current envelope level.
 */
#include "Filter.h"

#include "AmpEnv.h"

namespace ulvex
{

float driveSample(float x, float dist)
{
    // A negative dist is a plain attenuation: -64 gives 10^(-24/20), about 0.063, or -24 dB.
    if (dist < 0.0f) return x * std::pow(10.0f, dist / 64.0f * 24.0f / 20.0f);
    if (dist > 0.0f)
    {
        const float g = std::pow(10.0f, std::min(dist, 63.0f) / 63.0f * 24.0f / 20.0f);
        // Dividing by tanh(g) keeps an input of 1 at 1. dist 63 gives g of about 15.8.
        return std::tanh(g * x) / std::tanh(g);
    }
    return x;
}

void filterCutoffs(float b, float w, float hpKey, float lpKey, float& hpHz, float& lpHz)
{
    // b 16 gives a multiplier of 1, and each further 8 steps doubles both cutoffs. The width only
    // raises the low-pass corner, so w 8 puts it an octave above the high-pass.
    const float baseMul = b <= 0.0f ? 0.25f : std::exp2(b / 8.0f - 2.0f);
    const float widthMul = w <= 0.0f ? 1.0f : std::exp2(w / 8.0f);
    hpHz = hpKey * baseMul;
    lpHz = lpKey * baseMul * widthMul;
}

void Filter::set(const Settings& s)
{
    settings = s;
    const double ta = envTimeSeconds(s.fatk) * sampleRate;
    const double td = envTimeSeconds(s.fdec) * sampleRate;
    // The attack rises linearly. The max of 1 sample keeps a zero time from dividing by zero,
    // making it a one-sample step.
    attackIncrement = (float)(1.0 / std::max(1.0, ta));
    // The decay is exponential, falling by 1/e every td samples.
    decayFactor = (float)std::exp(-1.0 / std::max(1.0, td));
    // The same law as driveSample, with its gains worked out once per block.
    driveMode = s.dist < 0.0f ? -1 : (s.dist > 0.0f ? 1 : 0);
    if (driveMode < 0)
        driveGain = std::pow(10.0f, s.dist / 64.0f * 24.0f / 20.0f);
    else if (driveMode > 0)
    {
        driveGain = std::pow(10.0f, std::min(s.dist, 63.0f) / 63.0f * 24.0f / 20.0f);
        driveNorm = 1.0f / std::tanh(driveGain);
    }
}

void Filter::reset()
{
    s1.reset();
    s2.reset();
    s3.reset();
    s4.reset();
    envLevel = 0.0f;
    attacking = false;
    counter = 0;
}

void Filter::updateCoefficients()
{
    // The envelope shifts base and width by their offsets, clamped back into the knob range.
    const float b = std::clamp(settings.base + envLevel * settings.bofs, 0.0f, 127.0f);
    const float w = std::clamp(settings.wdth + envLevel * settings.wofs, 0.0f, 127.0f);
    float hpHz, lpHz;
    filterCutoffs(b, w, settings.hpKey, settings.lpKey, hpHz, lpHz);
    const float gh = svfGain(hpHz, sampleRate);
    const float gl = svfGain(lpHz, sampleRate);
    // The coarse pair always uses a damping k of 2, while the resonant pair takes its k from the q
    // knobs.
    hpCoarse = svfCoeffs(gh, 2.0f);
    hpRes = svfCoeffs(gh, resonanceK(settings.hpq));
    lpCoarse = svfCoeffs(gl, 2.0f);
    lpRes = svfCoeffs(gl, resonanceK(settings.lpq));
}

} // namespace ulvex
