/*
 * Keeps 128 note flags in two 64-bit atomic words: a note's bit 6 chooses the word and its low six
 * bits choose the bit. Each add or remove is one atomic read-modify-write, so concurrent changes
 * to the same word never lose each other's bits.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace pelmar
{

// 128 note flags written by the audio thread and read by the message thread without locks.
class NoteSet
{
public:
    void add(int note) { word(note).fetch_or(bit(note), std::memory_order_relaxed); }
    void remove(int note) { word(note).fetch_and(~bit(note), std::memory_order_relaxed); }
    // Relaxed loads: a reader sees each flag without any ordering against other memory the audio
    // thread writes.
    bool contains(int note) const
    {
        return (bits[(size_t)((note >> 6) & 1)].load(std::memory_order_relaxed) & bit(note)) != 0;
    }
    bool any() const
    {
        return (bits[0].load(std::memory_order_relaxed) | bits[1].load(std::memory_order_relaxed)) != 0;
    }
    void clear()
    {
        bits[0].store(0, std::memory_order_relaxed);
        bits[1].store(0, std::memory_order_relaxed);
    }

private:
    // Note 70 is word 1, bit 6 (70 & 63); note 5 is word 0, bit 5.
    static uint64_t bit(int note) { return uint64_t{1} << (note & 63); }
    std::atomic<uint64_t>& word(int note) { return bits[(size_t)((note >> 6) & 1)]; }
    std::array<std::atomic<uint64_t>, 2> bits{};
};

} // namespace pelmar

namespace ulvex
{
using pelmar::NoteSet;
} // namespace ulvex
