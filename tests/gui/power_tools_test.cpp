// The level designers' tools on the real main window: the tool choice by
// menu, key and toolbar button with its status text, Fill and Rectangle by
// mouse messages (Esc cancelling a drag), Replace Tiles through its dialog,
// and the view options Grid and Highlight Active Layer kept per user.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <new>
#include <string>
#include <vector>

#include "app/status_text.h"
#include "app/win/main_window.h"
#include "app/win/registry_settings.h"
#include "core/map.h"
#include "core/win/editor_messages.h"
#include "dialogs/replace_tiles_fields.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "mapview/map_renderer.h"
#include "res/resource.h"

namespace {

class PowerToolsTest : public EditorTest {
protected:
    void SetUp() override {
        StartEditor();
        if (HasFatalFailure()) return;
        // Tile k is one flat grey of k * 10 in every channel.
        mw.vsp.Create(16, 16);
        for (int k = 0; k < mw.vsp.TileCount(); ++k) {
            uint8_t* p = mw.vsp.TilePixels(k);
            for (int i = 0; i < 256; ++i) {
                p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = static_cast<uint8_t>(k * 10 % 256);
                p[4 * i + 3] = 255;
            }
        }
        view->RefreshTileImages(-1);
        view->Paint();
        PumpMessages();
    }
    static LPARAM At(int cx, int cy) { return MAKELPARAM(cx * 16 + 8, cy * 16 + 8); }
    void Send(UINT message, WPARAM keys, LPARAM at) {
        SendMessageA(view->window, message, keys, at);
        PumpMessages();
    }
    void Command(int id) {
        SendMessageA(mw.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
        PumpMessages();
    }
    // A key as the message loop hands it over: the accelerators first.
    void Key(UINT vk, bool control = false) {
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
    std::string Status(int part) {
        char text[256] = "";
        SendMessageA(mw.statusBar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::string Title() {
        char text[256] = "";
        GetWindowTextA(mw.hwnd, text, sizeof text);
        return text;
    }
    COLORREF ViewPixel(int x, int y) {
        GdiFlush();
        HDC dc = GetDC(view->window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(view->window, dc);
        return c;
    }
    static COLORREF Grey(int v) { return RGB(v, v, v); }
    // Whether a menu item is checked, as the menu shows it when opened.
    bool MenuChecked(int id) {
        HMENU menu = GetMenu(mw.hwnd);
        SendMessageA(mw.hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    bool ButtonChecked(int id) {
        PumpMessages();
        return SendMessageA(mw.toolbar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) != 0;
    }
    // A click on toolbar button `id`, as the mouse makes it.
    void ClickButton(int id) {
        RECT r{};
        ASSERT_TRUE(SendMessageA(mw.toolbar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(mw.toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(mw.toolbar, WM_LBUTTONUP, 0, at);
        PumpMessages();
    }
    // The tool as every place shows it.
    void ExpectTool(MapTool tool, int command, const char* status) {
        EXPECT_EQ(view->tool, tool);
        EXPECT_EQ(Status(StatusText::kToolPart), status);
        for (int id : {ID_TOOLS_BRUSH, ID_TOOLS_FILL, ID_TOOLS_RECTANGLE}) {
            EXPECT_EQ(MenuChecked(id), id == command) << id;
            EXPECT_EQ(ButtonChecked(id), id == command) << id;
        }
    }
};

TEST_F(PowerToolsTest, MenuKeysAndButtonsChooseTheToolAndTheStatusBarNamesIt) {
    // The Tools menu, after View.
    HMENU tools = GetSubMenu(GetMenu(mw.hwnd), 3);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(tools); ++i) {
        char text[64] = "";
        GetMenuStringA(tools, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back(text);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"&Brush\tB", "&Fill\tG", "&Rectangle\tR"}));
    char title[32] = "";
    GetMenuStringA(GetMenu(mw.hwnd), 3, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "&Tools");

    ExpectTool(MapTool::Brush, ID_TOOLS_BRUSH, "Tool: Brush");
    Key('G');
    ExpectTool(MapTool::Fill, ID_TOOLS_FILL, "Tool: Fill");
    Key('R');
    ExpectTool(MapTool::Rectangle, ID_TOOLS_RECTANGLE, "Tool: Rectangle");
    Key('B');
    ExpectTool(MapTool::Brush, ID_TOOLS_BRUSH, "Tool: Brush");
    // Ctrl+R and Ctrl+G are not the tool keys.
    Key('G', true);
    EXPECT_EQ(view->tool, MapTool::Brush);

    Command(ID_TOOLS_RECTANGLE);
    ExpectTool(MapTool::Rectangle, ID_TOOLS_RECTANGLE, "Tool: Rectangle");
    ClickButton(ID_TOOLS_FILL);
    ExpectTool(MapTool::Fill, ID_TOOLS_FILL, "Tool: Fill");
    ClickButton(ID_TOOLS_BRUSH);
    ExpectTool(MapTool::Brush, ID_TOOLS_BRUSH, "Tool: Brush");
    // The tool's part shows whole on the window at its first size.
    RECT part{}, bar{};
    SendMessageA(mw.statusBar, SB_GETRECT, StatusText::kToolPart, reinterpret_cast<LPARAM>(&part));
    GetClientRect(mw.statusBar, &bar);
    HDC dc = GetDC(mw.statusBar);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(mw.statusBar, WM_GETFONT, 0, 0)));
    SIZE longest{};
    GetTextExtentPoint32A(dc, "Tool: Rectangle", 15, &longest);
    SelectObject(dc, old);
    ReleaseDC(mw.statusBar, dc);
    EXPECT_LE(part.left + longest.cx, bar.right);
    EXPECT_GE(part.right - part.left, longest.cx);
    // The pointer's texts leave the tool's part as it is.
    Send(WM_MOUSEMOVE, 0, At(2, 2));
    EXPECT_EQ(Status(0), "(2,2)");
    EXPECT_EQ(Status(StatusText::kToolPart), "Tool: Brush");

    // Typing the keys in a dialog types; the tool stays.
    driver.Then([](HWND dlg) {
        HWND edit = GetDlgItem(dlg, IDC_REPLACE_FROM);
        SetFocus(edit);
        for (WPARAM k : {WPARAM{'G'}, WPARAM{'R'}}) PostMessageA(edit, WM_KEYDOWN, k, 1);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    Command(ID_EDIT_REPLACETILES);
    EXPECT_EQ(view->tool, MapTool::Brush);
}

TEST_F(PowerToolsTest, FillClicksFillTheRegionAsOneStep) {
    // A wall of tile 9 in column 4 splits the layer.
    for (int y = 0; y < mw.map.height; ++y) mw.map.SetTile(4, y, 0, 9);
    const Map before = mw.map;
    SendMessageA(mw.hwnd, MSG_LEFT_TILE, 5, 0);
    Key('G');
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(6, 1));  // a fill is a click: the drag adds nothing
    Send(WM_LBUTTONUP, 0, At(6, 1));
    for (int y : {0, 50, 99})
        for (int x : {0, 3, 4, 5, 99}) EXPECT_EQ(mw.map.GetTile(x, y, 0), x < 4 ? 5u : x == 4 ? 9u : 0u) << x << "," << y;
    EXPECT_EQ(ViewPixel(2 * 16 + 3, 3 * 16 + 3), Grey(50)) << "shown at once";
    EXPECT_EQ(ViewPixel(6 * 16 + 3, 3 * 16 + 3), Grey(0));
    EXPECT_EQ(Title(), "Gridlark 2.7 *");
    // The right button fills with tile 0.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(4, 7));
    Send(WM_RBUTTONUP, 0, At(4, 7));
    EXPECT_EQ(mw.map.GetTile(4, 20, 0), 0u);
    EXPECT_EQ(mw.history.StepCount(), 2u);
    Key('Z', true);
    Key('Z', true);
    EXPECT_TRUE(mw.map.layers == before.layers);
    EXPECT_EQ(Title(), "Gridlark 2.7");

    // Obstructions: left fills obstructed, right clears, zone 3 and zone 0.
    Command(ID_LAYEREDIT_OBSTRUCTIONS);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 8));
    Send(WM_LBUTTONUP, 0, At(8, 8));
    EXPECT_TRUE(mw.map.IsObstructed(0, 0));
    EXPECT_TRUE(mw.map.IsObstructed(99, 99));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(8, 8));
    Send(WM_RBUTTONUP, 0, At(8, 8));
    EXPECT_FALSE(mw.map.IsObstructed(50, 50));
    Command(ID_LAYEREDIT_ZONES);
    view->currentZone = 3;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    Send(WM_LBUTTONUP, 0, At(1, 1));
    EXPECT_EQ(mw.map.GetZone(70, 70), 3u);

    // Shift still picks the tile under the pointer, and changes nothing.
    Command(ID_LAYEREDIT_LAYER1);
    mw.map.SetTile(3, 3, 0, 12);
    const size_t steps = mw.history.StepCount();
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(3, 3));
    Send(WM_LBUTTONUP, MK_SHIFT, At(3, 3));
    EXPECT_EQ(view->leftTile, 12);
    EXPECT_EQ(mw.map.GetTile(2, 3, 0), 0u);
    EXPECT_EQ(mw.history.StepCount(), steps);
}

TEST_F(PowerToolsTest, RectangleDragIsOutlinedSetOnReleaseAndEscCancelsIt) {
    // Grey 30 everywhere, so both rings of the outline show.
    for (int y = 0; y < mw.map.height; ++y)
        for (int x = 0; x < mw.map.width; ++x) mw.map.SetTile(x, y, 0, 3);
    view->Paint();
    SendMessageA(mw.hwnd, MSG_LEFT_TILE, 7, 0);
    Key('R');
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(3, 2));
    // Cells (1, 1) to (3, 2) outlined: white outside, black inside.
    EXPECT_EQ(ViewPixel(16, 16), RGB(255, 255, 255));
    EXPECT_EQ(ViewPixel(63, 47), RGB(255, 255, 255));
    EXPECT_EQ(ViewPixel(17, 30), RGB(0, 0, 0));
    EXPECT_EQ(mw.map.GetTile(2, 2, 0), 3u) << "nothing set before the release";
    Send(WM_LBUTTONUP, 0, At(3, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(mw.map.GetTile(x, y, 0), x >= 1 && x <= 3 && y >= 1 && y <= 2 ? 7u : 3u) << x << "," << y;
    EXPECT_EQ(ViewPixel(16, 16), Grey(70)) << "the outline goes with the drag";
    EXPECT_EQ(mw.history.StepCount(), 1u);
    EXPECT_EQ(Title(), "Gridlark 2.7 *");

    // Esc while dragging: the outline goes, the rest of the drag sets nothing.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(2, 1));
    Send(WM_MOUSEMOVE, MK_RBUTTON, At(5, 5));
    EXPECT_EQ(ViewPixel(2 * 16, 16), RGB(255, 255, 255));
    Key(VK_ESCAPE);
    EXPECT_FALSE(view->RectangleDragged());
    EXPECT_EQ(ViewPixel(2 * 16, 16), Grey(70));
    Send(WM_MOUSEMOVE, MK_RBUTTON, At(6, 6));
    Send(WM_RBUTTONUP, 0, At(6, 6));
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 7u);
    EXPECT_EQ(mw.history.StepCount(), 1u);
    // The right button sets tile 0.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(3, 2));
    Send(WM_MOUSEMOVE, MK_RBUTTON, At(3, 1));
    Send(WM_RBUTTONUP, 0, At(3, 1));
    EXPECT_EQ(mw.map.GetTile(3, 1, 0), 0u);
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 7u);
    EXPECT_EQ(mw.history.StepCount(), 2u);

    // Ctrl still drags a block selection.
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(1, 1));
    Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(2, 2));
    EXPECT_EQ(view->state.selection, SELECTION_LAYER);
    EXPECT_FALSE(view->RectangleDragged());
    Send(WM_LBUTTONUP, 0, At(2, 2));
    EXPECT_EQ(mw.history.StepCount(), 2u);

