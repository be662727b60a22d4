// The mouse tools of the map view, driven through the pointer handler as
// the window drives it: button messages, then OnPointer with the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/map.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"

namespace {

using Cell = std::pair<int, int>;

// Answers the entity tool's question from a queue and records the dialogs
// it opens; `dialog` stands for what the user does in the entity dialog.
struct ScriptedOwner : MapViewOwner {
    int statusUpdates = 0;
    std::vector<bool> answers;
    int questions = 0;
    std::vector<int> dialogs;
    std::function<void(int)> dialog;
    void UpdateToolbar() override {}
    void UpdateStatus(int, int) override { ++statusUpdates; }
    bool AskNewEntity() override {
        ++questions;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void EditEntity(int index) override {
        dialogs.push_back(index);
        if (dialog) dialog(index);
    }
    std::vector<std::string> told;
    void Tell(const char* text) override { told.push_back(text); }
};

// A 640 x 480 view that records the blocks shown.
struct RecordingSink : BlockSink {
    std::vector<Cell> shown;
    void ShowBlock(const uint32_t*, int x, int y) override { shown.emplace_back(x / 128, y / 128); }
    void GetClientSize(int& w, int& h) override {
        w = 640;
        h = 480;
    }
};

class ToolsTest : public testing::Test {
protected:
    void SetUp() override {
        vsp.Create(16, 16);
        ASSERT_TRUE(map.Resize(40, 30));
        ASSERT_TRUE(map.AddLayer());  // two layers
        view.renderer.painter = &painter;
        view.state.layerVisible.assign(2, true);
    }

    // A view pixel at the middle of cell (cx, cy) of the map's own grid.
    static int PX(int cx) { return cx * 16 + 8; }

    void Press(unsigned button, int x, int y, unsigned keys = 0) {
        held |= button;
        view.OnButton(button, true);
        view.OnPointer(x, y, held | keys);
    }
    void Move(int x, int y, unsigned keys = 0) { view.OnPointer(x, y, held | keys); }
    void Release(unsigned button, int x, int y, unsigned keys = 0) {
        held &= ~button;
        view.OnButton(button, false);
        view.OnPointer(x, y, held | keys);
    }
    void Click(unsigned button, int x, int y, unsigned keys = 0) {
        Press(button, x, y, keys);
        Release(button, x, y, keys);
    }
    // Press at cell a, one move to cell b, release there.
    void Drag(unsigned button, Cell a, Cell b, unsigned keys = 0) {
        Press(button, PX(a.first), PX(a.second), keys);
        Move(PX(b.first), PX(b.second), keys);
        Release(button, PX(b.first), PX(b.second), keys);
    }
    // Cells whose value in `mode` is not 0.
    std::set<Cell> Marked(int mode) const {
        std::set<Cell> out;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                const uint32_t v = mode == EDIT_OBSTRUCTIONS ? map.IsObstructed(x, y)
                                   : mode == EDIT_ZONES      ? map.GetZone(x, y)
                                                             : map.GetTile(x, y, mode);
                if (v) out.insert({x, y});
            }
        return out;
    }
    // A one-cell single-layer clipboard holding `tile`.
    void ClipboardHolds(uint32_t tile) {
        Map one;
        one.SetTile(0, 0, 0, tile);
        view.clipboard.CopyLayer(one, 0, 0, 1, 1, 0);
    }

