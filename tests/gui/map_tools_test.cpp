// The mouse tools on the real main window: mouse messages sent to the map
// view, the map and the picture checked afterwards, the entity tool's
// question and dialog answered through the hook.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <string>

#include "app/win/main_window.h"
#include "core/log.h"
#include "dialogs/win/ent_dlg.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "res/resource.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// The entity tool's question is system-modal: its text arrives after the
// box is activated. Read it (and answer) from a timer the box's own loop runs.
struct LateAnswer {
    static HWND box;
    static int button;
    static std::string text;
    static bool topmost;
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        text = DialogDriver::GetText(box, 0xFFFF);
        topmost = (GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        DialogDriver::Press(box, button);
    }
    static DialogDriver::Action Answer(int with) {
        return [with](HWND b) {
            box = b;
            button = with;
            text.clear();
            SetTimer(nullptr, 0, 50, Fire);
        };
    }
};
HWND LateAnswer::box = nullptr;
int LateAnswer::button = 0;
std::string LateAnswer::text;
bool LateAnswer::topmost = false;

class MapToolsTest : public EditorTest {
protected:
    void SetUp() override {
        StartEditor();
        if (HasFatalFailure()) return;
        // A tileset whose tiles have one flat colour each: tile k is k * 10
        // in every channel but alpha.
        mw.vsp.Create(16, 16);
        for (int k = 0; k < mw.vsp.TileCount(); ++k) {
            uint8_t* p = mw.vsp.TilePixels(k);
            for (int i = 0; i < 256; ++i) {
                p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = static_cast<uint8_t>(k * 10 % 256);
                p[4 * i + 3] = 255;
            }
        }
        view->RefreshTileImages(-1);
        PumpMessages();
    }
    // A view pixel in the middle of cell (cx, cy) when the view is not scrolled.
    static LPARAM At(int cx, int cy) { return MAKELPARAM(cx * 16 + 8, cy * 16 + 8); }
    void Send(UINT message, WPARAM keys, LPARAM at) {
        SendMessageA(view->window, message, keys, at);
        PumpMessages();
    }
    std::string Status(int part) {
        char text[256] = "";
        SendMessageA(mw.statusBar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The colour on screen at view pixel (x, y).
    COLORREF ViewPixel(int x, int y) {
        GdiFlush();
        HDC dc = GetDC(view->window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(view->window, dc);
        return c;
    }
    static COLORREF TileColour(int k) { return RGB(k * 10, k * 10, k * 10); }
};

TEST_F(MapToolsTest, ALeftDragPaintsAnUnbrokenStrokeAndShowsIt) {
    SendMessageA(mw.hwnd, WM_USER, 5, 0);  // the tileset window's pick
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 2));
    // A fast move: six cells at once.
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(7, 2));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(7, 4));
    Send(WM_LBUTTONUP, 0, At(7, 4));
    Send(WM_MOUSEMOVE, 0, At(9, 9));  // moving without a button paints nothing
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const bool stroke = (y == 2 && x >= 1 && x <= 7) || (x == 7 && y >= 2 && y <= 4);
            EXPECT_EQ(mw.map.GetTile(x, y, 0), stroke ? 5u : 0u) << x << "," << y;
        }
    // The view shows it at once.
    EXPECT_EQ(ViewPixel(4 * 16 + 3, 2 * 16 + 3), TileColour(5));
    EXPECT_EQ(ViewPixel(7 * 16 + 15, 4 * 16 + 15), TileColour(5));
    EXPECT_EQ(ViewPixel(8 * 16, 4 * 16), TileColour(0));
}

// Sends a key through the main window's accelerators, as the loop does.
void Accelerate(MainWindow& mw, UINT vk, bool control) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{mw.hwnd, WM_KEYDOWN, vk, 1, 0, {}};
    mw.Dispatch(msg);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    PumpMessages();
}

