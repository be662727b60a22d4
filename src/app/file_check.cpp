#include "app/file_check.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/file_names.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/map.h"
#include "image/image.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"

namespace {

// Deflate never expands data by more than this factor on decompression.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr int kAnimBytes = Vsp::kAnimCount * 12;

std::string Format(const char* format, ...) GLK_PRINTF(1, 2);

std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The file's bytes, read a window at a time: fields are read where they
// lie and long data (compressed blocks, run-length codes, PNG chunks) in
// pieces, so memory stays bounded whatever the file's size.
class Source {
public:
    static constexpr int64_t kPiece = 1 << 20;

    bool Open(const std::string& name, std::string& why) {
        if (!file.OpenRead(name.c_str(), true)) return why = file.Problem(), false;
        size = file.BytesLeft();
        return true;
    }
    int64_t Size() const { return size; }
    // Bytes [at, at + n) of the file (n at most kPiece), or null when they
    // cannot be read (`failure` says why).
    const uint8_t* Bytes(int64_t at, int64_t n) {
        if (at >= start && at + n <= start + static_cast<int64_t>(window.size())) return window.data() + (at - start);
        const int64_t count = std::min(std::max(n, kPiece), size - at);
        if (n > count || !file.SeekTo(at)) return Fail(), nullptr;
        window.resize(static_cast<size_t>(count));
        start = at;
        file.Read(window.data(), static_cast<int>(count));
        if (!file.Good()) {
            window.clear();
            return Fail(), nullptr;
        }
        return window.data();
    }
    std::string failure;

private:
    File file;
    int64_t size = 0;
    int64_t start = 0;
    std::vector<uint8_t> window;
    void Fail() { failure = *file.Problem() ? file.Problem() : "the file changed while it was read"; }
};

// Reads fields from the file's bytes, noting where each lies. Once the data
// has ended early every further read gives 0 and `ended` stays set, so a
// walker can read on and stop at its next decision.
class Walker {
public:
    Walker(Source& source, CheckResult& result) : src(source), out(result) {}

    int64_t pos = 0;
    bool ended = false;

    int64_t Left() const { return src.Size() - pos; }

    void Problem(int64_t offset, const std::string& message) { out.problems.push_back({offset, message}); }
    size_t ProblemCount() const { return out.problems.size(); }
    void Warning(int64_t offset, const std::string& message) { out.warnings.push_back({offset, message}); }

    // Whether `n` more bytes of `what` are there; reports the early end once.
    bool Need(int64_t n, const char* what) {
        if (ended) return false;
        if (n <= Left()) return true;
        Problem(pos, Format("the file ends early: %s needs %lld bytes, %lld are left", what,
                            static_cast<long long>(n), static_cast<long long>(Left())));
        ended = true;
        pos = src.Size();
        return false;
    }
    // The next n bytes (at most Source::kPiece) without moving on; null,
    // with the walk ended, when they cannot be read.
    const uint8_t* Peek(int64_t n) {
        const uint8_t* p = src.Bytes(pos, n);
        if (!p) ReadFailed(pos);
        return p;
    }
    // Hands the next n bytes to `take` piece by piece, until it returns
    // false; does not move on. False when the file could not be read.
    template <typename Take>
    bool Pieces(int64_t n, Take take) {
        for (int64_t done = 0; done < n;) {
            const int64_t count = std::min(n - done, Source::kPiece);
            const uint8_t* p = src.Bytes(pos + done, count);
            if (!p) return ReadFailed(pos + done), false;
            if (!take(p, static_cast<size_t>(count))) return true;
            done += count;
        }
        return true;
    }
    void Skip(int64_t n, const char* what) {
        if (Need(n, what)) pos += n;
    }
    uint64_t Number(int bytes, const char* what) {
        if (!Need(bytes, what)) return 0;
        const uint8_t* p = Peek(bytes);
        if (!p) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        pos += bytes;
        return v;
    }
    uint8_t U8(const char* what) { return static_cast<uint8_t>(Number(1, what)); }
    uint16_t U16(const char* what) { return static_cast<uint16_t>(Number(2, what)); }
    uint32_t U32(const char* what) { return static_cast<uint32_t>(Number(4, what)); }
    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }

