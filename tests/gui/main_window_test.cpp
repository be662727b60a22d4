// The real main window driven with messages: start-up, the file commands
// through the common file dialogs and the dialogs, layers and accelerators,
// the toolbar and status bar, the wheel and the scroll bars, and the
// failures that must not lose work.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/about.h"
#include "app/keys_and_mouse.h"
#include "core/log.h"
#include "core/win/editor_messages.h"
#include "app/win/main_window.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "res/resource.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// The common file dialog's file name field: the combo box of the explorer
// style dialog, and the plain edit of the older one.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

std::string StatusPart(HWND statusBar, int part) {
    char text[256] = "";
    SendMessageA(statusBar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Title(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

uint16_t VersionOf(const std::string& vspFile) {
    std::vector<uint8_t> b = ReadBytes(vspFile);
    return b.size() < 2 ? 0 : static_cast<uint16_t>(b[0] | b[1] << 8);
}

// A tileset of 16 x 16 tiles, tile k filled with colour[k] (RGBA bytes).
void WriteTileset(const std::string& path, const std::vector<uint32_t>& colours) {
    Vsp v;
    v.Create(16, 16);
    while (v.TileCount() > static_cast<int>(colours.size())) v.DeleteTile(v.TileCount() - 1);
    for (int k = 0; k < v.TileCount(); ++k)
        for (int i = 0; i < 256; ++i) std::memcpy(v.TilePixels(k) + i * 4, &colours[static_cast<size_t>(k)], 4);
    ASSERT_TRUE(v.Save(path.c_str()));
}

// A legacy map: one 4 x 3 layer whose cells hold `tiles`, on tileset
// `vspName`. Every grid is written with literal codes only.
std::vector<uint8_t> LegacyMap(const std::string& vspName, const std::vector<uint16_t>& tiles) {
    ByteWriter b;
    b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x35).U8(0x00).U32(0);
    auto text = [&](const std::string& s, size_t n) { b.Text(s.substr(0, n)).Zeros(n - std::min(n, s.size())); };
    text(vspName, 60);
    text("", 60);
    text("1", 20);
    b.U16(0).U16(0).Zeros(51);
    b.U8(1);                                              // layers
    b.U8(1).U8(1).U8(1).U8(1).U16(4).U16(3).U8(0).Zeros(3);
    b.U32(static_cast<uint32_t>(tiles.size() * 2));
    for (uint16_t t : tiles) b.U16(t);
    b.U32(12).Zeros(12);                                  // obstruction
    b.U32(12).Zeros(12);                                  // zones
    b.I32(0).U8(0).U8(0).U8(0).U32(0);                    // zones, sprites, entities, scripts
    return b.bytes;
}

class MainWindowTest : public EditorTest {
protected:
    void SetUp() override {
        fs::create_directory(dir.path / "maps");
        fs::create_directory(dir.path / "work");
        StartEditor(dir.path / "work");  // the log away from the maps
    }

    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }
    void Command(int id) { SendMessageA(mw.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // Queues: type `path` into the next file dialog and press OK.
    void ChooseFile(const std::string& path) {
        driver.Then([path](HWND dlg) {
            SetDlgItemTextA(dlg, kFileNameCombo, path.c_str());
            SetDlgItemTextA(dlg, kFileNameEdit, path.c_str());
            DialogDriver::Press(dlg, IDOK);
        });
    }
    // Queues: answer the next dialog or message box with `button`.
    void Answer(int button = IDOK) {
        driver.Then([button](HWND dlg) { DialogDriver::Press(dlg, button); });
    }
    // The text of every message box seen so far, captions of dialogs as "".
    std::vector<std::string> Texts() { return {driver.texts.begin(), driver.texts.end()}; }

    BYTE ButtonState(int command) {
        return static_cast<BYTE>(SendMessageA(mw.toolbar, TB_GETSTATE, static_cast<WPARAM>(command), 0));
    }
    int ButtonImage(int command) {
        return static_cast<int>(SendMessageA(mw.toolbar, TB_GETBITMAP, static_cast<WPARAM>(command), 0));
    }
    // Sends the key through the loop's own accelerator step.
    void Key(UINT vk, bool shift = false, bool control = false) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{mw.hwnd, WM_KEYDOWN, vk, 1, 0, {}};
        mw.Dispatch(msg);
        keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        PumpMessages();
    }
    bool QuitPosted() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    }
    // A current map "level.map" of `layers` layers, 3 x 2, cell (2, 1) of
    // layer 0 holding tile 2, on tileset "art.vsp" (red, green, blue, white).
    void WriteLevel(int layers = 2, const char* vspName = "art.vsp") {
        Map m;
        ASSERT_TRUE(m.Resize(3, 2));
        for (int i = 1; i < layers; ++i) ASSERT_TRUE(m.AddLayer());
        m.SetTile(2, 1, 0, 2);
        m.SetVspName(vspName);
        ASSERT_TRUE(m.Save(Maps("level.map").c_str()));
        WriteTileset(Maps("art.vsp"), {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF});
    }
    uint32_t TileImagePixel(int tile) {
        const Image& image = view->renderer.tileImages.at(static_cast<size_t>(tile));
        uint32_t p;
        std::memcpy(&p, image.pixels.data(), 4);
        return p;
    }
};

TEST_F(MainWindowTest, StartsWithANewMapTheDefaultTilesetAndItsBars) {
    char cls[64] = "";
    GetClassNameA(mw.hwnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "GLKMainWnd");
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
    RECT r;
    GetWindowRect(mw.hwnd, &r);
    EXPECT_EQ(r.right - r.left, 544);
    EXPECT_EQ(r.bottom - r.top, 375);
    EXPECT_NE(GetMenu(mw.hwnd), nullptr);
    EXPECT_EQ(mw.map.width, 100);
    EXPECT_EQ(mw.map.height, 100);
    EXPECT_EQ(mw.map.LayerCount(), 1);
    EXPECT_EQ(mw.vsp.TileCount(), 100);
    EXPECT_EQ(mw.vsp.tileWidth, 16);
    EXPECT_EQ(view->activeLayer, 0);
    EXPECT_EQ(GetFocus(), mw.hwnd);
    EXPECT_NE(ReadBytes("gridlark.log").size(), 0u);

    // Toolbar: 18 entries; with one layer only button 1 is usable, pressed
    // and red; the overlays are enabled, up and grey.
    EXPECT_EQ(SendMessageA(mw.toolbar, TB_BUTTONCOUNT, 0, 0), 18);
    EXPECT_EQ(GetDlgCtrlID(mw.toolbar), IDC_TOOLBAR);
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_LAYER1), TBSTATE_ENABLED | TBSTATE_PRESSED);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_LAYER1), TBIMG_LAYER1_ACTIVE);
    for (int id = ID_LAYERVIEW_LAYER2; id <= ID_LAYERVIEW_LAYER6; ++id) EXPECT_EQ(ButtonState(id), 0) << id;
    const int overlays[3] = {ID_LAYERVIEW_OBSTRUCTIONS, ID_LAYERVIEW_ZONES, ID_LAYERVIEW_ENTITIES};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ButtonState(overlays[k]), TBSTATE_ENABLED) << k;
        EXPECT_EQ(ButtonImage(overlays[k]), TBIMG_OBSTRUCTIONS + k) << k;
    }

    // The view fills the client area between the toolbar (plus 2 pixels)
    // and the status bar; its class and child styles are the view's own.
    GetClassNameA(view->window, cls, sizeof cls);
    EXPECT_STREQ(cls, "GLK map view");
    RECT client, bar, status, placed;
    GetClientRect(mw.hwnd, &client);
    GetClientRect(mw.toolbar, &bar);
    GetClientRect(mw.statusBar, &status);
    GetWindowRect(view->window, &placed);
    MapWindowPoints(nullptr, mw.hwnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, bar.bottom + 2);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom - status.bottom);
    EXPECT_GT(bar.bottom, 0);

    // The status bar stays empty until the pointer moves over the view.
    EXPECT_EQ(StatusPart(mw.statusBar, 0), "");
    mw.map.SetTile(2, 1, 0, 7);
    view->leftTile = 3;
    SendMessageA(mw.hwnd, MSG_RIGHT_TILE, 5, 0);  // the right tile
    SendMessageA(view->window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
    EXPECT_EQ(StatusPart(mw.statusBar, 0), "(2,1)");
    EXPECT_EQ(StatusPart(mw.statusBar, 1), "Left tile: 3  Right tile: 5");
    EXPECT_EQ(StatusPart(mw.statusBar, 2), "Tile under cursor: 7");
}

