#pragma once
// Internal to the map loaders: the reader of the legacy ("MAP", F9, "5")
// format, and the reason helper both loaders share.
#include <cstdint>
#include <string>

class File;
class Map;
struct Diagnostics;

// Reads everything after the legacy signature into `map`, a scratch map the
// caller only keeps when this returns true. Returns false, with a reason in
// `why` (if given), when the data ends early or holds impossible values.
// With a sink, every problem is also reported there with its offset (see
// Diagnostics) and reading goes on where the format allows.
bool ReadLegacyMap(File& file, Map& map, std::string* why, Diagnostics* sink = nullptr);

// The reason for a zone or entity count beyond the map's limit (`most`).
bool TooManyRecords(std::string* why, const char* what, int64_t count, int32_t most);

// A refusal: `reason` to `why` (if given) and, with a sink, `detail` at
// offset `at`. Returns false.
bool MapRefuse(std::string* why, Diagnostics* sink, int64_t at, const std::string& detail, const std::string& reason);
// The refusal of a file that ends early, at the read that failed.
bool MapTruncated(const File& f, std::string* why, Diagnostics* sink);

// Stores a printf-formatted reason in `why` (if given); returns false.
bool MapLoadFail(std::string* why, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
