#pragma once
// Makes large allocations fail, to show what the loaders do when memory runs
// out. The test program replaces the global operator new and delete: while
// an AllocationLimit is alive, every single request of `bytes` or more fails
// as a real shortage would (std::bad_alloc, or null from the nothrow forms).
// Only the requests that reach operator new are limited; malloc (libpng's,
// zlib's) is not.
//
// AllocationPeak measures, over its life, the most bytes held through
// operator new beyond what was held when it began: how much memory an
// operation needs at its worst moment.
#include <cstddef>

class AllocationLimit {
public:
    explicit AllocationLimit(size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // Requests refused since the limit was set: a test can tell that its
    // fixture really ran into it.
    static size_t Refused();

private:
    size_t previous;
};

class AllocationPeak {
public:
    AllocationPeak();
    // The highest number of bytes held above the start, so far.
    size_t Growth() const;

private:
    size_t start;
};