    ScriptedOwner owner;
    Map map;
    Vsp vsp;
    MapViewLogic view{owner, map, vsp};
    RecordingSink sink;
    BlockPainter painter{MapRenderer::RenderCallback, &view.renderer, &sink};
    unsigned held = 0;
};

// One click in every mode with every button and key: what it changes at
// the clicked cell. Cell (2, 1) starts with tile 12 on layer 0, tile 4 on
// layer 1, an obstruction and zone 5; cell (3, 1) starts empty.
TEST_F(ToolsTest, AClickDoesWhatTheModeButtonAndKeysSay) {
    struct Want {
        uint32_t layer0, layer1;
        bool obstructed;
        uint32_t zone;
        int leftTile;
    };
    struct Case {
        const char* what;
        int mode;
        unsigned button, keys;
        int cx;
        Want want;
    } cases[] = {
        {"paint layer 0", 0, POINTER_LEFT, 0, 2, {7, 4, true, 5, 7}},
        {"paint layer 1", 1, POINTER_LEFT, 0, 2, {12, 7, true, 5, 7}},
        {"Shift picks", 0, POINTER_LEFT, POINTER_SHIFT, 2, {12, 4, true, 5, 12}},
        {"Shift picks layer 1", 1, POINTER_LEFT, POINTER_SHIFT, 2, {12, 4, true, 5, 4}},
        {"Shift+Ctrl picks", 0, POINTER_LEFT, POINTER_SHIFT | POINTER_CONTROL, 2, {12, 4, true, 5, 12}},
        {"Ctrl starts a selection", 0, POINTER_LEFT, POINTER_CONTROL, 2, {12, 4, true, 5, 7}},
        {"right pastes", 0, POINTER_RIGHT, 0, 2, {9, 4, true, 5, 7}},
        {"right ignores Shift", 1, POINTER_RIGHT, POINTER_SHIFT, 2, {12, 9, true, 5, 7}},
        {"Ctrl+right starts a selection", 0, POINTER_RIGHT, POINTER_CONTROL, 2, {12, 4, true, 5, 7}},
        {"middle does nothing", 0, POINTER_MIDDLE, 0, 2, {12, 4, true, 5, 7}},
        {"obstruct", EDIT_OBSTRUCTIONS, POINTER_LEFT, 0, 3, {0, 0, true, 0, 7}},
        {"obstruct ignores keys", EDIT_OBSTRUCTIONS, POINTER_LEFT, POINTER_CONTROL | POINTER_SHIFT, 3, {0, 0, true, 0, 7}},
        {"free", EDIT_OBSTRUCTIONS, POINTER_RIGHT, 0, 2, {12, 4, false, 5, 7}},
        {"zone", EDIT_ZONES, POINTER_LEFT, 0, 3, {0, 0, false, 3, 7}},
        {"zone over another", EDIT_ZONES, POINTER_LEFT, POINTER_CONTROL, 2, {12, 4, true, 3, 7}},
        {"zone erase", EDIT_ZONES, POINTER_RIGHT, 0, 2, {12, 4, true, 0, 7}},
        {"entities: right does nothing", EDIT_ENTITIES, POINTER_RIGHT, 0, 2, {12, 4, true, 5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map.New();
        ASSERT_TRUE(map.Resize(40, 30));
        ASSERT_TRUE(map.AddLayer());
        map.SetTile(2, 1, 0, 12);
        map.SetTile(2, 1, 1, 4);
        map.SetObstruction(2, 1, 1);
        map.SetZone(2, 1, 5);
        ClipboardHolds(9);
        view.leftTile = 7;
        view.currentZone = 3;
        ASSERT_TRUE(view.SetActiveLayer(c.mode));
        Click(c.button, PX(c.cx), PX(1), c.keys);
        EXPECT_EQ(map.GetTile(c.cx, 1, 0), c.want.layer0);
        EXPECT_EQ(map.GetTile(c.cx, 1, 1), c.want.layer1);
        EXPECT_EQ(map.IsObstructed(c.cx, 1), c.want.obstructed);
        EXPECT_EQ(map.GetZone(c.cx, 1), c.want.zone);
        EXPECT_EQ(view.leftTile, c.want.leftTile);
        // The other cell, the rest of the map and the clipboard are untouched.
        const int other = c.cx == 2 ? 3 : 2;
        const bool a = other == 2;
        EXPECT_EQ(map.GetTile(other, 1, 0), a ? 12u : 0u);
        EXPECT_EQ(map.GetTile(other, 1, 1), a ? 4u : 0u);
        EXPECT_EQ(map.IsObstructed(other, 1), a);
        EXPECT_EQ(map.GetZone(other, 1), a ? 5u : 0u);
        for (int mode : std::initializer_list<int>{0, 1, EDIT_OBSTRUCTIONS, EDIT_ZONES})
            for (const Cell& m : Marked(mode)) EXPECT_TRUE(m == Cell(2, 1) || m == Cell(3, 1)) << mode;
        EXPECT_EQ(view.clipboard.width, 1);
        EXPECT_EQ(view.clipboard.blocks.at(0).at(0), 9u);
        EXPECT_EQ(view.state.selection, SELECTION_NONE);
        EXPECT_EQ(map.EntityCount(), 0);
        EXPECT_EQ(owner.questions, 0);
        // The status follows every event, also those without an action.
        EXPECT_EQ(owner.statusUpdates, 2);
        owner.statusUpdates = 0;
    }
}

// A fast drag fills the straight line of cells between two events of the
// same press, in every painting mode and with both buttons.
TEST_F(ToolsTest, FastDragsFillTheLineBetweenTwoEvents) {
    struct Case {
        const char* what;
        int mode;
        unsigned button;
    } modes[] = {
        {"tiles", 0, POINTER_LEFT},
        {"tiles on layer 1", 1, POINTER_LEFT},
        {"paste", 0, POINTER_RIGHT},
        {"obstructions", EDIT_OBSTRUCTIONS, POINTER_LEFT},
        {"zones", EDIT_ZONES, POINTER_LEFT},
    };
    struct Line {
        Cell from, to;
    } lines[] = {
        {{0, 2}, {6, 2}}, {{6, 2}, {0, 2}}, {{1, 1}, {5, 5}}, {{3, 9}, {3, 2}}, {{0, 0}, {9, 4}}, {{9, 4}, {0, 0}},
        {{4, 4}, {4, 4}},
    };
    for (const Case& m : modes) {
        for (const Line& l : lines) {
            SCOPED_TRACE(std::string(m.what) + " " + std::to_string(l.from.first) + "," +
                         std::to_string(l.from.second) + " to " + std::to_string(l.to.first) + "," +
                         std::to_string(l.to.second));
            map.New();
            ASSERT_TRUE(map.Resize(40, 30));
            ASSERT_TRUE(map.AddLayer());
            view.leftTile = 7;
            view.currentZone = 2;
            ClipboardHolds(9);
            ASSERT_TRUE(view.SetActiveLayer(m.mode));
            Drag(m.button, l.from, l.to);
            const std::set<Cell> got = Marked(m.mode);
            // One cell per step along the longer axis, ends included, each
            // next to the one before: an unbroken line.
            const int dx = std::abs(l.to.first - l.from.first), dy = std::abs(l.to.second - l.from.second);
            EXPECT_EQ(got.size(), static_cast<size_t>(std::max(dx, dy) + 1));
            EXPECT_TRUE(got.count(l.from));
            EXPECT_TRUE(got.count(l.to));
            std::set<int> majors;
            for (const Cell& c : got) {
                majors.insert(dx >= dy ? c.first : c.second);
                // Never more than half a cell off the straight line.
                const double across = std::abs(double(c.first - l.from.first) * (l.to.second - l.from.second) -
                                                double(c.second - l.from.second) * (l.to.first - l.from.first));
                EXPECT_LE(across, 0.5 * std::max(dx, dy) + 1e-9) << c.first << "," << c.second;
            }
            EXPECT_EQ(majors.size(), got.size());
            if (m.mode == 0 || m.mode == 1) {
                EXPECT_TRUE(Marked(1 - m.mode).empty());
            }
        }
    }
}

TEST_F(ToolsTest, TheLineNeverJoinsTwoPresses) {
    view.leftTile = 7;
    Click(POINTER_LEFT, PX(1), PX(1));
    Click(POINTER_LEFT, PX(9), PX(9));
    // A press whose release the view never saw (released outside the
    // window): the next press still starts on its own.
    Press(POINTER_LEFT, PX(1), PX(5));
    Press(POINTER_LEFT, PX(8), PX(5));
    EXPECT_EQ(Marked(0), (std::set<Cell>{{1, 1}, {9, 9}, {1, 5}, {8, 5}}));
    // Shift-picking in the middle of a stroke breaks the line too.
    Move(PX(8), PX(5), POINTER_SHIFT);
    Move(PX(8), PX(9));
    EXPECT_EQ(view.leftTile, 7);
    EXPECT_EQ(Marked(0), (std::set<Cell>{{1, 1}, {9, 9}, {1, 5}, {8, 5}, {8, 9}}));
}

TEST_F(ToolsTest, DragPaintingFollowsTheActiveLayersParallax) {
    LayerInfo half;
    half.multX = 1;
    half.divX = 2;
    map.SetLayerInfo(half, 1);
    view.state.scrollX = 64;
    ASSERT_TRUE(view.SetActiveLayer(1));
    view.leftTile = 5;
    Click(POINTER_LEFT, 40, 8);
    EXPECT_EQ(Marked(1), (std::set<Cell>{{4, 0}}));  // (64 / 2 + 40) / 16
    // Obstructions stay on the map's own grid: (64 + 40) / 16.
    ASSERT_TRUE(view.SetActiveLayer(EDIT_OBSTRUCTIONS));
    Click(POINTER_LEFT, 40, 8);
    EXPECT_EQ(Marked(EDIT_OBSTRUCTIONS), (std::set<Cell>{{6, 0}}));
}

TEST_F(ToolsTest, CtrlDragCopiesTheRectangleOfBothCornersWhicheverWayItGoes) {
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            map.SetTile(x, y, 0, static_cast<uint32_t>(100 + 10 * y + x));
            map.SetTile(x, y, 1, static_cast<uint32_t>(200 + 10 * y + x));
        }
    struct Case {
        Cell from, to;
        int x0, y0, w, h;
    } cases[] = {
        {{5, 5}, {2, 3}, 2, 3, 4, 3},
        {{2, 3}, {5, 5}, 2, 3, 4, 3},
        {{5, 3}, {2, 5}, 2, 3, 4, 3},
        {{5, 5}, {4, 5}, 4, 5, 2, 1},  // one cell back: both columns
        {{5, 5}, {5, 5}, 5, 5, 1, 1},  // a move within the cell
    };
    for (int layer : {0, 1}) {
        ASSERT_TRUE(view.SetActiveLayer(layer));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.from.first) + "," + std::to_string(c.from.second) + " to " +
                         std::to_string(c.to.first) + "," + std::to_string(c.to.second) + " layer " +
                         std::to_string(layer));
            Press(POINTER_LEFT, PX(c.from.first), PX(c.from.second), POINTER_CONTROL);
            EXPECT_EQ(view.state.selection, SELECTION_LAYER);
            // Ctrl may be let go while dragging; the outline shows the cells
            // that will be copied.
            Move(PX(c.to.first), PX(c.to.second));
            EXPECT_EQ(view.state.x0, c.x0);
            EXPECT_EQ(view.state.y0, c.y0);
            EXPECT_EQ(view.state.x1, c.x0 + c.w);
            EXPECT_EQ(view.state.y1, c.y0 + c.h);
            Release(POINTER_LEFT, PX(c.to.first), PX(c.to.second));
            EXPECT_EQ(view.state.selection, SELECTION_NONE);
            ASSERT_FALSE(view.clipboard.allLayers);
            ASSERT_EQ(view.clipboard.width, c.w);
            ASSERT_EQ(view.clipboard.height, c.h);
            const std::vector<uint32_t>& b = view.clipboard.blocks.at(0);
            for (int i = 0; i < c.h; ++i)
                for (int j = 0; j < c.w; ++j)
                    EXPECT_EQ(b.at(static_cast<size_t>(i * c.w + j)),
                              map.GetTile(c.x0 + j, c.y0 + i, layer));
        }
    }
    // Selecting changes nothing on the map.
    EXPECT_EQ(map.GetTile(9, 9, 0), 199u);
    EXPECT_EQ(Marked(0).size(), 100u);
}