    // Zones: the current zone on the left.
    Command(ID_LAYEREDIT_ZONES);
    view->currentZone = 4;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(6, 7));
    Send(WM_LBUTTONUP, 0, At(6, 7));
    EXPECT_EQ(mw.map.GetZone(5, 5), 4u);
    EXPECT_EQ(mw.map.GetZone(6, 7), 4u);
    EXPECT_EQ(mw.map.GetZone(7, 7), 0u);
    Key('Z', true);
    EXPECT_EQ(mw.map.GetZone(6, 7), 0u);
}

TEST_F(PowerToolsTest, ReplaceTilesThroughItsDialog) {
    ASSERT_TRUE(mw.map.AddLayer());
    mw.map.SetTile(1, 1, 0, 7);
    mw.map.SetTile(2, 1, 0, 7);
    mw.map.SetTile(5, 5, 1, 7);
    const Map before = mw.map;
    const std::string tiles = std::to_string(mw.vsp.TileCount());

    // A field that holds no number: said in the dialog, which stays.
    HWND first = nullptr;
    driver.Then([&](HWND dlg) {
        first = dlg;
        DialogDriver::SetText(dlg, IDC_REPLACE_FROM, "");
        DialogDriver::SetText(dlg, IDC_REPLACE_TO, "2");
        DialogDriver::Press(dlg, IDOK);
    });
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDOK);
        DialogDriver::Press(first, IDCANCEL);  // after the box has gone
    });
    Command(ID_EDIT_REPLACETILES);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.captions[0], "Replace Tiles");
    EXPECT_EQ(driver.texts[1], ReplaceTilesFields::kNotANumber);
    EXPECT_TRUE(mw.map.layers == before.layers);

    // A tile beyond the tileset: said, and the dialog comes back as typed.
    std::string fromAgain, toAgain;
    bool activeChosen = false;
    driver.Then([&](HWND dlg) {
        activeChosen = IsDlgButtonChecked(dlg, IDC_REPLACE_ACTIVELAYER) == BST_CHECKED;
        DialogDriver::SetText(dlg, IDC_REPLACE_FROM, "7");
        DialogDriver::SetText(dlg, IDC_REPLACE_TO, tiles.c_str());
        DialogDriver::SetCheck(dlg, IDC_REPLACE_ACTIVELAYER, false);
        DialogDriver::SetCheck(dlg, IDC_REPLACE_ALLLAYERS, true);
        DialogDriver::Press(dlg, IDOK);
    });
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    driver.Then([&](HWND dlg) {
        fromAgain = DialogDriver::GetText(dlg, IDC_REPLACE_FROM);
        toAgain = DialogDriver::GetText(dlg, IDC_REPLACE_TO);
        DialogDriver::SetText(dlg, IDC_REPLACE_TO, "2");
        DialogDriver::Press(dlg, IDOK);
    });
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    Command(ID_EDIT_REPLACETILES);
    EXPECT_TRUE(activeChosen) << "a tile layer is edited";
    ASSERT_EQ(driver.texts.size(), 6u);
    const int last = mw.vsp.TileCount() - 1;
    EXPECT_EQ(driver.texts[3], "There is no tile " + tiles + ": the tileset's tiles are 0 to " + std::to_string(last) + ".");
    EXPECT_EQ(fromAgain, "7");
    EXPECT_EQ(toAgain, tiles);
    EXPECT_EQ(driver.texts[5], "Replaced 3 tiles.");
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 2u);
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 2u);
    EXPECT_EQ(mw.map.GetTile(5, 5, 1), 2u);
    EXPECT_EQ(ViewPixel(16 + 3, 16 + 3), Grey(20)) << "shown at once";
    EXPECT_EQ(Title(), "Gridlark 2.7 *");
    EXPECT_EQ(mw.history.StepCount(), 1u);

    // None left on the active layer: said, nothing recorded.
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_REPLACE_FROM, "7");
        DialogDriver::SetText(dlg, IDC_REPLACE_TO, "3");
        DialogDriver::Press(dlg, IDOK);
    });
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    Command(ID_EDIT_REPLACETILES);
    ASSERT_EQ(driver.texts.size(), 8u);
    EXPECT_EQ(driver.texts[7], "No tile 7 was found on this layer.");
    EXPECT_EQ(mw.history.StepCount(), 1u);

    // One undo step gives the earlier map back.
    Key('Z', true);
    EXPECT_TRUE(mw.map.layers == before.layers);
    EXPECT_EQ(Title(), "Gridlark 2.7");
}

