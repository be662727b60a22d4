/*
 * Finds out what kind a file is and gathers what is wrong with it into one result. CheckFile picks
 * the branch by the kind: maps, tilesets and sprite sets go through their loaders, whose
 * diagnostics are copied into the result, while PNG files are walked chunk by chunk. A map that
 * loads is then checked as a whole against its tileset, its zone records and its own size. The
 * helpers share the CheckResult and append to it, and the problems are sorted by offset at the
 * end.
 */
#include "app/file_check.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/file_kind.h"
#include "app/file_names.h"
#include "core/diagnostics.h"
#include "core/file.h"
#include "core/map.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"

namespace {

void Problem(CheckResult& r, int64_t offset, const std::string& message) { r.problems.push_back({offset, message}); }

void Warning(CheckResult& r, int64_t offset, const std::string& message) { r.warnings.push_back({offset, message}); }

// What a loader reported, as problems (errors) and warnings.
void TakeDiagnostics(const Diagnostics& sink, CheckResult& r) {
    for (const Diagnostic& d : sink.entries) {
        // Group and number go along with the message, so that findings of one kind can still be
        // summed up.
        CheckFinding f{d.offset, d.message, d.group, d.number};
        (d.severity == Diagnostic::Error ? r.problems : r.warnings).push_back(std::move(f));
    }
}

// Tile indices against the tileset found next to the map, the way the
// editor finds it; the tile size it gives is what entities are placed by.
void CheckTiles(const Map& m, const Diagnostics& sink, const std::string& fileName, CheckResult& r, int& tileW,
                int& tileH) {
    FixedString found;
    const char* vspName = m.VspName();
    const bool allowed = TilesetPathFor(fileName.c_str(), vspName, found);
    const std::filesystem::path vspPath = HostPath(found.text).text;
    Vsp vsp;
    // An empty name is not allowed either, but it goes on to the next test and gets that warning.
    if (!allowed && *vspName) {
        Warning(r, -1, DiagnosticText("the tileset name \"%s\" does not name a file next to the map (the editor will "
                                      "not open it): tile indices not checked",
                                      vspName));
        return;
    }
    // `allowed` is tested first because `found` is empty without it, and no path may be tried
    // then.
    if (!allowed || !std::filesystem::is_regular_file(vspPath) || !vsp.Load(vspPath.string().c_str())) {
        Warning(r, -1, DiagnosticText("the tileset \"%s\" is not next to the map or cannot be read: tile indices not "
                                      "checked",
                                      vspName));
        return;
    }
    // Set only once the tileset is loaded. After the returns above the caller's values stay in
    // force for the entities.
    tileW = vsp.tileWidth;
    tileH = vsp.tileHeight;
    const uint32_t count = static_cast<uint32_t>(vsp.tileCount);
    for (size_t l = 0; l < m.layers.size(); ++l) {
        const std::vector<uint32_t>& grid = m.layers[l];
        // A layer gives one finding however many cells are bad, so only their count and the first
        // one are kept.
        int64_t bad = 0, first = -1;
        for (size_t i = 0; i < grid.size(); ++i) {
            if (grid[i] < count) continue;
            if (first < 0) first = static_cast<int64_t>(i);
            ++bad;
        }
        if (!bad) continue;
        // The grid runs row by row: in a map 20 cells wide, index 45 is column 45 % 20 = 5 and row
        // 45 / 20 = 2. The message counts layers from 1, the offset lookup from 0.
        Problem(r, sink.Where("tile grid", l),
                DiagnosticText("layer %d holds %lld tile indices beyond the %u tiles of \"%s\" (the first, %u, at "
                               "%lld, %lld)",
                               static_cast<int>(l + 1), static_cast<long long>(bad), count, vspName,
                               grid[static_cast<size_t>(first)], static_cast<long long>(first % m.width),
                               static_cast<long long>(first / m.width)));
    }
}

// Zone numbers against the records, and records no cell uses.
void CheckZones(const Map& m, const Diagnostics& sink, CheckResult& r) {
    // A cell's zone number is the index of its record, so one flag per record is enough.
    std::vector<bool> used(m.zones.size(), false);
    int64_t bad = 0, first = -1;
    for (size_t i = 0; i < m.zoneMap.size(); ++i) {
        const uint32_t z = m.zoneMap[i];
        if (z < used.size()) {
            used[z] = true;
        } else if (z != 0) {  // zone 0 is "no zone" even without a record
            if (first < 0) first = static_cast<int64_t>(i);
            ++bad;
        }
    }
    if (bad)
        Problem(r, sink.Where("zone grid", 0),
                DiagnosticText("the zone grid holds %lld cells of zones without a zone record (the first, zone %u, at "
                               "%lld, %lld; %lld records)",
                               static_cast<long long>(bad), m.zoneMap[static_cast<size_t>(first)],
                               static_cast<long long>(first % m.width), static_cast<long long>(first / m.width),
                               static_cast<long long>(m.zones.size())));
    // Starts at 1 because zone 0 stands for no zone, and its record may go unused.
    for (size_t z = 1; z < used.size(); ++z) {
        if (used[z]) continue;
        r.warnings.push_back({-1,
                              DiagnosticText("zone record %d (\"%s\") is not used in the zone grid",
                                             static_cast<int>(z), m.zones[z].name.text),
                              "zone records are not used in the zone grid", static_cast<int64_t>(z)});
    }
}

void CheckEntities(const Map& m, const Diagnostics& sink, int tileW, int tileH, CheckResult& r) {
    // Widened before the multiplication, so that a large map times its tile size does not overflow
    // an int.
    const int64_t pixelsW = int64_t{m.width} * tileW, pixelsH = int64_t{m.height} * tileH;
    for (size_t i = 0; i < m.entities.size(); ++i) {
        const Entity& e = m.entities[i];
        // The far edges are outside: 20 tiles of 16 pixels take x from 0 to 319, and 320 is
        // reported.
        if (e.x >= 0 && e.y >= 0 && e.x < pixelsW && e.y < pixelsH) continue;
        r.problems.push_back({sink.Where("entity", i),
                              DiagnosticText("entity %d (\"%s\") at pixel %d, %d is outside the map (%lld x %lld "
                                             "pixels)",
                                             static_cast<int>(i), e.name.text, e.x, e.y,
                                             static_cast<long long>(pixelsW), static_cast<long long>(pixelsH)),
                              "entities are outside the map", static_cast<int64_t>(i)});
    }
}

void CheckMap(const std::string& fileName, CheckResult& r) {
    Map m;
    Diagnostics sink;
    const bool loaded = m.Load(fileName.c_str(), nullptr, &sink);
    // Taken before the result is looked at, so that a map that fails to load still reports why.
    TakeDiagnostics(sink, r);
    // The checks of the whole document need the document.
    if (!loaded) return;
    // The tile size used for the entities when the tileset cannot be read. CheckTiles replaces it,
    // so it has to run before CheckEntities.
    int tileW = 16, tileH = 16;
    CheckTiles(m, sink, fileName, r, tileW, tileH);
    CheckZones(m, sink, r);
    CheckEntities(m, sink, tileW, tileH, r);
}

// PNG files come from other programs and are decoded by libpng, which says
// little of where a file is damaged: the chunks are walked first, each
// length and CRC checked, and only a sound file is decoded.
void CheckPng(const std::string& fileName, CheckResult& r) {
    File f;
    // Problem returns nothing, so this form records the finding and leaves the function in one
    // statement.
    if (!f.OpenRead(fileName.c_str(), true)) return Problem(r, -1, std::string("cannot open the file: ") + f.Problem());
    // CheckFile comes here only when the 8 signature bytes have matched, so the walk starts at the
    // first chunk.
    f.SeekTo(8);
    bool first = true, sawEnd = false;
    std::vector<uint8_t> data;
    while (!sawEnd) {
        // Findings about a chunk carry the offset of its length field, where the chunk begins.
        const int64_t at = f.Position();
        uint8_t head[8] = {};
        f.Read(head, 8);
        // A file without an IEND chunk ends here too. BytesLeft plus Position is the file's size,
        // so taking off `at` gives what was left before the read, however far the read got.
        if (!f.Good())
            return Problem(r, at, DiagnosticText("the file ends early: a chunk header needs 8 bytes, %lld are left",
                                                 static_cast<long long>(f.BytesLeft() + f.Position() - at)));
        // PNG numbers have the high byte first: 00 00 00 0D is 13. The first byte is widened
        // because shifting a value of 128 or more by 24 does not fit an int.
        const uint32_t length = static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        char type[5] = {};
        memcpy(type, head + 4, 4);
        // The 4 more bytes are the CRC behind the data: a chunk of 100 bytes needs 104. The sum is
        // made in 64 bits so that a huge length cannot wrap round and pass.
        if (length > 0x7FFFFFFFu || int64_t{length} + 4 > f.BytesLeft())
            return Problem(r, at, DiagnosticText("the length of chunk %s (%u) is larger than the file", type, length));
        // The CRC covers the type and the data but not the length, so it starts with the last 4
        // bytes of the header.
        uLong crc = crc32(0, head + 4, 4);
        // In pieces, so that a large image does not have to fit at once.
        for (uint32_t done = 0; done < length;) {
            // A length of 2,500,000 is read as 1,048,576, 1,048,576 and 402,848 bytes, with the
            // CRC carried from piece to piece.
            const uint32_t n = std::min<uint32_t>(length - done, 1u << 20);
            data.resize(n);
            f.Read(data.data(), static_cast<int>(n));
            if (!f.Good()) return Problem(r, at, std::string("cannot read the file here: ") + f.Problem());
            crc = crc32(crc, data.data(), n);
            done += n;
        }
        uint8_t stored[4] = {};
        f.Read(stored, 4);
        if (!f.Good()) return Problem(r, at, "the file ends early in a chunk's CRC");
        // A wrong CRC does not end the walk: the length has led to the end of the chunk, so the
        // chunks after it can still be checked.
        if ((static_cast<uint32_t>(stored[0]) << 24 | stored[1] << 16 | stored[2] << 8 | stored[3]) !=
            static_cast<uint32_t>(crc))
            Problem(r, at, DiagnosticText("chunk %s has a wrong CRC", type));
        if (first && memcmp(type, "IHDR", 4) != 0) Problem(r, at, "the first chunk is not IHDR");
        first = false;
        sawEnd = memcmp(type, "IEND", 4) == 0;
    }
    if (f.BytesLeft() > 0)
        Problem(r, f.Position(),
                DiagnosticText("%lld bytes after the end of the data", static_cast<long long>(f.BytesLeft())));
    // Decoding says more only when the chunks themselves are sound.
    if (r.problems.empty() && !ReadPng(fileName.c_str()))
        Problem(r, -1, "the image does not decode, or is of a kind the editor does not read (16-bit or 2-bit samples)");
}

}  // namespace

