// The tileset window on the real main window: opening it from the menu,
// picking tiles, the context menu's commands, its menu bar (save, save as in
// three types, import through the dialog, animation strands, conversion),
// Load VSP, and the failures that must be told rather than lost.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "core/log.h"
#include "gui/dialog_checks.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "gui/pix_ed_steps.h"
#include "image/png_io.h"
#include "res/resource.h"
#include "tileset/tile_import.h"
#include "tileset/win/vsp_anim_dlg.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// Controls of the common file dialog: the name field (explorer combo box
// and older plain edit) and the file type list.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
constexpr int kFileTypeList = 0x470;

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;

// The first pixel of tile i as a 32-bit value (the tiles of the tests are
// one flat colour each).
uint32_t TileColour(const Vsp& v, int i) {
    uint32_t p;
    std::memcpy(&p, v.TilePixels(i), 4);
    return p;
}

uint32_t ImageColour(const Image& image) {
    uint32_t p = 0;
    if (!image.pixels.empty()) std::memcpy(&p, image.pixels.data(), 4);
    return p;
}

std::vector<uint8_t> Head(const std::string& file, size_t n) {
    std::vector<uint8_t> b = ReadBytes(file);
    b.resize(std::min(b.size(), n));
    return b;
}

// Runs an action on a dialog from a thread timer, that is once the
// dialog's own message loop runs.
struct Deferred {
    static inline HWND dialog = nullptr;
    static inline std::function<void(HWND)> action;
    static void Run(HWND dlg, std::function<void(HWND)> a) {
        dialog = dlg;
        action = std::move(a);
        SetTimer(nullptr, 0, 30, Fire);
    }
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        std::function<void(HWND)> a = std::move(action);
        action = nullptr;
        if (a) a(dialog);
    }
};

bool MenuSeen = false;

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu && IsWindowVisible(menu)) MenuSeen = true;
    EndMenu();
}

