#pragma once

#include "engine/machines/vo/VoRomMachine.h"

#include <array>
#include <vector>

namespace ulvex
{

// VO-ROBO: a VO-ROM (detune 25, no vowel sequence) through a ring, tube or sample-and-hold
// robot. Knobs: VOWL MODE GRIT VOIC RTYP RBO CHOR TUNE.
class VoRobo : public KnobMachine
{
public:
    // Which inner knob each outer knob drives (-1: none), and where RTYP and RBO sit.
    struct Layout
    {
        std::array<int, 8> inner;
        int rtyp, rbo;
    };

    VoRobo();
    void prepare(double rate, int maxBlock) override;
    void setParam(int slot, float value) override;
    void noteOn(float hz, float velocity) override;
    void noteOff() override;
    void setPitch(float hz) override;
    bool isActive() const override { return inner.isActive(); }
    void setTempo(float bpm) override { inner.setTempo(bpm); }
    void setAudioInput(const float* l, const float* r) override
    {
        inputL = l;
        inputR = r;
    }
    bool consommeSource() const override { return inner.consommeSource(); }
    void controle(int longueur) override { inner.controle(longueur); }
    void process(float* out, int n) override;

protected:
    explicit VoRobo(const Layout& layout);
    void resetState() override;

    VoRom inner;

private:
    void fixInnerKnobs();

    Layout layout;
    const float* inputL = nullptr;
    const float* inputR = nullptr;
    std::vector<float> buffer, comb;
    int combIndex = 0;
    float ringRe = 1.0f, ringIm = 0.0f, ringRotRe = 1.0f, ringRotIm = 0.0f;
    static constexpr int kRingPasNormalise = 32;
    int ringPas = 0;
    double holdPhase = 0.0;
    float held = 0.0f;
};

// The semitones of a VO-CHORD chord (index into the 16 chords, OFF first) in the given inversion,
// ascending; returns how many notes (0 for OFF).
int chordSemitones(int chord, int inversion, std::array<int, 4>& semitones);

// VO-CHORD: a VO-ROBO whose voices play a chord. Knobs: VOWL MODE CHRD INVR RTYP RBO CHOR TUNE.
class VoChord : public VoRobo
{
public:
    VoChord();
    void setParam(int slot, float value) override;

protected:
    void resetState() override;

private:
    void fixInnerKnobsForChord();

    int chord = -1, inversion = -1;
};

} // namespace ulvex
