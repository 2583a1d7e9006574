/*
 * Turns the playing pattern into a list of sample-timed events for each audio block: trigs,
 * note-offs, segment starts and arpeggiator ticks. process() first resets the block state in
 * commenceBloc, which also retires the pattern that left during the previous block. It then tracks
 * song-row segments through segmentBookkeeping and prendLigne, which read a packed row word, and
 * swaps in waiting patterns from the pending slot or the moment slots. Next it reads the host or
 * local clock in lisHorloge. Finally joueFenetre renders the step window track by track, then adds
 * cuts and gate ends and sorts the events. The per-track holds and cuts carry note-off obligations
 * from one block to the next. Displaced patterns go through the retraits queue, which
 * collectRetired drains.
 */
#include "Sequencer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace ulvex::seq
{

namespace
{
// A tolerance that keeps a step lying exactly on a window edge in only one of the two windows.
constexpr double kEps = 0.0001;
// An offTime of kForever marks a note held until it is cut (gate length 0). The isfinite checks
// below tell the two kinds of hold apart.
constexpr double kForever = std::numeric_limits<double>::infinity();

// An xorshift: deterministic, so the same step count and track always hash to the same value on
// every pass.
uint32_t scramble(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Division rounded toward negative infinity: floorDiv(-1, 16) is -1, where plain / gives 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// For a positive b the result is in 0..b-1: positiveMod(-1, 16) is 15.
int64_t positiveMod(int64_t a, int64_t b)
{
    return ((a % b) + b) % b;
}
} // namespace

int stepIndexFor(int direction, int64_t j, int len, int track)
{
    len = std::max(1, len);
    switch (direction)
    {
    case 1:
        // Reverse direction: j = 0 plays the last step.
        return len - 1 - (int)positiveMod(j, len);
    case 2:
    {
        // With one step the ping-pong period below would be 0.
        if (len == 1) return 0;
        // The ping-pong period is 2 * len - 2, so the end steps are not repeated. With len 4, j =
        // 0..5 gives 0,1,2,3,2,1.
        const int64_t period = 2 * (int64_t)len - 2;
        const int64_t k = positiveMod(j, period);
        return (int)(k < len ? k : period - k);
    }
    case 3:
    {
        // Random direction: the index is hashed from j and the track, so replaying the same j
        // picks the same step.
        const uint32_t x =
            scramble((uint32_t)j * 0x85EBCA77u ^ ((uint32_t)track * 0xC2B2AE3Du + 0x85EBCA6Bu));
        return (int)(x % (uint32_t)len);
    }
    default:
        // Forward direction: a negative j wraps, so j = -1 gives len - 1.
        return (int)positiveMod(j, len);
    }
}

bool probabilityPasses(int64_t j, int track, int prob)
{
    if (prob >= 100) return true;
    const uint32_t x = scramble((uint32_t)j * 0x9E3779B1u ^ ((uint32_t)track * 0x9E37u + 0x9E3779B9u));
    // The top 24 bits scale to 0..1 and then to a percentage. A prob of 0 therefore never passes.
    return (float)(x >> 8) * (1.0f / 16777216.0f) * 100.0f < (float)prob;
}

int64_t Sequencer::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Sequencer::~Sequencer()
{
    collectRetired();
    delete differe.motif;
    delete playingPattern;
}

void Sequencer::prepare(double rate, int maxBlock)
{
    // A rate of zero or less falls back to 48000.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // g is half a sixteenth at 300 BPM: 1200 samples at 48000. The event capacity grows with the
    // block size and is allocated here, so process never allocates. With maxBlock 512: 512 / 200 *
    // 12 + 0 + 222 = 246 events.
    const int g = std::max(1, (int)(sampleRate * 60.0 / 300.0 * 0.25 * 0.5));
    eventArray.assign((size_t)(maxBlock / std::max(1, g / 6) * 12 + maxBlock / g * 96 + 222), Event{});
    reset();
}

void Sequencer::reset()
{
    // Stops and forgets the anchor, row, holds and cuts without emitting any note-offs.
    running.store(false);
    count = 0;
    anchorSet = false;
    chansonFinie = finAnnoncee = false;
    transpEnCours = 0;
    segmentStart = segmentEnd = 0.0;
    rowStartOffset = 0;
    currentRow = -1;
    currentRowShared.store(-1);
    holds = {};
    cuts = {};
    previousCondition = {};
    wasRunning = false;
}

void Sequencer::setPlaying(Pattern* p)
{
    playingPattern = p;
    playingShared.store(p, std::memory_order_release);
}

void Sequencer::installPattern(std::unique_ptr<Pattern> pattern, bool cutHolds, bool clearHolds)
{
    if (!pattern) return;
    collectRetired();
    // The pattern is clamped before it is published, so the audio thread only ever reads in-range
    // fields.
    clampPattern(*pattern);
    Pattern* next = pattern.release();
    Pattern* expected = pending.peek();
    // A request is never lost: the flags of a pattern we displace travel on with the new one.
    do
    {
        // The flags are recomputed on each attempt from whichever pattern is currently pending.
        next->cutHolds = cutHolds || (expected != nullptr && expected->cutHolds);
        next->clearHolds = clearHolds || (expected != nullptr && expected->clearHolds);
    } while (!pending.compareExchange(expected, next));
    // The displaced pattern was never taken by the audio thread, so it is freed here. expected is
    // null when nothing was pending.
    delete expected;
    collectRetired();
}

void Sequencer::demandeBascule(std::unique_ptr<Pattern> pattern, Moment moment)
{
    if (!pattern) return;
    clampPattern(*pattern);
    slotDe(moment).replace(std::move(pattern)); // a waiting request that never played is dropped here
}

std::unique_ptr<Pattern> Sequencer::retireDemande(Moment moment)
{
    return slotDe(moment).release();
}

std::unique_ptr<Pattern> Sequencer::snapshot() const
{
    auto copy = std::make_unique<Pattern>();
    // A pending pattern wins over the playing one because it is what will play next.
    if (const Pattern* p = pending.peek())
        *copy = *p;
    else if (const Pattern* q = playing())
        *copy = *q;
    // Runtime fields are cleared, so the copy carries only stored content.
    copy->clearRuntime();
    return copy;
}

void Sequencer::collectRetired()
{
    retraits.drain(
        [this](const Retrait& r)
        {
            // A retired pattern that was not leaving is freed. A leaving pattern is kept for
            // reprendMotifSortant.
            if (!r.sortant)
            {
                delete r.motif;
                return;
            }
            sortants.emplace_back(r.motif);
            // Leaving patterns nobody asked for are not kept forever.
            if ((int)sortants.size() > kSortantsGardes) sortants.pop_front();
        });
}

std::unique_ptr<Pattern> Sequencer::reprendMotifSortant()
{
    collectRetired();
    // Patterns are handed back oldest first.
    if (sortants.empty()) return nullptr;
    auto p = std::move(sortants.front());
    sortants.pop_front();
    return p;
}

bool Sequencer::peutBasculerAuSegment()
{
    collectRetired();
    // A segment switch is allowed only when no request is waiting and no leaving pattern still
    // waits to be picked up.
    return slotDe(Moment::Segment).isEmpty() && sortants.empty();
}

void Sequencer::retire(Pattern* p, bool sortant)
{
    // Room was checked before the pattern was displaced; the queue only drains meanwhile.
    if (p != nullptr) retraits.push(Retrait{p, sortant});
}

const Step* Sequencer::stepAt(int track, int step) const
{
    const Pattern* p = playing();
    if (p == nullptr || track < 0 || track >= kNumTracks || step < 0 || step >= kMaxSteps) return nullptr;
    return &p->tracks[(size_t)track].steps[(size_t)step];
}

int Sequencer::arpMode(int track) const
{
    const Pattern* p = playing();
    if (p == nullptr || track < 0 || track >= kNumTracks) return 0;
    return p->tracks[(size_t)track].arp.mode;
}

double Sequencer::samplesPerStep(int track) const
{
    const Pattern* p = playing();
    const double t = tempo.load();
    if (p == nullptr || t <= 0.0 || sampleRate <= 0.0 || track < 0 || track >= kNumTracks) return 0.0;
    // Samples per track step: 48000 Hz at 120 BPM and 1X gives 48000 * 0.5 * 0.25 = 6000.
    return sampleRate * 60.0 / t * 0.25 / speedMultiplier(p->tracks[(size_t)track].vitesse);
}

int Sequencer::displayStep(int track) const
{
    const Pattern* p = playing();
    if (!running.load() || p == nullptr || track < 0 || track >= kNumTracks) return -1;
    const auto& t = p->tracks[(size_t)track];
    const double m = speedMultiplier(t.vitesse);
    // The position since the pattern origin, scaled by the track speed and rounded to a whole
    // step.
    const auto j = (int64_t)std::llround((position.load() - patternOrigin.load()) * m);
    return stepIndexFor(t.sens, j, std::clamp(t.longueur, 1, kMaxSteps), track);
}

int Sequencer::pendingOffNote(int track) const
{
    if (track < 0 || track >= kNumTracks || !holds[(size_t)track].active) return -1;
    return holds[(size_t)track].note;
}

void Sequencer::coupeLesHold(bool immediate, double time)
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& h = holds[(size_t)t];
        // Only holds without a gate end become cuts. Gated notes end on their own in
        // emetFinsDeGate.
        if (!h.active || std::isfinite(h.offTime)) continue;
        cuts[(size_t)t] = Cut{true, immediate, time, h.note};
        h.active = false;
    }
}

