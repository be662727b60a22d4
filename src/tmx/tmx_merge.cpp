// The TMX reader's tileset: the tilesets the tile layers draw from merged
// into the one tileset a map names (their tiles in the map's order), each
// cell renumbered into it, and one baked tile for each distinct flipped or
// rotated tile the cells use (and a copy of tile 0 for the layers that
// cannot draw it), appended after the merged tiles.
#include <algorithm>
#include <cstring>

#include "image/png_io.h"
#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {

void BakeTile(const uint8_t* in, int w, int h, uint32_t flips, uint8_t* out) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Undo the steps in reverse: vertical, horizontal, then the
            // transposition Tiled applies first.
            int sx = flips & kFlipHorizontal ? w - 1 - x : x;
            int sy = flips & kFlipVertical ? h - 1 - y : y;
            if (flips & kFlipDiagonal) std::swap(sx, sy);
            memcpy(out + (static_cast<size_t>(y) * w + x) * 4, in + (static_cast<size_t>(sy) * w + sx) * 4, 4);
        }
}

namespace {

// The size a PNG file's header states, read before any pixel is.
bool PngSize(const std::string& bytes, int64_t& width, int64_t& height) {
    const auto* head = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 24 || memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const auto big = [](const uint8_t* p) { return int64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
    width = big(head + 16);
    height = big(head + 20);
    return true;
}

// Copies the w x h pixels at (x0, y0) of the image into `tile`; pixels of
// the key colour, when keyed, become transparent.
void CutTile(bool keyed, const uint8_t key[3], const PngPixels& png, int64_t x0, int64_t y0, int64_t w, int64_t h,
             uint8_t* tile) {
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* in = png.pixels.data() + ((y0 + y) * png.width + x0) * 4;
        std::memcpy(tile + y * w * 4, in, static_cast<size_t>(w * 4));
        if (!keyed) continue;
        for (int64_t x = 0; x < w; ++x) {
            uint8_t* p = tile + (y * w + x) * 4;
            if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) std::memset(p, 0, 4);
        }
    }
}