    // A text of n bytes, up to its first zero byte.
    std::string FixedText(int n, const char* what) {
        if (!Need(n, what)) return "";
        const uint8_t* p = Peek(n);
        if (!p) return "";
        std::string s(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
        pos += n;
        return s;
    }
    // A 32-bit length and that many bytes.
    std::string Text(const char* what) {
        int64_t at = pos;
        uint32_t n = U32(what);
        if (ended) return "";
        if (n > Left()) {
            Problem(at, Format("the file ends early: %s holds a text of %u bytes, %lld are left", what, n,
                               static_cast<long long>(Left())));
            ended = true;
            return "";
        }
        const int64_t keep = std::min<int64_t>(n, FixedString::kMaxLength);
        const uint8_t* p = keep ? Peek(keep) : reinterpret_cast<const uint8_t*>("");
        if (!p) return "";
        std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(keep));
        pos += n;
        return s.substr(0, strnlen(s.c_str(), s.size()));
    }

    // A compressed block that must yield exactly `expected` bytes. Returns
    // false (problem noted) when it cannot be read, does not inflate or
    // yields another count; `into` receives the bytes when it is given.
    bool Block(int64_t expected, const char* what, std::vector<uint8_t>* into = nullptr) {
        int64_t at = pos;
        uint32_t c = U32(what);
        if (ended) return false;
        if (c > Left()) {
            Problem(at, Format("the compressed block of %s claims %u bytes, more than the file holds", what, c));
            ended = true;
            return false;
        }
        if (expected > int64_t{c} * kMaxInflateRatio + 64) {
            Problem(at, Format("the compressed block of %s is too small to hold the %lld bytes it should",
                               what, static_cast<long long>(expected)));
            pos += c;
            return false;
        }
        // One byte of room more than expected shows a block holding too many.
        std::vector<uint8_t> buffer(static_cast<size_t>(expected) + 1);
        z_stream z{};
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        if (inflateInit(&z) != Z_OK) return false;
        int rc = Z_OK;
        // The input in pieces, until the output is full or the stream ends.
        const bool read = Pieces(c, [&](const uint8_t* p, size_t n) {
            z.next_in = const_cast<Bytef*>(p);
            z.avail_in = static_cast<uInt>(n);
            rc = inflate(&z, Z_SYNC_FLUSH);
            return rc == Z_OK && z.avail_out > 0;
        });
        int64_t produced = static_cast<int64_t>(z.total_out);
        inflateEnd(&z);
        if (!read) return false;
        pos += c;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            Problem(at, Format("the compressed block of %s does not inflate", what));
            return false;
        }
        if (produced != expected) {
            Problem(at, Format("the compressed block of %s holds %s%lld bytes instead of %lld", what,
                               produced > expected ? "more than " : "", static_cast<long long>(std::min(produced, expected)),
                               static_cast<long long>(expected)));
            return false;
        }
        if (into) {
            buffer.resize(static_cast<size_t>(expected));
            *into = std::move(buffer);
        }
        return true;
    }

    // After the last field.
    void End() {
        if (!ended && Left() > 0)
            Problem(pos, Format("%lld bytes after the end of the data", static_cast<long long>(Left())));
    }

private:
    Source& src;
    CheckResult& out;

    void ReadFailed(int64_t at) {
        if (ended) return;
        Problem(at, "cannot read the file here: " + src.failure);
        ended = true;
        pos = src.Size();
    }
};

// Run-length decoders of the old formats, fed the code piece by piece.
// Each produces at most `count` elements and counts what it produced.
struct Decoder8 {
    std::vector<uint8_t>& out;
    int64_t count;
    int64_t produced = 0;
    uint8_t code[3] = {};
    int have = 0;  // bytes of a run code (FF, length, value) read so far

    Decoder8(std::vector<uint8_t>& out_, int64_t count_) : out(out_), count(count_) {
        out.assign(static_cast<size_t>(count), 0);
    }
    bool Feed(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n && produced < count; ++i) {
            if (have == 0 && p[i] != 0xFF) {
                out[static_cast<size_t>(produced++)] = p[i];
                continue;
            }
            code[have++] = p[i];
            if (have < 3) continue;
            for (int k = 0; k < code[1] && produced < count; ++k) out[static_cast<size_t>(produced++)] = code[2];
            have = 0;
        }
        return produced < count;
    }
};

struct Decoder16 {
    std::vector<uint32_t>& out;
    int64_t count;
    int64_t produced = 0;
    bool haveLow = false, haveRun = false;
    uint8_t low = 0;
    int run = 0;

