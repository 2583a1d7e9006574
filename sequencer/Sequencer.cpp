#include "Sequencer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace ulvex::seq
{

namespace
{
constexpr double kEps = 0.0001;
constexpr double kForever = std::numeric_limits<double>::infinity();

uint32_t scramble(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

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
        return len - 1 - (int)positiveMod(j, len);
    case 2:
    {
        if (len == 1) return 0;
        const int64_t period = 2 * (int64_t)len - 2;
        const int64_t k = positiveMod(j, period);
        return (int)(k < len ? k : period - k);
    }
    case 3:
    {
        const uint32_t x =
            scramble((uint32_t)j * 0x85EBCA77u ^ ((uint32_t)track * 0xC2B2AE3Du + 0x85EBCA6Bu));
        return (int)(x % (uint32_t)len);
    }
    default:
        return (int)positiveMod(j, len);
    }
}

bool probabilityPasses(int64_t j, int track, int prob)
{
    if (prob >= 100) return true;
    const uint32_t x = scramble((uint32_t)j * 0x9E3779B1u ^ ((uint32_t)track * 0x9E37u + 0x9E3779B9u));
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
    delete playingPattern;
    delete previous;
}

void Sequencer::prepare(double rate, int maxBlock)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    const int g = std::max(1, (int)(sampleRate * 60.0 / 300.0 * 0.25 * 0.5));
    eventArray.assign((size_t)(maxBlock / std::max(1, g / 6) * 12 + maxBlock / g * 96 + 222), Event{});
    reset();
}

void Sequencer::reset()
{
    running.store(false);
    count = 0;
    anchorSet = false;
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
    clampPattern(*pattern);
    Pattern* next = pattern.release();
    Pattern* expected = pending.peek();
    // A request is never lost: the flags of a pattern we displace travel on with the new one.
    do
    {
        next->cutHolds = cutHolds || (expected != nullptr && expected->cutHolds);
        next->clearHolds = clearHolds || (expected != nullptr && expected->clearHolds);
    } while (!pending.compareExchange(expected, next));
    delete expected;
    collectRetired();
}

void Sequencer::queueAtEnd(std::unique_ptr<Pattern> pattern)
{
    if (!pattern) return;
    clampPattern(*pattern);
    queuedAtEnd.replace(std::move(pattern)); // a waiting pattern that never played is dropped here
}

std::unique_ptr<Pattern> Sequencer::snapshot() const
{
    auto copy = std::make_unique<Pattern>();
    if (const Pattern* p = pending.peek())
        *copy = *p;
    else if (const Pattern* q = playing())
        *copy = *q;
    copy->clearRuntime();
    return copy;
}

void Sequencer::collectRetired()
{
    retired.release();
}

std::unique_ptr<Pattern> Sequencer::takeSecondRetired()
{
    return secondRetired.release();
}

bool Sequencer::segmentSlotsFree() const
{
    return segmentNext.isEmpty() && secondRetired.isEmpty();
}

void Sequencer::placeSegmentNext(std::unique_ptr<Pattern> pattern)
{
    if (!pattern) return;
    clampPattern(*pattern);
    segmentNext.replace(std::move(pattern));
}

std::unique_ptr<Pattern> Sequencer::withdrawSegmentNext()
{
    return segmentNext.release();
}

std::unique_ptr<Pattern> Sequencer::withdrawQueuedAtEnd()
{
    return queuedAtEnd.release();
}

const Step* Sequencer::stepAt(int track, int step) const
{
    const Pattern* p = playing();
    if (p == nullptr || track < 0 || track >= kNumSeqTracks || step < 0 || step >= kMaxSteps) return nullptr;
    return &p->tracks[(size_t)track].steps[(size_t)step];
}

int Sequencer::arpMode(int track) const
{
    const Pattern* p = playing();
    if (p == nullptr || track < 0 || track >= kNumSeqTracks) return 0;
    return p->tracks[(size_t)track].arp.mode;
}

