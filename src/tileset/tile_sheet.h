#pragma once
// The tileset exported as one picture: 32 tiles per row, tile i at column
// i mod 32 and row i / 32, the cells after the last tile opaque green at
// 4 bytes per pixel (index 0 at 1 byte per pixel). The tileset window's
// PNG export and gridlark-cli export-png both write it.
#include "image/image.h"
#include "tileset/vsp.h"

constexpr int kTileSheetColumns = 32;
// The fill of unused cells: the bytes 00 FF 00 FF, opaque pure green.
constexpr uint32_t kTileSheetFill = 0xFF00FF00u;

// Builds the sheet at the tileset's depth (with its palette at depth 1).
// False, sheet untouched, when the sheet would exceed Image::kMaxBytes.
bool BuildTileSheet(const Vsp& vsp, Image& sheet);

// Writes the sheet as a PNG (an 8-bit sheet through its palette, index 0
// included, all opaque). False when there are no tiles, the sheet is too
// large, or the file could not be written.
bool ExportTileSheet(const Vsp& vsp, const char* fileName);