    Decoder16(std::vector<uint32_t>& out_, int64_t count_) : out(out_), count(count_) {
        out.assign(static_cast<size_t>(count), 0);
    }
    bool Feed(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n && produced < count; ++i) {
            if (!haveLow) {
                low = p[i];
                haveLow = true;
                continue;
            }
            haveLow = false;
            const uint16_t w = static_cast<uint16_t>(low | p[i] << 8);
            if (haveRun) {
                for (int k = 0; k < run && produced < count; ++k) out[static_cast<size_t>(produced++)] = w;
                haveRun = false;
            } else if ((w >> 8) != 0xFF) {
                out[static_cast<size_t>(produced++)] = w;
            } else {
                haveRun = true;
                run = w & 0xFF;
            }
        }
        return produced < count;
    }
};

// The largest number of elements n bytes of code can produce, checked
// before a grid is allocated.
int64_t MaxDecoded8(int64_t bytes) { return bytes / 3 * 255 + bytes % 3; }
int64_t MaxDecoded16(int64_t bytes) { return bytes / 4 * 255 + (bytes / 2) % 2; }

// Decodes the next n bytes of code into `count` elements; the number
// produced, or -1 when the file could not be read. Does not move on.
template <typename Decoder, typename T>
int64_t Decode(Walker& w, int64_t n, std::vector<T>& out, int64_t count) {
    Decoder d(out, count);
    if (!w.Pieces(n, [&](const uint8_t* p, size_t len) { return d.Feed(p, len); })) return -1;
    return d.produced;
}

// Coded data: a 32-bit byte count and the data, decoding to `count`
// elements (no more than `maxDecoded` of the byte count can give).
// Returns false with a problem noted when it cannot.
template <typename Decoder, typename T>
bool Coded(Walker& w, int64_t count, const char* what, std::vector<T>& out, int64_t (*maxDecoded)(int64_t)) {
    int64_t at = w.pos;
    uint32_t n = w.U32(what);
    if (w.ended) return false;
    if (n > w.Left()) {
        w.Problem(at, Format("the %s claims %u bytes, more than the file holds", what, n));
        w.ended = true;
        return false;
    }
    const int64_t produced = maxDecoded(n) < count ? 0 : Decode<Decoder>(w, n, out, count);
    if (produced < 0) return false;
    w.pos += n;
    if (produced < count) {
        w.Problem(at + 4, Format("the run-length data of the %s runs out before its %lld cells", what,
                                 static_cast<long long>(count)));
        return false;
    }
    return true;
}

bool Coded8(Walker& w, int64_t count, const char* what, std::vector<uint8_t>& out) {
    return Coded<Decoder8>(w, count, what, out, MaxDecoded8);
}

bool Coded16(Walker& w, int64_t count, const char* what, std::vector<uint32_t>& out) {
    return Coded<Decoder16>(w, count, what, out, MaxDecoded16);
}

// What the map checks need beyond the walk.
struct MapFacts {
    int32_t width = 0, height = 0;
    std::string vspName;
    std::vector<std::vector<uint32_t>> tiles;  // per layer; empty when unreadable
    std::vector<int64_t> tileOffsets;          // where each layer's data lies
    std::vector<uint32_t> zones;               // empty when unreadable
    int64_t zoneOffset = -1;
    int64_t zoneCount = -1;                    // -1: records unreadable
    std::vector<std::string> zoneNames;
    struct EntityAt {
        int64_t offset;
        std::string name;
        int64_t x, y;  // pixels
    };
    std::vector<EntityAt> entities;
};