TEST_F(MainWindowTest, MinimizingLeavesTheViewAloneAndRestoringLaysItOut) {
    RECT before, now;
    GetWindowRect(view->window, &before);
    ShowWindow(mw.hwnd, SW_MINIMIZE);
    PumpMessages();
    GetWindowRect(view->window, &now);
    EXPECT_EQ(now.right - now.left, before.right - before.left);
    EXPECT_EQ(now.bottom - now.top, before.bottom - before.top);
    ShowWindow(mw.hwnd, SW_RESTORE);
    MoveWindow(mw.hwnd, 0, 0, 700, 500, TRUE);
    PumpMessages();
    RECT client, status;
    GetClientRect(mw.hwnd, &client);
    GetClientRect(mw.statusBar, &status);
    GetWindowRect(view->window, &now);
    EXPECT_EQ(now.right - now.left, client.right);
    EXPECT_GT(now.bottom - now.top, before.bottom - before.top);
}

TEST_F(MainWindowTest, NewMapThroughTheDialog) {
    // OK at once: 100 x 100 with a blank 16 x 16 tileset.
    mw.vsp.Create(32, 32);
    ASSERT_TRUE(mw.map.Resize(5, 5));
    Answer(IDOK);
    Command(ID_FILE_NEWMAP);
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Create a New Map");
    EXPECT_EQ(mw.map.width, 100);
    EXPECT_EQ(mw.map.height, 100);
    EXPECT_EQ(mw.vsp.tileWidth, 16);
    EXPECT_EQ(mw.vsp.tileHeight, 16);
    EXPECT_EQ(view->activeLayer, 0);

    // Width 0 gives 1; the tile size goes to the tileset.
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, "0");
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPHEIGHT, "7");
        DialogDriver::SetText(dlg, IDC_NEWMAP_TILEWIDTH, "8");
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_FILE_NEWMAP);
    EXPECT_EQ(mw.map.width, 1);
    EXPECT_EQ(mw.map.height, 7);
    EXPECT_EQ(mw.vsp.tileWidth, 8);

    // Cancel changes nothing.
    Answer(IDCANCEL);
    Command(ID_FILE_NEWMAP);
    EXPECT_EQ(mw.map.height, 7);
}

TEST_F(MainWindowTest, NewMapLoadingATilesetByName) {
    WriteTileset(Maps("art.vsp"), {0xFF0000FF, 0xFF00FF00});
    const std::string name = Maps("art.vsp");
    driver.Then([name](HWND dlg) {
        DialogDriver::SetCheck(dlg, IDC_NEWMAP_CREATEVSP, false);
        DialogDriver::SetCheck(dlg, IDC_NEWMAP_LOADVSP, true);
        DialogDriver::SetText(dlg, IDC_NEWMAP_VSPFILENAME, name.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_FILE_NEWMAP);
    EXPECT_EQ(mw.vsp.TileCount(), 2);
    EXPECT_EQ(TileImagePixel(1), 0xFF00FF00u);
    // The map is named after the file chosen.
    EXPECT_STREQ(mw.map.VspName(), "art.vsp");
}

TEST_F(MainWindowTest, OpenMapFindsItsTilesetNextToTheMapAndShowsEveryLayer) {
    WriteLevel(3);
    view->state.layerVisible.assign(10, false);
    ASSERT_TRUE(view->SetActiveLayer(EDIT_ZONES));
    ChooseFile(Maps("level.map"));
    fs::current_path(dir.path / "work");
    Command(ID_FILE_OPENMAP);
    fs::current_path(dir.path / "work");  // the dialog may move it; the tileset must not depend on it

    EXPECT_EQ(driver.captions.at(0), "Load Map");
    EXPECT_EQ(mw.map.width, 3);
    EXPECT_EQ(mw.map.LayerCount(), 3);
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 2u);
    EXPECT_EQ(mw.vsp.TileCount(), 4);
    EXPECT_EQ(TileImagePixel(2), 0xFFFF0000u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    EXPECT_EQ(std::string(mw.files.mapFileName.text), Maps("level.map"));
    EXPECT_EQ(view->activeLayer, 0);
    EXPECT_EQ(view->state.layerVisible, std::vector<bool>(3, true));
    EXPECT_FALSE(view->state.showZones);
    EXPECT_EQ(driver.texts.size(), 1u) << "no message box";
    PumpMessages();
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_LAYER3), TBSTATE_ENABLED | TBSTATE_PRESSED);
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_LAYER4), 0);
}

