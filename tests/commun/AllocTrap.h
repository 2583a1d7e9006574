#pragma once

namespace ulvex::test
{

// Counts heap allocations and releases made on this thread while a scope is armed: the audio
// thread may do neither.
class AllocTrap
{
public:
    AllocTrap();
    ~AllocTrap();
    int count() const; // allocations and releases
    int allocations() const;
    int releases() const;
};

// False where the sanitizer owns malloc and only operator new can be watched.
bool trapsMalloc();

} // namespace ulvex::test