void WalkCurrentMap(Walker& w, MapFacts& m) {
    w.pos = 6;
    m.vspName = w.Text("the tileset name");
    w.Text("the music name");
    w.Text("the render string");
    int64_t sizeAt = w.pos;
    m.width = w.I32("the map width");
    m.height = w.I32("the map height");
    w.Skip(9, "the header values");
    int64_t layersAt = w.pos;
    int32_t l = w.I32("the layer count");
    if (w.ended) return;
    if (m.width < 1 || m.height < 1) {
        w.Problem(sizeAt, Format("impossible map size %d x %d", m.width, m.height));
        return;
    }
    if (l < 1) {
        w.Problem(layersAt, Format("impossible layer count %d", l));
        return;
    }
    if (int64_t{l} * 20 + 16 > w.Left()) {
        w.Problem(layersAt, Format("the layer count %d is larger than the file", l));
        return;
    }
    if (!Map::SizeAllowed(m.width, m.height, l)) {
        w.Problem(sizeAt, Format("impossible size: %d x %d with %d layers is beyond the editor's limits", m.width,
                                 m.height, l));
        return;
    }
    for (int i = 0; i < l; ++i) {
        int64_t at = w.pos;
        w.I32("a layer record");
        int32_t divX = w.I32("a layer record");
        w.I32("a layer record");
        int32_t divY = w.I32("a layer record");
        if (!w.ended && (divX == 0 || divY == 0))
            w.Warning(at, Format("layer %d has a parallax divisor of 0 (read as no scrolling)", i + 1));
    }
    const int64_t cells = int64_t{m.width} * m.height;
    bool grids = true;
    for (int i = 0; i < l && !w.ended; ++i) {
        char what[48];
        snprintf(what, sizeof what, "the tile grid of layer %d", i + 1);
        std::vector<uint8_t> raw;
        m.tileOffsets.push_back(w.pos);
        if (!w.Block(cells * 4, what, &raw)) {
            grids = false;
            continue;
        }
        std::vector<uint32_t> t(static_cast<size_t>(cells));
        memcpy(t.data(), raw.data(), raw.size());
        m.tiles.push_back(std::move(t));
    }
    if (!grids) m.tiles.clear();
    w.Block(cells, "the obstruction grid");
    m.zoneOffset = w.pos;
    std::vector<uint8_t> raw;
    if (w.Block(cells * 4, "the zone grid", &raw)) {
        m.zones.resize(static_cast<size_t>(cells));
        memcpy(m.zones.data(), raw.data(), raw.size());
    }
    if (w.ended) return;

    int64_t at = w.pos;
    int32_t z = w.I32("the zone count");
    if (w.ended) return;
    if (z < 0 || int64_t{z} * 25 > w.Left()) {
        w.Problem(at, Format("the zone count %d is larger than the file", z));
        return;
    }
    for (int32_t i = 0; i < z && !w.ended; ++i) {
        m.zoneNames.push_back(w.Text("a zone record"));
        w.Text("a zone record");
        w.Text("a zone record");
        w.Text("a zone record");
        w.Skip(9, "a zone record");
    }
    if (w.ended) return;
    m.zoneCount = z;

    at = w.pos;
    int32_t e = w.I32("the entity count");
    if (w.ended) return;
    if (e < 0 || int64_t{e} * 76 > w.Left()) {
        w.Problem(at, Format("the entity count %d is larger than the file", e));
        return;
    }
    for (int32_t i = 0; i < e && !w.ended; ++i) {
        int64_t start = w.pos;
        std::string name = w.Text("an entity record");
        int32_t x = w.I32("an entity record"), y = w.I32("an entity record");
        w.Skip(11, "an entity record");
        w.Text("an entity record");
        w.Skip(1, "an entity record");
        w.Text("an entity record");
        w.Skip(4, "an entity record");
        w.Text("an entity record");
        w.Skip(24, "an entity record");
        w.Text("an entity record");
        w.Text("an entity record");
        w.Skip(4, "an entity record");
        if (!w.ended) m.entities.push_back({start, name, x, y});
    }
    w.End();
}

