#include "mapview/map_renderer.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/map.h"
#include "tileset/vsp.h"

namespace {

constexpr int kBlock = BlockPainter::kBlockSize;

// Positions computed in 64 bits, handed to the primitives (which clip to the
// block) as ints: anything this far out lies off the block either way.
int ToCoordinate(int64_t v) {
    constexpr int64_t kFar = int64_t{1} << 30;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// Truncating division and its remainder, as the layer position needs them.
struct Split {
    int64_t cell;
    int64_t offset;  // block position of that cell's first pixel: -(p mod size)
};
Split SplitPosition(int64_t p, int size) { return {p / size, -(p % size)}; }

// One block row of a zoomed view: out[x] = in[(phase + x) / Z]. A fixed
// factor lets the compiler unroll and vectorise the copies, which a
// per-pixel column table does not allow.
template <int Z>
void SpreadRow(uint32_t* out, const uint32_t* in, int phase) {
    int x = 0;
    if (phase) {
        for (; x < Z - phase; ++x) out[x] = *in;
        ++in;
    }
    for (; x + Z <= kBlock; x += Z, ++in)
        for (int k = 0; k < Z; ++k) out[x + k] = *in;
    for (; x < kBlock; ++x) out[x] = *in;
}

// A zoomed block: pixel (x, y) is in[((phaseY + y) / Z) * kBlock +
// (phaseX + x) / Z] of an unzoomed block's rows. Every row is spread from
// its source row (cheaper here than copying the row above), and the source
// row advances every Z rows without a division.
template <int Z>
void SpreadBlock(uint32_t* out, const uint32_t* in, int phaseX, int phaseY) {
    int passed = phaseY;  // rows of the current source row already shown
    for (int y = 0; y < kBlock; ++y, out += kBlock) {
        SpreadRow<Z>(out, in, phaseX);
        if (++passed == Z) {
            passed = 0;
            in += kBlock;
        }
    }
}

}  // namespace

MapRenderer::MapRenderer(const Map& map_, const Vsp& vsp_, BlockPainter* painter_)
    : map(map_), vsp(vsp_), painter(painter_) {}

void MapRenderer::RenderCallback(void* renderer, const BlockRect& rect) {
    static_cast<MapRenderer*>(renderer)->RenderBlock(rect);
}

void MapRenderer::RenderBlock(const BlockRect& rect) {
    if (!painter) return;
    if (view.zoom <= 1) {
        ComposeBlock(rect);
        return;
    }
    // Zoomed: the view's unzoomed blocks are composed (once per paint
    // pass, as several screen blocks show parts of each) and every pixel is
    // spread over zoom x zoom screen pixels, with no smoothing. Unzoomed
    // blocks keep the hatching laid out from their corners, so the zoomed
    // picture is exactly the unzoomed one enlarged. Up to zoom 4 the pixels
    // a screen block shows never span two unzoomed blocks.
    const int z = std::min(view.zoom, MapViewState::kMaxZoom);
    const int left = rect.left / z, top = rect.top / z;
    const uint32_t* from = ZoomSource(left / kBlock, top / kBlock);
    const int originX = left / kBlock * kBlock, originY = top / kBlock * kBlock;

    const uint32_t* in = from + (top - originY) * kBlock + (left - originX);
    const int phaseX = rect.left % z, phaseY = rect.top % z;
    switch (z) {
        case 2: SpreadBlock<2>(painter->Pixels(), in, phaseX, phaseY); break;
        case 3: SpreadBlock<3>(painter->Pixels(), in, phaseX, phaseY); break;
        default: SpreadBlock<4>(painter->Pixels(), in, phaseX, phaseY); break;
    }
}

const uint32_t* MapRenderer::ZoomSource(int bx, int by) {
    if (zoomPass != painter->pass || zoomPassPainter != painter) {
        zoomPass = painter->pass;
        zoomPassPainter = painter;
        zoomUsed = 0;
    }
    for (size_t i = 0; i < zoomUsed; ++i)
        if (zoomBlocks[i].bx == bx && zoomBlocks[i].by == by) return zoomBlocks[i].pixels.get();
    // A full cache starts over: PaintAll goes row by row, so what is lost
    // lies mostly behind.
    if (zoomUsed == kZoomCacheBlocks) zoomUsed = 0;
    if (zoomBlocks.size() <= zoomUsed) {
        zoomBlocks.emplace_back();
        zoomBlocks.back().pixels = std::make_unique<uint32_t[]>(BlockPainter::kBlockPixels);
    }
    ZoomBlock& block = zoomBlocks[zoomUsed++];
    block.bx = bx;
    block.by = by;
    if (!zoomPainter) zoomPainter = std::make_unique<BlockPainter>(nullptr, nullptr);
    zoomPainter->UseSurfaceMemory(block.pixels.get());
    BlockPainter* screen = painter;
    painter = zoomPainter.get();
    ComposeBlock(BlockRect{bx * kBlock, by * kBlock, bx * kBlock + kBlock - 1, by * kBlock + kBlock - 1});
    painter = screen;
    zoomPainter->UseSurfaceMemory(nullptr);
    return block.pixels.get();
}

void MapRenderer::ComposeBlock(const BlockRect& rect) {
    // Rebuild when tiles were added or removed, or the tileset was replaced
    // by one of another tile size.
    const size_t tileCount = static_cast<size_t>(std::max(vsp.TileCount(), 0));
    if (tileImages.size() != tileCount || surfaceTiles.size() != tileImages.size() ||
        (!tileImages.empty() && (tileImages[0].width != vsp.tileWidth || tileImages[0].height != vsp.tileHeight)))
        RefreshTileImages(-1);
    if (view.scrollX < 0) view.scrollX = 0;
    if (view.scrollY < 0) view.scrollY = 0;
    loggedBadTile = false;
    // Black under the first layer, unless it covers the block anyway.
    const char* order = map.RenderString();
    while (*order && (*order < '1' || *order > '6')) ++order;
    if (!*order || !LayerCoversBlock(*order - '1', rect)) painter->ClearBlock();

    bool first = true;
    for (const char* c = map.RenderString(); *c; ++c) {
        if (*c < '1' || *c > '6') continue;
        DrawLayer(*c - '1', !first, rect);
        first = false;
    }
    DrawGrid(rect);
    DrawObstructions(rect);
    DrawZones(rect);
    DrawEntities(rect);
    DrawSelection(rect);
}

const uint32_t* MapRenderer::PlaceLayer(int layer, const BlockRect& rect, int64_t& px, int64_t& py) const {
    if (layer < 0 || layer >= map.LayerCount() || !view.LayerVisible(layer)) return nullptr;
    const uint32_t* grid = map.GetLayer(layer);
    if (!grid || vsp.tileWidth < 1 || vsp.tileHeight < 1) return nullptr;
    LayerScroll(layer, px, py);
    px += rect.left;
    py += rect.top;
    return grid;
}

void MapRenderer::LayerScroll(int layer, int64_t& x, int64_t& y) const {
    x = view.scrollX;
    y = view.scrollY;
    if (layer < 0 || layer >= map.LayerCount()) return;
    LayerInfo info;
    map.GetLayerInfo(info, layer);
    // The divisors are never 0 in a map; a record written around the setter
    // is read as a layer that does not scroll.
    if (info.divX == 0) info.divX = 1, info.multX = 0;
    if (info.divY == 0) info.divY = 1, info.multY = 0;
    // Multipliers come from files: the products are taken in 64 bits, so a
    // large scroll position times a large multiplier cannot overflow. Within
    // the 32-bit range the results are those of 32-bit arithmetic.
    x = x * info.multX / info.divX;
    y = y * info.multY / info.divY;
}

void MapRenderer::DrawLayer(int layer, bool keyed, const BlockRect& rect) {
    int64_t px = 0, py = 0;
    const uint32_t* grid = PlaceLayer(layer, rect, px, py);
    if (!grid) return;
    const int tw = vsp.tileWidth, th = vsp.tileHeight;
    const Split sx = SplitPosition(px, tw), sy = SplitPosition(py, th);
    const int columns = (rect.right - rect.left) / tw + 2;
    const int rows = (rect.bottom - rect.top) / th + 2;
    const uint64_t tileCount = static_cast<uint64_t>(std::max(vsp.TileCount(), 0));
    const uint64_t images = std::min<uint64_t>(tileCount, std::min(tileImages.size(), surfaceTiles.size()));
    const bool dim = Dimmed(layer);

    for (int i = 0; i < rows; ++i) {
        const int64_t r = sy.cell + i;
        if (r < 0 || r >= map.height) continue;
        const uint32_t* row = grid + r * map.width;
        const int y = ToCoordinate(sy.offset + static_cast<int64_t>(i) * th);
        for (int j = 0; j < columns; ++j) {
            const int64_t c = sx.cell + j;
            if (c < 0 || c >= map.width) continue;
            const uint32_t t = row[c];
            if (t >= images) {
                // Never read an image that is not there (tile count changed,
                // tileset replaced); say so once per block.
                if (!loggedBadTile) {
                    Log("tile out of bounds! :o");
                    loggedBadTile = true;
                }
                continue;
            }
            if (keyed && t == 0) continue;
            SurfaceTile& tile = surfaceTiles[t];
            if (tile.pixels.empty() || (keyed && tile.keyedDrawsNothing)) continue;
            const uint32_t* pixels = dim ? DimmedPixels(tile).data() : tile.pixels.data();
            painter->DrawSurfacePixels(pixels, tw, th, ToCoordinate(sx.offset + static_cast<int64_t>(j) * tw), y,
                                       keyed ? tile.spans.data() : nullptr);
        }
    }
}

bool MapRenderer::Dimmed(int layer) const {
    return view.highlightActiveLayer && view.editLayer >= 0 && view.editLayer < map.LayerCount() && layer != view.editLayer;
}

const std::vector<uint32_t>& MapRenderer::DimmedPixels(SurfaceTile& tile) {
    if (!tile.dimmedMade) {
        tile.dimmed.resize(tile.pixels.size());
        std::transform(tile.pixels.begin(), tile.pixels.end(), tile.dimmed.begin(), DimPixel);
        tile.dimmedMade = true;
    }
    return tile.dimmed;
}

void MapRenderer::DrawGrid(const BlockRect& rect) {
    if (!view.showGrid) return;
    const int64_t tw = vsp.tileWidth, th = vsp.tileHeight;
    if (tw < 1 || th < 1 || map.width < 1 || map.height < 1) return;
    // The map pixel at the block's top left, on the edited cells' grid.
    int64_t ox = 0, oy = 0;
    LayerScroll(view.editLayer, ox, oy);
    ox += rect.left;
    oy += rect.top;
    // The map's pixels within the block: [left, right) x [top, bottom),
    // one more for the closing lines on its right and bottom edges.
    const int left = static_cast<int>(std::clamp<int64_t>(-ox, 0, kBlock));
    const int top = static_cast<int>(std::clamp<int64_t>(-oy, 0, kBlock));
    const int right = static_cast<int>(std::clamp<int64_t>(map.width * tw + 1 - ox, 0, kBlock));
    const int bottom = static_cast<int>(std::clamp<int64_t>(map.height * th + 1 - oy, 0, kBlock));
    if (left >= right || top >= bottom) return;
    uint32_t* pixels = painter->Pixels();
    // The block columns that hold a vertical line. Each pixel is changed
    // once: rows of a horizontal line are done whole, the others only at
    // those columns.
    int columns[kBlock];
    int count = 0;
    for (int64_t x = ((ox + left) + tw - 1) / tw * tw - ox; x < right; x += tw) columns[count++] = static_cast<int>(x);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = pixels + y * kBlock;
        if ((oy + y) % th == 0) {
            for (int x = left; x < right; ++x) row[x] = GridPixel(row[x]);
        } else {
            for (int k = 0; k < count; ++k) row[columns[k]] = GridPixel(row[columns[k]]);
        }
    }
}

