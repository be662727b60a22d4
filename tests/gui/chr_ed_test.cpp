// The sprite editor on its real window: opened from the main menu, files
// through the common dialogs, painting with mouse messages, frame stepping
// with the frame question, the properties and import dialogs, and the
// failures that must not lose work.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "core/log.h"
#include "gui/harness.h"
#include "gui/pix_ed_steps.h"
#include "res/resource.h"
#include "sprite/win/chr_ed.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
constexpr uint32_t kBlack = 0xFF000000u;  // the left colour an editor starts with

// A click of the left button on image pixel (col, row) of a 16 x 16 frame.
EditorStep PaintPixel(int col, int row) {
    return [col, row](HWND w) {
        const int x = 20 + col * 410 / 16 + 5, y = 20 + row * 410 / 16 + 5;
        Mouse(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(w, WM_LBUTTONUP, x, y, 0);
    };
}

EditorStep Send(int id) {
    return [id](HWND w) { Command(w, id); };
}

class ChrEdTest : public testing::Test {
protected:
    TempDir dir;
    DialogDriver driver;
    Chr chr;
    CHRed editor;

    void TearDown() override { EXPECT_EQ(driver.Pending(), 0u) << "a dialog that was expected did not appear"; }

    std::string File(const std::string& name) { return dir.File(name); }
    // Queues the steps for the editor window (queue before the answers to
    // the dialogs they open), then runs the editor.
    void Steps(std::vector<EditorStep> steps) {
        driver.Then([steps](HWND dlg) { RunSteps(dlg, steps); });
    }
    void RunEditor() { editor.Run(GetModuleHandleA(nullptr), nullptr, chr); }
    void Run(std::vector<EditorStep> steps) {
        Steps(std::move(steps));
        RunEditor();
    }
    // Queues: type `path` into the next file dialog and press OK.
    void ChooseFile(const std::string& path) {
        driver.Then([path](HWND dlg) {
            SetDlgItemTextA(dlg, kFileNameCombo, path.c_str());
            SetDlgItemTextA(dlg, kFileNameEdit, path.c_str());
            DialogDriver::Press(dlg, IDOK);
        });
    }
    void Answer(int button) {
        driver.Then([button](HWND dlg) { DialogDriver::Press(dlg, button); });
    }
    std::vector<std::string> Captions() { return {driver.captions.begin(), driver.captions.end()}; }
    std::vector<std::string> Texts() { return {driver.texts.begin(), driver.texts.end()}; }
    // A sprite set file of `count` 16 x 16 frames, frame i filled with colour i + 1.
    std::string WriteSet(const std::string& name, int count) {
        Chr set;
        set.frames.clear();
        for (int i = 0; i < count; ++i) {
            Image f(16, 16, 4);
            f.Fill(0xFF000001u + static_cast<uint32_t>(i));
            set.frames.push_back(f);
        }
        EXPECT_TRUE(set.Save(File(name).c_str()));
        return File(name);
    }
};

TEST(ChrEdMenu, CoolStuffOpensTheEditorOnAFreshSet) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path);  // the editor writes its log here
    MainWindow mw;
    ASSERT_TRUE(mw.Create(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    PumpMessages();
    DialogDriver driver;
    std::string caption, readout;
    std::vector<std::string> menus;
    HWND owner = nullptr;
    driver.Then([&](HWND dlg) {
        RunSteps(dlg, {[&](HWND w) {
                           caption = WindowText(w);
                           readout = ItemText(w, IDC_PIXED_READOUT);
                           menus = MenuTexts(GetMenu(w));
                           owner = GetWindow(w, GW_OWNER);
                           Command(w, IDC_PIXED_NEXT);  // one frame: neither button moves
                           Command(w, IDC_PIXED_PREVIOUS);
                       },
                       Exit});
    });
    SendMessageA(mw.hwnd, WM_COMMAND, ID_COOLSTUFF_CHREDITOR, 0);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(driver.captions.size(), 1u);  // no question on a fresh set
    EXPECT_EQ(caption, "TileEd v1.0.3");
    EXPECT_EQ(readout, "(0, 0, 0, 255)  |  (0, 0, 0, 255)");
    EXPECT_EQ(owner, mw.hwnd);
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&New", "&Open", "&Save", "Save &As", "&Import from Image",
                                               "E&xit", "&Edit", "Undo", "Redo", "&Clear", "&Properties",
                                               "Effe&cts", "&Mirror\tAlt+X", "&Flip\tAlt+Y", "&Rotate\tAlt+Z",
                                               "&Noise"}));
    mw.Shutdown();
    PumpMessages();
    logState = LogState();
    fs::current_path(saved);
}

