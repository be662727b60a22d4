#pragma once
// TileClipboard: the map view's copy buffer of rectangular tile blocks. It
// holds either one block copied from one layer or one block per layer of the
// map it was copied from, and survives New Map and Open Map so blocks can be
// carried from one map to another. Tile indices are kept exactly as the
// grids hold them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/map.h"

class TileClipboard {
public:
    // false: one block from one layer; true: one block per layer.
    bool allLayers = false;
    // Each width x height tile indices, row by row.
    std::vector<std::vector<uint32_t>> blocks;
    // Parallel to blocks: whether that block was filled.
    std::vector<bool> present;
    // Block size in tiles; 0 x 0 until something was copied.
    int width = 0;
    int height = 0;

    // Drops every block; the size is kept (new content follows at once).
    void Clear();
    // Copies the tile rectangle [x0, x1) x [y0, y1) of one layer, cut at the
    // map's right and bottom edges. A rectangle starting left of or above
    // the map, an empty one or a missing layer leaves the content as it was.
    void CopyLayer(const Map& map, int x0, int y0, int x1, int y1, int layer);
    // The same rectangle of every layer.
    void CopyAllLayers(const Map& map, int x0, int y0, int x1, int y1);
    // Pastes with the top-left corner at tile (x, y): a single-layer block
    // into `layer`, overwriting every covered cell; an all-layers block into
    // the layers it came from, leaving cells where it holds tile 0.
    void Paste(Map& map, int x, int y, int layer) const;
    // Pastes block b into layer l, cut at all four map edges; keyed skips
    // tile 0. Nothing for a missing layer or block.
    void PasteBlock(Map& map, int x, int y, int b, int l, bool keyed) const;

    // Calls fn(layer, cellX, cellY, tile) for every cell that Paste(map, x,
    // y, layer) or PasteBlock writes, in the order they write them, without
    // writing anything: for callers that change cells their own way.
    template <typename Fn> void ForEachPastedCell(const Map& map, int x, int y, int layer, Fn fn) const;
    template <typename Fn>
    void ForEachBlockCell(const Map& map, int x, int y, int b, int l, bool keyed, Fn fn) const;
};

template <typename Fn>
void TileClipboard::ForEachBlockCell(const Map& map, int x, int y, int b, int l, bool keyed, Fn fn) const {
    if (!map.GetLayer(l) || b < 0 || static_cast<size_t>(b) >= blocks.size()) return;
    const std::vector<uint32_t>& block = blocks[b];
    if (width < 1 || height < 1 || block.size() < static_cast<size_t>(width) * height) return;
    // Cut at all four edges: cells left of or above the map arise when the
    // target cell comes from a layer that scrolls with a negative multiplier.
    const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t j1 = std::min<int64_t>(width, static_cast<int64_t>(map.width) - x);
    const int64_t i1 = std::min<int64_t>(height, static_cast<int64_t>(map.height) - y);
    for (int64_t i = i0; i < i1; ++i) {
        const uint32_t* src = block.data() + i * width;
        for (int64_t j = j0; j < j1; ++j)
            if (!keyed || src[j] != 0) fn(l, static_cast<int>(x + j), static_cast<int>(y + i), src[j]);
    }
}

template <typename Fn>
void TileClipboard::ForEachPastedCell(const Map& map, int x, int y, int layer, Fn fn) const {
    if (allLayers) {
        for (size_t i = 0; i < blocks.size(); ++i)
            if (i < present.size() && present[i])
                ForEachBlockCell(map, x, y, static_cast<int>(i), static_cast<int>(i), true, fn);
    } else if (!blocks.empty() && !present.empty() && present[0]) {
        ForEachBlockCell(map, x, y, 0, layer, false, fn);
    }
}
