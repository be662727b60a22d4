// Status bar texts and toolbar button states for the map view's modes.
#include <gtest/gtest.h>

#include <string>

#include "app/status_text.h"
#include "app/toolbar_state.h"
#include "core/map.h"
#include "mapview/map_view_logic.h"
#include "res/resource.h"
#include "tileset/vsp.h"

namespace {

// A do-nothing owner: the tests read the view's state directly, so no callback has to report
// anything, and AskNewEntity answers false.
struct QuietOwner : MapViewOwner {
    void UpdateToolbar() override {}
    void UpdateStatus(int, int) override {}
    bool AskNewEntity() override { return false; }
    void EditEntity(int) override {}
    void Tell(const char*) override {}
};

// One cell is marked, (3,2), with tile 42 and zone 1. View pixel (50, 40) falls in it at 16 pixels
// a tile: 50 / 16 = 3 and 40 / 16 = 2.
class StatusTest : public testing::Test {
protected:
    void SetUp() override {
        Zone z;
        z.name = "Start";
        map.SetZoneInfo(z, 0);
        z.name = "Lava";
        map.SetZoneInfo(z, 1);
        map.SetZone(3, 2, 1);
        map.SetTile(3, 2, 0, 42);
        const int e = map.AddEntity(100, 40);
        Entity ent;
        // The entity is read into a local, renamed and written back; without SetEntity the map
        // would not get the name.
        map.GetEntity(ent, e);
        ent.name = "Guard";
        map.SetEntity(ent, e);
    }
    // Returning std::string makes EXPECT_EQ compare characters, not addresses.
    std::string Part(const StatusText& s, int i) { return s.part[i].text; }

    QuietOwner owner;
    Map map;
    Vsp vsp;
    // Must stay below owner, map and vsp: members are built in declaration order, and the view is
    // built from those three. It sees later changes to the map, which the tests rely on when they
    // add layers after SetUp.
    MapViewLogic view{owner, map, vsp};
};

TEST_F(StatusTest, TileLayerShowsTilesAndTheTileUnderThePointerOnTheMapGrid) {
    view.leftTile = 7;
    view.rightTile = 9;
    StatusText s = MakeStatusText(view, 50, 40);
    EXPECT_EQ(Part(s, 0), "(3,2)");
    EXPECT_EQ(Part(s, 1), "Left tile: 7  Right tile: 9");
    EXPECT_EQ(Part(s, 2), "Tile under cursor: 42");

    // The active layer's parallax is not applied; the scroll position is.
    LayerInfo half;
    // If this divisor were applied, the scroll of 32 would count as 16, and 16 + 18 = 34 would
    // give column 2. The expected column 3 comes from the full scroll: 32 + 18 = 50.
    half.divX = 2;
    map.SetLayerInfo(half, 0);
    view.state.scrollX = 32;
    s = MakeStatusText(view, 18, 40);
    EXPECT_EQ(Part(s, 0), "(3,2)");
    EXPECT_EQ(Part(s, 2), "Tile under cursor: 42");
}

TEST_F(StatusTest, OutsideTheMapTheTileUnderThePointerIsZero) {
    // 1600 + 20 = 1620, and 1620 / 16 gives column 101. The position is shown as computed, not
    // clamped to the map; only the tile number falls back to 0.
    view.state.scrollX = 1600;
    StatusText s = MakeStatusText(view, 20, 0);
    EXPECT_EQ(Part(s, 0), "(101,0)");
    EXPECT_EQ(Part(s, 2), "Tile under cursor: 0");
}

TEST_F(StatusTest, ZoneModeNamesTheZoneUnderThePointerAndTheCurrentZone) {
    view.activeLayer = EDIT_ZONES;
    // Differs from zone 1 under the pointer, so swapping the two parts would fail the test.
    view.currentZone = 0;
    StatusText s = MakeStatusText(view, 50, 40);
    EXPECT_EQ(Part(s, 1), "Zone under cursor #1: Lava");
    EXPECT_EQ(Part(s, 2), "#0: Start");
    // A zone number without a record shows an empty name.
    view.currentZone = 5;
    // Only cell (3,2) was given a zone in SetUp, so the top left cell still reports zone 0.
    s = MakeStatusText(view, 0, 0);
    EXPECT_EQ(Part(s, 1), "Zone under cursor #0: Start");
    EXPECT_EQ(Part(s, 2), "#5: ");
}

TEST_F(StatusTest, ObstructionModeHasAFixedText) {
    view.activeLayer = EDIT_OBSTRUCTIONS;
    StatusText s = MakeStatusText(view, 50, 40);
    EXPECT_EQ(Part(s, 0), "(3,2)");
    EXPECT_EQ(Part(s, 1), "Obstruction layer");
    EXPECT_EQ(Part(s, 2), "");
}

// Unlike the tile modes, part 0 shows the pointer in view pixels, while the search adds the scroll
// position first. The entity sits at (100, 40), so map pixel (104, 44) is a hit 4 pixels inside
// it.
TEST_F(StatusTest, EntityModeFindsTheEntityOnTheScrolledMapAndShowsViewPixels) {
    view.activeLayer = EDIT_ENTITIES;
    StatusText s = MakeStatusText(view, 104, 44);
    EXPECT_EQ(Part(s, 0), "(104,44)");
    EXPECT_EQ(Part(s, 1), "Entity #0: Guard");
    EXPECT_EQ(Part(s, 2), "");
    // Scrolled by (96, 32): view pixel (8, 10) is map pixel (104, 42).
    view.state.scrollX = 96;
    view.state.scrollY = 32;
    s = MakeStatusText(view, 8, 10);
    EXPECT_EQ(Part(s, 1), "Entity #0: Guard");
    // With the scroll this is map pixel (200, 76), well away from the entity.
    s = MakeStatusText(view, 104, 44);  // the unscrolled spot is empty ground now
    EXPECT_EQ(Part(s, 1), "");
    EXPECT_EQ(Part(s, 2), "");
}

struct Expected {
    bool enabled, pressed;
    int image;
};

// Checks all layer buttons in toolbar order: six map layers, then obstructions, zones and
// entities. The table in each test follows that order.
void ExpectButtons(const MapViewLogic& view, const Expected (&want)[kToolbarLayerButtons]) {
    auto got = ToolbarLayerStates(view);
    for (int i = 0; i < kToolbarLayerButtons; ++i) {
        // Relies on consecutive command ids within each group: button 7 must be
        // ID_LAYERVIEW_OBSTRUCTIONS + 1.
        EXPECT_EQ(got[i].command, i < 6 ? ID_LAYERVIEW_LAYER1 + i : ID_LAYERVIEW_OBSTRUCTIONS + (i - 6)) << i;
        EXPECT_EQ(got[i].enabled, want[i].enabled) << "button " << i;
        EXPECT_EQ(got[i].pressed, want[i].pressed) << "button " << i;
        EXPECT_EQ(got[i].image, want[i].image) << "button " << i;
    }
}

TEST_F(StatusTest, ToolbarWithTwoLayersDisablesTheOthersAndPressesTheVisibleOnes) {
    ASSERT_TRUE(map.AddLayer());
    // Ten flags for two layers: the disabled buttons must follow from the map's layer count, not
    // from the length of this list.
    view.state.layerVisible.assign(10, false);
    view.state.layerVisible[1] = true;
    view.state.showEntities = true;
    // Layer 0 is active but hidden, so it has the active picture 12 without being pressed. Layer 1
    // is visible but not active: pressed, with the plain picture 4. Pressed and picture are
    // independent, and -1 stands for a missing layer's picture.
    ExpectButtons(view, {{true, false, 12},
                         {true, true, 4},
                         {false, false, -1},
                         {false, false, -1},
                         {false, false, -1},
                         {false, false, -1},
                         {true, false, 9},
                         {true, false, 10},
                         {true, true, 11}});
}

TEST_F(StatusTest, ToolbarInZoneModeTurnsZRedAndEveryLayerGrey) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(map.AddLayer());  // 7 layers: six buttons
    view.state.layerVisible.assign(10, true);
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ZONES));
    // No map layer is active now, so button i shows the plain picture 3 + i. The active picture is
    // 9 higher than the plain one: zones go from 10 to 19.
    ExpectButtons(view, {{true, true, 3},
                         {true, true, 4},
                         {true, true, 5},
                         {true, true, 6},
                         {true, true, 7},
                         {true, true, 8},
                         {true, false, 9},
                         {true, true, 19},
                         {true, false, 11}});
    // The same step of 9 holds for the other buttons: obstructions 9 to 18, entities 11 to 20,
    // layer 5 from 8 to 17.
    ASSERT_TRUE(view.SetActiveLayer(EDIT_OBSTRUCTIONS));
    EXPECT_EQ(ToolbarLayerStates(view)[6].image, 18);
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ENTITIES));
    EXPECT_EQ(ToolbarLayerStates(view)[8].image, 20);
    ASSERT_TRUE(view.SetActiveLayer(5));
    EXPECT_EQ(ToolbarLayerStates(view)[5].image, 17);
}