void Sequencer::emit(const Event& e)
{
    if (count < (int)eventArray.size())
    {
        eventArray[(size_t)count++] = e;
        // The newest stored event is the first candidate for replacement by a note-off.
        remplacable = count - 1;
        return;
    }
    // A full array drops the event, but never a note-off: a lost one leaves its note sounding. It
    // takes the place of the latest trig instead (an off whose trig was dropped finds no note).
    if (e.kind != 1) return;
    // Walks back to the latest trig (kind 0). The decrement after the overwrite makes the next off
    // take an earlier trig.
    while (remplacable >= 0 && eventArray[(size_t)remplacable].kind != 0)
        --remplacable;
    if (remplacable >= 0) eventArray[(size_t)remplacable--] = e;
}

void Sequencer::emetDebut(int offset, bool nouveauMotif)
{
    Event e;
    e.offset = offset;
    // Track -1 and kind 2 mark a segment start. It carries the row's mutes and tempo as they stand
    // now.
    e.track = -1;
    e.kind = 2;
    e.motif = playingPattern;
    e.nouveauMotif = nouveauMotif;
    e.mutesLigne = songMutes.load(std::memory_order_relaxed);
    e.tempoLigne = songTempo.load(std::memory_order_relaxed);
    emit(e);
}

void Sequencer::emitOff(int offset, int track, int note, bool gateEnd)
{
    Event off;
    off.offset = offset;
    off.track = track;
    off.kind = 1;
    off.note = note;
    // gateEnd marks an off at the end of a gate, as opposed to a cut, a stop or a jump.
    off.gateEnd = gateEnd;
    emit(off);
}

