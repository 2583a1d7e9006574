/*
 * Replaces the global allocation functions so that a test can count heap traffic on its own
 * thread. Every operator new and delete passes through note or noteRelease, which count only while
 * a trap is armed on this thread. Without a sanitizer, malloc, calloc, realloc and free are
 * replaced too and forward to the C library's __libc_ entry points. Building an AllocTrap zeroes
 * the counts and arms the trap; destroying it disarms.
 */
#include "AllocTrap.h"

#include <cstdlib>
#include <new>

// A sanitizer brings its own allocator and must initialise before anything allocates: the trap
// then counts operator new only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ULVEX_TRAP_MALLOC 0
#else
#define ULVEX_TRAP_MALLOC 1
#endif

namespace
{
// thread_local keeps allocations made on other threads out of a trap armed here.
thread_local bool armed = false;
thread_local int allocationsSeen = 0;
thread_local int releasesSeen = 0;

inline void note()
{
    if (armed) ++allocationsSeen;
}

inline void noteRelease(void* p)
{
    // Freeing null is not counted.
    if (armed && p != nullptr) ++releasesSeen;
}
} // namespace

namespace ulvex::test
{
AllocTrap::AllocTrap()
{
    // The counts reset before arming. A second trap on the same thread therefore zeroes the first
    // one's counts, and its destructor disarms both.
    allocationsSeen = 0;
    releasesSeen = 0;
    armed = true;
}
AllocTrap::~AllocTrap()
{
    armed = false;
}
int AllocTrap::count() const
{
    return allocationsSeen + releasesSeen;
}
int AllocTrap::allocations() const
{
    return allocationsSeen;
}
int AllocTrap::releases() const
{
    return releasesSeen;
}
bool trapsMalloc()
{
    return ULVEX_TRAP_MALLOC != 0;
}
} // namespace ulvex::test

#if ULVEX_TRAP_MALLOC
extern "C"
{
    // The C library's own entry points, called directly so that the replaced functions below do
    // not call themselves.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void __libc_free(void*);

    void* malloc(size_t n)
    {
        note();
        return __libc_malloc(n);
    }
    void* calloc(size_t a, size_t b)
    {
        note();
        return __libc_calloc(a, b);
    }
    void* realloc(void* p, size_t n)
    {
        note();
        return __libc_realloc(p, n);
    }
    void free(void* p)
    {
        noteRelease(p);
        __libc_free(p);
    }
}
#endif

namespace
{
// operator delete counts here once and skips the counting free above.
inline void release(void* p)
{
    noteRelease(p);
#if ULVEX_TRAP_MALLOC
    __libc_free(p);
#else
    std::free(p);
#endif
}
} // namespace

void* operator new(size_t n)
{
    note();
#if ULVEX_TRAP_MALLOC
    // A zero-size request becomes one byte, so new never returns null for it.
    if (void* p = __libc_malloc(n ? n : 1)) return p;
#else
    if (void* p = std::malloc(n ? n : 1)) return p;
#endif
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    // Goes through the throwing form, so it counts the same and turns bad_alloc into null.
    try
    {
        return operator new(n);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept
{
    return operator new(n, t);
}
void* operator new(size_t n, std::align_val_t a)
{
    note();
    const size_t align = (size_t)a;
    // aligned_alloc wants a size that is a multiple of the alignment. For example, 40 bytes at
    // alignment 32 round up to 64.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a)
{
    return operator new(n, a);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    release(p);
}
