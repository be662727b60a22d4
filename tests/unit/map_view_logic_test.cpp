// The map view's window-free behaviour: scrolling limits, edit modes and
// visibility, wheel steps, view pixels to tiles, the pointer handler.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/map.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

// Keeps the two notifications the tests check: a count of toolbar updates, and the status
// positions in call order, so a test can compare a whole sequence. The entity callbacks are inert,
// and AskNewEntity answers No.
struct FakeOwner : MapViewOwner {
    int toolbarUpdates = 0;
    std::vector<std::pair<int, int>> statusUpdates;
    void UpdateToolbar() override { ++toolbarUpdates; }
    void UpdateStatus(int x, int y) override { statusUpdates.emplace_back(x, y); }
    bool AskNewEntity() override { return false; }
    void EditEntity(int) override {}
    void Tell(const char*) override {}
};

// Counts whole-view repaints (PaintAll asks the sink for the client size once).
struct CountingSink : BlockSink {
    int paints = 0;
    void ShowBlock(const uint32_t*, int, int) override {}
    // The 100 x 100 given here is independent of view.clientWidth and view.clientHeight, which the
    // scrolling tests set themselves.
    void GetClientSize(int& w, int& h) override {
        ++paints;
        w = h = 100;
    }
};

// Dropping '\r' lets the expected strings end in a plain "\n" whichever line ending the log was
// written with. The relative name resolves against the directory SetUp made current.
std::string ReadLog() {
    std::vector<uint8_t> b = ReadBytes("gridlark.log");
    std::string out;
    for (uint8_t c : b)
        if (c != '\r') out += static_cast<char>(c);
    return out;
}

class MapViewLogicTest : public testing::Test {
protected:
    void SetUp() override {
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        // The directory has to change first, because the log is opened by a relative name and must
        // land in this test's own directory. The fresh LogState keeps an earlier test's logging
        // out of this one.
        logState = LogState();
        OpenLog("gridlark.log");
        // The view and the painter point at each other. The painter got &view.renderer when it was
        // constructed, but the view is built before the painter, so the way back can only be set
        // here.
        view.renderer.painter = &painter;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the log state is replaced
        // and the old directory is current again by the time `dir` goes away.
        logState = LogState();
        std::filesystem::current_path(saved);
    }

    // Members are constructed in this order, and it matters: the view is handed owner, map and
    // vsp, and the painter takes the addresses of view.renderer and the sink. Keep each one below
    // what it uses.
    TempDir dir;
    std::filesystem::path saved;
    FakeOwner owner;
    Map map;
    Vsp vsp;
    MapViewLogic view{owner, map, vsp};
    CountingSink sink;
    BlockPainter painter{MapRenderer::RenderCallback, &view.renderer, &sink};
};

TEST_F(MapViewLogicTest, ScrollIsClampedToTheMapInPixels) {
    // As constructed, the map and tileset give a limit of 1600 on both axes. Each axis is clamped
    // by itself: INT_MIN across becomes 0 while INT_MAX down becomes 1600 in the same call.
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {
        {-5, 10, 0, 10},
        {5000, 5000, 1600, 1600},
        {1600, 0, 1600, 0},
        {INT_MIN, INT_MAX, 0, 1600},
        {3, -1, 3, 0},
    };
    for (const Case& c : cases) {
        view.SetScroll(c.x, c.y);
        EXPECT_EQ(view.state.scrollX, c.wantX) << c.x;
        EXPECT_EQ(view.state.scrollY, c.wantY) << c.y;
    }
}

TEST_F(MapViewLogicTest, ScrollLimitFollowsTileSizeAndDoesNotWrapOnHugeMaps) {
    // Width and height differ so that swapped axes would show: 10 tiles of 32 pixels make 320, and
    // 3 tiles of 8 make 24.
    vsp.Create(32, 8);
    ASSERT_TRUE(map.Resize(10, 3));
    EXPECT_EQ(view.MaxScrollX(), 320);
    EXPECT_EQ(view.MaxScrollY(), 24);
    // 1024-pixel tiles on a map 2^22 tiles wide: 2^32 pixels.
    vsp.Create(1024, 16);
    // 2^32 does not fit in 32 bits and would wrap to 0, which would pin the view to the left edge.
    // The limit has to stop at INT_MAX instead. A height of one tile keeps the number of cells
    // down.
    ASSERT_TRUE(map.Resize(1 << 22, 1));
    EXPECT_EQ(view.MaxScrollX(), INT_MAX);
    view.SetScroll(INT_MAX, 0);
    EXPECT_EQ(view.state.scrollX, INT_MAX);
}