int Sequencer::offsetOf(double t) const
{
    // Converts a step position to a sample offset and clamps it into 0..blockLength-1, so rounding
    // at the edges stays inside the block.
    const auto o = (int64_t)std::llround((t - blockStart) / stepsPerSample);
    return (int)std::clamp<int64_t>(o, 0, blockLength - 1);
}

void Sequencer::renderWindow(const Pattern& p, double a, double b, double shift)
{
    for (int t = 0; t < kNumTracks; ++t)
        renderTrack(p, t, a, b, shift);
}

void Sequencer::renderTrack(const Pattern& p, int track, double a, double b, double s)
{
    const auto& tr = p.tracks[(size_t)track];
    const int len = std::clamp(tr.longueur, 1, kMaxSteps);
    const double m = speedMultiplier(tr.vitesse);
    // The window is held both in pattern time and in track steps, (a + s) * m to (b + s) * m.
    // Swing 50..80 maps to a delay of 0..0.6 step; swing 65 gives 0.3.
    const Fenetre f{
        a - kEps, b - kEps, (a + s) * m, (b + s) * m, s, m, (std::clamp(p.swing, 50, 80) - 50) / 50.0, len};
    auto& hold = holds[(size_t)track];

    // One extra step is scanned on each side, so a neighbour pushed into the window by swing or
    // micro timing is still found.
    for (auto j = (int64_t)std::floor(f.e) - 1; j <= (int64_t)std::ceil(f.w) + 1; ++j)
    {
        const int index = stepIndexFor(tr.sens, j, len, track);
        const Step& st = tr.steps[(size_t)index];
        if (!st.on) continue;
        const double delay = tr.swingpas[(size_t)index] ? f.swingDelay : 0.0;
        // Example: m = 2, j = 3, no swing, micro 0, s = 0 gives t0 = 1.5.
        const double t0 = (delay + st.micro / 24.0 + (double)j) / m - s;
        // Ratchets are clamped to 1..8 and spread over one track step: r = 4, m = 1 gives offsets
        // 0, .25, .5 and .75.
        const int r = std::clamp<int>(st.ratch, 1, 8);
        bool any = false;
        // The step goes on if any repeat falls in the window, so the later repeats of a step that
        // began last block still play.
        for (int k = 0; k < r && !any; ++k)
            any = f.contient(t0 + k / (r * m));
        if (!any) continue;

        const int cond = st.cond;
        const bool passes = conditionPasses(track, cond, j, len);
        // Only A:B, fill and first-loop conditions record a result, and only in the window holding
        // the first repeat. PRE and NOT PRE therefore read the last such result, never their own.
        if (cond != 0 && cond != 12 && cond != 13 && cond < 16 && f.contient(t0))
            previousCondition[(size_t)track] = passes;
        if (!passes || !probabilityPasses(j, track, st.prob)) continue;

        for (int k = 0; k < r; ++k)
        {
            const double t = t0 + k / (r * m);
            if (!f.contient(t)) continue;
            Event ev;
            ev.offset = offsetOf(t);
            ev.track = track;
            ev.kind = 0;
            ev.note = st.note;
            // Each repeat is 0.85 times quieter than the one before: the third plays at 0.7225.
            ev.velocity = st.vel * (float)std::pow(0.85, k);
            ev.stepIndex = index;
            // These pointers point into the pattern, which is why a leaving pattern is retired
            // only in the next block.
            ev.step = &st;
            ev.motif = &p;
            ev.transpLigne = transpEnCours;
            emit(ev);
        }

        if (f.contient(t0) && st.amp && !st.mute)
        {
            // A gate that ends at or before this trig gets its gate-end off here, before the hold
            // is overwritten.
            if (hold.active && hold.offTime <= t0 + kEps)
            {
                emitOff(offsetOf(hold.offTime), track, hold.note, true);
            }
            // A still-sounding note is taken over by the new trig without a note-off.
            hold = Hold{true, st.longueur == 0 ? kForever : t0 + st.longueur / m, st.note};
        }
    }

    // Arpeggiator ticks are rendered only when the arp mode is not off.
    if (tr.arp.mode != 0) renderArpTicks(tr, track, f);
}

