#pragma once

#include "engine/machines/Banques.h"
#include "engine/machines/fx/FxMachines.h"
#include "engine/machines/KnobMachine.h"

namespace ulvex
{

// DP-DRUMS: one-shot samples chosen by the note, with start point, retrigger, pitch, and an
// insert stage after pan (a small reverb and a gate).
class DpBbox : public KnobMachine
{
public:
    void setBanque(std::shared_ptr<const dp::Banque> bank) override { banque = std::move(bank); }
    void prepare(double rate, int maxBlock) override;
    void setMidiNote(int note) override;
    void noteOn(float hz, float velocity) override;
    void setPitch(float) override {}
    void process(float* out, int n) override;
    bool aUnInsert() const override { return slots[2] > 0.0f || slots[6] > 0.0f || ringing; }
    bool insertSonne() const override { return ringing; }
    void processInsert(float* left, float* right, int n) override;

    // The name of the sound a note plays, "+n"/"-n" marking the octave group.
    static juce::String nomDuSon(int note, const dp::Banque* bank);

protected:
    void resetState() override;

private:
    dp::BanquePtr banque;
    int soundIndex = 0, group = 0;
    bool playing = false;
    double position = 0.0, startPoint = 0.0;
    double retrigTimer = 0.0;
    int retrigLeft = 0; // -1 unlimited
    fx::Fdn4 reverb;
    bool ringing = false;
    // Samples since the reverb last read or took in anything audible, counted one by one so the
    // tail ends at the same sample whatever stretch a host's block gives a call.
    int pasMuets = 0;
    double gateTime = 0.0;
    float gateGain = 1.0f;
};

} // namespace ulvex
