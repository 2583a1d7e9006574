#pragma once

#include "engine/Banques.h"
#include "engine/Kit.h"
#include "sequencer/Pattern.h"
#include "sequencer/Sequencer.h"
#include "processor/EtatPublie.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ulvex
{

// All the faceplate may touch of the processor: the published state, the parameters, the
// engine and sequencer it draws, and the questions and operations below. The editor holds this,
// never the processor's own class.
class InterfacePlaque
{
public:
    virtual ~InterfacePlaque() = default;

    EtatPublie vue;

    virtual juce::AudioProcessor& processeur() = 0;
    virtual juce::AudioProcessorValueTreeState& parameters() = 0;
    virtual Kit& getKit() = 0;
    virtual seq::Sequencer& getSequencer() = 0;
    virtual juce::MidiKeyboardState& getKeyboardState() = 0;
    virtual int slotDeParam(const juce::String& id) const = 0;
    virtual int machineChoice(int track) const = 0;
    virtual int outputChoice(int track) const = 0;
    // The tempo the faceplate shows: the host's or Link's, else the song row's, else seq_bpm.
    virtual float tempoAffiche() const = 0;
    // The last note played on a track, or -1.
    virtual int derniereNote(int track) const = 0;

    // What each of the eight knobs moves and shows in the current view.
    virtual juce::String knobParamId(int knob) const = 0;
    virtual juce::String knobLabel(int knob) const = 0;
    virtual bool knobEmpty(int knob) const = 0;
    virtual bool knobIsSelector(int knob) const = 0;
    virtual int knobFreqLaw(int knob) const = 0;
    // value: normalised 0..1 to show, below 0 for the parameter's current value.
    virtual juce::String knobValueText(int knob, float value = -1.0f) const = 0;
    virtual float arpKnobValue(int knob) const = 0;
    // The transposition page's two knobs and the pattern step key.
    virtual float motifKnobValue(int knob) const = 0;
    virtual juce::String motifKnobText(int knob) const = 0;
    virtual void motifPas(int delta) = 0;

    // Arpeggiator, keyboard transposition and live recording.
    virtual bool toggleArp() = 0;
    virtual int transposeAuClavier(int note, bool trackScope) = 0;
    virtual void setLiveRecording(bool on) = 0;
    virtual void markParameterTouched(int track, int cell) = 0;

    // Patterns, chain and song.
    virtual bool patternHasContent(int index) const = 0;
    virtual int waitingPattern() const = 0;
    virtual const seq::Chain& getChain() const = 0;
    virtual int positionChaine() const = 0;
    virtual seq::Song& getSong() = 0;

    // Sample banks.
    virtual dp::BanquePtr banqueDe(int track) const = 0;
    virtual int indexBanque(const juce::String& name) const = 0;
    virtual bool banqueManquante(int track) const = 0;
    virtual const std::vector<dp::BanquePtr>& banques() const = 0;
    virtual const juce::String& requestedBankName(int track) const = 0;
};

} // namespace ulvex