bool Sequencer::conditionPasses(int track, int cond, int64_t j, int len) const
{
    // Example: len 16, "2:3" (cond 4) at j = 16 is loop 1; 1 mod 3 is 1, which equals 2 - 1, so
    // the step passes.
    if (cond >= 1 && cond <= 9)
        return positiveMod(floorDiv(j, len), conditionM(cond)) == conditionN(cond) - 1;
    if (cond == 10) return fill.load(std::memory_order_relaxed);
    if (cond == 11) return !fill.load(std::memory_order_relaxed);
    if (cond == 12) return previousCondition[(size_t)track];
    if (cond == 13) return !previousCondition[(size_t)track];
    // "1ST" holds only on the first pass, j in 0..len-1. Negative j counts as not first.
    if (cond == 14) return j >= 0 && j < len;
    if (cond == 15) return !(j >= 0 && j < len);
    // Condition 0 and any unknown condition always pass.
    return true;
}

void Sequencer::renderArpTicks(const Track& tr, int track, const Fenetre& f)
{
    // Ticks every SPD/6 steps; a tick on a whole step swings with that step.
    const double interval = std::clamp<int>(tr.arp.spd, 1, 127) / 6.0;
    // SPD 6 ticks every step and SPD 3 every half step. Ticks are indexed from one step before the
    // window.
    for (auto n = (int64_t)std::floor((f.e - 1.0) / interval);
         n <= (int64_t)std::ceil((f.w + 1.0) / interval); ++n)
    {
        const double jt = (double)n * interval;
        double delay = 0.0;
        const double whole = std::round(jt);
        if (std::abs(jt - whole) < 1e-9 &&
            tr.swingpas[(size_t)stepIndexFor(tr.sens, (int64_t)whole, f.len, track)])
            delay = f.swingDelay;
        const double t = (jt + delay) / f.m - f.s;
        if (!f.contient(t)) continue;
        Event tick;
        tick.offset = offsetOf(t);
        tick.track = track;
        tick.kind = 0;
        // The note is fixed at 60. The tick only clocks the arpeggiator and is marked by arpTick.
        tick.note = 60;
        tick.arpTick = true;
        emit(tick);
    }
}

void Sequencer::sortEvents()
{
    // Insertion sort: stable, allocation-free, and blocks hold few events.
    auto before = [](const Event& x, const Event& y)
    {
        if (x.offset != y.offset) return x.offset < y.offset;
        // Note-offs, then a new segment's start, then trigs, then arpeggiator ticks.
        auto rank = [](const Event& e) { return e.kind == 1 ? 0 : (e.kind == 2 ? 1 : (e.arpTick ? 3 : 2)); };
        const int rx = rank(x);
        const int ry = rank(y);
        return rx < ry;
    };
    for (int i = 1; i < count; ++i)
    {
        const Event e = eventArray[(size_t)i];
        int k = i - 1;
        while (k >= 0 && before(e, eventArray[(size_t)k]))
        {
            eventArray[(size_t)k + 1] = eventArray[(size_t)k];
            --k;
        }
        eventArray[(size_t)k + 1] = e;
    }
}

