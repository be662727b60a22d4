/*
 * Keeps the grids of a map in step with its width, height and layer count, and guards access to
 * them. New, Resize and AddLayer build the grids, the last two after asking SizeAllowed. Cell
 * reads and writes go through CellIndex, which checks both the map's size and the length of the
 * grid at hand, because Clear empties the grids but leaves width and height as they were. Zones
 * and entities are plain lists addressed by position, so the order of their records matters.
 */
#include "core/map.h"

#include <algorithm>

bool Map::SizeAllowed(int64_t w, int64_t h, int64_t l) {
    if (w < 1 || h < 1 || l < 1) return false;
    if (w > kMaxCells || h > kMaxCells) return false;  // keeps w * h in range
    int64_t cells = w * h;
    if (cells > kMaxCells) return false;
    // Dividing the limit avoids a product of three factors: 4096 x 4096 is 2^24 cells, and 2^26 /
    // 2^24 allows 4 layers.
    return l <= kMaxTileCells / cells;
}

Map::Map() { New(); }

Map::~Map() { Clear(); }

void Map::Clear() {
    layers.clear();
    layers.shrink_to_fit();
    layerInfo.clear();
    obstruction = {};
    zoneMap = {};
}

void Map::New() {
    Clear();
    width = 100;
    height = 100;
    size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    layers.assign(1, std::vector<uint32_t>(cells, 0));
    layerInfo.assign(1, LayerInfo{});
    obstruction.assign(cells, 0);
    zoneMap.assign(cells, 0);
    zones.clear();
    entities.clear();
    musicName = "";
    vspName = kNewVspName;
    SetRenderString("1ER");
}

namespace {

// Rows are copied one by one because the row length changes. From 3 x 2 to 2 x 3, two cells of
// each old row are kept: row 1 moves from index 3 to index 2, and the new row 2 stays 0.
template <typename T>
void ResizeGrid(std::vector<T>& grid, int oldW, int oldH, int newW, int newH) {
    std::vector<T> fresh(static_cast<size_t>(newW) * static_cast<size_t>(newH), 0);
    int keepW = std::min(oldW, newW);
    int keepH = std::min(oldH, newH);
    // A grid that does not match the old size (a cleared map) is not copied.
    if (grid.size() == static_cast<size_t>(oldW) * static_cast<size_t>(oldH)) {
        for (int y = 0; y < keepH; ++y) {
            std::copy_n(grid.begin() + static_cast<ptrdiff_t>(y) * oldW, keepW,
                        fresh.begin() + static_cast<ptrdiff_t>(y) * newW);
        }
    }
    grid.swap(fresh);
}

}  // namespace

bool Map::Resize(int32_t newWidth, int32_t newHeight) {
    // A cleared map has no layers, yet its obstruction and zone grids will still be built, so it
    // is checked as if it had one.
    if (!SizeAllowed(newWidth, newHeight, std::max(LayerCount(), 1))) return false;
    int oldW = std::max(width, 0), oldH = std::max(height, 0);
    ResizeGrid(zoneMap, oldW, oldH, newWidth, newHeight);
    ResizeGrid(obstruction, oldW, oldH, newWidth, newHeight);
    for (auto& grid : layers) ResizeGrid(grid, oldW, oldH, newWidth, newHeight);
    // The size changes only after the grids, which need the old row length to find their cells.
    width = newWidth;
    height = newHeight;
    return true;
}

