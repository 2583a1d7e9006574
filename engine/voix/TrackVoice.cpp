/*
 * Manages a track's voice state. prepare sizes buffers and ramps for the sample rate, then starts
 * the gains where the knobs stand. remiseAZero clears the envelope, filters, locks, LFOs and note.
 * coupe also drops a sounding delay tail and gives the machine its knob values again. noteOn moves
 * time on, sets up the pitch or a portamento glide, retriggers what is asked and derives every
 * value before the machine hears the note. noteOff either releases the note or, while a hold is
 * running, marks a deferred cut that coupeReporte finishes once derive sees the hold has ended.
 */
#include "engine/dsp/DspCommon.h"
#include "engine/voix/Track.h"

#include <cmath>

namespace ulvex
{

void Track::prepare(double rate, int blockSize)
{
    // A rate that is not positive falls back to 48000.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    maxBlock = std::max(1, blockSize);
    for (auto* b : {&bufL, &bufR, &fxL, &fxR})
        b->assign((size_t)maxBlock, 0.0f);
    // The ramps last 20 ms, for example 960 samples at 48000.
    const int rampLength = (int)std::floor(0.02 * sampleRate);
    for (auto* r : {&volRamp, &levRamp, &panLRamp, &panRRamp})
        r->length = rampLength;
    env.setSampleRate(sampleRate);
    eq.prepare(sampleRate);
    // NaN never compares equal, so the next derive computes the EQ frequency again.
    eqfVu = std::numeric_limits<float>::quiet_NaN(); // its frequency depends on the rate
    srrVu = std::numeric_limits<float>::quiet_NaN(); // and so does the reducer's step
    for (auto& r : reprises)
        r.prepare(sampleRate);
    filterL.setSampleRate(sampleRate);
    filterR.setSampleRate(sampleRate);
    delay.prepare(sampleRate);
    if (auto* m = machine()) m->prepare(sampleRate, maxBlock);
    // The gains start where the knobs stand, so the first note does not fade in.
    readParams();
    cells = knobs;
    setRampTargets();
    // Only the pan ramps jump here, because remiseAZero jumps the volume and level ramps.
    panLRamp.jumpToTarget();
    panRRamp.jumpToTarget();
    remiseAZero();
    delay.clear();
}

void Track::reset()
{
    remiseAZero();
    delay.clear();
}

void Track::remiseAZero()
{
    env.setIdle();
    filterL.reset();
    filterR.reset();
    eqL.reset();
    eqR.reset();
    for (auto& r : reprises)
        r.reset();
    reducerL.reset();
    reducerR.reset();
    for (auto& l : lfos)
        l.reset();
    locks = {};
    verrousActifs = verrousGlissants = 0;
    if (auto* m = machine()) m->reset();
    note = -1;
    noteHeld = false;
    deferredCut = false;
    glideRate = 0.0f;
    velocityGain = 1.0f;
    volRamp.jumpToTarget();
    levRamp.jumpToTarget();
    // The sentinel differs from any real pitch, so the next pitch is always sent.
    pitchEnvoye = -1.0e6f;
    aRecalculer = true;
}

void Track::coupe()
{
    remiseAZero();
    // The delay is cleared only when it still holds sound.
    if (delay.holdsSound()) delay.clear();
    if (auto* m = machine())
    {
        // The knobs are read again so the machine gets unlocked values, because remiseAZero has
        // just cleared the locks.
        readParams();
        for (int k = 0; k < 8; ++k)
            m->setParam(k, knobs[(size_t)k]);
    }
}

float Track::samplesPerSixteenth() const
{
    // A tempo of 1 or less is treated as 120 bpm. At 48000 Hz that gives 6000 samples per
    // sixteenth.
    return (float)(tempo <= 1.0f ? sampleRate * 60.0 / 480.0 : sampleRate * 60.0 / (4.0 * tempo));
}

void Track::noteOn(int newNote, float velocity, bool trig, bool filterTrig, bool lfoTrig)
{
    Machine* m = machine();
    if (m == nullptr) return;
    avanceLeTemps();
    if (trig)
    {
        note = newNote;
        deferredCut = false;
        velocityGain = std::clamp(velocity, 0.0f, 1.0f);
    }
    // The note maps to 0–1, so note 64 gives about 0.504.
    keySource = (float)std::clamp(newNote, 0, 127) / 127.0f;
    targetPitch = (float)newNote;

    const float port = params.port ? params.port->load(std::memory_order_relaxed) : 0.0f;
    // The glide needs a portamento above zero and a note played since the last reset. Otherwise
    // the pitch jumps straight to the target.
    if (port > 0.0f && noteHeld)
    {
        const double t = envTimeSeconds(std::min(port, 127.0f));
        // The rate is in semitones per sample. At least one sample is used, so a zero time cannot
        // divide by zero.
        glideRate = (float)((targetPitch - pitch) / std::max(1.0, t * sampleRate));
    }
    else
    {
        pitch = targetPitch;
        glideRate = 0.0f;
    }
    noteHeld = true;

    if (lfoTrig)
        for (auto& l : lfos)
            l.trig();
    if (filterTrig)
    {
        filterL.trig();
        filterR.trig();
    }
    aRecalculer = true;
    // Without a trigger, the pitch, LFOs and filters update but the envelope and machine note do
    // not restart.
    if (!trig)
    {
        derive();
        return;
    }
    triggerCount.fetch_add(1, std::memory_order_relaxed);
    // A voice that was silent jumps its gains to their targets. A sounding one fades the restart
    // through the reprises instead.
    const bool etaitMuette = env.isIdle();
    env.trigger();
    m->setMidiNote(newNote);
    // The machine hears the note's knob values, locks and modulation before the note itself.
    derive();
    if (etaitMuette)
        poseLesGainsSiMuet(true);
    else
    {
        for (auto& r : reprises)
            r.demande();
        m->repriseSonore();
    }
    m->noteOn(noteToHz(pitch + pitchOffset), velocityGain);
    pitchEnvoye = pitch + pitchOffset;
}

void Track::noteOff(int offNote, bool deferIfHolding)
{
    // A note-off for any note other than the current one is ignored.
    if (offNote != note) return;
    // The cut waits only while an attack or hold is running and the hold is infinite or has a
    // length.
    if (!env.isIdle() && deferIfHolding && env.inAttackOrHold() &&
        (env.holdIsInfinite() || env.getHoldLength() > 0))
    {
        env.markReleaseAfterHold();
        deferredCut = true;
        return;
    }
    env.release();
    note = -1;
    aRecalculer = true;
    if (auto* m = machine()) m->noteOff();
}

void Track::coupeReporte()
{
    if (!deferredCut) return;
    deferredCut = false;
    note = -1;
    if (auto* m = machine()) m->noteOff();
}

} // namespace ulvex
