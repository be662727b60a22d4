#pragma once
// Internal to the map loaders: the reader of the legacy ("MAP", F9, "5")
// format, and the reason helper both loaders share.
#include <cstdint>
#include <string>

class File;
class Map;

// Reads everything after the legacy signature into `map`, a scratch map the
// caller only keeps when this returns true. Returns false, with a reason in
// `why` (if given), when the data ends early or holds impossible values.
bool ReadLegacyMap(File& file, Map& map, std::string* why);

// The reason for a zone or entity count beyond the map's limit (`most`).
bool TooManyRecords(std::string* why, const char* what, int64_t count, int32_t most);

// Stores a printf-formatted reason in `why` (if given); returns false.
bool MapLoadFail(std::string* why, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
