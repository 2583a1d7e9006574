#include "Delay.h"

namespace ulvex
{

double Delay::timeSamples(float dtim, float bpm, double sampleRate)
{
    const double beat = bpm < 30.0f ? 2.0 : 60.0 / std::min(bpm, 300.0f);
    return std::clamp(dtim, 0.0f, 127.0f) / 64.0 * beat * sampleRate;
}

void Delay::prepare(double rate)
{
    sampleRate = rate;
    lineLength = (int)(4.5 * rate) + 4;
    lineL.assign((size_t)lineLength, 0.0f);
    lineR.assign((size_t)lineLength, 0.0f);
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

    send = std::abs(s.dsnd) / 64.0f;
    pingPong = s.dsnd > 0.0f;
    target = std::clamp(timeSamples(s.dtim, s.bpm, sampleRate), 1.0, (double)lineLength - 4.0);
    feedback = std::clamp(s.dfb, 0.0f, 127.0f) / 64.0f;
    if (jumpTime)
    {
        time = target;
        jumpTime = false;
    }

    const double hpHz = s.dbas <= 0.0f ? 20.0 : 20.0 * std::exp2(s.dbas / 8.0);
    const double lpHz = hpHz * (s.dwid <= 0.0f ? 1.0 : std::exp2(s.dwid / 8.0));
    hpCoeffs = svfCoeffs(svfGain(hpHz, sampleRate), 1.414f);
    lpCoeffs = svfCoeffs(svfGain(lpHz, sampleRate), 1.414f);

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
    time = target + (time - target) * std::pow(1.0 - smoothing, (double)n);
    if (time < 1.0) time = 1.0;
}

} // namespace ulvex
