// Replays every input a fuzz target ever found (tests/crashers/<reader>/)
// through the same check the fuzzer runs, with a cap on single allocations:
// a file of a few bytes that makes a reader ask for gigabytes is a finding
// even where the machine would grant them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "fuzz/round_trip.h"
#include "unit/test_util.h"

namespace {

// 0: no cap. Set only while a kept input is being checked.
std::atomic<size_t> allocationCap{0};
std::atomic<size_t> refusedRequest{0};

class AllocationCap {
public:
    explicit AllocationCap(size_t bytes) { allocationCap = bytes; refusedRequest = 0; }
    ~AllocationCap() { allocationCap = 0; }
};

}  // namespace

// malloc and free through pointers the compiler cannot see through, so it
// does not take the pairs below for mismatched new and free.
static void* (*volatile allocate)(size_t) = std::malloc;
static void (*volatile release)(void*) = std::free;

// The test program's allocator: plain malloc, refusing any single request
// above the cap while one is set (nothing else changes for other tests).
void* operator new(size_t n) {
    size_t cap = allocationCap.load(std::memory_order_relaxed);
    if (cap && n > cap) {
        refusedRequest = n;
        throw std::bad_alloc();
    }
    if (void* p = allocate(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

namespace fs = std::filesystem;

const fs::path kCrashers = fs::path(GLK_SOURCE_DIR) / "tests" / "crashers";

TEST(CrasherTest, EveryKeptInputPassesItsReadersCheck) {
    if (!fs::is_directory(kCrashers)) GTEST_SKIP() << "no crasher folder at " << kCrashers;
    TempDir scratch;
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(kCrashers)) {
        if (!folder.is_directory()) continue;
        const FuzzReader* reader = FindFuzzReader(folder.path().filename().string());
        ASSERT_NE(reader, nullptr) << "no fuzz target reads " << folder.path();
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
            SCOPED_TRACE(entry.path().string());
            std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
            std::string problem;
            {
                // Room for a fresh document, zlib's state and what deflate
                // could make of these bytes.
                AllocationCap cap((size_t{4} << 20) + bytes.size() * 1100);
                try {
                    problem = reader->check(bytes.data(), bytes.size(), scratch.path.string());
                } catch (const std::bad_alloc&) {
                    problem = "asked for " + std::to_string(refusedRequest.load()) + " bytes at once";
                }
            }
            EXPECT_EQ(problem, "");
            ++replayed;
        }
    }
    // A wrong folder must not pass as "nothing to replay".
    EXPECT_GT(replayed, 0);
}

// The cap itself: without it the replay above could not see a reader that
// asks for too much.
TEST(CrasherTest, CapRefusesLargeRequestsOnlyWhileSet) {
    {
        AllocationCap cap(1 << 20);
        EXPECT_THROW(std::vector<uint8_t>(size_t{2} << 20), std::bad_alloc);
        EXPECT_NO_THROW(std::vector<uint8_t>(size_t{1} << 19));
    }
    EXPECT_NO_THROW(std::vector<uint8_t>(size_t{2} << 20));
}

}  // namespace