class TileSelTest : public EditorTest {
protected:
    // The main window's tileset becomes tiles of 16 x 16 in these colours;
    // then Edit > VSP... shows it.
    void OpenWith(const std::vector<uint32_t>& colours) {
        Vsp& v = mw.vsp;
        v.Create(16, 16);
        while (v.TileCount() > static_cast<int>(colours.size())) v.DeleteTile(v.TileCount() - 1);
        for (int k = 0; k < v.TileCount(); ++k)
            for (int i = 0; i < 256; ++i) std::memcpy(v.TilePixels(k) + i * 4, &colours[static_cast<size_t>(k)], 4);
        view->RefreshTileImages(-1);
        ShowTileSel();
    }
    // Edit > VSP... The tileset window is a dialog window too: the driver
    // may record its first activation, which the tests do not count, and
    // the watch must not take it for a dialog left unanswered when that
    // activation comes late.
    void ShowTileSel() {
        Command(ID_EDIT_VSP);
        DialogNeedsNoAnswer(mw.tileSel.hwnd);
        PumpMessages();
        driver.captions.clear();
        driver.texts.clear();
    }
    void Command(int id) { SendMessageA(mw.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    void SelCommand(int id) {
        SendMessageA(mw.tileSel.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
        PumpMessages();  // the posted tile-change notices reach the map view
    }
    // The client point in the middle of the cell showing tile t.
    POINT CellOf(int t) {
        const TileSel& s = mw.tileSel;
        const int row = t / s.Columns() - s.topRow;
        return POINT{(t % s.Columns()) * 16 + 8, row * 16 + 8};
    }
    void LeftClick(POINT p) {
        SendMessageA(mw.tileSel.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(mw.tileSel.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // A right click there; whether the context menu opened (it is closed
    // again at once).
    bool RightClick(POINT p) {
        MenuSeen = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseMenu);
        SendMessageA(mw.tileSel.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        KillTimer(nullptr, timer);
        PumpMessages();
        return MenuSeen;
    }
    // A context menu command on tile t.
    void OnTile(int t, int id) {
        ASSERT_TRUE(RightClick(CellOf(t))) << "no menu over tile " << t;
        SelCommand(id);
    }
    std::vector<uint32_t> Colours() {
        std::vector<uint32_t> c;
        for (int i = 0; i < mw.vsp.TileCount(); ++i) c.push_back(TileColour(mw.vsp, i));
        return c;
    }
    // Both caches must show the tileset as it is now.
    void ExpectImagesMatch() {
        const std::vector<uint32_t> now = Colours();
        ASSERT_EQ(view->renderer.tileImages.size(), now.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(ImageColour(view->renderer.tileImages[i]), now[i]) << "map view tile " << i;
        }
        mw.tileSel.Paint();
        ASSERT_EQ(mw.tileSel.tileImages.size(), now.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(ImageColour(mw.tileSel.tileImages[i]), now[i]) << "tileset window tile " << i;
    }
    // Queues: type `path` into the next file dialog, choose the file type
    // (1-based, 0 leaves it) and press OK. The file dialog fills its type
    // list after it was activated, so the choice waits for its loop to run.
    void ChooseFile(const std::string& path, int type = 0) {
        driver.Then([path, type](HWND dlg) {
            Deferred::Run(dlg, [path, type](HWND dlg) {
                if (type > 0) {
                    HWND list = GetDlgItem(dlg, kFileTypeList);
                    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(type - 1), 0);
                    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kFileTypeList, CBN_SELENDOK),
                                 reinterpret_cast<LPARAM>(list));
                }
                SetDlgItemTextA(dlg, kFileNameCombo, path.c_str());
                SetDlgItemTextA(dlg, kFileNameEdit, path.c_str());
                DialogDriver::Press(dlg, IDOK);
            });
        });
    }
    void Answer(int button = IDOK) {
        driver.Then([button](HWND dlg) { DialogDriver::Press(dlg, button); });
    }
    // Full path of a file in the test folder with the system's separators: the
    // file dialog refuses a name holding "/".
    std::string File(const std::string& name) { return fs::path(dir.File(name)).make_preferred().string(); }
};

INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(TilesetTemplates, ImportAndStrandDialogsHoldTheirControls) {
    struct Case {
        const char* name;
        const char* caption;
        int w, h;
        std::vector<ExpectedControl> controls;
    };
    const Case cases[] = {
        {"IMPORTIMAGEDLG", "Import tiles from PNG", 186, 118, {
            {"Edit", "", IDC_IMPORT_TILEWIDTH, ES_NUMBER, 0, 7, 7, 40, 14},
            {"Static", "pixels wide", IDC_STATIC, 0, 0, 52, 10, 60, 8},
            {"Edit", "", IDC_IMPORT_TILEHEIGHT, 0, 0, 7, 25, 40, 14},
            {"Static", "pixels high", IDC_STATIC, 0, 0, 52, 28, 60, 8},
            {"Button", "&Use one pixel padding", IDC_IMPORT_PADDING, WS_TABSTOP, BS_AUTOCHECKBOX, 7, 45, 120, 10},
            {"Button", "&Append to existing tileset", IDC_IMPORT_APPEND, WS_TABSTOP, BS_AUTOCHECKBOX, 7, 58, 120, 10},
            {"Static", "Import from:", IDC_STATIC, 0, 0, 7, 73, 60, 8},
            {"Edit", "", IDC_IMPORT_FILENAME, 0, 0, 7, 83, 150, 14},
            {"Button", "...", IDC_IMPORT_BROWSE, WS_TABSTOP, BS_PUSHBUTTON, 160, 83, 19, 14},
            {"Button", "OK", IDOK, WS_TABSTOP, BS_DEFPUSHBUTTON, 75, 101, 50, 14},
            {"Button", "Cancel", IDCANCEL, WS_TABSTOP, BS_PUSHBUTTON, 129, 101, 50, 14},
        }},
        {"VSPANIMDLG", "VSP animation", 307, 101, {
            {"Static", "First tile in sequence", IDC_STATIC, 0, 0, 7, 9, 72, 8},
            {"Edit", "", IDC_VSPANIM_FIRST, 0, 0, 82, 7, 40, 14},
            {"Static", "Last tile in sequence", IDC_STATIC, 0, 0, 7, 27, 72, 8},
            {"Edit", "", IDC_VSPANIM_LAST, 0, 0, 82, 25, 40, 14},
            {"Static", "Delay", IDC_STATIC, 0, 0, 7, 45, 72, 8},
            {"Edit", "", IDC_VSPANIM_DELAY, 0, 0, 82, 43, 40, 14},
            {"Button", "Animation Mode", IDC_STATIC, 0, BS_GROUPBOX, 130, 4, 80, 64},
            {"Button", "Forward", IDC_VSPANIM_FORWARD, WS_GROUP | WS_TABSTOP, BS_AUTORADIOBUTTON, 136, 15, 68, 10},
            {"Button", "Backwards", IDC_VSPANIM_BACKWARDS, 0, BS_AUTORADIOBUTTON, 136, 27, 68, 10},
            {"Button", "Random", IDC_VSPANIM_RANDOM, 0, BS_AUTORADIOBUTTON, 136, 39, 68, 10},
            {"Button", "Back and Forth", IDC_VSPANIM_BACKANDFORTH, 0, BS_AUTORADIOBUTTON, 136, 51, 68, 10},
            {"Button", "Preview", IDC_STATIC, WS_GROUP, BS_GROUPBOX, 216, 4, 84, 64},
            {"Static", "", IDC_VSPANIM_PREVIEW, SS_OWNERDRAW, 0, 222, 14, 72, 48},
            {"Button", "<", IDC_VSPANIM_PREVIOUS, WS_GROUP | WS_TABSTOP, BS_PUSHBUTTON, 7, 78, 20, 14},
            {"Static", "Strand 0", IDC_VSPANIM_LABEL, SS_CENTER, 0, 30, 81, 50, 8},
            {"Button", ">", IDC_VSPANIM_NEXT, WS_TABSTOP, BS_PUSHBUTTON, 83, 78, 20, 14},
            {"Button", "OK", IDOK, WS_TABSTOP, BS_DEFPUSHBUTTON, 196, 78, 50, 14},
            {"Button", "Cancel", IDCANCEL, WS_TABSTOP, BS_PUSHBUTTON, 250, 78, 50, 14},
        }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), c.name, nullptr, PlainProc, 0);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowText(dialog), c.caption);
        ExpectDialogFrame(dialog, c.w, c.h);
        ExpectControls(dialog, c.controls);
        DestroyWindow(dialog);
    }
}

TEST(TilesetTemplates, TheTilesetWindowIsASizableFrameWithAScrollBarAndItsMenu) {
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), "TileSelDlg", nullptr, PlainProc, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), "VSP...");
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD want = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL;
    EXPECT_EQ(style & want, want) << std::hex << style;
    EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr) << "no controls";
    // 330 x 222 dialog units, the scroll bar taken from the client area.
    RECT size{0, 0, 330, 222};
    MapDialogRect(window, &size);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right + GetSystemMetrics(SM_CXVSCROLL), size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    EXPECT_EQ(MenuTexts(GetMenu(window)),
              (std::vector<std::string>{"&File", "&Save", "Save &As...", "&Import from image...", "&Edit",
                                        "&Animation Data...", "&Resize VSP...", "&Convert to 32bpp"}));
    DestroyWindow(window);
}

