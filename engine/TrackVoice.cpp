/*
 * Runs a track's voice. prepare sizes the buffers and ramps, and note handling tracks the held
 * note, glide and envelope trigger. render reads the knob cells, passes them to the machine, and
 * mixes the machine's block through envelope, velocity, volume, level and pan into the output
 * buses. A note-off arriving during attack or hold can be postponed: the envelope is marked to
 * release after its hold, and render delivers the cut through coupeReporte once that stage ends.
 */
#include "DspCommon.h"
#include "Track.h"

#include <cmath>

namespace ulvex
{

void Track::prepare(double rate, int blockSize)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    maxBlock = std::max(1, blockSize);
    for (auto* b : {&bufL, &bufR, &fxL, &fxR})
        b->assign((size_t)maxBlock, 0.0f);
    // Ramps last 20 ms, which is 960 samples at 48 kHz.
    const int rampLength = (int)std::floor(0.02 * sampleRate);
    for (auto* r : {&volRamp, &levRamp, &panLRamp, &panRRamp})
        r->length = rampLength;
    env.setSampleRate(sampleRate);
    if (auto* m = machine())
        m->prepare(sampleRate, maxBlock);
    // The reset comes after the machine's prepare, so the machine also ends up reset.
    remiseAZero();
}

void Track::reset() { remiseAZero(); }

void Track::remiseAZero()
{
    env.setIdle();
    if (auto* m = machine())
        m->reset();
    note = -1;
    noteHeld = false;
    deferredCut = false;
    glideRate = 0.0f;
    velocityGain = 1.0f;
    // Volume and level jump to their targets, while the pan ramps keep gliding from where they
    // were.
    volRamp.jumpToTarget();
    levRamp.jumpToTarget();
}

void Track::coupe()
{
    remiseAZero();
    if (auto* m = machine())
    {
        // The current knob values are pushed at once, so the machine's parameters are right before
        // the next render.
        readCells();
        for (int k = 0; k < 8; ++k)
            m->setParam(k, cells[(size_t)k]);
    }
}

void Track::readCells()
{
    for (int c = 0; c < kNumCells; ++c)
    {
        auto* raw = params.cells[(size_t)c];
        // A cell with no source reads its fallback, so a partly bound track still renders.
        cells[(size_t)c] = raw ? raw->load(std::memory_order_relaxed) : cellFallback(c);
    }
    lev = params.lev ? params.lev->load(std::memory_order_relaxed) : kLevFallback;
}

float Track::samplesPerSixteenth() const
{
    // At 120 bpm and 48 kHz this is 48000 * 60 / 480 = 6000 samples. A tempo of 1 or less is
    // treated as 120 bpm.
    return (float)(tempo <= 1.0f ? sampleRate * 60.0 / 480.0 : sampleRate * 60.0 / (4.0 * tempo));
}

void Track::noteOn(int newNote, float velocity, bool trig, bool, bool)
{
    Machine* m = machine();
    if (m == nullptr)
        return;
    // Without trig, the call is legato: the note, velocity and envelope stay as they are, and only
    // the pitch target moves.
    if (trig)
    {
        note = newNote;
        deferredCut = false;
        velocityGain = std::clamp(velocity, 0.0f, 1.0f);
    }
    targetPitch = (float)newNote;

    const float port = params.port ? params.port->load(std::memory_order_relaxed) : 0.0f;
    if (port > 0.0f && noteHeld)
    {
        const double t = envTimeSeconds(std::min(port, 127.0f));
        // A move from 60 to 72 over 0.1 s at 48 kHz gives 12/4800, or 0.0025 notes per sample.
        // render applies it once per block, multiplied by n.
        glideRate = (float)((targetPitch - pitch) / std::max(1.0, t * sampleRate));
    }
    else
    {
        pitch = targetPitch;
        glideRate = 0.0f;
    }
    noteHeld = true;

    if (!trig)
    {
        m->setPitch(noteToHz(pitch));
        return;
    }
    triggerCount.fetch_add(1, std::memory_order_relaxed);
    env.trigger();
    m->setMidiNote(newNote);
    m->noteOn(noteToHz(pitch), velocityGain);
}

void Track::noteOff(int offNote, bool deferIfHolding)
{
    // A note-off for any note other than the current one is ignored, so a released older note
    // cannot cut a newer one.
    if (offNote != note)
        return;
    Machine* m = machine();
    // The cut is postponed only when a deferral is asked for, the envelope is still in attack or
    // hold, and that hold is infinite or has a length.
    if (!env.isIdle() && deferIfHolding && env.inAttackOrHold() && (env.holdIsInfinite() || env.getHoldLength() > 0))
    {
        env.markReleaseAfterHold();
        deferredCut = true;
        return;
    }
    env.release();
    note = -1;
    if (m)
        m->noteOff();
}

