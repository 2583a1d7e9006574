#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

namespace ulvex
{

namespace dp
{
struct Banque;
}

// The sound source (or effect) at the head of a track. Created and prepared on the
// message thread, then driven only by the audio thread until it is retired.
class Machine
{
public:
    virtual ~Machine() = default;

    virtual void prepare(double sampleRate, int maxBlock) = 0;
    virtual void reset() = 0;
    // slot 0..7, value in knob units 0..127
    virtual void setParam(int slot, float value) = 0;
    virtual void noteOn(float freqHz, float velocity) = 0;
    // A control point, `longueur` samples before the next: glides and per-block values are set
    // here, so that process() gives the same samples however the block is cut.
    virtual void controle(int longueur) { (void)longueur; }
    virtual void setMidiNote(int) {}
    // The next noteOn restarts a voice that is sounding: a machine whose output the track cannot
    // declick on its first sample (an oversampled one) fades the restart's jump itself.
    virtual void repriseSonore() {}
    virtual void setBanque(std::shared_ptr<const dp::Banque>) {}
    virtual void setHeld(bool) {}
    virtual void setNeighbourPitch(float) {}
    virtual void setTempo(float) {}
    virtual void setAudioInput(const float*, const float*) {}
    virtual bool consommeSource() const { return false; }
    virtual bool isEffect() const { return false; }
    virtual void processEffect(const float*, const float*, float* outL, float* outR, int n)
    {
        std::fill(outL, outL + n, 0.0f);
        std::fill(outR, outR + n, 0.0f);
    }
    virtual bool isStereo() const { return false; }
    virtual void processStereo(float* left, float* right, int n)
    {
        process(left, n);
        std::memcpy(right, left, sizeof(float) * (size_t)std::max(0, n));
    }
    virtual bool aUnInsert() const { return false; }
    virtual bool insertSonne() const { return false; }
    virtual void processInsert(float*, float*, int) {}
    virtual void noteOff() = 0;
    // New pitch without retrigger (glide, legato, modulation).
    virtual void setPitch(float freqHz) = 0;
    // Adds n mono samples into out; the track zeroes it first.
    virtual void process(float* out, int n) = 0;
    virtual bool isActive() const = 0;
    // Everything the control points give it while its track sleeps (knobs, tempo, pitch, glides)
    // it takes again from the next note before playing a sample: the sleeping track need not give
    // them.
    virtual bool repartDeLaNote() const { return false; }
};

} // namespace ulvex
