// The current map format ("MAP", F9, "6"): length-prefixed strings, header
// values, layer records, one compressed block per grid, zone and entity
// records. Map::Load also recognises the legacy signature and hands the file
// to the legacy reader.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/diagnostics.h"
#include "core/file.h"
#include "core/legacy_map.h"
#include "core/map.h"

namespace {

const uint8_t kCurrentSignature[6] = {0x4D, 0x41, 0x50, 0xF9, 0x36, 0x00};
const uint8_t kLegacySignature[6] = {0x4D, 0x41, 0x50, 0xF9, 0x35, 0x00};

// Smallest possible records on disk (all strings empty): used to check
// counts against the bytes left before trusting them.
constexpr int64_t kMinZoneBytes = 4 * 4 + 4 + 4 + 1;
// Entity: six strings, x y extra speed, three flags, one flag, movement,
// steps, delay, the rectangle and the chase distance.
constexpr int64_t kMinEntityBytes = 6 * 4 + 4 * 4 + 3 + 1 + 4 + 4 + 4 + 16 + 4;

void ReadZone(File& f, Zone& z) {
    f.ReadString(z.name);
    f.ReadString(z.description);
    f.ReadString(z.script);
    f.ReadString(z.entityScript);
    f.ReadValue(z.chance);
    f.ReadValue(z.delay);
    f.ReadValue(z.adjacentActivation);
}

void WriteZone(File& f, const Zone& z) {
    f.WriteString(z.name);
    f.WriteString(z.description);
    f.WriteString(z.script);
    f.WriteString(z.entityScript);
    f.WriteValue(z.chance);
    f.WriteValue(z.delay);
    f.WriteValue(z.adjacentActivation);
}

void ReadEntity(File& f, Entity& e) {
    f.ReadString(e.name);
    f.ReadValue(e.x);
    f.ReadValue(e.y);
    f.ReadValue(e.extra);
    f.ReadValue(e.speed);
    f.ReadValue(e.obstructedByMap);
    f.ReadValue(e.obstructedByEntities);
    f.ReadValue(e.obstructsEntities);
    f.ReadString(e.sprite);
    f.ReadValue(e.adjacentActivation);
    f.ReadString(e.activationScript);
    f.ReadValue(e.movement);
    f.ReadString(e.movementScript);
    f.ReadValue(e.steps);
    f.ReadValue(e.delay);
    f.ReadValue(e.x1);
    f.ReadValue(e.y1);
    f.ReadValue(e.x2);
    f.ReadValue(e.y2);
    f.ReadString(e.wanderZone);
    f.ReadString(e.chaseTarget);
    f.ReadValue(e.chaseDistance);
}

void WriteEntity(File& f, const Entity& e) {
    f.WriteString(e.name);
    f.WriteValue(e.x);
    f.WriteValue(e.y);
    f.WriteValue(e.extra);
    f.WriteValue(e.speed);
    f.WriteValue(e.obstructedByMap);
    f.WriteValue(e.obstructedByEntities);
    f.WriteValue(e.obstructsEntities);
    f.WriteString(e.sprite);
    f.WriteValue(e.adjacentActivation);
    f.WriteString(e.activationScript);
    f.WriteValue(e.movement);
    f.WriteString(e.movementScript);
    f.WriteValue(e.steps);
    f.WriteValue(e.delay);
    f.WriteValue(e.x1);
    f.WriteValue(e.y1);
    f.WriteValue(e.x2);
    f.WriteValue(e.y2);
    f.WriteString(e.wanderZone);
    f.WriteString(e.chaseTarget);
    f.WriteValue(e.chaseDistance);
}

// Deflate never expands data by more than this factor; with it a grid is
// checked against the bytes left before it is allocated, so a small file
// cannot make the loader allocate and clear hundreds of megabytes.
constexpr int64_t kMaxInflateRatio = 1032;

bool BlockCanHold(const File& f, size_t size) {
    return static_cast<int64_t>(size) <= f.BytesLeft() * kMaxInflateRatio + 64;
}

// One compressed grid, which the block must fill. A block holding fewer
// bytes than the grid counts as damage: the header then promises more than
// the file holds. The grid is sized only once the rest of the file can hold
// it. With a sink, false with Good() still set means the block was reported
// and the next part can be read.
template <typename T>
bool ReadGrid(File& f, std::vector<T>& grid, size_t cells, const std::string& what, std::string* why,
              Diagnostics* sink) {
    const size_t size = cells * sizeof(T);
    const std::string reason = what + " is damaged or holds too few cells";
    if (!BlockCanHold(f, size))
        return MapRefuse(why, sink, f.Position(),
                         DiagnosticText("the rest of the file is too small to hold %s (%llu bytes)", what.c_str(),
                                        static_cast<unsigned long long>(size)),
                         reason);
    grid.assign(cells, 0);
    if (ReadExactBlock(f, grid.data(), size, sink, what.c_str())) return true;
    if (why) *why = reason;
    return false;
}

// Reads the rest of a current-format file into `m` (a scratch map).
bool ReadCurrentMap(File& f, Map& m, std::string* why, Diagnostics* sink) {
    f.ReadString(m.vspName);
    f.ReadString(m.musicName);
    f.ReadString(m.renderString);  // kept as stored, not upper-cased
    const int64_t sizeAt = f.Position();
    int32_t w = 0, h = 0, l = 0;
    f.ReadValue(w);
    f.ReadValue(h);
    f.ReadValue(m.headerValue1);
    f.ReadValue(m.headerValue2);
    f.ReadValue(m.headerFlag);
    const int64_t layersAt = f.Position();
    f.ReadValue(l);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (w < 1 || h < 1) {
        const std::string text = DiagnosticText("impossible map size %d x %d", w, h);
        return MapRefuse(why, sink, sizeAt, text, text);
    }
    if (l < 1) {
        const std::string text = DiagnosticText("impossible layer count %d", l);
        return MapRefuse(why, sink, layersAt, text, text);
    }
    // Each layer needs its record and at least the size of its block; the
    // obstruction and zone blocks and the two counts follow.
    if (int64_t{l} * (16 + 4) + 4 * 4 > f.BytesLeft()) {
        const std::string text = DiagnosticText("layer count %d is larger than the file", l);
        return MapRefuse(why, sink, layersAt, text, text);
    }
    if (!Map::SizeAllowed(w, h, l)) {
        const std::string text = DiagnosticText("map of %d x %d with %d layers is too large", w, h, l);
        return MapRefuse(why, sink, sizeAt, text, text);
    }

    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    m.width = w;
    m.height = h;
    // The layers first (each grid empty until read): they are the count
    // SetLayerInfo checks against.
    m.layers.assign(static_cast<size_t>(l), {});
    m.layerInfo.assign(static_cast<size_t>(l), LayerInfo{});
    for (int i = 0; i < l; ++i) {
        const int64_t at = f.Position();
        LayerInfo in;
        f.ReadValue(in.multX);
        f.ReadValue(in.divX);
        f.ReadValue(in.multY);
        f.ReadValue(in.divY);
        if (sink && f.Good() && (in.divX == 0 || in.divY == 0))
            sink->Add({at, Diagnostic::Warning,
                       DiagnosticText("layer %d has a parallax divisor of 0 (read as no scrolling)", i + 1),
                       "layers have a parallax divisor of 0 (read as no scrolling)", i + 1});
        m.SetLayerInfo(in, i);  // transparency is not stored: 0
    }
    if (!f.Good()) return MapTruncated(f, why, sink);

    // With a sink, a damaged grid is told and the next one read: blocks
    // carry their length. `ok` then says whether all were sound.
    bool ok = true;
    for (int i = 0; i < l; ++i) {
        if (sink) sink->Mark("tile grid", f.Position());
        if (!ReadGrid(f, m.layers[static_cast<size_t>(i)], cells, "the tile grid of layer " + std::to_string(i + 1), why, sink)) {
            if (!sink || !f.Good()) return false;
            ok = false;
        }
    }
    if (!ReadGrid(f, m.obstruction, cells, "the obstruction grid", why, sink)) {
        if (!sink || !f.Good()) return false;
        ok = false;
    }
    if (sink) sink->Mark("zone grid", f.Position());
    if (!ReadGrid(f, m.zoneMap, cells, "the zone grid", why, sink)) {
        if (!sink || !f.Good()) return false;
        ok = false;
    }

    const int64_t zonesAt = f.Position();
    int32_t z = 0;
    f.ReadValue(z);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (z < 0 || int64_t{z} * kMinZoneBytes > f.BytesLeft())
        return MapRefuse(why, sink, zonesAt, DiagnosticText("the zone count %d is larger than the file", z),
                      DiagnosticText("zone count %d is impossible for the file's size", z));
    // A sink also hears of too many records, then read past without being
    // kept, so that the entities after them are checked as well.
    const bool keepZones = z <= Map::kMaxZones;
    if (!keepZones) {
        std::string text;
        TooManyRecords(&text, "zone", z, Map::kMaxZones);
        MapRefuse(why, sink, zonesAt, text, text);
        if (!sink) return false;
        ok = false;
    }
    // Records grow as they are read, so a count that lies stops at the end
    // of the data instead of allocating for it.
    m.zones.clear();
    Zone spare;
    for (int32_t i = 0; i < z && f.Good(); ++i) {
        if (!keepZones) {
            ReadZone(f, spare);
            continue;
        }
        m.zones.emplace_back();
        ReadZone(f, m.zones.back());
    }

    const int64_t entitiesAt = f.Position();
    int32_t e = 0;
    f.ReadValue(e);
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (e < 0 || int64_t{e} * kMinEntityBytes > f.BytesLeft())
        return MapRefuse(why, sink, entitiesAt, DiagnosticText("the entity count %d is larger than the file", e),
                      DiagnosticText("entity count %d is impossible for the file's size", e));
    const bool keepEntities = e <= Map::kMaxEntities;
    if (!keepEntities) {
        std::string text;
        TooManyRecords(&text, "entity", e, Map::kMaxEntities);
        MapRefuse(why, sink, entitiesAt, text, text);
        if (!sink) return false;
        ok = false;
    }
    m.entities.clear();
    Entity other;
    for (int32_t i = 0; i < e && f.Good(); ++i) {
        if (!keepEntities) {
            ReadEntity(f, other);
            continue;
        }
        if (sink) sink->Mark("entity", f.Position());
        m.entities.emplace_back();
        ReadEntity(f, m.entities.back());
    }
    if (!f.Good()) return MapTruncated(f, why, sink);
    if (sink && f.BytesLeft() > 0)
        sink->Error(f.Position(), DiagnosticText("%lld bytes after the end of the data",
                                                 static_cast<long long>(f.BytesLeft())));
    return ok;
}

}  // namespace

