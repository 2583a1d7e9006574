/*
 * Stereo delay with a gliding delay time, ping-pong sending and a band-limited feedback path.
 * prepare sizes both lines and clears them. setBlock, at each control point, sets send, target
 * time, feedback and filter coefficients. processBlock renders in place, adding the tap to the
 * input, and advance moves the head and glide without audio. setBlock also counts how long the
 * line has received only zeros, capped at its length.
 */
#include "Delay.h"

namespace ulvex
{

double Delay::timeSamples(float dtim, float bpm, double sampleRate)
{
    // Below 30 BPM a beat is 2 s and above 300 BPM it stays 0.2 s; dtim 64 is one beat, so 120 BPM
    // at 48 kHz gives 64/64 * 0.5 * 48000 = 24000 samples.
    const double beat = bpm < 30.0f ? 2.0 : 60.0 / std::min(bpm, 300.0f);
    return std::clamp(dtim, 0.0f, 127.0f) / 64.0 * beat * sampleRate;
}

void Delay::prepare(double rate)
{
    sampleRate = rate;
    // The -1 values make the first setBlock recompute coefficients unless the knobs are exactly
    // -1.
    coeffsBas = coeffsLargeur = -1.0f;
    // The longest time, 127/64 * 2 s ≈ 3.97 s, fits in 4.5 s.
    lineLength = (int)(4.5 * rate) + 4;
    lineL.assign((size_t)lineLength, 0.0f);
    lineR.assign((size_t)lineLength, 0.0f);
    // One-pole glide coefficient with a 0.15 s time constant.
    smoothing = 1.0 - std::exp(-1.0 / (0.15 * rate));
    clear();
}

void Delay::clear()
{
    std::fill(lineL.begin(), lineL.end(), 0.0f);
    std::fill(lineR.begin(), lineR.end(), 0.0f);
    writePos = 0;
    for (auto* s : {&fbHpL, &fbLpL, &fbHpR, &fbLpR})
        s->reset();
    wroteSound = false;
    writtenSinceSet = 0;
    silentCount = lineLength;
    // The next setBlock jumps straight to its target instead of gliding from the old time.
    jumpTime = true;
}

void Delay::setBlock(const Settings& s)
{
    if (wroteSound)
        silentCount = 0;
    else
        silentCount = std::min(lineLength, silentCount + writtenSinceSet);
    wroteSound = false;
    writtenSinceSet = 0;

    // A positive dsnd chooses ping-pong; a magnitude of 64 is unity send.
    send = std::abs(s.dsnd) / 64.0f;
    pingPong = s.dsnd > 0.0f;
    target = std::clamp(timeSamples(s.dtim, s.bpm, sampleRate), 1.0, (double)lineLength - 4.0);
    feedback = std::clamp(s.dfb, 0.0f, 127.0f) / 64.0f;
    if (jumpTime)
    {
        time = target;
        jumpTime = false;
    }

    if (s.dbas != coeffsBas || s.dwid != coeffsLargeur)
    {
        // Worked out again only when the knobs move: control points come every few samples.
        coeffsBas = s.dbas;
        coeffsLargeur = s.dwid;
        const double hpHz = s.dbas <= 0.0f ? 20.0 : 20.0 * std::exp2(s.dbas / 8.0);
        // A dbas of 0 or below gives 20 Hz, and each 8 above doubles it (16 gives 80 Hz); the
        // low-pass sits dwid/8 octaves above the high-pass.
        const double lpHz = hpHz * (s.dwid <= 0.0f ? 1.0 : std::exp2(s.dwid / 8.0));
        hpCoeffs = svfCoeffs(svfGain(hpHz, sampleRate), 1.414f);
        lpCoeffs = svfCoeffs(svfGain(lpHz, sampleRate), 1.414f);
    }

    // With the envelope idle and feedback under unity, tiny filter states and writes snap to zero,
    // so the tail reaches exact silence.
    flush = s.envelopeIdle && feedback < 1.0f;
    if (flush)
        for (auto* st : {&fbHpL, &fbLpL, &fbHpR, &fbLpR})
        {
            if (std::abs(st->ic1) < 1e-15f) st->ic1 = 0.0f;
            if (std::abs(st->ic2) < 1e-15f) st->ic2 = 0.0f;
        }
}

void Delay::advance(int n)
{
    if (lineLength <= 0) return;
    writePos = (int)((writePos + (long)n) % lineLength);
    writtenSinceSet += n;
    if (time != target) time = target + (time - target) * std::pow(1.0 - smoothing, (double)n);
    if (time < 1.0) time = 1.0;
}

void Delay::processBlock(float* l, float* r, int n)
{
    float* lineLeft = lineL.data();
    float* lineRight = lineR.data();
    const int length = lineLength;
    const float fb = feedback, sendGain = send;
    const bool ping = pingPong, flushing = flush;
    const SvfCoeffs hc = hpCoeffs, lc = lpCoeffs;
    SvfStage hl = fbHpL, ll = fbLpL, hr = fbHpR, lr = fbLpR;
    int w = writePos;
    double t = time;
    const double goal = target, glide = smoothing;
    bool wrote = false;

    auto limit = [&](float v)
    {
        // Soft-clips only above magnitude 1, which bounds what feedback can build up in the line.
        if (std::abs(v) > 1.0f) v = std::tanh(v);
        if (flushing && std::abs(v) < 1e-15f) v = 0.0f;
        wrote = wrote || v != 0.0f;
        return v;
    };

    for (int k = 0; k < n; ++k)
    {
        if (t != goal)
        {
            t += (goal - t) * glide;
            if (std::abs(goal - t) < 1e-6) t = goal;
            if (t < 1.0) t = 1.0;
        }
        // Read point t samples behind the write head, wrapped into the line and linearly
        // interpolated.
        double pos = (double)w - t;
        if (pos < 0.0) pos += length;
        const int i = (int)pos;
        const float frac = (float)(pos - i);
        const int j = i + 1 >= length ? 0 : i + 1;
        const float tapL = lineLeft[i] + frac * (lineLeft[j] - lineLeft[i]);
        const float tapR = lineRight[i] + frac * (lineRight[j] - lineRight[i]);
        float fbL = 0.0f, fbR = 0.0f;
        if (fb > 0.0f)
        {
            float high, unused;
            hl.process(tapL, hc, high);
            fbL = ll.process(high, lc, unused) * fb;
            hr.process(tapR, hc, high);
            fbR = lr.process(high, lc, unused) * fb;
        }
        const float inL = l[k], inR = r[k];
        float wl, wr;
        if (ping)
        {
            // Feedback crosses sides while the input sum enters on the right at -3 dB, so echoes
            // alternate.
            wl = fbR;
            wr = (inL + inR) * sendGain * 0.70710677f + fbL;
        }
        else
        {
            wl = sendGain * inL + fbL;
            wr = sendGain * inR + fbR;
        }
        lineLeft[w] = limit(wl);
        lineRight[w] = limit(wr);
        if (++w >= length) w = 0;
        // Output is dry plus tap, unscaled; send only sets what enters the line.
        l[k] = inL + tapL;
        r[k] = inR + tapR;
    }

    fbHpL = hl;
    fbLpL = ll;
    fbHpR = hr;
    fbLpR = lr;
    writePos = w;
    time = t;
    writtenSinceSet += n;
    wroteSound = wroteSound || wrote;
}

} // namespace ulvex