bool MapRenderer::LayerCoversBlock(int layer, const BlockRect& rect) const {
    // As DrawLayer places the layer: the block's first and last map pixels.
    int64_t px = 0, py = 0;
    const uint32_t* grid = PlaceLayer(layer, rect, px, py);
    if (!grid) return false;
    const int tw = vsp.tileWidth, th = vsp.tileHeight;
    const int64_t lastX = px + (rect.right - rect.left), lastY = py + (rect.bottom - rect.top);
    if (px < 0 || py < 0 || lastX >= int64_t{map.width} * tw || lastY >= int64_t{map.height} * th) return false;
    const uint64_t tileCount = static_cast<uint64_t>(std::max(vsp.TileCount(), 0));
    const uint64_t images = std::min<uint64_t>(tileCount, std::min(tileImages.size(), surfaceTiles.size()));
    for (int64_t r = py / th; r <= lastY / th; ++r)
        for (int64_t c = px / tw; c <= lastX / tw; ++c) {
            const uint32_t t = grid[r * map.width + c];
            if (t >= images || surfaceTiles[t].pixels.empty()) return false;
        }
    return true;
}

template <typename Marked>
void MapRenderer::HatchCells(const BlockRect& rect, bool outside, Marked marked) {
    const int tw = vsp.tileWidth, th = vsp.tileHeight;
    if (tw < 1 || th < 1) return;
    const int64_t px = static_cast<int64_t>(view.scrollX) + rect.left;
    const int64_t py = static_cast<int64_t>(view.scrollY) + rect.top;
    const Split sx = SplitPosition(px, tw), sy = SplitPosition(py, th);
    const int columns = std::min((rect.right - rect.left) / tw + 2, map.width);
    const int rows = std::min((rect.bottom - rect.top) / th + 2, map.height);
    for (int i = 0; i < rows; ++i) {
        const int64_t r = sy.cell + i;
        for (int j = 0; j < columns; ++j) {
            const int64_t c = sx.cell + j;
            const bool inside = r >= 0 && r < map.height && c >= 0 && c < map.width;
            if (inside ? marked(static_cast<int>(c), static_cast<int>(r)) : outside)
                painter->Hatch(ToCoordinate(sx.offset + static_cast<int64_t>(j) * tw),
                               ToCoordinate(sy.offset + static_cast<int64_t>(i) * th), tw, th, kBlack);
        }
    }
}

