// Fill, Rectangle and Replace Tiles: driven through the view's pointer
// handler as the window drives it, each checked cell by cell, then undone
// back to the exact earlier map and redone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/map.h"
#include "mapview/edit_history.h"
#include "mapview/map_tools.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"
#include "unit/map_compare.h"

namespace {

struct QuietOwner : MapViewOwner {
    int edits = 0;
    void UpdateToolbar() override {}
    void UpdateStatus(int, int) override {}
    bool AskNewEntity() override { return false; }
    void EditEntity(int) override {}
    void Tell(const char*) override {}
    void MapEdited() override { ++edits; }
};

// A map drawn as rows of digits: cell (x, y) of `grid` holds rows[y][x].
void Draw(Map& map, int grid, const std::vector<std::string>& rows) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x) {
            const uint32_t v = static_cast<uint32_t>(rows[static_cast<size_t>(y)][static_cast<size_t>(x)] - '0');
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
            if (grid == EDIT_OBSTRUCTIONS) map.obstruction[at] = static_cast<uint8_t>(v);
            else if (grid == EDIT_ZONES) map.zoneMap[at] = v;
            else map.layers[static_cast<size_t>(grid)][at] = v;
        }
}

std::vector<std::string> Picture(const Map& map, int grid) {
    std::vector<std::string> rows;
    for (int y = 0; y < map.height; ++y) {
        std::string row;
        for (int x = 0; x < map.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
            const uint32_t v = grid == EDIT_OBSTRUCTIONS ? map.obstruction[at]
                               : grid == EDIT_ZONES      ? map.zoneMap[at]
                                                         : map.layers[static_cast<size_t>(grid)][at];
            row += static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

class MapToolsTest : public testing::Test {
protected:
    void SetUp() override {
        vsp.Create(16, 16);
        ASSERT_TRUE(map.Resize(6, 5));
        ASSERT_TRUE(map.AddLayer());
        view.state.layerVisible.assign(2, true);
        view.history = &history;
    }
    static int PX(int cell) { return cell * 16 + 8; }
    void Press(unsigned button, int cx, int cy, unsigned keys = 0) {
        held |= button;
        view.OnButton(button, true);
        view.OnPointer(PX(cx), PX(cy), held | keys);
    }
    void Move(int cx, int cy, unsigned keys = 0) { view.OnPointer(PX(cx), PX(cy), held | keys); }
    void Release(unsigned button, int cx, int cy, unsigned keys = 0) {
        held &= ~button;
        view.OnButton(button, false);
        view.OnPointer(PX(cx), PX(cy), held | keys);
    }
    void Click(unsigned button, int cx, int cy, unsigned keys = 0) {
        Press(button, cx, cy, keys);
        Release(button, cx, cy, keys);
    }
    // One step was recorded since `before`: undo gives `before` back
    // exactly, redo the map as it is now.
    void ExpectOneStepFrom(const Map& before) {
        ASSERT_EQ(history.StepCount(), 1u);
        const Map after = map;
        std::vector<bool> visible;
        ASSERT_TRUE(history.Undo(map, visible));
        ExpectSameMap(map, before);
        ASSERT_TRUE(history.Redo(map, visible));
        ExpectSameMap(map, after);
    }

    QuietOwner owner;
    Map map;
    Vsp vsp;
    EditHistory history;
    MapViewLogic view{owner, map, vsp};
    unsigned held = 0;
};

// Left click with tile 7: the region of the clicked cell's value, joined
// through edges only.
TEST_F(MapToolsTest, FillTakesTheFourConnectedRegionOfTheClickedValue) {
    struct Case {
        const char* what;
        std::vector<std::string> start;
        int cx, cy;
        std::vector<std::string> want;
    } cases[] = {
        {"single cell", {"111111", "110111", "111111", "111111", "111111"}, 2, 1,
         {"111111", "117111", "111111", "111111", "111111"}},
        {"whole layer", {"333333", "333333", "333333", "333333", "333333"}, 4, 3,
         {"777777", "777777", "777777", "777777", "777777"}},
        {"L-shape", {"200000", "200000", "200000", "222220", "000000"}, 0, 0,
         {"700000", "700000", "700000", "777770", "000000"}},
        {"region touching every edge", {"444444", "411114", "414414", "411114", "444444"}, 5, 4,
         {"777777", "711117", "714417", "711117", "777777"}},
        {"diagonal neighbours stay", {"500000", "050000", "005000", "000500", "000050"}, 2, 2,
         {"500000", "050000", "007000", "000500", "000050"}},
        {"winding region around walls", {"000000", "011110", "000010", "111010", "000000"}, 0, 4,
         {"777777", "711117", "777717", "111717", "777777"}},
    };
    view.tool = MapTool::Fill;
    view.leftTile = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        history.Clear();
        Draw(map, 0, c.start);
        Draw(map, 1, c.start);  // the other layer stays as it is
        const Map before = map;
        Click(POINTER_LEFT, c.cx, c.cy);
        EXPECT_EQ(Picture(map, 0), c.want);
        EXPECT_EQ(Picture(map, 1), c.start);
        ExpectOneStepFrom(before);
    }
}

// The right button fills with tile 0; a click on a cell already holding the
// fill value changes nothing and records no step.
TEST_F(MapToolsTest, RightFillSetsTileZeroAndAFillOfTheSameValueIsNoStep) {
    view.tool = MapTool::Fill;
    view.leftTile = 3;
    Draw(map, 0, {"333000", "300000", "000000", "000000", "000000"});
    const Map before = map;
    Click(POINTER_LEFT, 0, 0);
    EXPECT_EQ(history.StepCount(), 0u);
    EXPECT_EQ(owner.edits, 0);
    ExpectSameMap(map, before);
    Click(POINTER_RIGHT, 1, 0);
    EXPECT_EQ(Picture(map, 0)[0], "000000");
    EXPECT_EQ(Picture(map, 0)[1], "000000");
    ExpectOneStepFrom(before);
}

// A layer with parallax: the click finds its cell as the brush does, through
// the layer's scrolling.
TEST_F(MapToolsTest, FillOnAParallaxLayerUsesTheBrushCell) {
    ASSERT_TRUE(map.Resize(40, 5));
    view.clientWidth = 160;
    view.state.scrollX = 64;
    map.SetLayerInfo({2, 1, 1, 1, 0}, 1);
    view.SetActiveLayer(1);
    // Column 12 of layer 1 is walled off: the fill stays on one side.
    for (int y = 0; y < 5; ++y) map.SetTile(12, y, 1, 9);
    int tx = 8, ty = 8;
    view.ScreenToTile(tx, ty, 1);
    ASSERT_EQ(tx, 8);  // (64 * 2 + 8) / 16
    view.tool = MapTool::Fill;
    view.leftTile = 5;
    view.OnButton(POINTER_LEFT, true);
    view.OnPointer(8, 8, POINTER_LEFT);
    view.OnButton(POINTER_LEFT, false);
    view.OnPointer(8, 8, 0);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(map.GetTile(x, 2, 1), x < 12 ? 5u : x == 12 ? 9u : 0u) << x;
    for (int x = 0; x < 40; ++x) EXPECT_EQ(map.GetTile(x, 2, 0), 0u);
}

// Obstructions fill by obstructed or free (a stored 2 counts as obstructed
// and comes back as 2), zones by zone number.
TEST_F(MapToolsTest, FillOnTheObstructionAndZoneGrids) {
    struct Case {
        const char* what;
        int grid;
        unsigned button;
        std::vector<std::string> start;
        int cx, cy;
        std::vector<std::string> want;
    } cases[] = {
        {"obstruct", EDIT_OBSTRUCTIONS, POINTER_LEFT, {"001000", "001000", "111000", "000000", "000000"}, 0, 0,
         {"111000", "111000", "111000", "000000", "000000"}},
        {"clear", EDIT_OBSTRUCTIONS, POINTER_RIGHT, {"021000", "012000", "111000", "000000", "000000"}, 1, 1,
         {"000000", "000000", "000000", "000000", "000000"}},
        {"zone", EDIT_ZONES, POINTER_LEFT, {"220000", "220000", "000000", "000022", "000022"}, 5, 4,
         {"220000", "220000", "000000", "000044", "000044"}},
        {"zone 0", EDIT_ZONES, POINTER_RIGHT, {"220000", "220000", "000000", "000022", "000022"}, 0, 1,
         {"000000", "000000", "000000", "000022", "000022"}},
    };
    view.tool = MapTool::Fill;
    view.currentZone = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        history.Clear();
        view.SetActiveLayer(c.grid);
        Draw(map, c.grid, c.start);
        const Map before = map;
        Click(c.button, c.cx, c.cy);
        EXPECT_EQ(Picture(map, c.grid), c.want);
        ExpectOneStepFrom(before);
    }
}

// A corridor winding through a 2048 x 2048 layer, one cell wide, turning
// at each end: millions of cells in one region, each reached only through
// the one before. A fill that recursed per cell would run out of stack.
TEST_F(MapToolsTest, FillOfAWindingCorridorOnABigLayer) {
    constexpr int kSide = 2048;
    ASSERT_TRUE(map.Resize(kSide, kSide));
    uint32_t* grid = map.GetLayer(0);
    int64_t corridor = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Walls on odd columns, open at the bottom or top in turn.
            const bool wall = x % 2 == 1 && !((x / 2) % 2 == 0 ? y == kSide - 1 : y == 0);
            grid[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] = wall ? 1 : 0;
            corridor += wall ? 0 : 1;
        }
    const Map before = map;
    const ToolChange change = FillRegion(map, 0, 0, 0, 2, &history);
    EXPECT_EQ(change.cells, corridor);
    EXPECT_EQ(map.GetTile(kSide - 2, kSide - 1, 0), 2u);  // the far end of the corridor
    EXPECT_EQ(map.GetTile(1, 5, 0), 1u);
    ExpectOneStepFrom(before);
}

