#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace ableton
{
class Link;
}

namespace ulvex
{

// One Ableton Link session member. The session object is made on the message thread the first
// time Link is switched on (before that no network thread runs) and lives as long as this wrapper;
// the audio thread reaches it only through `capture`.
class LinkSync
{
public:
    LinkSync();
    ~LinkSync();

    void prepare(double sampleRate, int blockSize);
    // What the audio device says a sample takes from the callback to the output (message thread);
    // below 0: not known, one block is assumed.
    void setLatenceSortie(int samples) { latence.store(samples); }
    // Joins or leaves the Link group (message thread).
    void setEnabled(bool on);
    bool enabled() const { return actif.load(); }
    int numPeers() const;
    // Asks the group for this tempo (clamped to 20..999) now, keeping the beat where it is.
    void setTempo(double bpm);

    struct Capture
    {
        bool valid = false;
        double tempo = 120.0, beat = 0.0;
    };
    // Audio thread: the session's tempo and the beat (quantum 4) at the moment the block being
    // computed will be heard: now plus the device's output latency.
    Capture capture() const;

private:
    std::unique_ptr<ableton::Link> link;
    std::atomic<ableton::Link*> pret{nullptr};
    std::atomic<bool> actif{false};
    std::atomic<double> rate{44100.0};
    std::atomic<int> bloc{512};
    std::atomic<int> latence{-1};
};

} // namespace ulvex
