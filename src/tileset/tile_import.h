#pragma once
// Tile import from a PNG sheet: the sheet is read as a grid of cells of
// (w + e) x (h + e) pixels, e being 1 with one pixel of padding after every
// tile (to its right and below it) and 0 without; the top-left w x h pixels
// of each cell are a tile. Cells are taken left to right, top to bottom; a
// partial cell at the right or bottom edge is not used.
//
// Append mode adds the tiles after the existing ones at the tileset's own
// tile size (the sizes asked for are ignored). Replace mode makes the
// tileset 100 blank tiles of w x h (strands and palette cleared) and puts
// the tiles first, so it then holds the cut tiles followed by 100 blank
// ones. Pixels are copied unchanged (red, green, blue, alpha).
//
// Whatever refuses an import leaves the tileset exactly as it was.
#include "tileset/vsp.h"

enum class TileImportResult {
    Imported,
    NotPng,         // the file is not a PNG image the reader accepts
    BadTileSize,    // replace mode: a side outside 1..kMaxImportSide
    NotTrueColour,  // the tileset holds palette indices
    TooManyTiles,   // the tileset would pass Vsp::kMaxBytes
    OutOfMemory,    // memory for the new tiles was refused
    NoWholeTile,    // the sheet is smaller than one cell: nothing to import
};

class TileImport {
public:
    // Largest tile side a replacing import accepts.
    static constexpr int kMaxImportSide = 1024;

    // The tileset imported into (not owned).
    Vsp* vsp = nullptr;

    // Cuts the PNG file `name` into tiles of w x h and adds them to the
    // tileset: appended when `append`, else replacing it. The tiles go in
    // with one growth of the tileset: at its worst the import holds the
    // old tileset, the new one and one band of the sheet.
    TileImportResult Import(int w, int h, bool padding, bool append, const char* name);

    // The text shown to the user for a refusal (nothing for Imported).
    static const char* Message(TileImportResult result);
};