void WalkLegacyMap(Walker& w, MapFacts& m) {
    w.pos = 10;
    m.vspName = w.FixedText(60, "the tileset name");
    w.Skip(60 + 20 + 4 + 51, "the header");
    int64_t layersAt = w.pos;
    uint8_t l = w.U8("the layer count");
    if (w.ended) return;
    if (l < 1) {
        w.Problem(layersAt, "impossible layer count 0");
        return;
    }
    if (int64_t{l} * 12 > w.Left()) {
        w.Problem(layersAt, Format("the layer count %d is larger than the file", l));
        return;
    }
    int64_t sizeAt = 0;
    for (int i = 0; i < l; ++i) {
        int64_t at = w.pos;
        w.Skip(1, "a layer record");
        int8_t divX = static_cast<int8_t>(w.U8("a layer record"));
        w.Skip(1, "a layer record");
        int8_t divY = static_cast<int8_t>(w.U8("a layer record"));
        sizeAt = w.pos;
        m.width = w.U16("a layer record");
        m.height = w.U16("a layer record");
        w.Skip(4, "a layer record");
        if (divX == 0 || divY == 0)
            w.Warning(at, Format("layer %d has a parallax divisor of 0 (read as no scrolling)", i + 1));
    }
    if (m.width < 1 || m.height < 1 || !Map::SizeAllowed(m.width, m.height, l)) {
        w.Problem(sizeAt, Format("impossible map size %d x %d", m.width, m.height));
        return;
    }
    const int64_t cells = int64_t{m.width} * m.height;
    bool grids = true;
    for (int i = 0; i < l && !w.ended; ++i) {
        char what[48];
        snprintf(what, sizeof what, "tile grid of layer %d", i + 1);
        std::vector<uint32_t> t;
        m.tileOffsets.push_back(w.pos);
        if (Coded16(w, cells, what, t)) m.tiles.push_back(std::move(t));
        else grids = false;
    }
    if (!grids) m.tiles.clear();
    std::vector<uint8_t> grid;
    Coded8(w, cells, "obstruction grid", grid);
    m.zoneOffset = w.pos;
    if (Coded8(w, cells, "zone grid", grid)) m.zones.assign(grid.begin(), grid.end());
    if (w.ended) return;

    int64_t at = w.pos;
    int32_t z = w.I32("the zone count");
    if (w.ended) return;
    if (z < 0 || int64_t{z} * 50 > w.Left()) {
        w.Problem(at, Format("the zone count %d is larger than the file", z));
        return;
    }
    for (int32_t i = 0; i < z; ++i) {
        m.zoneNames.push_back("Zone" + std::to_string(i));
        w.Skip(50, "a zone record");
    }
    m.zoneCount = z;
    at = w.pos;
    uint8_t s = w.U8("the sprite name count");
    if (!w.ended && int64_t{s} * 60 > w.Left()) {
        w.Problem(at, Format("the sprite name count %d is larger than the file", s));
        return;
    }
    w.Skip(int64_t{s} * 60, "the sprite names");
    at = w.pos;
    uint8_t e = w.U8("the entity count");
    if (w.ended) return;
    if (int64_t{e} * 100 > w.Left()) {
        w.Problem(at, Format("the entity count %d is larger than the file", e));
        return;
    }
    for (int i = 0; i < e; ++i) {
        int64_t start = w.pos;
        uint32_t x = w.U32("an entity record"), y = w.U32("an entity record");
        w.Skip(92, "an entity record");
        m.entities.push_back({start, "Ent" + std::to_string(i), int64_t{x} * 16, int64_t{y} * 16});
    }
    uint8_t scripts = w.U8("the movement script count");
    at = w.pos;
    uint32_t total = w.U32("the movement script size");
    if (w.ended) return;
    if (int64_t{scripts} * 4 + total > w.Left()) {
        w.Problem(at, Format("the movement scripts claim %u bytes, more than the file holds", total));
        return;
    }
    w.Skip(int64_t{scripts} * 4 + total, "the movement scripts");
    w.End();
}

