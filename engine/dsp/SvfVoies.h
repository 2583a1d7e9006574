#pragma once

#include "engine/dsp/DspCommon.h"
#include "engine/dsp/Svf.h"

#include <cstdint>
#include <cstring>

namespace ulvex
{

// Four signals in the lanes of one register. Every lane does the scalar code's operations in the
// same order, so each signal's samples are the scalar ones to the bit; the lanes only divide the
// instructions. A stereo pair uses lanes 0 (left) and 1 (right) and leaves the others at zero.
using Voies = float __attribute__((vector_size(16)));
using MasqueVoies = int32_t __attribute__((vector_size(16)));

inline Voies canaux(float l, float r)
{
    return Voies{l, r, 0.0f, 0.0f};
}

// Two neighbouring floats (left, right) from memory, and back.
inline Voies chargeCanaux(const float* p)
{
    return Voies{p[0], p[1], 0.0f, 0.0f};
}

inline void rangeCanaux(float* p, Voies v)
{
    std::memcpy(p, &v, 2 * sizeof(float));
}

inline Voies valeurAbsolue(Voies v)
{
    return (Voies)((MasqueVoies)v & 0x7fffffff);
}

inline Voies annule(Voies v, MasqueVoies ou)
{
    return (Voies)((MasqueVoies)v & ~ou);
}

inline bool unDesDeux(MasqueVoies m)
{
    return (m[0] | m[1]) != 0;
}

inline bool uneDesQuatre(MasqueVoies m)
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

// Lane by lane, `oui` where the mask is set and `non` elsewhere.
inline Voies choisit(MasqueVoies m, Voies oui, Voies non)
{
    return (Voies)(((MasqueVoies)oui & m) | ((MasqueVoies)non & ~m));
}

inline Voies partout(float v)
{
    return Voies{v, v, v, v};
}

// std::clamp in every lane.
inline Voies borne(Voies v, float bas, float haut)
{
    const MasqueVoies dessous = v < bas;
    return choisit(dessous, partout(bas), choisit(haut < v, partout(haut), v));
}

// fastTanh in every lane.
inline Voies fastTanhVoies(Voies x)
{
    return borne(tanhPade(borne(x, -4.97f, 4.97f)), -1.0f, 1.0f);
}

// One stage's coefficients, lane by lane (the default lane passes silence through untouched).
struct SvfCoeffsVoies
{
    Voies a1{1.0f, 1.0f, 1.0f, 1.0f}, a2{}, a3{}, k{2.0f, 2.0f, 2.0f, 2.0f};

    SvfCoeffsVoies() = default;
    // The same coefficients in both channels of a pair.
    explicit SvfCoeffsVoies(const SvfCoeffs& c)
        : a1(canaux(c.a1, c.a1)), a2(canaux(c.a2, c.a2)), a3(canaux(c.a3, c.a3)), k(canaux(c.k, c.k))
    {
    }

    void pose(int voie, const SvfCoeffs& c)
    {
        a1[voie] = c.a1;
        a2[voie] = c.a2;
        a3[voie] = c.a3;
        k[voie] = c.k;
    }
};

// SvfStage in every lane.
struct SvfStageVoies
{
    Voies ic1{}, ic2{};

    SvfStageVoies() = default;
    SvfStageVoies(const SvfStage& l, const SvfStage& r) : ic1(canaux(l.ic1, r.ic1)), ic2(canaux(l.ic2, r.ic2))
    {
    }

    void pose(int voie, const SvfStage& s)
    {
        ic1[voie] = s.ic1;
        ic2[voie] = s.ic2;
    }
    void rend(int voie, SvfStage& s) const
    {
        s.ic1 = ic1[voie];
        s.ic2 = ic2[voie];
    }
    void rend(SvfStage& l, SvfStage& r) const
    {
        rend(0, l);
        rend(1, r);
    }

    // Returns the band-pass output.
    Voies band(Voies v0, const SvfCoeffsVoies& c)
    {
        Voies v1, v2;
        svfPas(ic1, ic2, v0, c, v1, v2);
        return v1;
    }

    // Returns the low-pass output; hp receives the high-pass output.
    Voies process(Voies v0, const SvfCoeffsVoies& c, Voies& hp)
    {
        Voies v1, v2;
        svfPas(ic1, ic2, v0, c, v1, v2);
        hp = v0 - c.k * v1 - v2;
        return v2;
    }
};

} // namespace ulvex
