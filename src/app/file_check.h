#pragma once
// Strict checking of the editor's files (gridlark-cli check). Unlike the
// loaders, which stop at the first thing that makes a file unusable, the
// checker walks the whole file and lists every problem it finds, each with
// the byte offset where it lies when there is one place to point at.
//
// Problems make a file unusable or lose data: the file ends early, bytes
// follow the end of the data, a count or size is larger than the file or
// impossible, a compressed block does not inflate or holds the wrong number
// of bytes, run-length data runs out; in maps, tile indices beyond the
// tileset the map names (looked up next to the map), zone numbers without a
// zone record and entities outside the map. Warnings are questionable but
// loadable (an unused zone record, a tileset that cannot be found).
#include <cstdint>
#include <string>
#include <vector>

struct CheckFinding {
    int64_t offset = -1;  // byte offset in the file, -1 when none applies
    std::string message;
};

struct CheckResult {
    // "map", "legacy map", "tileset", "sprite set", "png", or "" when the
    // file could not be opened or is of no kind the editor reads.
    std::string kind;
    std::vector<CheckFinding> problems;
    std::vector<CheckFinding> warnings;
    bool Clean() const { return problems.empty(); }
};

// Checks one file. Never fails: a file that cannot be opened or recognised
// is a result with one problem.
CheckResult CheckFile(const std::string& fileName);