// The view scrolls no further than the map's far edges at its own, so a map
// smaller than the view (at any zoom: the client size is in map pixels)
// is drawn from its top left.
TEST_F(MapViewLogicTest, ScrollStopsWhereTheMapsEdgeMeetsTheViewsEdge) {
    vsp.Create(16, 16);
    // The limit is map pixels minus client pixels, and never below 0. For 100 tiles of 16 pixels
    // that is 1600 - 268 = 1332 across and 1600 - 150 = 1450 down; for 8 x 6 tiles it is 128 - 100
    // = 28 and 96 - 90 = 6.
    struct Case {
        int mapWidth, mapHeight, clientWidth, clientHeight;
        int maxX, maxY;
    } cases[] = {
        {8, 6, 500, 300, 0, 0},         // 128 x 96 pixels
        {8, 6, 128, 96, 0, 0},          // exactly the view
        {8, 6, 100, 90, 28, 6},         // a little larger
        {100, 100, 268, 150, 1332, 1450},
        {100, 100, 0, 0, 1600, 1600},   // no client area yet: the whole map
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(map.Resize(c.mapWidth, c.mapHeight));
        view.clientWidth = c.clientWidth;
        view.clientHeight = c.clientHeight;
        SCOPED_TRACE(testing::Message() << c.mapWidth << "x" << c.mapHeight << " in " << c.clientWidth << "x"
                                        << c.clientHeight);
        EXPECT_EQ(view.MaxScrollX(), c.maxX);
        EXPECT_EQ(view.MaxScrollY(), c.maxY);
        // Both values lie beyond the limit in each case, so the scroll must end exactly on it, and
        // a request for End must name the same position.
        view.SetScroll(INT_MAX, 5000);
        EXPECT_EQ(view.state.scrollX, c.maxX);
        EXPECT_EQ(view.state.scrollY, c.maxY);
        EXPECT_EQ(view.ScrollTarget(ScrollRequest::End, true, 0), c.maxX);
    }
}

TEST_F(MapViewLogicTest, ScrollRequestsMoveByPixelsPagesOrToTheEnds) {
    view.clientWidth = 300;
    view.clientHeight = 200;
    view.SetScroll(100, 50);
    // ScrollTarget gives the raw target and leaves clamping to SetScroll: a page back from 100 in
    // a 300-pixel view is -200. The thumb position 70000 does not fit in 16 bits and must come
    // through whole.
    struct Case {
        ScrollRequest request;
        bool horizontal;
        int thumb;
        int want;
    } cases[] = {
        {ScrollRequest::LineForward, true, 0, 101},
        {ScrollRequest::LineBack, true, 0, 99},
        {ScrollRequest::PageForward, true, 0, 400},
        {ScrollRequest::PageBack, true, 0, -200},
        {ScrollRequest::Thumb, true, 70000, 70000},
        {ScrollRequest::Start, true, 0, 0},
        {ScrollRequest::End, true, 0, 1300},  // the map's right edge at the view's
        {ScrollRequest::LineForward, false, 0, 51},
        {ScrollRequest::PageForward, false, 0, 250},
        {ScrollRequest::PageBack, false, 0, -150},
        {ScrollRequest::End, false, 0, 1400},
    };
    // The scroll stays at (100, 50) throughout, because ScrollTarget computes a position without
    // moving the view. The cases therefore do not depend on their order.
    for (const Case& c : cases)
        EXPECT_EQ(view.ScrollTarget(c.request, c.horizontal, c.thumb), c.want)
            << static_cast<int>(c.request) << (c.horizontal ? " h" : " v");
}