TEST_F(TileSelTest, OpensFromTheMenuAndPicksTheTileClicked) {
    OpenWith({kRed, kGreen, kBlue, kWhite, kRed});
    TileSel& s = mw.tileSel;
    ASSERT_NE(s.hwnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(s.hwnd));
    EXPECT_EQ(GetWindow(s.hwnd, GW_OWNER), mw.hwnd);
    char caption[64] = "";
    GetWindowTextA(s.hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "VSP...");

    // Its menu bar and the context menu, as the resources hold them.
    HMENU bar = GetMenu(s.hwnd);
    ASSERT_NE(bar, nullptr);
    char text[128];
    const std::vector<std::pair<int, std::string>> items = {
        {ID_VSP_SAVE, "&Save"}, {ID_VSP_SAVEAS, "Save &As..."}, {ID_VSP_IMPORT, "&Import from image..."},
        {ID_VSP_ANIMATIONDATA, "&Animation Data..."}, {ID_VSP_RESIZE, "&Resize VSP..."},
        {ID_VSP_CONVERT32, "&Convert to 32bpp"}};
    for (const auto& [id, name] : items) {
        ASSERT_GT(GetMenuStringA(bar, id, text, sizeof text, MF_BYCOMMAND), 0) << id;
        EXPECT_EQ(text, name);
        EXPECT_EQ((GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) != 0, id == ID_VSP_RESIZE) << name;
    }
    HMENU context = GetSubMenu(s.contextMenu, 0);
    ASSERT_EQ(GetMenuItemCount(context), 7);
    const char* contextTexts[] = {"&Insert tile here\tI", "&Delete this tile\tDel", "&Copy this tile\tC",
                                  "&Paste tile here\tP", "Paste tile here &transparently\tShift+P",
                                  "I&nsert tile and Paste\tCtrl+P", "&Edit..."};
    for (int i = 0; i < 7; ++i) {
        GetMenuStringA(context, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, contextTexts[i]);
    }

    // The tiles reach the window's pixels, tile 2 blue.
    SetWindowPos(s.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    s.Paint();
    GdiFlush();
    HDC dc = GetDC(s.hwnd);
    const POINT blue = CellOf(2);
    EXPECT_EQ(GetPixel(dc, blue.x, blue.y), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, CellOf(5).x, CellOf(5).y), RGB(0, 0, 0)) << "after the last tile";
    ReleaseDC(s.hwnd, dc);

    LeftClick(CellOf(3));
    EXPECT_EQ(view->leftTile, 3);
    LeftClick(CellOf(1));
    EXPECT_EQ(view->leftTile, 1);
    // Past the last tile, and in the strip right of the last whole column:
    // nothing is picked and no menu opens.
    LeftClick(CellOf(7));
    EXPECT_EQ(view->leftTile, 1);
    RECT client;
    GetClientRect(s.hwnd, &client);
    const POINT strip{s.Columns() * 16 + 1, 3};
    if (strip.x < client.right) {
        LeftClick(strip);
        EXPECT_EQ(view->leftTile, 1);
    }
    EXPECT_FALSE(RightClick(CellOf(7)));
    EXPECT_TRUE(RightClick(CellOf(4)));

    // The close box hides it; Edit > VSP... shows it again.
    SendMessageA(s.hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(s.hwnd));
    Command(ID_EDIT_VSP);
    EXPECT_TRUE(IsWindowVisible(s.hwnd));
}

TEST_F(TileSelTest, TheMainMenusKeysWorkWhileTheTilesetWindowHasTheFocus) {
    OpenWith({kRed, kGreen});
    SetFocus(mw.tileSel.hwnd);
    ASSERT_EQ(GetFocus(), mw.tileSel.hwnd);
    // "O" makes the obstructions the edited layer, as in the main window.
    MSG key{mw.tileSel.hwnd, WM_KEYDOWN, 'O', 1, 0, {}};
    mw.Dispatch(key);
    PumpMessages();
    EXPECT_EQ(view->activeLayer, EDIT_OBSTRUCTIONS);
}

TEST_F(TileSelTest, ScrollingKeepsTheTopRowInRangeAndPicksFollow) {
    OpenWith(std::vector<uint32_t>(100, kGreen));
    TileSel& s = mw.tileSel;
    // A client area of 200 x 64: 12 columns, 4 rows; 100 tiles make
    // 100 / 12 + 2 = 10 scroll positions with a page of 3, so the last top
    // row is 7.
    RECT frame{0, 0, 200 + GetSystemMetrics(SM_CXVSCROLL), 64};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(s.hwnd, GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongA(s.hwnd, GWL_EXSTYLE)));
    SetWindowPos(s.hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    ASSERT_EQ(s.clientWidth, 200);
    ASSERT_EQ(s.clientHeight, 64);
    EXPECT_TRUE(GetWindowLongA(s.hwnd, GWL_STYLE) & WS_VSCROLL);

    SendMessageA(s.hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(s.topRow, 7);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(s.hwnd, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 10);
    EXPECT_EQ(si.nPage, 3u);
    EXPECT_EQ(si.nPos, 7);
    LeftClick(POINT{40, 20});
    EXPECT_EQ(view->leftTile, 8 * 12 + 2);

    const std::pair<WPARAM, int> steps[] = {
        {SB_LINEUP, 6}, {SB_PAGEUP, 0}, {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 7},
        {MAKEWPARAM(SB_THUMBTRACK, 3), 3}, {SB_ENDSCROLL, 3}, {SB_TOP, 0},
    };
    for (const auto& [request, row] : steps) {
        SendMessageA(s.hwnd, WM_VSCROLL, request, 0);
        EXPECT_EQ(s.topRow, row) << "request " << request;
    }
    LeftClick(POINT{40, 20});
    EXPECT_EQ(view->leftTile, 14);
    // The wheel scrolls too: forward is up, and the range holds.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    SendMessageA(s.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(s.topRow, std::min(static_cast<int>(lines), 7));
    SendMessageA(s.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 5), 0);
    EXPECT_EQ(s.topRow, 0);

    // Deleting tiles shortens the range at once: 40 tiles in 12 columns
    // leave 2 as the last top row.
    SendMessageA(s.hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    for (int i = 0; i < 60; ++i) {
        LeftClick(POINT{8, 8});
        SelCommand(ID_TILESEL_DELETE);
    }
    EXPECT_EQ(mw.vsp.TileCount(), 40);
    EXPECT_EQ(s.topRow, 2);
    GetScrollInfo(s.hwnd, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 5);
}

TEST_F(TileSelTest, ContextCommandsChangeTheTilesetAndBothViewsFollow) {
    OpenWith({kRed, kGreen, kBlue, kWhite});
    // A paste with nothing copied changes nothing, and says so.
    Answer(IDOK);
    OnTile(0, ID_TILESEL_PASTE);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "There is no copied tile to paste: copy a tile first. Nothing was pasted.");

    OnTile(1, ID_TILESEL_COPY);
    OnTile(3, ID_TILESEL_PASTE);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen, kBlue, kGreen}));
    ExpectImagesMatch();

    // Insert before the copied tile, then paste: the copied pixels, not
    // those of the tile now at its index.
    OnTile(1, ID_TILESEL_INSERT);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, 0, kGreen, kBlue, kGreen}));
    ExpectImagesMatch();
    OnTile(0, ID_TILESEL_INSERTPASTE);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kGreen, kRed, 0, kGreen, kBlue, kGreen}));
    ExpectImagesMatch();
    OnTile(3, ID_TILESEL_DELETE);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kGreen, kRed, 0, kBlue, kGreen}));
    ExpectImagesMatch();

    // Transparent paste: only the clip's non-zero pixels land.
    std::memset(mw.vsp.TilePixels(2) + 4, 0xAA, 4);
    OnTile(2, ID_TILESEL_COPY);
    OnTile(3, ID_TILESEL_PASTEKEYED);
    const uint8_t* t = mw.vsp.TilePixels(3);
    EXPECT_EQ(TileColour(mw.vsp, 3), kBlue);
    EXPECT_EQ(std::vector<uint8_t>(t + 4, t + 8), std::vector<uint8_t>(4, 0xAA));
    uint32_t mapPixel;
    std::memcpy(&mapPixel, view->renderer.tileImages[3].pixels.data() + 4, 4);
    EXPECT_EQ(mapPixel, 0xAAAAAAAAu) << "the map view got the pasted pixel";

    // The tile commands act on the tile under the last press only.
    LeftClick(CellOf(9));
    SelCommand(ID_TILESEL_DELETE);
    EXPECT_EQ(mw.vsp.TileCount(), 5);
}