TEST_F(ToolsTest, CtrlPressAndReleaseWithoutAMoveKeepsTheClipboard) {
    ClipboardHolds(9);
    Click(POINTER_LEFT, PX(3), PX(3), POINTER_CONTROL);
    Click(POINTER_RIGHT, PX(3), PX(3), POINTER_CONTROL);
    EXPECT_EQ(view.clipboard.width, 1);
    EXPECT_EQ(view.clipboard.blocks.at(0).at(0), 9u);
    EXPECT_EQ(view.state.selection, SELECTION_NONE);
}

TEST_F(ToolsTest, CtrlRightDragCopiesEveryLayerAndRightClickPastesSkippingTileZero) {
    map.SetTile(1, 1, 0, 11);
    map.SetTile(2, 1, 0, 12);
    map.SetTile(1, 2, 0, 13);  // (2, 2) of layer 0 holds 0
    map.SetTile(2, 2, 1, 24);  // layer 1 holds only this one
    for (int layer : {0, 1})
        for (int x = 6; x < 8; ++x)
            for (int y = 6; y < 8; ++y) map.SetTile(x, y, layer, 50);
    ASSERT_TRUE(view.SetActiveLayer(1));  // the active layer does not matter
    Press(POINTER_RIGHT, PX(1), PX(1), POINTER_CONTROL);
    Move(PX(2), PX(2));
    // The left button does nothing to an all-layers selection.
    Press(POINTER_LEFT, PX(2), PX(2));
    Release(POINTER_LEFT, PX(2), PX(2));
    EXPECT_EQ(view.state.selection, SELECTION_ALL_LAYERS);
    EXPECT_EQ(map.GetTile(2, 2, 1), 24u);
    Release(POINTER_RIGHT, PX(2), PX(2));
    ASSERT_TRUE(view.clipboard.allLayers);
    EXPECT_EQ(view.clipboard.width, 2);
    EXPECT_EQ(view.clipboard.height, 2);
    EXPECT_EQ(view.clipboard.blocks.size(), 2u);

    Click(POINTER_RIGHT, PX(6), PX(6));
    EXPECT_EQ(map.GetTile(6, 6, 0), 11u);
    EXPECT_EQ(map.GetTile(7, 6, 0), 12u);
    EXPECT_EQ(map.GetTile(6, 7, 0), 13u);
    EXPECT_EQ(map.GetTile(7, 7, 0), 50u);  // tile 0 in the block
    EXPECT_EQ(map.GetTile(6, 6, 1), 50u);
    EXPECT_EQ(map.GetTile(7, 7, 1), 24u);
}

