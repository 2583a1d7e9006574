#pragma once

#include "Svf.h"

#include <vector>

namespace ulvex
{

// The track's tempo-synced echo: stereo or ping-pong, filtered feedback, soft-limited writes.
class Delay
{
public:
    struct Settings
    {
        float dsnd = 0, dtim = 64, dfb = 40, dbas = 0, dwid = 127, bpm = 120;
        bool envelopeIdle = true;
    };

    // Delay time in samples for dtim at the tempo: 64 is one beat.
    static double timeSamples(float dtim, float bpm, double sampleRate);

    void prepare(double sampleRate);
    void clear();
    void setBlock(const Settings& s);

    // Adds the echo to l and r, and writes the new input into the lines.
    void process(float& l, float& r)
    {
        if (time != target)
        {
            time += (target - time) * smoothing;
            if (std::abs(target - time) < 1e-6) // close enough to stop gliding
                time = target;
            if (time < 1.0) time = 1.0;
        }
        double pos = (double)writePos - time;
        if (pos < 0.0) pos += lineLength;
        const int i = (int)pos;
        const float frac = (float)(pos - i);
        const int j = i + 1 >= lineLength ? 0 : i + 1;
        const float tapL = lineL[(size_t)i] + frac * (lineL[(size_t)j] - lineL[(size_t)i]);
        const float tapR = lineR[(size_t)i] + frac * (lineR[(size_t)j] - lineR[(size_t)i]);
        // Without feedback the filtered taps are never heard: skip them.
        const float fbL = feedback > 0.0f ? filterTap(fbHpL, fbLpL, tapL) * feedback : 0.0f;
        const float fbR = feedback > 0.0f ? filterTap(fbHpR, fbLpR, tapR) * feedback : 0.0f;
        float wl, wr;
        if (pingPong)
        {
            wl = fbR;
            wr = (l + r) * send * 0.70710677f + fbL;
        }
        else
        {
            wl = send * l + fbL;
            wr = send * r + fbR;
        }
        lineL[(size_t)writePos] = limit(wl);
        lineR[(size_t)writePos] = limit(wr);
        if (++writePos >= lineLength) writePos = 0;
        ++writtenSinceSet;
        l += tapL;
        r += tapR;
    }

    // process() over a block, in place, with the running state held in registers.
    void processBlock(float* l, float* r, int n);

    // Advances the write position and time smoothing without touching the lines.
    void advance(int n);
    bool holdsSound() const { return silentCount < lineLength; }
    // Nothing is sent and nothing rings: processing would only write zeros.
    bool idle() const { return send == 0.0f && !holdsSound(); }
    int length() const { return lineLength; }

private:
    float filterTap(SvfStage& hp, SvfStage& lp, float x)
    {
        float high, unused;
        hp.process(x, hpCoeffs, high);
        return lp.process(high, lpCoeffs, unused);
    }
    // Values beyond 1 are soft-limited; near-silence is flushed to zero while the voice rests.
    float limit(float v)
    {
        if (std::abs(v) > 1.0f) v = std::tanh(v);
        if (flush && std::abs(v) < 1e-15f) v = 0.0f;
        if (v != 0.0f) wroteSound = true;
        return v;
    }

    double sampleRate = 48000.0;
    std::vector<float> lineL, lineR;
    int lineLength = 0;
    int writePos = 0;
    double time = 1.0, target = 1.0, smoothing = 0.0;
    float send = 0.0f, feedback = 0.0f;
    bool pingPong = false;
    bool flush = false;
    SvfCoeffs hpCoeffs, lpCoeffs;
    SvfStage fbHpL, fbLpL, fbHpR, fbLpR;
    bool jumpTime = true; // a cleared line starts at its target time, not gliding from zero
    bool wroteSound = false;
    int writtenSinceSet = 0;
    int silentCount = 0;
};

} // namespace ulvex
