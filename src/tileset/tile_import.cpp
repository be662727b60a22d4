#include "tileset/tile_import.h"

#include <cstring>

#include "image/png_io.h"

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
    std::unique_ptr<PngPixels> source = ReadPng(name);
    if (!source) return TileImportResult::NotPng;

    const int e = padding ? 1 : 0;
    const int64_t columns = source->width / (int64_t(w) + e);
    const int64_t rows = source->height / (int64_t(h) + e);
    const int64_t cut = columns * rows;
    const int64_t tileBytes = int64_t(w) * h * 4;
    // Replace mode keeps 100 blank tiles after the cut ones.
    const int64_t kept = append ? vsp->TileCount() : 100;
    if ((kept + cut) * tileBytes > Vsp::kMaxBytes) return TileImportResult::TooManyTiles;

    int next = 0;
    if (append) {
        next = vsp->TileCount();
        if (!vsp->AppendTiles(static_cast<int>(cut))) return TileImportResult::TooManyTiles;
    } else {
        vsp->Create(w, h);
        if (!vsp->AppendTiles(static_cast<int>(cut))) return TileImportResult::TooManyTiles;
    }
    const size_t sourceStride = static_cast<size_t>(source->width) * 4;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            uint8_t* tile = vsp->TilePixels(next++);
            const uint8_t* from = source->pixels.data() + static_cast<size_t>(r * (h + e)) * sourceStride +
                                  static_cast<size_t>(c * (w + e)) * 4;
            for (int y = 0; y < h; ++y) std::memcpy(tile + y * rowBytes, from + y * sourceStride, rowBytes);
        }
    }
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
    }
    return "";
}