TEST_F(PowerToolsTest, GridAndHighlightAreDrawnAndRememberedButChangeNoMap) {
    ASSERT_TRUE(mw.map.AddLayer());
    mw.map.SetRenderString("12");
    mw.map.SetTile(2, 2, 1, 20);
    view->state.layerVisible.assign(2, true);
    mw.map.SetTile(3, 3, 0, 10);
    view->Paint();
    PumpMessages();
    const Map before = mw.map;
    EXPECT_FALSE(MenuChecked(ID_VIEW_GRID));
    EXPECT_FALSE(MenuChecked(ID_VIEW_HIGHLIGHTLAYER));
    EXPECT_EQ(ViewPixel(3 * 16, 3 * 16 + 5), Grey(100));

    Command(ID_VIEW_GRID);
    EXPECT_TRUE(MenuChecked(ID_VIEW_GRID));
    // Cell edges: 0x80 exchanged in each channel.
    EXPECT_EQ(ViewPixel(3 * 16, 3 * 16 + 5), Grey(100 ^ 0x80));
    EXPECT_EQ(ViewPixel(3 * 16 + 5, 3 * 16), Grey(100 ^ 0x80));
    EXPECT_EQ(ViewPixel(3 * 16 + 5, 3 * 16 + 5), Grey(100));
    Command(ID_VIEW_HIGHLIGHTLAYER);
    EXPECT_TRUE(MenuChecked(ID_VIEW_HIGHLIGHTLAYER));
    // Layer 1 is edited: layer 2's tile is dimmed, layer 1's is not.
    EXPECT_EQ(ViewPixel(2 * 16 + 5, 2 * 16 + 5), Grey(100));
    EXPECT_EQ(ViewPixel(3 * 16 + 5, 3 * 16 + 5), Grey(100));
    Command(ID_LAYEREDIT_LAYER2);
    EXPECT_EQ(ViewPixel(2 * 16 + 5, 2 * 16 + 5), Grey(200));
    EXPECT_EQ(ViewPixel(3 * 16 + 5, 3 * 16 + 5), Grey(50));
    EXPECT_TRUE(mw.map.layers == before.layers);
    EXPECT_FALSE(mw.history.CanUndo());
    EXPECT_EQ(Title(), "Gridlark 2.7");

    RegistrySettingsStore store(kSettingsKey);
    EXPECT_EQ(store.ReadNumber("ShowGrid"), 1u);
    EXPECT_EQ(store.ReadNumber("HighlightActiveLayer"), 1u);

    // Started again: both come back on.
    mw.Shutdown();
    PumpMessages();
    mw.~MainWindow();
    new (&mw) MainWindow();
    mw.settingsStore.subKey = kSettingsKey;
    ASSERT_TRUE(mw.Create(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    view = mw.view.get();
    PumpMessages();
    EXPECT_TRUE(view->state.showGrid);
    EXPECT_TRUE(view->state.highlightActiveLayer);
    EXPECT_TRUE(MenuChecked(ID_VIEW_GRID));
    EXPECT_TRUE(MenuChecked(ID_VIEW_HIGHLIGHTLAYER));
    Command(ID_VIEW_GRID);
    Command(ID_VIEW_HIGHLIGHTLAYER);
    EXPECT_FALSE(view->state.showGrid);
    EXPECT_FALSE(view->state.highlightActiveLayer);
    EXPECT_EQ(store.ReadNumber("ShowGrid"), 0u);
    EXPECT_EQ(store.ReadNumber("HighlightActiveLayer"), 0u);
}

}  // namespace