// Every tile command is a step in the map's history: Ctrl+Z takes back the
// newest change whether it was to a tile or to the map, both views show the
// tileset as it is after each undo, and the title's mark follows.
TEST_F(TileSelTest, TileCommandsAreUndoStepsInTheMapsTimeline) {
    OpenWith({kRed, kGreen, kBlue, kWhite});
    const std::vector<uint32_t> start{kRed, kGreen, kBlue, kWhite};
    mw.history.SetTile(mw.map, 0, 0, 0, 3);  // a map edit first
    mw.history.MarkSaved();
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7");

    OnTile(1, ID_TILESEL_COPY);
    OnTile(3, ID_TILESEL_PASTE);
    OnTile(0, ID_TILESEL_INSERT);
    OnTile(0, ID_TILESEL_INSERTPASTE);
    OnTile(2, ID_TILESEL_DELETE);  // the red tile
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kGreen, 0, kGreen, kBlue, kGreen}));
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 *");

    const std::vector<std::vector<uint32_t>> undone{
        {kGreen, 0, kRed, kGreen, kBlue, kGreen},  // delete
        {0, kRed, kGreen, kBlue, kGreen},          // insert and paste, one step
        {kRed, kGreen, kBlue, kGreen},             // insert
        start,                                     // paste
    };
    for (const auto& want : undone) {
        Command(ID_EDIT_UNDO);
        PumpMessages();
        EXPECT_EQ(Colours(), want);
        ExpectImagesMatch();
    }
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7") << "back at the saved state";
    EXPECT_EQ(mw.map.GetTile(0, 0, 0), 3u) << "the map edit is older";
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(mw.map.GetTile(0, 0, 0), 0u);
    EXPECT_EQ(Colours(), start);
    for (int i = 0; i < 5; ++i) Command(ID_EDIT_REDO);
    PumpMessages();
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kGreen, 0, kGreen, kBlue, kGreen}));
    ExpectImagesMatch();
}

// Memory refused for the new tile: "Insert tile and Paste" pastes nothing
// over the tile that is there, and every refused command says why.
TEST_F(TileSelTest, RefusedTileCommandsSayWhyAndChangeNothing) {
    OpenWith({kRed, kGreen, kBlue, kWhite});
    OnTile(1, ID_TILESEL_COPY);
    const size_t kFiveTiles = 5 * 16 * 16 * 4;
    for (int id : {ID_TILESEL_INSERTPASTE, ID_TILESEL_INSERT}) {
        ASSERT_TRUE(RightClick(CellOf(3)));
        Answer(IDOK);
        AllocationLimit limit(kFiveTiles);
        SelCommand(id);
        EXPECT_GT(AllocationLimit::Refused(), 0u);
    }
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    ExpectImagesMatch();
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.texts[0], "There is not enough memory to insert a tile. Nothing was inserted or pasted.");
    EXPECT_EQ(driver.texts[1], "There is not enough memory to insert a tile. Nothing was inserted.");
    EXPECT_EQ(driver.captions[0], "Tileset");
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7") << "nothing changed";

    // Convert to 32bpp with the memory refused: told, still 8-bit.
    mw.vsp.Release();
    mw.vsp.bpp = 1;
    mw.vsp.tileCount = 2;
    mw.vsp.pixels = std::make_unique<uint8_t[]>(512);
    mw.tileSel.RefreshTiles(-1);
    Answer(IDOK);
    {
        AllocationLimit limit(2 * 16 * 16 * 4);
        SelCommand(ID_VSP_CONVERT32);
    }
    EXPECT_EQ(mw.vsp.Bpp(), 1u);
    ASSERT_EQ(driver.texts.size(), 3u);
    // Either the conversion or the copy kept for undo is refused first.
    EXPECT_NE(driver.texts[2].find("not enough memory"), std::string::npos) << driver.texts[2];
    EXPECT_EQ(driver.captions[2], "Convert to 32bpp");
}

TEST_F(TileSelTest, TheTileEditorWritesBackTilesAndEveryOneIsRefreshed) {
    OpenWith({kRed, kGreen, kBlue, kWhite});
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7") << "showing the tiles changes nothing";
    // Opened and closed without writing: nothing is marked changed.
    driver.Then([](HWND editor) { RunSteps(editor, {Exit}); });
    OnTile(0, ID_TILESEL_EDIT);
    PumpMessages();
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7");
    driver.captions.clear();

    bool mainEnabled = true;
    HWND owner = nullptr;
    driver.Then([&](HWND editor) {
        mainEnabled = IsWindowEnabled(mw.hwnd) != FALSE;
        owner = GetWindow(editor, GW_OWNER);
        RunSteps(editor, {
            // Tile 1: red picked from the colour field, painted at pixel
            // (0, 0), written with "Update tile".
            [](HWND w) {
                Mouse(w, WM_LBUTTONDOWN, 512, 20, MK_LBUTTON);
                Mouse(w, WM_LBUTTONUP, 512, 20, 0);
                Mouse(w, WM_LBUTTONDOWN, 22, 22, MK_LBUTTON);
                Mouse(w, WM_LBUTTONUP, 22, 22, 0);
                ::Command(w, ID_TILEED_UPDATETILE);
            },
            // Tile 2 painted at (0, 0), then ">" answered Yes: written too.
            [](HWND w) { ::Command(w, IDC_PIXED_NEXT); },
            [](HWND w) {
                Mouse(w, WM_LBUTTONDOWN, 22, 22, MK_LBUTTON);
                Mouse(w, WM_LBUTTONUP, 22, 22, 0);
                ::Command(w, IDC_PIXED_NEXT);
            },
            // Tile 3 painted and dropped by Exit.
            [](HWND w) {
                Mouse(w, WM_LBUTTONDOWN, 22, 22, MK_LBUTTON);
                Mouse(w, WM_LBUTTONUP, 22, 22, 0);
                ::Command(w, ID_PIXED_EXIT);
            },
        });
    });
    Answer(IDYES);  // "Woah there!"
    OnTile(1, ID_TILESEL_EDIT);
    EXPECT_EQ(driver.captions.at(0), "TileEd v1.0.3");
    EXPECT_EQ(driver.captions.at(1), "Woah there!");
    EXPECT_FALSE(mainEnabled) << "the main window must be disabled while the editor runs";
    EXPECT_EQ(owner, mw.tileSel.hwnd);
    EXPECT_TRUE(IsWindowEnabled(mw.hwnd));
    // Tiles 1 and 2 keep their colour beside the red pixel.
    uint32_t second[2];
    std::memcpy(&second[0], mw.vsp.TilePixels(1) + 4, 4);
    std::memcpy(&second[1], mw.vsp.TilePixels(2) + 4, 4);
    EXPECT_EQ(second[0], kGreen);
    EXPECT_EQ(second[1], kBlue);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kRed, kRed, kWhite}));
    // Both written tiles reach the tileset window and the map view.
    ExpectImagesMatch();
    SetWindowPos(mw.tileSel.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    mw.tileSel.Paint();
    GdiFlush();
    HDC dc = GetDC(mw.tileSel.hwnd);
    const POINT cell = CellOf(2);
    EXPECT_EQ(GetPixel(dc, cell.x - 8, cell.y - 8), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, cell.x - 7, cell.y - 8), RGB(0, 0, 255));
    ReleaseDC(mw.tileSel.hwnd, dc);
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 *");
}