bool TooManyRecords(std::string* why, const char* what, int64_t count, int32_t most) {
    return MapLoadFail(why, "%s count %lld is too large: a map holds at most %d (%lld MiB of records)", what,
                       static_cast<long long>(count), most, static_cast<long long>(Map::kMaxRecordBytes >> 20));
}

bool MapRefuse(std::string* why, Diagnostics* sink, int64_t at, const std::string& detail, const std::string& reason) {
    if (sink) sink->Error(at, detail);
    if (why) *why = reason;
    return false;
}

bool MapTruncated(const File& f, std::string* why, Diagnostics* sink) {
    return MapRefuse(why, sink, f.FailedAt(), "the file ends early", "the file ends early");
}

bool MapLoadFail(std::string* why, const char* format, ...) {
    if (why) {
        va_list args;
        va_start(args, format);
        *why = DiagnosticTextV(format, args);
        va_end(args);
    }
    return false;
}

bool Map::Load(const char* fileName, std::string* why, Diagnostics* sink) {
    File f;
    if (!f.OpenRead(fileName, true)) {
        const std::string text = std::string("cannot open the file: ") + f.Problem();
        return MapRefuse(why, sink, -1, text, text);
    }
    const std::string unknown = "not a map file (unknown signature)";
    uint8_t signature[6] = {};
    if (f.BytesLeft() < 6) return MapRefuse(why, sink, 0, unknown, unknown);
    f.Read(signature, 6);

    const bool legacy = memcmp(signature, kLegacySignature, 6) == 0;
    if (!legacy && memcmp(signature, kCurrentSignature, 6) != 0) return MapRefuse(why, sink, 0, unknown, unknown);
    // Parse into a scratch map so that a refused file changes nothing here.
    // The sizes are checked before anything is allocated, but a grid within
    // the limits may still not be had (a 32-bit process, a full machine):
    // that too is a refused file, not the end of the program.
    try {
        Map loaded;
        loaded.Clear();
        loaded.zones.clear();
        loaded.entities.clear();
        bool ok;
        if (legacy) {
            loaded.headerFlag = headerFlag;  // not in the legacy format
            ok = ReadLegacyMap(f, loaded, why, sink);
        } else {
            ok = ReadCurrentMap(f, loaded, why, sink);
        }
        f.Close();
        if (!ok) return false;
        *this = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        const std::string text = "not enough memory to load the map";
        return MapRefuse(why, sink, -1, text, text);
    }
}

