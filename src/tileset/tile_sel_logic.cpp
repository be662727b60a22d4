#include "tileset/tile_sel_logic.h"

#include <algorithm>
#include <climits>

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
    for (size_t i = 0; i < tileImages.size(); ++i) RefreshTileImage(i);
    builtFor = vsp;
    builtGeneration = vsp->generation;
}

void TileSelLogic::RenderBlock(BlockPainter& painter, const BlockRect& rect) {
    if (!shown || !vsp) return;
    if (ImagesStale()) RefreshTileImages(-1);
    painter.ClearBlock();
    const int rows = VisibleRows();
    if (rows < 1) return;
    const int columns = Columns(), tw = TileWidth(), th = TileHeight();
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