TEST_F(TileSelTest, ImportThroughTheDialogAppendsOrReplaces) {
    OpenWith({kRed, kGreen});
    // A 34 x 17 sheet with padding: two 16 x 16 tiles, blue and white.
    std::vector<uint8_t> px(34 * 17 * 4, 0);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 34; ++x) std::memcpy(&px[(y * 34 + x) * 4], x < 17 ? &kBlue : &kWhite, 4);
    ASSERT_TRUE(WritePng(px.data(), 34, 17, File("sheet.png").c_str()));
    const std::string sheet = File("sheet.png");

    bool mainEnabled = true;
    HWND owner = nullptr;
    driver.Then([&](HWND dlg) {
        mainEnabled = IsWindowEnabled(mw.hwnd) != FALSE;
        owner = GetWindow(dlg, GW_OWNER);
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_IMPORT_TILEWIDTH), "16");
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_IMPORT_TILEHEIGHT), "16");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_IMPORT_PADDING), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_IMPORT_APPEND), BST_CHECKED);
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, sheet.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    SelCommand(ID_VSP_IMPORT);
    EXPECT_EQ(driver.captions.at(0), "Import tiles from PNG");
    EXPECT_FALSE(mainEnabled) << "the main window must be disabled while the dialog runs";
    EXPECT_EQ(owner, mw.tileSel.hwnd);
    EXPECT_TRUE(IsWindowEnabled(mw.hwnd));
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    ExpectImagesMatch();

    // Replace with 8 x 8 tiles and no padding: 4 x 2 tiles, then 100 blank.
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_IMPORT_TILEWIDTH, "8");
        DialogDriver::SetText(dlg, IDC_IMPORT_TILEHEIGHT, "8");
        DialogDriver::SetCheck(dlg, IDC_IMPORT_PADDING, false);
        DialogDriver::SetCheck(dlg, IDC_IMPORT_APPEND, false);
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, sheet.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    SelCommand(ID_VSP_IMPORT);
    EXPECT_EQ(mw.vsp.tileWidth, 8);
    ASSERT_EQ(mw.vsp.TileCount(), 108);
    EXPECT_EQ(TileColour(mw.vsp, 1), kBlue);
    EXPECT_EQ(TileColour(mw.vsp, 2), kBlue);  // x 16..23 is still blue (the gap column)
    EXPECT_EQ(TileColour(mw.vsp, 3), kWhite);
    EXPECT_EQ(TileColour(mw.vsp, 8), 0u);
    ExpectImagesMatch();
    EXPECT_EQ(view->renderer.tileImages[0].width, 8);
}

TEST_F(TileSelTest, ImportRefusalsAreToldAndChangeNothing) {
    OpenWith({kRed, kGreen});
    WriteBytes(File("notes.png"), {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> px(32 * 32 * 4, 0x80);
    ASSERT_TRUE(WritePng(px.data(), 32, 32, File("sheet.png").c_str()));
    const std::string missing = File("none.png"), text = File("notes.png"), sheet = File("sheet.png");

    // All in one run of the dialog, which stays open after each refusal.
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, missing.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    driver.Then([&](HWND box) {  // "gah"
        DialogDriver::Press(box, IDOK);
        HWND dlg = GetWindow(box, GW_OWNER);
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, text.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    // 64: the 32 x 32 sheet holds no whole tile.
    for (const char* size : {"0", "abc", "1025", "64"}) {
        driver.Then([&, size](HWND box) {
            DialogDriver::Press(box, IDOK);
            HWND dlg = GetWindow(box, GW_OWNER);
            DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, sheet.c_str());
            DialogDriver::SetCheck(dlg, IDC_IMPORT_APPEND, false);
            DialogDriver::SetText(dlg, IDC_IMPORT_TILEHEIGHT, size);
            DialogDriver::Press(dlg, IDOK);
        });
    }
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDOK);
        DialogDriver::Press(GetWindow(box, GW_OWNER), IDCANCEL);
    });
    SelCommand(ID_VSP_IMPORT);
    ASSERT_EQ(driver.texts.size(), 7u);
    EXPECT_EQ(driver.texts[1], "The file you specified could not be found.");
    EXPECT_EQ(driver.captions[1], "gah");
    EXPECT_EQ(driver.texts[2], "The file you specified is not a PNG image that can be read.");
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(driver.texts[i], "The tile width and height must be whole numbers from 1 to 1024.") << i;
    EXPECT_EQ(driver.texts[6], TileImport::Message(TileImportResult::NoWholeTile));
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen}));
    EXPECT_EQ(mw.vsp.tileWidth, 16);

    // A tileset of palette indices: told, and the dialog closes.
    mw.vsp.Release();
    mw.vsp.bpp = 1;
    mw.vsp.pixels = std::make_unique<uint8_t[]>(2 * 256);
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, sheet.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    Answer(IDOK);
    SelCommand(ID_VSP_IMPORT);
    ASSERT_EQ(driver.texts.size(), 9u);
    EXPECT_EQ(driver.texts[8], "Olm is an idjit and can't code the importer to work with\n8 bit images yet.");
    EXPECT_EQ(driver.captions[8], "Off with his head!");
    EXPECT_EQ(mw.vsp.TileCount(), 2);
    EXPECT_EQ(mw.vsp.Bpp(), 1u);
}

