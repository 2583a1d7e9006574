#pragma once

#include "../pelmar/concurrence/AtomicSlot.h"
#include "Pattern.h"
#include "TeteLecture.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    uint8_t kind = 0; // 0 trig (or arpeggiator tick), 1 note-off
    int32_t note = 60;
    float velocity = 0.0f;
    int32_t stepIndex = -1;
    const Step* step = nullptr;
    bool gateEnd = false;
    bool arpTick = false;
};

// The step index that absolute track step j plays, for a direction and a track length.
int stepIndexFor(int direction, int64_t j, int len, int track);
// The deterministic probability draw of a trig: true when it plays.
bool probabilityPasses(int64_t j, int track, int prob);

// Turns the playing pattern into sorted, sample-stamped events block by block.
// Message thread: installPattern, snapshot, collectRetired and the atomics.
// Audio thread: process and everything it touches.
class Sequencer
{
public:
    Sequencer() = default;
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    void prepare(double rate, int maxBlock);
    void reset();

    void installPattern(std::unique_ptr<Pattern> pattern, bool cutHolds, bool clearHolds);
    std::unique_ptr<Pattern> snapshot() const;
    void collectRetired();
    // Queues a pattern to take over at the end of the playing one (chain and pattern changes).
    void queueAtEnd(std::unique_ptr<Pattern> pattern);
    bool queuedAtEndWaiting() const { return !queuedAtEnd.isEmpty(); }
    std::unique_ptr<Pattern> withdrawQueuedAtEnd();
    // The pattern the audio thread handed back after a switch, for the bank.
    std::unique_ptr<Pattern> takeSecondRetired();
    // Song and chain switches at segment crossings.
    bool segmentSlotsFree() const;
    void placeSegmentNext(std::unique_ptr<Pattern> pattern);
    std::unique_ptr<Pattern> withdrawSegmentNext();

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
    std::atomic<bool> clearRow{false};
    std::atomic<bool> anchorShared{false}; // the segment anchor is set

    // Set each block.
    bool ranThisBlock = false;
    bool switchedThisBlock = false;
    bool holdsCleared = false;
    bool linkDrives = false;

    static int64_t nowNs();
    // The staged row word: row, start offset, length, tempo and mutes, marked valid.
    static uint64_t packRow(int row, int depart, int length, int bpm, int mutes);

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

    void emit(const Event& e);
    void emitOff(int offset, int track, int note, bool gateEnd);
    void renderWindow(const Pattern& p, double a, double b, double shift);
    void renderTrack(const Pattern& p, int track, double a, double b, double shift);
    int offsetOf(double t) const;
    void sortEvents();
    void setPlaying(Pattern* p);
    bool segmentBookkeeping(int length, int numSamples);

    double sampleRate = 48000.0;
    std::vector<Event> eventArray;
    int count = 0;
    int blockLength = 0;
    double blockStart = 0.0, stepsPerSample = 0.0;

    AtomicSlot<Pattern> pending, retired, queuedAtEnd, secondRetired, segmentNext;
    Pattern* playingPattern = nullptr; // owned by the audio thread while it plays
    std::atomic<Pattern*> playingShared{nullptr};
    Pattern* previous = nullptr;
    std::atomic<double> patternOrigin{0.0};

    std::array<Hold, kNumSeqTracks> holds{};
    std::array<Cut, kNumSeqTracks> cuts{};
    std::array<bool, kNumSeqTracks> previousCondition{};
    // Song segments (audio thread).
    bool anchorSet = false;
    double segmentStart = 0.0, segmentEnd = 0.0;
    int currentSegmentLength = 1;
    int rowStartOffset = 0;
    int currentRow = -1;

    bool hostWasPlaying = false;
    bool wasRunning = false;
    bool ranLocally = false;
};

} // namespace ulvex::seq
