#pragma once

#include "engine/voix/AmpEnv.h"
#include "pelmar/concurrence/AtomicSlot.h"
#include "engine/voix/Delay.h"
#include "engine/voix/Eq.h"
#include "engine/voix/Filter.h"
#include "engine/voix/Lfo.h"
#include "engine/machines/Machine.h"
#include "engine/dsp/Ramp.h"
#include "engine/dsp/Reprise.h"
#include "engine/voix/TrackParams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace ulvex
{

namespace seq
{
struct Step;
}

// The control block: LFOs, glides, coefficients and parameter reads run on this fixed grid of
// samples (and again at each event), never on the host's blocks, so a render does not depend
// on how the host cuts it.
constexpr int kBlocControle = 32;

// Cuts a call of n samples into stretches that never cross a control point: f(debut, longueur,
// jusquALaGrille, grille) for each, `phase` (samples since the last control point) moving on.
template <typename F> void parTranches(int n, int& phase, F&& f)
{
    for (int fait = 0; fait < n;)
    {
        const int jusquALaGrille = kBlocControle - phase;
        const int k = std::min(n - fait, jusquALaGrille);
        f(fait, k, jusquALaGrille, phase == 0);
        phase = (phase + k) % kBlocControle;
        fait += k;
    }
}

// True for cells that step through a list: selector knobs of the machine and the LFO's
// PAGE, DEST, TRIG, WAVE and MULT. Locks on them are never relative.
bool cellIsSelector(int cell, int machineIndex);

// One of the six monophonic voices: a machine followed by the fixed voice chain.
class Track
{
public:
    Track() { bind({}); }
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    void bind(const TrackParams& p);

    void prepare(double sampleRate, int blockSize);
    void reset();
    void remiseAZero();
    void coupe();

    void noteOn(int note, float velocity, bool trig, bool filterTrig, bool lfoTrig);
    void noteOff(int note, bool deferIfHolding);
    void coupeReporte();

    void applyStepLocks(const seq::Step* step);
    void startSlide(int cell, float normalisedTarget, int samples);
    void clearStepLocks() { applyStepLocks(nullptr); }

    // Adds n samples of the track's stereo output into the two buffers. `jusquALaGrille` is the
    // number of samples from here to the next control point and `grille` says whether this call
    // starts on one; a call never crosses a control point.
    void render(float* outL, float* outR, int n, int jusquALaGrille, bool grille);
    // The same call in three steps, so the kit can run the filters of its tracks side by side:
    // `commence` renders what comes before the filters and hands out those waiting with their
    // signals (none when the voice is silent: the call is then done), `filtre` runs them alone,
    // `termine` renders the rest.
    struct AFiltrer
    {
        Filter* filtres[2] = {nullptr, nullptr};
        float* signaux[2] = {nullptr, nullptr};
        int nombre = 0;
    };
    AFiltrer commence(float* outL, float* outR, int n, int jusquALaGrille, bool grille);
    void filtre(const AFiltrer& a, int n);
    void termine(float* outL, float* outR, int n);
    // A call that is a control block of its own (tests and benchmarks driving a lone track).
    void render(float* outL, float* outR, int n)
    {
        nouveauBloc();
        render(outL, outR, n, n, true);
    }
    // Knobs change between the audio thread's calls, never within one: they are read at the first
    // control point after this, not at every one.
    void nouveauBloc() { knobsAJour = false; }
    // Nothing of the voice, its insert or its echoes can be heard until the next note.
    bool silencieuse() const { return sortie == Sortie::rien; }
    // A track asleep for a whole call of the kit renders it on its own, before the others:
    // `phaseGrille` is the number of samples since the last control point.
    bool dortToutLAppel() const;
    void rendEndormie(int n, int phaseGrille);
    // Every control point whole, even while the track sleeps (to check the sleep against).
    void gardeEveillee(bool oui) { eveilForce = oui; }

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
    // Drops a machine waiting for a pattern change that will not come (message thread).
    void cancelDeferred() { deferred.release(); }
    bool canSwap() const { return pending.isEmpty() && deferred.isEmpty() && retired.isEmpty(); }

    int machineIndex() const { return installedIndex.load(std::memory_order_acquire); }
    Machine* machine() const { return active ? active->machine.get() : nullptr; }

    int currentNote() const { return note; }
    bool hasNote() const { return noteHeld; }
    float currentPitch() const { return pitch; }
    bool envelopeIdle() const { return env.isIdle(); }
    const AmpEnv& envelope() const { return env; }
    bool delayHoldsSound() const { return delay.holdsSound(); }
    // The cell values of the last rendered block, after locks and modulation (while the track
    // sleeps, the LFOs modulate only its own settings and the delay's: nothing reads the rest).
    const std::array<float, kNumCells>& cellValues() const { return cells; }
    bool cellLocked(int cell) const
    {
        return cell >= 0 && cell < kNumCells && ((verrousActifs >> cell) & 1u) != 0;
    }

    std::atomic<int> triggerCount{0};

private:
    struct Envoi
    {
        std::unique_ptr<Machine> machine;
        int index = 0;
    };

    // Whether a lock is in force, and sliding, is kept in the masks below.
    struct CellLock
    {
        float value = 0.0f;
        bool relative = false;
        float base = 0.0f;
        float slideTarget = 0.0f, slideIncrement = 0.0f;
        int slideRemaining = 0;
    };

    // What the track renders until the next control point.
    enum class Sortie
    {
        voix,  // the machine through the voice chain
        queue, // only the insert's or the delay's tail
        rien
    };

    void swapIn(Envoi* next);
    void controle(int longueur);
    bool peutDormir() const;
    void veille(int longueur);
    void avanceLeTemps();
    void derive();
    void module(uint64_t lues = ~uint64_t{0}, bool hauteurLue = true);
    void regleMachine(Machine& m);
    void regleFiltres();
    Delay::Settings reglagesDelay() const;
    void envoieLaHauteur(Machine& m);
    // An LFO's settings as decoded from its eight cells at a tempo.
    struct LfoLu
    {
        std::array<float, 8> cellules{};
        float bpm = 0.0f;
        bool valide = false;
        Lfo::Settings reglages;
        int page = 0, dest = 0;
    };
    void lisLfos(uint64_t lues, bool hauteurLue);
    void decodeLfo(LfoLu& d, const float* c) const;
    void choisitSortie();
    void poseLesGainsSiMuet(bool etaitMuet);
    void readParams();
    void setRampTargets();
    float lockedValue(int cell) const;
    void advanceSlides(int n);
    void applyLocks();
    void applyAssigns();
    void modulate(int page, int dest, float amount, float pitchScale);
    float samplesPerSixteenth() const;
    void renderIdle(float* outL, float* outR, int n);
    bool avantLesFiltres(Machine& m, int n);
    void apresLesFiltres(Machine& m, float* outL, float* outR, int n, bool stereo);
    void runDelayAndLevel(float* l, float* r, float* outL, float* outR, int n);
    void runEq(float* l, float* r, bool stereo, int n);
    void adoucitReprise(float* l, float* r, bool stereo, int n);

    TrackParams params;
    // Where readParams finds each value: the parameter, or its fallback when it is absent.
    struct Lectures
    {
        std::array<const std::atomic<float>*, kNumCells> cellules;
        std::array<const std::atomic<float>*, kNumAssigns> assignations;
        const std::atomic<float>* lev;
        std::array<std::atomic<float>, kNumCells> replisCellules;
        std::array<std::atomic<float>, kNumAssigns> replisAssignations;
        std::atomic<float> repliLev;
    };
    Lectures lectures;
    std::array<float, kNumCells> knobs{}; // the bound values, before locks and modulation
    std::array<float, kNumCells> cells{};
    std::array<float, kNumAssigns> assigns{};
    std::array<CellLock, kNumCells> locks{};
    // Bit c: locks[c] is in force; and in force and sliding. Control points visit only these.
    uint64_t verrousActifs = 0, verrousGlissants = 0;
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
    Filter filterL, filterR;
    EqGlissant eq;
    // Values worked out from a knob, kept with the knob's value they were worked out for (a NaN
    // key matches nothing: the first control point works them out).
    float panVu = std::numeric_limits<float>::quiet_NaN(), panCos = 1.0f, panSin = 0.0f;
    float eqfVu = std::numeric_limits<float>::quiet_NaN(), eqHz = 1000.0f;
    float srrVu = std::numeric_limits<float>::quiet_NaN();
    float pitchVu = std::numeric_limits<float>::quiet_NaN(), pitchHz = 261.6256f;
    std::array<Reprise, 2> reprises; // the retrigger declickers of the machine's output
    EqState eqL, eqR;
    Reducer reducerL, reducerR;
    float reducerInc = 1.0f;
    Delay delay;
    std::array<Lfo, 3> lfos;
    std::array<LfoLu, 3> lfosLus;
    Ramp volRamp, levRamp, panLRamp, panRRamp;

    int note = -1;
    bool noteHeld = false;
    float pitch = 60.0f, targetPitch = 60.0f, glideRate = 0.0f;
    float velocityGain = 1.0f;
    float keySource = 0.0f;
    bool deferredCut = false;
    float pitchOffset = 0.0f;
    float pitchEnvoye = -1.0e6f; // the pitch (with modulation) the machine last heard

    int ecoule = 0;          // samples rendered since the last control point
    bool aRecalculer = true; // an event arrived: the next call starts a control point
    bool knobsAJour = false;
    bool eveilForce = false;
    Sortie sortie = Sortie::rien;
    // Between commence and termine: the voice waits for its filters, in stereo or not.
    bool voixEnCours = false, voixStereo = false;

    std::vector<float> bufL, bufR, fxL, fxR;
};

} // namespace ulvex