TEST_F(ToolsTest, ASelectionStartsOnlyInATileModeAndEndsWithItsMode) {
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ZONES));
    view.currentZone = 1;
    Press(POINTER_LEFT, PX(2), PX(2), POINTER_CONTROL);
    EXPECT_EQ(view.state.selection, SELECTION_NONE);
    EXPECT_EQ(map.GetZone(2, 2), 1u);
    Release(POINTER_LEFT, PX(2), PX(2));

    ASSERT_TRUE(view.SetActiveLayer(0));
    Press(POINTER_LEFT, PX(2), PX(2), POINTER_CONTROL);
    Move(PX(4), PX(4));
    // A mode key pressed while dragging drops the rectangle: no outline is
    // left behind and nothing is copied on release.
    ASSERT_TRUE(view.SetActiveLayer(EDIT_OBSTRUCTIONS));
    EXPECT_EQ(view.state.selection, SELECTION_NONE);
    Release(POINTER_LEFT, PX(4), PX(4));
    EXPECT_EQ(view.clipboard.width, 0);
}

TEST_F(ToolsTest, EntityToolAsksOncePerPressAndOpensTheDialog) {
    view.state.scrollX = 100;
    view.state.scrollY = 20;
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ENTITIES));

    // No: nothing is added, no dialog, and holding the button does not ask again.
    owner.answers = {false};
    Press(POINTER_LEFT, 30, 40);
    Move(31, 41);
    Move(90, 90);
    Release(POINTER_LEFT, 90, 90);
    EXPECT_EQ(owner.questions, 1);
    EXPECT_EQ(map.EntityCount(), 0);
    EXPECT_TRUE(owner.dialogs.empty());
    EXPECT_EQ(view.lastEntity, -1);

    // Yes: an entity at the map pixel under the pointer, then its dialog.
    owner.answers = {true};
    Click(POINTER_LEFT, 30, 40);
    EXPECT_EQ(owner.questions, 2);
    ASSERT_EQ(map.EntityCount(), 1);
    Entity e;
    map.GetEntity(e, 0);
    EXPECT_EQ(e.x, 130);
    EXPECT_EQ(e.y, 60);
    EXPECT_EQ(owner.dialogs, std::vector<int>{0});
    EXPECT_EQ(view.lastEntity, 0);

    // A second one, then clicks on the hit areas open them without a question.
    owner.answers = {true};
    Click(POINTER_LEFT, 200, 200);
    ASSERT_EQ(map.EntityCount(), 2);
    struct Case {
        int x, y, want;
    } hits[] = {{30, 40, 0}, {46, 56, 0}, {200, 200, 1}, {216, 216, 1}, {201, 201, 1}};
    for (const Case& h : hits) {
        owner.dialogs.clear();
        Click(POINTER_LEFT, h.x, h.y);
        EXPECT_EQ(owner.dialogs, std::vector<int>{h.want}) << h.x << "," << h.y;
        EXPECT_EQ(view.lastEntity, h.want);
    }
    EXPECT_EQ(owner.questions, 3);
    // Just outside the 17 x 17 area: the question again.
    Click(POINTER_LEFT, 47, 40);
    EXPECT_EQ(owner.questions, 4);
    EXPECT_EQ(map.EntityCount(), 2);
}

