/*
 * Lays every tile out in one image and saves it as a PNG, ExportTileSheet passing the picture
 * BuildTileSheet made to SavePng.
 */
#include "tileset/tile_sheet.h"

#include <utility>

bool BuildTileSheet(const Vsp& vsp, Image& sheet) {
    const int64_t width = int64_t(kTileSheetColumns) * vsp.tileWidth;
    // Rounds up to whole rows: 32 tiles give (32 + 31) / 32 = 1 row, 33 give 2.
    const int64_t height = (int64_t(vsp.tileCount) + kTileSheetColumns - 1) / kTileSheetColumns * vsp.tileHeight;
    if (!Image::SizeFits(width, height, vsp.bpp)) return false;
    Image result(static_cast<int>(width), static_cast<int>(height), vsp.bpp);
    result.Fill(kTileSheetFill);
    for (int i = 0; i < vsp.tileCount; ++i)
        vsp.TileImage(i).CopyTo(result, (i % kTileSheetColumns) * vsp.tileWidth,
                                (i / kTileSheetColumns) * vsp.tileHeight);
    sheet = std::move(result);
    return true;
}

bool ExportTileSheet(const Vsp& vsp, const char* fileName) {
    Image sheet(0, 0, 4);
    if (!BuildTileSheet(vsp, sheet)) return false;
    return sheet.SavePng(fileName);
}