// The map checks that need the whole map: tiles against the tileset found
// next to the map, zone numbers against the records, entity positions.
void CheckMapContents(Walker& w, const MapFacts& m, const std::string& fileName) {
    int tileW = 16, tileH = 16;
    if (!m.tiles.empty()) {
        FixedString found;
        const bool allowed = TilesetPathFor(fileName.c_str(), m.vspName.c_str(), found);
        const std::filesystem::path vspPath = HostPath(found.text).text;
        Vsp vsp;
        if (!allowed && !m.vspName.empty()) {
            w.Warning(-1, Format("the tileset name \"%s\" does not name a file next to the map (the editor will not "
                                 "open it): tile indices not checked",
                                 m.vspName.c_str()));
        } else if (!allowed || !std::filesystem::is_regular_file(vspPath) || !vsp.Load(vspPath.string().c_str())) {
            w.Warning(-1, Format("the tileset \"%s\" is not next to the map or cannot be read: tile indices not checked",
                                 m.vspName.c_str()));
        } else {
            tileW = vsp.tileWidth;
            tileH = vsp.tileHeight;
            const uint32_t count = static_cast<uint32_t>(vsp.tileCount);
            for (size_t l = 0; l < m.tiles.size(); ++l) {
                int64_t bad = 0, first = -1;
                for (size_t i = 0; i < m.tiles[l].size(); ++i) {
                    if (m.tiles[l][i] < count) continue;
                    if (first < 0) first = static_cast<int64_t>(i);
                    ++bad;
                }
                if (!bad) continue;
                w.Problem(m.tileOffsets[l],
                          Format("layer %d holds %lld tile indices beyond the %u tiles of \"%s\" (the first, %u, at %lld, %lld)",
                                 static_cast<int>(l + 1), static_cast<long long>(bad), count, m.vspName.c_str(),
                                 m.tiles[l][static_cast<size_t>(first)], static_cast<long long>(first % m.width),
                                 static_cast<long long>(first / m.width)));
            }
        }
    }
    if (!m.zones.empty() && m.zoneCount >= 0) {
        std::vector<bool> used(static_cast<size_t>(m.zoneCount), false);
        int64_t bad = 0, first = -1;
        for (size_t i = 0; i < m.zones.size(); ++i) {
            uint32_t z = m.zones[i];
            if (z < used.size()) {
                used[z] = true;
            } else if (z != 0) {  // zone 0 is "no zone" even without a record
                if (first < 0) first = static_cast<int64_t>(i);
                ++bad;
            }
        }
        if (bad)
            w.Problem(m.zoneOffset, Format("the zone grid holds %lld cells of zones without a zone record (the first, "
                                           "zone %u, at %lld, %lld; %lld records)",
                                           static_cast<long long>(bad), m.zones[static_cast<size_t>(first)],
                                           static_cast<long long>(first % m.width),
                                           static_cast<long long>(first / m.width),
                                           static_cast<long long>(m.zoneCount)));
        for (size_t z = 1; z < used.size(); ++z)
            if (!used[z])
                w.Warning(-1, Format("zone record %d (\"%s\") is not used in the zone grid", static_cast<int>(z),
                                     z < m.zoneNames.size() ? m.zoneNames[z].c_str() : ""));
    }
    const int64_t pixelsW = int64_t{m.width} * tileW, pixelsH = int64_t{m.height} * tileH;
    for (size_t i = 0; i < m.entities.size(); ++i) {
        const auto& e = m.entities[i];
        if (e.x >= 0 && e.y >= 0 && e.x < pixelsW && e.y < pixelsH) continue;
        w.Problem(e.offset, Format("entity %d (\"%s\") at pixel %lld, %lld is outside the map (%lld x %lld pixels)",
                                   static_cast<int>(i),
                                   e.name.c_str(), static_cast<long long>(e.x), static_cast<long long>(e.y),
                                   static_cast<long long>(pixelsW), static_cast<long long>(pixelsH)));
    }
}

void CheckStrands(Walker& w, int64_t tiles) {
    int64_t at = w.pos;
    if (!w.Need(kAnimBytes, "the animation strands")) return;
    for (int i = 0; i < Vsp::kAnimCount; ++i) {
        uint16_t first = w.U16("a strand"), last = w.U16("a strand");
        w.Skip(8, "a strand");
        if ((first || last) && (first >= tiles || last >= tiles))
            w.Warning(at + 12 * i, Format("animation strand %d runs over tiles %u to %u, beyond the %lld tiles", i,
                                          first, last, static_cast<long long>(tiles)));
    }
}

void WalkTileset(Walker& w) {
    uint16_t version = w.U16("the version");
    if (w.ended) return;
    if (version < 2 || version > 6) {
        w.Problem(0, Format("unknown tileset version %u", version));
        return;
    }
    int64_t tiles = 0;
    if (version <= 5) {
        if (version <= 3) w.Skip(768, "the palette");
        tiles = w.U16("the tile count");
        const int64_t pixels = tiles * 256;
        if (version == 2) {
            w.Skip(pixels, "the tiles");
        } else if (version == 4) {
            w.Skip(pixels * 2, "the tiles");
        } else if (version == 3) {
            std::vector<uint8_t> out;
            Coded8(w, pixels, "tiles", out);
        } else {
            std::vector<uint32_t> out;
            Coded16(w, pixels, "tiles", out);
        }
    } else {
        int64_t at = w.pos;
        uint8_t bpp = w.U8("the depth");
        uint16_t tw = w.U16("the tile width"), th = w.U16("the tile height");
        int64_t countAt = w.pos;
        uint32_t n = w.U32("the tile count");
        w.Skip(64, "the description");
        if (w.ended) return;
        if ((bpp != 1 && bpp != 4) || tw == 0 || th == 0 || int64_t{tw} * th * bpp > Vsp::kMaxTileBytes) {
            w.Problem(at, Format("impossible tiles: %u x %u at %u bytes per pixel", tw, th, bpp));
            return;
        }
        if (bpp == 1) w.Skip(769, "the palette");
        const int64_t bytes = int64_t{n} * tw * th * bpp;
        if (bytes > Vsp::kMaxBytes || bytes > w.Left() * kMaxInflateRatio + 64) {
            w.Problem(countAt, Format("the tile count %u is larger than the file could hold", n));
            return;
        }
        tiles = n;
        w.Block(bytes, "the tiles");
    }
    CheckStrands(w, tiles);
    w.End();
}