TEST_F(MapToolsTest, CtrlZTakesBackAWholeStrokeAndCtrlYRepaintsIt) {
    const Map before = mw.map;
    SendMessageA(mw.hwnd, WM_USER, 5, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(6, 1));
    Send(WM_LBUTTONUP, 0, At(6, 1));
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_OBSTRUCTIONS, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 3));
    Send(WM_LBUTTONUP, 0, At(2, 3));
    ASSERT_TRUE(mw.map.IsObstructed(2, 3));
    ASSERT_EQ(mw.map.GetTile(6, 1, 0), 5u);
    char title[256];
    GetWindowTextA(mw.hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Gridlark 2.7 *");

    Accelerate(mw, 'Z', true);
    EXPECT_FALSE(mw.map.IsObstructed(2, 3)) << "the newest stroke goes first";
    EXPECT_EQ(mw.map.GetTile(6, 1, 0), 5u);
    Accelerate(mw, 'Z', true);
    EXPECT_TRUE(mw.map.layers == before.layers && mw.map.obstruction == before.obstruction);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_LAYER1, 0);
    EXPECT_EQ(ViewPixel(4 * 16 + 3, 16 + 3), TileColour(0)) << "the view shows the undone stroke";
    GetWindowTextA(mw.hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Gridlark 2.7");

    Accelerate(mw, 'Y', true);
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(mw.map.GetTile(x, 1, 0), 5u) << x;
    EXPECT_EQ(ViewPixel(4 * 16 + 3, 16 + 3), TileColour(5));
}

// Ctrl+Z with the button still held takes back the drag so far and ends
// it: the rest of that drag paints nothing, and it makes no further steps.
TEST_F(MapToolsTest, CtrlZDuringADragEndsTheDrag) {
    SendMessageA(mw.hwnd, WM_USER, 5, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(4, 1));
    ASSERT_EQ(mw.map.GetTile(4, 1, 0), 5u);
    Accelerate(mw, 'Z', true);
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 0u) << "the drag so far is undone";
    for (int x = 5; x <= 9; ++x) Send(WM_MOUSEMOVE, MK_LBUTTON, At(x, 1));
    Send(WM_LBUTTONUP, 0, At(9, 1));
    for (int x = 0; x <= 9; ++x) EXPECT_EQ(mw.map.GetTile(x, 1, 0), 0u) << x;
    EXPECT_FALSE(mw.history.CanUndo());
    EXPECT_EQ(mw.history.StepCount(), 1u);
    // The next press paints again, as one step.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 3));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(5, 3));
    Send(WM_LBUTTONUP, 0, At(5, 3));
    EXPECT_EQ(mw.map.GetTile(5, 3, 0), 5u);
    EXPECT_EQ(mw.history.StepCount(), 1u);
}

TEST_F(MapToolsTest, PlacedEntityAndItsDialogAreUndoneStepByStep) {
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_ENTITIES, 0);
    driver.Then(LateAnswer::Answer(IDYES));
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "guard");
        DialogDriver::Press(dlg, IDOK);
    });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(40, 50));
    ASSERT_EQ(mw.map.EntityCount(), 1);
    Accelerate(mw, 'Z', true);
    ASSERT_EQ(mw.map.EntityCount(), 1);
    EXPECT_STREQ(mw.map.entities[0].name.text, "") << "the dialog's store is its own step";
    Accelerate(mw, 'Z', true);
    EXPECT_EQ(mw.map.EntityCount(), 0);
    Accelerate(mw, 'Y', true);
    Accelerate(mw, 'Y', true);
    ASSERT_EQ(mw.map.EntityCount(), 1);
    EXPECT_STREQ(mw.map.entities[0].name.text, "guard");
}

TEST_F(MapToolsTest, OnAMapWithTheMostEntitiesTheEntityToolSaysSo) {
    mw.map.entities.resize(static_cast<size_t>(Map::kMaxEntities));
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_ENTITIES, 0);
    // One message box and nothing else: a second dialog would find no
    // action queued and fail the test.
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts.back(), "This map holds " + std::to_string(Map::kMaxEntities) +
                                       " entities, the most a map can hold. Delete one before placing another.");
    EXPECT_EQ(mw.map.EntityCount(), Map::kMaxEntities);
    EXPECT_FALSE(mw.history.CanUndo());
}

