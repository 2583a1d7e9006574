#include "engine/voix/Filter.h"

#include "engine/voix/AmpEnv.h"

namespace ulvex
{

float driveSample(float x, float dist)
{
    if (dist < 0.0f) return x * std::pow(10.0f, dist / 64.0f * 24.0f / 20.0f);
    if (dist > 0.0f)
    {
        const float g = std::pow(10.0f, std::min(dist, 63.0f) / 63.0f * 24.0f / 20.0f);
        return fastTanh(g * x) / fastTanh(g);
    }
    return x;
}

void filterCutoffs(float b, float w, float hpKey, float lpKey, float& hpHz, float& lpHz)
{
    const float baseMul = b <= 0.0f ? 0.25f : std::exp2(b / 8.0f - 2.0f);
    const float widthMul = w <= 0.0f ? 1.0f : std::exp2(w / 8.0f);
    hpHz = hpKey * baseMul;
    lpHz = lpKey * baseMul * widthMul;
}

void Filter::set(const Settings& s)
{
    const bool sameLaws =
        s.fatk == settings.fatk && s.fdec == settings.fdec && s.dist == settings.dist && lawsSet;
    settings = s;
    // The envelope and drive laws are worked out again only when their knobs move.
    if (sameLaws) return;
    lawsSet = true;
    const double ta = envTimeSeconds(s.fatk) * sampleRate;
    const double td = envTimeSeconds(s.fdec) * sampleRate;
    attackIncrement = (float)(1.0 / std::max(1.0, ta));
    decayFactor = (float)std::exp(-1.0 / std::max(1.0, td));
    // The same law as driveSample, with its gains worked out once per block.
    driveMode = s.dist < 0.0f ? -1 : (s.dist > 0.0f ? 1 : 0);
    if (driveMode < 0)
        driveGain = std::pow(10.0f, s.dist / 64.0f * 24.0f / 20.0f);
    else if (driveMode > 0)
    {
        driveGain = std::pow(10.0f, std::min(s.dist, 63.0f) / 63.0f * 24.0f / 20.0f);
        driveNorm = 1.0f / fastTanh(driveGain);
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
    glideStarted = false;
}

void Filter::updateCoefficients()
{
    const float b = std::clamp(settings.base + envLevel * settings.bofs, 0.0f, 127.0f);
    const float w = std::clamp(settings.wdth + envLevel * settings.wofs, 0.0f, 127.0f);
    const std::array<float, 4> bande{b, w, settings.hpKey, settings.lpKey};
    if (bande != bandeVue)
    {
        float hpHz, lpHz;
        filterCutoffs(b, w, settings.hpKey, settings.lpKey, hpHz, lpHz);
        hpTarget = std::log2(std::max(hpHz, 1.0f));
        lpTarget = std::log2(std::max(lpHz, 1.0f));
        bandeVue = bande;
    }
    // The cutoffs glide (in octaves, about 2 ms) so a lock, a new note's key or a knob never
    // clicks; a voice starting from rest takes them at once.
    if (!glideStarted)
    {
        hpOctaves = hpTarget;
        lpOctaves = lpTarget;
        glideStarted = true;
    }
    else
    {
        hpOctaves += (hpTarget - hpOctaves) * glide;
        lpOctaves += (lpTarget - lpOctaves) * glide;
    }
    // A pair of stages (coarse and resonant) at one cutoff, worked out again only when it moved.
    auto paire = [this](float octaves, float q, float* vues, SvfCoeffs& coarse, SvfCoeffs& res)
    {
        if (octaves == vues[0] && q == vues[1]) return;
        const float g = svfGain(std::exp2(octaves), sampleRate);
        coarse = svfCoeffs(g, 2.0f);
        res = svfCoeffs(g, resonanceK(q));
        vues[0] = octaves;
        vues[1] = q;
    };
    paire(hpOctaves, settings.hpq, &octavesVues[0], hpCoarse, hpRes);
    paire(lpOctaves, settings.lpq, &octavesVues[2], lpCoarse, lpRes);
}

void Filter::processBlock(float* x, int n)
{
    SvfStage a = s1, b = s2, c = s3, d = s4;
    SvfCoeffs k[4] = {hpCoarse, hpRes, lpCoarse, lpRes};
    for (int i = 0; i < n; ++i)
    {
        tick(k);
        float hp1, hp2, unused;
        a.process(drive(x[i]), k[0], hp1);
        b.process(hp1, k[1], hp2);
        x[i] = d.process(c.process(hp2, k[2], unused), k[3], unused);
    }
    s1 = a;
    s2 = b;
    s3 = c;
    s4 = d;
}

void Filter::processStereoBlock(float* l, float* r, int n, Filter& right)
{
    // The two channels run as the lanes of one register.
    SvfStageVoies a(s1, right.s1), b(s2, right.s2), c(s3, right.s3), d(s4, right.s4);
    SvfCoeffs k[4] = {hpCoarse, hpRes, lpCoarse, lpRes};
    SvfCoeffsVoies kp[4] = {SvfCoeffsVoies(k[0]), SvfCoeffsVoies(k[1]), SvfCoeffsVoies(k[2]),
                            SvfCoeffsVoies(k[3])};
    for (int i = 0; i < n; ++i)
    {
        if (tick(k))
            for (int s = 0; s < 4; ++s)
                kp[s] = SvfCoeffsVoies(k[s]);
        Voies hp1, hp2, unused;
        a.process(canaux(drive(l[i]), drive(r[i])), kp[0], hp1);
        b.process(hp1, kp[1], hp2);
        const Voies out = d.process(c.process(hp2, kp[2], unused), kp[3], unused);
        l[i] = out[0];
        r[i] = out[1];
    }
    a.rend(s1, right.s1);
    b.rend(s2, right.s2);
    c.rend(s3, right.s3);
    d.rend(s4, right.s4);
    // The right channel shares this envelope and these coefficients.
    right.envLevel = envLevel;
    right.attacking = attacking;
    right.counter = counter;
    right.hpCoarse = hpCoarse;
    right.hpRes = hpRes;
    right.lpCoarse = lpCoarse;
    right.lpRes = lpRes;
}

} // namespace ulvex