void Track::coupeReporte()
{
    if (!deferredCut)
        return;
    deferredCut = false;
    note = -1;
    if (auto* m = machine())
        m->noteOff();
}

void Track::render(float* outL, float* outR, int n)
{
    Machine* m = machine();
    // Blocks longer than the prepared size are skipped entirely, leaving the outputs untouched.
    if (n <= 0 || m == nullptr || n > maxBlock)
        return;

    readCells();
    for (int k = 0; k < 8; ++k)
        m->setParam(k, cells[(size_t)k]);
    m->setNeighbourPitch(neighbourPitch);
    m->setTempo(tempo);
    m->setAudioInput(inputL, inputR);

    // Envelope times are measured in sixteenths at the current tempo.
    env.setTimes(cells[kCellAtk], cells[kCellHold], cells[kCellDec], cells[kCellRel], samplesPerSixteenth());
    m->setHeld(env.inAttackOrHold());
    // A postponed cut is delivered in the first block after the envelope leaves attack and hold.
    if (deferredCut && !env.inAttackOrHold())
        coupeReporte();

    // Gains are squared. A knob at 100 gives 1.0, and 127 gives about 1.61.
    const float vol = std::clamp(cells[kCellVol], 0.0f, 127.0f) * 0.01f;
    const float level = std::clamp(lev, 0.0f, 127.0f) * 0.01f;
    // The pan cell, -64..63, maps to a quarter turn for an equal-power law. Centre 0 gives an
    // angle of about 0.792 rad, so left is about 0.703 and right about 0.711.
    const float theta = std::clamp(cells[kCellPan] + 64.0f, 0.0f, 127.0f) / 127.0f * 1.5707963f;
    volRamp.setTarget(vol * vol);
    levRamp.setTarget(level * level);
    panLRamp.setTarget(std::cos(theta));
    panRRamp.setTarget(std::sin(theta));

    if (glideRate != 0.0f)
    {
        pitch += glideRate * (float)n;
        if ((glideRate > 0.0f && pitch >= targetPitch) || (glideRate < 0.0f && pitch <= targetPitch))
        {
            pitch = targetPitch;
            glideRate = 0.0f;
        }
        // The pitch steps once per block, not per sample.
        m->setPitch(noteToHz(pitch));
    }

    if (env.isIdle())
    {
        // The ramps still advance while the envelope is idle, so they reach their targets on time,
        // and the machine is not run.
        for (auto* r : {&volRamp, &levRamp, &panLRamp, &panRRamp})
            r->advance(n);
        return;
    }

    float* l = bufL.data();
    float* r = bufR.data();
    float gainL = 1.0f, gainR = 1.0f;
    bool stereo = true;
    if (m->isEffect())
    {
        // Without an input the effect processes silence.
        if (!inputL || !inputR)
        {
            std::fill(fxL.begin(), fxL.begin() + n, 0.0f);
            std::fill(fxR.begin(), fxR.begin() + n, 0.0f);
        }
        // When either input pointer is missing, both channels read the zeroed scratch buffers.
        m->processEffect(inputL ? inputL : fxL.data(), inputR ? inputR : fxR.data(), l, r, n);
        // This multiplies back the roughly 0.707 that the centre pan applies.
        gainL = gainR = 1.4142135f; // unity at centre for effects
    }
    else if (m->isStereo())
    {
        std::fill(l, l + n, 0.0f);
        std::fill(r, r + n, 0.0f);
        m->processStereo(l, r, n);
    }
    else
    {
        std::fill(l, l + n, 0.0f);
        m->process(l, n);
        // The mono machine's left buffer feeds both channels in the mix loop.
        stereo = false;
    }

    for (int i = 0; i < n; ++i)
    {
        // Envelope, velocity and volume advance one step per sample, so the ramps stay aligned
        // with the audio.
        const float g = env.next() * velocityGain * volRamp.next();
        const float sl = l[i] * g;
        const float sr = (stereo ? r[i] : l[i]) * g;
        const float lv = levRamp.next();
        outL[i] += sl * panLRamp.next() * gainL * lv;
        outR[i] += sr * panRRamp.next() * gainR * lv;
    }
}

} // namespace ulvex
