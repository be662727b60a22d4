#pragma once
// Vsp: the tileset, an ordered list of equal-sized tiles at 1 byte per pixel
// (palette indices, index 0 transparent) or 4 bytes per pixel (red, green,
// blue, alpha), plus a 6-bit palette, a description and 100 animation
// strands the engine plays. The editor has one, owned by the main window.
//
// Tile i occupies bytes i * TileBytes() .. (i + 1) * TileBytes() - 1 of
// `pixels`, rows top to bottom, no padding. The pixel buffer never exceeds
// kMaxBytes, so every byte offset fits a signed 32-bit int.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "image/image.h"

struct Diagnostics;

// One animation strand, 12 bytes exactly as stored in the files.
struct VspAnim {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t delay = 0;
    uint16_t reserved = 0;  // carried through unchanged
    int32_t mode = 0;       // 0 Forward, 1 Backwards, 2 Random, 3 Back and Forth
};
static_assert(sizeof(VspAnim) == 12, "VspAnim is stored as a raw 12-byte record");

// The buffer carrying one tile between Copy and Paste.
struct TileClip {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;
    std::vector<uint8_t> pixels;  // width * height * bpp bytes, or none while empty
    uint8_t palette[768] = {};    // the source tileset's palette when bpp was 1

    void Clear();
};

class Vsp {
public:
    static constexpr int kAnimCount = 100;
    static constexpr int kDescriptionBytes = 64;
    static constexpr int64_t kMaxBytes = Image::kMaxBytes;
    // Tile sides as the current format stores them (16 bits).
    static constexpr int kMaxTileSide = 65535;
    // Largest tile a file may hold (2048 x 2048 at 4 bytes per pixel).
    static constexpr int64_t kMaxTileBytes = int64_t(1) << 24;
    // Create bounds each side so 100 tiles stay well inside kMaxBytes.
    static constexpr int kMaxCreateSide = 1024;

    // tileCount tiles; at least one byte (so a tileset without tiles still
    // has a buffer), null only after Release. Its size follows from
    // tileCount and TileBytes, so it is not stored a second time.
    std::unique_ptr<uint8_t[]> pixels;
    uint8_t bpp = 4;            // 1 or 4
    // 64 bytes as the file holds them, plus one that stays 0 so the text is
    // always terminated even when all 64 are used.
    char description[kDescriptionBytes + 1] = {};
    // The name last loaded; room for any name a map can store.
    char fileName[FixedString::kCapacity] = {};
    VspAnim anims[kAnimCount];
    uint8_t palette[768] = {};  // 256 x (r, g, b), 6-bit; used while bpp is 1
    int32_t tileWidth = 16;
    int32_t tileHeight = 16;
    int32_t tileCount = 0;
    // Goes up whenever the tile buffer is replaced or changes its tile
    // count, size or depth (load, create, release, insert, delete, append,
    // conversion). Caches of tile images compare it with the value they
    // were built at, so they never draw from a tileset that changed under
    // them.
    uint32_t generation = 0;

    Vsp();
    Vsp(const Vsp&) = delete;
    Vsp& operator=(const Vsp&) = delete;

    // 100 transparent 16 x 16 tiles at 4 bytes per pixel, strands and palette
    // zero. Description and file name stay.
    void Reset();
    // As Reset with tiles of w x h, each side bounded to 1..kMaxCreateSide.
    void Create(int w, int h);
    // Frees the tiles (shutdown); nothing else changes.
    void Release();

    // Replaces the tileset with a file of version 2 to 6. A file that cannot
    // be opened, has another version, ends early or holds impossible sizes
    // is refused: false, with the reason in `why` when given, and the
    // tileset stays exactly as it was. Given a sink, every problem is also
    // reported there with its byte offset, and a set whose tiles are
    // refused has its strands read on where the file allows (the result is
    // the same; see Diagnostics).
    bool Load(const char* name, std::string* why = nullptr, Diagnostics* sink = nullptr);
    // Version 3 (bpp 1) or 5 (bpp 4). False, writing nothing, unless the
    // tiles are 16 x 16 and there are at most 65535 of them; `why`, when
    // given, then says which (as the user is told).
    bool SaveV2(const char* name, std::string* why = nullptr) const;
    // Version 6. False when the file could not be written (an existing file
    // is then left as it was).
    bool Save(const char* name) const;

    unsigned Bpp() const { return bpp; }
    int TileCount() const { return tileCount; }
    int TileBytes() const { return tileWidth * tileHeight * bpp; }

    // The first byte of tile index; an index outside the tiles gives tile 0,
    // and a tileset without tiles gives a blank tile.
    uint8_t* TilePixels(int index);
    const uint8_t* TilePixels(int index) const;
    // Tile index as an image of the tile's size and depth (with the palette).
    Image TileImage(int index) const;

    // Inserts a blank tile at index clamped into 0..tileCount. Nothing
    // happens when the tileset would pass kMaxBytes.
    void InsertTile(int index);
    // Appends `count` blank tiles with one reallocation. False, nothing
    // changed, when the tileset would pass kMaxBytes or memory is short.
    bool AppendTiles(int count);
    // Inserts `count` blank tiles at index (clamped into 0..tileCount) with
    // one reallocation. False, nothing changed, as for AppendTiles.
    bool InsertTiles(int index, int count);
    // Takes over `tiles` (left null) as the tile buffer: `count` tiles of
    // the current size and depth. False, nothing taken, when that would pass
    // kMaxBytes or `tiles` is null.
    bool AdoptTiles(std::unique_ptr<uint8_t[]>& tiles, int count);
    // Removes tile index; an index outside the tiles does nothing.
    void DeleteTile(int index);
    void CopyTile(TileClip& clip, int index) const;
    // Overwrite tile index with the clip (keyed: only its non-zero pixels).
    // An empty clip, or one whose size or depth differs from the tiles', is
    // not pasted.
    void PasteTile(const TileClip& clip, int index);
    void PasteTileKeyed(const TileClip& clip, int index);
    // 1 -> 4 bytes per pixel: index 0 transparent, others their palette colour.
    // False, nothing changed, when the result would pass kMaxBytes or memory
    // is short (and when the tiles already have 4 bytes per pixel).
    bool ConvertTo32();

    // Exchanges everything with `other` (tiles, palette, strands, names);
    // both get a new generation, so no cache mistakes one for the other.
    void Swap(Vsp& other);
    // A copy of everything; false, this tileset unchanged, when memory is
    // short.
    bool CopyFrom(const Vsp& other);

    void GetAnim(VspAnim& out, int strand) const;
    void SetAnim(const VspAnim& in, int strand);

private:
    bool Read(const char* name, std::string& why, Diagnostics* sink);
    bool ClipFits(const TileClip& clip, int index) const;
    mutable std::vector<uint8_t> blank;  // handed out when there is no tile
};
