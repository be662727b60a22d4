#include "tileset/tile_sel_logic.h"

#include <algorithm>
#include <climits>
#include <cstring>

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

bool TileSelLogic::ImagesStale() const {
    if (!vsp) return false;
    return builtFor != vsp || builtGeneration != vsp->generation ||
           tileImages.size() != static_cast<size_t>(std::max(vsp->TileCount(), 0));
}

void TileSelLogic::RefreshTileImage(size_t i) {
    const int tw = TileWidth(), th = TileHeight();
    Image& image = tileImages[i];
    const uint32_t depth = vsp->Bpp() == 1 ? 1 : 4;
    if (!vsp->pixels || !Image::SizeFits(tw, th, 4)) {
        image = Image(tw, th, 4);  // nothing to show: black when drawn
        return;
    }
    image.SetData(vsp->TilePixels(static_cast<int>(i)), tw, th, depth, depth == 1 ? vsp->palette : nullptr);
    image.ConvertDepth(4);
    const size_t pixels = static_cast<size_t>(tw) * th;
    if (displayPixels.size() < (i + 1) * pixels || !image.pixels) return;
    uint32_t* out = &displayPixels[i * pixels];
    for (size_t k = 0; k < pixels; ++k) {
        uint32_t p;
        std::memcpy(&p, image.pixels + k * 4, 4);
        out[k] = SwapRedBlue(p);
    }
}

void TileSelLogic::DrawTile(BlockPainter& painter, size_t index, int x, int y) const {
    const int tw = TileWidth(), th = TileHeight();
    const size_t pixels = static_cast<size_t>(tw) * th;
    if (displayPixels.size() < (index + 1) * pixels) {
        painter.DrawImage(tileImages[index], x, y, false);
        return;
    }
    const int x0 = std::max(x, 0), x1 = std::min(x + tw, BlockPainter::kBlockSize);
    const int y0 = std::max(y, 0), y1 = std::min(y + th, BlockPainter::kBlockSize);
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t* tile = &displayPixels[index * pixels];
    uint32_t* surface = painter.Pixels();
    for (int row = y0; row < y1; ++row)
        std::memcpy(surface + row * BlockPainter::kBlockSize + x0, tile + static_cast<size_t>(row - y) * tw + (x0 - x),
                    static_cast<size_t>(x1 - x0) * 4);
}

void TileSelLogic::RefreshTileImages(int index) {
    if (!vsp) {
        tileImages.clear();
        return;
    }
    if (!ImagesStale() && index >= 0 && index < vsp->TileCount()) {
        RefreshTileImage(static_cast<size_t>(index));
        return;
    }
    tileImages.resize(static_cast<size_t>(std::max(vsp->TileCount(), 0)));
    const int64_t displayBytes = int64_t(tileImages.size()) * TileWidth() * TileHeight() * 4;
    displayPixels.clear();
    if (vsp->pixels && displayBytes <= Image::kMaxBytes)
        displayPixels.resize(static_cast<size_t>(displayBytes / 4));
    for (size_t i = 0; i < tileImages.size(); ++i) RefreshTileImage(i);
    builtFor = vsp;
    builtGeneration = vsp->generation;
}

void TileSelLogic::RenderBlock(BlockPainter& painter, const BlockRect& rect) {
    if (!shown || !vsp) return;
    if (ImagesStale()) RefreshTileImages(-1);
    const int rows = VisibleRows();
    const int columns = Columns(), tw = TileWidth(), th = TileHeight();
    // Only the cells that reach into this block.
    const int c0 = std::max(rect.left / tw, 0), c1 = std::min(rect.right / tw, columns - 1);
    const int r0 = std::max(rect.top / th, 0), r1 = std::min(rect.bottom / th, rows - 1);
    const int64_t count = static_cast<int64_t>(tileImages.size());
    // A block that drawn tiles cover completely needs no clearing first.
    const bool covered = rows >= 1 && int64_t(c1 + 1) * tw > rect.right && int64_t(r1 + 1) * th > rect.bottom &&
                         int64_t(c0) * tw <= rect.left && int64_t(r0) * th <= rect.top &&
                         (static_cast<int64_t>(topRow) + r1) * columns + c1 < count;
    if (!covered) painter.ClearBlock();
    if (rows < 1) return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int64_t index = (static_cast<int64_t>(topRow) + r) * columns + c;
            if (index >= count) return;  // every later cell lies past the last tile too
            DrawTile(painter, static_cast<size_t>(index), c * tw - rect.left, r * th - rect.top);
        }
    }
}
