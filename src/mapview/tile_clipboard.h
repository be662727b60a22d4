#pragma once
// TileClipboard: the map view's copy buffer of rectangular tile blocks. It
// holds either one block copied from one layer or one block per layer of the
// map it was copied from, and survives New Map and Open Map so blocks can be
// carried from one map to another. Tile indices are kept exactly as the
// grids hold them.
#include <cstdint>
#include <vector>

class Map;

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
};
