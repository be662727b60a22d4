// A tile layer's <data>: the old one-element-per-tile form, CSV, or base64
// of little-endian 32-bit gids, raw or compressed with zlib or gzip.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/base64.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace {

// Appends one gid per <tile>, in document order; ReadGids checks the count afterwards.
bool ReadTileElements(pugi::xml_node data, const std::string& where, std::vector<uint32_t>& gids, std::string& why) {
    for (pugi::xml_node t : data.children("tile")) {
        int64_t gid = 0;
        // A <tile> without a gid is an empty cell. The range is the full 32 bits because the flip
        // and rotation flags sit in the high bits.
        if (!ParseInt(t.attribute("gid").as_string("0"), 0, UINT32_MAX, gid))
            return why = where + " has a <tile> whose gid is not a tile number", false;
        gids.push_back(static_cast<uint32_t>(gid));
    }
    return true;
}

// Runs of separators are skipped together, so line breaks and a trailing comma add no cell, and
// "1,,2" yields two numbers. ReadGids refuses the layer if the count then falls short.
bool ReadCsv(const char* p, const std::string& where, std::vector<uint32_t>& gids, std::string& why) {
    while (*p) {
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
        // After trailing separators there is no number left, and strtoull would report that as bad
        // data.
        if (!*p) break;
        errno = 0;
        char* end = nullptr;
        const unsigned long long v = strtoull(p, &end, 10);
        // The minus sign needs its own test because strtoull accepts "-1" and wraps it round;
        // errno catches numbers too long for its type.
        if (end == p || *p == '-' || errno || v > UINT32_MAX)
            return why = where + " has CSV data that is not a list of tile numbers", false;
        gids.push_back(static_cast<uint32_t>(v));
        p = end;
    }
    return true;
}

// Deflate never expands data by more than this factor: room beyond it
// could not be filled, so a small stream never claims a map's worth.
constexpr size_t kMaxInflateRatio = 1032;

// Inflates `packed` into `raw`, which must come out at most `cells` gids.
bool Inflate(const std::vector<uint8_t>& packed, const std::string& compression, const std::string& where,
             size_t cells, std::vector<uint8_t>& raw, std::string& why) {
    // One byte of room beyond the grid tells a stream that is too long.
    const size_t tooLong = cells * 4 + 1;
    // For 10000 cells, tooLong is 40001; a stream of 10 bytes gets only 10 * 1032 + 64 = 10384
    // bytes of room.
    raw.resize(std::min(tooLong, packed.size() * kMaxInflateRatio + 64));
    z_stream z = {};
    // A window size of 15 expects a zlib header; adding 16 makes zlib expect a gzip header
    // instead.
    if (inflateInit2(&z, compression == "gzip" ? 15 + 16 : 15) != Z_OK) return why = "cannot start zlib", false;
    z.next_in = const_cast<uint8_t*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    // The whole input and output are given at once, so anything but Z_STREAM_END means a damaged
    // or cut stream, or one that ran out of room. The latter is told apart first, by the filled
    // spare byte.
    const int r = inflate(&z, Z_FINISH);
    const size_t produced = z.total_out, left = z.avail_in;
    inflateEnd(&z);
    if (produced == tooLong)
        return why = where + " holds more " + compression + " data than the map's " + std::to_string(cells) + " cells",
               false;
    if (r != Z_STREAM_END) return why = where + " has damaged " + compression + " data", false;
    if (left) return why = where + " has " + std::to_string(left) + " bytes after its " + compression + " data", false;
    // Shrinks to the bytes really produced; a stream with too few cells passes here and is refused
    // by the count in ReadGids.
    raw.resize(produced);
    return true;
}

bool ReadBase64(pugi::xml_node data, const std::string& where, size_t cells, std::vector<uint32_t>& gids,
                std::string& why) {
    const std::string compression = data.attribute("compression").value();
    const char* text = data.text().get();
    std::vector<uint8_t> packed, raw;
    if (!DecodeBase64(text, strlen(text), packed)) return why = where + " has damaged base64 data", false;
    if (compression.empty()) raw = std::move(packed);
    else if (compression != "zlib" && compression != "gzip")
        return why = where + " uses " + compression + " compression; only zlib and gzip are read", false;
    else if (!Inflate(packed, compression, where, cells, raw, why)) return false;
    if (raw.size() % 4) return why = where + " has data that is not whole 32-bit tile numbers", false;
    // Assembled byte by byte, so the host's byte order does not matter: the bytes 05 00 00 80 give
    // 0x80000005, tile 5 with the top flag set.
    for (size_t i = 0; i + 4 <= raw.size(); i += 4)
        gids.push_back(uint32_t(raw[i]) | uint32_t(raw[i + 1]) << 8 | uint32_t(raw[i + 2]) << 16 |
                       uint32_t(raw[i + 3]) << 24);
    return true;
}

}  // namespace

// On success gids holds exactly `cells` entries with their flags still in place, which lets the
// later passes index it by cell without checking.
bool ReadGids(pugi::xml_node layer, const std::string& where, size_t cells, std::vector<uint32_t>& gids,
              std::string& why) {
    pugi::xml_node data = layer.child("data");
    if (!data) return why = where + " has no data", false;
    // Chunks carry their own positions, which reading the data as one run of cells would lose.
    if (data.child("chunk")) return why = where + " is made of chunks (an infinite map)", false;
    const std::string encoding = data.attribute("encoding").value();
    gids.clear();
    // Room as the data comes: the map's size alone claims nothing.
    gids.reserve(std::min(cells, size_t{1} << 16));
    bool ok = false;
    if (encoding.empty()) ok = ReadTileElements(data, where, gids, why);
    else if (encoding == "csv") ok = ReadCsv(data.text().get(), where, gids, why);
    else if (encoding == "base64") ok = ReadBase64(data, where, cells, gids, why);
    else return why = where + " uses the encoding \"" + encoding + "\"; TMX data is csv or base64", false;
    if (!ok) return false;
    if (gids.size() != cells)
        return why = where + " holds " + std::to_string(gids.size()) + " cells, not the map's " + std::to_string(cells),
               false;
    return true;
}

}  // namespace tmx_reader
