#include "tileset/tile_sel_logic.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/log.h"
#include "tileset/vsp.h"

int TileSelLogic::TileWidth() const { return vsp ? std::max(vsp->tileWidth, 1) : 1; }

int TileSelLogic::TileHeight() const { return vsp ? std::max(vsp->tileHeight, 1) : 1; }

int TileSelLogic::Columns() const { return std::max(clientWidth / TileWidth(), 1); }

int TileSelLogic::VisibleRows() const { return std::max(clientHeight, 0) / TileHeight(); }

int TileSelLogic::HitTest(int x, int y) const {
    if (!vsp || x < 0 || y < 0 || x >= clientWidth) return -1;
    const int column = x / TileWidth(), row = y / TileHeight();
    // The strips right of the last whole column and below the last whole
    // row show no tile, so they pick none (a window narrower than one tile
    // still shows its one column).
    if (column >= Columns() || row >= VisibleRows()) return -1;
    const int64_t index = (static_cast<int64_t>(row) + topRow) * Columns() + column;
    return index < vsp->TileCount() ? static_cast<int>(index) : -1;
}

int TileSelLogic::ScrollTotal() const {
    const int count = vsp ? std::max(vsp->TileCount(), 0) : 0;
    return count / Columns() + 2;
}

int TileSelLogic::ScrollPage() const { return VisibleRows() - 1; }

int TileSelLogic::ClampTopRow(int64_t row) const {
    const int64_t limit = static_cast<int64_t>(ScrollTotal()) - ScrollPage();
    if (row > limit) row = limit;
    if (row < 0) row = 0;
    return static_cast<int>(row);
}

std::optional<int64_t> TileSelLogic::ScrollTarget(TileScroll action, int thumb) const {
    switch (action) {
    case TileScroll::LineUp: return int64_t(topRow) - 1;
    case TileScroll::LineDown: return int64_t(topRow) + 1;
    case TileScroll::PageUp: return int64_t(topRow) - kPageRows;
    case TileScroll::PageDown: return int64_t(topRow) + kPageRows;
    case TileScroll::Thumb: return thumb;
    case TileScroll::Top: return 0;
    // Far beyond any tileset, so the clamp lands on the last top row.
    case TileScroll::Bottom: return INT_MAX;
    case TileScroll::EndScroll: break;
    }
    return std::nullopt;
}

int64_t TileSelLogic::WheelTarget(int delta, int rowsPerNotch) {
    constexpr int kNotch = 120;
    rowsPerNotch = std::clamp(rowsPerNotch, 1, kPageRows * 10);
    // Units per row, and the rows of this turn with what was left before.
    const int unit = std::max(kNotch / rowsPerNotch, 1);
    const int64_t total = int64_t{wheelRest} + delta;
    const int64_t rows = total / unit;
    wheelRest = static_cast<int>(total - rows * unit);
    return int64_t{topRow} - rows;
}

bool TileSelLogic::ImagesStale() const {
    if (!vsp) return false;
    if (builtFor != vsp || builtGeneration != vsp->generation) return true;
    // Fewer images than tiles, when memory ran short, are what can be shown.
    return imagesCut ? false : tileImages.size() != static_cast<size_t>(std::max(vsp->TileCount(), 0));
}

void TileSelLogic::RefreshTileImage(size_t i) {
    const int tw = TileWidth(), th = TileHeight();
    Image& image = tileImages[i];
    const uint32_t depth = vsp->Bpp() == 1 ? 1 : 4;
    if (!vsp->pixels || !Image::SizeFits(tw, th, 4)) {
        image = Image(tw, th, 4);  // nothing to show: black when drawn
    } else {
        image.SetData(vsp->TilePixels(static_cast<int>(i)), tw, th, depth, depth == 1 ? vsp->palette : nullptr);
        image.ConvertDepth(4);
    }
    if (gridColumns > 0) PlaceInGrid(i);
}

void TileSelLogic::PlaceInGrid(size_t i) {
    constexpr int kSize = BlockPainter::kBlockSize;
    const int tw = TileWidth(), th = TileHeight();
    const Image& image = tileImages[i];
    const bool usable = !image.pixels.empty() && image.width == tw && image.height == th && image.bpp == 4;
    const int64_t x0 = int64_t(i % gridColumns) * tw, y0 = int64_t(i / gridColumns) * th;
    for (int y = 0; y < th; ++y) {
        const uint8_t* from = usable ? image.pixels.data() + static_cast<size_t>(y) * tw * 4 : nullptr;
        // A tile row may run across the edge of a strip.
        for (int x = 0; x < tw;) {
            const int64_t gx = x0 + x;
            const int offset = static_cast<int>(gx % kSize);
            const int n = std::min(tw - x, kSize - offset);
            uint32_t* to = &gridPixels[static_cast<size_t>(((gx / kSize) * gridHeight + y0 + y) * kSize + offset)];
            for (int k = 0; k < n; ++k) {
                uint32_t p = 0;
                if (from) std::memcpy(&p, from + (x + k) * 4, 4);
                to[k] = SwapRedBlue(p);
            }
            x += n;
        }
    }
}