void MapRenderer::DrawObstructions(const BlockRect& rect) {
    if (!view.showObstructions) return;
    // Cells beyond the map count as obstructed.
    HatchCells(rect, true, [this](int x, int y) { return map.IsObstructed(x, y); });
}

void MapRenderer::DrawZones(const BlockRect& rect) {
    if (!view.showZones) return;
    HatchCells(rect, false, [this](int x, int y) { return map.GetZone(x, y) != 0; });
}

void MapRenderer::DrawEntities(const BlockRect& rect) {
    if (!view.showEntities) return;
    // Positions only: read in place rather than copying whole records.
    const size_t count = std::min(map.entities.size(), static_cast<size_t>(std::max(map.EntityCount(), 0)));
    for (size_t i = 0; i < count; ++i) {
        const int64_t dx = static_cast<int64_t>(map.entities[i].x) - view.scrollX;
        const int64_t dy = static_cast<int64_t>(map.entities[i].y) - view.scrollY;
        if (rect.left - 16 < dx && dx < rect.right && rect.top - 16 < dy && dy < rect.bottom)
            painter->Hatch(static_cast<int>(dx - rect.left), static_cast<int>(dy - rect.top), 16, 16, kBlack);
    }
}

void MapRenderer::DrawSelection(const BlockRect& rect) {
    if (view.selection == SELECTION_NONE) return;
    const int64_t tw = vsp.tileWidth, th = vsp.tileHeight;
    const int64_t xl = std::min(view.x0, view.x1), xh = std::max(view.x0, view.x1);
    const int64_t yl = std::min(view.y0, view.y1), yh = std::max(view.y0, view.y1);
    const int64_t ox = static_cast<int64_t>(view.scrollX) + rect.left;
    const int64_t oy = static_cast<int64_t>(view.scrollY) + rect.top;
    painter->FrameRect(ToCoordinate(xl * tw - ox), ToCoordinate(yl * th - oy), ToCoordinate(xh * tw - ox),
                       ToCoordinate(yh * th - oy), kWhite);
}