TEST_F(MapViewLogicTest, SetActiveLayerShowsWhatIsEditedAndHidesTheOtherOverlays) {
    // The overlays of the other modes are switched on first, so that the checks below prove they
    // were switched off.
    view.state.showObstructions = view.state.showEntities = true;
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ZONES));
    EXPECT_EQ(view.activeLayer, EDIT_ZONES);
    EXPECT_TRUE(view.state.showZones);
    EXPECT_FALSE(view.state.showObstructions);
    EXPECT_FALSE(view.state.showEntities);
    EXPECT_EQ(owner.toolbarUpdates, 1);
    EXPECT_EQ(sink.paints, 1);

    ASSERT_TRUE(map.AddLayer());
    // Layer 1 starts hidden, so only SetActiveLayer can have made it visible. Layer 0 is shown and
    // must stay so: unlike overlays, tile layers do not exclude each other.
    view.state.layerVisible[0] = true;
    view.state.layerVisible[1] = false;
    ASSERT_TRUE(view.SetActiveLayer(1));
    EXPECT_EQ(view.activeLayer, 1);
    EXPECT_TRUE(view.state.layerVisible[1]);
    EXPECT_TRUE(view.state.layerVisible[0]);  // layers stay as they were
    EXPECT_FALSE(view.state.showZones);

    struct Case {
        int mode;
        bool obstructions, zones, entities;
    } modes[] = {
        {EDIT_OBSTRUCTIONS, true, false, false},
        {EDIT_ENTITIES, false, false, true},
        {EDIT_ZONES, false, true, false},
    };
    // Each mode follows a different one, so every round has to switch off the overlay that the
    // round before it left on.
    for (const Case& c : modes) {
        ASSERT_TRUE(view.SetActiveLayer(c.mode));
        EXPECT_EQ(view.state.showObstructions, c.obstructions) << c.mode;
        EXPECT_EQ(view.state.showZones, c.zones) << c.mode;
        EXPECT_EQ(view.state.showEntities, c.entities) << c.mode;
    }
}