TEST_F(ToolsTest, AMapWithTheMostEntitiesItCanHoldSaysSoAndOpensNoDialog) {
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ENTITIES));
    map.entities.resize(static_cast<size_t>(Map::kMaxEntities));
    map.entities[0].x = map.entities[0].y = 0;
    owner.answers = {true};
    Click(POINTER_LEFT, 300, 300);
    ASSERT_EQ(owner.told.size(), 1u);
    EXPECT_NE(owner.told[0].find(std::to_string(Map::kMaxEntities)), std::string::npos) << owner.told[0];
    EXPECT_NE(owner.told[0].find("the most a map can hold"), std::string::npos) << owner.told[0];
    EXPECT_EQ(owner.questions, 0) << "no question that cannot be answered with Yes";
    EXPECT_TRUE(owner.dialogs.empty());
    EXPECT_EQ(map.EntityCount(), Map::kMaxEntities);
    EXPECT_EQ(view.lastEntity, -1);

    // An entity already there still opens.
    Click(POINTER_LEFT, 5, 5);
    EXPECT_EQ(owner.dialogs, std::vector<int>{0});
    EXPECT_EQ(owner.told.size(), 1u);
    // One fewer: the tool places one again.
    map.DeleteEntity(Map::kMaxEntities - 1);
    owner.dialogs.clear();
    Click(POINTER_LEFT, 300, 300);
    EXPECT_EQ(owner.dialogs, std::vector<int>{Map::kMaxEntities - 1});
    EXPECT_EQ(owner.told.size(), 1u);
}