bool Map::AddLayer() {
    if (!SizeAllowed(width, height, int64_t{LayerCount()} + 1)) return false;
    // Record and grid are added together, since layerInfo and layers share one index and Save
    // refuses a map where their counts differ.
    layerInfo.push_back(LayerInfo{});
    layers.emplace_back(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

int64_t Map::CellIndex(int x, int y, size_t cells) const {
    // Without the test on x, cell (100, 0) of a map 100 wide would land on index 100, which is
    // cell (0, 1).
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    int64_t i = int64_t{y} * width + x;
    return static_cast<uint64_t>(i) < cells ? i : -1;
}

// Resize and New replace the grids, so a pointer from here must not be kept across them.
uint32_t* Map::GetLayer(int layer) {
    if (layer < 0 || layer >= LayerCount()) return nullptr;
    return layers[static_cast<size_t>(layer)].data();
}

const uint32_t* Map::GetLayer(int layer) const {
    return const_cast<Map*>(this)->GetLayer(layer);
}

// A 0 can mean tile 0 as well as a place outside the map.
uint32_t Map::GetTile(int x, int y, int layer) const {
    const uint32_t* grid = GetLayer(layer);
    if (!grid) return 0;
    int64_t i = CellIndex(x, y, layers[static_cast<size_t>(layer)].size());
    return i < 0 ? 0 : grid[i];
}

void Map::SetTile(int x, int y, int layer, uint32_t tile) {
    uint32_t* grid = GetLayer(layer);
    if (!grid) return;
    int64_t i = CellIndex(x, y, layers[static_cast<size_t>(layer)].size());
    if (i >= 0) grid[i] = tile;
}

void Map::GetLayerInfo(LayerInfo& out, int layer) const {
    if (layer < 0 || layer >= LayerCount() || layer >= static_cast<int>(layerInfo.size())) return;
    out = layerInfo[static_cast<size_t>(layer)];
}

void Map::SetLayerInfo(const LayerInfo& in, int layer) {
    if (layer < 0 || layer >= LayerCount() || layer >= static_cast<int>(layerInfo.size())) return;
    LayerInfo& l = layerInfo[static_cast<size_t>(layer)];
    l = in;
    // A 0 divisor would divide by zero when the view scrolls the layer.
    if (l.divX == 0) { l.divX = 1; l.multX = 0; }
    if (l.divY == 0) { l.divY = 1; l.multY = 0; }
}

void Map::SetRenderString(const char* text) {
    renderString = text;
    renderString = renderString.Upper();
}

void Map::SetObstruction(int x, int y, uint8_t flag) {
    int64_t i = CellIndex(x, y, obstruction.size());
    // A flag of 2 is stored as 0, whereas a loaded grid may hold other non-zero values, which
    // IsObstructed counts as blocked.
    if (i >= 0) obstruction[static_cast<size_t>(i)] = flag == 1 ? 1 : 0;
}

bool Map::IsObstructed(int x, int y) const {
    int64_t i = CellIndex(x, y, obstruction.size());
    return i < 0 || obstruction[static_cast<size_t>(i)] != 0;
}

void Map::SetZone(int x, int y, uint32_t zone) {
    int64_t i = CellIndex(x, y, zoneMap.size());
    if (i >= 0) zoneMap[static_cast<size_t>(i)] = zone;
}

uint32_t Map::GetZone(int x, int y) const {
    int64_t i = CellIndex(x, y, zoneMap.size());
    return i < 0 ? 0 : zoneMap[static_cast<size_t>(i)];
}

void Map::GetZoneInfo(Zone& out, int index) const {
    if (index < 0 || index >= ZoneCount()) {
        out = Zone{};
        return;
    }
    out = zones[static_cast<size_t>(index)];
}

// A new record goes to the end whatever the index: with 5 zones, index 9 creates zone 5, and so
// does -1. An existing record can be overwritten with an empty one.
void Map::SetZoneInfo(const Zone& in, int index) {
    if (index >= 0 && index < ZoneCount()) {
        zones[static_cast<size_t>(index)] = in;
        return;
    }
    // This is how zone records come into being: the zone dialog stores a
    // zone number past the end once the user has named or scripted it. The
    // limit keeps every map the editor makes loadable.
    if (ZoneCount() >= kMaxZones) return;
    if (in.name.Length() || in.script.Length() || in.description.Length() || in.entityScript.Length())
        zones.push_back(in);
}

// Unlike GetZoneInfo, leaves `out` as it was when the index is out of range.
void Map::GetEntity(Entity& out, int index) const {
    if (index < 0 || index >= EntityCount()) return;
    out = entities[static_cast<size_t>(index)];
}

void Map::SetEntity(const Entity& in, int index) {
    if (index < 0 || index >= EntityCount()) return;
    entities[static_cast<size_t>(index)] = in;
}

int Map::AddEntity(int x, int y) {
    if (EntityCount() >= kMaxEntities) return -1;  // the loaders would refuse the map
    Entity e;
    e.x = x;
    e.y = y;
    entities.push_back(e);
    return EntityCount() - 1;
}

void Map::DeleteEntity(int index) {
    if (index < 0 || index >= static_cast<int>(entities.size())) return;
    // Later entities move down by one, so an index held from before may now name another entity:
    // after deleting 2, the old 3 is 2.
    entities.erase(entities.begin() + index);
}

int Map::EntityAt(int px, int py) const {
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        // 64-bit so that positions near the 32-bit limit cannot overflow.
        int64_t x = e.x, y = e.y;
        // With both ends included a box spans 17 pixels. Entities at x 0 and x 16 in the same row
        // both hold px 16, and the lower index wins.
        if (x <= px && px <= x + 16 && y <= py && py <= y + 16) return static_cast<int>(i);
    }
    return -1;
}
