#pragma once

#include "engine/machines/Banques.h"
#include "engine/kit/Kit.h"
#include "sequencer/Arp.h"
#include "sequencer/Sequencer.h"
#include "sequencer/SongPlayer.h"
#include "processor/InterfacePlaque.h"
#include "processor/midi/EntreeMidi.h"
#include "processor/motifs/BanqueMotifs.h"
#include "processor/midi/KeyboardQueue.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/synchro/EchangeTempo.h"
#include "processor/synchro/Synchro.h"
#include "processor/motifs/SonCommun.h"
#include "processor/etat/StateXml.h"
#include "processor/etat/LectureXml.h"
#include "processor/enregistrement/Enregistrement.h"
#include "processor/presets/DossierPresets.h"
#include "processor/presets/SuiviModifications.h"
#include "pelmar/contenu/ContenuUsine.h"
#include "pelmar/contenu/ImportPresets.h"
#include "processor/sons/Sons.h"
#include "processor/autonome/AnnonceAppareils.h"
#include "processor/autonome/HorlogeDeSecours.h"
#include "processor/apprentissage/LiensMidi.h"
#include "processor/apprentissage/Pickup.h"
#include "processor/profils/ProfilsMidi.h"
#include "processor/raccourcis/Raccourcis.h"
#include "processor/historique/Historique.h"
#include "processor/lien/PatternLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <set>

