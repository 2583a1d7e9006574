/*
 * Declares a monophonic voice that reads its knob values from shared atomic cells each block, runs
 * its current machine, and mixes the result into stereo buses. Machines travel as Envoi records,
 * each a machine paired with its index, through the pending, deferred and retired slots. canSwap
 * is true only while all three slots are empty. Note state is kept in MIDI-note units: pitch
 * glides toward targetPitch at glideRate per sample, and deferredCut remembers a note-off that was
 * postponed until the envelope's hold ends.
 */
#pragma once

#include "AmpEnv.h"
#include "AtomicSlot.h"
#include "Machine.h"
#include "Ramp.h"
#include "TrackParams.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace ulvex
{

// One of the six monophonic voices: a machine followed by the fixed voice chain.
class Track
{
public:
    Track() = default;
    ~Track();
    // Copying is deleted because the track owns the raw active pointer, and a copy would share it
    // and free it twice.
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    void bind(const TrackParams& p) { params = p; }

    void prepare(double sampleRate, int blockSize);
    void reset();
    void remiseAZero();
    void coupe();

    void noteOn(int note, float velocity, bool trig, bool filterTrig, bool lfoTrig);
    void noteOff(int note, bool deferIfHolding);
    void coupeReporte();

    // Adds n samples of the track's stereo output into the two buffers.
    void render(float* outL, float* outR, int n);

    void setTempo(float bpm) { tempo = bpm; }
    void setAudioInput(const float* left, const float* right)
    {
        inputL = left;
        inputR = right;
    }
    void setNeighbourPitch(float hz) { neighbourPitch = hz; }

    // Machine exchange. The message thread creates and destroys, the audio thread swaps.
    void installMachine(std::unique_ptr<Machine> m, int index);
    std::unique_ptr<Machine> requestMachine(std::unique_ptr<Machine> m, int index);
    std::unique_ptr<Machine> requestMachineDeferred(std::unique_ptr<Machine> m, int index);
    void beginBlock();
    bool promoteDeferred();
    void collectRetired();
    bool canSwap() const { return pending.isEmpty() && deferred.isEmpty() && retired.isEmpty(); }

    int machineIndex() const { return installedIndex.load(std::memory_order_acquire); }
    // This is null until a machine is installed, and every caller in the voice code checks for
    // that.
    Machine* machine() const { return active ? active->machine.get() : nullptr; }

    int currentNote() const { return note; }
    bool hasNote() const { return noteHeld; }
    float currentPitch() const { return pitch; }
    bool envelopeIdle() const { return env.isIdle(); }
    const AmpEnv& envelope() const { return env; }

    // Counts note-ons that retrigger the envelope, incremented with relaxed ordering.
    std::atomic<int> triggerCount{0};

private:
    struct Envoi
    {
        std::unique_ptr<Machine> machine;
        int index = 0;
    };

    void swapIn(Envoi* next);
    void readCells();
    float samplesPerSixteenth() const;

    TrackParams params;
    std::array<float, kNumCells> cells{};
    // This value stands in while the level cell has no source.
    float lev = kLevFallback;

    Envoi* active = nullptr; // owned; audio thread only once audio runs
    AtomicSlot<Envoi> pending, deferred, retired;
    std::atomic<int> installedIndex{0};

    double sampleRate = 0.0;
    int maxBlock = 0;
    float tempo = 120.0f;
    const float* inputL = nullptr;
    const float* inputR = nullptr;
    float neighbourPitch = 0.0f;

    AmpEnv env;
    Ramp volRamp, levRamp, panLRamp, panRRamp;

    int note = -1;
    bool noteHeld = false;
    // The values are in note numbers, not Hz. glideRate is in notes per sample.
    float pitch = 60.0f, targetPitch = 60.0f, glideRate = 0.0f;
    float velocityGain = 1.0f;
    bool deferredCut = false;

    // Scratch buffers for the machine's output and for a silent effect input, sized to maxBlock by
    // prepare.
    std::vector<float> bufL, bufR, fxL, fxR;
};

} // namespace ulvex