bool Sequencer::segmentBookkeeping(int length, int numSamples)
{
    // A clearRow request drops the anchor, so this block re-anchors.
    if (clearRow.exchange(false)) anchorSet = false;
    if (!anchorSet) anchorShared.store(false);
    const double pos = position.load(std::memory_order_relaxed);
    // h is the block's span in steps: 512 samples at 120 BPM and 48000 Hz gives 512 * 8 / 48000 ≈
    // 0.085.
    const double h = numSamples * tempo.load(std::memory_order_relaxed) / 60.0 * 4.0 / sampleRate;
    // Re-anchors when there is no anchor, when the position jumped before the segment, or when it
    // jumped more than one segment past its end.
    if (!anchorSet || segmentStart > pos || pos > segmentEnd + currentSegmentLength)
    {
        // Anchors on the boundary at or below the block's end. With length 16, pos 15.95 and h
        // 0.085, floor(16.035 / 16) * 16 gives 16.
        segmentStart = std::floor((h + pos) / length) * length;
        anchorSet = true;
        anchorShared.store(true);
        prendLigne(length); // a song does not end before it starts
        return true;
    }
    // A boundary inside the block is crossed on its sample, as the window is played.
    if (segmentEnd > pos + kEps) return false;
    segmentStart = segmentEnd;
    segmentCounter.fetch_add(1);
    // prendLigne returns false on an END word, which ends the song.
    if (!prendLigne(length)) chansonFinie = true;
    return true;
}

bool Sequencer::prendLigne(int length)
{
    currentSegmentLength = length;
    const uint64_t word = stagedRow.load();
    // The row word is valid when bit 63 is set. Bit 62 set along with it means END. packRow never
    // sets bit 62.
    const bool fin = (word >> 63) != 0 && ((word >> 62) & 1) != 0;
    if ((word >> 63) != 0 && !fin)
    {
        const int row = (int)(word & 0xff);
        const int depart = (int)((word >> 8) & 0x7f);
        const int rowLength = (int)((word >> 15) & 0x7f);
        const int bpm = (int)((word >> 22) & 0x1ff);
        // A row with a start, a length of its own, or a different row number resets the start
        // offset. The same row repeating with zeros keeps running on.
        if (depart != 0 || rowLength != 0 || row != currentRow) rowStartOffset = depart;
        currentRow = row;
        currentRowShared.store(row);
        // A length or bpm of 0 means the segment length and the current tempo stand.
        if (rowLength != 0) currentSegmentLength = rowLength;
        if (bpm != 0) songTempo.store((float)bpm);
        songMutes.store((uint8_t)((word >> 31) & 0x3f));
        // The transposition is stored offset by 64 to keep it unsigned.
        transpEnCours = (int)((word >> 37) & 0x7f) - 64;
        transpLigne.store(transpEnCours);
    }
    // segmentEnd is updated even when the word is not valid.
    segmentEnd = segmentStart + currentSegmentLength;
    return !fin;
}

uint64_t Sequencer::packRow(int row, int depart, int length, int bpm, int mutes, int transp)
{
    // Each field is clamped to its bit width: row in bits 0-7, depart 8-14, length 15-21, bpm
    // 22-30, mutes 31-36 and transp + 64 in 37-43.
    return (uint64_t)std::clamp(row, 0, 255) | ((uint64_t)std::clamp(depart, 0, 127) << 8) |
           ((uint64_t)std::clamp(length, 0, 127) << 15) | ((uint64_t)std::clamp(bpm, 0, 511) << 22) |
           ((uint64_t)(mutes & 0x3f) << 31) | ((uint64_t)(std::clamp(transp, -64, 63) + 64) << 37) |
           (uint64_t{1} << 63);
}

int Sequencer::process(const TeteLecture* tete, int numSamples, bool seqOn, float fallbackBpm)
{
    commenceBloc();
    const int segment = segmentLength.load(std::memory_order_relaxed);
    // A segment length below 1 means no song segmentation; patterns switch at the end of a pattern
    // instead.
    const bool crossing = segment >= 1 && segmentBookkeeping(segment, numSamples);
    prendInstallation();
    // The segment slot is taken at a crossing, or in any block when unsegmented.
    if (segment < 1 || crossing) prendBasculeSegment(crossing);
    if (playingPattern == nullptr || numSamples <= 0) return 0;
    if (crossing || switchedThisBlock) emetDebut(0, switchedThisBlock);
    blockLength = numSamples;

    auto h = lisHorloge(tete, fallbackBpm);
    attendDepartProgramme(h, seqOn, numSamples);
    if (seqOn && h.clock)
        joueFenetre(h, numSamples, segment);
    else
        arreteHorloge(h.headGavePosition, segment);

    // The next block reads wasRunning to detect a start or a stop.
    wasRunning = seqOn && h.clock;
    running.store(wasRunning, std::memory_order_relaxed);
    return count;
}