// The tool is named in its own part in every mode, and exactly one tool
// button is pressed: the tool's.
TEST_F(StatusTest, TheToolIsNamedAndItsButtonPressed) {
    struct Case {
        MapTool tool;
        const char* text;
        int command;
    } cases[] = {
        {MapTool::Brush, "Tool: Brush", ID_TOOLS_BRUSH},
        {MapTool::Fill, "Tool: Fill", ID_TOOLS_FILL},
        {MapTool::Rectangle, "Tool: Rectangle", ID_TOOLS_RECTANGLE},
    };
    for (const Case& c : cases) {
        view.tool = c.tool;
        EXPECT_STREQ(ToolStatusText(view), c.text);
        // The int{} conversions give the list a single element type, which the range-for needs to
        // deduce it.
        for (int mode : {0, int{EDIT_OBSTRUCTIONS}, int{EDIT_ZONES}, int{EDIT_ENTITIES}}) {
            view.activeLayer = mode;
            EXPECT_EQ(Part(MakeStatusText(view, 20, 20), StatusText::kToolPart), c.text) << mode;
        }
        view.activeLayer = 0;
        // The count is needed besides the command check: with no button pressed the check inside
        // the loop would never run, and the test would pass.
        int pressed = 0;
        for (const ToolbarToolState& b : ToolbarToolStates(view)) {
            if (b.pressed) {
                ++pressed;
                EXPECT_EQ(b.command, c.command);
            }
        }
        EXPECT_EQ(pressed, 1) << c.text;
    }
    // The toolbar's tool buttons show the tool pictures.
    int found = 0;
    // Tool ids and tool pictures must run in the same order, since one offset serves both. The
    // final count of 3 catches a button missing from the table, which the loop alone would not
    // notice.
    for (const ToolbarEntry& e : kToolbar)
        if (e.command >= ID_TOOLS_BRUSH && e.command <= ID_TOOLS_RECTANGLE) {
            EXPECT_EQ(e.image, TBIMG_BRUSH + (e.command - ID_TOOLS_BRUSH));
            ++found;
        }
    EXPECT_EQ(found, 3);
}

}  // namespace