TEST_F(MapToolsTest, AtZoomThePointerWorksInMapPixels) {
    SendMessageA(mw.hwnd, WM_USER, 7, 0);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_VIEW_ZOOM3, 0);
    // Zooming keeps the centre; start from the map's corner.
    view->ScrollTo(0, 0);
    PumpMessages();
    // Screen pixel (3 * 40, 3 * 20) is map pixel (40, 20): cell (2, 1).
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 60));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(120, 60));
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 7u);
    EXPECT_EQ(mw.map.GetTile(7, 3, 0), 0u);
    // The cell covers screen pixels 96 to 143 across, 48 to 95 down.
    EXPECT_EQ(ViewPixel(96, 48), TileColour(7));
    EXPECT_EQ(ViewPixel(143, 95), TileColour(7));
    EXPECT_EQ(ViewPixel(144, 95), TileColour(0));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 60));
    EXPECT_EQ(Status(0), "(2,1)");
}

TEST_F(MapToolsTest, ShiftClickPicksTheTileUnderThePointer) {
    mw.map.SetTile(3, 3, 0, 12);
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(3, 3));
    Send(WM_LBUTTONUP, MK_SHIFT, At(3, 3));
    EXPECT_EQ(view->leftTile, 12);
    EXPECT_EQ(mw.map.GetTile(3, 3, 0), 12u);
    // The status bar tells on the next move.
    Send(WM_MOUSEMOVE, 0, At(4, 4));
    EXPECT_EQ(Status(1), "Left tile: 12  Right tile: 0");
}

TEST_F(MapToolsTest, CtrlDragCopiesOneLayerAndARightClickPastesIt) {
    ASSERT_TRUE(mw.map.AddLayer());
    view->state.layerVisible.assign(2, true);
    mw.map.SetTile(1, 1, 0, 3);
    mw.map.SetTile(2, 1, 0, 4);
    mw.map.SetTile(2, 2, 1, 9);  // another layer: not copied
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(2, 2));
    Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(1, 1));
    // The outline is drawn while dragging: white around the cells.
    EXPECT_EQ(view->state.selection, SELECTION_LAYER);
    EXPECT_EQ(ViewPixel(16, 24), RGB(255, 255, 255));
    Send(WM_LBUTTONUP, 0, At(1, 1));
    EXPECT_EQ(view->state.selection, SELECTION_NONE);
    EXPECT_NE(ViewPixel(16, 24), RGB(255, 255, 255));

    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(5, 6));
    Send(WM_RBUTTONUP, 0, At(5, 6));
    EXPECT_EQ(mw.map.GetTile(5, 6, 0), 3u);
    EXPECT_EQ(mw.map.GetTile(6, 6, 0), 4u);
    EXPECT_EQ(mw.map.GetTile(5, 7, 0), 0u);
    EXPECT_EQ(mw.map.GetTile(7, 6, 0), 0u);
    EXPECT_EQ(mw.map.GetTile(6, 7, 1), 0u);
    // Repainted where the block went.
    EXPECT_EQ(ViewPixel(6 * 16 + 8, 6 * 16 + 8), TileColour(4));
}

TEST_F(MapToolsTest, CtrlRightDragCopiesEveryLayerAndThePasteSkipsTileZero) {
    ASSERT_TRUE(mw.map.AddLayer());
    view->state.layerVisible.assign(2, true);
    mw.map.SetTile(1, 1, 0, 3);
    mw.map.SetTile(2, 2, 1, 9);
    for (int layer : {0, 1})
        for (int x = 5; x < 7; ++x)
            for (int y = 5; y < 7; ++y) mw.map.SetTile(x, y, layer, 20);
    Send(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, At(1, 1));
    Send(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, At(2, 2));
    EXPECT_EQ(view->state.selection, SELECTION_ALL_LAYERS);
    Send(WM_RBUTTONUP, 0, At(2, 2));
    ASSERT_TRUE(view->clipboard.allLayers);

    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(5, 5));
    Send(WM_RBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(mw.map.GetTile(5, 5, 0), 3u);
    EXPECT_EQ(mw.map.GetTile(6, 6, 0), 20u);
    EXPECT_EQ(mw.map.GetTile(5, 5, 1), 20u);
    EXPECT_EQ(mw.map.GetTile(6, 6, 1), 9u);
    EXPECT_EQ(mw.map.GetTile(6, 5, 0), 20u);
}