void OldScripts(Walker& w) {
    for (int k = 0; k < 4 && !w.ended; ++k) {
        int64_t at = w.pos;
        int32_t n = w.I32("a movement script");
        if (w.ended) return;
        if (n < 0 || n > 99) {
            w.Problem(at, Format("movement script %d has the impossible length %d (0 to 99)", k + 1, n));
            w.ended = true;
            return;
        }
        w.Skip(n, "a movement script");
    }
}

void WalkSpriteSet(Walker& w) {
    uint8_t version = w.U8("the version");
    if (w.ended) return;
    if (version == 2 || version == 4) {
        uint16_t fw = w.U16("the frame width"), fh = w.U16("the frame height");
        w.Skip(8, "the hotspot");
        if (version == 4) w.Skip(8, "the idle frames");
        int64_t countAt = w.pos;
        uint16_t n = w.U16("the frame count");
        if (!w.ended && n > w.Left()) {
            w.Problem(countAt, Format("the frame count %u is larger than the file", n));
            return;
        }
        if (version == 4) OldScripts(w);
        int64_t at = w.pos;
        int32_t length = w.I32("the coded length");
        if (w.ended) return;
        if (length < 0 || length > w.Left()) {
            w.Problem(at, Format("the coded frames claim %d bytes, more than the file holds", length));
            return;
        }
        if (n > 0 && (fw == 0 || fh == 0)) w.Warning(countAt, Format("%u frames of %u x %u pixels", n, fw, fh));
        const int64_t pixels = int64_t{n} * fw * fh;
        if (pixels * 4 > Image::kMaxBytes) {
            w.Problem(countAt, Format("impossible size: %u frames of %u x %u", n, fw, fh));
            return;
        }
        const bool enough = version == 2 ? MaxDecoded8(length) >= pixels : MaxDecoded16(length) >= pixels;
        bool ok = enough;
        if (ok && version == 2) {
            std::vector<uint8_t> out;
            ok = Decode<Decoder8>(w, length, out, pixels) == pixels;
        } else if (ok) {
            std::vector<uint32_t> out;
            ok = Decode<Decoder16>(w, length, out, pixels) == pixels;
        }
        if (w.ended) return;
        w.pos += length;
        if (!ok) w.Problem(at + 4, Format("the run-length data of the frames runs out before its %lld pixels",
                                          static_cast<long long>(pixels)));
        if (version == 2) {
            w.Skip(16, "the idle frames");
            OldScripts(w);
        }
        w.End();
        return;
    }
    if (version != 5) {
        w.Problem(0, Format("unknown sprite set version %u", version));
        return;
    }
    int64_t at = w.pos;
    int32_t bpp = w.I32("the depth");
    w.Skip(64, "the description");
    if (!w.ended && bpp != 1 && bpp != 4) {
        w.Problem(at, Format("impossible depth %d (1 or 4)", bpp));
        return;
    }
    at = w.pos;
    int32_t scripts = w.I32("the script count");
    if (w.ended) return;
    if (scripts < 0 || scripts > Chr::kMaxScripts || int64_t{scripts} * 4 > w.Left()) {
        w.Problem(at, Format("the script count %d is larger than the file", scripts));
        return;
    }
    for (int32_t i = 0; i < scripts && !w.ended; ++i) w.Text("a script");
    at = w.pos;
    int32_t n = w.I32("the frame count");
    if (w.ended) return;
    if (n < 0 || int64_t{n} * 28 > w.Left()) {
        w.Problem(at, Format("the frame count %d is larger than the file", n));
        return;
    }
    for (int32_t i = 0; i < n && !w.ended; ++i) {
        at = w.pos;
        int32_t fw = w.I32("a frame record"), fh = w.I32("a frame record");
        w.Skip(16, "a frame record");
        if (w.ended) return;
        if (fw < 0 || fh < 0 || !Image::SizeFits(fw, fh, static_cast<uint32_t>(bpp))) {
            w.Problem(at, Format("frame %d has the impossible size %d x %d", i, fw, fh));
            return;
        }
        char what[32];
        snprintf(what, sizeof what, "frame %d", i);
        w.Block(int64_t{fw} * fh * bpp, what);
        if (bpp == 1) w.Block(768, (std::string(what) + "'s palette").c_str());
    }
    w.End();
}

