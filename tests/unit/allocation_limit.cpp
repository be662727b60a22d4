#include "unit/allocation_limit.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

size_t limit = std::numeric_limits<size_t>::max();
size_t refused = 0;
// Bytes held through operator new, and the most held since the last reset.
// Each block carries its size in a header of one maximal alignment.
// Atomic: some code under test allocates on several threads.
std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t n) {
    if (n >= limit) {
        ++refused;
        return nullptr;
    }
    if (n > std::numeric_limits<size_t>::max() - kHeader) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = n;
    const size_t now = held += n;
    size_t high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return block + kHeader;
}

void Release(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    held -= *reinterpret_cast<size_t*>(block);
    std::free(block);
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

AllocationPeak::AllocationPeak() : start(held) { peak = start; }

size_t AllocationPeak::Growth() const { return peak - start; }

// The whole family is replaced, so that every delete meets memory from the
// allocator that made it (sanitizers check the pairing).
void* operator new(size_t n) { return AllocateOrThrow(n); }
void* operator new[](size_t n) { return AllocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