TEST_F(MainWindowTest, OpenMapReadsTheLegacyFormat) {
    WriteTileset(Maps("old.vsp"), {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    WriteBytes(Maps("old.map"), LegacyMap("old.vsp", {0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 2, 2}));
    ChooseFile(Maps("old.map"));
    Command(ID_FILE_OPENMAP);
    EXPECT_EQ(mw.map.width, 4);
    EXPECT_EQ(mw.map.height, 3);
    EXPECT_EQ(mw.map.GetTile(1, 0, 0), 1u);
    EXPECT_EQ(mw.map.GetTile(3, 2, 0), 2u);
    EXPECT_EQ(mw.vsp.TileCount(), 3);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [old.map]");
    EXPECT_EQ(driver.texts.size(), 1u) << "no message box";
}

TEST_F(MainWindowTest, AMapThatFailsToLoadChangesNothing) {
    WriteLevel();
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    mw.map.SetTile(0, 0, 0, 3);
    WriteBytes(Maps("broken.map"), {'M', 'A', 'P', 0xF9, '6', 0, 9, 9, 9});

    ChooseFile(Maps("broken.map"));
    Answer(IDOK);
    Command(ID_FILE_OPENMAP);
    ASSERT_EQ(driver.texts.size(), 3u);
    EXPECT_NE(driver.texts[2].find(Maps("broken.map")), std::string::npos) << driver.texts[2];
    EXPECT_EQ(mw.map.width, 3);
    EXPECT_EQ(mw.map.GetTile(0, 0, 0), 3u);
    EXPECT_EQ(mw.vsp.TileCount(), 4);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    EXPECT_EQ(std::string(mw.files.mapFileName.text), Maps("level.map"));
    EXPECT_FALSE(QuitPosted());
}

TEST_F(MainWindowTest, AnUnreadableTilesetIsToldAndNotWrittenOverOnSave) {
    WriteLevel();
    const std::vector<uint8_t> damaged = {6, 0, 4, 16, 0, 16};
    WriteBytes(Maps("art.vsp"), damaged);
    ChooseFile(Maps("level.map"));
    Answer(IDOK);
    Command(ID_FILE_OPENMAP);
    ASSERT_FALSE(driver.texts.empty());
    EXPECT_EQ(driver.texts.back(), "Error loading vsp " + Maps("art.vsp") + ": the file ends early");
    EXPECT_NE(driver.captions[1], "Fatal Error");
    EXPECT_FALSE(QuitPosted()) << "the editor keeps running";
    EXPECT_TRUE(IsWindow(mw.hwnd));
    EXPECT_EQ(mw.map.width, 3);
    EXPECT_EQ(mw.vsp.TileCount(), 100);
    EXPECT_EQ(mw.vsp.tileWidth, 16);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");

    mw.map.SetTile(0, 0, 0, 1);
    Answer(IDOK);
    Command(ID_FILE_SAVEMAP);
    ASSERT_EQ(driver.texts.size(), 3u);
    EXPECT_NE(driver.texts[2].find("art.vsp was not written"), std::string::npos) << driver.texts[2];
    EXPECT_EQ(ReadBytes(Maps("art.vsp")), damaged);
    Map back;
    ASSERT_TRUE(back.Load(Maps("level.map").c_str()));
    EXPECT_EQ(back.GetTile(0, 0, 0), 1u);
}

TEST_F(MainWindowTest, ATilesetNameLeavingTheMapsFolderIsRefused) {
    WriteLevel(1, "..\\victim.vsp");
    WriteTileset((dir.path / "victim.vsp").string(), {0xFF0000FF});
    const std::vector<uint8_t> victim = ReadBytes((dir.path / "victim.vsp").string());
    ChooseFile(Maps("level.map"));
    Answer(IDOK);
    Command(ID_FILE_OPENMAP);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_NE(driver.texts[1].find("..\\victim.vsp"), std::string::npos) << driver.texts[1];
    EXPECT_EQ(mw.map.width, 3);
    EXPECT_EQ(mw.vsp.TileCount(), 100) << "blank tileset, not the one named";

    Answer(IDOK);
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(driver.texts.size(), 3u);
    EXPECT_EQ(ReadBytes((dir.path / "victim.vsp").string()), victim);
}

TEST_F(MainWindowTest, SaveAsAddsMapAndWritesTheTilesetNextToIt) {
    ChooseFile(Maps("fresh"));
    Command(ID_FILE_SAVEMAPAS);
    EXPECT_EQ(driver.captions.at(0), "Save Map As...");
    EXPECT_TRUE(fs::exists(Maps("fresh.map")));
    EXPECT_FALSE(fs::exists(Maps("fresh")));
    // The new map's tileset takes the map's name.
    EXPECT_EQ(VersionOf(Maps("fresh.vsp")), 6);
    EXPECT_STREQ(mw.map.VspName(), "fresh.vsp");
    EXPECT_FALSE(fs::exists(Maps("untitled.vsp")));
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [fresh.map]");
    EXPECT_EQ(std::string(mw.files.mapFileName.text), Maps("fresh.map"));
    EXPECT_FALSE(fs::exists(dir.path / "work" / "fresh.vsp"));
    EXPECT_EQ(driver.texts.size(), 1u) << "no message box";
}

// Two new maps saved in one folder: each keeps its own tileset.
TEST_F(MainWindowTest, ASecondNewMapDoesNotReplaceTheFirstOnesTileset) {
    auto newMap = [&](const char* tileSize) {
        driver.Then([tileSize](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_NEWMAP_TILEWIDTH, tileSize);
            DialogDriver::SetText(dlg, IDC_NEWMAP_TILEHEIGHT, tileSize);
            DialogDriver::Press(dlg, IDOK);
        });
        Command(ID_FILE_NEWMAP);
    };
    newMap("32");
    ChooseFile(Maps("a.map"));
    Command(ID_FILE_SAVEMAPAS);
    newMap("16");
    ChooseFile(Maps("b.map"));
    Command(ID_FILE_SAVEMAPAS);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Create a New Map", "Save Map As...", "Create a New Map",
                                                        "Save Map As..."}))
        << "no question";
    EXPECT_FALSE(fs::exists(Maps("untitled.vsp")));
    for (const auto& [name, tileSize] : {std::pair<std::string, int>{"a", 32}, {"b", 16}}) {
        Map back;
        ASSERT_TRUE(back.Load(Maps(name + ".map").c_str()));
        EXPECT_EQ(std::string(back.VspName()), name + ".vsp");
        Vsp tiles;
        ASSERT_TRUE(tiles.Load(Maps(name + ".vsp").c_str()));
        EXPECT_EQ(tiles.tileWidth, tileSize) << name;
    }
}