void WalkPng(Walker& w, const std::string& fileName) {
    w.pos = 8;
    bool first = true, sawEnd = false;
    while (!w.ended && !sawEnd) {
        int64_t at = w.pos;
        uint32_t length = static_cast<uint32_t>(__builtin_bswap32(w.U32("a chunk header")));
        uint8_t type[5] = {};
        if (w.Need(4, "a chunk header")) {
            if (const uint8_t* p = w.Peek(4)) memcpy(type, p, 4);
            w.pos += 4;
        }
        if (w.ended) return;
        if (length > 0x7FFFFFFFu || int64_t{length} + 4 > w.Left()) {
            w.Problem(at, Format("the length of chunk %s (%u) is larger than the file",
                                 reinterpret_cast<const char*>(type), length));
            return;
        }
        uLong crc = crc32(0, type, 4);
        if (!w.Pieces(length, [&](const uint8_t* p, size_t n) {
                crc = crc32(crc, p, static_cast<uInt>(n));
                return true;
            }))
            return;
        w.pos += length;
        uint32_t stored = static_cast<uint32_t>(__builtin_bswap32(w.U32("a chunk's CRC")));
        if (stored != static_cast<uint32_t>(crc))
            w.Problem(at, Format("chunk %s has a wrong CRC", reinterpret_cast<const char*>(type)));
        if (first && memcmp(type, "IHDR", 4) != 0) w.Problem(at, "the first chunk is not IHDR");
        first = false;
        sawEnd = memcmp(type, "IEND", 4) == 0;
    }
    if (!sawEnd) return;
    w.End();
    // Decoding says more only when the chunks themselves are sound.
    if (w.ProblemCount() == 0 && !ReadPng(fileName.c_str()))
        w.Problem(-1, "the image does not decode, or is of a kind the editor does not read (16-bit or 2-bit samples)");
}

const uint8_t kCurrentMap[6] = {0x4D, 0x41, 0x50, 0xF9, 0x36, 0x00};
const uint8_t kLegacyMap[6] = {0x4D, 0x41, 0x50, 0xF9, 0x35, 0x00};
const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string LowerExtension(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

CheckResult CheckFile(const std::string& fileName) {
    CheckResult r;
    Source source;
    std::string why;
    if (!source.Open(fileName, why)) {
        r.problems.push_back({-1, "cannot open the file: " + why});
        return r;
    }
    Walker w(source, r);
    // The signature decides what is read; a file of no known kind is not
    // read past it.
    uint8_t head[8] = {};
    const int64_t headBytes = std::min<int64_t>(sizeof head, source.Size());
    if (headBytes > 0) {
        const uint8_t* p = source.Bytes(0, headBytes);
        if (!p) {
            r.problems.push_back({0, "cannot read the file: " + source.failure});
            return r;
        }
        memcpy(head, p, static_cast<size_t>(headBytes));
    }
    const uint8_t* bytes = head;
    const std::string ext = LowerExtension(fileName);
    if (headBytes >= 6 && (memcmp(bytes, kCurrentMap, 6) == 0 || memcmp(bytes, kLegacyMap, 6) == 0)) {
        const bool current = bytes[4] == 0x36;
        r.kind = current ? "map" : "legacy map";
        MapFacts facts;
        if (current) WalkCurrentMap(w, facts);
        else WalkLegacyMap(w, facts);
        CheckMapContents(w, facts, fileName);
    } else if (headBytes >= 8 && memcmp(bytes, kPng, 8) == 0) {
        r.kind = "png";
        WalkPng(w, fileName);
    } else if (ext == ".vsp") {
        r.kind = "tileset";
        WalkTileset(w);
    } else if (ext == ".chr") {
        r.kind = "sprite set";
        WalkSpriteSet(w);
    } else if (ext == ".map") {
        r.kind = "map";
        r.problems.push_back({0, "not a map file (unknown signature)"});
    } else {
        r.problems.push_back({0, "not a file gridlark reads (unknown signature)"});
    }
    std::stable_sort(r.problems.begin(), r.problems.end(),
                     [](const CheckFinding& a, const CheckFinding& b) { return a.offset < b.offset; });
    return r;
}
