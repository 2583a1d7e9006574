#pragma once

#include <juce_core/juce_core.h>

#include <array>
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

// Notes from the on-screen keys and the computer keyboard, drained by the audio thread at
// the start of each block. One producer, one consumer; a full queue drops the new event.
class KeyboardQueue
{
public:
    static constexpr int kCapacity = 256;

    bool push(bool noteOn, int channel, int note, float velocity)
    {
        int s1, n1, s2, n2;
        fifo.prepareToWrite(1, s1, n1, s2, n2);
        if (n1 + n2 < 1) return false;
        auto& e = ring[(size_t)(n1 > 0 ? s1 : s2)];
        e.noteOn = noteOn;
        e.channel = (uint8_t)juce::jlimit(1, 16, channel);
        e.note = (uint8_t)juce::jlimit(0, 127, note);
        e.velocity = juce::jlimit(0.0f, 1.0f, velocity);
        fifo.finishedWrite(1);
        return true;
    }

    template <typename Fn> void drain(Fn&& fn)
    {
        int s1, n1, s2, n2;
        fifo.prepareToRead(fifo.getNumReady(), s1, n1, s2, n2);
        for (int i = 0; i < n1; ++i)
            fn(ring[(size_t)(s1 + i)]);
        for (int i = 0; i < n2; ++i)
            fn(ring[(size_t)(s2 + i)]);
        fifo.finishedRead(n1 + n2);
    }

    void clear() { fifo.reset(); }
    int size() const { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo{kCapacity};
    std::array<KeyboardEvent, kCapacity> ring{};
};

} // namespace ulvex