void Sequencer::commenceBloc()
{
    count = 0;
    finDeChanson = -1;
    // Row values are fixed at block start, so events emitted before a row change use the old ones.
    transpEnCours = transpLigne.load(std::memory_order_relaxed);
    songTempoAuDebut = songTempo.load(std::memory_order_relaxed);
    songMutesAuDebut = songMutes.load(std::memory_order_relaxed);
    ranThisBlock = switchedThisBlock = holdsCleared = false;
    for (auto& c : cuts)
        c.immediate = true; // a cut left from an earlier block is released at once
    // No event points into last block's leaving pattern any more.
    if (differe.motif != nullptr)
    {
        // The leaving pattern can be retired now because last block's events no longer point into
        // it.
        retire(differe.motif, differe.sortant);
        differe = {};
    }
}

void Sequencer::prendInstallation()
{
    // The swap waits until placePourRetrait allows it, so the displaced pattern can always be
    // queued.
    if (pending.isEmpty() || !placePourRetrait()) return;
    Pattern* next = pending.take();
    // The replaced pattern is retired as not leaving, so collectRetired frees it.
    retire(playingPattern, false);
    setPlaying(next);
    // clearHolds drops holds and cuts without any note-off, while cutHolds turns held notes into
    // immediate cuts.
    if (next->clearHolds)
    {
        holds = {};
        cuts = {};
        holdsCleared = true;
    }
    else if (next->cutHolds)
        coupeLesHold(true, 0.0);
}

void Sequencer::prendBasculeSegment(bool crossing)
{
    auto& slot = slotDe(Moment::Segment);
    if (slot.isEmpty() || !placePourRetrait()) return;
    Pattern* next = slot.take();
    if (next == nullptr) return; // withdrawn meanwhile
    retire(playingPattern, true);
    setPlaying(next);
    // At a crossing the cut lands on the segment's first sample; otherwise it takes effect at
    // once.
    if (crossing)
        coupeLesHold(false, segmentStart);
    else
        coupeLesHold(true, 0.0);
    // Only a real pattern change counts as a switch.
    if (next->isPatternChange)
    {
        switchedThisBlock = true;
        switchCounter.fetch_add(1);
    }
}

Sequencer::Horloge Sequencer::lisHorloge(const TeteLecture* tete, float fallbackBpm)
{
    // The host's play head when it plays, else the local transport.
    Horloge h;
    double fallback = fallbackBpm;
    const float override = songTempo.load(std::memory_order_relaxed);
    if (override > 0.0f) fallback = override;
    // A row's tempo overrides the fallback, clamped to 20..300. A positive host tempo replaces it
    // while the host plays, without clamping.
    h.bpm = std::clamp(fallback, 20.0, 300.0);
    h.pos = position.load(std::memory_order_relaxed);
    if (tete != nullptr && tete->joue)
    {
        if (const auto b = tete->bpm; b.has_value() && *b > 0.0) h.bpm = *b;
        if (const auto ppq = tete->ppq; ppq.has_value())
        {
            // The host's ppq counts quarter notes; times 4 gives sixteenth steps.
            const double hostPos = *ppq * 4.0;
            h.headGavePosition = true;
            // On the local clock the position may run up to one step ahead of the host. It is
            // kept, so those steps are not played twice.
            const bool localCatchUp = wasRunning && ranLocally && hostPos < h.pos && h.pos - hostPos <= 1.0;
            if (!localCatchUp)
            {
                // A jump back counts only when the host was already playing and moved back more
                // than a quarter step.
                h.jumpedBack = wasRunning && hostWasPlaying && h.pos - hostPos > 0.25;
                h.pos = hostPos;
            }
        }
        h.clock = true;
        h.fromHost = true;
        if (const auto t = tete->hostTimeNs; t.has_value())
        {
            hostTimeNs.store((int64_t)*t);
            h.blockTime = (int64_t)*t;
        }
        // When the host starts playing, the local transport stops unless link drives.
        if (!hostWasPlaying && !linkDrives) localPlay.store(false);
        hostWasPlaying = true;
    }
    else if (tete != nullptr)
    {
        if (hostWasPlaying) localPlay.store(false);
        hostWasPlaying = false;
        h.clock = linkDrives ? false : localPlay.load();
        if (const auto t = tete->hostTimeNs; t.has_value()) h.blockTime = (int64_t)*t;
    }
    else
    {
        hostWasPlaying = false;
        h.clock = localPlay.load();
    }
    tempo.store(h.bpm, std::memory_order_relaxed);
    return h;
}

