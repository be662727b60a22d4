// Files from outside the editor's dialogs: dropped on the main window (a
// real HDROP in WM_DROPFILES, as the shell sends it) or named on the
// command line, and File > Import Tiled Map.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "core/map.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "gui/pix_ed_steps.h"
#include "res/resource.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"
#include "unit/tmx_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string Title(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The buffer has room for the closing zero, because a length of -1 makes the call convert and
// count it too; the final resize drops it again. For "a.map" the buffer is 6 long, the call
// returns 6 and the result has size 5.
std::wstring Wide(const std::string& ansi) {
    std::wstring w(ansi.size() + 1, L'\0');
    w.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, w.data(), static_cast<int>(w.size())) - 1));
    return w;
}

// The drop the shell makes: DROPFILES, then the names, each ended by a
// zero, and one more zero.
HDROP MakeDrop(const std::vector<std::wstring>& names) {
    // Counted in characters, starting at 1 for the zero that ends the whole list. Names "ab" and
    // "c" come to 1 + 3 + 2 = 6.
    size_t chars = 1;
    for (const std::wstring& n : names) chars += n.size() + 1;
    // GHND gives movable, zeroed memory. The zeroing supplies the last zero, which the loop below
    // does not write, and clears the drop point fields.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* at = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& n : names) {
        memcpy(at, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
        at += n.size() + 1;
    }
    GlobalUnlock(memory);
    // An HDROP is the handle of this memory block. By the convention of WM_DROPFILES the receiver
    // releases it with DragFinish, so nothing here frees it.
    return static_cast<HDROP>(memory);
}

// Each test gets a started editor and a folder "my maps" with one tileset, art.vsp. Maps of
// different widths are written beside it, so that a test can tell from mw.map.width which one is
// open.
class OpenFilesTest : public EditorTest {
protected:
    void SetUp() override {
        StartEditor();
        // An ASSERT inside StartEditor leaves only that function, so its failure has to be looked
        // for here before the editor is used.
        ASSERT_FALSE(HasFatalFailure());
        fs::create_directory(dir.path / "my maps");
        Vsp v;
        v.Create(16, 16);
        ASSERT_TRUE(v.Save(In("art.vsp").c_str()));
    }
    // A file in the folder whose name holds a space.
    std::string In(const std::string& name) { return (dir.path / "my maps" / name).string(); }
    void WriteMap(const std::string& name, int width) {
        Map m;
        ASSERT_TRUE(m.Resize(width, 4));
        m.SetVspName("art.vsp");
        ASSERT_TRUE(m.Save(In(name).c_str()));
    }
    // The drop goes through the message queue and is handled inside PumpMessages, with any dialog
    // it brings up. Replies must therefore be given to the driver before this is called.
    void Drop(const std::vector<std::string>& paths) {
        std::vector<std::wstring> names;
        for (const std::string& p : paths) names.push_back(Wide(p));
        PostMessageA(mw.hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(names)), 0);
        PumpMessages();
    }
    // Puts tile 3 at (1, 1) on layer 0, which leaves the open map with unsaved changes.
    void Edit() {
        mw.history.SetTile(mw.map, 1, 1, 0, 3);
        mw.AfterEdit(true);
    }
};

TEST_F(OpenFilesTest, ADroppedMapOpensFromAFolderWithASpace) {
    WriteMap("first level.map", 7);
    Drop({In("first level.map")});
    EXPECT_EQ(driver.captions.size(), 0u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [first level.map]");
    EXPECT_EQ(mw.map.width, 7);
    // Opened as Open Map opens: the newest recent map.
    EXPECT_EQ(mw.settings.recent.Items().front(), In("first level.map"));
}

TEST_F(OpenFilesTest, ADropOnUnsavedChangesAsksAndCancelKeepsEverything) {
    WriteMap("a.map", 5);
    WriteMap("b.map", 9);
    ASSERT_TRUE(mw.OpenMapFile(In("a.map").c_str()));
    Edit();
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    Drop({In("b.map")});
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_NE(driver.texts[0].find("Save changes"), std::string::npos) << driver.texts[0];
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [a.map] *");
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 3u);

    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDNO); });
    Drop({In("b.map")});
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [b.map]");
    EXPECT_EQ(mw.map.width, 9);
}

