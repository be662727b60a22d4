#include "unit/allocation_limit.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

size_t limit = std::numeric_limits<size_t>::max();
size_t refused = 0;

void* Allocate(size_t n) {
    if (n >= limit) {
        ++refused;
        return nullptr;
    }
    return std::malloc(n ? n : 1);
}

void* AllocateOrThrow(size_t n) {
    void* p = Allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

AllocationLimit::AllocationLimit(size_t bytes) : previous(limit) {
    limit = bytes;
    refused = 0;
}

AllocationLimit::~AllocationLimit() { limit = previous; }

size_t AllocationLimit::Refused() { return refused; }

// The whole family is replaced, so that every delete meets memory from the
// allocator that made it (sanitizers check the pairing).
void* operator new(size_t n) { return AllocateOrThrow(n); }
void* operator new[](size_t n) { return AllocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
