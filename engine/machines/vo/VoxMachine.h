#pragma once

#include "engine/machines/BankOscillator.h"
#include "engine/dsp/DspCommon.h"
#include "engine/machines/KnobMachine.h"

#include <array>

namespace ulvex
{

namespace vox
{
enum ConsonantType
{
    kNone = 0,
    kPlosive,
    kFricative,
    kVoiced
};

struct Consonant
{
    const char* name;
    int type;
    float centre, bandwidth, level; // the noise band
    float voicing;
    float f1, f2; // formants a voiced continuant pulls towards
};

extern const std::array<Consonant, 21> kConsonants;

// A two-pole resonator with unity gain at DC.
struct Resonator
{
    float gain = 1.0f, a1 = 0.0f, r2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    void design(float hz, float bandwidth, double sampleRate);
    float process(float x)
    {
        const float y = gain * x + a1 * y1 - r2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace vox

// VO-VOX: a glottal pulse through four formants, with a consonant at the start of each note.
// Knobs: VOC1 VOC2 V-SW VOIC CONS CLEN CVOL TUNE.
class VoVo6 : public KnobMachine
{
public:
    VoVo6() { slots = {102, 28, 127, 0, 0, 0, 64, 64}; }
    void prepare(double rate, int maxBlock) override;
    void noteOn(float hz, float velocity) override;
    void controle(int longueur) override;
    void process(float* out, int n) override;

    // F1 and F2 the knobs ask for.
    static float vowelF1(float voc1) { return 250.0f + 600.0f * knobUnit(voc1); }
    static float vowelF2(float voc2) { return 700.0f + 1800.0f * knobUnit(voc2); }

protected:
    void resetState() override;

private:
    enum Phase
    {
        kVowel,
        kClosure,
        kBurst,
        kConsonantPhase
    };

    void enterVowel();

    BankOsc osc;
    float previousSaw = 0.0f, glottal = 0.0f, glottalCoef = 0.0f;
    std::array<vox::Resonator, 4> formants;
    float f1 = 0.0f, f2 = 0.0f;
    bool formantsStarted = false;
    // the consonant in progress
    int consonant = 0;
    Phase phase = kVowel;
    int samplesLeft = 0;
    float voicing = 0.0f, noiseAmount = 0.0f, noiseGain = 1.0f;
    float nx1 = 0.0f, nx2 = 0.0f, ny1 = 0.0f, ny2 = 0.0f;
    Xorshift32 rng{202374881u}; // never reseeded: each note's breath differs
};

} // namespace ulvex
