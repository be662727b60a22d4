/*
 * Copies rectangles of tile values out of a map's layer grids and writes them back at another
 * cell. A copy fills two parallel vectors, one block and one presence flag per copied layer, which
 * share a single width and height. Paste then reads the mode flag to choose between one block for
 * a given layer and every block for its own layer.
 */
#include "mapview/tile_clipboard.h"

#include <algorithm>

#include "core/map.h"

// Width and height keep their old values; the empty vectors alone make a later Paste do nothing.
void TileClipboard::Clear() {
    blocks.clear();
    present.clear();
    allLayers = false;
}

namespace {

// The clipped size of a copy of [x0, x1) x [y0, y1), or false when nothing
// of it lies on the map.
bool CopySize(const Map& map, int x0, int y0, int x1, int y1, int& w, int& h) {
    // A negative start is refused, while the far edges are cut to the map: x0 = 18, x1 = 25 on a
    // map 20 wide gives w = 2.
    if (x0 < 0 || y0 < 0) return false;
    w = std::min(x1, map.width) - x0;
    h = std::min(y1, map.height) - y0;
    return w >= 1 && h >= 1;
}

std::vector<uint32_t> CopyRect(const uint32_t* grid, int mapWidth, int x0, int y0, int w, int h) {
    std::vector<uint32_t> block(static_cast<size_t>(w) * h);
    for (int i = 0; i < h; ++i) {
        const uint32_t* row = grid + static_cast<size_t>(y0 + i) * mapWidth + x0;
        std::copy(row, row + w, block.begin() + static_cast<ptrdiff_t>(i) * w);
    }
    return block;
}

}  // namespace

void TileClipboard::CopyLayer(const Map& map, int x0, int y0, int x1, int y1, int layer) {
    const uint32_t* grid = map.GetLayer(layer);
    int w = 0, h = 0;
    if (!grid || !CopySize(map, x0, y0, x1, y1, w, h)) return;
    // Cleared only after the checks, so a refused copy keeps the previous contents.
    Clear();
    allLayers = false;
    blocks.push_back(CopyRect(grid, map.width, x0, y0, w, h));
    present.push_back(true);
    width = w;
    height = h;
}

void TileClipboard::CopyAllLayers(const Map& map, int x0, int y0, int x1, int y1) {
    int w = 0, h = 0;
    if (!CopySize(map, x0, y0, x1, y1, w, h)) return;
    Clear();
    allLayers = true;
    width = w;
    height = h;
    for (int i = 0; i < map.LayerCount(); ++i) {
        const uint32_t* grid = map.GetLayer(i);
        // A null layer still gets an empty block, so that block i stays paired with layer i.
        blocks.push_back(grid ? CopyRect(grid, map.width, x0, y0, w, h) : std::vector<uint32_t>());
        present.push_back(grid != nullptr);
    }
}

void TileClipboard::PasteBlock(Map& map, int x, int y, int b, int l, bool keyed) const {
    uint32_t* grid = map.GetLayer(l);
    // 64-bit, so that cy * w cannot overflow int on a huge map.
    const int64_t w = map.width;
    ForEachBlockCell(map, x, y, b, l, keyed, [&](int, int cx, int cy, uint32_t t) { grid[cy * w + cx] = t; });
}

void TileClipboard::Paste(Map& map, int x, int y, int layer) const {
    if (allLayers) {
        // Here `layer` is ignored: block i returns to layer i.
        for (size_t i = 0; i < blocks.size(); ++i)
            if (i < present.size() && present[i]) PasteBlock(map, x, y, static_cast<int>(i), static_cast<int>(i), true);
    } else if (!blocks.empty() && !present.empty() && present[0]) {
        PasteBlock(map, x, y, 0, layer, false);
    }
}