// A tileset file that is not the map's is replaced only after a Yes.
TEST_F(MainWindowTest, SavingOverAnotherTilesetsFileAsksFirst) {
    WriteTileset(Maps("c.vsp"), {0xFF0000FF});
    const std::vector<uint8_t> theirs = ReadBytes(Maps("c.vsp"));
    ChooseFile(Maps("c.map"));
    Answer(IDNO);
    Command(ID_FILE_SAVEMAPAS);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.texts[1], "The tileset file " + Maps("c.vsp") +
                                   " already exists, and this map's tileset was not loaded from it.\r\nDo you "
                                   "want to replace it with this map's tileset?");
    EXPECT_EQ(ReadBytes(Maps("c.vsp")), theirs);
    EXPECT_FALSE(fs::exists(Maps("c.map")));
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");

    ChooseFile(Maps("c.map"));
    Answer(IDYES);
    Command(ID_FILE_SAVEMAPAS);
    EXPECT_EQ(driver.texts.size(), 4u);
    Vsp tiles;
    ASSERT_TRUE(tiles.Load(Maps("c.vsp").c_str()));
    EXPECT_EQ(tiles.TileCount(), 100) << "the new map's blank tileset";
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [c.map]");
    // Its own file now: Save asks nothing more.
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(driver.texts.size(), 4u);
}

