#pragma once
// The map document: tile layers, obstruction and zone grids, zone records and
// entities. Grids are flat, row by row: cell (x, y) is at y * width + x.
//
// Accessors given an out-of-range coordinate, layer or index ignore a write
// and answer a read with a neutral value (0, -1, an empty record); they never
// fail. Loading parses into a separate map and replaces this one only when
// the whole file was read and every size in it is possible.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_string.h"

struct Diagnostics;

struct LayerInfo {
    int32_t multX = 1;
    int32_t divX = 1;
    int32_t multY = 1;
    int32_t divY = 1;
    // 0 Opaque, 1 Normal, 3 Additive, 4 Subtractive (2 is stored as is).
    int32_t transparency = 0;

    bool operator==(const LayerInfo&) const = default;
};

struct Zone {
    FixedString name;
    FixedString description;
    FixedString script;
    int32_t chance = 0;
    int32_t delay = 0;
    uint8_t adjacentActivation = 0;
    FixedString entityScript;

    // Every field: a field added later is compared (by undo, too) without
    // anyone remembering to.
    bool operator==(const Zone&) const = default;
};

struct Entity {
    FixedString name;
    int32_t x = 0;  // pixels
    int32_t y = 0;
    int32_t extra = 0;  // carried for the engine, never shown
    int32_t speed = 100;
    uint8_t obstructedByMap = 1;
    uint8_t obstructedByEntities = 1;
    uint8_t obstructsEntities = 1;
    FixedString sprite;
    uint8_t adjacentActivation = 0;
    FixedString activationScript;
    int32_t movement = 0;  // 0 Stopped, 1 Wander, 2 Wander rect, 3 Wander zone, 4 Scripted
    FixedString movementScript;
    int32_t steps = 0;
    int32_t delay = 0;
    int32_t x1 = 0;  // for Wander zone, x1 holds the zone number
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    FixedString wanderZone;
    FixedString chaseTarget;
    int32_t chaseDistance = 0;

    Entity() = default;
    bool operator==(const Entity&) const = default;
};

class Map {
public:
    // Limits on what New, Resize, AddLayer and the loaders will build, so
    // that no grid size can overflow and no file can make us allocate
    // absurd amounts: at most 2^24 cells per grid (4096 x 4096) and 2^26
    // tile cells over all layers (256 MB of tile indices).
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    static constexpr int64_t kMaxTileCells = int64_t{1} << 26;
    // Zone and entity records take about 4 KB and 6 KB of memory each (their
    // texts are fixed buffers) but as little as 25 and 76 bytes of a file.
    // Counts are held to 64 MiB of records each, far beyond any real map,
    // so that a small file cannot ask for gigabytes.
    static constexpr int64_t kMaxRecordBytes = int64_t{64} << 20;
    static constexpr int32_t kMaxZones = static_cast<int32_t>(kMaxRecordBytes / sizeof(Zone));
    static constexpr int32_t kMaxEntities = static_cast<int32_t>(kMaxRecordBytes / sizeof(Entity));
    // Whether a map of width x height with `layers` layers is within them
    // (width, height and layers at least 1).
    static bool SizeAllowed(int64_t width, int64_t height, int64_t layers);

    std::vector<LayerInfo> layerInfo;
    std::vector<std::vector<uint32_t>> layers;  // one grid per layer
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> obstruction;
    std::vector<uint32_t> zoneMap;
    FixedString vspName;
    FixedString musicName;
    FixedString renderString;
    std::vector<Zone> zones;
    std::vector<Entity> entities;
    int32_t headerValue1 = 0;
    int32_t headerValue2 = 0;
    uint8_t headerFlag = 0;

    Map();
    ~Map();
    Map(const Map&) = default;
    Map(Map&&) = default;
    Map& operator=(const Map&) = default;
    Map& operator=(Map&&) = default;

    // The tileset name a new map starts with.
    static constexpr const char* kNewVspName = "untitled.vsp";
    // The default new map: 100 x 100, one layer of tile 0, no zones or
    // entities, kNewVspName, render string "1ER". The header values and
    // flag keep their values.
    void New();
    // Releases every grid; the map is unusable until New or a load.
    void Clear();

    // Reads a map of the current or the legacy format. Returns false, with
    // the map unchanged, when the file cannot be opened, has neither
    // signature, ends early, holds impossible sizes or counts (more than
    // kMaxZones zones or kMaxEntities entities included) or needs more
    // memory than can be had; `why` then receives a short reason.
    // Given a sink, every problem found is reported there with its byte
    // offset, and reading goes on past one where the format says where the
    // next part starts (the result is the same; see Diagnostics). The places
    // of the tile grids, the zone grid and each entity are marked in it.
    bool Load(const char* fileName, std::string* why = nullptr, Diagnostics* sink = nullptr);
    // Writes the current format. Returns false when the file cannot be
    // written; an existing file is then left as it was.
    bool Save(const char* fileName) const;

    // Keeps the overlapping part; new cells are 0. Returns false and changes
    // nothing when a size is below 1 or the grids would exceed the limits.
    bool Resize(int32_t newWidth, int32_t newHeight);
    // Appends a layer {1, 1, 1, 1, 0} of tile 0. Returns false (nothing
    // added) only when the layer would exceed the limits.
    bool AddLayer();

    int LayerCount() const { return static_cast<int>(layers.size()); }
    // The tile grid of a layer (width x height), or null out of range.
    uint32_t* GetLayer(int layer);
    const uint32_t* GetLayer(int layer) const;
    uint32_t GetTile(int x, int y, int layer) const;
    void SetTile(int x, int y, int layer, uint32_t tile);
    // Leaves `out` untouched when `layer` is out of range.
    void GetLayerInfo(LayerInfo& out, int layer) const;
    // A 0 divisor is stored as 1 with multiplier 0.
    void SetLayerInfo(const LayerInfo& in, int layer);

    const char* VspName() const { return vspName.text; }
    void SetVspName(const char* text) { vspName = text; }
    const char* MusicName() const { return musicName.text; }
    void SetMusicName(const char* text) { musicName = text; }
    const char* RenderString() const { return renderString.text; }
    // Stored in upper case.
    void SetRenderString(const char* text);

    // Stores 1 when flag is exactly 1, else 0.
    void SetObstruction(int x, int y, uint8_t flag);
    // True for a non-zero cell and for every cell outside the map.
    bool IsObstructed(int x, int y) const;
    void SetZone(int x, int y, uint32_t zone);
    uint32_t GetZone(int x, int y) const;

    int ZoneCount() const { return static_cast<int>(zones.size()); }
    // Out of range: `out` becomes an empty zone.
    void GetZoneInfo(Zone& out, int index) const;
    // Out of range: appends `in` as a new zone when any of its four texts is
    // not empty and the map has fewer than kMaxZones, else nothing.
    void SetZoneInfo(const Zone& in, int index);

    int EntityCount() const { return static_cast<int>(entities.size()); }
    void GetEntity(Entity& out, int index) const;
    void SetEntity(const Entity& in, int index);
    // Appends a new entity at (x, y) pixels; returns its index, or -1 (and
    // adds nothing) when the map already has kMaxEntities.
    int AddEntity(int x, int y);
    // Out of range: nothing.
    void DeleteEntity(int index);
    // The first entity whose box x..x+16, y..y+16 (ends included) holds the
    // point, or -1.
    int EntityAt(int px, int py) const;

private:
    // Index of cell (x, y) in a grid of `cells` entries, or -1 outside.
    int64_t CellIndex(int x, int y, size_t cells) const;
};