TEST_F(ChrEdTest, SaveAsCommitsThePaintedFrameAndSaveReusesTheName) {
    const std::string name = File("hero.chr");
    Steps({PaintPixel(3, 4), Send(ID_CHRED_SAVEAS),
         [&](HWND) {
             Chr back;
             EXPECT_TRUE(back.Load(name.c_str()));
             EXPECT_EQ(back.Frame(0).GetPixel(3, 4), kBlack);
             EXPECT_EQ(back.Frame(0).GetPixel(4, 4), 0u);
         },
         PaintPixel(5, 5), Send(ID_CHRED_SAVE),  // no dialog: the name is remembered
         Exit});
    ChooseFile(name);
    RunEditor();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"TileEd v1.0.3", "Save CHR As..."}));
    Chr back;
    ASSERT_TRUE(back.Load(name.c_str()));
    EXPECT_EQ(back.Frame(0).GetPixel(3, 4), kBlack);
    EXPECT_EQ(back.Frame(0).GetPixel(5, 5), kBlack);
    EXPECT_EQ(editor.fileName, name.c_str());
}

TEST_F(ChrEdTest, OpenThenStepFramesAnsweringYesAndNo) {
    const std::string name = WriteSet("walk.chr", 3);
    std::vector<uint32_t> shown;
    auto remember = [&](HWND) { shown.push_back(editor.image.GetPixel(15, 15)); };
    Steps({Send(ID_CHRED_OPEN), remember, PaintPixel(0, 0), Send(IDC_PIXED_NEXT), remember, PaintPixel(0, 0),
           Send(IDC_PIXED_PREVIOUS), remember, Send(IDC_PIXED_PREVIOUS) /* frame 0: nothing */, remember,
           Send(ID_CHRED_EXIT)});
    ChooseFile(name);
    Answer(IDYES);
    Answer(IDNO);
    Answer(IDNO);  // Exit: the kept frame is not saved
    RunEditor();
    ASSERT_EQ(Captions().size(), 5u);
    EXPECT_EQ(Captions()[1], "Load CHR");
    EXPECT_EQ(Texts()[2], "This frame has been altered.\nDo you wish to keep the changes?");
    EXPECT_EQ(Captions()[2], "CHRed");
    EXPECT_EQ(Texts()[3], "This frame has been altered.\nDo you wish to keep the changes?");
    EXPECT_EQ(shown, (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000001u, 0xFF000001u}));
    EXPECT_EQ(chr.FrameCount(), 3);
    EXPECT_EQ(chr.Frame(0).GetPixel(0, 0), kBlack);        // Yes kept it
    EXPECT_EQ(chr.Frame(1).GetPixel(0, 0), 0xFF000002u);   // No dropped it
    EXPECT_EQ(Texts()[4], "Save changes to the sprite set?");
}

TEST_F(ChrEdTest, PropertiesSetTheHotspotAndDescription) {
    std::vector<std::string> shown;
    driver.Then([](HWND dlg) { RunSteps(dlg, {Send(ID_CHRED_PROPERTIES), Exit}); });
    driver.Then([&](HWND dlg) {
        for (int id : {IDC_CHRPROP_X, IDC_CHRPROP_Y, IDC_CHRPROP_WIDTH, IDC_CHRPROP_HEIGHT})
            shown.push_back(DialogDriver::GetText(dlg, id));
        DialogDriver::SetText(dlg, IDC_CHRPROP_X, "4");
        DialogDriver::SetText(dlg, IDC_CHRPROP_Y, "8");
        DialogDriver::SetText(dlg, IDC_CHRPROP_WIDTH, "16");
        DialogDriver::SetText(dlg, IDC_CHRPROP_HEIGHT, "24");
        DialogDriver::SetText(dlg, IDC_CHRPROP_DESCRIPTION, "walker");
        DialogDriver::Press(dlg, IDOK);
    });
    Answer(IDNO);  // the changed set is not saved on Exit
    editor.Run(GetModuleHandleA(nullptr), nullptr, chr);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "16", "16"}));
    EXPECT_EQ(Captions()[1], "CHR Properties");
    EXPECT_EQ(Texts()[2], "Save changes to the sprite set?");
    EXPECT_EQ(chr.hotspotX, 4);
    EXPECT_EQ(chr.hotspotY, 8);
    EXPECT_EQ(chr.hotspotWidth, 16);
    EXPECT_EQ(chr.hotspotHeight, 24);
    EXPECT_EQ(chr.description, "walker");
}