void Sequencer::attendDepartProgramme(Horloge& h, bool seqOn, int numSamples)
{
    // A scheduled local start lands on its sample.
    const int64_t scheduled = scheduledStart.load();
    if (!seqOn || !h.clock || h.fromHost || wasRunning || scheduled == 0) return;
    const int64_t now = h.blockTime.value_or(nowNs());
    // f is the number of samples until the scheduled start. A start more than a second late or two
    // seconds early is treated as now.
    double f = (double)(scheduled - now) * sampleRate * 1e-9;
    if (f < -sampleRate || f > 2.0 * sampleRate) f = 0.0;
    if (f < numSamples)
    {
        scheduledStart.store(0);
        // A negative position puts step 0 f samples into the block: f = 100 at 120 BPM and 48000
        // Hz gives pos = -100 * 8 / 48000 ≈ -0.0167.
        h.pos = -(h.bpm / 60.0 * 4.0 / sampleRate) * f;
    }
    else
        h.clock = false; // waiting for the start
}

void Sequencer::joueFenetre(const Horloge& h, int numSamples, int segment)
{
    ranThisBlock = true;
    ranLocally = !h.fromHost;
    stepsPerSample = h.bpm / 60.0 * 4.0 / sampleRate;
    blockStart = h.pos;
    double end = h.pos + numSamples * stepsPerSample;
    const int64_t debutNs = h.blockTime.value_or(nowNs());
    if (!h.fromHost)
    {
        // On the local clock the window eases onto the group's bar lines, if another member told them.
        if (!wasRunning) phaseGroupe.oublie();
        end += phaseGroupe.rattrape(debutNs, h.pos, end - h.pos);
        // The window may have been stretched, so steps per sample is recomputed to map the new
        // span onto the same samples.
        stepsPerSample = (end - h.pos) / numSamples;
    }

    if (h.jumpedBack) relacheNotesSautees();

    double origin = patternOrigin.load(std::memory_order_relaxed);
    // A position before the origin means the transport went back, so the origin returns to 0.
    if (h.pos < origin - kEps) origin = 0.0;
    const double from = segment < 1 ? prendBasculeFinDeMotif(h.pos, end, origin)
                                    : franchitLesSegments(h.pos, end, segment, !h.fromHost);
    patternOrigin.store(origin, std::memory_order_relaxed);
    position.store(end, std::memory_order_relaxed);
    if (!h.fromHost)
        phaseGroupe.publie(debutNs + (int64_t)std::llround(numSamples * 1e9 / sampleRate), end, h.bpm);
    if (chansonFinie)
        finitLaChanson(from);
    else
        renderWindow(*playingPattern, from, end, segment >= 1 ? rowStartOffset - segmentStart : -origin);

    // Cuts are checked against the trigs already emitted, so they must come after rendering. The
    // sort comes last.
    emetCoupes();
    emetFinsDeGate(end);
    sortEvents();
}

double Sequencer::prendBasculeFinDeMotif(double pos, double end, double& origin)
{
    // The leaving pattern plays up to the boundary; the waiting one from there on.
    auto& slot = slotDe(Moment::FinDeMotif);
    if (slot.isEmpty() || !placePourRetrait()) return pos;
    const int longest = largestTrackLength(*playingPattern);
    // The next multiple of the longest track from the origin: longest 16, origin 0 and pos 30 give
    // 32.
    const double boundary = std::ceil((pos - kEps - origin) / longest) * longest + origin;
    // No boundary falls inside this window, so the request waits.
    if (boundary >= end - kEps) return pos;
    Pattern* next = slot.take();
    if (next == nullptr) return pos; // withdrawn meanwhile
    Pattern* old = playingPattern;
    setPlaying(next);
    differe = Retrait{old, true};
    // The old pattern plays up to the boundary; the caller renders the new one from there with the
    // new origin.
    renderWindow(*old, pos, boundary, -origin);
    origin = boundary;
    switchedThisBlock = true;
    emetDebut(offsetOf(boundary), true);
    coupeLesHold(false, boundary);
    return boundary;
}

double Sequencer::franchitLesSegments(double pos, double& end, int segment, bool tempoLocal)
{
    // Each segment plays up to its boundary; the next row (or the song's end) starts on it.
    double from = pos;
    // Each boundary strictly inside the window is crossed in turn, so short rows can cross several
    // in one block.
    while (anchorSet && !chansonFinie && segmentEnd > from + kEps && segmentEnd < end - kEps)
    {
        const double boundary = segmentEnd;
        renderWindow(*playingPattern, from, boundary, rowStartOffset - segmentStart);
        from = boundary;
        segmentStart = boundary;
        segmentCounter.fetch_add(1);
        if (!prendLigne(segment))
        {
            chansonFinie = true;
            break;
        }
        // Only the local clock takes a row's tempo; the host's tempo is not overridden.
        if (tempoLocal) changeDeTempo(boundary, end);
        const bool nouveauMotif = basculeAuSegment(boundary);
        emetDebut(offsetOf(boundary), nouveauMotif);
    }
    return from;
}

