#pragma once
// Maps and tilesets for the benchmarks: 16 x 16 tiles at 32 bits, a ground
// layer of opaque tiles and upper layers of mostly empty cells holding
// objects with transparent parts, as level designers' maps look.
#include <cstdint>
#include <utility>
#include <vector>

#include "image/block_painter.h"

class Map;
class Vsp;

// 100 tiles: 0..49 opaque ground, 50..99 objects whose corners are
// transparent (alpha 0). Every pixel is fully opaque or fully transparent.
void MakeBenchTileset(Vsp& vsp);
// width x height cells, `layers` layers, render string "12...": layer 0
// ground, every later layer about a quarter objects, the rest tile 0.
bool MakeBenchMap(Map& map, int width, int height, int layers);
// The largest map the editor holds, built as the editor grows one: the
// largest grid (4096 x 4096), then layers until the map refuses another;
// ground on layer 0 (tiles 0..49), about a quarter objects (50..99) on the
// others. Built once, shared by the benchmarks.
Map& LargestLayeredMap();
// Writes DIR/bench.map + DIR/bench.vsp and the same picture for Tiled:
// DIR/bench.tmx (base64 + zlib layers) with the tile strip DIR/tiles.png.
bool WriteBenchMaps(const char* dir, int width, int height, int layers);

// Reads the PNG `in` and writes its picture to `out` as libpng does with
// every setting at its default (filters chosen per row, zlib's default
// level), in the same colour type (RGB stays RGB): the size `render` is
// measured against.
bool RewriteWithLibpngDefaults(const char* in, const char* out);

// The window size the painting benchmarks measure.
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

// Stands for a window: each finished block is copied into a frame of the
// window's size, clipped as BitBlt clips it. That copy stands for the
// window's blit, work the system does after the editor has composed the
// block, so benchmarks measure with and without it.
struct FrameSink : BlockSink {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kViewWidth) * kViewHeight);
    void ShowBlock(const uint32_t* pixels, int x, int y) override;
    void GetClientSize(int& w, int& h) override {
        w = kViewWidth;
        h = kViewHeight;
    }
    // False measures composition alone, without the copy into the frame.
    bool copy = true;
    // Blocks shown, in block units, while `record` is set.
    bool record = false;
    std::vector<std::pair<int, int>> shown;
};
