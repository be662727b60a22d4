// What the editor keeps per user between runs: the recent maps in the File
// menu and where its windows were. Each test restarts the editor on the
// same settings key, as a user closes and starts it again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "core/map.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "res/resource.h"
#include "tileset/vsp.h"

namespace {

namespace fs = std::filesystem;

// Reads the first submenu of the window's menu bar, item by item. A separator has the ID 0 and no
// text, so it is written as "-"; other entries keep their "&" and tab characters, which the
// expected lists must therefore spell out.
std::vector<std::string> FileMenu(HWND window) {
    std::vector<std::string> items;
    HMENU file = GetSubMenu(GetMenu(window), 0);
    for (int i = 0, n = GetMenuItemCount(file); i < n; ++i) {
        char text[512] = "";
        GetMenuStringA(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back(GetMenuItemID(file, i) == 0 ? "-" : text);
    }
    return items;
}

std::string Title(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The placement's normal rectangle is the restored one, even while the window is maximised or
// minimised. It is in workspace coordinates, so compare it with another Frame result and not with
// GetWindowRect.
RECT Frame(HWND window) {
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement needs the length set beforehand, or it fails and leaves the rectangle at
    // zero.
    wp.length = sizeof wp;
    GetWindowPlacement(window, &wp);
    return wp.rcNormalPosition;
}

class UserSettingsTest : public EditorTest {
protected:
    void SetUp() override {
        fs::create_directory(dir.path / "maps");
        StartEditor();
        // One tileset for every map of the test.
        Vsp v;
        v.Create(16, 16);
        ASSERT_TRUE(v.Save(Maps("art.vsp").c_str()));
    }
    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }
    // The tileset is named without a folder; SetUp has saved art.vsp beside the maps. A failed
    // ASSERT here returns from this helper alone, so the test goes on to its own check of opening
    // the map.
    void WriteMap(const std::string& name) {
        Map m;
        ASSERT_TRUE(m.Resize(4, 4));
        m.SetVspName("art.vsp");
        ASSERT_TRUE(m.Save(Maps(name).c_str()));
    }
    // Closes the editor and starts it again on the same settings, as a
    // fresh object (the fixture's member, made anew), with `between` run
    // while it is closed.
    void Restart(const std::function<void()>& between = [] {}) {
        // Shutdown and the pumping come first, so that waiting messages are handled while the
        // object still exists. `between` follows them, so that what it writes is not replaced by
        // anything stored on closing.
        mw.Shutdown();
        PumpMessages();
        between();
        mw.~MainWindow();
        new (&mw) MainWindow();
        // The fresh object no longer has the test's key; it must be set before Create so that the
        // window starts from the test's settings.
        mw.settingsStore.subKey = kSettingsKey;
        ASSERT_TRUE(mw.Create(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
        // The old pointer led into the destroyed object, so it is taken again.
        view = mw.view.get();
        PumpMessages();
    }
};

TEST_F(UserSettingsTest, TheLastEightMapsAreListedNewestFirstAndSurviveARestart) {
    // With no map opened yet there is no recent group, nor a second separator for it.
    EXPECT_EQ(FileMenu(mw.hwnd), (std::vector<std::string>{"&New Map", "&Open Map\tCtrl+O", "Load &VSP",
                                                            "&Save Map\tF10 or Ctrl+S", "Save Map &As", "-",
                                                            "&Import Tiled Map...", "Ex&port to Tiled...", "-", "E&xit\tAlt+F4"}));
    for (int i = 1; i <= 9; ++i) {
        WriteMap("m" + std::to_string(i) + ".map");
        ASSERT_TRUE(mw.OpenMapFile(Maps("m" + std::to_string(i) + ".map").c_str()));
    }
    std::vector<std::string> want = {"&New Map", "&Open Map\tCtrl+O", "Load &VSP", "&Save Map\tF10 or Ctrl+S",
                                     "Save Map &As", "-", "&Import Tiled Map...", "Ex&port to Tiled...", "-"};
    // Nine maps for eight places: i = 9 gives "&1" with m9.map, i = 2 gives "&8" with m2.map, and
    // m1.map has dropped out.
    for (int i = 9; i >= 2; --i) want.push_back("&" + std::to_string(10 - i) + " " + Maps("m" + std::to_string(i) + ".map"));
    want.push_back("-");
    want.push_back("E&xit\tAlt+F4");
    EXPECT_EQ(FileMenu(mw.hwnd), want);

    Restart();
    // An ASSERT inside Restart ends Restart but not the test, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(FileMenu(mw.hwnd), want);
    // &3 opens the third newest, which moves to the front.
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_RECENT1 + 2, 0);
    PumpMessages();
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [m7.map]");
    // Nine fixed entries come first, so index 9 is the newest map. The order m9, m8, m7 has become
    // m7, m9, m8, which puts m8 at index 11.
    EXPECT_EQ(FileMenu(mw.hwnd).at(9), "&1 " + Maps("m7.map"));
    EXPECT_EQ(FileMenu(mw.hwnd).at(11), "&3 " + Maps("m8.map"));
}

TEST_F(UserSettingsTest, ARecentMapWhoseFileIsGoneIsToldAndLeavesTheList) {
    WriteMap("kept.map");
    WriteMap("gone.map");
    ASSERT_TRUE(mw.OpenMapFile(Maps("kept.map").c_str()));
    ASSERT_TRUE(mw.OpenMapFile(Maps("gone.map").c_str()));
    // Opening kept.map again makes it the newest and the current map, so gone.map is second and
    // answers to ID_FILE_RECENT1 + 1.
    ASSERT_TRUE(mw.OpenMapFile(Maps("kept.map").c_str()));
    fs::remove(Maps("gone.map"));
    // The answer is prepared first, because SendMessage does not return until the dialog has been
    // closed.
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDOK); });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_RECENT1 + 1, 0);
    PumpMessages();
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0],
              "The map " + Maps("gone.map") + " is no longer there. It was removed from the recent maps.");
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [kept.map]");
    const std::vector<std::string> menu = FileMenu(mw.hwnd);
    // Counts the entries with a digit from 1 to 8 after the "&", which leaves out commands such as
    // "&New Map".
    EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [](const std::string& s) { return s.rfind("&", 0) == 0 && s[1] >= '1' && s[1] <= '8'; }), 1);
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(FileMenu(mw.hwnd).at(9), "&1 " + Maps("kept.map"));
    // The separator directly after the single entry shows that gone.map did not return from the
    // stored list.
    EXPECT_EQ(FileMenu(mw.hwnd).at(10), "-");
}