double Sequencer::samplesPerStep(int track) const
{
    const Pattern* p = playing();
    const double t = tempo.load();
    if (p == nullptr || t <= 0.0 || sampleRate <= 0.0 || track < 0 || track >= kNumSeqTracks) return 0.0;
    return sampleRate * 60.0 / t * 0.25 / speedMultiplier(p->tracks[(size_t)track].vitesse);
}

int Sequencer::displayStep(int track) const
{
    const Pattern* p = playing();
    if (!running.load() || p == nullptr || track < 0 || track >= kNumSeqTracks) return -1;
    const auto& t = p->tracks[(size_t)track];
    const double m = speedMultiplier(t.vitesse);
    const auto j = (int64_t)std::llround((position.load() - patternOrigin.load()) * m);
    return stepIndexFor(t.sens, j, std::clamp(t.longueur, 1, kMaxSteps), track);
}

int Sequencer::pendingOffNote(int track) const
{
    if (track < 0 || track >= kNumSeqTracks || !holds[(size_t)track].active) return -1;
    return holds[(size_t)track].note;
}

void Sequencer::coupeLesHold(bool immediate, double time)
{
    for (int t = 0; t < kNumSeqTracks; ++t)
    {
        auto& h = holds[(size_t)t];
        if (!h.active || std::isfinite(h.offTime)) continue;
        cuts[(size_t)t] = Cut{true, immediate, time, h.note};
        h.active = false;
    }
}

void Sequencer::emit(const Event& e)
{
    if (count < (int)eventArray.size()) eventArray[(size_t)count++] = e; // a full array drops the event
}

void Sequencer::emitOff(int offset, int track, int note, bool gateEnd)
{
    Event off;
    off.offset = offset;
    off.track = track;
    off.kind = 1;
    off.note = note;
    off.gateEnd = gateEnd;
    emit(off);
}

int Sequencer::offsetOf(double t) const
{
    const auto o = (int64_t)std::llround((t - blockStart) / stepsPerSample);
    return (int)std::clamp<int64_t>(o, 0, blockLength - 1);
}

void Sequencer::renderWindow(const Pattern& p, double a, double b, double shift)
{
    for (int t = 0; t < kNumSeqTracks; ++t)
        renderTrack(p, t, a, b, shift);
}

