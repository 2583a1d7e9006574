#pragma once

#include <algorithm>
#include <cmath>

namespace ulvex
{

// Takes the click out of a restart: when a sounding oscillator's phases are reset, the jump
// between where the old sound was heading (the last two samples carried on) and the new sound's
// first sample is subtracted, fading out over a millisecond and a half. The attack keeps its shape.
struct Reprise
{
    float dernier = 0.0f, avantDernier = 0.0f, ecart = 0.0f;
    int restant = 0, longueur = 72;
    bool demandee = false;

    void prepare(double rate) { longueur = std::max(1, (int)std::lround(0.0015 * rate)); }
    void reset()
    {
        dernier = avantDernier = ecart = 0.0f;
        restant = 0;
        demandee = false;
    }
    // The next sample processed starts the new sound.
    void demande() { demandee = true; }

    void process(float* x, int n)
    {
        if (n <= 0) return;
        if (demandee)
        {
            demandee = false;
            ecart = x[0] - (2.0f * dernier - avantDernier);
            restant = longueur;
        }
        for (int i = 0; i < n && restant > 0; ++i, --restant)
        {
            const float w =
                0.5f + 0.5f * std::cos(3.14159265f * (float)(longueur - restant) / (float)longueur);
            x[i] -= ecart * w;
        }
        avantDernier = n >= 2 ? x[n - 2] : dernier;
        dernier = x[n - 1];
    }
};

} // namespace ulvex