TEST_F(UserSettingsTest, ARecentMapAsksBeforeUnsavedChangesGo) {
    WriteMap("a.map");
    ASSERT_TRUE(mw.OpenMapFile(Maps("a.map").c_str()));
    mw.history.SetTile(mw.map, 1, 1, 0, 3);
    mw.AfterEdit(true);
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    // The first recent map is a.map itself, so going ahead would load the file again over the
    // edited tile.
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_RECENT1, 0);
    PumpMessages();
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_NE(driver.texts[0].find("Save changes"), std::string::npos) << driver.texts[0];
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 3u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [a.map] *");
}

TEST_F(UserSettingsTest, WindowsComeBackWhereTheyWere) {
    SetWindowPos(mw.hwnd, nullptr, 40, 50, 700, 520, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_VSP, 0);
    PumpMessages();
    ASSERT_TRUE(mw.tileSel.hwnd);
    SetWindowPos(mw.tileSel.hwnd, nullptr, 300, 120, 360, 280, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    // Both frames are read before the restart, as these window handles do not outlive it.
    const RECT main = Frame(mw.hwnd), tiles = Frame(mw.tileSel.hwnd);
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    const RECT mainAgain = Frame(mw.hwnd);
    EXPECT_EQ(mainAgain.left, main.left);
    EXPECT_EQ(mainAgain.top, main.top);
    EXPECT_EQ(mainAgain.right, main.right);
    EXPECT_EQ(mainAgain.bottom, main.bottom);
    SendMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_VSP, 0);
    PumpMessages();
    ASSERT_TRUE(mw.tileSel.hwnd);
    const RECT tilesAgain = Frame(mw.tileSel.hwnd);
    EXPECT_EQ(tilesAgain.left, tiles.left);
    EXPECT_EQ(tilesAgain.top, tiles.top);
    EXPECT_EQ(tilesAgain.right, tiles.right);
    EXPECT_EQ(tilesAgain.bottom, tiles.bottom);
}

TEST_F(UserSettingsTest, AWindowStoredOffEveryMonitorOpensOnTheScreen) {
    // As left on a second monitor that is gone now.
    Restart([this] { mw.settingsStore.WriteText("MainWindow", "30000 30000 640 480 0"); });
    ASSERT_FALSE(HasFatalFailure());
    RECT r{};
    GetWindowRect(mw.hwnd, &r);
    RECT screen{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    // GetWindowRect and the work area both use screen coordinates, so the edges can be compared
    // directly.
    EXPECT_GE(r.left, screen.left);
    EXPECT_GE(r.top, screen.top);
    EXPECT_LE(r.right, screen.right);
    EXPECT_LE(r.bottom, screen.bottom);
    // The window is moved but not shrunk: its width is still the 640 of the stored text.
    EXPECT_EQ(r.right - r.left, 640);
}

}  // namespace
