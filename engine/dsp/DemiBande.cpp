#include "engine/dsp/DemiBande.h"

#include <algorithm>

namespace ulvex
{

void DemiBande::prepare(const std::vector<float>& taps, int maxOut)
{
    coefficients = taps;
    const int n = (int)taps.size();
    pairHistory = (n - 1) / 2;
    oddDelay = n / 4 + 1;
    maxOut = std::max(1, maxOut);
    pairs.assign((size_t)(pairHistory + maxOut), 0.0f);
    odds.assign((size_t)(oddDelay + maxOut), 0.0f);
    sums.assign((size_t)maxOut, 0.0f);
}

void DemiBande::reset()
{
    std::fill(pairs.begin(), pairs.end(), 0.0f);
    std::fill(odds.begin(), odds.end(), 0.0f);
}

void DemiBande::decimate(const float* in, float* out, int n)
{
    const int h = pairHistory, d = oddDelay;
    n = std::clamp(n, 0, (int)sums.size());
    float* e = pairs.data();
    float* o = odds.data();
    for (int i = 0; i < n; ++i)
    {
        e[h + i] = in[2 * i];
        o[d + i] = in[2 * i + 1];
    }
    // Output i sees even samples e[h + i - m] for m = 0..h: the pair of tap k joins the sample
    // (h - k/2) back with the one k/2 back.
    float* acc = sums.data();
    std::fill(acc, acc + n, 0.0f);
    const int half = (int)coefficients.size() / 2;
    for (int k = 0; k < half; k += 2)
    {
        const float c = coefficients[(size_t)k];
        const float* older = e + k / 2;
        const float* newer = e + h - k / 2;
        for (int i = 0; i < n; ++i)
            acc[i] += (older[i] + newer[i]) * c;
    }
    const float centre = coefficients[(size_t)half];
    for (int i = 0; i < n; ++i)
        out[i] = acc[i] + o[i] * centre;
    std::copy(e + n, e + n + h, e);
    std::copy(o + n, o + n + d, o);
}

} // namespace ulvex