void Sequencer::renderTrack(const Pattern& p, int track, double a, double b, double s)
{
    const auto& tr = p.tracks[(size_t)track];
    const int len = std::clamp(tr.longueur, 1, kMaxSteps);
    const double m = speedMultiplier(tr.vitesse);
    const double lo = a - kEps, hi = b - kEps;
    const double e = (a + s) * m, w = (b + s) * m;
    const double swingDelay = (std::clamp(p.swing, 50, 80) - 50) / 50.0;
    auto inWindow = [lo, hi](double t) { return t >= lo && t < hi; };
    auto& hold = holds[(size_t)track];

    for (auto j = (int64_t)std::floor(e) - 1; j <= (int64_t)std::ceil(w) + 1; ++j)
    {
        const int index = stepIndexFor(tr.sens, j, len, track);
        const Step& st = tr.steps[(size_t)index];
        if (!st.on) continue;
        const double delay = tr.swingpas[(size_t)index] ? swingDelay : 0.0;
        const double t0 = (delay + st.micro / 24.0 + (double)j) / m - s;
        const int r = std::clamp<int>(st.ratch, 1, 8);
        bool any = false;
        for (int k = 0; k < r && !any; ++k)
            any = inWindow(t0 + k / (r * m));
        if (!any) continue;

        bool passes = true;
        const int cond = st.cond;
        if (cond >= 1 && cond <= 9)
        {
            const int64_t q = floorDiv(j, len);
            passes = positiveMod(q, conditionM(cond)) == conditionN(cond) - 1;
        }
        else if (cond == 10)
            passes = fill.load(std::memory_order_relaxed);
        else if (cond == 11)
            passes = !fill.load(std::memory_order_relaxed);
        else if (cond == 12)
            passes = previousCondition[(size_t)track];
        else if (cond == 13)
            passes = !previousCondition[(size_t)track];
        else if (cond == 14)
            passes = j >= 0 && j < len;
        else if (cond == 15)
            passes = !(j >= 0 && j < len);
        if (cond != 0 && cond != 12 && cond != 13 && cond < 16 && inWindow(t0))
            previousCondition[(size_t)track] = passes;
        if (!passes || !probabilityPasses(j, track, st.prob)) continue;

        for (int k = 0; k < r; ++k)
        {
            const double t = t0 + k / (r * m);
            if (!inWindow(t)) continue;
            Event ev;
            ev.offset = offsetOf(t);
            ev.track = track;
            ev.kind = 0;
            ev.note = st.note;
            ev.velocity = st.vel * (float)std::pow(0.85, k);
            ev.stepIndex = index;
            ev.step = &st;
            emit(ev);
        }

        if (inWindow(t0) && st.amp && !st.mute)
        {
            if (hold.active && hold.offTime <= t0 + kEps)
            {
                emitOff(offsetOf(hold.offTime), track, hold.note, true);
            }
            // A still-sounding note is taken over by the new trig without a note-off.
            hold = Hold{true, st.longueur == 0 ? kForever : t0 + st.longueur / m, st.note};
        }
    }

    if (tr.arp.mode != 0)
    {
        const double interval = std::clamp<int>(tr.arp.spd, 1, 127) / 6.0;
        for (auto n = (int64_t)std::floor((e - 1.0) / interval);
             n <= (int64_t)std::ceil((w + 1.0) / interval); ++n)
        {
            const double jt = (double)n * interval;
            double delay = 0.0;
            const double whole = std::round(jt);
            if (std::abs(jt - whole) < 1e-9 &&
                tr.swingpas[(size_t)stepIndexFor(tr.sens, (int64_t)whole, len, track)])
                delay = swingDelay;
            const double t = (jt + delay) / m - s;
            if (!inWindow(t)) continue;
            Event tick;
            tick.offset = offsetOf(t);
            tick.track = track;
            tick.kind = 0;
            tick.note = 60;
            tick.arpTick = true;
            emit(tick);
        }
    }
}