TEST_F(OpenFilesTest, SeveralDroppedFilesOpenTheFirstMapAndNameTheRest) {
    WriteMap("level.map", 6);
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDOK); });
    // The tileset comes first in the drop, yet the map is the one opened: the choice goes by kind
    // of file before position.
    Drop({In("art.vsp"), In("level.map")});
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "Only one file is opened at a time. These were not opened:\r\n" + In("art.vsp"));
}

TEST_F(OpenFilesTest, FilesThatCannotBeOpenedAreToldAndChangeNothing) {
    WriteMap("kept.map", 5);
    ASSERT_TRUE(mw.OpenMapFile(In("kept.map").c_str()));
    const std::string notes = In("notes.txt");
    WriteBytes(notes, {'h', 'i'});
    // The cases separate three refusals: a map name with no file behind it, a readable file of a
    // kind not known, and a missing file with no extension. The last is told as a failure to open,
    // not as an unknown kind.
    struct Case {
        std::string path;
        std::string message;  // how the message box's text starts
    } cases[] = {
        // A missing map goes to Open Map by its name, which says what it says from the menu.
        {In("gone.map"), "Could not open"},
        {notes, notes + " is not a map, tileset, sprite set or Tiled map. Nothing was opened."},
        {In("nothing"), "Could not open " + In("nothing") + ": cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        driver.texts.clear();
        driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDOK); });
        Drop({c.path});
        ASSERT_EQ(driver.texts.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a starts-with test; the
        // missing map's message is fixed only in its first words.
        EXPECT_EQ(driver.texts[0].rfind(c.message, 0), 0u) << driver.texts[0];
        EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [kept.map]");
        EXPECT_EQ(mw.map.width, 5);
    }
}

TEST_F(OpenFilesTest, TheCommandLineOpensATilesetOnTheMap) {
    WriteMap("level.map", 6);
    ASSERT_TRUE(mw.OpenMapFile(In("level.map").c_str()));
    Vsp other;
    other.Create(8, 8);
    ASSERT_TRUE(other.Save(In("small tiles.vsp").c_str()));
    // The quotes keep the path in one piece, as both the folder and the file name hold a space.
    // The first word is the program's own name and is not opened.
    const std::wstring commandLine = L"gridlark.exe \"" + Wide(In("small tiles.vsp")) + L"\"";
    EXPECT_TRUE(mw.OpenCommandLine(commandLine.c_str()));
    EXPECT_EQ(mw.vsp.tileWidth, 8);
    EXPECT_STREQ(mw.map.VspName(), "small tiles.vsp");
    // As Load VSP: a step of the map's history.
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");
    // Nothing after the program's name: nothing opens, nothing is said.
    EXPECT_FALSE(mw.OpenCommandLine(L"gridlark.exe"));
    EXPECT_EQ(driver.captions.size(), 0u);
}

TEST_F(OpenFilesTest, ANameTheCodePageCannotHoldIsTold) {
    // Greek letters: the tests run on a Western code page.
    const std::wstring name = Wide((dir.path / "my maps").string()) + L"\\\x03bb\x03b5\x03bd.map";
    // The name is built wide by hand, since a round trip through std::string would lose the
    // letters. The refusal is told in a message box, which needs this reply.
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDOK); });
    EXPECT_FALSE(mw.OpenCommandLine((L"gridlark.exe \"" + name + L"\"").c_str()));
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_NE(driver.texts[0].find("cannot show"), std::string::npos) << driver.texts[0];
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
}

TEST_F(OpenFilesTest, ASpriteSetOpensInTheSpriteEditorAndSavesToItsFile) {
    Chr set;
    // A new set already has one frame, so two more make the three that the editor counts in "Frame
    // 1 of 3".
    set.AppendFrame();
    set.AppendFrame();
    ASSERT_TRUE(set.Save(In("hero.chr").c_str()));
    std::string caption;
    std::vector<std::string> frames;
    // Runs once the sprite editor's window is up. RunSteps only starts a timer and returns; the
    // steps then run inside the editor's own loop while Drop is still waiting, so the locals they
    // capture by reference are alive.
    driver.Then([&](HWND dlg) {
        RunSteps(dlg, {[&](HWND w) {
                           caption = WindowText(w);
                           frames.push_back(ItemText(w, IDC_PIXED_FRAME));
                           Command(w, IDC_PIXED_NEXT);
                       },
                       [&](HWND w) {
                           frames.push_back(ItemText(w, IDC_PIXED_FRAME));
                           // Spoil the file: Save must write the set back to it, not ask for a name.
                           WriteBytes(In("hero.chr"), {1, 2, 3});
                           Command(w, ID_CHRED_SAVE);
                       },
                       Exit});
    });
    Drop({In("hero.chr")});
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(driver.captions.size(), 1u);  // no Save As dialog
    EXPECT_EQ(caption, "TileEd v1.0.3");
    EXPECT_EQ(frames, (std::vector<std::string>{"Frame 1 of 3", "Frame 2 of 3"}));
    Chr back;
    ASSERT_TRUE(back.Load(In("hero.chr").c_str()));
    EXPECT_EQ(back.FrameCount(), set.FrameCount());
}

