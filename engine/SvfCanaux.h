#pragma once

#include "Svf.h"

#include <cstdint>
#include <cstring>

namespace ulvex
{

// The two channels of a stereo signal in the lanes of one register (the upper two lanes stay at
// zero). Every lane does the scalar code's operations in the same order, so each channel's samples
// are the scalar ones to the bit; the pair only halves the instructions.
using Canaux = float __attribute__((vector_size(16)));

inline Canaux canaux(float l, float r)
{
    return Canaux{l, r, 0.0f, 0.0f};
}

using MasqueCanaux = int32_t __attribute__((vector_size(16)));

// Two neighbouring floats (left, right) from memory, and back.
inline Canaux chargeCanaux(const float* p)
{
    return Canaux{p[0], p[1], 0.0f, 0.0f};
}

inline void rangeCanaux(float* p, Canaux v)
{
    std::memcpy(p, &v, 2 * sizeof(float));
}

inline Canaux valeurAbsolue(Canaux v)
{
    return (Canaux)((MasqueCanaux)v & 0x7fffffff);
}

inline Canaux annule(Canaux v, MasqueCanaux ou)
{
    return (Canaux)((MasqueCanaux)v & ~ou);
}

inline bool unDesDeux(MasqueCanaux m)
{
    return (m[0] | m[1]) != 0;
}

struct SvfCoeffsCanaux
{
    Canaux a1, a2, a3, k;

    explicit SvfCoeffsCanaux(const SvfCoeffs& c)
        : a1(canaux(c.a1, c.a1)), a2(canaux(c.a2, c.a2)), a3(canaux(c.a3, c.a3)), k(canaux(c.k, c.k))
    {
    }
};

// Two SvfStage, one per channel, with the same coefficients.
struct SvfStageCanaux
{
    Canaux ic1, ic2;

    SvfStageCanaux(const SvfStage& l, const SvfStage& r)
        : ic1(canaux(l.ic1, r.ic1)), ic2(canaux(l.ic2, r.ic2))
    {
    }

    void rend(SvfStage& l, SvfStage& r) const
    {
        l.ic1 = ic1[0];
        l.ic2 = ic2[0];
        r.ic1 = ic1[1];
        r.ic2 = ic2[1];
    }

    // SvfStage::process in both lanes.
    Canaux process(Canaux v0, const SvfCoeffsCanaux& c, Canaux& hp)
    {
        const Canaux v3 = v0 - ic2;
        const Canaux v1 = c.a1 * ic1 + c.a2 * v3;
        const Canaux v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        hp = v0 - c.k * v1 - v2;
        return v2;
    }
};

} // namespace ulvex
