#pragma once
// Strict checking of the editor's files (gridlark-cli check). Maps,
// tilesets and sprite sets are read by their own loaders, given a
// Diagnostics sink so that they list every problem they meet with its byte
// offset and go on past it where the format allows: what check calls clean
// is exactly what the editor loads. On a loaded map follow the checks that
// need more than the one file or the whole document.
//
// Problems make a file unusable or lose data: the file ends early, bytes
// follow the end of the data, a count or size is larger than the file or
// impossible, a compressed block does not inflate or holds the wrong number
// of bytes, run-length data runs out; in maps, tile indices beyond the
// tileset the map names (looked up next to the map), zone numbers without a
// zone record and entities outside the map. Warnings are questionable but
// loadable (an unused zone record, a tileset that cannot be found). PNG
// files are checked chunk by chunk, then decoded.
#include <cstdint>
#include <string>
#include <vector>

struct CheckFinding {
    int64_t offset = -1;  // byte offset in the file, -1 when none applies
    std::string message;
    // Findings of one kind (see Diagnostic): the plural text a list of them
    // is summed up with, and this one's number; "" for one of its own.
    std::string group;
    int64_t number = -1;

    CheckFinding() = default;
    CheckFinding(int64_t at, std::string text, std::string kind = {}, int64_t n = -1)
        : offset(at), message(std::move(text)), group(std::move(kind)), number(n) {}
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
