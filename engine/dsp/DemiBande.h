#pragma once

#include <vector>

namespace ulvex
{

// One 2x decimation stage through a half-band FIR. Every other tap of a half-band filter is zero,
// so the even input samples meet the outer taps (symmetric, summed in pairs) and the odd ones
// only the centre tap. The history is kept in front of a linear window instead of being shifted
// on every output sample; each output adds its terms in the same order as a direct
// convolution, so the result does not depend on the block.
class DemiBande
{
public:
    // taps: a half-band design of odd length 4k + 3 (its centre at index taps.size() / 2).
    void prepare(const std::vector<float>& taps, int maxOut);
    void reset();
    // Reads 2n samples from in and writes n to out (in and out may not overlap).
    void decimate(const float* in, float* out, int n);
    int length() const { return (int)coefficients.size(); }

private:
    std::vector<float> coefficients;
    int pairHistory = 0; // even samples the outer taps reach back
    int oddDelay = 0;    // odd samples between the input and the centre tap
    std::vector<float> pairs, odds, sums;
};

} // namespace ulvex