TEST_F(MapViewLogicTest, SetActiveLayerOutOfRangeLogsAndKeepsTheModeWithOverlaysOff) {
    ASSERT_TRUE(map.AddLayer());  // two layers
    ASSERT_TRUE(view.SetActiveLayer(EDIT_OBSTRUCTIONS));
    view.state.showZones = view.state.showEntities = true;
    // The setup above has already caused updates and repaints, so the refused calls are measured
    // against these counts rather than against 0.
    const int toolbar = owner.toolbarUpdates, paints = sink.paints;
    // With two layers, 2 is the first index past the end. A refused call is not without effect: it
    // still hides the overlays, so obstruction mode stays active with its own overlay off.
    for (int bad : {7, 2, -1, -997, -1001, INT_MIN}) {
        EXPECT_FALSE(view.SetActiveLayer(bad)) << bad;
        EXPECT_EQ(view.activeLayer, EDIT_OBSTRUCTIONS);
        EXPECT_FALSE(view.state.showObstructions);
        EXPECT_FALSE(view.state.showZones);
        EXPECT_FALSE(view.state.showEntities);
    }
    EXPECT_EQ(owner.toolbarUpdates, toolbar);
    EXPECT_EQ(sink.paints, paints);
    std::string log = ReadLog();
    size_t lines = 0;
    // Searching again from one past the last match finds the next one. The total must be six, one
    // line for each refused index.
    for (size_t at = 0; (at = log.find("SetActiveLayer: layer index out of bounds!!!\n", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 6u);
}

TEST_F(MapViewLogicTest, FlipLayerTogglesOneSwitchAndTwiceRestoresIt) {
    ASSERT_TRUE(map.AddLayer());
    // Each case pairs an index with a function that reads the one switch it should toggle, so
    // overlays and tile layers go through the same checks.
    struct Case {
        int index;
        bool (*shown)(const MapViewState&);
    } cases[] = {
        {EDIT_OBSTRUCTIONS, [](const MapViewState& s) { return s.showObstructions; }},
        {EDIT_ZONES, [](const MapViewState& s) { return s.showZones; }},
        {EDIT_ENTITIES, [](const MapViewState& s) { return s.showEntities; }},
        {0, [](const MapViewState& s) { return s.LayerVisible(0); }},
        {1, [](const MapViewState& s) { return s.LayerVisible(1); }},
    };
    for (const Case& c : cases) {
        // A full copy of the state lets the second flip be checked against the other switches too,
        // not just the flipped one.
        const MapViewState before = view.state;
        const bool was = c.shown(view.state);
        const int toolbar = owner.toolbarUpdates, paints = sink.paints;
        ASSERT_TRUE(view.FlipLayer(c.index));
        EXPECT_NE(c.shown(view.state), was) << c.index;
        EXPECT_EQ(owner.toolbarUpdates, toolbar + 1);
        EXPECT_EQ(sink.paints, paints + 1);
        ASSERT_TRUE(view.FlipLayer(c.index));
        EXPECT_EQ(view.state.showObstructions, before.showObstructions);
        EXPECT_EQ(view.state.showZones, before.showZones);
        EXPECT_EQ(view.state.showEntities, before.showEntities);
        EXPECT_EQ(view.state.layerVisible, before.layerVisible);
    }
    // The mode is not touched, even when its layer is hidden.
    EXPECT_EQ(view.activeLayer, 0);
}

TEST_F(MapViewLogicTest, FlipLayerOutOfRangeLogsAndChangesNothing) {
    const MapViewState before = view.state;
    EXPECT_FALSE(view.FlipLayer(1));  // one layer only
    EXPECT_FALSE(view.FlipLayer(-5));
    EXPECT_EQ(view.state.layerVisible, before.layerVisible);
    EXPECT_EQ(owner.toolbarUpdates, 0);
    EXPECT_EQ(sink.paints, 0);
    // Comparing the entire log also proves that nothing else was written.
    EXPECT_EQ(ReadLog(), "FlipLayer: layer index out of bounds!!!\nFlipLayer: layer index out of bounds!!!\n");
}

TEST_F(MapViewLogicTest, LayersBeyondTheVisibilityListGrowIt) {
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(map.AddLayer());  // 12 layers, 10 flags
    // Index 11 lies outside the ten flags, so the list has to grow before the layer can be shown.
    // The flag for layer 10 created on the way starts off, which is why a single flip below makes
    // it visible.
    ASSERT_TRUE(view.SetActiveLayer(11));
    EXPECT_TRUE(view.state.LayerVisible(11));
    ASSERT_TRUE(view.FlipLayer(10));
    EXPECT_TRUE(view.state.LayerVisible(10));
}

TEST_F(MapViewLogicTest, ZoneStepsReachOnePastTheLastRecordAndStopAtZero) {
    Zone z;
    for (const char* name : {"a", "b", "c"}) {
        z.name = name;
        // Writing at index ZoneCount() appends, so the names land in records 0, 1 and 2.
        map.SetZoneInfo(z, map.ZoneCount());
    }
    ASSERT_EQ(map.ZoneCount(), 3);
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ZONES));
    std::vector<int> seen;
    // Four steps reach the upper stop, ZoneCount() + 1, and two more must not pass it. currentZone
    // can thus hold a number that has no record. The six steps back likewise overshoot 0 by two.
    for (int i = 0; i < 6; ++i) {
        view.StepForward();
        seen.push_back(view.currentZone);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4, 4}));
    for (int i = 0; i < 6; ++i) view.StepBack();
    EXPECT_EQ(view.currentZone, 0);
    EXPECT_EQ(view.leftTile, 0);  // zone mode leaves the tile alone
}

TEST_F(MapViewLogicTest, TileStepsWrapAroundTheTileset) {
    vsp.Create(16, 16);
    while (vsp.TileCount() > 5) vsp.DeleteTile(0);
    // Five tiles leave 0 to 4 as valid numbers. A number outside that range is brought into it as
    // well: -3 + 1 = -2 wraps to 3. INT_MAX is 2 modulo 5, so its successor is 3, but adding 1 to
    // it directly would overflow an int.
    struct Case {
        int from;
        bool forward;
        int want;
    } cases[] = {
        {4, true, 0}, {0, false, 4}, {2, true, 3}, {3, false, 2}, {-3, true, 3}, {INT_MAX, true, 3},
    };
    for (const Case& c : cases) {
        view.leftTile = c.from;
        if (c.forward) view.StepForward();
        else view.StepBack();
        EXPECT_EQ(view.leftTile, c.want) << c.from << (c.forward ? " +" : " -");
    }
    EXPECT_EQ(view.currentZone, 0);
}