TEST_F(OpenFilesTest, ATiledMapArrivesAsANewUnsavedMap) {
    Map m;
    ASSERT_TRUE(m.Resize(6, 5));
    m.SetTile(2, 3, 0, 1);
    Vsp v;
    v.Create(16, 16);
    TmxExport e;
    // ExportTmx only fills `e`; the test writes the parts itself. The tileset and image names are
    // taken from `e`, so that the files lie where the exported text refers to them.
    ASSERT_TRUE(ExportTmx(m, v, "town", e)) << e.refusal;
    auto put = [&](const std::string& name, const void* data, size_t size) {
        const auto* b = static_cast<const uint8_t*>(data);
        WriteBytes(In(name), std::vector<uint8_t>(b, b + size));
    };
    put("town.tmx", e.tmx.data(), e.tmx.size());
    put(e.tsxName, e.tsx.data(), e.tsx.size());
    put(e.sheetName, e.sheet.data(), e.sheet.size());
    put(e.markerName, e.markers.data(), e.markers.size());
    const auto before = fs::directory_iterator(dir.path / "my maps");
    // Counting uses up the iterator, since copies of a directory_iterator share their position;
    // the second count needs a new one.
    const size_t files = static_cast<size_t>(std::distance(fs::begin(before), fs::end(before)));

    Drop({In("town.tmx")});
    EXPECT_EQ(driver.captions.size(), 0u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 *");
    EXPECT_EQ(mw.map.width, 6);
    EXPECT_EQ(mw.map.GetTile(2, 3, 0), 1u);
    EXPECT_TRUE(mw.files.mapFileName.Length() == 0);  // Save asks for a name
    // Nothing written until then.
    const auto after = fs::directory_iterator(dir.path / "my maps");
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::begin(after), fs::end(after))), files);
    // The question before an import replaces the unsaved map.
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    Drop({In("town.tmx")});
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_NE(driver.texts[0].find("Save changes"), std::string::npos) << driver.texts[0];
}

