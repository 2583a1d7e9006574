#pragma once

#include <atomic>
#include <memory>

namespace pelmar
{

// A single-pointer hand-off between the message thread (which creates and deletes)
// and the audio thread (which only exchanges pointers).
template <typename T> class AtomicSlot
{
public:
    AtomicSlot() = default;
    AtomicSlot(const AtomicSlot&) = delete;
    AtomicSlot& operator=(const AtomicSlot&) = delete;
    ~AtomicSlot() { delete ptr.exchange(nullptr); }

    // Puts p in the slot and returns what was there.
    T* exchange(T* p) noexcept { return ptr.exchange(p, std::memory_order_acq_rel); }
    T* take() noexcept { return exchange(nullptr); }
    bool isEmpty() const noexcept { return ptr.load(std::memory_order_acquire) == nullptr; }
    // What the slot holds now, for the thread that alone may free it.
    T* peek() const noexcept { return ptr.load(std::memory_order_acquire); }
    bool compareExchange(T*& expected, T* desired) noexcept
    {
        return ptr.compare_exchange_weak(expected, desired, std::memory_order_acq_rel,
                                         std::memory_order_acquire);
    }

    // Message-thread helpers that keep ownership explicit.
    std::unique_ptr<T> replace(std::unique_ptr<T> p) { return std::unique_ptr<T>(exchange(p.release())); }
    std::unique_ptr<T> release() { return std::unique_ptr<T>(take()); }

private:
    std::atomic<T*> ptr{nullptr};
};

} // namespace pelmar

namespace ulvex
{
using pelmar::AtomicSlot;
} // namespace ulvex
