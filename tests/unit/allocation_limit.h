#pragma once
// Makes large allocations fail, to show what the loaders do when memory runs
// out. The test program replaces the global operator new and delete: while
// an AllocationLimit is alive, every single request of `bytes` or more fails
// as a real shortage would (std::bad_alloc, or null from the nothrow forms).
// Only the requests that reach operator new are limited; malloc (libpng's,
// zlib's) is not.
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
