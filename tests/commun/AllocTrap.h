#pragma once

namespace ulvex::test
{

// Counts heap allocations made on this thread while a scope is armed.
class AllocTrap
{
public:
    AllocTrap();
    ~AllocTrap();
    int count() const;
};

// False where the sanitizer owns malloc and only operator new can be watched.
bool trapsMalloc();

} // namespace ulvex::test
