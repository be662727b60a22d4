#pragma once
// TileSelLogic: what the tileset window does that needs no window. The grid
// geometry, the hit test, the top-row limits and scroll-bar requests, the
// cache of display images and the composition of one 128 x 128 block live
// here and are tested natively; the window class TileSel (win/) derives
// from it and adds the window, its scroll bar, menus and dialogs.
//
// The grid: cells are exactly one tile with no gap. With a client area of
// W x H pixels there are W / tileWidth columns (at least 1) and
// H / tileHeight whole rows; the cell in column c of visible row r shows tile
// (topRow + r) * columns + c. Only whole cells are drawn, the rest is black.
#include <cstdint>
#include <optional>
#include <vector>

#include "image/block_painter.h"
#include "image/image.h"

class Vsp;

// What the vertical scroll bar asks for.
enum class TileScroll { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, EndScroll };

class TileSelLogic {
public:
    // Rows a page-up or page-down moves.
    static constexpr int kPageRows = 10;

    // The tileset shown (not owned); nothing is drawn without one.
    Vsp* vsp = nullptr;
    // One 4-byte-per-pixel image per tile, tile i converted for display.
    std::vector<Image> tileImages;
    // The grid row shown at the top of the window.
    int topRow = 0;
    // The client area in pixels.
    int clientWidth = 0;
    int clientHeight = 0;
    // False while the window is hidden or minimized: nothing is drawn.
    bool shown = false;
    // Client position of the last button press; the tile commands act on
    // the tile under it.
    int lastClickX = 0;
    int lastClickY = 0;

    // The tile size, at least 1 (for divisions).
    int TileWidth() const;
    int TileHeight() const;
    // Client width / tile width, at least 1.
    int Columns() const;
    // Whole rows in the client area.
    int VisibleRows() const;

    // The tile shown at client point (x, y), or -1 where no tile is drawn:
    // past the last tile, in the black strips right of the last whole
    // column and below the last whole row, and outside the client area.
    int HitTest(int x, int y) const;

    // The scroll bar: positions 0 to ScrollTotal(), a page of ScrollPage().
    int ScrollTotal() const;
    int ScrollPage() const;
    // `row` limited to the last top row (ScrollTotal() - ScrollPage()),
    // then raised to 0.
    int ClampTopRow(int64_t row) const;
    // Where a scroll-bar request moves the top row (not yet clamped);
    // `thumb` is the thumb position for TileScroll::Thumb. Nothing for the
    // end of a scroll.
    std::optional<int64_t> ScrollTarget(TileScroll action, int thumb) const;
    // Where a wheel turn of `delta` units (120 a notch, forward scrolling
    // up) moves the top row, `rowsPerNotch` rows a notch (not yet clamped).
    // Parts of a notch (fine wheels) add up until they make a row.
    int64_t WheelTarget(int delta, int rowsPerNotch);
    int wheelRest = 0;  // the units of the turn not yet scrolled

    // Rebuilds tile image `index`, or every image for any index outside the
    // tiles (the list then follows the tile count). After the tileset was
    // replaced or changed its count, size or depth, every image is rebuilt
    // whatever the index.
    void RefreshTileImages(int index);
    // Whether the images no longer match the tileset (see Vsp::generation).
    bool ImagesStale() const;

    // Composes the block `rect` of the client area into `painter`: black,
    // then every whole cell that shows a tile, drawn opaque. Stale images
    // are rebuilt first. Never throws: memory refused for the images or
    // the grid is logged, and what could be made is drawn.
    void RenderBlock(BlockPainter& painter, const BlockRect& rect);

private:
    void RefreshTileImage(size_t i);
    // The tile images again, laid out as the grid shows them at
    // gridColumns columns (red and blue exchanged as on the block surface,
    // cells after the last tile black), cut into strips one block wide:
    // strip s holds grid pixels x = 128 s .. 128 s + 127 of every row, row
    // after row, so a block is one copy. Laid out when first drawn at a
    // column count; false when there are no tiles or the grid would be too
    // large (the images are then drawn one by one).
    bool LayOutGrid();
    void PlaceInGrid(size_t i);
    void RenderFromGrid(BlockPainter& painter, const BlockRect& rect) const;
    std::vector<uint32_t> gridPixels;
    int gridColumns = 0;  // 0 while not laid out
    int64_t gridStrips = 0;
    int64_t gridHeight = 0;  // pixel rows of the grid
    uint32_t builtGeneration = 0;
    const Vsp* builtFor = nullptr;
    // Memory ran short: the images hold only the first tiles, or the grid
    // could not be laid out at this column count (0: it could).
    bool imagesCut = false;
    int gridRefused = 0;
};