TEST_F(MainWindowTest, SaveAsAsksBeforeReplacingTheFileWithMapAdded) {
    WriteBytes(Maps("kept.map"), {1, 2, 3});
    ChooseFile(Maps("kept"));
    Answer(IDNO);
    Command(ID_FILE_SAVEMAPAS);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_NE(driver.texts[1].find("kept.map already exists"), std::string::npos);
    EXPECT_EQ(ReadBytes(Maps("kept.map")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
}

TEST_F(MainWindowTest, SaveWithoutANameIsSaveAs) {
    ChooseFile(Maps("first.map"));
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(driver.captions.at(0), "Save Map As...");
    EXPECT_TRUE(fs::exists(Maps("first.map")));
}

TEST_F(MainWindowTest, TheOptionMakesSaveWriteTheOldTilesetFormatButNotSaveAs) {
    WriteLevel();
    WriteTileset(Maps("art.vsp"), {0xFF0000FF, 0xFF00FF00});
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);

    // Checking the box and cancelling keeps the option off.
    driver.Then([](HWND dlg) {
        DialogDriver::SetCheck(dlg, IDC_CONFIG_SAVEV2VSP, true);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    Command(ID_EDIT_OPTIONS);
    EXPECT_FALSE(mw.saveV2Vsp);
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(VersionOf(Maps("art.vsp")), 6);

    driver.Then([](HWND dlg) {
        DialogDriver::SetCheck(dlg, IDC_CONFIG_SAVEV2VSP, true);
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_EDIT_OPTIONS);
    EXPECT_EQ(driver.captions.at(2), "Options");
    EXPECT_TRUE(mw.saveV2Vsp);
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(VersionOf(Maps("art.vsp")), 5);  // old format, 32-bit tiles
    Vsp back;
    ASSERT_TRUE(back.Load(Maps("art.vsp").c_str()));
    EXPECT_EQ(back.TileCount(), 2);

    ChooseFile(Maps("level.map"));
    Answer(IDYES);  // replace level.map
    Command(ID_FILE_SAVEMAPAS);
    EXPECT_EQ(VersionOf(Maps("art.vsp")), 6);
}

TEST_F(MainWindowTest, NewMapForgetsTheFileNameAndRebuildsTileImages) {
    // 100 tiles, as the blank tileset of a new map: the same count.
    std::vector<uint32_t> colours(100, 0xFF0000FF);
    WriteLevel();
    WriteTileset(Maps("art.vsp"), colours);
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    ASSERT_EQ(TileImagePixel(1), 0xFF0000FFu);
    const std::vector<uint8_t> opened = ReadBytes(Maps("level.map"));

    Answer(IDOK);
    Command(ID_FILE_NEWMAP);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
    EXPECT_EQ(mw.files.mapFileName.Length(), 0);
    EXPECT_EQ(TileImagePixel(1), 0u) << "the view still shows the old tileset";

    // Save now asks for a name; cancelling it writes nothing.
    Answer(IDCANCEL);
    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(driver.captions.back(), "Save Map As...");
    EXPECT_EQ(ReadBytes(Maps("level.map")), opened);
}

// A repaint while the message box is up must show the finished new map.
TEST_F(MainWindowTest, NewMapTellsOfAMissingTilesetOnceTheNewMapIsShown) {
    WriteLevel();
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    ASSERT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    ASSERT_TRUE(view->SetActiveLayer(EDIT_ZONES));
    // Larger than the view, so that the view can scroll at all.
    ASSERT_TRUE(mw.map.Resize(200, 200));
    view->ScrollTo(20, 10);
    ASSERT_EQ(view->state.scrollX, 20);

    const std::string missing = Maps("missing.vsp");
    driver.Then([missing](HWND dlg) {
        DialogDriver::SetCheck(dlg, IDC_NEWMAP_CREATEVSP, false);
        DialogDriver::SetCheck(dlg, IDC_NEWMAP_LOADVSP, true);
        DialogDriver::SetText(dlg, IDC_NEWMAP_VSPFILENAME, missing.c_str());
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, "40");
        DialogDriver::Press(dlg, IDOK);
    });
    std::string title;
    int layer = 1, scrollX = -1, width = 0;
    driver.Then([&](HWND box) {
        title = Title(mw.hwnd);
        layer = view->activeLayer;
        scrollX = view->state.scrollX;
        width = mw.map.width;
        DialogDriver::Press(box, IDOK);
    });
    Command(ID_FILE_NEWMAP);
    ASSERT_FALSE(driver.texts.empty());
    // The file and the system's reason.
    EXPECT_EQ(driver.texts.back().rfind("Error loading vsp " + missing + ": cannot open the file: ", 0), 0u)
        << driver.texts.back();
    EXPECT_EQ(width, 40);
    EXPECT_EQ(title, "Gridlark 2.7");
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(scrollX, 0);
}

TEST_F(MainWindowTest, FailedWritesAreTold) {
    const std::string nowhere = (dir.path / "gone" / "lost.map").string();
    mw.files.mapFileName = nowhere.c_str();
    Answer(IDOK);
    Answer(IDOK);
    Command(ID_FILE_SAVEMAP);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_NE(driver.texts[0].find("Could not write the map file " + nowhere), std::string::npos);
    EXPECT_EQ(driver.texts[1], "Error writing VSP");
    EXPECT_FALSE(QuitPosted());
}

// A save that fails at its last step (the name is taken by a folder): the
// folder and its contents stay, no temporary file is left, the user is told
// and the other file of the pair is still written.
TEST_F(MainWindowTest, SavesThatFailMidWayKeepTheOldFilesAndAreTold) {
    WriteLevel();
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    const std::vector<uint8_t> tileset = ReadBytes(Maps("art.vsp"));
    auto noTemporary = [&] {
        for (const auto& entry : fs::directory_iterator(dir.path / "maps"))
            EXPECT_EQ(entry.path().string().find(".gltmp"), std::string::npos) << entry.path();
    };

    fs::remove(Maps("level.map"));
    fs::create_directory(Maps("level.map"));
    WriteBytes(Maps("level.map") + "/kept", {7, 7});
    Answer(IDOK);
    Command(ID_FILE_SAVEMAP);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_NE(driver.texts[1].find("Could not write the map file " + Maps("level.map")), std::string::npos);
    EXPECT_EQ(ReadBytes(Maps("level.map") + "/kept"), (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(ReadBytes(Maps("art.vsp")), tileset);  // written again, the same bytes
    noTemporary();

    fs::remove_all(Maps("level.map"));
    fs::remove(Maps("art.vsp"));
    fs::create_directory(Maps("art.vsp"));
    Answer(IDOK);
    Command(ID_FILE_SAVEMAP);
    ASSERT_EQ(driver.texts.size(), 3u);
    EXPECT_EQ(driver.texts[2], "Error writing VSP");
    EXPECT_TRUE(fs::is_directory(Maps("art.vsp")));
    Map back;
    EXPECT_TRUE(back.Load(Maps("level.map").c_str()));
    noTemporary();
    EXPECT_FALSE(QuitPosted());
}

TEST_F(MainWindowTest, AddLayerRemindsOfTheRenderStringAndStartsHidden) {
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "Don't forget to update the render string!");
    EXPECT_EQ(driver.captions[0], "");
    EXPECT_EQ(mw.map.LayerCount(), 2);
    EXPECT_FALSE(view->state.LayerVisible(1));
}

TEST_F(MainWindowTest, AcceleratorsSelectAndToggleLayersAndTheToolbarFollows) {
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);

    Key('2');
    EXPECT_EQ(view->activeLayer, 1);
    EXPECT_TRUE(view->state.LayerVisible(1));
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_LAYER2), TBIMG_LAYER1_ACTIVE + 1);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_LAYER1), TBIMG_LAYER1);
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_LAYER2), TBSTATE_ENABLED | TBSTATE_PRESSED);

    Key('1', true);  // Shift+1 hides layer 1
    EXPECT_FALSE(view->state.LayerVisible(0));
    EXPECT_EQ(view->activeLayer, 1);
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_LAYER1), TBSTATE_ENABLED);

    Key('O');
    EXPECT_EQ(view->activeLayer, EDIT_OBSTRUCTIONS);
    EXPECT_TRUE(view->state.showObstructions);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_OBSTRUCTIONS), TBIMG_OBSTRUCTIONS_ACTIVE);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_LAYER2), TBIMG_LAYER1 + 1);
    EXPECT_EQ(ButtonState(ID_LAYERVIEW_OBSTRUCTIONS), TBSTATE_ENABLED | TBSTATE_PRESSED);

    Key('E', true);
    EXPECT_TRUE(view->state.showEntities);
    Key('N');
    EXPECT_EQ(view->activeLayer, EDIT_ZONES);
    EXPECT_FALSE(view->state.showEntities);
    EXPECT_FALSE(view->state.showObstructions);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_ZONES), TBIMG_ZONES_ACTIVE);
    EXPECT_EQ(ButtonImage(ID_LAYERVIEW_OBSTRUCTIONS), TBIMG_OBSTRUCTIONS);

    // A layer the map does not have: logged, nothing changes.
    Key('5');
    EXPECT_EQ(view->activeLayer, EDIT_ZONES);
    std::vector<uint8_t> log = ReadBytes("gridlark.log");
    EXPECT_NE(std::string(log.begin(), log.end()).find("SetActiveLayer: layer index out of bounds!!!"),
              std::string::npos);

    // The toolbar buttons send the Show commands.
    SendMessageA(mw.hwnd, WM_COMMAND, MAKEWPARAM(ID_LAYERVIEW_LAYER1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(mw.toolbar));
    EXPECT_TRUE(view->state.LayerVisible(0));
}

