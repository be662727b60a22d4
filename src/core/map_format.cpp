// The current map format ("MAP", F9, "6"): length-prefixed strings, header
// values, layer records, one compressed block per grid, zone and entity
// records. Map::Load also recognises the legacy signature and hands the file
// to the legacy reader.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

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

bool Truncated(std::string* why) { return MapLoadFail(why, "the file ends early"); }

// Deflate never expands data by more than this factor; with it a grid is
// checked against the bytes left before it is allocated, so a small file
// cannot make the loader allocate and clear hundreds of megabytes.
constexpr int64_t kMaxInflateRatio = 1032;

bool BlockCanHold(const File& f, size_t size) {
    return static_cast<int64_t>(size) <= f.BytesLeft() * kMaxInflateRatio + 64;
}

// One compressed block that must fill all `size` bytes of destination. Unlike
// File::ReadCompressed, a block holding fewer bytes than the grid counts as
// damage: the header then promises more than the file holds.
bool ReadFullBlock(File& f, void* destination, size_t size) {
    int produced = 0;
    return size <= INT32_MAX && f.ReadCompressed(destination, static_cast<int>(size), &produced) &&
           static_cast<size_t>(produced) == size;
}

// Reads the rest of a current-format file into `m` (a scratch map).
bool ReadCurrentMap(File& f, Map& m, std::string* why) {
    f.ReadString(m.vspName);
    f.ReadString(m.musicName);
    f.ReadString(m.renderString);  // kept as stored, not upper-cased
    int32_t w = 0, h = 0, l = 0;
    f.ReadValue(w);
    f.ReadValue(h);
    f.ReadValue(m.headerValue1);
    f.ReadValue(m.headerValue2);
    f.ReadValue(m.headerFlag);
    f.ReadValue(l);
    if (!f.Good()) return Truncated(why);
    if (w < 1 || h < 1) return MapLoadFail(why, "impossible map size %d x %d", w, h);
    if (l < 1) return MapLoadFail(why, "impossible layer count %d", l);
    // Each layer needs its record and at least the size of its block; the
    // obstruction and zone blocks and the two counts follow.
    if (int64_t{l} * (16 + 4) + 4 * 4 > f.BytesLeft())
        return MapLoadFail(why, "layer count %d is larger than the file", l);
    if (!Map::SizeAllowed(w, h, l))
        return MapLoadFail(why, "map of %d x %d with %d layers is too large", w, h, l);

    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    m.width = w;
    m.height = h;
    m.layerCount = l;
    m.layerInfo.assign(static_cast<size_t>(l), LayerInfo{});
    m.layers.clear();
    for (int i = 0; i < l; ++i) {
        LayerInfo in;
        f.ReadValue(in.multX);
        f.ReadValue(in.divX);
        f.ReadValue(in.multY);
        f.ReadValue(in.divY);
        m.SetLayerInfo(in, i);  // transparency is not stored: 0
    }
    if (!f.Good()) return Truncated(why);

    m.layers.reserve(static_cast<size_t>(l));
    for (int i = 0; i < l; ++i) {
        if (!BlockCanHold(f, cells * 4))
            return MapLoadFail(why, "the tile grid of layer %d is damaged or holds too few cells", i + 1);
        m.layers.emplace_back(cells, 0);
        if (!ReadFullBlock(f, m.layers.back().data(), cells * 4))
            return MapLoadFail(why, "the tile grid of layer %d is damaged or holds too few cells", i + 1);
    }
    if (!BlockCanHold(f, cells)) return MapLoadFail(why, "the obstruction grid is damaged or holds too few cells");
    m.obstruction.assign(cells, 0);
    if (!ReadFullBlock(f, m.obstruction.data(), cells))
        return MapLoadFail(why, "the obstruction grid is damaged or holds too few cells");
    if (!BlockCanHold(f, cells * 4)) return MapLoadFail(why, "the zone grid is damaged or holds too few cells");
    m.zoneMap.assign(cells, 0);
    if (!ReadFullBlock(f, m.zoneMap.data(), cells * 4))
        return MapLoadFail(why, "the zone grid is damaged or holds too few cells");

    int32_t z = 0;
    f.ReadValue(z);
    if (!f.Good()) return Truncated(why);
    if (z < 0 || int64_t{z} * kMinZoneBytes > f.BytesLeft())
        return MapLoadFail(why, "zone count %d is impossible for the file's size", z);
    if (z > Map::kMaxZones) return TooManyRecords(why, "zone", z, Map::kMaxZones);
    // Records grow as they are read, so a count that lies stops at the end
    // of the data instead of allocating for it.
    m.zones.clear();
    for (int32_t i = 0; i < z && f.Good(); ++i) {
        m.zones.emplace_back();
        ReadZone(f, m.zones.back());
    }

    int32_t e = 0;
    f.ReadValue(e);
    if (!f.Good()) return Truncated(why);
    if (e < 0 || int64_t{e} * kMinEntityBytes > f.BytesLeft())
        return MapLoadFail(why, "entity count %d is impossible for the file's size", e);
    if (e > Map::kMaxEntities) return TooManyRecords(why, "entity", e, Map::kMaxEntities);
    m.entities.clear();
    for (int32_t i = 0; i < e && f.Good(); ++i) {
        m.entities.emplace_back();
        ReadEntity(f, m.entities.back());
    }
    m.entityCount = static_cast<int32_t>(m.entities.size());
    if (!f.Good()) return Truncated(why);
    return true;
}

}  // namespace