TEST_F(MapViewLogicTest, TileStepsWithoutTilesStayAtZero) {
    while (vsp.TileCount() > 0) vsp.DeleteTile(0);
    // With no tiles there is nothing to wrap around, and a remainder by a count of 0 would be
    // undefined, so the empty tileset needs its own path.
    view.StepForward();
    EXPECT_EQ(view.leftTile, 0);
    view.StepBack();
    EXPECT_EQ(view.leftTile, 0);
}

TEST_F(MapViewLogicTest, WheelStepsOncePerTurnOfAtLeastOneNotchAndAlwaysRefreshesTheStatus) {
    // One notch is 120. A larger turn such as 360 still moves a single tile, and 119 moves none.
    struct Case {
        int delta;
        int want;
    } cases[] = {{120, 1}, {360, 1}, {119, 0}, {-119, 0}, {-120, -1}, {-600, -1}};
    for (const Case& c : cases) {
        view.leftTile = 10;
        owner.statusUpdates.clear();
        // Set beforehand so that the check below shows the wheel event cleared it, including when
        // the turn was too small to step.
        view.leftDown = true;
        view.OnWheel(c.delta, 33, 44);
        EXPECT_EQ(view.leftTile, 10 + c.want) << c.delta;
        ASSERT_EQ(owner.statusUpdates.size(), 1u);
        EXPECT_EQ(owner.statusUpdates[0], std::make_pair(33, 44));
        EXPECT_FALSE(view.leftDown);  // the wheel reports no button held
    }
}

TEST_F(MapViewLogicTest, ScreenToTileUsesTheLayersParallaxOrTheMapGrid) {
    // Layer 0 moves at half the scroll across and three times the scroll down: scrollX 64 counts
    // as 32, and scrollY 10 as 30. Layer -1, the zone mode and a missing layer take the scroll
    // unchanged.
    LayerInfo half;
    half.multX = 1;
    half.divX = 2;
    half.multY = 3;
    half.divY = 1;
    map.SetLayerInfo(half, 0);
    struct Case {
        int scrollX, scrollY, x, y, layer, wantX, wantY;
    } cases[] = {
        {0, 0, 40, 8, -1, 2, 0},
        {64, 0, 40, 0, 0, 4, 0},         // (32 + 40) / 16
        {64, 0, 40, 0, -1, 6, 0},        // (64 + 40) / 16
        {64, 0, 40, 0, EDIT_ZONES, 6, 0},
        {0, 10, 0, 5, 0, 0, 2},          // (30 + 5) / 16
        {0, 0, -5, -20, -1, 0, -1},      // truncation toward zero
        {0, 0, 15, 15, 1, 0, 0},         // no layer 1: the map grid
    };
    for (const Case& c : cases) {
        view.state.scrollX = c.scrollX;
        view.state.scrollY = c.scrollY;
        // ScreenToTile replaces its arguments with the tile position, so it works on copies and
        // leaves the case intact for the failure message.
        int x = c.x, y = c.y;
        view.ScreenToTile(x, y, c.layer);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y << " layer " << c.layer;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y << " layer " << c.layer;
    }
}

TEST_F(MapViewLogicTest, ScreenToTileFollowsTheTileSize) {
    vsp.Create(32, 8);
    // The same pixel gives different tiles on the two axes: 70 / 32 is 2 and 70 / 8 is 8, with
    // remainders dropped.
    int x = 70, y = 70;
    view.ScreenToTile(x, y, -1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 8);
}

