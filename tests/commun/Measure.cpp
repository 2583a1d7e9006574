/*
 * Measurements the tests take of rendered samples: pitch from zero crossings, RMS, cents, a
 * single-frequency amplitude, the first loud sample and a finiteness check. Two helpers prepare a
 * machine, play a note and render it through bloc, so each block gets its control point before its
 * samples.
 */
#include "Measure.h"

#include <cmath>

namespace ulvex::test
{

double zeroCrossingFrequency(const std::vector<float>& x, double sampleRate, size_t skip)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    // Starts at index 1 at least, so x[i - 1] always exists.
    for (size_t i = std::max<size_t>(skip, 1); i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Interpolates the crossing linearly. For example, x[i-1] = -0.2 and x[i] = 0.6 put it
            // at i - 1 + 0.25.
            const double t = (double)(i - 1) + (double)(-x[i - 1]) / (double)(x[i] - x[i - 1]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    if (crossings < 2) return 0.0;
    // Counts whole periods between the first and last crossings. Three crossings at 0, 100 and 200
    // samples at 48 kHz give 2 * 48000 / 200 = 480 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min(to, x.size());
    // An empty or reversed range gives 0 instead of dividing by zero.
    if (from >= to) return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double)x[i] * x[i];
    return std::sqrt(sum / (double)(to - from));
}

double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate, size_t from)
{
    const double w = 2.0 * 3.141592653589793 * hz / sampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude of the filter's bin. Scaling by 2 / N turns it back into a sinusoid's peak
    // amplitude, so a 0.5 sine at hz over whole cycles measures about 0.5.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / (double)(x.size() - from);
}

long firstAbove(const std::vector<float>& x, float threshold, size_t from)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) > threshold) return (long)i;
    return -1;
}

bool allFinite(const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite(b.getSample(c, i))) return false;
    return true;
}

std::vector<float> renderMachine(Machine& m, float freqHz, int numSamples, double rate, int block)
{
    m.prepare(rate, block);
    m.noteOn(freqHz, 1.0f);
    std::vector<float> out((size_t)numSamples, 0.0f);
    for (int i = 0; i < numSamples; i += block)
        bloc(m, out.data() + i, std::min(block, numSamples - i));
    return out;
}

std::vector<float> playMachine(Machine& m, std::initializer_list<std::pair<int, float>> knobs, float freqHz,
                               int numSamples, float neighbourHz)
{
    // Always 48 kHz and 512-sample blocks. The neighbour pitch is set before noteOn, so the note
    // starts with it.
    m.prepare(48000.0, 512);
    for (const auto& [slot, value] : knobs)
        m.setParam(slot, value);
    m.setNeighbourPitch(neighbourHz);
    m.noteOn(freqHz, 1.0f);
    std::vector<float> out((size_t)numSamples, 0.0f);
    for (int i = 0; i < numSamples; i += 512)
        bloc(m, out.data() + i, std::min(512, numSamples - i));
    return out;
}

} // namespace ulvex::test