bool TooManyRecords(std::string* why, const char* what, int64_t count, int32_t most) {
    return MapLoadFail(why, "%s count %lld is too large: a map holds at most %d (%lld MiB of records)", what,
                       static_cast<long long>(count), most, static_cast<long long>(Map::kMaxRecordBytes >> 20));
}

bool MapLoadFail(std::string* why, const char* format, ...) {
    if (why) {
        char buffer[256];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        *why = buffer;
    }
    return false;
}

bool Map::Load(const char* fileName, std::string* why) {
    File f;
    if (!f.OpenRead(fileName, true)) return MapLoadFail(why, "cannot open the file: %s", f.Problem());
    uint8_t signature[6] = {};
    if (f.BytesLeft() < 6) return MapLoadFail(why, "not a map file (unknown signature)");
    f.Read(signature, 6);

    const bool legacy = memcmp(signature, kLegacySignature, 6) == 0;
    if (!legacy && memcmp(signature, kCurrentSignature, 6) != 0)
        return MapLoadFail(why, "not a map file (unknown signature)");
    // Parse into a scratch map so that a refused file changes nothing here.
    // The sizes are checked before anything is allocated, but a grid within
    // the limits may still not be had (a 32-bit process, a full machine):
    // that too is a refused file, not the end of the program.
    try {
        Map loaded;
        loaded.Clear();
        loaded.zones.clear();
        loaded.entities.clear();
        loaded.entityCount = 0;
        bool ok;
        if (legacy) {
            loaded.headerFlag = headerFlag;  // not in the legacy format
            ok = ReadLegacyMap(f, loaded, why);
        } else {
            ok = ReadCurrentMap(f, loaded, why);
        }
        f.Close();
        if (!ok) return false;
        *this = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        return MapLoadFail(why, "not enough memory to load the map");
    }
}

bool Map::Save(const char* fileName) const {
    // A cleared or inconsistent map would make a file no loader accepts.
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!SizeAllowed(width, height, layerCount) || layers.size() != static_cast<size_t>(layerCount) ||
        layerInfo.size() != static_cast<size_t>(layerCount) || obstruction.size() != cells ||
        zoneMap.size() != cells || entities.size() != static_cast<size_t>(entityCount))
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
    f.WriteValue(layerCount);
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
    f.WriteValue(entityCount);
    for (const Entity& e : entities) WriteEntity(f, e);
    return f.Close();
}