// A drag sets the rectangle between press and release cells, in either
// order; the view shows it while dragging.
TEST_F(MapToolsTest, RectangleFromPressToReleaseInEitherOrder) {
    struct Case {
        const char* what;
        unsigned button;
        int ax, ay, bx, by;
        std::vector<std::string> want;
    } cases[] = {
        {"down right", POINTER_LEFT, 1, 1, 3, 2, {"111111", "177711", "177711", "111111", "111111"}},
        {"up left", POINTER_LEFT, 3, 2, 1, 1, {"111111", "177711", "177711", "111111", "111111"}},
        {"one cell", POINTER_LEFT, 4, 3, 4, 3, {"111111", "111111", "111111", "111171", "111111"}},
        {"right button sets tile 0", POINTER_RIGHT, 4, 0, 2, 1, {"110001", "110001", "111111", "111111", "111111"}},
    };
    view.tool = MapTool::Rectangle;
    view.leftTile = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        history.Clear();
        Draw(map, 0, {"111111", "111111", "111111", "111111", "111111"});
        const Map before = map;
        Press(c.button, c.ax, c.ay);
        Move(c.bx, c.by);
        int layer = -1, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(view.RectangleCells(layer, x0, y0, x1, y1));
        EXPECT_EQ(layer, 0);
        EXPECT_EQ(x0, std::min(c.ax, c.bx));
        EXPECT_EQ(y0, std::min(c.ay, c.by));
        EXPECT_EQ(x1, std::max(c.ax, c.bx) + 1);
        EXPECT_EQ(y1, std::max(c.ay, c.by) + 1);
        ExpectSameMap(map, before);  // nothing changes before the release
        Release(c.button, c.bx, c.by);
        EXPECT_FALSE(view.RectangleDragged());
        EXPECT_EQ(Picture(map, 0), c.want);
        ExpectOneStepFrom(before);
    }
}