TEST_F(MainWindowTest, CtrlSSavesAndCtrlOOpens) {
    ChooseFile(Maps("keys.map"));
    Key('S', false, true);
    EXPECT_TRUE(fs::exists(Maps("keys.map")));
    ChooseFile(Maps("keys.map"));
    Key('O', false, true);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [keys.map]");
    EXPECT_EQ(driver.captions.at(1), "Load Map");
}

TEST_F(MainWindowTest, TheWheelStepsTheTileOrZoneAtThePointersPlaceInTheView) {
    // The wheel reports screen coordinates: 40, 20 inside the view.
    POINT at{40, 20};
    ClientToScreen(view->window, &at);
    auto wheel = [&](int delta) {
        SendMessageA(mw.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                     MAKELPARAM(at.x, at.y));
        PumpMessages();
    };
    wheel(120);
    EXPECT_EQ(view->leftTile, 1);
    EXPECT_EQ(StatusPart(mw.statusBar, 0), "(2,1)");
    EXPECT_EQ(StatusPart(mw.statusBar, 1), "Left tile: 1  Right tile: 0");
    wheel(-240);
    EXPECT_EQ(view->leftTile, 0);
    wheel(-120);
    EXPECT_EQ(view->leftTile, 99);
    wheel(60);  // less than a notch: no step, but the status is refreshed
    EXPECT_EQ(view->leftTile, 99);
    EXPECT_EQ(StatusPart(mw.statusBar, 1), "Left tile: 99  Right tile: 0");

    Zone z;
    z.name = "Pit";
    mw.map.SetZoneInfo(z, 0);
    Key('N');
    wheel(120);
    wheel(120);
    wheel(120);
    EXPECT_EQ(view->currentZone, 2);  // one past the last record, no further
    EXPECT_EQ(view->leftTile, 99);
    EXPECT_EQ(StatusPart(mw.statusBar, 2), "#2: ");
    wheel(-120);
    EXPECT_EQ(StatusPart(mw.statusBar, 2), "#1: ");
}

TEST_F(MainWindowTest, ScrollBarsMoveTheViewAndTheThumbKeepsAll32Bits) {
    EXPECT_EQ(view->state.scrollX, 0);
    SendMessageA(view->window, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(view->state.scrollX, 1);
    SendMessageA(view->window, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(view->state.scrollY, view->clientHeight);
    SendMessageA(view->window, WM_HSCROLL, SB_RIGHT, 0);
    // The map's right edge at the view's.
    EXPECT_EQ(view->state.scrollX, 1600 - view->clientWidth);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(view->window, SB_HORZ, &si);
    EXPECT_EQ(si.nMax, 1599);
    EXPECT_EQ(si.nPage, static_cast<UINT>(view->clientWidth));
    EXPECT_EQ(si.nPos, view->state.scrollX);
    SendMessageA(view->window, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(view->state.scrollX, 0);

    // A map 5000 tiles wide is 80000 pixels: the message's 16-bit position
    // would wrap to 4464.
    ASSERT_TRUE(mw.map.Resize(5000, 10));
    view->ScrollTo(0, 0);
    si.fMask = SIF_POS;
    si.nPos = 70000;
    SetScrollInfo(view->window, SB_HORZ, &si, FALSE);
    SendMessageA(view->window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70000 & 0xFFFF), 0);
    EXPECT_EQ(view->state.scrollX, 70000);
}

TEST_F(MainWindowTest, PrivateMessagesSetTilesAndRebuildImages) {
    SendMessageA(mw.hwnd, MSG_LEFT_TILE, 12, 0);
    EXPECT_EQ(view->leftTile, 12);
    SendMessageA(mw.hwnd, MSG_RIGHT_TILE, 13, 0);
    EXPECT_EQ(view->rightTile, 13);
    view->RefreshTileImages(-1);
    const uint32_t red = 0xFF0000FF;
    std::memcpy(mw.vsp.TilePixels(4), &red, 4);
    SendMessageA(mw.hwnd, MSG_TILES_CHANGED, 4, 0);
    EXPECT_EQ(TileImagePixel(4), red);
    std::memcpy(mw.vsp.TilePixels(5), &red, 4);
    SendMessageA(mw.hwnd, MSG_TILES_CHANGED, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(TileImagePixel(5), red);
}

TEST_F(MainWindowTest, CloseWithoutChangesQuitsWithoutAsking) {
    mw.map.SetTile(0, 0, 0, 5);  // not through the editor: no change it knows of
    SendMessageA(mw.hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(GetWindowLongPtrA(mw.hwnd, GWLP_USERDATA), 0) << "detached until shutdown";
    EXPECT_TRUE(driver.captions.empty());
    mw.Shutdown();
    EXPECT_EQ(mw.hwnd, nullptr);
    EXPECT_EQ(mw.view, nullptr);
    mw.Shutdown();  // twice is harmless
}

// The sprite editor runs modal, over the disabled main window. A close
// request that reaches the main window meanwhile must not end the program
// behind it (its unsaved work never asked about); once it has closed, the
// main window closes as before.
TEST_F(MainWindowTest, CloseWhileTheSpriteEditorIsOpenIsRefused) {
    bool mainEnabled = true;
    driver.Then([&](HWND editor) {
        mainEnabled = IsWindowEnabled(mw.hwnd) != FALSE;
        // Both handled by the sprite editor's loop, the main window's first.
        PostMessageA(mw.hwnd, WM_CLOSE, 0, 0);
        PostMessageA(editor, WM_CLOSE, 0, 0);
    });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_COOLSTUFF_CHREDITOR, 0);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(GetWindowLongPtrA(mw.hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&mw));
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"TileEd v1.0.3"})) << "nothing asked";
    SendMessageA(mw.hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QuitPosted());
}

