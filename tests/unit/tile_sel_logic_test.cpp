#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "image/block_painter.h"
#include "tileset/tile_sel_logic.h"
#include "tileset/vsp.h"
#include "unit/allocation_limit.h"

namespace {

// `count` tiles of w x h at 4 bytes per pixel, tile k filled with colour[k]
// (RGBA as one little-endian value).
void FillTiles(Vsp& v, int w, int h, const std::vector<uint32_t>& colours) {
    v.Create(w, h);
    while (v.TileCount() > static_cast<int>(colours.size())) v.DeleteTile(v.TileCount() - 1);
    while (v.TileCount() < static_cast<int>(colours.size())) v.InsertTile(v.TileCount());
    for (int k = 0; k < v.TileCount(); ++k)
        for (int i = 0; i < w * h; ++i) std::memcpy(v.TilePixels(k) + i * 4, &colours[static_cast<size_t>(k)], 4);
}

std::vector<uint32_t> Rainbow(int count) {
    std::vector<uint32_t> c;
    for (int k = 0; k < count; ++k) c.push_back(0xFF000000u | static_cast<uint32_t>(k + 1) * 0x010203u);
    return c;
}

struct Window {
    Vsp vsp;
    TileSelLogic sel;
    BlockPainter painter{nullptr, nullptr};
    Window(int width, int height) {
        sel.vsp = &vsp;
        sel.clientWidth = width;
        sel.clientHeight = height;
        sel.shown = true;
    }
    // The surface pixel showing client (x, y) of block (bx, by), after
    // composing that block.
    uint32_t Shown(int x, int y) {
        const int bx = x / 128, by = y / 128;
        sel.RenderBlock(painter, BlockRect{bx * 128, by * 128, bx * 128 + 127, by * 128 + 127});
        return painter.Pixel(x - bx * 128, y - by * 128);
    }
};

TEST(TileSelLogic, HitTestOnTheGrid) {
    // 100 tiles of 16 x 16 on a 100 x 64 client: 6 columns, 4 rows, black
    // strips 4 pixels wide on the right.
    Window w(100, 64);
    EXPECT_EQ(w.sel.Columns(), 6);
    EXPECT_EQ(w.sel.VisibleRows(), 4);
    struct Case { int topRow, x, y, tile; };
    const Case cases[] = {
        {0, 40, 20, 8},    // row 1, column 2
        {0, 0, 0, 0},
        {0, 95, 63, 23},   // the last whole cell
        {0, 96, 10, -1},   // the strip right of the last whole column
        {0, 10, 64, -1},   // below the client area
        {0, -1, 5, -1},
        {15, 0, 0, 90},
        {15, 63, 16, 99},  // the last tile
        {15, 64, 16, -1},  // its neighbour would be tile 100
        {15, 0, 48, -1},
    };
    for (const Case& c : cases) {
        w.sel.topRow = c.topRow;
        EXPECT_EQ(w.sel.HitTest(c.x, c.y), c.tile) << c.topRow << " " << c.x << "," << c.y;
    }

    // Below the last whole row nothing is drawn, so nothing is picked.
    Window partial(100, 70);
    EXPECT_EQ(partial.sel.HitTest(5, 66), -1);
    EXPECT_EQ(partial.sel.HitTest(5, 63), 18);
    // Narrower than one tile: one column all the same.
    Window narrow(10, 64);
    EXPECT_EQ(narrow.sel.Columns(), 1);
    EXPECT_EQ(narrow.sel.HitTest(5, 20), 1);
}

TEST(TileSelLogic, TopRowLimits) {
    struct Case { int width, height, tiles; int64_t row; int expected; };
    const Case cases[] = {
        // total = 100 / 6 + 2 = 18, visible = 4 - 1 = 3: the top row stops at 15.
        {100, 64, 100, 99, 15},
        {100, 64, 100, 15, 15},
        {100, 64, 100, 7, 7},
        {100, 64, 100, -3, 0},
        // A window taller than the whole grid cannot scroll.
        {100, 640, 100, 5, 0},
    };
    for (const Case& c : cases) {
        Window w(c.width, c.height);
        w.vsp.Create(16, 16);
        if (c.tiles > 100) {
            ASSERT_TRUE(w.vsp.AppendTiles(c.tiles - 100));
        }
        EXPECT_EQ(w.sel.ClampTopRow(c.row), c.expected) << c.width << "x" << c.height << " row " << c.row;
    }
    Window w(100, 64);
    EXPECT_EQ(w.sel.ScrollTotal(), 18);
    EXPECT_EQ(w.sel.ScrollPage(), 3);

    // More rows than a 16-bit scroll position holds: 1 x 1 tiles in one
    // column, 4 visible rows.
    Window tall(1, 4);
    tall.vsp.Create(1, 1);
    ASSERT_TRUE(tall.vsp.AppendTiles(199900));
    EXPECT_EQ(tall.sel.ClampTopRow(150000), 150000);
    EXPECT_EQ(tall.sel.ClampTopRow(INT64_MAX), 200002 - 3);
}

TEST(TileSelLogic, ScrollActions) {
    Window w(100, 64);
    w.sel.topRow = 5;
    struct Case { TileScroll action; std::optional<int64_t> target; };
    const Case cases[] = {
        {TileScroll::LineUp, 4},    {TileScroll::LineDown, 6}, {TileScroll::PageUp, -5},
        {TileScroll::PageDown, 15}, {TileScroll::Thumb, 9},    {TileScroll::Top, 0},
        {TileScroll::EndScroll, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(w.sel.ScrollTarget(c.action, 9), c.target) << static_cast<int>(c.action);
    // The bottom shows the last possible top row, not the first.
    EXPECT_EQ(w.sel.ClampTopRow(*w.sel.ScrollTarget(TileScroll::Bottom, 0)), 15);
    // A page up from row 5 stops at the top.
    EXPECT_EQ(w.sel.ClampTopRow(*w.sel.ScrollTarget(TileScroll::PageUp, 0)), 0);
}

// A wheel notch scrolls three rows (or what the system says), forward up;
// the parts of a notch a fine wheel sends add up to whole rows.
TEST(TileSelLogic, WheelTurnsScrollRows) {
    Window w(100, 64);  // top rows 0 to 15
    w.sel.topRow = 10;
    auto turn = [&](int delta, int rows) {
        w.sel.topRow = w.sel.ClampTopRow(w.sel.WheelTarget(delta, rows));
        return w.sel.topRow;
    };
    EXPECT_EQ(turn(-120, 3), 13);
    EXPECT_EQ(turn(240, 3), 7);
    EXPECT_EQ(turn(-120, 1), 8);
    EXPECT_EQ(turn(-360, 3), 15);  // stops at the last top row
    EXPECT_EQ(turn(120 * 9, 3), 0);
    // 30 units a time at 3 rows a notch: a row every 40 units.
    for (int i = 0; i < 4; ++i) turn(-30, 3);
    EXPECT_EQ(w.sel.topRow, 3);
    EXPECT_EQ(w.sel.wheelRest, 0);
    EXPECT_EQ(turn(-20, 3), 3);
    EXPECT_EQ(turn(-20, 3), 4);
}

TEST(TileSelLogic, BlocksShowWholeCellsOpaqueAndTheRestBlack) {
    Window w(100, 64);
    std::vector<uint32_t> colours = Rainbow(4);
    colours[2] = 0x00332211;  // alpha 0 with colour: drawn as it is, not keyed
    FillTiles(w.vsp, 16, 16, colours);
    w.sel.RefreshTileImages(-1);
    EXPECT_EQ(w.Shown(8, 8), SwapRedBlue(colours[0]));
    EXPECT_EQ(w.Shown(63, 15), SwapRedBlue(colours[3]));
    EXPECT_EQ(w.Shown(40, 0), 0x00112233u);
    EXPECT_EQ(w.Shown(64, 0), 0u) << "the cell after the last tile";
    EXPECT_EQ(w.Shown(8, 16), 0u);

    // A 300-pixel-wide window: 18 columns; the second block starts with
    // column 8, and its cells end at x = 288.
    Window wide(300, 40);
    FillTiles(wide.vsp, 16, 16, Rainbow(40));
    wide.sel.topRow = 1;
    const uint32_t seen[] = {wide.Shown(127, 0), wide.Shown(128, 0), wide.Shown(287, 20), wide.Shown(288, 20)};
    const uint32_t want[] = {SwapRedBlue(Rainbow(40)[18 + 7]), SwapRedBlue(Rainbow(40)[18 + 8]),
                             SwapRedBlue(Rainbow(40)[36 + 17]), 0u};
    // Tile 53 does not exist (40 tiles): its cell is black.
    EXPECT_EQ(seen[0], want[0]);
    EXPECT_EQ(seen[1], want[1]);
    EXPECT_EQ(seen[2], 0u);
    EXPECT_EQ(seen[3], want[3]);
    EXPECT_EQ(wide.Shown(8, 16), SwapRedBlue(Rainbow(40)[36]));
    EXPECT_EQ(wide.Shown(8, 35), 0u) << "below the last whole row";
}

TEST(TileSelLogic, AResizedWindowRedrawsTheGridAtItsNewColumnCount) {
    Window w(64, 64);  // 4 columns
    const std::vector<uint32_t> colours = Rainbow(10);
    FillTiles(w.vsp, 16, 16, colours);
    w.sel.RefreshTileImages(-1);
    EXPECT_EQ(w.Shown(8, 24), SwapRedBlue(colours[4]));
    // 3 columns: tile 4 moves to row 1, column 1; the fourth column is black.
    w.sel.clientWidth = 50;
    EXPECT_EQ(w.Shown(8, 24), SwapRedBlue(colours[3]));
    EXPECT_EQ(w.Shown(24, 24), SwapRedBlue(colours[4]));
    EXPECT_EQ(w.Shown(49, 0), 0u);
    // A single tile changed after the layout shows at its place.
    std::memset(w.vsp.TilePixels(4), 0x21, static_cast<size_t>(w.vsp.TileBytes()));
    w.sel.RefreshTileImages(4);
    EXPECT_EQ(w.Shown(24, 24), 0x21212121u);
    // The last row holds tile 9 only; its neighbours stay black.
    EXPECT_EQ(w.Shown(8, 56), SwapRedBlue(colours[9]));
    EXPECT_EQ(w.Shown(24, 56), 0u);
    // Scrolled by a row: row 0 shows tiles 3 to 5.
    w.sel.topRow = 1;
    EXPECT_EQ(w.Shown(40, 8), SwapRedBlue(colours[5]));
    EXPECT_EQ(w.Shown(8, 40), SwapRedBlue(colours[9]));
    EXPECT_EQ(w.Shown(8, 56), 0u) << "past the last grid row";
}

TEST(TileSelLogic, PaletteTilesShowTheirColoursAndIndexZeroBlack) {
    Window w(64, 64);
    w.vsp.Create(16, 16);
    w.vsp.bpp = 1;
    w.vsp.Release();
    w.vsp.pixels = std::make_unique<uint8_t[]>(100 * 256);
    w.vsp.palette[3] = 63;  // entry 1 red
    w.vsp.palette[5] = 32;
    std::memset(w.vsp.TilePixels(1), 1, 256);
    EXPECT_EQ(w.Shown(20, 5), 0x00FC0080u | 0xFF000000u);
    EXPECT_EQ(w.Shown(5, 5), 0u);
}

TEST(TileSelLogic, NothingIsDrawnWhileHidden) {
    Window w(64, 64);
    FillTiles(w.vsp, 16, 16, Rainbow(4));
    w.sel.shown = false;
    std::fill(w.painter.Pixels(), w.painter.Pixels() + BlockPainter::kBlockPixels, 0x00ABCDEFu);
    w.sel.RenderBlock(w.painter, BlockRect{0, 0, 127, 127});
    EXPECT_EQ(w.painter.Pixel(5, 5), 0x00ABCDEFu);
}

TEST(TileSelLogic, ATilesetThatChangedUnderTheImagesIsNeverDrawnStale) {
    Window w(64, 64);
    FillTiles(w.vsp, 16, 16, Rainbow(4));
    w.sel.RefreshTileImages(-1);
    ASSERT_EQ(w.Shown(5, 5), SwapRedBlue(Rainbow(4)[0]));

    // Inserted before tile 0, with no refresh: the blank tile shows.
    w.vsp.InsertTile(0);
    EXPECT_EQ(w.Shown(5, 5), 0u);
    EXPECT_EQ(w.Shown(20, 5), SwapRedBlue(Rainbow(4)[0]));
    EXPECT_EQ(w.sel.tileImages.size(), 5u);

    // Replaced by a tileset of the same count but another tile size: even a
    // refresh of a single tile rebuilds every image at the new size.
    const size_t count = static_cast<size_t>(w.vsp.TileCount());
    FillTiles(w.vsp, 8, 8, std::vector<uint32_t>(count, 0xFF00FF00u));
    w.sel.RefreshTileImages(3);
    ASSERT_EQ(w.sel.tileImages.size(), count);
    for (const Image& image : w.sel.tileImages) {
        EXPECT_EQ(image.width, 8);
        EXPECT_EQ(image.GetPixel(7, 7), 0xFF00FF00u);
    }
    // 8 x 8 cells now: tile 1 sits at x = 8.
    EXPECT_EQ(w.Shown(9, 1), SwapRedBlue(0xFF00FF00u));

    // A single tile changed in place is refreshed on its own.
    std::memset(w.vsp.TilePixels(2), 0x40, static_cast<size_t>(w.vsp.TileBytes()));
    w.sel.RefreshTileImages(2);
    EXPECT_EQ(w.Shown(17, 1), 0x40404040u);
}

// Memory refused while drawing never ends the editor: without room for the
// laid-out grid the tiles are drawn one by one, and without room for the
// tile images the cells stay black.
TEST(TileSelLogic, DrawingWithMemoryRefusedShowsWhatFits) {
    struct Case {
        const char* what;
        int side;
        size_t limit;
        bool tilesShown;
    };
    const Case cases[] = {
        {"no grid", 16, 100000, true},   // the grid of 100 tiles needs 114688 bytes
        {"no images", 64, 16000, false},  // a 64 x 64 image needs 16384
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(256, 256);
        FillTiles(w.vsp, c.side, c.side, Rainbow(100));
        const int second = c.side + 1;  // a pixel of tile 1
        uint32_t shown = 0, later = 0;
        {
            AllocationLimit limit(c.limit);
            EXPECT_NO_THROW(shown = w.Shown(second, 1));
            EXPECT_NO_THROW(later = w.Shown(second, 1));  // and again, with nothing left to retry
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        }
        const uint32_t colour = Rainbow(100)[1];
        EXPECT_EQ(shown, c.tilesShown ? SwapRedBlue(colour) : 0u);
        EXPECT_EQ(later, shown);
    }
}

}  // namespace