bool Map::Save(const char* fileName) const {
    // A cleared or inconsistent map would make a file no loader accepts.
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!SizeAllowed(width, height, LayerCount()) || layerInfo.size() != layers.size() ||
        obstruction.size() != cells || zoneMap.size() != cells)
        return false;
    for (const auto& grid : layers)
        if (grid.size() != cells) return false;

    File f;
    if (!f.OpenWrite(fileName, true)) return false;
    f.Write(kCurrentSignature, 6);
    f.WriteString(vspName);
    f.WriteString(musicName);
    f.WriteString(renderString);
    f.WriteValue(width);
    f.WriteValue(height);
    f.WriteValue(headerValue1);
    f.WriteValue(headerValue2);
    f.WriteValue(headerFlag);
    f.WriteValue(static_cast<int32_t>(LayerCount()));
    for (const LayerInfo& l : layerInfo) {
        f.WriteValue(l.multX);
        f.WriteValue(l.divX);
        f.WriteValue(l.multY);
        f.WriteValue(l.divY);
    }
    for (const auto& grid : layers) f.WriteCompressed(grid.data(), static_cast<int>(cells * 4));
    f.WriteCompressed(obstruction.data(), static_cast<int>(cells));
    f.WriteCompressed(zoneMap.data(), static_cast<int>(cells * 4));
    int32_t z = static_cast<int32_t>(zones.size());
    f.WriteValue(z);
    for (const Zone& zone : zones) WriteZone(f, zone);
    f.WriteValue(static_cast<int32_t>(EntityCount()));
    for (const Entity& e : entities) WriteEntity(f, e);
    return f.Close();
}
