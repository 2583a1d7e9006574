#pragma once

#include "../pelmar/concurrence/AtomicSlot.h"
#include "../pelmar/concurrence/SpscQueue.h"
#include "Pattern.h"
#include "PhaseGroupe.h"
#include "TeteLecture.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace ulvex::seq
{

// One sample-stamped thing for the processor to do in a block.
struct Event
{
    int32_t offset = 0;
    int32_t track = 0;
    uint8_t kind = 0; // 0 trig (or arpeggiator tick), 1 note-off, 2 a segment or pattern starts
    int32_t note = 60;
    float velocity = 0.0f;
    int32_t stepIndex = -1;
    const Step* step = nullptr;
    bool gateEnd = false;
    bool arpTick = false;
    // The pattern the event came from (valid until the next block) and the song row's
    // transposition at the event: a song segment may change both within a block.
    const Pattern* motif = nullptr;
    int32_t transpLigne = 0;
    // Kind 2: whether the pattern changed (its scene, mutes and waiting machines apply), and the
    // song row's mutes and tempo (0: the pattern's own) from this sample on.
    bool nouveauMotif = false;
    uint8_t mutesLigne = 0;
    float tempoLigne = 0.0f;
};

// The step index that absolute track step j plays, for a direction and a track length.
int stepIndexFor(int direction, int64_t j, int len, int track);
// The deterministic probability draw of a trig: true when it plays.
bool probabilityPasses(int64_t j, int track, int prob);

// Turns the playing pattern into sorted, sample-stamped events block by block.
// Message thread: installPattern, demandeBascule and the rest of the hand-off, snapshot and the
// atomics. Audio thread: process and everything it touches.
//
// Pattern hand-off. The message thread creates and deletes every Pattern; the audio thread only
// moves pointers. A pattern travels one way round:
//
//   installPattern ──────────► [pending] ─────► at the next block's start ──┐
//   demandeBascule(FinDeMotif) ► [finDeMotif] ─► at the playing one's end ───┼─► playing
//   demandeBascule(Segment) ──► [segment] ────► at a segment crossing ──────┘      │ displaced
//                                                                                    ▼
//   collectRetired (service tick) ◄───────────────── [retraits]: one queue ◄─────────┘
//     deletes the copies an installation displaced; keeps a switch's leaving pattern,
//     with its edits, for reprendMotifSortant (the bank stores it)
//
// Rules. The audio thread takes a request only when the retire queue has room for the pattern it
// displaces, so it never frees. A pattern displaced before this block's events were rendered
// enters the queue at once; one that rendered part of this block (an end-of-pattern switch) enters
// it at the start of the next block, after every event pointing into it has been handled. A request
// withdrawn by the message thread before the audio thread takes it never plays. Message-thread
// readers of playing() are safe because only that thread deletes, never while it holds the pointer.
class Sequencer
{
public:
    enum class Moment : int
    {
        FinDeMotif = 0, // at the end of the playing pattern (its longest track)
        Segment = 1     // at the next song or chain segment crossing
    };

    Sequencer() = default;
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    void prepare(double rate, int maxBlock);
    void reset();

    // Replaces the playing copy at the next block (edits, jumps).
    void installPattern(std::unique_ptr<Pattern> pattern, bool cutHolds, bool clearHolds);
    std::unique_ptr<Pattern> snapshot() const;
    // Asks for a pattern switch at a moment; a request still waiting for that moment is replaced
    // and deleted.
    void demandeBascule(std::unique_ptr<Pattern> pattern, Moment moment);
    // Takes back a request the audio thread has not taken yet, or null.
    std::unique_ptr<Pattern> retireDemande(Moment moment);
    bool demandeEnAttente(Moment moment) const { return !slotDe(moment).isEmpty(); }
    // Empties the retire queue (service tick, and before each installation).
    void collectRetired();
    // The oldest pattern a switch handed back, for the bank, or null.
    std::unique_ptr<Pattern> reprendMotifSortant();
    // A segment switch may be asked for: none waits and no leaving pattern waits for the bank.
    bool peutBasculerAuSegment();

    // tete: the clock of this block, null when there is none.
    int process(const TeteLecture* tete, int numSamples, bool seqOn, float fallbackBpm);
    const Event* events() const { return eventArray.data(); }
    int eventCount() const { return count; }
    int capacity() const { return (int)eventArray.size(); }

    double samplesPerStep(int track) const;
    int displayStep(int track) const;
    int pendingOffNote(int track) const;
    void coupeLesHold(bool immediate, double time);

    // The pattern the audio thread plays; readable from the message thread, never changed in place.
    const Pattern* playing() const { return playingShared.load(std::memory_order_acquire); }
    const Step* stepAt(int track, int step) const;
    // The pattern that is about to play or plays: the pending copy first (message thread only).
    const Pattern* latest() const
    {
        const Pattern* p = pending.peek();
        return p != nullptr ? p : playing();
    }
    int arpMode(int track) const;

    std::atomic<double> tempo{120.0};
    std::atomic<bool> running{false};
    std::atomic<double> position{0.0};
    std::atomic<bool> localPlay{false};
    std::atomic<int64_t> scheduledStart{0}; // wall-clock ns, 0 = none
    PhaseGroupe phaseGroupe;                // the local link's shared bar lines
    std::atomic<int64_t> hostTimeNs{0};
    std::atomic<bool> fill{false};
    std::atomic<uint8_t> recArme{0};
    std::atomic<int> switchCounter{0};

    // Song segments (driven by the song player): length in steps (< 1 = off), staged row word,
    // tempo override, row mutes, clear request.
    std::atomic<int> segmentLength{0};
    std::atomic<uint64_t> stagedRow{0};
    std::atomic<int> segmentCounter{0};
    std::atomic<int> currentRowShared{-1};
    std::atomic<float> songTempo{0.0f};
    std::atomic<uint8_t> songMutes{0};
    // The transposition of the song row playing, taken with the row at its first step; 0 outside
    // song mode.
    std::atomic<int> transpLigne{0};
    std::atomic<bool> clearRow{false};
    std::atomic<bool> anchorShared{false}; // the segment anchor is set

    // Set each block. The song row's tempo and mutes as the block starts; kind 2 events change them.
    float songTempoAuDebut = 0.0f;
    int finDeChanson = -1; // the sample of this block where the song ended, or -1
    uint8_t songMutesAuDebut = 0;
    bool ranThisBlock = false;
    bool holdsCleared = false;
    bool linkDrives = false;

    static int64_t nowNs();
    // The staged row word: row, start offset, length, tempo, mutes and transposition, marked valid.
    static uint64_t packRow(int row, int depart, int length, int bpm, int mutes, int transp);
    // The staged word that ends the song at the end of the segment playing.
    static uint64_t packFin() { return (uint64_t{1} << 63) | (uint64_t{1} << 62); }

private:
    struct Hold
    {
        bool active = false;
        double offTime = 0.0;
        uint8_t note = 60;
    };
    struct Cut
    {
        bool active = false, immediate = false;
        double time = 0.0;
        uint8_t note = 60;
    };
    struct Retrait
    {
        Pattern* motif = nullptr;
        bool sortant = false; // a switch's leaving pattern, kept for the bank
    };
    // What the clock says for one block.
    struct Horloge
    {
        double bpm = 120.0, pos = 0.0;
        bool clock = false, fromHost = false, headGavePosition = false, jumpedBack = false;
        std::optional<int64_t> blockTime;
    };

    // The steps of process, in their order.
    void commenceBloc();
    void prendInstallation();
    void prendBasculeSegment(bool crossing);
    Horloge lisHorloge(const TeteLecture* tete, float fallbackBpm);
    void attendDepartProgramme(Horloge& h, bool seqOn, int numSamples);
    void joueFenetre(const Horloge& h, int numSamples, int segment);
    double prendBasculeFinDeMotif(double pos, double end, double& origin);
    double franchitLesSegments(double pos, double& end, int segment, bool tempoLocal);
    void changeDeTempo(double boundary, double& end);
    bool basculeAuSegment(double boundary);
    void finitLaChanson(double boundary);
    void relacheNotesSautees();
    void emetCoupes();
    void emetFinsDeGate(double end);
    void arreteHorloge(bool headGavePosition, int segment);

    void emit(const Event& e);
    void emitOff(int offset, int track, int note, bool gateEnd);
    void emetDebut(int offset, bool nouveauMotif);
    void renderWindow(const Pattern& p, double a, double b, double shift);
    void renderTrack(const Pattern& p, int track, double a, double b, double shift);
    // One track's window in its own steps: [lo, hi) in pattern steps, e..w in track steps.
    struct Fenetre
    {
        double lo, hi, e, w, s, m, swingDelay;
        int len;
        bool contient(double t) const { return t >= lo && t < hi; }
    };
    bool conditionPasses(int track, int cond, int64_t j, int len) const;
    void renderArpTicks(const Track& tr, int track, const Fenetre& f);
    int offsetOf(double t) const;
    void sortEvents();
    void setPlaying(Pattern* p);
    bool segmentBookkeeping(int length, int numSamples);
    // Takes the staged row at a segment's start; false when the word ends the song.
    bool prendLigne(int length);

    // The hand-off (see the diagram above the class).
    AtomicSlot<Pattern>& slotDe(Moment m) { return demandes[(size_t)m]; }
    const AtomicSlot<Pattern>& slotDe(Moment m) const { return demandes[(size_t)m]; }
    bool placePourRetrait() const { return retraits.freeSpace() >= 1; }
    void retire(Pattern* p, bool sortant);

    static constexpr int kRetraits = 16;
    static constexpr int kSortantsGardes = 8;
    AtomicSlot<Pattern> pending;
    std::array<AtomicSlot<Pattern>, 2> demandes;
    SpscQueue<Retrait, kRetraits> retraits;
    Retrait differe; // audio thread: displaced in this block, queued at the next one's start
    std::deque<std::unique_ptr<Pattern>> sortants; // message thread
    Pattern* playingPattern = nullptr;             // owned by the audio thread while it plays
    std::atomic<Pattern*> playingShared{nullptr};
    std::atomic<double> patternOrigin{0.0};

    double sampleRate = 48000.0;
    std::vector<Event> eventArray;
    int count = 0;
    int remplacable = -1; // once the array is full: the last place a note-off may take
    int blockLength = 0;
    double blockStart = 0.0, stepsPerSample = 0.0;

    std::array<Hold, kNumTracks> holds{};
    std::array<Cut, kNumTracks> cuts{};
    std::array<bool, kNumTracks> previousCondition{};
    // Song segments (audio thread).
    bool anchorSet = false;
    double segmentStart = 0.0, segmentEnd = 0.0;
    int currentSegmentLength = 1;
    int rowStartOffset = 0;
    int currentRow = -1;
    int transpEnCours = 0;          // transpLigne as this block's events take it
    bool switchedThisBlock = false; // a pattern changed in this block
    bool chansonFinie = false;      // the song's END passed: nothing plays until the clock stops
    bool finAnnoncee = false;

    bool hostWasPlaying = false;
    bool wasRunning = false;
    bool ranLocally = false;
};

} // namespace ulvex::seq
