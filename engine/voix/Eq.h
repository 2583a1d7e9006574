#pragma once

#include "engine/dsp/SvfVoies.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

// The knob laws of the peaking EQ (Q = 1). It runs as the bell of a trapezoidal state-variable
// filter, whose response is the classic peaking biquad's and which stays smooth while its
// frequency and gain move.
struct PeakingEq
{
    // eqf 0..127 spans 30 Hz .. 16 kHz; eqg -64..63 spans -36 .. +36 dB.
    static float frequencyFor(float eqf, double sampleRate)
    {
        const float f = 30.0f * std::pow(533.333f, std::clamp(eqf, 0.0f, 127.0f) / 127.0f);
        return std::min(f, (float)(0.45 * sampleRate));
    }
    static float gainDbFor(float eqg) { return std::min(36.0f * eqg / 64.0f, 36.0f); }
};

// One channel's filter state.
struct EqState
{
    SvfStage s;
    void reset() { s.reset(); }
};

// The EQ a track hears: its frequency and gain glide to the knobs' values over a few
// milliseconds. Every 16 samples the glide takes a step and the filter's g, k and band weight
// ramp sample by sample to the step's values, so a lock, a knob or the EQ switching in or out
// never clicks.
struct EqGlissant
{
    float octaves = 10.0f, db = 0.0f, cibleOctaves = 10.0f, cibleDb = 0.0f;
    double sampleRate = 48000.0;
    float k = 0.1f;
    int compteur = 0; // samples since the last step, modulo 16

    // The filter now, its values at the end of the ramp and the ramp's steps.
    struct Valeurs
    {
        float g = 0.0f, k = 2.0f, m1 = 0.0f;
    };
    Valeurs now, fin, pas;
    int restant = 0;
    SvfCoeffs coeffs = svfCoeffs(0.0f, 2.0f);
    float hzVu = -1.0f;   // the frequency cibleOctaves was worked out from
    bool enPlace = false; // now, fin and coeffs are saute's for the present octaves and db

    void prepare(double rate)
    {
        sampleRate = rate;
        k = 1.0f - (float)std::exp(-16.0 / (0.003 * rate));
        compteur = 0;
        enPlace = false;
        saute();
    }
    void cible(float hz, float gainDb)
    {
        if (hz != hzVu) cibleOctaves = std::log2(std::max(hz, 1.0f));
        hzVu = hz;
        cibleDb = gainDb;
    }
    // A voice starting from silence takes the values at once (worked out again only when they
    // moved since the last time).
    void saute()
    {
        if (enPlace && octaves == cibleOctaves && db == cibleDb) return;
        enPlace = true;
        octaves = cibleOctaves;
        db = cibleDb;
        now = fin = valeursPour(octaves, db);
        pas = {};
        restant = 0;
        coeffs = svfCoeffs(now.g, now.k);
    }
    // Switched out: at 0 dB and not moving.
    bool eteint() const { return restant == 0 && now.m1 == 0.0f; }

    void tic()
    {
        if (octaves == cibleOctaves && db == cibleDb) return;
        enPlace = false;
        octaves += (cibleOctaves - octaves) * k;
        db += (cibleDb - db) * k;
        if (std::abs(cibleOctaves - octaves) < 1e-3f) octaves = cibleOctaves;
        if (std::abs(cibleDb - db) < 1e-3f) db = cibleDb;
        fin = valeursPour(octaves, db);
        pas = {(fin.g - now.g) / 16.0f, (fin.k - now.k) / 16.0f, (fin.m1 - now.m1) / 16.0f};
        restant = 16;
    }

    // Adds the band to x (and y when stereo), n samples that stay inside one step.
    void process(EqState& left, EqState* right, float* x, float* y, int n)
    {
        if (eteint())
        {
            left.reset(); // it comes back in from rest
            if (right != nullptr) right->reset();
            return;
        }
        int i = 0;
        for (; i < n && restant > 0; ++i)
        {
            if (--restant == 0)
                now = fin;
            else
            {
                now.g += pas.g;
                now.k += pas.k;
                now.m1 += pas.m1;
            }
            coeffs = svfCoeffs(now.g, now.k);
            x[i] += now.m1 * left.s.band(x[i], coeffs);
            if (right != nullptr) y[i] += now.m1 * right->s.band(y[i], coeffs);
        }
        // At rest the coefficients hold: one loop without the ramp's tests.
        if (right != nullptr)
            bandeStereo(left.s, right->s, x + i, y + i, n - i);
        else
            bande(left.s, x + i, n - i);
    }

private:
    void bande(SvfStage& etage, float* x, int n) const
    {
        SvfStage s = etage;
        const SvfCoeffs c = coeffs;
        const float m = now.m1;
        for (int i = 0; i < n; ++i)
            x[i] += m * s.band(x[i], c);
        etage = s;
    }
    void bandeStereo(SvfStage& gauche, SvfStage& droite, float* x, float* y, int n) const
    {
        // The two channels as the lanes of one register.
        SvfStageVoies s(gauche, droite);
        const SvfCoeffsVoies c(coeffs);
        const Voies m = canaux(now.m1, now.m1);
        for (int i = 0; i < n; ++i)
        {
            const Voies v = canaux(x[i], y[i]);
            const Voies out = v + m * s.band(v, c);
            x[i] = out[0];
            y[i] = out[1];
        }
        s.rend(gauche, droite);
    }

    Valeurs valeursPour(float oct, float gainDb) const
    {
        // Below a hundredth of a decibel the band weighs nothing: the EQ switches out.
        const float a = std::abs(gainDb) < 0.01f ? 1.0f : std::pow(10.0f, gainDb / 40.0f);
        const float damping = 1.0f / a; // 1 / (Q A), Q = 1
        return {svfGain(std::exp2(oct), sampleRate), damping, damping * (a * a - 1.0f)};
    }
};

// Sample-and-hold rate reduction: srr 0 keeps every sample, 127 about 2800 Hz.
inline float reducerIncrement(float srr, double sampleRate)
{
    if (srr <= 0.0f) return 1.0f;
    return std::min(1.0f, (float)std::pow(2800.0 / sampleRate, std::min(srr, 127.0f) / 127.0));
}

struct Reducer
{
    float phase = 1.0f, held = 0.0f;
    void reset()
    {
        phase = 1.0f; // the first sample is taken at once
        held = 0.0f;
    }
    float process(float x, float increment)
    {
        if (phase >= 1.0f)
        {
            phase -= 1.0f; // the increment never exceeds 1, so one step back is enough
            held = x;
        }
        phase += increment;
        return held;
    }
};

} // namespace ulvex
