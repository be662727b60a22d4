#include "tileset/tile_import.h"

#include <cstring>
#include <memory>
#include <new>

#include "image/png_io.h"

namespace {

// Cuts the sheet's bands into tiles as they are read, straight into the
// tile buffer the tileset will have: the tiles kept (append) or the 100
// blank ones (replace) are put in place when the size is known. The
// tileset itself is touched only once the whole file has been read.
struct Cutter {
    const Vsp* vsp = nullptr;
    bool append = false;
    int w = 0, h = 0, e = 0;
    int64_t columns = 0, rows = 0;
    int64_t first = 0;  // the first cut tile's index
    int64_t total = 0;  // tiles in `tiles`
    std::unique_ptr<uint8_t[]> tiles;
    TileImportResult refusal = TileImportResult::NotPng;

    int64_t TileBytes() const { return int64_t(w) * h * 4; }

    bool Start(int width, int height) {
        columns = width / (int64_t(w) + e);
        rows = height / (int64_t(h) + e);
        const int64_t cut = columns * rows, kept = append ? vsp->TileCount() : 100;
        total = kept + cut;
        refusal = TileImportResult::TooManyTiles;
        if (total * TileBytes() > Vsp::kMaxBytes) return false;
        refusal = TileImportResult::OutOfMemory;
        tiles.reset(new (std::nothrow) uint8_t[static_cast<size_t>(total * TileBytes())]);
        if (!tiles) return false;
        refusal = TileImportResult::NotPng;
        if (append) {
            first = kept;
            std::memcpy(tiles.get(), vsp->TilePixels(0), static_cast<size_t>(kept * TileBytes()));
        } else {
            first = 0;
            std::memset(tiles.get() + cut * TileBytes(), 0, static_cast<size_t>(kept * TileBytes()));
        }
        return true;
    }

    static bool TakeBand(void* self, int width, int height, int y, int count, const uint8_t* rgba) {
        auto& c = *static_cast<Cutter*>(self);
        if (y == 0 && !c.Start(width, height)) return false;
        // Each band is one row of cells; those past the last whole cell hold none.
        const int64_t r = y / (int64_t(c.h) + c.e);
        if (r >= c.rows || count < c.h) return true;
        const size_t sourceStride = static_cast<size_t>(width) * 4;
        const size_t rowBytes = static_cast<size_t>(c.w) * 4;
        const int64_t tileBytes = c.TileBytes();
        uint8_t* tile = c.tiles.get() + static_cast<size_t>((c.first + r * c.columns) * tileBytes);
        for (int64_t col = 0; col < c.columns; ++col, tile += tileBytes) {
            const uint8_t* from = rgba + static_cast<size_t>(col * (c.w + c.e)) * 4;
            for (int i = 0; i < c.h; ++i) std::memcpy(tile + i * rowBytes, from + i * sourceStride, rowBytes);
        }
        return true;
    }
};

}  // namespace

TileImportResult TileImport::Import(int w, int h, bool padding, bool append, const char* name) {
    if (!vsp) return TileImportResult::NotTrueColour;
    if (append) {
        // Appended tiles must match the tiles already there.
        if (vsp->Bpp() != 4) return TileImportResult::NotTrueColour;
        w = vsp->tileWidth;
        h = vsp->tileHeight;
    } else if (w < 1 || h < 1 || w > kMaxImportSide || h > kMaxImportSide) {
        return TileImportResult::BadTileSize;
    }
    Cutter cutter;
    cutter.vsp = vsp;
    cutter.append = append;
    cutter.w = w, cutter.h = h, cutter.e = padding ? 1 : 0;
    // One band per row of cells, padding row included.
    if (!ReadPngBands(name, h + cutter.e, Cutter::TakeBand, &cutter)) return cutter.refusal;
    if (cutter.columns * cutter.rows == 0) return TileImportResult::NoWholeTile;

    // Start has checked the size, so the tileset takes the buffer. A
    // replaced tileset takes the new tile size and starts without strands
    // or palette, as Vsp::Create would make it, but without a second
    // buffer of blank tiles.
    if (!append) {
        if (int64_t(cutter.total) * w * h * 4 > Vsp::kMaxBytes) return TileImportResult::TooManyTiles;
        vsp->tileWidth = w;
        vsp->tileHeight = h;
        vsp->bpp = 4;
        for (VspAnim& a : vsp->anims) a = VspAnim();
        std::memset(vsp->palette, 0, sizeof vsp->palette);
    }
    if (!vsp->AdoptTiles(cutter.tiles, static_cast<int>(cutter.total))) return TileImportResult::TooManyTiles;
    return TileImportResult::Imported;
}

const char* TileImport::Message(TileImportResult result) {
    switch (result) {
    case TileImportResult::Imported: break;
    case TileImportResult::NotPng: return "The file you specified is not a PNG image that can be read.";
    case TileImportResult::BadTileSize: return "The tile width and height must be whole numbers from 1 to 1024.";
    case TileImportResult::NotTrueColour:
        return "Olm is an idjit and can't code the importer to work with\n8 bit images yet.";
    case TileImportResult::TooManyTiles: return "The tileset cannot hold that many more tiles.";
    case TileImportResult::OutOfMemory:
        return "There is not enough memory for these tiles. The tileset was not changed.";
    case TileImportResult::NoWholeTile:
        return "The picture holds no whole tile of that size (with its padding), so there is nothing to import. "
               "The tileset was not changed.";
    }
    return "";
}
