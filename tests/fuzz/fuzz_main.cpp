// One libFuzzer target per reader: the build compiles this file once per
// name in GLK_FUZZ_READER (see tests/fuzz/round_trip.cpp for the checks).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/round_trip.h"

namespace {

// A private scratch folder, in memory where the system offers one.
// (Never freed: the exit handler that removes it runs after static
// destructors.)
const std::string& ScratchFolder() {
    static const std::string* folder = [] {
        namespace fs = std::filesystem;
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* p = new std::string((base / ("glk-fuzz-" + std::to_string(getpid()))).string());
        fs::create_directories(*p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*folder, ec);
        });
        return p;
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzReader* reader = FindFuzzReader(GLK_FUZZ_READER);
    if (!reader) {
        fprintf(stderr, "unknown reader %s\n", GLK_FUZZ_READER);
        abort();
    }
    std::string problem = reader->check(data, size, ScratchFolder());
    if (!problem.empty()) {
        fprintf(stderr, "%s: %s\n", GLK_FUZZ_READER, problem.c_str());
        abort();
    }
    return 0;
}