// Dragged past the map's edge, the rectangle stops there; on the
// obstruction grid it sets what the brush would.
TEST_F(MapToolsTest, RectangleIsClippedAtTheMapsEdge) {
    view.tool = MapTool::Rectangle;
    view.SetActiveLayer(EDIT_OBSTRUCTIONS);
    const Map before = map;
    Press(POINTER_LEFT, 3, 2);
    Move(9, 8);
    int layer = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(view.RectangleCells(layer, x0, y0, x1, y1));
    EXPECT_EQ(layer, EDIT_OBSTRUCTIONS);
    EXPECT_EQ(x1, 6);
    EXPECT_EQ(y1, 5);
    Release(POINTER_LEFT, 9, 8);
    EXPECT_EQ(Picture(map, EDIT_OBSTRUCTIONS),
              (std::vector<std::string>{"000000", "000000", "000111", "000111", "000111"}));
    ExpectOneStepFrom(before);
}

// Esc while dragging: no change, no step, and the rest of that drag does
// nothing; the next press draws again.
TEST_F(MapToolsTest, CancelledRectangleChangesNothing) {
    view.tool = MapTool::Rectangle;
    view.leftTile = 7;
    const Map before = map;
    Press(POINTER_LEFT, 0, 0);
    Move(3, 3);
    view.CancelRectangle();
    EXPECT_FALSE(view.RectangleDragged());
    Move(4, 4);
    EXPECT_FALSE(view.RectangleDragged());
    Release(POINTER_LEFT, 4, 4);
    ExpectSameMap(map, before);
    EXPECT_EQ(history.StepCount(), 0u);
    EXPECT_EQ(owner.edits, 0);
    Press(POINTER_LEFT, 1, 1);
    Release(POINTER_LEFT, 2, 1);
    EXPECT_EQ(Picture(map, 0)[1], "077000");
}