// The file name field and the import take a whole path, longer than
// MAX_PATH.
TEST_F(TileSelTest, ImportTakesAWholeLongFileName) {
    OpenWith({kRed});
    const fs::path deep = fs::path(dir.path) / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c');
    fs::create_directories(deep);
    const std::string sheet = (deep / "sheet.png").make_preferred().string();
    ASSERT_GT(sheet.size(), size_t(MAX_PATH));
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], &kBlue, 4);
    // Written under a short name first: saving renames through the ANSI
    // functions, which Wine holds to MAX_PATH; reading takes the long name.
    ASSERT_TRUE(WritePng(px.data(), 16, 16, File("short.png").c_str()));
    fs::copy_file(File("short.png"), sheet);
    std::string shown;
    driver.Then([&](HWND dlg) {
        DialogDriver::SetCheck(dlg, IDC_IMPORT_PADDING, false);
        DialogDriver::SetText(dlg, IDC_IMPORT_FILENAME, sheet.c_str());
        shown = DialogDriver::GetText(dlg, IDC_IMPORT_FILENAME);
        DialogDriver::Press(dlg, IDOK);
    });
    SelCommand(ID_VSP_IMPORT);
    EXPECT_EQ(shown.size(), sheet.size());
    EXPECT_EQ(driver.texts.size(), 1u) << "no refusal";
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kBlue}));
}

TEST_F(TileSelTest, StrandsAreEditedWithStepsAndCancel) {
    OpenWith({kRed, kGreen, kBlue});
    mw.vsp.anims[0].reserved = 0x1234;
    mw.vsp.anims[99] = VspAnim{4, 5, 6, 0x5678, 7};
    bool mainEnabled = true;
    driver.Then([&](HWND dlg) {
        mainEnabled = IsWindowEnabled(mw.hwnd) != FALSE;
        // A new strand shows 0, 0, 0 and Forward.
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_FIRST), "0");
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_DELAY), "0");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_VSPANIM_FORWARD), BST_CHECKED);
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_LABEL), "Strand 0");
        auto click = [dlg](int id) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };

        // Strand 0 edited, then "<": it is stored and strand 99 shows, its
        // unknown mode with no button checked.
        DialogDriver::SetText(dlg, IDC_VSPANIM_FIRST, "2");
        DialogDriver::SetText(dlg, IDC_VSPANIM_DELAY, "65541");
        click(IDC_VSPANIM_BACKANDFORTH);
        click(IDC_VSPANIM_PREVIOUS);
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_LABEL), "Strand 99");
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_FIRST), "4");
        for (int id : {IDC_VSPANIM_FORWARD, IDC_VSPANIM_BACKWARDS, IDC_VSPANIM_RANDOM, IDC_VSPANIM_BACKANDFORTH})
            EXPECT_EQ(IsDlgButtonChecked(dlg, id), BST_UNCHECKED) << id;
        // ">" from 99 stores it untouched (mode 7 kept) and wraps to 0.
        click(IDC_VSPANIM_NEXT);
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_LABEL), "Strand 0");
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_FIRST), "2");
        EXPECT_EQ(DialogDriver::GetText(dlg, IDC_VSPANIM_DELAY), "5");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_VSPANIM_BACKANDFORTH), BST_CHECKED);
        // Edits of the strand shown are dropped by Cancel.
        DialogDriver::SetText(dlg, IDC_VSPANIM_LAST, "9");
        click(IDC_VSPANIM_RANDOM);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    SelCommand(ID_VSP_ANIMATIONDATA);
    EXPECT_EQ(driver.captions.at(0), "VSP animation");
    EXPECT_FALSE(mainEnabled);
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 *") << "strands are saved with the tileset";
    const VspAnim& a = mw.vsp.anims[0];
    EXPECT_EQ(a.first, 2);
    EXPECT_EQ(a.last, 0);
    EXPECT_EQ(a.delay, 5);
    EXPECT_EQ(a.mode, 3);
    EXPECT_EQ(a.reserved, 0x1234);
    const VspAnim& b = mw.vsp.anims[99];
    EXPECT_EQ(b.first, 4);
    EXPECT_EQ(b.mode, 7);
    EXPECT_EQ(b.reserved, 0x5678);

    // OK stores the strand shown.
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_VSPANIM_LAST, "-3");
        DialogDriver::Press(dlg, IDOK);
    });
    SelCommand(ID_VSP_ANIMATIONDATA);
    EXPECT_EQ(mw.vsp.anims[0].last, 0);
    EXPECT_EQ(mw.vsp.anims[0].first, 2);
}

