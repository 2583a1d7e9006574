#pragma once

#include "engine/machines/BankOscillator.h"
#include "engine/machines/KnobMachine.h"
#include "engine/machines/vo/VocalFilters.h"
#include "engine/machines/vo/VocalTables.h"

#include <array>
#include <vector>

namespace ulvex
{

// VO-ROM: a vowel engine with six modes (wavetable, formant-filtered chorus, robot, formant-wave
// grains, vowel sequencer, vocoder). Knobs: VOWL MODE GRIT VOIC DETN CHOR VSEQ TUNE.
class VoRom : public KnobMachine
{
public:
    enum Mode
    {
        kTabl = 0,
        kChor,
        kRobo,
        kForm,
        kWseq,
        kVoco
    };
    static constexpr int kMaxVoices = 4;
    static constexpr int kVocoderBands = 20;

    VoRom();
    void prepare(double rate, int maxBlock) override;
    void noteOn(float hz, float velocity) override;
    void setTempo(float bpm) override { tempo = bpm > 1.0f ? bpm : 120.0f; }
    void setAudioInput(const float* l, const float* r) override
    {
        inputL = l;
        inputR = r;
    }
    bool consommeSource() const override { return mode() == kVoco; }
    void controle(int longueur) override;
    void process(float* out, int n) override;

    // Voice ratios of a chord (at most four); count 0 goes back to the VOIC knob.
    void setChord(const std::array<float, kMaxVoices>& ratios, int count);

    int mode() const;
    // The vowel position being played, 0 (U) .. 4 (I).
    float vowelPosition() const { return position; }

protected:
    void resetState() override;

private:
    struct Grain
    {
        float re = 0.0f, im = 0.0f, rotRe = 1.0f, rotIm = 0.0f, amp = 0.0f;
    };

    int voiceCount() const;
    float targetPosition() const;
    void setupVoices(int count, float f, int n);
    void followPosition(float target, int n);
    int bandFor(int count, int n) const;
    void renderTable(float* y, int n, int count);
    void renderFiltered(float* y, int n, int count, bool robot, float f);
    void renderGrains(float* y, int n, int count, float f);
    void renderSequence(float* y, int n, int count);
    void renderVocoder(float* y, int n, int count);
    void relanceFof(int voice);
    void crush(float* y, int n);
    void chorus(float* y, int n);

    float tempo = 120.0f;
    int band = 0; // the wavetable band for this control block
    std::array<float, 16> bandAims{}, bandCentres{};
    const float* inputL = nullptr;
    const float* inputR = nullptr;
    std::array<float, kMaxVoices> chordRatios{1.0f, 1.0f, 1.0f, 1.0f};
    int chordCount = 0;

    std::array<BankOsc, kMaxVoices> voices;
    std::array<BankOsc, kMaxVoices * 2> extra; // the vocoder's fifth and octave carriers
    float vowelCoef = 0.0f;
    float position = 0.0f;
    bool jumpPosition = true;
    int sequencePosition = -1;

    // TABL's crushed path
    float lowpass6k = 0.0f;
    // CHOR / ROBO
    vorom::BandPassBank<16> bands;
    std::array<float, 16> weights{}, bandOut{};
    // FORM
    std::array<std::array<Grain, 5>, kMaxVoices> grains{};
    // WSEQ
    int sixteenthCount = 0, stepCounter = 0;
    float wseqFrom = 0.0f, wseqTo = 0.0f, wseqFade = 1.0f;
    // VOCO
    vorom::BandPassBank<kVocoderBands> analysis, synthesis;
    std::array<float, kVocoderBands> envelopes{}, analysisOut{}, synthesisOut{};
    // Outside the knob's range, so the first vocoder block always designs its bands.
    static constexpr float kUndesigned = -100.0f;
    float vocoderShift = kUndesigned, followCoef = 0.0f;
    // crusher and chorus
    double holdPhase = 0.0;
    float held = 0.0f;
    std::vector<float> chorusLine;
    int chorusWrite = 0;
    float lfo1Re = 1.0f, lfo1Im = 0.0f, lfo2Re = 1.0f, lfo2Im = 0.0f;
    float rot1Re = 1.0f, rot1Im = 0.0f, rot2Re = 1.0f, rot2Im = 0.0f;
    // The chorus's rotations go back to the unit circle on their own count of samples, never where
    // a host's block happens to end.
    static constexpr int kChorusPasNormalise = 32;
    int chorusPas = 0;
    std::vector<float> work; // one block of the mode's output
};

} // namespace ulvex