std::string Size(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// The tilesets the tile layers use, else the first with an image, else
// blank tiles; counted (refusing what cannot merge), the cells numbered,
// the total checked, and only then any image decoded.
bool TmxReader::ReadMapTileset() {
    const auto used = [](const TmxTileset& t) { return t.used; };
    if (std::none_of(tilesets.begin(), tilesets.end(), used))
        for (TmxTileset& t : tilesets)
            if (!t.markers && !t.image.empty()) {
                t.used = true;
                break;
            }
    if (std::none_of(tilesets.begin(), tilesets.end(), used)) {
        out.vsp.Create(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
        return true;
    }
    sheets.assign(tilesets.size(), std::string());
    for (size_t i = 0; i < tilesets.size(); ++i)
        if (tilesets[i].used && !CountTiles(tilesets[i], i)) return false;
    for (TmxTileLayer& l : layers)
        if (!NumberCells(l, &l == FirstDrawn())) return false;
    if (!CheckTileLimit() || !AllocateTiles()) return false;
    for (size_t i = 0; i < tilesets.size(); ++i) {
        const TmxTileset& t = tilesets[i];
        if (t.used && !(t.image.empty() ? CutCollection(t) : CutSheet(t, i))) return false;
    }
    BakeTiles();
    out.tilesetsMerged = static_cast<int>(std::count_if(tilesets.begin(), tilesets.end(), used));
    out.tilesBaked = static_cast<int>(baked.size());
    return ReadTilesetRecords(*std::find_if(tilesets.begin(), tilesets.end(), used));
}

// The tileset's place in the merged one: its first tile follows the tiles
// of the tilesets merged before it.
bool TmxReader::CountTiles(TmxTileset& ts, size_t index) {
    ts.first = mergedCount;
    WarnForeignProperties(ts.properties, ts.where, {"description", "strand *"});
    if (ts.image.empty()) {
        if (!CountCollection(ts)) return false;
    } else {
        if (ts.tileWidth != tileWidth || ts.tileHeight != tileHeight)
            return Refuse(ts.where + " has tiles of " + Size(ts.tileWidth, ts.tileHeight) + ", the map's are " +
                          Size(tileWidth, tileHeight));
        if (!CountSheet(ts, index)) return false;
    }
    mergedCount += ts.count;
    return true;
}

// The sheet's tile count from its header and the tileset's attributes,
// checked before the sheet is decoded or a tile allocated.
bool TmxReader::CountSheet(TmxTileset& ts, size_t index) {
    int64_t& columns = ts.columns;
    std::string& bytes = sheets[index];
    std::string problem;
    int64_t sheetWidth = 0, sheetHeight = 0;
    if (!files.Read(ts.image, kTmxMaxFileBytes, bytes, problem))
        return Refuse(ts.where + ": its image " + ts.image + ": " + problem);
    if (!PngSize(bytes, sheetWidth, sheetHeight)) return Refuse(ts.where + ": its image " + ts.image + ": not a PNG file");
    const int64_t tw = ts.tileWidth, th = ts.tileHeight;
    if (columns <= 0) columns = std::max<int64_t>(0, (sheetWidth - 2 * ts.margin + ts.spacing) / (tw + ts.spacing));
    int64_t count = ts.tileCount;
    if (count < 0) {
        const int64_t rows = std::max<int64_t>(0, (sheetHeight - 2 * ts.margin + ts.spacing) / (th + ts.spacing));
        count = columns * rows;
    }
    if (count > 0 && columns == 0) return Refuse(ts.where + ": its image is narrower than one tile");
    if (count > kMaxSheetTiles)
        return Refuse(ts.where + " makes " + std::to_string(count) + " tiles; an import takes at most " +
                      std::to_string(kMaxSheetTiles));
    if (tw * th * 4 > Vsp::kMaxTileBytes || count * tw * th * 4 > Vsp::kMaxBytes)
        return Refuse(ts.where + " needs " + std::to_string(count * tw * th * 4) + " bytes; a tileset holds at most " +
                      std::to_string(Vsp::kMaxBytes));
    ts.count = count;
    return true;
}

// A collection merges when every image has the map's tile size (read from
// the images' headers; the tileset's own tile size is its largest image).
bool TmxReader::CountCollection(TmxTileset& ts) {
    if (static_cast<int64_t>(ts.images.size()) > kMaxSheetTiles)
        return Refuse(ts.where + " has " + std::to_string(ts.images.size()) + " tiles; an import takes at most " +
                      std::to_string(kMaxSheetTiles));
    for (const TmxImageTile& t : ts.images) {
        std::string bytes, problem;
        int64_t w = 0, h = 0;
        const std::string what = ts.where + ", tile " + std::to_string(t.id) + ": its image " + t.image;
        if (!files.Read(t.image, kTmxMaxFileBytes, bytes, problem)) return Refuse(what + ": " + problem);
        if (!PngSize(bytes, w, h)) return Refuse(what + ": not a PNG file");
        if (w != tileWidth || h != tileHeight)
            return Refuse(what + " is " + Size(w, h) + ", the map's tiles are " + Size(tileWidth, tileHeight));
    }
    ts.count = static_cast<int64_t>(ts.images.size());
    return true;
}

// The layer the map draws first, which alone draws tile 0: the lowest
// shown (the render string lists the shown layers in stacking order).
const TmxTileLayer* TmxReader::FirstDrawn() const {
    for (const TmxTileLayer& l : layers)
        if (l.visible) return &l;
    return nullptr;
}

bool TmxReader::NumberCells(TmxTileLayer& layer, bool drawnFirst) {
    layer.tiles.assign(cells, 0);
    for (size_t i = 0; i < cells; ++i)
        if (!NumberCell(layer, i, drawnFirst, layer.tiles[i])) return false;
    return true;
}

// A cell's number in the merged tileset; a flipped or rotated tile gets
// the number of its baked tile, the same for every cell that shows it so.
// Tile 0 is baked as a plain copy on every layer but the one drawn first:
// the map draws tile 0 there as empty, where Tiled draws the tile.
bool TmxReader::NumberCell(const TmxTileLayer& layer, size_t i, bool drawnFirst, uint32_t& tile) {
    const uint32_t id = layer.gids[i] & kTmxMaxGid, flips = layer.gids[i] & kFlipBits;
    if (!id) return true;  // empty, whatever its flags
    const auto cell = [&] {
        return layer.where + ", cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
    };
    const TmxTileset& ts = tilesets[static_cast<size_t>(TilesetOf(id))];
    int64_t local = id - ts.firstGid;
    if (ts.image.empty()) {
        const auto at = std::lower_bound(ts.images.begin(), ts.images.end(), static_cast<uint32_t>(local),
                                         [](const TmxImageTile& t, uint32_t v) { return t.id < v; });
        if (at == ts.images.end() || at->id != local)
            return Refuse(cell() + ": " + ts.where + " has no tile " + std::to_string(local));
        local = at - ts.images.begin();
    }
    const bool last = ts.first + ts.count == mergedCount;
    if (local >= ts.count && (!last || flips))
        return Refuse(cell() + ": tile " + std::to_string(local) + " lies beyond the " + std::to_string(ts.count) +
                      " tiles of " + ts.where);
    // Tiles past the last tileset keep their numbers, as a map may hold
    // them; they must not meet the baked tiles (see CheckTileLimit).
    if (local >= ts.count && beyondCell.empty()) beyondCell = cell();
    tile = static_cast<uint32_t>(ts.first + local);
    if (!flips && (tile != 0 || drawnFirst)) return true;
    if ((flips & kFlipDiagonal) && tileWidth != tileHeight)
        return Refuse(cell() + ": a diagonally flipped (rotated) tile of " + Size(tileWidth, tileHeight) +
                      " pixels would not fit the map's grid");
    const uint64_t key = uint64_t{tile} << 32 | flips;
    const auto found = baked.find(key);
    if (found != baked.end()) return tile = found->second, true;
    tile = static_cast<uint32_t>(mergedCount + static_cast<int64_t>(baked.size()));
    baked.emplace(key, tile);
    return true;
}

// Baked and merged tiles together within what a tileset may hold.
bool TmxReader::CheckTileLimit() {
    const int64_t total = mergedCount + static_cast<int64_t>(baked.size());
    const int64_t tileBytes = tileWidth * tileHeight * 4;
    const int64_t byBytes = Vsp::kMaxBytes / tileBytes;
    const int64_t limit = std::min(byBytes, kMaxSheetTiles);
    if (total > limit)
        return Refuse("the map needs " + std::to_string(total) + " tiles (" + std::to_string(mergedCount) +
                      " from its tilesets, " + std::to_string(baked.size()) + " baked flipped or rotated ones); " +
                      (byBytes <= kMaxSheetTiles ? "a tileset of " + Size(tileWidth, tileHeight) + " tiles holds"
                                                 : std::string("an import takes")) +
                      " at most " + std::to_string(limit));
    if (!baked.empty() && !beyondCell.empty())
        return Refuse(beyondCell + " holds a tile beyond its tileset, whose number the baked flipped or rotated "
                                   "tiles take");
    return true;
}

// Room for the merged and baked tiles, all blank.
bool TmxReader::AllocateTiles() {
    const int64_t total = mergedCount + static_cast<int64_t>(baked.size());
    Vsp& vsp = out.vsp;
    vsp.Release();
    vsp.bpp = 4;
    vsp.tileWidth = static_cast<int32_t>(tileWidth);
    vsp.tileHeight = static_cast<int32_t>(tileHeight);
    vsp.tileCount = 0;
    // A tileset's buffer is never null: an empty one keeps a blank tile's
    // room.
    if (!vsp.AppendTiles(static_cast<int>(std::max<int64_t>(total, 1))))
        return Refuse("there is no memory for the map's " + std::to_string(total) + " tiles");
    if (total == 0) vsp.DeleteTile(0);
    return true;
}

bool TmxReader::CutSheet(const TmxTileset& ts, size_t index) {
    std::string& bytes = sheets[index];
    std::unique_ptr<PngPixels> png = ReadPngBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string().swap(bytes);
    if (!png) return Refuse(ts.where + ": cannot read its image " + ts.image + " (a PNG file)");
    const int64_t tw = ts.tileWidth, th = ts.tileHeight;
    for (int64_t i = 0; i < ts.count; ++i) {
        const int64_t x0 = ts.margin + i % ts.columns * (tw + ts.spacing);
        const int64_t y0 = ts.margin + i / ts.columns * (th + ts.spacing);
        if (x0 + tw > png->width || y0 + th > png->height)
            return Refuse(ts.where + ": tile " + std::to_string(i) + " lies outside its image");
        CutTile(ts.keyed, ts.key, *png, x0, y0, tw, th, out.vsp.TilePixels(static_cast<int>(ts.first + i)));
    }
    return true;
}

bool TmxReader::CutCollection(const TmxTileset& ts) {
    for (size_t i = 0; i < ts.images.size(); ++i) {
        const TmxImageTile& t = ts.images[i];
        std::string bytes, problem;
        const std::string what = ts.where + ", tile " + std::to_string(t.id) + ": its image " + t.image;
        if (!files.Read(t.image, kTmxMaxFileBytes, bytes, problem)) return Refuse(what + ": " + problem);
        std::unique_ptr<PngPixels> png = ReadPngBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!png) return Refuse(what + ": cannot read it (a PNG file)");
        if (png->width != tileWidth || png->height != tileHeight)
            return Refuse(what + " is " + Size(png->width, png->height) + ", the map's tiles are " +
                          Size(tileWidth, tileHeight));
        CutTile(t.keyed, t.key, *png, 0, 0, tileWidth, tileHeight, out.vsp.TilePixels(static_cast<int>(ts.first + i)));
    }
    return true;
}

void TmxReader::BakeTiles() {
    Vsp& vsp = out.vsp;
    for (const auto& [key, number] : baked)
        BakeTile(vsp.TilePixels(static_cast<int>(key >> 32)), vsp.tileWidth, vsp.tileHeight,
                 static_cast<uint32_t>(key), vsp.TilePixels(static_cast<int>(number)));
}

}  // namespace tmx_reader