namespace ulvex
{

// The whole instrument: parameters, kit, sequencer and the service tick that ties the
// message thread to the audio thread.
class UlvexAudioProcessor : public juce::AudioProcessor,
                            public juce::Timer,
                            public juce::MidiKeyboardState::Listener,
                            public InterfacePlaque,
                            private SourceHistorique
{
public:
    static constexpr int kNumLearnSlots = EtatPublie::kNumLearnSlots;
    static constexpr int kFirstSwitchSlot = EtatPublie::kFirstSwitchSlot;

    UlvexAudioProcessor();
    ~UlvexAudioProcessor() override;

    // Process-wide switches, off in tests and tools that must not touch the user's files.
    static inline bool lireBanquesDuDisque = true;
    static inline bool raccourcisDuDisque = true;
    static inline bool retenirDernierPreset = true;
    static constexpr int kNoCc = -1;

    const juce::String getName() const override { return "ULVEX"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 10.0; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // The host's preset menu: "Init" (the default state), then the factory presets.
    int getNumPrograms() override;
    int getCurrentProgram() override { return programmeCourant; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    using AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation(juce::MemoryBlock& dest) override;
    void setStateInformation(const void* data, int size) override;

    // Keyboard queue producers (any thread).
    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    bool pousseClavier(bool noteOn, int channel, int note, float velocity);

    // Service tick.
    void timerCallback() override;
    void setAutoService(bool on);
    // Stops the service tick for good, from any thread, waiting for a tick in progress.
    void arreteService();
    void serviceMachineChanges();

    // Track controls (message thread).
    void setTrackMuted(int track, bool muted) override;
    void setTrackOutput(int track, int output) override;
    int trackSource(int track) const override;
    void setTrackSource(int track, int source) override;
    void poseDefautsMachine(int track, int machine);
    void machineDejaVue(int track, int value) override;
    std::unique_ptr<Machine> fabriqueMachine(int track, int machine);
    bool anySwapPending() const;

    // Audio thread.
    void coupeToutLeSon();
    void serviceArpsEteints();
    // One arpeggiator tick on a track, from the pattern that scheduled it.
    void handleArpTic(int track, const seq::Pattern* pattern);
    static constexpr float kVelociteArp = 0.9f;
    void handleSeqEvent(const seq::Event& e);

    // Patterns and transport (message thread).
    void transportLocal(bool play) override;

    // Tempo sync (message thread unless stated). The local link between instances on this computer:
    bool setLink(bool on) override;
    bool lienActif() const override { return patternLink.actif(); }
    void serviceLink();
    lien::PatternLink& lienLocal() { return patternLink; }
    int messagesLienEnvoyes() const { return lienEnvoyes; }
    // Ableton Link, in the standalone application only (elsewhere switching it does nothing).
    void setAblLink(bool on);
    bool ablActif() const { return synchro.ablActif.load(); }
    int nombrePairs() const { return synchro.linkSync.numPeers(); }
    void servirAblLink();
    // The standalone application's options menu reaches Link through these callbacks.
    void prepareHoteStandalone();
    // Whether a plug-in host runs this processor (not the standalone application).
    bool estHeberge() const;
    // The clock of scheduled starts, in nanoseconds (any thread).
    static int64_t maintenantNs() { return seq::Sequencer::nowNs(); }
    const seq::Pattern& storedPattern(int index) const { return banqueMotifs.at(index); }
    // Stores a pattern into the bank; the current one is also installed for playback.
    void setPatternAt(int index, const seq::Pattern& pattern) override;
    seq::Pattern motifStocke(int index) const override;
    void appliqueSceneAudio(const seq::Pattern& pattern);
    // The shared sound: what every pattern uses unless it locks it.
    void rangeSonDans(seq::Pattern& pattern, SonCommun& son) const;
    void poseSon(const seq::Pattern& pattern);

    // The state document: everything the host saves and a preset file holds.
    std::unique_ptr<juce::XmlElement> buildStateXml();
    void applyStateXml(const juce::XmlElement& xml, bool clearHolds, const StateReport& report = {});
    void migreScenesCompletes(const std::array<AncienSon, seq::kNumPatterns>& anciens);
    void neutraliseInsertBbox();
    void convertitHoldEnPas(bool fromTime);
    void poseReferencesAnciennes();

    // What each of the eight knobs moves and shows in the current view.
    juce::String knobParamId(int knob) const override;
    juce::String knobLabel(int knob) const override;
    bool knobEmpty(int knob) const override;
    bool knobIsSelector(int knob) const override;
    int knobFreqLaw(int knob) const override;
    // value: normalised 0..1 to show, below 0 for the parameter's current value.
    juce::String knobValueText(int knob, float value = -1.0f) const override;
    void setArpKnob(int knob, float x) override;
    float arpKnobValue(int knob) const override;
    juce::String arpKnobText(int knob) const;
    // Turns the view page's knob by delta on every other track (page 0: same machine only).
    void regleToutesPistes(int knob, float delta);
    void markParameterTouched(int track, int cell) override;
    bool synthCellAleatoire(int knob, int machine) const override;
    bool plageAleatoire(int page, int knob) const override;
    int noteTenueMidi(int track) const override;
    void prendLearn(int slot, float& value, int& presses, int& releases) override;
    // The view track's arpeggiator on (at its armed mode) or off; true when it is now on.
    bool toggleArp() override;
    // A key of the keyboard transposes the view track or the pattern: returns the transposition.
    int transposeAuClavier(int note, bool trackScope) override;
    std::atomic<uint32_t> derniereTranspositionMs{0};

    // Presets: the whole state as a file in the user's presets folder (message thread).
    juce::File presetsDirectory() const;
    juce::StringArray listPresetNames() const;
    bool savePreset(const juce::String& name, juce::String* raison = nullptr) override;
    bool loadPresetFile(const juce::File& file, bool clearHolds);
    bool loadPreset(const juce::String& name, bool clearHolds) override;
    void retiensDernierPreset(const juce::File& file);
    // The standalone's "Reset to default state": this processor's first editor keeps the defaults.
    void renonceDernierPreset() { dernierPresetRepris = true; }
    // The standalone's first editor: a restored state stays; without one the last preset, and at
    // the very first start the first factory preset. True when a preset was loaded.
    bool repriseAuDemarrage();
    static constexpr const char* kPremierPresetUsine = "Demo Groove";
    bool chargeDernierPreset();
    // Whether the state differs from the current preset's file; its revision for savers.
    bool presetModifie() const override { return suiviModifs.modifie(); }
    uint64_t revisionEtat() const { return suiviModifs.revision(); }
    // The service tick's look at the parameters; a load or a save makes the state clean.
    void serviceModifications() { suiviModifs.releve(getParameters()); }
    void marquePropre() { suiviModifs.propre(getParameters()); }
    void nouveauPreset() override;
    bool reloadCurrentPreset() override;
    bool supprimePreset(const juce::String& name) override;
    bool renamePreset(const juce::String& oldName, const juce::String& newName) override;
    juce::StringArray favouritePresetNames() const;
    bool isFavouritePreset(const juce::String& name) const override;
    void setFavouritePreset(const juce::String& name, bool favourite) override;
    juce::StringArray listPresetNamesFavouritesFirst() const override;
    const juce::String& presetCourant() const override { return nomPreset; }
    // MIDI learn (message thread): 112 slots bound to controllers, a pickup rule for knobs, and the
    // global file "MidiLearn.xml" rewritten whenever the bindings change.
    void armMidiLearn(int slot) override;
    int armeLearnControle(const juce::String& name) override;
    int learnSlotDe(const juce::String& name) const override;
    juce::String controleDuLearn(int slot) const override;
    void oublieLearnControle(const juce::String& name) override;
    void clearMidiLearn(int slot) override;
    bool pickupAccepte(int slot, const juce::String& label, float newValue, float currentValue) override;
    void pickupEcrit(int slot, float value) override;
    bool pickup() const override { return pickupActif; }
    void setPickup(bool on) override;
    LiensMidi liensMidi() const;
    void appliqueLiensMidiXml(const juce::XmlElement& element);
    bool chargeMidiGlobal();
    void syncMidiGlobal();
    void serviceMidiLearn();
    static juce::File fichierMidiGlobal();
    // The last message for the faceplate ("A 87>64", "MIDI: ..."), numbered so each shows once.
    juce::String statutProcesseur(int& numero) const override;

    // MIDI profiles: named bindings for a device, two built in, the others in "MidiProfiles".
    std::vector<ProfilMidi> profilsMidi() const override { return profils.liste(); }
    bool chargeProfilMidi(const juce::String& name) override { return profils.charge(name); }
    bool sauveProfilMidi(const juce::String& name, const juce::String& device) override
    {
        return profils.sauve(name, device);
    }
    bool supprimeProfilMidi(const juce::String& name) override { return profils.supprime(name); }
    const juce::String& profilMidiCourant() const override { return profils.courant(); }
    juce::StringArray appareilsMidiVus() const override { return ProfilsMidi::appareils(); }

    // Keyboard shortcuts: see Raccourcis.
    int toucheDuControle(const juce::String& name) const override
    {
        return raccourcis.table().toucheDuControle(name);
    }
    juce::String controleDeTouche(int code) const override
    {
        return raccourcis.table().controleDeTouche(code);
    }
    bool poseLienClavier(const juce::String& name, int code) override { return raccourcis.pose(name, code); }
    void oublieLienClavier(const juce::String& name) override { raccourcis.oublie(name); }
    void retablitRaccourcisUsine() override { raccourcis.retablitUsine(); }
    const TableRaccourcis& tableRaccourcis() const override { return raccourcis.table(); }

    // Undo history (message thread): see Historique.
    void marqueGeste(double timeMs = -1.0) override { historique.marqueGeste(timeMs); }
    void serviceHistorique(double now) { historique.service(now); }
    bool annuler() override { return historique.annuler(); }
    bool retablir() override { return historique.retablir(); }
    bool peutAnnuler() const override { return historique.peutAnnuler(); }
    bool peutRetablir() const override { return historique.peutRetablir(); }
    bool gesteEnAttente() const override { return historique.gesteEnAttente(); }
    int dernierIndexRestaure() const override { return historique.dernierRestaure(); }

    // Factory content copied into the user's folders once per item, and presets or packs imported.
    int installePresetsUsine(const juce::File& factory);
    pelmar::ResultatImport importePresets(const juce::File& source) override;

    // Sounds: one track's whole setting, saved under a name, loaded into any track (message thread).
    juce::File soundsDirectory() const;
    juce::StringArray soundNames() const override;
    bool renameSound(const juce::String& from, const juce::String& to) override;
    bool deleteSound(const juce::String& name) override;
    juce::String soundMachine(const juce::String& name) const;
    std::unique_ptr<juce::XmlElement> soundXml(int track) const override;
    void applySoundXml(int track, const juce::XmlElement& element) override;
    bool saveSound(int track, const juce::String& name) override;
    bool loadSound(int track, const juce::String& name);
    std::vector<SoundEntry> soundEntries(int source) override;
    // The presets the last listing of their sounds could not read.
    const juce::StringArray& presetsIllisibles() const { return cacheSons.illisibles; }
    bool loadSoundEntry(int track, const SoundEntry& entry) override;
    // Audition: an entry heard on a track, the sound it had kept aside until the audition is kept
    // or ended. Loading a state drops it (the state brings its own sound); saving one ends it first,
    // so no document ever holds a sound only being listened to.
    int auditionne(int track, const SoundEntry& entry) override;
    void gardeAudition() override;
    void finitAudition() override;
    int pisteAudition() const override { return audition.piste; }

    // Live recording: notes and knob moves written into the playing pattern.
    void setLiveRecording(bool on) override { enregistreur.active(on); }
    Enregistrement& enregistrementLive() { return enregistreur; }
    // Sample banks: "ROM" first, then the user banks found on disk.
    dp::BanquePtr banque(int index) const;
    dp::BanquePtr banqueDe(int track) const override;
    int indexBanque(const juce::String& name) const override;
    bool banqueManquante(int track) const override;
    void relisBanques() override;
    const std::vector<dp::BanquePtr>& banques() const override { return bankList; }
    const juce::String& requestedBankName(int track) const override
    {
        return requestedBank[(size_t)juce::jlimit(0, kNumTracks - 1, track)];
    }
    void setBanquePiste(int track, const juce::String& name) override
    {
        auto& bank = requestedBank[(size_t)juce::jlimit(0, kNumTracks - 1, track)];
        const auto wanted = name.isEmpty() ? juce::String("ROM") : name;
        if (bank != wanted) suiviModifs.signale();
        bank = wanted;
    }

    // Whether a pattern holds anything; the current one is judged by the copy that plays.
    bool patternHasContent(int index) const override;

    // Pattern switching (message thread, from the service tick).
    bool basculeVersMotif(int index, bool atEnd);
    bool finaliseBasculeChanson(bool force);
    bool soldeBasculeChanson();
    void finaliseBasculeSeq();
    void annuleAttente();
    void servicePatternChanges();
    void prepareScene(seq::Pattern& next);
    int waitingPattern() const override { return banqueMotifs.waitingShared.load(); }

    // Chain and song (message thread).
    void setSongMode(bool on) override;
    void setSongPlaying(bool on) override;
    // Plays the song from a row, from the start of that row.
    void joueChansonDepuis(int row) override;
    juce::String dupliqueLigneChanson(int row) override;
    void serviceSong();
    void serviceChain();
    void chainAdd(int index) override;
    void chainClear() override;
    void annuleAttenteDure();
    const seq::Chain& getChain() const override { return banqueMotifs.chain; }
    int positionChaine() const override { return banqueMotifs.chainPosition; }
    // A track's output choice: 0 main, 1 its own output.
    int outputChoice(int track) const override
    {
        const auto* raw = outputChoiceRaw[(size_t)juce::jlimit(0, kNumTracks - 1, track)];
        return raw != nullptr ? (int)std::lround(raw->load()) : 0;
    }
    // The tempo the faceplate shows: the host's or Link's, else the song row's, else seq_bpm.
    float tempoAffiche() const override;
    // The last note played on a track, or -1.
    int derniereNote(int track) const override { return entreeMidi.derniereNote(track); }

    // Pattern edits: each takes the playing pattern's copy, changes it and installs it.
    bool editeMotif(const std::function<bool(seq::Pattern&)>& edit) override;
    // The normalised value a lock plays, following its knob when the lock is relative (any thread).
    float valeurJouee(int track, const seq::Lock& lock) const;
    // A track cell's knob, normalised (any thread).
    float knobNormalise(int track, int cellule) const;
    bool poseVerrouPas(int track, int step, int target, float value, int ref = 255) override;
    bool retireVerrouPas(int track, int step, int target) override;
    bool decaleVerrousPas(int target, int trackMask, float delta) override;
    bool decaleVerrousDepuis(const seq::Pattern& depart, int target, int trackMask, float amount) override;
    bool verrouMotif(int slot) const override;
    void poseVerrouMotif(int slot, bool on) override;
    bool machineVerrouilleeMotif(int track) const override;
    void poseVerrouMachine(int track, bool on) override;
    int nbVerrousMotif(int index) const override;
    void effaceVerrousMotif(int index) override;
    bool transposeNotesPiste(int track, int semitones) override;
    juce::String transposeTousMotifs(int track, int semitones) override;
    bool euclid(int track, int hits) override;
    bool rotateTrigs(int track, int steps) override;
    bool decaleSteps(int track, int shift) override;
    bool ajoutePagesJusqua(int page) override;
    bool retireDernierePage(int page) override;
    bool randomiseSteps(int track, int from, int count, bool notesOnly = false) override;
    bool randomiseNotes(int track, int from, int count) { return randomiseSteps(track, from, count, true); }
    bool clearSteps(int track, int from, int count, bool notesOnly = false) override;
    bool clearNotes(int track, int from, int count) { return clearSteps(track, from, count, true); }
    bool randomiseLocks(int track, uint64_t mask, bool synth) override;
    bool randomiseLocksSynth(int track, uint64_t mask) { return randomiseLocks(track, mask, true); }
    bool randomiseLocksParams(int track, uint64_t mask) { return randomiseLocks(track, mask, false); }
    bool clearLocks(int track, uint64_t mask, bool synth) override;
    bool clearLocksSynth(int track, uint64_t mask) { return clearLocks(track, mask, true); }
    bool clearLocksParams(int track, uint64_t mask) { return clearLocks(track, mask, false); }
    void randomiseSound(int track, bool synth) override;
    void randomiseSynth(int track) { randomiseSound(track, true); }
    void randomiseParams(int track) { randomiseSound(track, false); }
    void clearSound(int track, bool synth) override;
    void clearSynth(int track) { clearSound(track, true); }
    void clearParams(int track) { clearSound(track, false); }
    juce::Random random{0x554c5658}; // the one generator behind every random edit

    // Step gestures of the faceplate; a mask selects steps (bit n = step n).
    bool editeSteps(int track, uint64_t mask, const std::function<void(seq::Step&)>& edit) override;
    bool glisseNote(int track, int step, int note) override;
    bool poseTrig(int track, uint64_t mask, bool on) override;
    bool basculeRedeclenchement(int track, int step, int which) override; // 0 amp, 1 filter, 2 LFO
    bool pousseMicro(int track, uint64_t mask, int delta) override;
    bool remetPas(int track, uint64_t mask);
    bool basculeCoupeArp(int track, int position) override;
    bool pousseDecalArp(int track, int position, int delta) override;
    bool echelonnePiste(int track, int lengthDelta, int speedDelta, int directionDelta,
                        bool allTracks) override;
    bool poseSwing(int swing) override;
    // The transposition page's two knobs: the view track's and the pattern's transposition.
    void setMotifKnob(int knob, float x) override;
    float motifKnobValue(int knob) const override;
    juce::String motifKnobText(int knob) const override;
    void motifPas(int delta) override;
    void quitteChaineOuChanson();
    // Song rows: insertion answers "SONG FULL" when it cannot; jump targets follow the rows.
    juce::String insereLigneChanson(int position) override;
    bool retireLigneChanson(int position) override;
    int songPattern() const { return banqueMotifs.currentSongPattern; }
    seq::Song& getSong() override { return banqueMotifs.song; }
    void handleMidi(const juce::MidiMessage& message, bool fromKeyboard)
    {
        entreeMidi.handleMidi(message, fromKeyboard);
    }

    // Parameter slots.
    struct SlotEntry
    {
        juce::RangedAudioParameter* param = nullptr;
        std::atomic<float>* raw = nullptr;
    };
    const SlotEntry& slotEntry(int slot) const
    {
        return slots[(size_t)juce::jlimit(0, kNumParamSlots - 1, slot)];
    }
    int slotDeParam(const juce::String& id) const override;

    juce::AudioProcessor& processeur() override { return *this; }
    juce::AudioProcessorValueTreeState& parameters() override { return *tree; }
    Kit& getKit() override { return kit; }
    seq::Sequencer& getSequencer() override { return sequencer; }
    Synchro& getSynchro() { return synchro; }
    juce::MidiKeyboardState& getKeyboardState() override { return keyboardState; }
    const SonCommun& sonCommun() const { return shared; }
    double getPreparedSampleRate() const { return sampleRate; }
    int getPreparedBlockSize() const { return preparedBlockSize; }
    // Whether the standalone's silent clock is running the processor (no audio device does).
    bool horlogeActive() const { return horlogeDeSecours != nullptr && horlogeDeSecours->active(); }
    bool sansSortieAudio() const override { return horlogeActive(); }
    // Tells the faceplate when the standalone has no audio output (message thread, service tick).
    void serviceSortieAudio();
    int machineChoice(int track) const override;
    // The machine the view track's knobs describe: the one its machine parameter names.
    int vueMachine() const;

    TrackMachines trackMachines{};

private:
    // The steps of the audio callback, in their order.
    struct BlocAudio
    {
        int numSamples = 0, numEvents = 0;
        bool seqOn = false;
        float bpm = 120.0f;
    };
    struct SortiesSeparees
    {
        std::array<float*, kNumTracks> gauche{}, droite{};
        bool uneAuMoins = false;
    };
    void lanceSequenceur(BlocAudio& bloc, const std::optional<seq::TeteLecture>& tete);
    void reagitAuSequenceur();
    void donneTempoAuxPistes(const BlocAudio& bloc);
    void commenceSegment(const seq::Event& e);
    SortiesSeparees routeSorties(juce::AudioBuffer<float>& buffer);
    void videFileClavier();
    void rendBloc(const BlocAudio& bloc, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                  SortiesSeparees sorties);

    // The steps of reading a state document, in their order.
    void lisParametres(const juce::XmlElement& xml, const StateReport& report);
    // Whether a PARAM element is one the parameter tree should get (known, a number, the first of
    // its id); reports what it leaves out.
    bool verifieParametre(const juce::XmlElement& p, std::set<juce::String>& vus,
                          const StateReport& report) const;
    void completeParametres(std::vector<std::unique_ptr<juce::XmlElement>>& params) const;
    void lisMotifs(const juce::XmlElement& xml, const StateReport& report);
    void installeMotifCourant(bool clearHolds);
    void lisChanson(const juce::XmlElement& xml, const StateReport& report);
    void lisApprentissage(const juce::XmlElement& xml, const StateReport& report);

    static BusesProperties busLayout();
    void fillSlotTable();
    void remplisSonCommun();
    int outputBusChannel(int bus) const;

    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;

    std::array<std::atomic<float>*, kNumTracks> machineChoiceRaw{};
    std::array<std::atomic<float>*, kNumTracks> outputChoiceRaw{};
    std::array<std::atomic<float>*, kNumTracks> sourceRaw{};
    std::atomic<float>* kitLevRaw = nullptr;
    std::atomic<float>* seqOnRaw = nullptr;
    std::atomic<float>* seqBpmRaw = nullptr;
    std::atomic<float>* patternSelectRaw = nullptr;
    std::atomic<float>* patternChangeRaw = nullptr;

    std::array<SlotEntry, kNumParamSlots> slots{};
    std::map<juce::String, int> slotOfId;

    Kit kit;
    seq::Sequencer sequencer;
    Synchro synchro;
    EchangeTempo echangeTempo;
    double sampleRate = 48000.0;
    int preparedBlockSize = 512;

    std::array<int, kNumTracks> lastSeenMachine{};
    int drumMachineIndex = -1;
    std::array<juce::String, kNumTracks> requestedBank, installedBank;
    std::vector<dp::BanquePtr> bankList;

    juce::MidiKeyboardState keyboardState;
    KeyboardQueue keyboardQueue;

    SonCommun shared;

    std::array<int, kNumTracks> transposeLock{};
    std::array<seq::Arp, kNumTracks> arps;
    std::array<int, kNumTracks> lastTrigNote{}, lastPlayedNote{};

    BanqueMotifs banqueMotifs;
    juce::String nomPreset, cheminPreset; // the current preset, empty for none
    SuiviModifications suiviModifs;
    void prendPresetDeLEtat(const juce::XmlElement& xml);
    void installeMachinesDeLEtat();
    static constexpr int kAttenteMachinesMs = 250;
    // What a message posted to the message thread reaches this processor through: emptied, under
    // its lock, when the processor goes, so a late message finds nothing.
    struct GardeService
    {
        juce::CriticalSection verrou;
        UlvexAudioProcessor* processeur = nullptr;
    };
    std::shared_ptr<GardeService> gardeService = std::make_shared<GardeService>();
    bool dernierPresetRepris = false;
    bool etatRestaure = false; // a host or the standalone gave a state
    int programmeCourant = 0;
    // MIDI learn and profiles (message thread).
    std::array<PickupSlot, kNumLearnSlots> pickups{};
    std::array<bool, kNumLearnSlots> basculesLearn{};
    bool pickupActif = true;
    struct MidiPersiste
    {
        LiensMidi liens;
        juce::String profil;
        bool pickup = true;
    };
    std::optional<MidiPersiste> midiPersiste; // as last written to "MidiLearn.xml"
    bool midiGlobalCharge = false;
    juce::String statutMidi;
    int numeroStatutMidi = 0;
    void poseStatut(const juce::String& text);
    void serviceBasculesLearn();
    void serviceKnobsMidi();
    void knobMidi(int knob, float value);
    Raccourcis raccourcis{raccourcisDuDisque};
    ProfilsMidi profils{{[this] { return liensMidi(); },
                         [this](const juce::XmlElement& liens) { appliqueLiensMidiXml(liens); },
                         [this](const juce::String& texte) { poseStatut(texte); }}};
    Historique historique{*this};
    // What the history reads and restores.
    bool basculeEnCours() const override;
    void captureEtat(Instantane& picture, int index) override;
    int motifCourant() const override;
    void restaure(const Instantane& picture) override;
    void signaleModif() override;
    // The first processor of the process installs the factory content.
    void installeUsineUneFois();
    // A second processor in the default state of every part, off the disk and without a timer.
    static std::unique_ptr<UlvexAudioProcessor> processeurVierge();
    juce::File fichierSon(const juce::String& name) const;
    std::vector<SoundEntry> sonsDesPresets();
    // The default state's six sounds, from a private processor kept for the process.
    const std::array<std::unique_ptr<juce::XmlElement>, kNumTracks>& sonsDeReference();
    std::unique_ptr<UlvexAudioProcessor> referenceDefaut;
    std::array<std::unique_ptr<juce::XmlElement>, kNumTracks> sonsReference;
    std::vector<SoundEntry> sonsUsine; // built once
    CacheSonsPresets cacheSons;
    // The user's sounds as last read, by file, with the file's time and size when read.
    struct FicheSon
    {
        juce::Time modifie;
        juce::int64 taille = 0;
        SoundEntry entree;
    };
    std::map<juce::String, FicheSon> cacheMesSons;
    int nextSegmentLength() const;
    void storeLeavingPattern(int index, seq::Pattern pattern);
    void becomeCurrent(int index);
    void cancelDeferredMachines();
    bool wasPlaying = false;
    // Hosts may save or restore the state from threads of their own: the two state calls and the
    // service tick take turns here. Never taken on the audio thread.
    juce::CriticalSection verrouEtat;
    // The track being auditioned (-1 none) and the sound it had, as text.
    struct Audition
    {
        int piste = -1;
        juce::String avant;
    } audition;
    void finitAuditionVerrouillee();
    bool ranPreviousBlock = false;

    bool autoService = true;
    // The local link and what it last sent (or took from a peer, so nothing echoes back).
    lien::PatternLink patternLink;
    int dernierMotifEnvoye = -1;
    float dernierTempoEnvoye = 0.0f;
    float barreAEnvoyerA = 0.0f; // our tempo change sent: our bar line follows once it plays
    int lienEnvoyes = 0;
    void installeRappelLien();
    int motifLocalPourLien() const;
    void prendMotifRecu(bool chanson, int local, bool& recu);
    void prendTempoRecu(bool& recu);
    void prendTransportRecu(bool chanson, bool& recu);
    void prendBarreRecue(bool& recu);
    void envoieTempoEtBarre();
    // The standalone application's clock when no audio device runs it.
    std::unique_ptr<HorlogeDeSecours> horlogeDeSecours;
    bool sansSortieSignalee = false;
    std::unique_ptr<AnnonceAppareils> annonceAppareils; // the standalone's MIDI device names

public:
    // MIDI input (declared after the kit, the sequencer and the arpeggiators it plays).
    EntreeMidi entreeMidi{vue, sequencer, kit, arps};

private:
    // Live recording (declared after the MIDI input whose queue it reads).
    Enregistrement enregistreur{
        {vue, sequencer, entreeMidi.recQueue,
         [this](int track, int cellule) { return knobNormalise(track, cellule); }, [this] { marqueGeste(); },
         [this](const std::function<bool(seq::Pattern&)>& edit) { return editeMotif(edit); }}};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UlvexAudioProcessor)
};

// The normalised range inside which "randomise" draws an AMP, FLTR or FX knob; false for none.
bool plageParams(int page, int knob, float& low, float& high);
bool synthCellRandomisable(int knob, int machine);

// Reads a state document from a file: a bare "ULVEX" XML document or a saved host state block.
std::unique_ptr<juce::XmlElement> lisDocumentEtat(const juce::File& file, juce::String& error);

} // namespace ulvex
