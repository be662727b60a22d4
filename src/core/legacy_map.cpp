// Reader of the legacy map format ("MAP", F9, "5"): fixed-size texts, 8- and
// 16-bit numbers, run-length coded grids, shared sprite and movement-script
// tables, entity positions in tiles. Everything is converted to the current
// model on the way in; there is no writer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/file.h"
#include "core/legacy_map.h"
#include "core/map.h"
#include "core/rle.h"

namespace {

constexpr int kLayerRecordBytes = 12;
constexpr int kZoneRecordBytes = 50;
constexpr int kSpriteNameBytes = 60;
constexpr int kEntityRecordBytes = 100;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A text[n] field: up to the first zero byte, or all n bytes.
void TakeText(FixedString& out, const uint8_t* field, size_t n) {
    char buffer[FixedString::kCapacity];
    size_t len = 0;
    while (len < n && len < sizeof buffer - 1 && field[len] != 0) ++len;
    memcpy(buffer, field, len);
    buffer[len] = 0;
    out = buffer;
}

void ReadText(File& f, FixedString& out, int n) {
    std::vector<uint8_t> field(static_cast<size_t>(n), 0);
    f.Read(field.data(), n);
    TakeText(out, field.data(), field.size());
}

// "event%i" for a script number.
FixedString EventName(long long number) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "event%lld", number);
    return FixedString(buffer);
}

int SpeedFromCode(uint8_t code) {
    static const int kSpeeds[9] = {100, 12, 25, 50, 100, 200, 400, 800, 0};
    return code < 9 ? kSpeeds[code] : 100;
}

// The most elements coded data of n bytes can produce: three bytes per byte
// run of 255, two words per word run of 255. Checked before allocating, so a
// tiny file cannot ask for a huge grid.
int64_t MaxDecoded8(int64_t bytes) { return bytes / 3 * 255 + bytes % 3; }
int64_t MaxDecoded16(int64_t words) { return words / 2 * 255 + words % 2; }

// Reads a byte count and that many bytes of coded data; `at` receives where
// the data starts.
bool ReadCoded(File& f, std::vector<uint8_t>& data, const char* what, int64_t& at, std::string* why,
               Diagnostics* sink) {
    const int64_t countAt = f.Position();
    uint32_t n = 0;
    f.ReadValue(n);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (static_cast<int64_t>(n) > f.BytesLeft() || n > INT32_MAX) {
        const std::string text = DiagnosticText("the %s claims %u bytes, more than the file holds", what, n);
        return MapRefuse(why, sink, countAt, text, text);
    }
    at = f.Position();
    data.assign(n, 0);
    f.Read(data.data(), static_cast<int>(n));
    return f.Good() || MapTruncated(f, why, sink);
}

// Decodes one coded grid of `cells` into `grid`. With a sink, data that runs
// out is reported at its start and false returned with the file readable on.
template <typename T>
bool DecodeGrid(const std::vector<uint8_t>& coded, int64_t at, std::vector<T>& grid, int cells, bool words,
                const char* what, std::string* why, Diagnostics* sink) {
    const std::string reason = DiagnosticText("the %s ends before the grid is full", what);
    const std::string place = std::string("the ") + what;
    const RleSite site = {sink, at, place.c_str()};
    const RleSite* report = sink ? &site : nullptr;
    if (words) {
        // Take the words as the file stores them (little-endian).
        std::vector<uint16_t> packed(coded.size() / 2);
        for (size_t k = 0; k < packed.size(); ++k) packed[k] = U16(&coded[2 * k]);
        if (MaxDecoded16(static_cast<int64_t>(packed.size())) < cells) {
            if (report) RleRunsOut(site, -1, cells);
            return MapLoadFail(why, "%s", reason.c_str());
        }
        grid.assign(static_cast<size_t>(cells), 0);
        if constexpr (sizeof(T) == 4) {
            if (!RleDecode16To32(grid.data(), cells, packed.data(), packed.size(), report))
                return MapLoadFail(why, "%s", reason.c_str());
        }
        return true;
    }
    if (MaxDecoded8(static_cast<int64_t>(coded.size())) < cells) {
        if (report) RleRunsOut(site, -1, cells);
        return MapLoadFail(why, "%s", reason.c_str());
    }
    if constexpr (sizeof(T) == 1) {
        grid.assign(static_cast<size_t>(cells), 0);
        return RleDecode8(grid.data(), cells, coded.data(), coded.size(), report) ||
               MapLoadFail(why, "%s", reason.c_str());
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(cells), 0);
        if (!RleDecode8(bytes.data(), cells, coded.data(), coded.size(), report))
            return MapLoadFail(why, "%s", reason.c_str());
        grid.assign(bytes.begin(), bytes.end());
        return true;
    }
}

}  // namespace