TEST_F(MapToolsTest, ObstructionAndZoneDragsMarkAndEraseCells) {
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_OBSTRUCTIONS, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(5, 1));
    Send(WM_LBUTTONUP, 0, At(5, 1));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(2, 1));
    Send(WM_MOUSEMOVE, MK_RBUTTON, At(3, 1));
    Send(WM_RBUTTONUP, 0, At(3, 1));
    for (int x = 0; x < 7; ++x) EXPECT_EQ(mw.map.IsObstructed(x, 1), x <= 5 && (x < 2 || x > 3)) << x;

    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_ZONES, 0);
    view->currentZone = 3;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 0));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(4, 6));
    Send(WM_LBUTTONUP, 0, At(4, 6));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(4, 6));
    Send(WM_RBUTTONUP, 0, At(4, 6));
    for (int y = 0; y < 8; ++y) EXPECT_EQ(mw.map.GetZone(4, y), y < 6 ? 3u : 0u) << y;
}

TEST_F(MapToolsTest, EntityPlacementAsksAndOpensTheDialog) {
    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_ENTITIES, 0);
    // No: nothing is placed.
    driver.Then(LateAnswer::Answer(IDNO));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(44, 50));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(44, 50));
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "New Entity?");
    EXPECT_EQ(LateAnswer::text, "Do you wish to create a new entity here?");
    EXPECT_TRUE(LateAnswer::topmost);  // system-modal
    EXPECT_EQ(mw.map.EntityCount(), 0);

    // Yes: the entity is placed and its dialog opens on it; OK stores.
    std::string label;
    driver.Then(LateAnswer::Answer(IDYES));
    driver.Then([&](HWND dlg) {
        label = DialogDriver::GetText(dlg, IDC_ENT_INDEX);
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "guard");
        DialogDriver::Press(dlg, IDOK);
    });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(40, 50));
    EXPECT_EQ(driver.captions.at(2), "Entity Properties");
    EXPECT_EQ(label, "Entity 0");
    ASSERT_EQ(mw.map.EntityCount(), 1);
    Entity e;
    mw.map.GetEntity(e, 0);
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, 50);
    EXPECT_STREQ(e.name.text, "guard");

    // A click on it opens its dialog without a question; Cancel keeps it.
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "thief");
        DialogDriver::Press(dlg, IDCANCEL);
    });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
    EXPECT_EQ(driver.captions.size(), 4u);
    EXPECT_EQ(driver.captions.at(3), "Entity Properties");
    mw.map.GetEntity(e, 0);
    EXPECT_STREQ(e.name.text, "guard");
}

TEST_F(MapToolsTest, EntityPropertiesOpensTheLastEntityTheToolOpenedOrTheFirst) {
    // No entities: told so, nothing opens.
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_ENTITYPROPERTIES, 0);
    PumpMessages();
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "This map has no entities.");

    mw.map.AddEntity(0, 0);
    mw.map.AddEntity(100, 100);
    std::string label;
    auto readLabel = [&](HWND dlg) {
        label = DialogDriver::GetText(dlg, IDC_ENT_INDEX);
        DialogDriver::Press(dlg, IDCANCEL);
    };
    driver.Then(readLabel);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_ENTITYPROPERTIES, 0);
    EXPECT_EQ(label, "Entity 0");

    SendMessageA(mw.hwnd, WM_COMMAND, ID_LAYEREDIT_ENTITIES, 0);
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(105, 105));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(105, 105));
    driver.Then(readLabel);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_ENTITYPROPERTIES, 0);
    EXPECT_EQ(label, "Entity 1");
    EXPECT_EQ(driver.captions.size(), 4u);
}

}  // namespace