TEST_F(MapViewLogicTest, PointerClearsReleasedButtonsAndNotifiesTheOwner) {
    view.leftDown = view.rightDown = view.middleDown = true;
    view.OnPointer(5, 6, POINTER_LEFT | POINTER_SHIFT);
    EXPECT_TRUE(view.leftDown);
    EXPECT_FALSE(view.rightDown);
    EXPECT_FALSE(view.middleDown);
    // leftDown is still set from the first event, so this second one covers the opposite case:
    // left is released while the other two stay held.
    view.rightDown = view.middleDown = true;
    view.OnPointer(7, 8, POINTER_RIGHT | POINTER_MIDDLE);
    EXPECT_FALSE(view.leftDown);
    EXPECT_TRUE(view.rightDown);
    EXPECT_TRUE(view.middleDown);
    // Flags are set only by button-down messages, never from the buttons.
    view.rightDown = false;
    view.OnPointer(9, 9, POINTER_RIGHT);
    EXPECT_FALSE(view.rightDown);
    EXPECT_EQ(owner.statusUpdates, (std::vector<std::pair<int, int>>{{5, 6}, {7, 8}, {9, 9}}));
}

}  // namespace

// Zooming keeps the map pixel at the centre of the view where it is, as
// far as the map's top-left corner allows.
TEST_F(MapViewLogicTest, ZoomKeepsTheCentreOfTheView) {
    // The new scroll is the centre pixel minus half the view at the new zoom. From 1 to 2 the
    // centre is 100 + 200 = 300, and 300 - 200 / 2 = 200. From 1 to 4 the height gives 150 - 150 /
    // 4 = 113, as the division drops the half.
    struct Case {
        int from, to, scrollX, scrollY, width, height;
        bool changes;
        int wantX, wantY;
    } cases[] = {
        // 400 x 300 screen pixels: the centre is 200, 150 screen pixels in.
        {1, 2, 100, 50, 400, 300, true, 200, 125},   // centre (300, 200) stays
        {2, 1, 200, 125, 400, 300, true, 100, 50},   // and back
        {1, 4, 0, 0, 400, 300, true, 150, 113},      // centre (200, 150)
        {4, 1, 10, 10, 400, 300, true, 0, 0},        // would be negative: the top left
        {2, 2, 33, 44, 400, 300, false, -1, -1},     // no change
        {1, 9, 0, 0, 400, 300, true, 150, 113},      // beyond the largest zoom: 4
        {3, 0, 100, 100, 300, 300, true, 0, 0},      // below 1: 1; centre (150, 150)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        view.state.zoom = c.from;
        view.state.scrollX = c.scrollX;
        view.state.scrollY = c.scrollY;
        // SetZoom hands the new scroll position back through x and y. The -1 values show that it
        // leaves them untouched when the zoom does not change.
        int x = -1, y = -1;
        EXPECT_EQ(view.SetZoom(c.to, c.width, c.height, x, y), c.changes);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(view.state.zoom, c.changes ? std::clamp(c.to, 1, MapViewState::kMaxZoom) : c.from);
    }
}

// After an undo took layers away, the tools edit a layer that exists; an
// overlay mode or a layer still there stays.
TEST_F(MapViewLogicTest, AnEditedLayerThatIsGoneGivesWayToLayerZero) {
    ASSERT_TRUE(map.Resize(10, 10));
    while (map.LayerCount() < 2) ASSERT_TRUE(map.AddLayer());
    // The view works on the fixture's `map` object itself, so assigning one of these copies to it
    // swaps the contents under the view, as an undo does.
    const Map twoLayers = map;
    ASSERT_TRUE(map.AddLayer());
    const Map threeLayers = map;
    // Layer 1 is in both maps, layer 2 only in the larger one, and zone mode is no layer at all,
    // so only 2 has to fall back to 0.
    for (int mode : std::initializer_list<int>{1, 2, EDIT_ZONES}) {
        map = threeLayers;
        ASSERT_TRUE(view.SetActiveLayer(mode));
        map = twoLayers;  // as an undo of the third layer's adding leaves it
        // The assignment does not tell the view that a layer is gone. Until this call, activeLayer
        // may still name it.
        view.KeepActiveLayerInMap();
        EXPECT_EQ(view.activeLayer, mode == 2 ? 0 : mode) << mode;
    }
}