void MapRenderer::RefreshTileImage(size_t i) {
    const int tw = vsp.tileWidth, th = vsp.tileHeight;
    Image& image = tileImages[i];
    const int count = vsp.TileCount();
    const uint8_t* pixels = count > 0 ? vsp.TilePixels(i < static_cast<size_t>(count) ? static_cast<int>(i) : 0) : nullptr;
    const uint32_t bpp = vsp.Bpp() == 1 ? 1 : 4;
    if (!pixels || !Image::SizeFits(tw, th, 4)) {
        // No tile data to show (released or impossible tileset): transparent.
        image = Image(std::max(tw, 1), std::max(th, 1), 4);
    } else {
        image.SetData(pixels, tw, th, bpp, bpp == 1 ? vsp.palette : nullptr);
        image.ConvertDepth(4);
    }

    if (surfaceTiles.size() < tileImages.size()) surfaceTiles.resize(tileImages.size());
    SurfaceTile& tile = surfaceTiles[i];
    tile.pixels.clear();
    tile.spans.clear();
    tile.keyedDrawsNothing = true;
    tile.dimmed.clear();
    tile.dimmedMade = false;
    // Only a colour image of the tile size is drawn (as DrawImage would).
    if (image.bpp != 4 || image.width != tw || image.height != th || image.pixels.empty()) return;
    tile.pixels.resize(image.ByteCount() / 4);
    for (size_t k = 0; k < tile.pixels.size(); ++k) {
        uint32_t p;
        std::memcpy(&p, image.pixels.data() + 4 * k, 4);
        tile.pixels[k] = SwapRedBlue(p);
    }
    tile.spans.resize(static_cast<size_t>(th));
    for (int v = 0; v < th; ++v) {
        const uint32_t* row = tile.pixels.data() + static_cast<size_t>(v) * tw;
        int begin = 0, end = tw;
        while (begin < end && (row[begin] >> 24) == 0) ++begin;
        while (end > begin && (row[end - 1] >> 24) == 0) --end;
        bool solid = true;
        for (int u = begin; u < end && solid; ++u) solid = (row[u] >> 24) != 0;
        tile.spans[static_cast<size_t>(v)] = {begin, end, solid};
        if (begin < end) tile.keyedDrawsNothing = false;
    }
}

void MapRenderer::RefreshTileImages(int index) {
    if (index == -1) {
        tileImages.resize(static_cast<size_t>(std::max(vsp.TileCount(), 0)));
        surfaceTiles.resize(tileImages.size());
        for (size_t i = 0; i < tileImages.size(); ++i) RefreshTileImage(i);
        return;
    }
    if (index >= 0 && static_cast<size_t>(index) < tileImages.size()) RefreshTileImage(static_cast<size_t>(index));
}