void Sequencer::sortEvents()
{
    // Insertion sort: stable, allocation-free, and blocks hold few events.
    auto before = [](const Event& x, const Event& y)
    {
        if (x.offset != y.offset) return x.offset < y.offset;
        const int rx = x.kind == 1 ? 0 : (x.arpTick ? 2 : 1);
        const int ry = y.kind == 1 ? 0 : (y.arpTick ? 2 : 1);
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
    if (clearRow.exchange(false)) anchorSet = false;
    if (!anchorSet) anchorShared.store(false);
    const double pos = position.load(std::memory_order_relaxed);
    const double h = numSamples * tempo.load(std::memory_order_relaxed) / 60.0 * 4.0 / sampleRate;
    bool crossed = false;
    if (!anchorSet || segmentStart > pos || pos > segmentEnd + currentSegmentLength)
    {
        segmentStart = std::floor((h + pos) / length) * length;
        anchorSet = true;
        anchorShared.store(true);
        crossed = true;
    }
    else if (segmentEnd <= pos + h)
    {
        segmentStart = segmentEnd;
        segmentCounter.fetch_add(1);
        crossed = true;
    }
    if (!crossed) return false;

    currentSegmentLength = length;
    const uint64_t word = stagedRow.load();
    if ((word >> 63) != 0)
    {
        const int row = (int)(word & 0xff);
        const int depart = (int)((word >> 8) & 0x7f);
        const int rowLength = (int)((word >> 15) & 0x7f);
        const int bpm = (int)((word >> 22) & 0x1ff);
        if (depart != 0 || rowLength != 0 || row != currentRow) rowStartOffset = depart;
        currentRow = row;
        currentRowShared.store(row);
        if (rowLength != 0) currentSegmentLength = rowLength;
        if (bpm != 0) songTempo.store((float)bpm);
        songMutes.store((uint8_t)((word >> 31) & 0x3f));
    }
    segmentEnd = segmentStart + currentSegmentLength;
    return true;
}

uint64_t Sequencer::packRow(int row, int depart, int length, int bpm, int mutes)
{
    return (uint64_t)std::clamp(row, 0, 255) | ((uint64_t)std::clamp(depart, 0, 127) << 8) |
           ((uint64_t)std::clamp(length, 0, 127) << 15) | ((uint64_t)std::clamp(bpm, 0, 511) << 22) |
           ((uint64_t)(mutes & 0x3f) << 31) | (uint64_t{1} << 63);
}

int Sequencer::process(const TeteLecture* tete, int numSamples, bool seqOn, float fallbackBpm)
{
    count = 0;
    ranThisBlock = switchedThisBlock = holdsCleared = false;
    for (auto& c : cuts)
        c.immediate = true; // a cut left from an earlier block is released at once
    if (previous != nullptr && secondRetired.isEmpty())
    {
        secondRetired.exchange(previous);
        previous = nullptr;
    }

    const int segment = segmentLength.load(std::memory_order_relaxed);
    const bool crossing = segment >= 1 && segmentBookkeeping(segment, numSamples);

    if (!pending.isEmpty() && retired.isEmpty())
    {
        Pattern* next = pending.take();
        retired.exchange(playingPattern);
        setPlaying(next);
        if (next->clearHolds)
        {
            holds = {};
            cuts = {};
            holdsCleared = true;
        }
        else if (next->cutHolds)
            coupeLesHold(true, 0.0);
    }

    if ((segment < 1 || crossing) && !segmentNext.isEmpty())
    {
        Pattern* next = segmentNext.take();
        Pattern* old = playingPattern;
        setPlaying(next);
        if (old != nullptr)
        {
            if (secondRetired.isEmpty())
                secondRetired.exchange(old);
            else if (previous == nullptr)
                previous = old;
            else if (retired.isEmpty())
                retired.exchange(old);
            else
                delete old; // every retire slot is full: the one case the audio thread frees
        }
        if (crossing)
            coupeLesHold(false, segmentStart);
        else
            coupeLesHold(true, 0.0);
        if (next->isPatternChange)
        {
            switchedThisBlock = true;
            switchCounter.fetch_add(1);
        }
    }

    if (playingPattern == nullptr || numSamples <= 0) return 0;
    blockLength = numSamples;

    // Clock: the host's play head when it plays, else the local transport.
    double fallback = fallbackBpm;
    const float override = songTempo.load(std::memory_order_relaxed);
    if (override > 0.0f) fallback = override;
    double bpm = std::clamp(fallback, 20.0, 300.0);
    double pos = position.load(std::memory_order_relaxed);
    bool clock = false, fromHost = false, headGavePosition = false, jumpedBack = false;
    std::optional<int64_t> blockTime;
    if (tete != nullptr && tete->joue)
    {
        if (const auto b = tete->bpm; b.has_value() && *b > 0.0) bpm = *b;
        if (const auto ppq = tete->ppq; ppq.has_value())
        {
            const double hostPos = *ppq * 4.0;
            headGavePosition = true;
            const bool localCatchUp = wasRunning && ranLocally && hostPos < pos && pos - hostPos <= 1.0;
            if (!localCatchUp)
            {
                jumpedBack = wasRunning && hostWasPlaying && pos - hostPos > 0.25;
                pos = hostPos;
            }
        }
        clock = true;
        fromHost = true;
        if (const auto t = tete->hostTimeNs; t.has_value())
        {
            hostTimeNs.store((int64_t)*t);
            blockTime = (int64_t)*t;
        }
        if (!hostWasPlaying && !linkDrives) localPlay.store(false);
        hostWasPlaying = true;
    }
    else if (tete != nullptr)
    {
        if (hostWasPlaying) localPlay.store(false);
        hostWasPlaying = false;
        clock = linkDrives ? false : localPlay.load();
        if (const auto t = tete->hostTimeNs; t.has_value()) blockTime = (int64_t)*t;
    }
    else
    {
        hostWasPlaying = false;
        clock = localPlay.load();
    }
    tempo.store(bpm, std::memory_order_relaxed);

    // A scheduled local start lands on its sample.
    const int64_t scheduled = scheduledStart.load();
    if (seqOn && clock && !fromHost && !wasRunning && scheduled != 0)
    {
        const int64_t now = blockTime.value_or(nowNs());
        double f = (double)(scheduled - now) * sampleRate * 1e-9;
        if (f < -sampleRate || f > 2.0 * sampleRate) f = 0.0;
        if (f < numSamples)
        {
            scheduledStart.store(0);
            pos = -(bpm / 60.0 * 4.0 / sampleRate) * f;
        }
        else
            clock = false; // waiting for the start
    }

    if (seqOn && clock)
    {
        ranThisBlock = true;
        ranLocally = !fromHost;
        stepsPerSample = bpm / 60.0 * 4.0 / sampleRate;
        blockStart = pos;
        const double end = pos + numSamples * stepsPerSample;
        position.store(end, std::memory_order_relaxed);

        if (jumpedBack)
            for (int t = 0; t < kNumSeqTracks; ++t)
            {
                auto& h = holds[(size_t)t];
                if (!h.active || !std::isfinite(h.offTime)) continue;
                emitOff(0, t, h.note, false);
                h.active = false;
            }

        double origin = patternOrigin.load(std::memory_order_relaxed);
        if (pos < origin - kEps) origin = 0.0;
        double from = pos;
        if (segment < 1 && !queuedAtEnd.isEmpty() && previous == nullptr)
        {
            const int longest = largestTrackLength(*playingPattern);
            const double boundary = std::ceil((pos - kEps - origin) / longest) * longest + origin;
            if (boundary < end - kEps)
            {
                Pattern* old = playingPattern;
                setPlaying(queuedAtEnd.take());
                previous = old;
                renderWindow(*old, pos, boundary, -origin);
                origin = boundary;
                switchedThisBlock = true;
                coupeLesHold(false, boundary);
                from = boundary;
            }
        }
        patternOrigin.store(origin, std::memory_order_relaxed);
        renderWindow(*playingPattern, from, end, segment >= 1 ? rowStartOffset - segmentStart : -origin);

        for (int t = 0; t < kNumSeqTracks; ++t)
        {
            auto& c = cuts[(size_t)t];
            if (!c.active) continue;
            const int at = c.immediate ? 0 : offsetOf(c.time);
            bool takenOver = false;
            for (int i = 0; i < count && !takenOver; ++i)
            {
                const auto& ev = eventArray[(size_t)i];
                takenOver = ev.track == t && ev.kind == 0 && !ev.arpTick && ev.offset <= at &&
                            ev.step != nullptr && ev.step->amp && !ev.step->mute;
            }
            if (!takenOver)
            {
                emitOff(at, t, c.note, false);
            }
            c.active = false;
        }

        for (int t = 0; t < kNumSeqTracks; ++t)
        {
            auto& h = holds[(size_t)t];
            if (!h.active || !std::isfinite(h.offTime) || h.offTime >= end - kEps) continue;
            emitOff(offsetOf(h.offTime), t, h.note, true);
            h.active = false;
        }
        sortEvents();
    }
    else
    {
        if (!headGavePosition)
        {
            position.store(0.0, std::memory_order_relaxed);
            patternOrigin.store(0.0, std::memory_order_relaxed);
            anchorSet = false;
            anchorShared.store(false);
            segmentEnd = std::max(1, segment);
        }
        if (wasRunning)
        {
            for (int t = 0; t < kNumSeqTracks; ++t)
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
    }

    wasRunning = seqOn && clock;
    running.store(wasRunning, std::memory_order_relaxed);
    return count;
}

} // namespace ulvex::seq
