/*
 * A linear-attack, exponential decay/release amplitude envelope, advanced one sample per next()
 * call. setSampleRate must precede setTimes and forces the next setTimes to recompute. trigger
 * enters Attack from the current level. At 1 the envelope holds for holdLength samples, or until
 * release() when holdLength is -1, then enters Decay, or Release if markReleaseAfterHold was
 * called. Decay and Release multiply the level every sample and go Idle below 1e-4.
 */
#pragma once

#include <array>

namespace ulvex
{

// Hold lengths in sixteenths; -1 holds until note-off.
inline constexpr std::array<int, 14> kHoldCrans{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 32, 64, -1};

// 0.0005 * 20000^(v/127) seconds: 0.5 ms at 0, 10 s at 127.
float envTimeSeconds(float v);

class AmpEnv
{
public:
    enum State : int
    {
        Idle = 0,
        Attack,
        Hold,
        Decay,
        Release
    };

    void setSampleRate(double rate)
    {
        sampleRate = rate;
        // Invalidates the cache so the next setTimes works out every law for the new rate.
        timesAsked.fill(-1.0);
    }
    void setTimes(float atk, float hold, float dec, float rel, double samplesPerSixteenth);

    // Restart the attack from the current level.
    void trigger()
    {
        // The level is kept, so a retrigger rises from wherever it was. From Hold at 1 it returns
        // to Hold on the next sample and restarts the hold count.
        state = Attack;
        releaseAfterHold = false;
    }
    void release()
    {
        // Ignored when Idle, so a note-off never revives a silent envelope.
        if (state != Idle) state = Release;
    }
    // Cleared again by trigger.
    void markReleaseAfterHold() { releaseAfterHold = true; }
    void setIdle()
    {
        state = Idle;
        level = 0.0f;
    }

    float next()
    {
        switch (state)
        {
        case Idle:
            break;
        case Attack:
            level += attackIncrement;
            if (level >= 1.0f)
            {
                level = 1.0f;
                state = Hold;
                holdCounter = holdLength;
            }
            break;
        case Hold:
            // A hold of -1 never counts down; only release() leaves it.
            if (holdLength >= 0)
            {
                // A hold of n ≥ 1 samples spends exactly n calls in Hold, and 0 behaves like 1.
                if (holdCounter <= 1)
                    state = releaseAfterHold ? Release : Decay;
                else
                    --holdCounter;
            }
            break;
        case Decay:
            decayTowardsSilence(decayInfinite, decayFactor);
            break;
        case Release:
            decayTowardsSilence(releaseInfinite, releaseFactor);
            break;
        }
        return level;
    }

    State getState() const { return state; }
    bool isIdle() const { return state == Idle; }
    bool inAttackOrHold() const { return state == Attack || state == Hold; }
    bool holdIsInfinite() const { return holdLength < 0; }
    int getHoldLength() const { return holdLength; }
    float getLevel() const { return level; }

private:
    std::array<double, 5> timesAsked{-1.0, -1.0, -1.0, -1.0, -1.0}; // what setTimes last worked out
    void decayTowardsSilence(bool infinite, float factor)
    {
        // An infinite time leaves the level unchanged, so a full decay sustains.
        if (!infinite) level *= factor;
        // Below 1e-4 (-80 dB) the envelope snaps to Idle at level 0.
        if (level < 1e-4f) setIdle();
    }

    double sampleRate = 48000.0;
    State state = Idle;
    float level = 0.0f;
    // 1 reaches full level in one sample, as setTimes chooses when the attack is under one sample.
    float attackIncrement = 1.0f;
    int holdLength = 0; // samples, -1 infinite
    int holdCounter = 0;
    float decayFactor = 0.0f, releaseFactor = 0.0f;
    bool decayInfinite = false, releaseInfinite = false;
    bool releaseAfterHold = false;
};

} // namespace ulvex
