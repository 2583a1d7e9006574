#pragma once

#include "engine/machines/Banques.h"
#include "engine/kit/Kit.h"
#include "sequencer/Pattern.h"
#include "sequencer/Sequencer.h"
#include "processor/EtatPublie.h"
#include "processor/sons/Sons.h"
#include "processor/profils/ProfilMidi.h"
#include "processor/raccourcis/TableRaccourcis.h"
#include "pelmar/contenu/ImportPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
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

    // What the keys, knobs and step keys of the faceplate call (message thread).
    virtual void transportLocal(bool play) = 0;
    // The local link between instances: true when it is on afterwards.
    virtual bool setLink(bool on) = 0;
    virtual bool lienActif() const = 0;
    virtual void setTrackMuted(int track, bool muted) = 0;
    virtual bool editeMotif(const std::function<bool(seq::Pattern&)>& edit) = 0;
    // A stored pattern (the current one as it plays), and a whole pattern put into the bank.
    virtual seq::Pattern motifStocke(int index) const = 0;
    virtual void setPatternAt(int index, const seq::Pattern& pattern) = 0;
    // The machine a track's parameter now names is taken as seen: its defaults are not laid over
    // the values that follow.
    virtual void machineDejaVue(int track, int value) = 0;
    virtual bool editeSteps(int track, uint64_t mask, const std::function<void(seq::Step&)>& edit) = 0;
    virtual bool glisseNote(int track, int step, int note) = 0;
    virtual bool poseTrig(int track, uint64_t mask, bool on) = 0;
    virtual bool basculeRedeclenchement(int track, int step, int which) = 0;
    virtual bool pousseMicro(int track, uint64_t mask, int delta) = 0;
    virtual bool basculeCoupeArp(int track, int position) = 0;
    virtual bool pousseDecalArp(int track, int position, int delta) = 0;
    virtual bool echelonnePiste(int track, int lengthDelta, int speedDelta, int directionDelta,
                                bool allTracks) = 0;
    virtual bool poseSwing(int swing) = 0;
    virtual bool decaleSteps(int track, int shift) = 0;
    virtual bool transposeNotesPiste(int track, int semitones) = 0;
    virtual bool ajoutePagesJusqua(int page) = 0;
    virtual void setArpKnob(int knob, float x) = 0;
    virtual void setMotifKnob(int knob, float x) = 0;
    virtual bool poseVerrouPas(int track, int step, int target, float value, int ref = 255) = 0;
    virtual bool retireVerrouPas(int track, int step, int target) = 0;
    virtual bool decaleVerrousPas(int target, int trackMask, float delta) = 0;
    virtual bool decaleVerrousDepuis(const seq::Pattern& depart, int target, int trackMask, float amount) = 0;
    virtual bool verrouMotif(int slot) const = 0;
    virtual int nbVerrousMotif(int index) const = 0;
    virtual void effaceVerrousMotif(int index) = 0;
    virtual void poseVerrouMotif(int slot, bool on) = 0;
    virtual bool randomiseSteps(int track, int from, int count, bool notesOnly = false) = 0;
    virtual bool clearSteps(int track, int from, int count, bool notesOnly = false) = 0;
    virtual bool randomiseLocks(int track, uint64_t mask, bool synth) = 0;
    virtual bool clearLocks(int track, uint64_t mask, bool synth) = 0;
    virtual void randomiseSound(int track, bool synth) = 0;
    virtual void clearSound(int track, bool synth) = 0;
    virtual bool synthCellAleatoire(int knob, int machine) const = 0;
    virtual bool plageAleatoire(int page, int knob) const = 0;
    virtual void chainAdd(int index) = 0;
    virtual void chainClear() = 0;
    virtual void setSongMode(bool on) = 0;
    virtual void setSongPlaying(bool on) = 0;
    virtual void joueChansonDepuis(int row) = 0;
    virtual juce::String insereLigneChanson(int position) = 0;
    virtual bool retireLigneChanson(int position) = 0;
    // The highest note held on a track's MIDI channel, or -1.
    virtual int noteTenueMidi(int track) const = 0;
    // A MIDI-linked control's pending value (-1 for none), presses and releases, each reset.
    virtual void prendLearn(int slot, float& value, int& presses, int& releases) = 0;
    // MIDI learn and pickup, keyboard shortcuts, and the processor's own messages.
    virtual void armMidiLearn(int slot) = 0;
    virtual int armeLearnControle(const juce::String& name) = 0;
    virtual int learnSlotDe(const juce::String& name) const = 0;
    virtual juce::String controleDuLearn(int slot) const = 0;
    virtual void oublieLearnControle(const juce::String& name) = 0;
    virtual void clearMidiLearn(int slot) = 0;
    virtual bool pickupAccepte(int slot, const juce::String& label, float newValue, float currentValue) = 0;
    virtual void pickupEcrit(int slot, float value) = 0;
    virtual bool pickup() const = 0;
    virtual void setPickup(bool on) = 0;
    virtual int toucheDuControle(const juce::String& name) const = 0;
    virtual juce::String controleDeTouche(int code) const = 0;
    virtual bool poseLienClavier(const juce::String& name, int code) = 0;
    virtual void oublieLienClavier(const juce::String& name) = 0;
    virtual juce::String statutProcesseur(int& numero) const = 0;
    // The standalone runs on its silent clock: no audio output is open.
    virtual bool sansSortieAudio() const = 0;
    // Undo: every gesture on the faceplate is marked first.
    virtual void marqueGeste(double timeMs = -1.0) = 0;
    virtual bool annuler() = 0;
    virtual bool retablir() = 0;
    virtual bool peutAnnuler() const = 0;
    virtual bool peutRetablir() const = 0;
    // A change waiting for its gesture to end (undo records it first); the pattern of the
    // snapshot the last undo or redo restored.
    virtual bool gesteEnAttente() const = 0;
    virtual int dernierIndexRestaure() const = 0;

    // Presets.
    // `raison`, when given, says why a save was refused (a document too large to be read back).
    virtual bool savePreset(const juce::String& name, juce::String* raison = nullptr) = 0;
    virtual bool loadPreset(const juce::String& name, bool clearHolds) = 0;
    virtual bool reloadCurrentPreset() = 0;
    virtual bool isFavouritePreset(const juce::String& name) const = 0;
    virtual juce::StringArray listPresetNamesFavouritesFirst() const = 0;
    // The current preset's name, empty for none.
    virtual const juce::String& presetCourant() const = 0;
    // Whether the state holds edits that the current preset's file does not.
    virtual bool presetModifie() const = 0;
    virtual void nouveauPreset() = 0;
    virtual bool renamePreset(const juce::String& oldName, const juce::String& newName) = 0;
    virtual bool supprimePreset(const juce::String& name) = 0;
    virtual void setFavouritePreset(const juce::String& name, bool favourite) = 0;
    virtual pelmar::ResultatImport importePresets(const juce::File& source) = 0;

    // Sounds.
    virtual std::unique_ptr<juce::XmlElement> soundXml(int track) const = 0;
    virtual void applySoundXml(int track, const juce::XmlElement& element) = 0;
    virtual std::vector<SoundEntry> soundEntries(int source) = 0;
    virtual bool loadSoundEntry(int track, const SoundEntry& entry) = 0;
    virtual bool saveSound(int track, const juce::String& name) = 0;
    // Hearing a sound on a track before choosing it: kAuditionEnCours when it sounds,
    // kAuditionSansCapture when the track's sound cannot be kept aside, kAuditionEchec when the
    // entry did not load. gardeAudition keeps it, finitAudition gives the track its sound back.
    static constexpr int kAuditionEnCours = 0, kAuditionSansCapture = 1, kAuditionEchec = 2;
    virtual int auditionne(int track, const SoundEntry& entry) = 0;
    virtual void gardeAudition() = 0;
    virtual void finitAudition() = 0;
    virtual int pisteAudition() const = 0;
    virtual juce::StringArray soundNames() const = 0;
    virtual bool renameSound(const juce::String& from, const juce::String& to) = 0;
    // Moves a saved sound to the desktop's trash.
    virtual bool deleteSound(const juce::String& name) = 0;

    // MIDI profiles and keyboard shortcuts, as the project window manages them.
    virtual std::vector<ProfilMidi> profilsMidi() const = 0;
    virtual bool chargeProfilMidi(const juce::String& name) = 0;
    virtual bool sauveProfilMidi(const juce::String& name, const juce::String& device) = 0;
    virtual bool supprimeProfilMidi(const juce::String& name) = 0;
    virtual const juce::String& profilMidiCourant() const = 0;
    virtual juce::StringArray appareilsMidiVus() const = 0;
    virtual const TableRaccourcis& tableRaccourcis() const = 0;
    virtual void retablitRaccourcisUsine() = 0;
    // Reads the sample banks from disk again.
    virtual void relisBanques() = 0;

    // Track settings the context menu reaches.
    virtual bool machineVerrouilleeMotif(int track) const = 0;
    virtual void poseVerrouMachine(int track, bool on) = 0;
    virtual bool euclid(int track, int hits) = 0;
    virtual bool rotateTrigs(int track, int steps) = 0;
    // Transposes the track's notes in every pattern; returns the message to show.
    virtual juce::String transposeTousMotifs(int track, int semitones) = 0;
    // Shortens every track longer than `page` pages to that many.
    virtual bool retireDernierePage(int page) = 0;
    virtual void setTrackOutput(int track, int output) = 0;
    virtual int trackSource(int track) const = 0;
    virtual void setTrackSource(int track, int source) = 0;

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
    // A copy of a song row below it; the refusal's message, empty when done.
    virtual juce::String dupliqueLigneChanson(int row) = 0;

    // Sample banks.
    virtual dp::BanquePtr banqueDe(int track) const = 0;
    virtual int indexBanque(const juce::String& name) const = 0;
    virtual bool banqueManquante(int track) const = 0;
    virtual const std::vector<dp::BanquePtr>& banques() const = 0;
    virtual const juce::String& requestedBankName(int track) const = 0;
    // The bank a DP-DRUMS track plays; the service tick installs it.
    virtual void setBanquePiste(int track, const juce::String& name) = 0;
};

} // namespace ulvex
