#pragma once

#include "engine/machines/gnd/GroundMachines.h"

#include <algorithm>

namespace ulvex::test
{

// A 1 kHz square of amplitude 0.5 at 48 kHz: steady, and loud from its first sample.
struct SquareSource : GndNone
{
    void process(float* out, int n) override
    {
        for (int i = 0; i < n; ++i, ++t)
            out[i] += (t / 24) % 2 == 0 ? 0.5f : -0.5f;
    }
    long t = 0;
};

// Passes its FX input straight through.
struct PassEffect : GndNone
{
    bool isEffect() const override { return true; }
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override
    {
        std::copy(inL, inL + n, outL);
        std::copy(inR, inR + n, outR);
    }
};

// A source that, like a vocoder, takes the previous track away from the mix.
struct ConsumingSource : SquareSource
{
    bool consommeSource() const override { return true; }
};

} // namespace ulvex::test
