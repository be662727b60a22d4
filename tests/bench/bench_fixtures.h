#pragma once
// Maps and tilesets for the benchmarks: 16 x 16 tiles at 32 bits, a ground
// layer of opaque tiles and upper layers of mostly empty cells holding
// objects with transparent parts, as level designers' maps look.
#include <cstdint>

class Map;
class Vsp;

// 100 tiles: 0..49 opaque ground, 50..99 objects whose corners are
// transparent (alpha 0). Every pixel is fully opaque or fully transparent.
void MakeBenchTileset(Vsp& vsp);
// width x height cells, `layers` layers, render string "12...": layer 0
// ground, every later layer about a quarter objects, the rest tile 0.
bool MakeBenchMap(Map& map, int width, int height, int layers);
// Writes DIR/bench.map + DIR/bench.vsp and the same picture for Tiled:
// DIR/bench.tmx (base64 + zlib layers) with the tile strip DIR/tiles.png.
bool WriteBenchMaps(const char* dir, int width, int height, int layers);
