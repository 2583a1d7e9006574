#pragma once

#include "pelmar/concurrence/SpscQueue.h"

#include <cstdint>

namespace ulvex
{

struct KeyboardEvent
{
    bool noteOn = false;
    uint8_t channel = 1; // 1..16
    uint8_t note = 60;   // 0..127
    float velocity = 0.0f;
};

// Notes from the on-screen keys and the computer keyboard, drained at the start of each block.
class KeyboardQueue
{
public:
    static constexpr int kCapacity = 256;

    bool push(bool noteOn, int channel, int note, float velocity)
    {
        KeyboardEvent e;
        e.noteOn = noteOn;
        e.channel = (uint8_t)juce::jlimit(1, 16, channel);
        e.note = (uint8_t)juce::jlimit(0, 127, note);
        e.velocity = juce::jlimit(0.0f, 1.0f, velocity);
        return queue.push(e);
    }
    template <typename Fn> void drain(Fn&& fn) { queue.drain(fn); }
    int size() const { return queue.size(); }

private:
    SpscQueue<KeyboardEvent, kCapacity> queue;
};

// A note or knob move captured while recording live, for the message thread to write in.
struct RecEvent
{
    int32_t track = 0;
    int32_t step = 0;
    int32_t note = 60;
    float velocity = 0.0f;
    bool off = false;
    bool lock = false;
    int32_t target = 0;
    float value = 0.0f;
};

using RecQueue = SpscQueue<RecEvent, 1024>;

} // namespace ulvex