// Shift picks and Ctrl selects in every tool, as with the brush.
TEST_F(MapToolsTest, ShiftAndCtrlKeepTheirMeaningInEveryTool) {
    for (MapTool tool : {MapTool::Fill, MapTool::Rectangle}) {
        SCOPED_TRACE(static_cast<int>(tool));
        view.tool = tool;
        Draw(map, 0, {"000000", "040000", "000000", "000000", "000000"});
        const Map before = map;
        view.leftTile = 7;
        Click(POINTER_LEFT, 1, 1, POINTER_SHIFT);
        EXPECT_EQ(view.leftTile, 4);
        Press(POINTER_LEFT, 0, 0, POINTER_CONTROL);
        Move(2, 2, POINTER_CONTROL);
        Release(POINTER_LEFT, 2, 2, POINTER_CONTROL);
        EXPECT_EQ(view.clipboard.width, 3);
        EXPECT_EQ(view.clipboard.height, 3);
        ExpectSameMap(map, before);
        EXPECT_EQ(history.StepCount(), 0u);
    }
}

// A fill inside a step that also holds single cells, some changed before
// and some after it, on the same grid: one undo gives the exact map back.
TEST_F(MapToolsTest, FillJoinsAStepWithCellChangesAroundIt) {
    Draw(map, 0, {"000000", "011110", "010010", "011110", "000000"});
    const Map before = map;
    history.BeginStep();
    history.SetTile(map, 2, 2, 0, 4);  // inside the ring, outside the fill
    history.SetTile(map, 0, 0, 0, 5);  // a corner of the region, changed first
    FillRegion(map, 0, 1, 0, 8, &history);
    history.SetTile(map, 5, 4, 0, 6);  // a filled cell changed again
    history.SetTile(map, 0, 0, 0, 9);
    history.EndStep();
    EXPECT_EQ(Picture(map, 0), (std::vector<std::string>{"988888", "811118", "814018", "811118", "888886"}));
    ExpectOneStepFrom(before);
}

class ReplaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Resize(4, 3));
        ASSERT_TRUE(map.AddLayer());
        Draw(map, 0, {"1231", "0011", "2222"});
        Draw(map, 1, {"1000", "0100", "0001"});
        before = map;
    }
    Map map;
    Map before;
    EditHistory history;
};

TEST_F(ReplaceTest, OnOneLayerOrOnAll) {
    ReplaceResult r = ReplaceTiles(map, 0, 1, 5, 10, &history);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.replaced, 4);
    EXPECT_EQ(r.message, "Replaced 4 tiles.");
    EXPECT_EQ(Picture(map, 0), (std::vector<std::string>{"5235", "0055", "2222"}));
    EXPECT_EQ(Picture(map, 1), (std::vector<std::string>{"1000", "0100", "0001"}));
    ASSERT_EQ(history.StepCount(), 1u);
    std::vector<bool> visible;
    ASSERT_TRUE(history.Undo(map, visible));
    ExpectSameMap(map, before);
    history.Clear();

    r = ReplaceTiles(map, kReplaceAllLayers, 1, 9, 10, &history);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.replaced, 7);
    EXPECT_EQ(Picture(map, 0), (std::vector<std::string>{"9239", "0099", "2222"}));
    EXPECT_EQ(Picture(map, 1), (std::vector<std::string>{"9000", "0900", "0009"}));
    const Map after = map;
    ASSERT_EQ(history.StepCount(), 1u);
    ASSERT_TRUE(history.Undo(map, visible));
    ExpectSameMap(map, before);
    ASSERT_TRUE(history.Redo(map, visible));
    ExpectSameMap(map, after);
}