// Windows hands posted messages even to a disabled window. A command or a
// click posted to the main window while one of its modal windows runs (here
// Map Properties) does nothing: it would edit the map under that window.
TEST_F(MainWindowTest, InputPostedWhileAModalWindowRunsDoesNothing) {
    view->leftTile = 1;
    mw.map.SetTile(0, 0, 0, 0);
    driver.Then([&](HWND dlg) {
        PostMessageA(mw.hwnd, WM_COMMAND, ID_EDIT_ADDLAYER, 0);
        PostMessageA(view->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(view->window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);  // after them
    });
    Command(ID_EDIT_MAPPROPERTIES);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Map Properties"})) << "no reminder of a new layer";
    EXPECT_EQ(mw.map.LayerCount(), 1);
    EXPECT_EQ(mw.map.GetTile(0, 0, 0), 0u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7") << "nothing changed";

    // Once it has closed, the same input edits.
    PostMessageA(view->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(view->window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(mw.map.GetTile(0, 0, 0), 1u);
}

TEST_F(MainWindowTest, UndoAndRedoWithTheKeysAndTheMenu) {
    WriteLevel(1);
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    auto menuState = [&](int id) {
        SendMessageA(mw.hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(mw.hwnd)), 0);
        return GetMenuState(GetMenu(mw.hwnd), static_cast<UINT>(id), MF_BYCOMMAND);
    };
    EXPECT_TRUE(menuState(ID_EDIT_UNDO) & MF_GRAYED);
    EXPECT_TRUE(menuState(ID_EDIT_REDO) & MF_GRAYED);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");

    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);
    EXPECT_EQ(mw.map.LayerCount(), 2);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");
    EXPECT_FALSE(menuState(ID_EDIT_UNDO) & MF_GRAYED);
    Key('2');
    EXPECT_EQ(view->activeLayer, 1);

    Key('Z', false, true);  // Ctrl+Z
    EXPECT_EQ(mw.map.LayerCount(), 1);
    EXPECT_EQ(view->activeLayer, 0) << "the edited layer is gone";
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]") << "back at the saved state";
    EXPECT_TRUE(menuState(ID_EDIT_UNDO) & MF_GRAYED);
    EXPECT_FALSE(menuState(ID_EDIT_REDO) & MF_GRAYED);

    Key('Y', false, true);  // Ctrl+Y
    EXPECT_EQ(mw.map.LayerCount(), 2);
    EXPECT_FALSE(view->state.LayerVisible(1));
    Key('Z', false, true);
    Key('Z', true, true);  // Ctrl+Shift+Z redoes too
    EXPECT_EQ(mw.map.LayerCount(), 2);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");

    Command(ID_FILE_SAVEMAP);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    Map saved;
    ASSERT_TRUE(saved.Load(Maps("level.map").c_str()));
    EXPECT_EQ(saved.LayerCount(), 2);
}

TEST_F(MainWindowTest, ChangedTilesMarkTheMapUnsaved) {
    // The tileset window records its change in the history, then tells.
    ASSERT_TRUE(mw.history.RecordTilePixels(mw.vsp, 3));
    SendMessageA(mw.hwnd, MSG_TILES_CHANGED, 3, 0);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 *");
    Key('Z', false, true);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
}

TEST_F(MainWindowTest, CloseWithChangesAsksAndFollowsTheAnswer) {
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);

    Answer(IDCANCEL);
    SendMessageA(mw.hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(driver.texts.back(), "Save changes to the new map?");
    EXPECT_EQ(driver.captions.back(), "Gridlark 2.7");
    EXPECT_NE(GetWindowLongPtrA(mw.hwnd, GWLP_USERDATA), 0);

    // Yes on a map without a name asks for one; cancelling that stops too.
    Answer(IDYES);
    Answer(IDCANCEL);
    Command(ID_FILE_EXIT);
    EXPECT_EQ(driver.captions.back(), "Save Map As...");
    EXPECT_FALSE(QuitPosted());

    // Yes, then a name: saved, then closed.
    Answer(IDYES);
    ChooseFile(Maps("kept.map"));
    SendMessageA(mw.hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QuitPosted());
    Map kept;
    ASSERT_TRUE(kept.Load(Maps("kept.map").c_str()));
    EXPECT_EQ(kept.LayerCount(), 2);
}

TEST_F(MainWindowTest, CloseWithChangesAnsweredNoQuitsWithoutSaving) {
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);
    Answer(IDNO);
    Command(ID_FILE_EXIT);
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(fs::exists(dir.path / "work" / "untitled.map"));
}

TEST_F(MainWindowTest, NewAndOpenAskBeforeThrowingChangesAway) {
    WriteLevel(1);
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);

    // Cancel: no further dialog, the map stays.
    Answer(IDCANCEL);
    Command(ID_FILE_NEWMAP);
    Answer(IDCANCEL);
    Command(ID_FILE_OPENMAP);
    EXPECT_EQ(driver.texts.back(), "Save changes to level.map?");
    EXPECT_EQ(mw.map.LayerCount(), 2);

    // No: the new map dialog comes, the changes are gone.
    Answer(IDNO);
    Answer(IDOK);
    Command(ID_FILE_NEWMAP);
    EXPECT_EQ(driver.captions.back(), "Create a New Map");
    EXPECT_EQ(mw.map.LayerCount(), 1);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
    EXPECT_FALSE(mw.history.CanUndo());
    Map onDisk;
    ASSERT_TRUE(onDisk.Load(Maps("level.map").c_str()));
    EXPECT_EQ(onDisk.LayerCount(), 1);

    // Yes saves under the map's name before opening the next one.
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    Answer(IDOK);
    Command(ID_EDIT_ADDLAYER);
    Answer(IDYES);
    ChooseFile(Maps("level.map"));
    Command(ID_FILE_OPENMAP);
    ASSERT_TRUE(onDisk.Load(Maps("level.map").c_str()));
    EXPECT_EQ(onDisk.LayerCount(), 2);
    EXPECT_EQ(mw.map.LayerCount(), 2);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
}