bool ReadLegacyMap(File& f, Map& m, std::string* why, Diagnostics* sink) {
    uint8_t skip[51];
    f.Read(skip, 4);
    ReadText(f, m.vspName, 60);
    ReadText(f, m.musicName, 60);
    ReadText(f, m.renderString, 20);  // kept as stored
    uint16_t hv1 = 0, hv2 = 0;
    f.ReadValue(hv1);
    f.ReadValue(hv2);
    m.headerValue1 = hv1;
    m.headerValue2 = hv2;
    f.Read(skip, 51);
    const int64_t layersAt = f.Position();
    uint8_t l = f.ReadByte();
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (l < 1) return MapRefuse(why, sink, layersAt, "impossible layer count 0", "impossible layer count 0");
    if (int64_t{l} * kLayerRecordBytes > f.BytesLeft()) {
        const std::string text = DiagnosticText("layer count %d is larger than the file", l);
        return MapRefuse(why, sink, layersAt, text, text);
    }

    // Every layer record carries the map size; the last one stands.
    // The layers first (each grid empty until read): they are the count
    // SetLayerInfo checks against.
    m.layers.assign(l, {});
    m.layerInfo.assign(l, LayerInfo{});
    int w = 0, h = 0;
    int64_t sizeAt = 0;
    for (int i = 0; i < l; ++i) {
        const int64_t at = f.Position();
        uint8_t r[kLayerRecordBytes];
        f.Read(r, kLayerRecordBytes);
        LayerInfo in;
        in.multX = static_cast<int8_t>(r[0]);
        in.divX = static_cast<int8_t>(r[1]);
        in.multY = static_cast<int8_t>(r[2]);
        in.divY = static_cast<int8_t>(r[3]);
        in.transparency = r[8];
        w = U16(r + 4);
        h = U16(r + 6);
        sizeAt = at + 4;
        if (sink && (in.divX == 0 || in.divY == 0))
            sink->Add({at, Diagnostic::Warning,
                       DiagnosticText("layer %d has a parallax divisor of 0 (read as no scrolling)", i + 1),
                       "layers have a parallax divisor of 0 (read as no scrolling)", i + 1});
        m.SetLayerInfo(in, i);
    }
    if (w < 1 || h < 1) {
        const std::string text = DiagnosticText("impossible map size %d x %d", w, h);
        return MapRefuse(why, sink, sizeAt, text, text);
    }
    if (!Map::SizeAllowed(w, h, l)) {
        const std::string text = DiagnosticText("map of %d x %d with %d layers is too large", w, h, l);
        return MapRefuse(why, sink, sizeAt, text, text);
    }
    m.width = w;
    m.height = h;
    const int cells = w * h;  // at most Map::kMaxCells

    // With a sink, a grid whose code runs out is told and the next one
    // read: each carries its length. `ok` then says whether all were sound.
    bool ok = true;
    std::vector<uint8_t> coded;
    int64_t at = 0;
    for (int i = 0; i < l; ++i) {
        char what[32];
        snprintf(what, sizeof what, "tile grid of layer %d", i + 1);
        if (sink) sink->Mark("tile grid", f.Position());
        if (!ReadCoded(f, coded, what, at, why, sink)) return false;
        if (!DecodeGrid(coded, at, m.layers[i], cells, true, what, why, sink)) {
            if (!sink) return false;
            ok = false;
        }
    }

    if (!ReadCoded(f, coded, "obstruction grid", at, why, sink)) return false;
    if (!DecodeGrid(coded, at, m.obstruction, cells, false, "obstruction grid", why, sink)) {
        if (!sink) return false;
        ok = false;
    }

    if (sink) sink->Mark("zone grid", f.Position());
    if (!ReadCoded(f, coded, "zone grid", at, why, sink)) return false;
    if (!DecodeGrid(coded, at, m.zoneMap, cells, false, "zone grid", why, sink)) {
        if (!sink) return false;
        ok = false;
    }

    const int64_t zonesAt = f.Position();
    int32_t z = 0;
    f.ReadValue(z);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (z < 0 || int64_t{z} * kZoneRecordBytes > f.BytesLeft())
        return MapRefuse(why, sink, zonesAt, DiagnosticText("the zone count %d is larger than the file", z),
                         DiagnosticText("zone count %d is impossible for the file's size", z));
    if (z > Map::kMaxZones) {
        std::string text;
        TooManyRecords(&text, "zone", z, Map::kMaxZones);
        MapRefuse(why, sink, zonesAt, text, text);
        if (!sink) return false;
        // Read past, unkept, to check what follows.
        ok = false;
        for (int32_t i = 0; i < z; ++i) {
            uint8_t r[kZoneRecordBytes];
            f.Read(r, kZoneRecordBytes);
        }
        z = 0;
    }
    m.zones.assign(static_cast<size_t>(z), Zone{});
    for (int i = 0; i < z; ++i) {
        uint8_t r[kZoneRecordBytes];
        f.Read(r, kZoneRecordBytes);
        Zone& zone = m.zones[static_cast<size_t>(i)];
        char name[32];
        snprintf(name, sizeof name, "Zone%d", i);
        zone.name = name;
        TakeText(zone.description, r, 40);
        uint16_t script = U16(r + 40), entityScript = U16(r + 48);
        zone.script = script ? EventName(script) : FixedString();
        zone.chance = U16(r + 42);
        zone.delay = U16(r + 44);
        zone.adjacentActivation = U16(r + 46) ? 1 : 0;
        zone.entityScript = entityScript ? EventName(entityScript) : FixedString();
    }

    const int64_t spritesAt = f.Position();
    uint8_t s = f.ReadByte();
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (int64_t{s} * kSpriteNameBytes > f.BytesLeft()) {
        const std::string text = DiagnosticText("sprite name count %d is larger than the file", s);
        return MapRefuse(why, sink, spritesAt, text, text);
    }
    std::vector<FixedString> sprites(s);
    for (FixedString& name : sprites) ReadText(f, name, kSpriteNameBytes);

    const int64_t entitiesAt = f.Position();
    uint8_t e = f.ReadByte();
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (int64_t{e} * kEntityRecordBytes > f.BytesLeft()) {
        const std::string text = DiagnosticText("entity count %d is larger than the file", e);
        return MapRefuse(why, sink, entitiesAt, text, text);
    }
    m.entities.assign(e, Entity{});
    std::vector<uint8_t> scriptOf(e, 0);
    for (int i = 0; i < e; ++i) {
        if (sink) sink->Mark("entity", f.Position());
        uint8_t r[kEntityRecordBytes];
        f.Read(r, kEntityRecordBytes);
        Entity& ent = m.entities[static_cast<size_t>(i)];
        char name[32];
        snprintf(name, sizeof name, "Ent%d", i);
        ent.name = name;
        // Tiles to pixels. Unsigned arithmetic wraps where the engine's
        // 32-bit multiply would, without signed overflow.
        ent.x = static_cast<int32_t>(U32(r + 0) * 16u);
        ent.y = static_cast<int32_t>(U32(r + 4) * 16u);
        ent.extra = r[12];
        ent.sprite = r[17] < s ? sprites[r[17]] : FixedString();
        uint8_t obstruct = r[20] ? 1 : 0;
        ent.obstructedByMap = obstruct;
        ent.obstructedByEntities = obstruct;
        ent.obstructsEntities = obstruct;
        ent.speed = SpeedFromCode(r[21]);
        ent.adjacentActivation = r[33] ? 1 : 0;
        ent.movement = r[34];
        scriptOf[static_cast<size_t>(i)] = r[35];
        ent.steps = U16(r + 38);
        ent.delay = U16(r + 40);
        ent.x1 = U16(r + 46);
        ent.y1 = U16(r + 48);
        ent.x2 = U16(r + 50);
        ent.y2 = U16(r + 52);
        ent.activationScript = EventName(static_cast<int32_t>(U32(r + 60)));
    }

    // Movement scripts: M offsets, then T bytes of texts back to back.
    uint8_t scriptCount = f.ReadByte();
    const int64_t totalAt = f.Position();
    uint32_t total = 0;
    f.ReadValue(total);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (int64_t{scriptCount} * 4 + int64_t{total} > f.BytesLeft() || total > INT32_MAX)
        return MapRefuse(why, sink, totalAt,
                         DiagnosticText("the movement scripts claim %u bytes, more than the file holds", total),
                         "the movement scripts claim more bytes than the file holds");
    std::vector<uint32_t> offsets(scriptCount, 0);
    for (uint32_t& o : offsets) f.ReadValue(o);
    std::vector<uint8_t> texts(total, 0);
    f.Read(texts.data(), static_cast<int>(total));
    if (!f.Good()) return MapTruncated(f, why, sink);

    // Script i runs from offset i to offset i + 1 (the last to T). A script
    // whose bounds are impossible (offsets not increasing, or past T) is
    // left empty; each script depends only on its own bounds.
    std::vector<FixedString> scripts(scriptCount);
    for (int i = 0; i < scriptCount; ++i) {
        int64_t start = offsets[static_cast<size_t>(i)];
        int64_t end = i + 1 < scriptCount ? offsets[static_cast<size_t>(i) + 1] : total;
        if (start >= end || end > total) continue;
        TakeText(scripts[static_cast<size_t>(i)], texts.data() + start, static_cast<size_t>(end - start));
    }
    for (int i = 0; i < e; ++i) {
        uint8_t n = scriptOf[static_cast<size_t>(i)];
        m.entities[static_cast<size_t>(i)].movementScript = n < scriptCount ? scripts[n] : FixedString();
    }
    if (sink && f.BytesLeft() > 0)
        sink->Error(f.Position(), DiagnosticText("%lld bytes after the end of the data",
                                                 static_cast<long long>(f.BytesLeft())));
    return ok;
}
