#pragma once

#include "engine/dsp/DspCommon.h"
#include "engine/machines/KnobMachine.h"
#include "engine/dsp/Svf.h"

#include <array>
#include <vector>

namespace ulvex
{

namespace fx
{
// A delay line read back from its newest sample with linear interpolation.
struct Line
{
    std::vector<float> buf;
    int newest = 0;

    void allocate(int length)
    {
        buf.assign((size_t)std::max(2, length), 0.0f);
        newest = 0;
    }
    void clear()
    {
        std::fill(buf.begin(), buf.end(), 0.0f);
        newest = 0;
    }
    void push(float x)
    {
        if (++newest >= (int)buf.size()) newest = 0;
        buf[(size_t)newest] = x;
    }
    float read(double delay) const
    {
        const int size = (int)buf.size();
        delay = std::clamp(delay, 0.0, (double)size - 2.0);
        double pos = newest - delay;
        if (pos < 0.0) pos += size;
        const int i = (int)pos;
        const float frac = (float)(pos - i);
        const int j = i + 1 >= size ? 0 : i + 1;
        return buf[(size_t)i] + frac * (buf[(size_t)j] - buf[(size_t)i]);
    }
};

// Four delay lines through a scaled Hadamard mix with damped feedback.
class Fdn4
{
public:
    void prepare(double sampleRate);
    void clear();
    void next(float input, float damping, float feedback, float taps[4]);
    // Samples after which everything written has been read out once: a tail that stayed silent
    // that long holds nothing more.
    int tourComplet() const { return (int)std::ceil(delays[3]) + 1; }

private:
    std::array<Line, 4> lines;
    std::array<double, 4> delays{};
    std::array<float, 4> lowpass{};
};

// Input gain of the INP knob: -12 dB near 0, unity at 64, +11.8 dB at 127, silence at 0.
float inputGain(float inp);

// The frame of the effect machines: knobs, the note, and an input that is another track.
class FxMachineBase : public KnobMachine
{
public:
    bool isEffect() const override { return true; }
    void process(float*, int) override {} // an effect makes nothing on its own
};
} // namespace fx

class FxPass : public fx::FxMachineBase
{
public:
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;
};

class FxVerb : public fx::FxMachineBase
{
public:
    void prepare(double rate, int maxBlock) override;
    void noteOn(float hz, float velocity) override;
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override;

private:
    fx::Fdn4 network;
    double gateTime = 0.0;
    float gateGain = 1.0f;
    std::array<SvfStage, 2> high, low;
};

class FxDouble : public fx::FxMachineBase
{
public:
    void prepare(double rate, int maxBlock) override;
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override;

private:
    fx::Line left, right;
    double lfo = 0.0;
    float fbL = 0.0f, fbR = 0.0f;
};

class FxComp : public fx::FxMachineBase
{
public:
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override
    {
        level = 0.0f;
        gain = 1.0f;
    }

private:
    float level = 0.0f, gain = 1.0f;
};

class FxRing : public fx::FxMachineBase
{
public:
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override { phase = 0.0; }

private:
    double phase = 0.0;
};

class FxPhase : public fx::FxMachineBase
{
public:
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override;

private:
    double lfo = 0.0;
    int counter = 0;
    float coefL = 0.5f, coefR = 0.5f;
    std::array<float, 8> stateL{}, stateR{};
    float lastL = 0.0f, lastR = 0.0f;
};

class FxFlange : public fx::FxMachineBase
{
public:
    void prepare(double rate, int maxBlock) override;
    void processEffect(const float* inL, const float* inR, float* outL, float* outR, int n) override;

protected:
    void resetState() override;

private:
    fx::Line left, right;
    double lfo = 0.0;
    float tapL = 0.0f, tapR = 0.0f;
};

} // namespace ulvex