// Refusals and "none found" change nothing and record no step.
TEST_F(ReplaceTest, RefusedOrNoneFound) {
    struct Case {
        const char* what;
        int layer;
        uint32_t from, to;
        int tiles;
        bool ok;
        const char* message;
    } cases[] = {
        {"tile beyond the tileset", 0, 1, 10, 10, false, "There is no tile 10: the tileset's tiles are 0 to 9."},
        {"first tile beyond", 0, 12, 1, 10, false, "There is no tile 12: the tileset's tiles are 0 to 9."},
        {"empty tileset", 0, 0, 1, 0, false, "There is no tile 0: the tileset holds no tiles."},
        {"none on the layer", 1, 3, 4, 10, true, "No tile 3 was found on this layer."},
        {"none on any layer", kReplaceAllLayers, 8, 4, 10, true, "No tile 8 was found on any layer."},
        {"no tile layer", EDIT_ZONES, 1, 2, 10, false, "Tiles are replaced on a tile layer: choose one first."},
        {"same tile", 0, 2, 2, 10, false, "Tile 2 would be replaced with itself: nothing to do."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplaceResult r = ReplaceTiles(map, c.layer, c.from, c.to, c.tiles, &history);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.replaced, 0);
        EXPECT_EQ(r.message, c.message);
        ExpectSameMap(map, before);
        EXPECT_EQ(history.StepCount(), 0u);
    }
    EXPECT_EQ(ReplaceTiles(map, 1, 0, 1, 10, &history).replaced, 9);
    ReplaceTiles(map, 1, 1, 0, 10, &history);
    EXPECT_EQ(ReplaceTiles(map, 0, 3, 4, 10, &history).message, "Replaced 1 tile.");
}

}  // namespace

namespace {

// The dragged rectangle's outline as the view's painter draws it: a white
// ring on the edge cells' outer pixels, a black one inside, at the zoom,
// through the edited layer's parallax; gone once the drag ends.
TEST_F(MapToolsTest, TheDraggedRectangleIsOutlinedOverTheRenderedBlock) {
    BlockPainter painter(MapViewLogic::RenderCallback, &view);
    view.renderer.painter = &painter;
    view.tool = MapTool::Rectangle;
    // Grey tiles under the outline, so both rings stand out.
    std::fill(vsp.TilePixels(1), vsp.TilePixels(1) + 16 * 16 * 4, uint8_t{0x80});
    view.RefreshTileImages(-1);
    Draw(map, 0, {"111111", "111111", "111111", "111111", "111111"});
    struct Case {
        const char* what;
        int zoom;
        int multX;        // layer 0's horizontal parallax, over 2
        int scrollX;
        int left, top, right, bottom;  // the ring's outer pixels, inclusive
    } cases[] = {
        // Cells (1, 1) to (3, 2): pixels 16..63 x 16..47.
        {"plain", 1, 2, 0, 16, 16, 63, 47},
        {"zoom 2", 2, 2, 0, 32, 32, 127, 95},
        // Layer scrolled at half speed: 20 view pixels scroll it by 10.
        {"parallax", 1, 1, 20, 6, 16, 53, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerInfo info;
        info.multX = c.multX;
        info.divX = 2;
        map.SetLayerInfo(info, 0);
        view.state.zoom = c.zoom;
        view.state.scrollX = c.scrollX;
        // Press and move where the layer's cells (1, 1) and (3, 2) are shown.
        const int shift = c.scrollX * c.multX / 2;
        held |= POINTER_LEFT;
        view.OnButton(POINTER_LEFT, true);
        view.OnPointer(16 + 8 - shift, 24, held);
        view.OnPointer(3 * 16 + 8 - shift, 2 * 16 + 8, held);
        painter.PaintBlock(0, 0);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const bool outer = inside && (x == c.left || x == c.right || y == c.top || y == c.bottom);
                const bool inner = inside && !outer &&
                                   (x == c.left + 1 || x == c.right - 1 || y == c.top + 1 || y == c.bottom - 1);
                const uint32_t p = painter.Pixel(x, y);
                if (outer) ASSERT_EQ(p, MapRenderer::kWhite) << x << "," << y;
                else if (inner) ASSERT_EQ(p, MapRenderer::kBlack) << x << "," << y;
                else ASSERT_NE(p, MapRenderer::kWhite) << x << "," << y;
            }
        view.CancelRectangle();
        painter.PaintBlock(0, 0);
        for (int x = 0; x < 128; ++x) ASSERT_NE(painter.Pixel(x, c.top), MapRenderer::kWhite) << x;
        held &= ~POINTER_LEFT;
        view.OnButton(POINTER_LEFT, false);
        view.OnPointer(0, 0, held);
    }
    view.renderer.painter = nullptr;
}

}  // namespace
