#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace pelmar
{

// A fixed ring between one producer thread and one consumer thread. One entry always
// stays free, so Capacity - 1 records wait at most; a push into a full ring is dropped.
template <typename T, int Capacity> class SpscQueue
{
public:
    bool push(const T& value)
    {
        int s1, n1, s2, n2;
        fifo.prepareToWrite(1, s1, n1, s2, n2);
        if (n1 + n2 < 1) return false;
        ring[(size_t)(n1 > 0 ? s1 : s2)] = value;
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
    // Records a push would take now; only grows while the producer waits.
    int freeSpace() const { return fifo.getFreeSpace(); }

private:
    juce::AbstractFifo fifo{Capacity};
    std::array<T, Capacity> ring{};
};

} // namespace pelmar

namespace ulvex
{
using pelmar::SpscQueue;
} // namespace ulvex