void Sequencer::changeDeTempo(double boundary, double& end)
{
    // A row with its own tempo takes it on its first sample: the rest of the block is timed anew.
    const float bpm = songTempo.load(std::memory_order_relaxed);
    if (bpm <= 0.0f) return;
    const double rate = std::clamp((double)bpm, 20.0, 300.0) / 60.0 * 4.0 / sampleRate;
    if (rate == stepsPerSample) return;
    // The boundary keeps the sample it fell on, and the rest of the block is timed at the new rate
    // from there.
    const double samplesIn = (boundary - blockStart) / stepsPerSample;
    blockStart = boundary - samplesIn * rate;
    stepsPerSample = rate;
    end = blockStart + blockLength * rate;
    tempo.store(std::clamp((double)bpm, 20.0, 300.0), std::memory_order_relaxed);
}

bool Sequencer::basculeAuSegment(double boundary)
{
    // The leaving pattern's events of this block still point into it: it is queued next block.
    auto& slot = slotDe(Moment::Segment);
    // A block defers only one leaving pattern, so a second boundary in the same block keeps the
    // pattern playing.
    if (slot.isEmpty() || differe.motif != nullptr || !placePourRetrait()) return false;
    Pattern* next = slot.take();
    if (next == nullptr) return false; // withdrawn meanwhile
    differe = Retrait{playingPattern, true};
    setPlaying(next);
    coupeLesHold(false, boundary);
    if (!next->isPatternChange) return false;
    switchedThisBlock = true;
    switchCounter.fetch_add(1);
    return true;
}

void Sequencer::finitLaChanson(double boundary)
{
    // The song's last segment ends here: its notes end with it and the transport stops.
    const int at = offsetOf(boundary);
    // The song's end offset is reported only once.
    if (!finAnnoncee) finDeChanson = at;
    finAnnoncee = true;
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& h = holds[(size_t)t];
        // Notes that last past the boundary end here. Those ending earlier got their gate-end off
        // during rendering.
        if (h.active && (!std::isfinite(h.offTime) || h.offTime >= boundary - kEps))
        {
            emitOff(at, t, h.note, false);
            h.active = false;
        }
    }
    localPlay.store(false);
}

void Sequencer::relacheNotesSautees()
{
    // The host jumped back: notes held to a gate end are released at once.
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& h = holds[(size_t)t];
        // Only gated notes are released; notes held until cut keep sounding.
        if (!h.active || !std::isfinite(h.offTime)) continue;
        emitOff(0, t, h.note, false);
        h.active = false;
    }
}

void Sequencer::emetCoupes()
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& c = cuts[(size_t)t];
        if (!c.active) continue;
        const int at = c.immediate ? 0 : offsetOf(c.time);
        bool takenOver = false;
        for (int i = 0; i < count && !takenOver; ++i)
        {
            const auto& ev = eventArray[(size_t)i];
            // A new amp trig on the same track at or before the cut takes the voice over, so no
            // off is sent.
            takenOver = ev.track == t && ev.kind == 0 && !ev.arpTick && ev.offset <= at &&
                        ev.step != nullptr && ev.step->amp && !ev.step->mute;
        }
        if (!takenOver) emitOff(at, t, c.note, false);
        c.active = false;
    }
}

void Sequencer::emetFinsDeGate(double end)
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& h = holds[(size_t)t];
        // Only gates ending inside this window are released; later ones stay held.
        if (!h.active || !std::isfinite(h.offTime) || h.offTime >= end - kEps) continue;
        emitOff(offsetOf(h.offTime), t, h.note, true);
        h.active = false;
    }
}

void Sequencer::arreteHorloge(bool headGavePosition, int segment)
{
    // With no host position, the transport returns to the start and the song is re-armed.
    if (!headGavePosition)
    {
        position.store(0.0, std::memory_order_relaxed);
        patternOrigin.store(0.0, std::memory_order_relaxed);
        anchorSet = false;
        anchorShared.store(false);
        segmentEnd = std::max(1, segment);
        chansonFinie = finAnnoncee = false;
    }
    // Notes are released only in the first block after the clock stops.
    if (!wasRunning) return;
    // The clock stopped: every held or cut note ends now.
    for (int t = 0; t < kNumTracks; ++t)
    {
        for (const bool isCut : {false, true})
        {
            const bool active = isCut ? cuts[(size_t)t].active : holds[(size_t)t].active;
            if (!active) continue;
            emitOff(0, t, isCut ? cuts[(size_t)t].note : holds[(size_t)t].note, false);
        }
        holds[(size_t)t].active = false;
        cuts[(size_t)t].active = false;
    }
}

} // namespace ulvex::seq
