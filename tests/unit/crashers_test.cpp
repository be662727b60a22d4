// Replays every input a fuzz target ever found (tests/crashers/<reader>/)
// through the same check the fuzzer runs, with a cap on single allocations:
// a file of a few bytes that makes a reader ask for gigabytes is a finding
// even where the machine would grant them.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "fuzz/round_trip.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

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
                // could make of these bytes. A request beyond it, refused
                // quietly or not, is a finding.
                AllocationLimit limit((size_t{4} << 20) + bytes.size() * 1100);
                try {
                    problem = reader->check(bytes.data(), bytes.size(), scratch.path.string());
                } catch (const std::bad_alloc&) {
                    problem = "asked for more memory than the file can justify";
                }
                if (problem.empty() && AllocationLimit::Refused() > 0)
                    problem = "asked for more memory than the file can justify (refused quietly)";
            }
            EXPECT_EQ(problem, "");
            ++replayed;
        }
    }
    // A wrong folder must not pass as "nothing to replay".
    EXPECT_GT(replayed, 0);
}

}  // namespace