// The colour in the middle of the strand dialog's preview, as the dialog's
// own owner-draw code paints it into a bitmap.
COLORREF PreviewColour(HWND dialog) {
    HWND preview = GetDlgItem(dialog, IDC_VSPANIM_PREVIEW);
    RECT r{};
    GetClientRect(preview, &r);
    HDC screen = GetDC(preview);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    ReleaseDC(preview, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_VSPANIM_PREVIEW;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = preview;
    item.hDC = dc;
    item.rcItem = r;
    SendMessageA(dialog, WM_DRAWITEM, IDC_VSPANIM_PREVIEW, reinterpret_cast<LPARAM>(&item));
    const COLORREF c = GetPixel(dc, r.right / 2, r.bottom / 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return c;
}

// The preview shows the next frame on each tick of its timer. The test
// sends the ticks itself, so what it sees does not depend on how fast the
// machine is; how long a frame stays is StrandFrameMilliseconds' (tested
// natively).
TEST_F(TileSelTest, ThePreviewPlaysTheStrand) {
    OpenWith({kRed, kGreen, kBlue});
    const COLORREF r = RGB(255, 0, 0), g = RGB(0, 255, 0), b = RGB(0, 0, 255);
    struct Case {
        int mode;
        std::vector<COLORREF> frames;
    };
    const std::vector<Case> cases = {
        {IDC_VSPANIM_FORWARD, {r, g, b, r, g}},
        {IDC_VSPANIM_BACKWARDS, {b, g, r, b, g}},
        {IDC_VSPANIM_BACKANDFORTH, {r, g, b, g, r}},
    };
    std::vector<std::vector<COLORREF>> seen;
    std::vector<COLORREF> afterOtherTimer;
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_VSPANIM_FIRST, "0");
        DialogDriver::SetText(dlg, IDC_VSPANIM_LAST, "2");
        DialogDriver::SetText(dlg, IDC_VSPANIM_DELAY, "5");
        for (const Case& c : cases) {
            // Choosing the mode restarts the preview at its first frame.
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(c.mode, BN_CLICKED), 0);
            std::vector<COLORREF> frames;
            for (size_t i = 0; i < c.frames.size(); ++i) {
                frames.push_back(PreviewColour(dlg));
                SendMessageA(dlg, WM_TIMER, VspAnimDlg::kPreviewTimer, 0);
            }
            seen.push_back(frames);
        }
        // Another timer's tick shows no new frame.
        afterOtherTimer.push_back(PreviewColour(dlg));
        SendMessageA(dlg, WM_TIMER, VspAnimDlg::kPreviewTimer + 1, 0);
        afterOtherTimer.push_back(PreviewColour(dlg));
        DialogDriver::Press(dlg, IDCANCEL);
    });
    SelCommand(ID_VSP_ANIMATIONDATA);
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].frames) << cases[i].mode;
    ASSERT_EQ(afterOtherTimer.size(), 2u);
    EXPECT_EQ(afterOtherTimer[1], afterOtherTimer[0]);
}

TEST_F(TileSelTest, ConvertTo32bppOnceThenTold) {
    // An 8-bit tileset with palette entry 1 red.
    mw.vsp.Create(16, 16);
    mw.vsp.Release();
    mw.vsp.bpp = 1;
    mw.vsp.tileCount = 2;
    mw.vsp.pixels = std::make_unique<uint8_t[]>(512);
    std::memset(mw.vsp.TilePixels(1), 1, 256);
    mw.vsp.palette[3] = 63;
    ShowTileSel();
    const uint32_t shown = ImageColour(mw.tileSel.tileImages[1]);
    EXPECT_EQ(shown, 0xFF0000FCu);

    SelCommand(ID_VSP_CONVERT32);
    EXPECT_EQ(mw.vsp.Bpp(), 4u);
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 *") << "the tileset saved with the map changed";
    EXPECT_EQ(TileColour(mw.vsp, 1), 0xFF0000FCu);
    EXPECT_EQ(driver.texts.size(), 0u);
    Answer(IDOK);
    SelCommand(ID_VSP_CONVERT32);
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "VSP is already 32bpp!");
    EXPECT_EQ(driver.captions[0], "");
    mw.tileSel.Paint();
    EXPECT_EQ(ImageColour(mw.tileSel.tileImages[1]), shown);
}

