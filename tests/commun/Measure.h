#pragma once

#include "engine/machines/Machine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

#include <memory>
#include <vector>

namespace ulvex::test
{

// Frequency from rising zero crossings, interpolated between samples.
double zeroCrossingFrequency(const std::vector<float>& x, double sampleRate, size_t skip = 0);
double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX);
double cents(double f, double reference);
// Amplitude of the component at hz (a Goertzel filter over the whole range).
double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate, size_t from = 0);
// Index of the first sample whose magnitude exceeds the threshold, or -1.
long firstAbove(const std::vector<float>& x, float threshold, size_t from = 0);
bool allFinite(const juce::AudioBuffer<float>& b);

// Prepares a machine at 48 kHz, sets its knobs (and the previous track's pitch), plays a note
// and renders it block by block.
std::vector<float> playMachine(Machine& m, std::initializer_list<std::pair<int, float>> knobs, float freqHz,
                               int numSamples, float neighbourHz = 0.0f);

// One block of a bare machine as the track drives it: a control point, then the samples.
inline void bloc(Machine& m, float* out, int n)
{
    m.controle(n);
    m.process(out, n);
}
inline void blocStereo(Machine& m, float* l, float* r, int n)
{
    m.controle(n);
    m.processStereo(l, r, n);
}

// Renders a bare machine after noteOn, the way the track asks it block by block.
std::vector<float> renderMachine(Machine& m, float freqHz, int numSamples, double rate = 48000.0,
                                 int block = 512);

} // namespace ulvex::test