TEST_F(ChrEdTest, ImportCutsFramesFromASheetAfterRefusingAMissingOne) {
    Image sheet(34, 17, 4);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 34; ++x) sheet.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y) << 8 | x);
    const std::string png = File("sheet.png");
    ASSERT_TRUE(sheet.SavePng(png.c_str()));
    const std::string missing = File("none.png");
    uint32_t shownAfter = 0;
    HWND importDlg = nullptr;
    driver.Then([&](HWND dlg) {
        RunSteps(dlg, {Send(ID_CHRED_IMPORT), [&](HWND) { shownAfter = editor.image.GetPixel(0, 0); }, Exit});
    });
    driver.Then([&](HWND dlg) {
        importDlg = dlg;
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_WIDTH, "16");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_HEIGHT, "16");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_COUNT, "5");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_PERROW, "4");
        DialogDriver::SetCheck(dlg, IDC_IMPORTCHR_PADDING, true);
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_FILENAME, missing.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    // The refusal: its message box is closed, and the dialog, still open,
    // gets the real sheet.
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDOK);
        DialogDriver::SetText(importDlg, IDC_IMPORTCHR_FILENAME, png.c_str());
        DialogDriver::Press(importDlg, IDOK);
    });
    Answer(IDNO);  // Exit: the imported frames are not saved
    editor.Run(GetModuleHandleA(nullptr), nullptr, chr);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"TileEd v1.0.3", "Dialog", "Import", "CHRed"}));
    EXPECT_EQ(Texts()[2], "Could not read the image " + missing + ": it is missing or not a readable PNG file.");
    EXPECT_EQ(Texts()[3], "Save changes to the sprite set?");
    // 34 / 17 = 2 frames per row, one row: 2 of the 5 asked for.
    ASSERT_EQ(chr.FrameCount(), 2);
    EXPECT_EQ(chr.Frame(0).GetPixel(0, 0), 0xFF000101u);
    EXPECT_EQ(chr.Frame(1).GetPixel(0, 0), 0xFF000112u);
    EXPECT_EQ(chr.hotspotWidth, 16);
    EXPECT_EQ(shownAfter, 0xFF000101u);
}

TEST_F(ChrEdTest, RefusedOpenAndFailedSaveSayWhyAndKeepTheWork) {
    const std::string bad = File("bad.chr");
    WriteBytes(bad, {7, 7, 7, 7});
    const std::string nowhere = File("gone/x.chr");
    editor.fileName = nowhere.c_str();
    std::vector<uint32_t> seen;
    auto remember = [&](HWND) {
        seen.push_back(editor.image.GetPixel(2, 2));
        seen.push_back(editor.modified);
    };
    Steps({PaintPixel(2, 2), Send(ID_CHRED_OPEN), remember, Send(ID_CHRED_SAVE), remember, Exit,
           remember,  // Cancel kept the editor open
           Exit});
    Answer(IDNO);  // "Save changes?" before Open: no
    ChooseFile(bad);
    Answer(IDOK);  // could not open
    Answer(IDOK);  // could not save
    Answer(IDCANCEL);
    Answer(IDNO);
    RunEditor();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"TileEd v1.0.3", "CHRed", "Load CHR", "CHRed", "CHRed", "CHRed",
                                                    "CHRed"}));
    EXPECT_EQ(Texts()[1], "Save changes to the sprite set?");
    // The loader's reason follows the name.
    EXPECT_EQ(Texts()[3], "Could not open the sprite set " + bad + ": unknown sprite set version 7.");
    EXPECT_EQ(Texts()[4], "Could not save the sprite set " + nowhere + ".");
    EXPECT_EQ(Texts()[5], "Save changes to the sprite set?");
    // The painted pixel and its unsaved state survived both failures.
    EXPECT_EQ(seen, (std::vector<uint32_t>{kBlack, 1, kBlack, 1, kBlack, 1}));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(chr.Frame(0).GetPixel(2, 2), kBlack);  // Save wrote the frame back into the set
}

