#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace ulvex::seq
{

struct Step;

// One sample-stamped thing for the processor to do in a block.
struct Event
{
    int32_t offset = 0;
    int32_t track = 0;
    uint8_t kind = 0; // 0 trig, 1 note-off
    int32_t note = 60;
    float velocity = 0.0f;
    int32_t stepIndex = -1;
    const Step* step = nullptr;
    bool gateEnd = false;
    bool arpTick = false;
};

// The step playback engine. Until patterns exist it schedules nothing; the processor
// already drives it block by block and reads its flags.
class Sequencer
{
public:
    void prepare(double rate, int maxBlock)
    {
        sampleRate = rate;
        const int g = std::max(1, (int)(rate * 60.0 / 300.0 * 0.25 * 0.5));
        eventArray.assign((size_t)(maxBlock / std::max(1, g / 6) * 12 + maxBlock / g * 96 + 222), Event{});
        reset();
    }
    void reset()
    {
        running.store(false);
        count = 0;
    }

    int process(juce::AudioPlayHead*, int, bool, float)
    {
        ranThisBlock = false;
        switchedThisBlock = false;
        holdsCleared = false;
        count = 0;
        return count;
    }

    const Event* events() const { return eventArray.data(); }
    // The playing pattern's step, or null when no pattern plays.
    const Step* stepAt(int /*track*/, int /*step*/) const { return nullptr; }
    // The arpeggiator mode of a track in the playing pattern; 0 when no pattern plays.
    int arpMode(int /*track*/) const { return 0; }
    // The step a track is on now, or -1 when the clock is not running.
    int displayStep(int /*track*/) const { return -1; }
    int eventCount() const { return count; }
    void collectRetired() {}

    std::atomic<double> tempo{120.0};
    std::atomic<bool> running{false};
    bool ranThisBlock = false;
    bool switchedThisBlock = false;
    bool holdsCleared = false;
    bool linkDrives = false;
    std::atomic<uint8_t> recArme{0}; // notes are recorded while armed and playing
    std::atomic<float> songTempo{0.0f};
    std::atomic<uint8_t> songMutes{0};

private:
    double sampleRate = 48000.0;
    std::vector<Event> eventArray;
    int count = 0;
};

} // namespace ulvex::seq