CheckResult CheckFile(const std::string& fileName) {
    CheckResult r;
    FileKindResult kind;
    std::string why;
    if (!IdentifyFile(fileName, kind, why)) {
        // rfind from position 0 tests how the text begins, so this depends on the wording
        // IdentifyFile uses. A file that cannot be opened has no offset; one that opens but cannot
        // be read is reported at byte 0.
        r.problems.push_back({why.rfind("cannot open", 0) == 0 ? -1 : 0, why});
        return r;
    }
    // Maps and PNG files are checked only when their first bytes fit. With just the extension, a
    // map gets its own message below and a PNG the general one.
    const bool bySignature = kind.match == KindMatch::BySignature;
    if (kind.kind == FileKind::Map && bySignature) {
        r.kind = kind.mapVersion == 6 ? "map" : "legacy map";
        CheckMap(fileName, r);
    } else if (kind.kind == FileKind::Png && bySignature) {
        r.kind = "png";
        CheckPng(fileName, r);
    } else if (kind.kind == FileKind::Tileset) {
        // Taken even when only the extension fits, since the loader can then say what is wrong.
        r.kind = "tileset";
        Vsp vsp;
        Diagnostics sink;
        vsp.Load(fileName.c_str(), nullptr, &sink);
        TakeDiagnostics(sink, r);
    } else if (kind.kind == FileKind::SpriteSet) {
        r.kind = "sprite set";
        Chr chr;
        Diagnostics sink;
        chr.Load(fileName.c_str(), nullptr, &sink);
        TakeDiagnostics(sink, r);
    } else if (kind.kind == FileKind::Map) {
        r.kind = "map";
        r.problems.push_back({0, "not a map file (unknown signature)"});
    } else {
        r.problems.push_back({0, "not a file gridlark reads (unknown signature)"});
    }
    // Offsets 40, -1 and 8 become -1, 8 and 40, so findings without a place come first. The stable
    // sort keeps findings at one offset in the order they were made.
    std::stable_sort(r.problems.begin(), r.problems.end(),
                     [](const CheckFinding& a, const CheckFinding& b) { return a.offset < b.offset; });
    return r;
}