TEST_F(MainWindowTest, ZoomKeysScaleTheViewAroundItsCentre) {
    ASSERT_TRUE(mw.map.Resize(200, 200));
    RECT client;
    GetClientRect(view->window, &client);
    view->ScrollTo(800, 600);
    const int cx = 800 + client.right / 2, cy = 600 + client.bottom / 2;
    auto checked = [&](int id) {
        SendMessageA(mw.hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(mw.hwnd)), 0);
        return (GetMenuState(GetMenu(mw.hwnd), static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_TRUE(checked(ID_VIEW_ZOOM1));
    const int keys[4] = {VK_F2, VK_F4, VK_F3, VK_F1};
    const int zooms[4] = {2, 4, 3, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "zoom " << zooms[k]);
        Key(static_cast<UINT>(keys[k]));
        const int z = zooms[k];
        EXPECT_EQ(view->state.zoom, z);
        for (int id = ID_VIEW_ZOOM1; id <= ID_VIEW_ZOOM4; ++id) EXPECT_EQ(checked(id), id == ID_VIEW_ZOOM1 + z - 1) << id;
        // The map point at the centre stays within a pixel or two.
        EXPECT_NEAR(view->state.scrollX + client.right / 2 / z, cx, 3);
        EXPECT_NEAR(view->state.scrollY + client.bottom / 2 / z, cy, 3);
        EXPECT_EQ(view->clientWidth, client.right / z) << "the page is in map pixels";
    }
}

TEST_F(MainWindowTest, ExitCommandPostsQuit) {
    Command(ID_FILE_EXIT);
    EXPECT_TRUE(QuitPosted());
}

}  // namespace

namespace {

// The width of `text` in the status bar's font.
int StatusTextWidth(HWND statusBar, const std::string& text) {
    HDC dc = GetDC(statusBar);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(statusBar, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(statusBar, dc);
    return size.cx;
}

}  // namespace

// The first part of the status bar shows a whole position: a cell far to
// the right of a wide map, or a pixel position in entity mode.
TEST_F(MainWindowTest, TheStatusBarShowsWholePositions) {
    ASSERT_TRUE(mw.map.Resize(5000, 20));
    view->ScrollTo(5000 * 16, 0);
    PumpMessages();
    RECT client{};
    GetClientRect(view->window, &client);
    SendMessageA(view->window, WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 1, 20));
    const std::string cell = StatusPart(mw.statusBar, 0);
    EXPECT_EQ(cell.rfind("(4999,1)", 0), 0u) << cell;
    RECT part{};
    SendMessageA(mw.statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    EXPECT_GT(part.right - part.left, StatusTextWidth(mw.statusBar, "(8888888888,8888888888)"));
}

// The status follows a change of edit mode at once, before the pointer
// moves again (after Open, a key, a toolbar button).
TEST_F(MainWindowTest, TheStatusFollowsTheEditModeWithoutAMove) {
    SendMessageA(view->window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
    EXPECT_EQ(StatusPart(mw.statusBar, 1).rfind("Left tile:", 0), 0u);
    Command(ID_LAYEREDIT_OBSTRUCTIONS);
    EXPECT_EQ(StatusPart(mw.statusBar, 1), "Obstruction layer");
    Command(ID_LAYEREDIT_LAYER1);
    EXPECT_EQ(StatusPart(mw.statusBar, 1).rfind("Left tile:", 0), 0u);
}

TEST_F(MainWindowTest, HelpAboutNamesTheVersionAndTheLibraries) {
    driver.Then([](HWND box) { DialogDriver::Press(box, IDOK); });
    Command(ID_HELP_ABOUT);
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.captions[0], "About Gridlark");
    EXPECT_EQ(driver.texts[0], AboutText());
    HMENU help = GetSubMenu(GetMenu(mw.hwnd), GetMenuItemCount(GetMenu(mw.hwnd)) - 1);
    char text[64] = "";
    GetMenuStringA(help, ID_HELP_ABOUT, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&About Gridlark");
}

TEST_F(MainWindowTest, HelpKeysAndMouseListsEveryRowOfTheTable) {
    HMENU help = GetSubMenu(GetMenu(mw.hwnd), GetMenuItemCount(GetMenu(mw.hwnd)) - 1);
    ASSERT_EQ(GetMenuItemID(help, 0), static_cast<UINT>(ID_HELP_KEYS));
    char text[64] = "";
    GetMenuStringA(help, ID_HELP_KEYS, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Keys and Mouse");

    // What the list shows, row by row, each row's three columns.
    std::vector<std::vector<std::string>> shown;
    int columns = 0;
    bool listVisible = false;
    driver.Then([&](HWND box) {
        HWND list = GetDlgItem(box, IDC_KEYS_LIST);
        // The dialog itself shows only after this activation.
        listVisible = list && (GetWindowLongPtrA(list, GWL_STYLE) & WS_VISIBLE);
        columns = static_cast<int>(SendMessageA(ListView_GetHeader(list), HDM_GETITEMCOUNT, 0, 0));
        const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < 3; ++c) {
                char cell[256] = "";
                LVITEMA item{};
                item.iSubItem = c;
                item.pszText = cell;
                item.cchTextMax = sizeof cell;
                SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
                cells.emplace_back(cell);
            }
            shown.push_back(cells);
        }
        DialogDriver::Press(box, IDOK);
    });
    Command(ID_HELP_KEYS);
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Keys and Mouse");
    EXPECT_TRUE(listVisible);
    EXPECT_EQ(columns, 3);
    std::vector<std::vector<std::string>> want;
    for (const KeysAndMouseRow& row : KeysAndMouseRows()) want.push_back({row.where, row.input, row.does});
    EXPECT_EQ(shown, want);
    // OK closed it: the editor takes commands again.
    EXPECT_EQ(FindWindowA(nullptr, "Keys and Mouse"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(mw.hwnd));
}