bool TileSelLogic::LayOutGrid() {
    constexpr int kSize = BlockPainter::kBlockSize;
    const int columns = Columns();
    if (gridColumns == columns) return true;
    gridColumns = 0;
    std::vector<uint32_t>().swap(gridPixels);  // freed before the new grid is had
    const int64_t count = static_cast<int64_t>(tileImages.size());
    const int64_t gridRows = (count + columns - 1) / columns;
    const int64_t strips = (int64_t(columns) * TileWidth() + kSize - 1) / kSize;
    const int64_t height = gridRows * TileHeight();
    const int64_t bytes = strips * height * kSize * 4;
    if (count == 0 || bytes > Image::kMaxBytes || gridRefused == columns) return false;
    // Cells after the last tile and the strips' width past the last column
    // stay 0: black, as the window shows them.
    try {
        gridPixels.assign(static_cast<size_t>(bytes / 4), 0u);
    } catch (const std::bad_alloc&) {
        // The tiles are drawn one by one instead, as for a grid too large.
        Log("Tileset window: no memory for a %lld-byte tile grid; tiles are drawn one by one",
            static_cast<long long>(bytes));
        gridRefused = columns;
        return false;
    }
    gridColumns = columns;
    gridStrips = strips;
    gridHeight = height;
    for (size_t i = 0; i < tileImages.size(); ++i) PlaceInGrid(i);
    return true;
}

void TileSelLogic::RefreshTileImages(int index) {
    if (!vsp) {
        tileImages.clear();
        gridPixels.clear();
        gridColumns = 0;
        return;
    }
    if (!ImagesStale() && index >= 0 && static_cast<size_t>(index) < tileImages.size()) {
        try {
            RefreshTileImage(static_cast<size_t>(index));
        } catch (const std::bad_alloc&) {
            Log("Tileset window: no memory to redraw tile %d", index);
        }
        return;
    }
    // The grid is laid out again when next drawn.
    gridPixels.clear();
    gridColumns = 0;
    gridRefused = 0;
    imagesCut = false;
    builtFor = vsp;
    builtGeneration = vsp->generation;
    const size_t count = static_cast<size_t>(std::max(vsp->TileCount(), 0));
    // Drawing must not end the editor: with memory short the window shows
    // the tiles whose images could be made (the rest stays black).
    size_t made = 0;
    try {
        tileImages.resize(count);
        for (; made < count; ++made) RefreshTileImage(made);
    } catch (const std::bad_alloc&) {
        tileImages.resize(std::min(made, tileImages.size()));
        imagesCut = true;
        Log("Tileset window: no memory for the images of %lld tiles; %lld are shown",
            static_cast<long long>(count), static_cast<long long>(made));
    }
}

void TileSelLogic::RenderBlock(BlockPainter& painter, const BlockRect& rect) {
    if (!shown || !vsp) return;
    if (ImagesStale()) RefreshTileImages(-1);
    const int rows = VisibleRows();
    const int columns = Columns(), tw = TileWidth(), th = TileHeight();
    // Blocks start at multiples of the block size, as the painter lays them.
    if (rows >= 1 && rect.left >= 0 && rect.top >= 0 && rect.left % BlockPainter::kBlockSize == 0 && LayOutGrid()) {
        RenderFromGrid(painter, rect);
        return;
    }
    painter.ClearBlock();
    if (rows < 1) return;
    // Only the cells that reach into this block.
    const int c0 = std::max(rect.left / tw, 0), c1 = std::min(rect.right / tw, columns - 1);
    const int r0 = std::max(rect.top / th, 0), r1 = std::min(rect.bottom / th, rows - 1);
    const int64_t count = static_cast<int64_t>(tileImages.size());
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int64_t index = (static_cast<int64_t>(topRow) + r) * columns + c;
            if (index >= count) return;  // every later cell lies past the last tile too
            painter.DrawImage(tileImages[static_cast<size_t>(index)], c * tw - rect.left, r * th - rect.top, false);
        }
    }
}

void TileSelLogic::RenderFromGrid(BlockPainter& painter, const BlockRect& rect) const {
    constexpr int kSize = BlockPainter::kBlockSize;
    const int64_t strip = rect.left / kSize;
    // Rows of the block that show grid rows: above the black strip below
    // the last whole row of cells and above the end of the grid.
    const int64_t shownHeight = int64_t(VisibleRows()) * TileHeight();
    const int64_t firstY = int64_t(topRow) * TileHeight() + rect.top;
    const int64_t end = std::min(shownHeight - rect.top, gridHeight - firstY);
    const int n = strip < gridStrips ? static_cast<int>(std::clamp<int64_t>(end, 0, kSize)) : 0;
    uint32_t* surface = painter.Pixels();
    // The strip holds the block's rows one after the other: one copy.
    if (n > 0)
        std::memcpy(surface, &gridPixels[static_cast<size_t>((strip * gridHeight + firstY) * kSize)],
                    static_cast<size_t>(n) * kSize * 4);
    std::fill(surface + n * kSize, surface + BlockPainter::kBlockPixels, 0u);
}