// A save whose file is written but cannot take the name (a folder holds
// it): the folder stays as it was, no temporary file is left, the user is
// told and the work stays unsaved.
TEST_F(ChrEdTest, SaveThatFailsAtTheLastStepKeepsTheFolderAndTheWork) {
    const std::string taken = File("taken.chr");
    fs::create_directory(taken);
    WriteBytes(taken + "/kept", {7, 7});
    editor.fileName = taken.c_str();
    int modifiedAfterSave = -1;
    Steps({PaintPixel(3, 3), Send(ID_CHRED_SAVE), [&](HWND) { modifiedAfterSave = editor.modified; }, Exit});
    Answer(IDOK);  // could not save
    Answer(IDNO);  // "Save changes?" at the exit
    RunEditor();
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[1], "Could not save the sprite set " + taken + ".");
    EXPECT_EQ(Texts()[2], "Save changes to the sprite set?");
    EXPECT_EQ(modifiedAfterSave, 1);
    EXPECT_EQ(ReadBytes(taken + "/kept"), (std::vector<uint8_t>{7, 7}));
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find(".gltmp"), std::string::npos) << entry.path();
}

// Closing the import dialog without importing keeps the picture, unsaved
// paint included; the exit then still asks about it.
TEST_F(ChrEdTest, ImportClosedWithoutImportingKeepsThePaint) {
    std::vector<uint32_t> seen;
    Steps({PaintPixel(2, 2), Send(ID_CHRED_IMPORT),
           [&](HWND) {
               seen.push_back(editor.image.GetPixel(2, 2));
               seen.push_back(editor.HasUnsavedWork(editor));
           },
           Exit, Exit});
    driver.Then([](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    Answer(IDCANCEL);  // "Save changes?": stay
    Answer(IDNO);  // and again, leaving
    RunEditor();
    EXPECT_EQ(seen, (std::vector<uint32_t>{kBlack, 1}));
    ASSERT_EQ(Texts().size(), 4u);
    EXPECT_EQ(Texts()[2], "Save changes to the sprite set?");
}

COLORREF OnScreen(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

// What the editor shows for the colours: the field, the sliders and the
// readout, read from the window.
struct ColourControls {
    COLORREF cell17 = 0;  // field point (12, 12): palette cell 17 at 1 byte per pixel
    COLORREF corner = 0;  // field point (0, 0)
    bool slidersEnabled = false;
    std::string brightness, readout;
};

ColourControls ReadColourControls(HWND w) {
    ColourControls c;
    c.cell17 = OnScreen(w, 512 + 12, 20 + 12);
    c.corner = OnScreen(w, 512, 20);
    c.slidersEnabled =
        IsWindowEnabled(GetDlgItem(w, IDC_PIXED_BRIGHTNESS)) && IsWindowEnabled(GetDlgItem(w, IDC_PIXED_ALPHA));
    c.brightness = ItemText(w, IDC_PIXED_BRIGHTNESSLABEL);
    c.readout = ItemText(w, IDC_PIXED_READOUT);
    return c;
}

// The colour field follows the picture's depth: an 8-bit set opened over
// the fresh 32-bit one shows its palette (and a click on it picks the
// index shown), and an import that turns the set to 32 bits brings the
// gradient back.
TEST_F(ChrEdTest, TheColourFieldFollowsThePicturesDepth) {
    Chr eight;
    eight.bpp = 1;
    eight.frames = {Image(16, 16, 1)};
    eight.frames[0].palette[17 * 3 + 1] = 63;  // entry 17 green
    const std::string set = File("eight.chr");
    ASSERT_TRUE(eight.Save(set.c_str()));
    Image sheet(16, 16, 4);
    sheet.Fill(0xFF00FFFFu);
    const std::string png = File("sheet.png");
    ASSERT_TRUE(sheet.SavePng(png.c_str()));

    std::vector<ColourControls> seen;
    auto look = [&](HWND w) { seen.push_back(ReadColourControls(w)); };
    uint32_t painted = 0;
    Steps({look, Send(ID_CHRED_OPEN), look,
           [](HWND w) {
               Mouse(w, WM_LBUTTONDOWN, 512 + 12, 20 + 12, MK_LBUTTON);
               Mouse(w, WM_LBUTTONUP, 512 + 12, 20 + 12, 0);
           },
           PaintPixel(5, 5), [&](HWND w) {
               painted = editor.image.GetPixel(5, 5);
               look(w);
           },
           Send(ID_CHRED_IMPORT), look, Exit});
    ChooseFile(set);
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_COUNT, "1");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_PERROW, "1");
        DialogDriver::SetCheck(dlg, IDC_IMPORTCHR_APPEND, true);
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_FILENAME, png.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    Answer(IDNO);  // the exit's "Save changes?"
    RunEditor();
    ASSERT_EQ(seen.size(), 4u);
    // The fresh set: the gradient, red in its corner.
    EXPECT_EQ(seen[0].corner, RGB(255, 0, 0));
    EXPECT_TRUE(seen[0].slidersEnabled);
    // Opened at 1 byte per pixel: the palette, no sliders.
    EXPECT_EQ(seen[1].cell17, RGB(0, 252, 0));
    EXPECT_EQ(seen[1].corner, RGB(0, 0, 0));
    EXPECT_FALSE(seen[1].slidersEnabled);
    EXPECT_EQ(seen[1].brightness, "");
    EXPECT_EQ(seen[1].readout, "Index: 1  |  Index: 0");
    // The green cell picked is index 17, which painting stores.
    EXPECT_EQ(painted, 17u);
    EXPECT_EQ(seen[2].readout, "Index: 17  |  Index: 0");
    // The import made the set 32-bit: the gradient and sliders are back.
    EXPECT_EQ(seen[3].corner, RGB(255, 0, 0));
    EXPECT_TRUE(seen[3].slidersEnabled);
    EXPECT_EQ(seen[3].brightness, "255");
    EXPECT_EQ(seen[3].readout, "(0, 0, 0, 255)  |  (0, 0, 0, 255)");
    EXPECT_EQ(chr.bpp, 4);
}

// A path longer than the 254 characters of an ordinary field.
std::string LongFolder(const TempDir& dir) {
    fs::path deep = fs::path(dir.path) / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c');
    fs::create_directories(deep);
    return deep.make_preferred().string();
}

TEST_F(ChrEdTest, ImportReadsAWholeLongFileName) {
    Image sheet(16, 16, 4);
    sheet.Fill(0xFF00FFFFu);
    const std::string png = LongFolder(dir) + "\\sheet.png";
    ASSERT_GT(png.size(), 300u);
    // Written under a short name first: saving renames through the ANSI
    // functions, which Wine holds to MAX_PATH; reading takes the long name.
    ASSERT_TRUE(sheet.SavePng(File("short.png").c_str()));
    fs::copy_file(File("short.png"), png);
    Steps({Send(ID_CHRED_IMPORT), Exit});
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_WIDTH, "16");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_HEIGHT, "16");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_COUNT, "1");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_PERROW, "1");
        DialogDriver::SetText(dlg, IDC_IMPORTCHR_FILENAME, png.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    // The exit's "Save changes?"; a refused import would show an "Import"
    // message box here instead: it is closed and the dialog cancelled, so
    // that the test ends either way.
    driver.Then([](HWND box) {
        char caption[64] = "";
        GetWindowTextA(box, caption, sizeof caption);
        if (std::string(caption) != "Import") {
            DialogDriver::Press(box, IDNO);
            return;
        }
        DialogDriver::Press(box, IDOK);
        if (HWND dlg = GetWindow(box, GW_OWNER)) DialogDriver::Press(dlg, IDCANCEL);
    });
    RunEditor();
    ASSERT_GE(Texts().size(), 3u);
    EXPECT_EQ(Captions()[2], "CHRed") << Texts()[2];
    EXPECT_EQ(Texts()[2], "Save changes to the sprite set?");
    ASSERT_EQ(chr.FrameCount(), 1);
    EXPECT_EQ(chr.frames[0].GetPixel(0, 0), 0xFF00FFFFu);
}

}  // namespace
