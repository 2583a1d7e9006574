#pragma once

#include "engine/dsp/SvfVoies.h"

#include <limits>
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

    // Adds the echoes to l and r in place and writes the new input into the lines.
    void processBlock(float* l, float* r, int n);

    // Advances the write position and time smoothing without touching the lines.
    void advance(int n);
    bool holdsSound() const { return silentCount < lineLength; }
    // Nothing is sent and nothing rings: processing would only write zeros.
    bool idle() const { return send == 0.0f && !holdsSound(); }
    int length() const { return lineLength; }

private:
    double sampleRate = 48000.0;
    std::vector<float> line; // left and right side by side, one pair per sample
    int lineLength = 0;
    int writePos = 0;
    double time = 1.0, target = 1.0, smoothing = 0.0;
    float send = 0.0f, feedback = 0.0f;
    bool pingPong = false;
    bool flush = false;
    SvfCoeffs hpCoeffs, lpCoeffs;
    float coeffsBas = -1.0f, coeffsLargeur = -1.0f; // the knobs the coefficients were made for
    float dtimVu = std::numeric_limits<float>::quiet_NaN(), bpmVu = 0.0f; // and the target time
    bool filtresRinces = false; // the feedback filters hold nothing below the flush threshold
    SvfStage fbHpL, fbLpL, fbHpR, fbLpR;
    bool jumpTime = true; // a cleared line starts at its target time, not gliding from zero
    bool wroteSound = false;
    int writtenSinceSet = 0;
    int silentCount = 0;
};

} // namespace ulvex