TEST_F(TileSelTest, SaveAsWritesEachTypeAndTellsFailures) {
    std::vector<uint32_t> forty(40, kGreen);
    forty[33] = kRed;
    OpenWith(forty);
    std::strcpy(mw.vsp.fileName, "kept.vsp");

    struct Case { int type; const char* name; std::vector<uint8_t> head; };
    const Case cases[] = {
        {1, "old.vsp", {5, 0}},  // the old format, 32-bit tiles: version 5
        {2, "new.vsp", {6, 0}},
        {3, "sheet.png", {0x89, 'P', 'N', 'G'}},
    };
    for (const Case& c : cases) {
        ChooseFile(File(c.name), c.type);
        SelCommand(ID_VSP_SAVEAS);
        EXPECT_EQ(driver.captions.back(), "Save VSP as...");
        EXPECT_EQ(Head(File(c.name), c.head.size()), c.head) << c.name;
    }
    // A name without an extension gets the type's.
    ChooseFile(File("bare"), 3);
    SelCommand(ID_VSP_SAVEAS);
    EXPECT_FALSE(fs::exists(File("bare")));
    EXPECT_EQ(Head(File("bare.png"), 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    ChooseFile(File("plain"), 2);
    SelCommand(ID_VSP_SAVEAS);
    EXPECT_EQ(Head(File("plain.vsp"), 2), (std::vector<uint8_t>{6, 0}));
    EXPECT_STREQ(mw.vsp.fileName, "kept.vsp") << "Save As keeps the tileset's name";
    Vsp back;
    ASSERT_TRUE(back.Load(File("old.vsp").c_str()));
    EXPECT_EQ(back.TileCount(), 40);
    auto png = ReadPng(File("sheet.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 512);
    EXPECT_EQ(png->height, 32);
    // Tile 33 at column 1 of the second row; the rest of that row green fill.
    EXPECT_EQ(png->pixels[(16 * 512 + 16) * 4], 0xFF);
    EXPECT_EQ(png->pixels[(16 * 512 + 16) * 4 + 1], 0);
    EXPECT_EQ(png->pixels[(20 * 512 + 400) * 4 + 1], 0xFF);

    // The old format with 8 x 8 tiles: nothing written, logged and told.
    mw.vsp.Create(8, 8);
    ChooseFile(File("small.vsp"), 1);
    HWND boxOwner = nullptr;
    driver.Then([&](HWND box) {
        boxOwner = GetWindow(box, GW_OWNER);
        DialogDriver::Press(box, IDOK);
    });
    SelCommand(ID_VSP_SAVEAS);
    EXPECT_FALSE(fs::exists(File("small.vsp")));
    EXPECT_EQ(boxOwner, mw.tileSel.hwnd);
    EXPECT_NE(driver.texts.back().find("16x16"), std::string::npos) << driver.texts.back();
    const std::vector<uint8_t> log = ReadBytes("gridlark.log");
    EXPECT_NE(std::string(log.begin(), log.end()).find("pVsp->SaveAs failed! ;_;"), std::string::npos);

    // A sheet of no tiles cannot be written either.
    while (mw.vsp.TileCount() > 0) mw.vsp.DeleteTile(0);
    ChooseFile(File("none.png"), 3);
    Answer(IDOK);
    SelCommand(ID_VSP_SAVEAS);
    EXPECT_EQ(driver.texts.back(), "The tileset has no tiles to export.");
    EXPECT_FALSE(fs::exists(File("none.png")));
}

TEST_F(TileSelTest, SaveWritesTheCurrentFormatAndAsksForAMissingName) {
    OpenWith({kRed, kBlue});
    // No name yet: asked as Save As does, and remembered for the next Save.
    ASSERT_STREQ(mw.vsp.fileName, "");
    ChooseFile(File("named.vsp"));
    SelCommand(ID_VSP_SAVE);
    EXPECT_EQ(driver.captions.at(0), "Save VSP as...");
    EXPECT_EQ(Head(File("named.vsp"), 2), (std::vector<uint8_t>{6, 0}));
    OnTile(0, ID_TILESEL_DELETE);
    SelCommand(ID_VSP_SAVE);
    Vsp back;
    ASSERT_TRUE(back.Load(File("named.vsp").c_str()));
    EXPECT_EQ(back.TileCount(), 1);
    EXPECT_EQ(driver.captions.size(), 1u) << "asked only once";

    // A name that cannot be written is told, by a box of the tileset window.
    const std::string nowhere = File("gone/art.vsp");
    std::strcpy(mw.vsp.fileName, nowhere.c_str());
    HWND boxOwner = nullptr;
    driver.Then([&](HWND box) {
        boxOwner = GetWindow(box, GW_OWNER);
        DialogDriver::Press(box, IDOK);
    });
    SelCommand(ID_VSP_SAVE);
    EXPECT_EQ(boxOwner, mw.tileSel.hwnd);
    EXPECT_EQ(driver.texts.back(), "Could not write the tileset " + nowhere + ".");
    EXPECT_TRUE(IsWindowEnabled(mw.hwnd));
}

TEST_F(TileSelTest, LoadVspReplacesTheTilesetAndTheMapSavesItUnderItsName) {
    OpenWith({kRed});
    fs::create_directory(dir.path / "art");
    fs::create_directory(dir.path / "maps");
    {
        Vsp v;
        v.Create(16, 16);
        while (v.TileCount() > 3) v.DeleteTile(0);
        std::memset(v.TilePixels(2), 0x77, 1024);
        ASSERT_TRUE(v.Save(File("art/forest.vsp").c_str()));
    }
    ChooseFile(File("art/forest.vsp"));
    Command(ID_FILE_LOADVSP);
    EXPECT_EQ(driver.captions.at(0), "Load VSP");
    EXPECT_EQ(mw.vsp.TileCount(), 3);
    EXPECT_STREQ(mw.map.VspName(), "forest.vsp");
    ExpectImagesMatch();
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 *") << "the map names another tileset";

    // The next map save writes the tileset next to the map under that name.
    ChooseFile(File("maps/level.map"));
    Command(ID_FILE_SAVEMAPAS);
    EXPECT_EQ(ReadBytes(File("maps/forest.vsp")), ReadBytes(File("art/forest.vsp")));
    EXPECT_EQ(WindowText(mw.hwnd), "Gridlark 2.7 - [level.map]");

    // A file that is not a tileset is refused with the reason; nothing changes.
    WriteBytes(File("art/bad.vsp"), {9, 0, 1, 2, 3});
    ChooseFile(File("art/bad.vsp"));
    Answer(IDOK);
    Command(ID_FILE_LOADVSP);
    EXPECT_NE(driver.texts.back().find("bad.vsp is not a tileset"), std::string::npos) << driver.texts.back();
    EXPECT_EQ(mw.vsp.TileCount(), 3);
    EXPECT_STREQ(mw.map.VspName(), "forest.vsp");
}

// Load VSP is an undo step of its own: Ctrl+Z brings back the tileset and
// its name together, so the next save writes each tileset's tiles only
// into its own file.
TEST_F(TileSelTest, UndoingLoadVspBringsBackTheTilesetAndItsName) {
    fs::create_directory(dir.path / "maps");
    OpenWith({kRed, kGreen});
    mw.map.SetVspName("a.vsp");
    ChooseFile(File("maps/level.map"));
    Command(ID_FILE_SAVEMAPAS);
    const std::vector<uint8_t> aBytes = ReadBytes(File("maps/a.vsp"));
    ASSERT_FALSE(aBytes.empty());
    {
        Vsp v;
        v.Create(16, 16);
        while (v.TileCount() > 3) v.DeleteTile(0);
        std::memset(v.TilePixels(2), 0x77, 1024);
        ASSERT_TRUE(v.Save(File("maps/b.vsp").c_str()));
    }
    const std::vector<uint8_t> bBytes = ReadBytes(File("maps/b.vsp"));
    // A map edit, then Load VSP, then Ctrl+Z.
    mw.history.SetTile(mw.map, 1, 1, 0, 1);
    ChooseFile(File("maps/b.vsp"));
    Command(ID_FILE_LOADVSP);
    ASSERT_EQ(mw.vsp.TileCount(), 3);
    Command(ID_EDIT_UNDO);
    PumpMessages();
    EXPECT_STREQ(mw.map.VspName(), "a.vsp");
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{kRed, kGreen}));
    ExpectImagesMatch();
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 1u) << "only the Load VSP step is undone";
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(ReadBytes(File("maps/a.vsp")), aBytes);
    EXPECT_EQ(ReadBytes(File("maps/b.vsp")), bBytes);
    Command(ID_EDIT_REDO);
    EXPECT_STREQ(mw.map.VspName(), "b.vsp");
    EXPECT_EQ(mw.vsp.TileCount(), 3);
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(ReadBytes(File("maps/a.vsp")), aBytes);
    EXPECT_EQ(ReadBytes(File("maps/b.vsp")), bBytes);
}

TEST_F(TileSelTest, ATilesetReplacedByTheMainWindowIsRedrawnFromFreshImages) {
    OpenWith(std::vector<uint32_t>(100, kRed));
    // New Map with 8 x 8 tiles: the same tile count, another size.
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_NEWMAP_TILEWIDTH, "8");
        DialogDriver::SetText(dlg, IDC_NEWMAP_TILEHEIGHT, "8");
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_FILE_NEWMAP);
    PumpMessages();
    ASSERT_EQ(mw.tileSel.tileImages.size(), 100u);
    EXPECT_EQ(mw.tileSel.tileImages[5].width, 8);
    EXPECT_EQ(ImageColour(mw.tileSel.tileImages[5]), 0u);
}

TEST_F(TileSelTest, ShutdownHidesAndThenRemovesTheWindow) {
    OpenWith({kRed});
    HWND window = mw.tileSel.hwnd;
    mw.Shutdown();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(mw.tileSel.hwnd, nullptr);
    EXPECT_FALSE(mw.tileSel.shown);
}

}  // namespace