TEST_F(ToolsTest, TheViewIsRepaintedAfterTheEntityDialog) {
    ASSERT_TRUE(view.SetActiveLayer(EDIT_ENTITIES));
    map.AddEntity(0, 0);
    // The dialog moves the entity far from where it was clicked.
    owner.dialog = [&](int index) {
        Entity e;
        map.GetEntity(e, index);
        e.x = 600;
        map.SetEntity(e, index);
        sink.shown.clear();
    };
    Click(POINTER_LEFT, 5, 5);
    const std::set<Cell> blocks(sink.shown.begin(), sink.shown.end());
    EXPECT_TRUE(blocks.count({4, 0}));
    EXPECT_TRUE(blocks.count({0, 0}));
}

TEST_F(ToolsTest, OnlyTheBlocksShowingChangedCellsAreRepainted) {
    view.leftTile = 3;
    // Each case: what leads up to one pointer event, the event, the blocks
    // that event repaints.
    struct Case {
        const char* what;
        std::function<void()> before, event;
        std::set<Cell> want;
    } cases[] = {
        {"a cell inside one block", [] {}, [&] { Press(POINTER_LEFT, PX(2), PX(2)); }, {{0, 0}}},
        {"the same tile again", [] {}, [&] { Press(POINTER_LEFT, PX(2), PX(2)); }, {}},
        // Columns 7 and 8 cover pixels 112..127 and 128..143.
        {"a cell past a block's edge", [] {}, [&] { Press(POINTER_LEFT, PX(8), PX(2)); }, {{1, 0}}},
        {"a line across blocks", [&] { Press(POINTER_LEFT, PX(7), PX(9)); }, [&] { Move(PX(15), PX(9)); }, {{1, 1}}},
        {"a long line", [&] { Press(POINTER_LEFT, PX(0), PX(20)); }, [&] { Move(PX(39), PX(20)); },
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"a diagonal", [&] { Press(POINTER_LEFT, PX(0), PX(0)); }, [&] { Move(PX(17), PX(17)); },
         {{0, 0}, {1, 1}, {2, 2}}},
        {"a move without a button", [] {}, [&] { Move(PX(3), PX(3)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        sink.shown.clear();
        c.event();
        const std::set<Cell> blocks(sink.shown.begin(), sink.shown.end());
        EXPECT_EQ(blocks, c.want);
        EXPECT_EQ(blocks.size(), sink.shown.size()) << "a block painted twice";
        if (held) Release(POINTER_LEFT, 0, 0);
    }
}

TEST_F(ToolsTest, RepaintedBlocksFollowTheZoom) {
    // A zoomed view shows cell c's pixels from c * 16 * zoom on the screen.
    for (int zoom : {1, 2, 3, 4}) {
        view.state.zoom = zoom;
        view.leftTile = 10 + zoom;
        int cx = 100, cy = 40;
        view.ScreenToTile(cx, cy, 0);
        sink.shown.clear();
        Click(POINTER_LEFT, 100, 40);
        ASSERT_EQ(map.GetTile(cx, cy, 0), static_cast<uint32_t>(10 + zoom));
        std::set<Cell> want;
        for (int by = cy * 16 * zoom / 128; by <= ((cy + 1) * 16 * zoom - 1) / 128; ++by)
            for (int bx = cx * 16 * zoom / 128; bx <= ((cx + 1) * 16 * zoom - 1) / 128; ++bx) want.insert({bx, by});
        const std::set<Cell> blocks(sink.shown.begin(), sink.shown.end());
        EXPECT_EQ(blocks, want) << zoom;
    }
}

TEST_F(ToolsTest, APasteRepaintsTheBlocksOfEveryLayerItChanged) {
    for (int layer : {0, 1}) map.SetTile(0, 0, layer, 8);
    Press(POINTER_RIGHT, 0, 0, POINTER_CONTROL);
    Move(1, 1);
    Release(POINTER_RIGHT, 1, 1);
    ASSERT_TRUE(view.clipboard.allLayers);
    // Layer 1 scrolls at half speed: its copy of the pasted cell is shown
    // elsewhere than layer 0's.
    LayerInfo half;
    half.multX = 1;
    half.divX = 2;
    map.SetLayerInfo(half, 1);
    view.state.scrollX = 512;
    sink.shown.clear();
    // Cell (512 + 80) / 16 = 37: on layer 0 at view x 80, on layer 1 at
    // 37 * 16 - 256 = 336.
    Click(POINTER_RIGHT, 80, 0);
    EXPECT_EQ(map.GetTile(37, 0, 0), 8u);
    EXPECT_EQ(map.GetTile(37, 0, 1), 8u);
    const std::set<Cell> blocks(sink.shown.begin(), sink.shown.end());
    EXPECT_EQ(blocks, (std::set<Cell>{{0, 0}, {2, 0}}));
}

TEST_F(ToolsTest, AStrokeRunsFromTheFirstChangeUntilNoButtonIsHeld) {
    view.leftTile = 4;
    ASSERT_TRUE(view.SetActiveLayer(EDIT_OBSTRUCTIONS));
    Press(POINTER_LEFT, PX(1), PX(1));
    EXPECT_TRUE(view.strokeOpen);
    Press(POINTER_RIGHT, PX(2), PX(1));
    Release(POINTER_LEFT, PX(2), PX(1));
    EXPECT_TRUE(view.strokeOpen);
    Release(POINTER_RIGHT, PX(2), PX(1));
    EXPECT_FALSE(view.strokeOpen);
    // Picking and selecting change nothing: no stroke.
    ASSERT_TRUE(view.SetActiveLayer(0));
    Press(POINTER_LEFT, PX(1), PX(1), POINTER_SHIFT);
    EXPECT_FALSE(view.strokeOpen);
    Release(POINTER_LEFT, PX(1), PX(1));
    Press(POINTER_LEFT, PX(1), PX(1), POINTER_CONTROL);
    Move(PX(3), PX(3));
    EXPECT_FALSE(view.strokeOpen);
    Release(POINTER_LEFT, PX(3), PX(3));
}

TEST(EntityToEdit, TheLastOpenedWhileItExistsElseTheFirst) {
    Map map;
    EXPECT_EQ(EntityToEdit(map, -1), -1);
    EXPECT_EQ(EntityToEdit(map, 0), -1);
    map.AddEntity(0, 0);
    map.AddEntity(5, 5);
    map.AddEntity(9, 9);
    struct Case {
        int last, want;
    } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {1, 1}, {3, 0}, {-7, 0}};
    for (const Case& c : cases) EXPECT_EQ(EntityToEdit(map, c.last), c.want) << c.last;
}

}  // namespace

namespace {

// With a history, each press-to-release is one undo step over every grid
// the tools change, pastes included, and undo gives the exact earlier map.
TEST_F(ToolsTest, EveryStrokeIsOneUndoStep) {
    EditHistory history;
    view.history = &history;
    view.leftTile = 9;
    const Map start = map;
    Drag(POINTER_LEFT, {1, 1}, {8, 3});  // a painted line
    ClipboardHolds(6);
    Drag(POINTER_RIGHT, {0, 5}, {4, 5});  // pasted along a line
    view.SetActiveLayer(EDIT_OBSTRUCTIONS);
    Drag(POINTER_LEFT, {2, 2}, {2, 9});
    view.SetActiveLayer(EDIT_ZONES);
    view.currentZone = 3;
    Drag(POINTER_LEFT, {5, 0}, {9, 0});
    EXPECT_EQ(history.StepCount(), 4u);
    const Map edited = map;

    std::vector<bool> visible;
    while (history.Undo(map, visible)) {
    }
    EXPECT_TRUE(map.layers == start.layers && map.obstruction == start.obstruction && map.zoneMap == start.zoneMap);
    while (history.Redo(map, visible)) {
    }
    EXPECT_TRUE(map.layers == edited.layers && map.obstruction == edited.obstruction && map.zoneMap == edited.zoneMap);
    EXPECT_FALSE(view.strokeOpen);
}

}  // namespace

namespace {

// Ctrl+Z in the middle of a drag: the drag's cells so far are one step and
// are taken back; the rest of that drag paints nothing, so it never turns
// into a step per cell. The next press paints again.
TEST_F(ToolsTest, UndoDuringADragEndsTheDrag) {
    EditHistory history;
    view.history = &history;
    view.leftTile = 9;
    const Map start = map;
    std::vector<bool> visible;
    Press(POINTER_LEFT, PX(1), PX(1));
    Move(PX(4), PX(1));
    view.HaltStroke();  // what the main window does before it undoes
    ASSERT_TRUE(history.Undo(map, visible));
    EXPECT_TRUE(map.layers == start.layers);
    for (int x = 5; x < 12; ++x) Move(PX(x), PX(1));
    Release(POINTER_LEFT, PX(12), PX(1));
    EXPECT_TRUE(map.layers == start.layers) << "the halted drag went on painting";
    EXPECT_EQ(history.StepCount(), 1u);
    EXPECT_FALSE(history.CanUndo());

    Drag(POINTER_LEFT, {1, 3}, {6, 3});
    EXPECT_EQ(map.GetTile(6, 3, 0), 9u);
    EXPECT_EQ(history.StepCount(), 1u) << "the new drag replaces the undone step";
    EXPECT_TRUE(history.CanUndo());
}

// A right-drag pasting an all-layer block along a path crosses the same
// cells again and again; the step keeps each cell's first value once, so
// its size is bounded by the map, and undo still gives the map back.
TEST_F(ToolsTest, PasteDragRecordsEachCellOnce) {
    EditHistory history;
    view.history = &history;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) map.SetTile(x, y, 1, static_cast<uint32_t>(x + 100 * y));
    const Map start = map;
    Drag(POINTER_RIGHT, {0, 0}, {9, 9}, POINTER_CONTROL);  // copies a 10 x 10 all-layer block
    ASSERT_EQ(view.clipboard.width, 10);
    // Paste it 30 times over, crossing the same cells each time.
    Press(POINTER_RIGHT, PX(10), PX(10));
    for (int i = 0; i < 30; ++i) Move(PX(10 + i % 3), PX(10 + i % 2));
    Release(POINTER_RIGHT, PX(10), PX(10));
    ASSERT_EQ(history.StepCount(), 1u);
    // Two layers of 12 x 11 cells at most were changed.
    EXPECT_LE(history.BytesUsed(), size_t{2} * 12 * 11 * 12 + 1024);
    std::vector<bool> visible;
    ASSERT_TRUE(history.Undo(map, visible));
    EXPECT_TRUE(map.layers == start.layers);
}

}  // namespace

