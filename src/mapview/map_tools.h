#pragma once
// The level designers' bulk tools, without a window: the fill, the
// rectangle and Replace Tiles. Each changes one tile layer or the
// obstruction or zone grid (the numbers of MapGrid) and, given a history,
// records the change as one undo step of runs of cells.
#include <cstdint>
#include <string>

class Map;
class EditHistory;

// The cells a tool changed: how many, and the bounding box [x0, x1) x
// [y0, y1) of the map's cells (empty when nothing changed).
struct ToolChange {
    int64_t cells = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether a fill at cell (x, y) of `grid` with `value` would change
// anything: the cell is in the map and does not hold the value already.
bool FillChanges(const Map& map, int grid, int x, int y, uint32_t value);
// Sets every cell 4-connected to (x, y) that holds the clicked cell's value
// to `value`. The obstruction grid counts obstructed (any non-zero value)
// and free cells as its two values and stores 1 or 0, as the brush does.
// Iterative (a stack of row segments): any region shape is safe.
ToolChange FillRegion(Map& map, int grid, int x, int y, uint32_t value, EditHistory* history);
// Sets every cell of the rectangle with corners (ax, ay) and (bx, by),
// both included and in either order, clipped at the map's edges.
ToolChange FillRectangle(Map& map, int grid, int ax, int ay, int bx, int by, uint32_t value, EditHistory* history);

// Replace Tiles: every cell holding tile `from` takes tile `to`, on layer
// `layer` or on every layer (kAllLayers). Tile numbers must name tiles of
// a tileset of `tileCount` tiles; otherwise nothing changes. `message` is
// the text the window shows afterwards.
struct ReplaceResult {
    bool ok = false;        // the numbers were accepted
    int64_t replaced = 0;   // cells changed
    std::string message;
};
constexpr int kReplaceAllLayers = -1;
ReplaceResult ReplaceTiles(Map& map, int layer, uint32_t from, uint32_t to, int tileCount, EditHistory* history);