TEST_F(OpenFilesTest, ImportTiledMapReadsAMapAsTiledWritesIt) {
    using namespace tmx_fixtures;
    // An external tileset in a folder of its own, its image in another.
    fs::create_directories(dir.path / "my maps" / "sets" / "img");
    auto put = [&](const std::string& name, const std::string& text) {
        WriteBytes(In(name), std::vector<uint8_t>(text.begin(), text.end()));
    };
    put("sets/img/rocks.png", RocksSheet());
    // Paths are relative to the file that holds them: the map names sets/rocks.tsx, and the
    // tileset names img/rocks.png, which lies in sets/img.
    put("sets/rocks.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + TilesetBody("img/rocks.png") + "</tileset>\n");
    put("cave.tmx", TmxText(kMapAttributes, "<tileset firstgid=\"1\" source=\"sets/rocks.tsx\"/>\n" +
                                                Layer(1, "Ground", "", Data("csv", {1, 2, 3, 4, 5, 6})) +
                                                Layer(2, "Top", "parallaxx=\"0.5\"", Data("base64+zlib", {0, 8, 0, 7, 0, 0}))));
    // Through the menu and its file dialog.
    driver.Then([&](HWND dlg) {
        SetDlgItemTextA(dlg, 0x47C, In("cave.tmx").c_str());
        SetDlgItemTextA(dlg, 0x480, In("cave.tmx").c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    // Sent, so the call returns only after the dialog has closed and the import is done; no
    // pumping is needed.
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_IMPORTTILED, 0);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(driver.captions.size(), 1u);  // the file dialog only
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 *");
    EXPECT_EQ(mw.map.width, 3);
    ASSERT_EQ(mw.map.LayerCount(), 2);
    // Tiled numbers tiles from firstgid, here 1, and keeps 0 for an empty cell; the map numbers
    // from 0. So 1 to 6 become 0 to 5.
    EXPECT_EQ(mw.map.layers[0], (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // 8 and 7 become 7 and 6, while the empty cells stay 0 rather than turn into -1.
    EXPECT_EQ(mw.map.layers[1], (std::vector<uint32_t>{0, 7, 0, 6, 0, 0}));
    // The layer's parallaxx of 0.5 arrives as a divisor: 1 / 2.
    EXPECT_EQ(mw.map.layerInfo[1].divX, 2);
    EXPECT_EQ(mw.vsp.tileWidth, 4);
    EXPECT_EQ(mw.vsp.TileCount(), 8);
    EXPECT_STREQ(mw.map.VspName(), "cave.vsp");
}

TEST_F(OpenFilesTest, ADamagedTiledMapIsRefusedWithItsReason) {
    WriteMap("kept.map", 5);
    ASSERT_TRUE(mw.OpenMapFile(In("kept.map").c_str()));
    const std::string tmx = "<?xml version=\"1.0\"?>\n<map orientation=\"isometric\" width=\"2\" height=\"2\"/>";
    WriteBytes(In("iso.tmx"), std::vector<uint8_t>(tmx.begin(), tmx.end()));
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDOK); });
    Drop({In("iso.tmx")});
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0].rfind(In("iso.tmx") + " could not be imported: ", 0), 0u) << driver.texts[0];
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [kept.map]");
}

TEST_F(OpenFilesTest, ExportToTiledWritesFourFilesThatImportBack) {
    WriteMap("level.map", 6);
    ASSERT_TRUE(mw.OpenMapFile(In("level.map").c_str()));
    mw.history.SetTile(mw.map, 4, 2, 0, 7);
    mw.AfterEdit(true);
    // A file of the same stem the user did not name: asked about, and No
    // writes nothing.
    WriteBytes(In("out.png"), {'k', 'e', 'p', 't'});
    const std::string typed = In("out");
    // `typed` is copied into the inner lambda, which runs later, when the file dialog appears.
    // Replies are used in the order they are queued, so the answer to the message box has to be
    // queued after this.
    auto chooseFile = [&] {
        driver.Then([typed](HWND dlg) {
            SetDlgItemTextA(dlg, 0x47C, typed.c_str());
            SetDlgItemTextA(dlg, 0x480, typed.c_str());
            DialogDriver::Press(dlg, IDOK);
        });
    };
    chooseFile();
    driver.Then([](HWND box) { DialogDriver::Press(box, IDNO); });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_EXPORTTILED, 0);
    EXPECT_EQ(driver.Pending(), 0u);
    // The file dialog adds an entry to texts as well, so the question is the second one.
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.texts[1], "The export also writes these files, which exist already:\r\n" + In("out.png") +
                                   "\r\nDo you want to replace them?");
    // The question comes before the first write: after No, not even the file the user named
    // exists.
    EXPECT_FALSE(fs::exists(In("out.tmx")));
    EXPECT_EQ(ReadBytes(In("out.png")), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));

    chooseFile();
    driver.Then([](HWND box) { DialogDriver::Press(box, IDYES); });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_EXPORTTILED, 0);
    EXPECT_EQ(driver.Pending(), 0u);
    for (const char* name : {"out.tmx", "out.tsx", "out.png", "out-markers.png"}) EXPECT_TRUE(fs::exists(In(name))) << name;
    // The map with its unsaved change, as an import gives it back.
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");
    Map exported = mw.map;
    // Exporting did not count as saving, so the edit to level.map still brings up the question; No
    // lets the import go on.
    driver.Then([](HWND box) { DialogDriver::Press(box, IDNO); });  // "Save changes?"
    ASSERT_TRUE(mw.OpenPath(In("out.tmx").c_str()));
    EXPECT_EQ(mw.map.GetTile(4, 2, 0), 7u);
    EXPECT_EQ(mw.map.layers, exported.layers);
}

}  // namespace
