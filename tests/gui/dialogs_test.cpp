// The dialog framework, the new-map and options dialogs driven through their
// real templates, and the main window's menu, accelerators and pictures as
// the resources hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/win/config_dlg.h"
#include "core/win/dialog.h"
#include "dialogs/win/new_map_dlg.h"
#include "gui/dialog_checks.h"
#include "gui/harness.h"
#include "gui/test_resources.h"
#include "res/resource.h"

namespace {

// The running executable's own module, so templates, menus and pictures come from the resources
// linked into the test program.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// ---------------------------------------------------------------- framework

class RecordingDlg : public Dialog {
public:
    // What InitDialog hands back; a test sets it to see how the framework passes on either result.
    bool initResult = true;
    int initCalls = 0;
    HWND initDialog = nullptr;
    // The DWLP_USER slot as read inside InitDialog, which shows whether the object was bound
    // before that call rather than after it.
    LONG_PTR slotAtInit = 0;
    // Counts DlgProc calls made while initCalls is still 0, so a message forwarded too early
    // leaves a trace.
    int messagesBeforeInit = 0;
    std::vector<UINT> messages;
    // Differs from IDOK, from DlgProc's own 0 and 1 and from the failure value -1, so getting 7
    // back can only mean that EndDialog's value came through.
    int endValue = 7;

    bool InitDialog(HWND dialog) override {
        ++initCalls;
        initDialog = dialog;
        slotAtInit = GetWindowLongPtrA(dialog, DWLP_USER);
        return initResult;
    }
    // Records each forwarded message and handles just the OK command; returning 0 for the rest
    // leaves them to the dialog manager's default handling.
    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) override {
        if (initCalls == 0) ++messagesBeforeInit;
        messages.push_back(message);
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dialog, endValue);
            return 1;
        }
        return 0;
    }
};

TEST(DialogFramework, BindsTheObjectAndForwardsLaterMessages) {
    DialogDriver driver;
    HWND seen = nullptr;
    // The answer has to be queued before DoModal, which does not return until the dialog has
    // ended.
    driver.Then([&](HWND dlg) {
        seen = dlg;
        DialogDriver::Press(dlg, IDOK);
    });
    RecordingDlg dlg;
    // Template names are found whatever their case; the value the dialog
    // ended with (on the forwarded OK) comes back.
    EXPECT_EQ(dlg.DoModal(Instance(), nullptr, "harnessdlg"), 7);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.initDialog, seen);
    EXPECT_EQ(dlg.slotAtInit, reinterpret_cast<LONG_PTR>(&dlg));
    // WM_SETFONT and the creation messages come before WM_INITDIALOG and
    // must not reach the object.
    EXPECT_EQ(dlg.messagesBeforeInit, 0);
    EXPECT_EQ(std::count(dlg.messages.begin(), dlg.messages.end(), static_cast<UINT>(WM_SETFONT)), 0);
}

// With no template there is no window, so the object must see neither InitDialog nor a message,
// and the driver must have met no dialog.
TEST(DialogFramework, MissingTemplateGivesMinusOneAndRunsNothing) {
    DialogDriver driver;
    RecordingDlg dlg;
    EXPECT_EQ(dlg.DoModal(Instance(), nullptr, "NOSUCHDLG"), -1);
    EXPECT_EQ(dlg.initCalls, 0);
    EXPECT_TRUE(dlg.messages.empty());
    EXPECT_TRUE(driver.captions.empty());
}

// Handles nothing and stores nothing, so a window made with it keeps an empty DWLP_USER slot until
// a test calls Dialog::DialogProc itself.
INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Calls DialogProc by hand on a modeless window, which lets the test choose the messages and their
// order: first unbound, then two initialisations, then a message to the bound object.
TEST(DialogFramework, InitResultIsZeroOrOneAndUnboundDialogsAreLeftAlone) {
    // A dialog window whose slot holds no object yet.
    HWND window = CreateDialogParamA(Instance(), "HARNESSDLG", nullptr, PlainProc, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Dialog::DialogProc(window, WM_COMMAND, IDOK, 0), 0);
    EXPECT_EQ(Dialog::DialogProc(window, WM_SETFONT, 0, 0), 0);

    RecordingDlg dlg;
    dlg.initResult = false;
    // A false result comes back as 0, yet the object is bound all the same, as the slot shows on
    // the next line.
    EXPECT_EQ(Dialog::DialogProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&dlg)), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, DWLP_USER), reinterpret_cast<LONG_PTR>(&dlg));
    dlg.initResult = true;
    EXPECT_EQ(Dialog::DialogProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&dlg)), 1);
    // Both hand-made WM_INITDIALOG calls reached InitDialog; neither appears in the message list
    // checked below, so they are not forwarded to DlgProc as well.
    EXPECT_EQ(dlg.initCalls, 2);
    // Bound now: later messages reach the object with their result.
    EXPECT_EQ(Dialog::DialogProc(window, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(dlg.messages, std::vector<UINT>{WM_USER + 3});
    // The window's own procedure is still PlainProc, so the messages sent during destruction do
    // not go to dlg.
    DestroyWindow(window);
}

TEST(DialogFramework, FieldHelpersReadWhatTheDialogsRead) {
    HWND window = CreateDialogParamA(Instance(), "HARNESSDLG", nullptr, PlainProc, 0);
    ASSERT_NE(window, nullptr);
    // The number is written as unsigned text, so -1 shows as 4294967295; reading it wraps back to
    // -1 in 32 bits.
    Dialog::SetItemNumber(window, IDD_HARNESS_NAME, -1);
    EXPECT_EQ(DialogDriver::GetText(window, IDD_HARNESS_NAME), "4294967295");
    EXPECT_EQ(Dialog::GetItemNumber(window, IDD_HARNESS_NAME), -1);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 12 tiles" gives 12.
    Dialog::SetItemText(window, IDD_HARNESS_NAME, " 12 tiles");
    EXPECT_EQ(Dialog::GetItemNumber(window, IDD_HARNESS_NAME), 12);
    // Of 400 characters put in, reading gives 254, the same limit the file name test below
    // expects.
    Dialog::SetItemText(window, IDD_HARNESS_NAME, std::string(400, 'q').c_str());
    EXPECT_EQ(Dialog::GetItemText(window, IDD_HARNESS_NAME).Length(), 254);
    Dialog::SetChecked(window, IDD_HARNESS_FLAG, true);
    EXPECT_TRUE(Dialog::IsChecked(window, IDD_HARNESS_FLAG));
    Dialog::SetChecked(window, IDD_HARNESS_FLAG, false);
    EXPECT_FALSE(Dialog::IsChecked(window, IDD_HARNESS_FLAG));
    DestroyWindow(window);
}

// ---------------------------------------------------------------- NewMapDlg

TEST(NewMapDlg, TemplateHasItsControlsInPlace) {
    DialogDriver driver;
    driver.Then([](HWND dlg) {
        // The checks run inside the queued step because the controls exist only while the dialog
        // is open.
        ExpectDialogFrame(dlg, 162, 122);
        const DWORD tab = WS_TABSTOP;
        // The rows follow creation order, so moving a control in the template means moving its row
        // too. The style column holds bits that must be present; extra bits on a control do not
        // fail. WS_GROUP on the first radio button and on the group box after the second marks
        // where the radio group starts and ends.
        ExpectControls(dlg, {
            {"Button", "&Create new VSP", IDC_NEWMAP_CREATEVSP, WS_GROUP, BS_AUTORADIOBUTTON, 5, 15, 70, 10},
            {"Button", "&Load VSP", IDC_NEWMAP_LOADVSP, 0, BS_AUTORADIOBUTTON, 5, 55, 48, 10},
            {"Button", "New VSP", IDC_STATIC, WS_GROUP, BS_GROUPBOX, 75, 5, 80, 45},
            {"Edit", "", IDC_NEWMAP_TILEWIDTH, ES_AUTOHSCROLL | tab, 0, 80, 15, 40, 14},
            {"Static", "width", IDC_STATIC, 0, 0, 125, 15, 18, 8},
            {"Edit", "", IDC_NEWMAP_TILEHEIGHT, ES_AUTOHSCROLL | tab, 0, 80, 30, 40, 14},
            {"Static", "height", IDC_STATIC, 0, 0, 125, 30, 20, 8},
            {"Edit", "", IDC_NEWMAP_VSPFILENAME, ES_AUTOHSCROLL | tab, 0, 75, 55, 80, 14},
            {"Button", "Map size", IDC_STATIC, 0, BS_GROUPBOX, 75, 75, 80, 45},
            {"Edit", "", IDC_NEWMAP_MAPWIDTH, ES_AUTOHSCROLL | tab, 0, 85, 85, 40, 14},
            {"Static", "width", IDC_STATIC, 0, 0, 131, 85, 18, 8},
            {"Edit", "", IDC_NEWMAP_MAPHEIGHT, ES_AUTOHSCROLL | tab, 0, 85, 100, 40, 14},
            {"Static", "height", IDC_STATIC, 0, 0, 131, 100, 20, 8},
            {"Button", "OK", IDOK, tab, BS_DEFPUSHBUTTON, 5, 85, 50, 14},
            {"Button", "Cancel", IDCANCEL, tab, BS_PUSHBUTTON, 5, 102, 50, 14},
        });
        DialogDriver::Press(dlg, IDCANCEL);
    });
    NewMapDlg dlg;
    EXPECT_FALSE(dlg.Run(Instance(), nullptr));
    // An assertion rather than an expectation, since the next line reads the first caption.
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Create a New Map");
}

TEST(NewMapDlg, OkAtOnceGivesA100By100MapWithANew16By16Tileset) {
    DialogDriver driver;
    std::vector<std::string> shown;
    // Both start as the opposite of what is expected, so the checks fail if the step never runs.
    bool createChecked = false, loadChecked = true;
    driver.Then([&](HWND dlg) {
        // The order of these ids is the order of the strings compared below: tile width and
        // height, map width and height, then the file name.
        for (int id : {IDC_NEWMAP_TILEWIDTH, IDC_NEWMAP_TILEHEIGHT, IDC_NEWMAP_MAPWIDTH, IDC_NEWMAP_MAPHEIGHT,
                       IDC_NEWMAP_VSPFILENAME})
            shown.push_back(DialogDriver::GetText(dlg, id));
        createChecked = Checked(dlg, IDC_NEWMAP_CREATEVSP);
        loadChecked = Checked(dlg, IDC_NEWMAP_LOADVSP);
        DialogDriver::Press(dlg, IDOK);
    });
    NewMapDlg dlg;
    EXPECT_TRUE(dlg.Run(Instance(), nullptr));
    // Nothing left in the queue proves that the step above really ran.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, (std::vector<std::string>{"16", "16", "100", "100", ""}));
    EXPECT_TRUE(createChecked);
    EXPECT_FALSE(loadChecked);
    EXPECT_TRUE(dlg.accepted);
    EXPECT_FALSE(dlg.loadVsp);
    EXPECT_EQ(dlg.mapWidth, 100);
    EXPECT_EQ(dlg.mapHeight, 100);
    EXPECT_EQ(dlg.tileWidth, 16);
    EXPECT_EQ(dlg.tileHeight, 16);
    EXPECT_STREQ(dlg.vspFileName.text, "");
}

// Text that gives zero or less becomes a map side of 1: "abc" and the empty string read as 0, and
// "4294967295" wraps to -1 in 32 bits. Tile widths go through unchanged, so "x" gives 0 and stays
// 0.
TEST(NewMapDlg, MapSidesThatAreNoPositiveNumberBecomeOne) {
    // The three strings are typed into the fields; the numbers after them are the results
    // expected, with tiles standing for the tile width.
    struct Case {
        const char* width;
        const char* height;
        const char* tileWidth;
        int32_t mapWidth, mapHeight, tiles;
    } cases[] = {
        {"0", "100", "16", 1, 100, 16},
        {"abc", "40", "0", 1, 40, 0},  // the tile size is not corrected
        {"", "", "x", 1, 1, 0},
        {"-7", "12", "32", 1, 12, 32},
        {"64", "4294967295", "8", 64, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, c.width);
            DialogDriver::SetText(dlg, IDC_NEWMAP_MAPHEIGHT, c.height);
            DialogDriver::SetText(dlg, IDC_NEWMAP_TILEWIDTH, c.tileWidth);
            DialogDriver::Press(dlg, IDOK);
        });
        // A fresh object each time: nothing is carried over from the last run.
        NewMapDlg dlg;
        EXPECT_TRUE(dlg.Run(Instance(), nullptr));
        EXPECT_EQ(dlg.mapWidth, c.mapWidth);
        EXPECT_EQ(dlg.mapHeight, c.mapHeight);
        EXPECT_EQ(dlg.tileWidth, c.tiles);
        // The tile height is not typed in any case, so it keeps its starting value.
        EXPECT_EQ(dlg.tileHeight, 16);
    }
}

TEST(NewMapDlg, CancelEscapeAndCloseBoxReturnFalse) {
    // The ways are the Cancel button, the close box's message and the Escape key. The key is
    // posted to an edit field because the modal loop turns a queued Escape into IDCANCEL; sent
    // directly, it would bypass that loop.
    const std::vector<std::function<void(HWND)>> ways = {
        [](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); },
        [](HWND dlg) { PostMessageA(dlg, WM_CLOSE, 0, 0); },
        [](HWND dlg) { PostMessageA(GetDlgItem(dlg, IDC_NEWMAP_MAPWIDTH), WM_KEYDOWN, VK_ESCAPE, 0); },
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            // Changes a field first, so that the dialog is left with an edit in it and not just in
            // its opening state.
            DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, "7");
            // Capturing ways and i by reference is fine here, because Run returns within the same
            // pass of the loop.
            ways[i](dlg);
        });
        NewMapDlg dlg;
        EXPECT_FALSE(dlg.Run(Instance(), nullptr));
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_FALSE(dlg.accepted);
    }
}

TEST(NewMapDlg, LoadVspGivesTheTypedName) {
    DialogDriver driver;
    // Starts as true so that false can only come from reading the button after the click.
    bool createAfterClick = true;
    driver.Then([&](HWND dlg) {
        // Sent, not posted, so the click is finished before the next line reads the other button.
        SendMessageA(GetDlgItem(dlg, IDC_NEWMAP_LOADVSP), BM_CLICK, 0, 0);
        // The two choices are one radio group.
        createAfterClick = Checked(dlg, IDC_NEWMAP_CREATEVSP);
        DialogDriver::SetText(dlg, IDC_NEWMAP_VSPFILENAME, "castle.vsp");
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, "30");
        DialogDriver::Press(dlg, IDOK);
    });
    NewMapDlg dlg;
    EXPECT_TRUE(dlg.Run(Instance(), nullptr));
    EXPECT_FALSE(createAfterClick);
    EXPECT_TRUE(dlg.loadVsp);
    EXPECT_STREQ(dlg.vspFileName.text, "castle.vsp");
    EXPECT_EQ(dlg.mapWidth, 30);
    // The height was not touched and keeps its default, while the width takes the typed 30.
    EXPECT_EQ(dlg.mapHeight, 100);
}

TEST(NewMapDlg, FileNameIsReadWithAtMost254Characters) {
    // 260 letters and the ending make 264 characters. The first 254 are all 'n', so the ending is
    // lost with the cut.
    const std::string name = std::string(260, 'n') + ".vsp";
    DialogDriver driver;
    driver.Then([&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_NEWMAP_VSPFILENAME, name.c_str());
        DialogDriver::Press(dlg, IDOK);
    });
    NewMapDlg dlg;
    EXPECT_TRUE(dlg.Run(Instance(), nullptr));
    EXPECT_FALSE(dlg.loadVsp);  // read even when a new tileset is chosen
    EXPECT_EQ(std::string(dlg.vspFileName.text), name.substr(0, 254));
}

// 5000 x 5000 is 25000000 tiles, above the limit of 16777216. After the correction 200 x 5000 is
// 1000000, which is accepted.
TEST(NewMapDlg, TooLargeMapIsRefusedAndTheDialogStaysOpen) {
    DialogDriver driver;
    // Kept outside the steps because the second one is given the message box and still has to
    // reach the dialog behind it.
    HWND dialog = nullptr;
    driver.Then([&](HWND dlg) {
        dialog = dlg;
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPWIDTH, "5000");
        DialogDriver::SetText(dlg, IDC_NEWMAP_MAPHEIGHT, "5000");
        DialogDriver::Press(dlg, IDOK);
    });
    // Queued before Run like the first step, since the message box opens while Run is still going
    // on.
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDOK);
        // Once the message is gone, fix the width and accept.
        DialogDriver::SetText(dialog, IDC_NEWMAP_MAPWIDTH, "200");
        DialogDriver::Press(dialog, IDOK);
    });
    NewMapDlg dlg;
    EXPECT_TRUE(dlg.Run(Instance(), nullptr));
    EXPECT_EQ(driver.Pending(), 0u);
    // One text for the dialog and one for the message box, so index 1 below is the message box. A
    // second refusal would make it three.
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.captions[1], "Create a New Map");
    EXPECT_EQ(driver.texts[1], "A map of 5000 x 5000 tiles is too large.\r\nA map can have at most 16777216 tiles.");
    EXPECT_EQ(dlg.mapWidth, 200);
    // The height typed before the refusal is still there, so the dialog kept its fields while the
    // message was up.
    EXPECT_EQ(dlg.mapHeight, 5000);
}

// ---------------------------------------------------------------- ConfigDlg

TEST(ConfigDlg, TemplateHasItsControlsInPlace) {
    DialogDriver driver;
    driver.Then([](HWND dlg) {
        ExpectDialogFrame(dlg, 186, 47);
        // As in the other template test, the rows are in creation order; the check box comes last
        // although it sits to the left of the buttons.
        ExpectControls(dlg, {
            {"Button", "OK", IDOK, WS_TABSTOP, BS_DEFPUSHBUTTON, 129, 7, 50, 14},
            {"Button", "Cancel", IDCANCEL, WS_TABSTOP, BS_PUSHBUTTON, 129, 24, 50, 14},
            {"Button", "Save v&2 style VSPs (16x16 only)", IDC_CONFIG_SAVEV2VSP, WS_TABSTOP, BS_AUTOCHECKBOX,
             7, 7, 118, 10},
        });
        DialogDriver::Press(dlg, IDCANCEL);
    });
    bool flag = false;
    ConfigDlg dlg;
    // Run gives true here even though the dialog is cancelled, so its result does not tell whether
    // the flag was stored.
    EXPECT_TRUE(dlg.Run(Instance(), nullptr, &flag));
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Options");
}

// Runs the options dialog on `flag`: records whether the box showed checked,
// sets it to `check` and leaves with `how` (IDOK, IDCANCEL or WM_CLOSE).
bool RunOptions(bool& flag, bool check, int how) {
    DialogDriver driver;
    bool shown = false;
    driver.Then([&](HWND dlg) {
        // Read before any click, so this is the state the dialog took from the flag.
        shown = Checked(dlg, IDC_CONFIG_SAVEV2VSP);
        // A real click, so the automatic check box toggles itself.
        if (shown != check) SendMessageA(GetDlgItem(dlg, IDC_CONFIG_SAVEV2VSP), BM_CLICK, 0, 0);
        // WM_CLOSE is a message, not a button id, so it is posted to the dialog instead of being
        // pressed.
        if (how == WM_CLOSE)
            PostMessageA(dlg, WM_CLOSE, 0, 0);
        else
            DialogDriver::Press(dlg, how);
    });
    ConfigDlg dlg;
    // The same result is expected for all three ways of leaving; callers of this helper look at
    // the flag to tell them apart.
    EXPECT_TRUE(dlg.Run(Instance(), nullptr, &flag));
    EXPECT_EQ(driver.Pending(), 0u);
    return shown;
}

// The steps share one flag and depend on their order. Each RunOptions result is the box as it
// opened, which is the flag left by the step before, and the check after it is the flag as that
// step left it.
TEST(ConfigDlg, CancelLeavesTheFlagOkStoresItReopeningShowsIt) {
    bool flag = false;
    EXPECT_FALSE(RunOptions(flag, true, IDCANCEL));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(RunOptions(flag, true, WM_CLOSE));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(RunOptions(flag, true, IDOK));
    EXPECT_TRUE(flag);
    // Reopened: shows the flag; unchecking and cancelling keeps it set.
    EXPECT_TRUE(RunOptions(flag, false, IDCANCEL));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(RunOptions(flag, false, IDOK));
    EXPECT_FALSE(flag);
    // The box opens unchecked and should stay so, so no click is made and OK stores false again.
    EXPECT_FALSE(RunOptions(flag, false, IDOK));
    EXPECT_FALSE(flag);
}

// ---------------------------------------------------------------- resources

// The menu as lines: "text=id" for items, "-" for separators, "text>" then
// the sub-menu indented, in order.
void FlattenMenu(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        // Built anew for each item, because GetMenuItemInfo writes its answers into the same
        // structure.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
        info.dwTypeData = text;
        // Room in the buffer on the way in; the call replaces it with the length of the text, so
        // it cannot be carried over to the next item.
        info.cch = sizeof text;
        // Asks by position, as separators and sub-menus have no useful id to search for. A failure
        // returns from this level only, so the caller goes on with a shorter list, which the final
        // comparison then catches.
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        std::string line = indent;
        if (info.fType & MFT_SEPARATOR) {
            line += "-";
        } else if (info.hSubMenu) {
            // A sub-menu's id is left out; only its title and what is inside it count.
            line += std::string(text) + ">";
        } else {
            line += std::string(text) + "=" + std::to_string(info.wID);
        }
        // Nothing starts checked or greyed (separators are always grey).
        if (!(info.fType & MFT_SEPARATOR) && (info.fState & (MFS_CHECKED | MFS_GRAYED))) line += " (state)";
        out.push_back(line);
        // Called after the parent's line was stored, so the items follow their title, two blanks
        // deeper.
        if (info.hSubMenu) FlattenMenu(info.hSubMenu, indent + "  ", out);
    }
}

TEST(Resources, MainMenuHasEveryItemInOrder) {
    HMENU menu = LoadMenuA(Instance(), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> lines;
    FlattenMenu(menu, "", lines);
    // The tab parts the label from the shortcut text, and the last number is the command id: "Edit
    // Layer &1\t1=40020" shows the key 1 and sends 40020. Ids are written as numbers here, so
    // renumbering a command in the resource header fails this test.
    const std::vector<std::string> expected = {
        "&File>",
        "  &New Map=40001",
        "  &Open Map\tCtrl+O=40002",
        "  Load &VSP=40065",
        "  &Save Map\tF10 or Ctrl+S=40003",
        "  Save Map &As=40004",
        "  -",
        "  &Import Tiled Map...=40221",
        "  Ex&port to Tiled...=40222",
        "  -",
        "  E&xit\tAlt+F4=40005",
        "&Edit>",
        "  &Undo\tCtrl+Z=40090",
        "  &Redo\tCtrl+Y=40091",
        "  -",
        "  &VSP...=40006",
        "  &Zone Properties=40007",
        "  &Entity Properties=40008",
        "  &Map Properties=40011",
        "  &Layer Properties=40012",
        "  -",
        "  &Add Layer=40013",
        "  Replace &Tiles...\tCtrl+H=40404",
        "  -",
        "  La&yer Edit>",
        "    Edit Layer &1\t1=40020",
        "    Edit Layer &2\t2=40021",
        "    Edit Layer &3\t3=40022",
        "    Edit Layer &4\t4=40023",
        "    Edit Layer &5\t5=40024",
        "    Edit Layer &6\t6=40025",
        "    Edit &Obstructions\tO=40026",
        "    Edit Zo&nes\tN=40027",
        "    Edit &Entities\tE=40028",
        "  C&ool Stuff>",
        "    &Obstruction Thingie=40015",
        "    &CHR editor=40059",
        "  -",
        "  &Options...=40042",
        "&View>",
        "  Zoom &1x\tF1=40029",
        "  Zoom &2x\tF2=40030",
        "  Zoom &3X\tF3=40031",
        "  Zoom &4X\tF4=40032",
        "  -",
        "  Layer &View>",
        "    Show Layer &1\tShift+1=40033",
        "    Show Layer &2\tShift+2=40034",
        "    Show Layer &3\tShift+3=40035",
        "    Show Layer &4\tShift+4=40036",
        "    Show Layer &5\tShift+5=40037",
        "    Show Layer &6\tShift+6=40038",
        "    Show &Obstructions\tShift+O=40039",
        "    Show Zo&nes\tShift+N=40040",
        "    Show &Entities\tShift+E=40041",
        "  -",
        "  &Grid=40405",
        "  &Highlight Active Layer=40406",
        "&Tools>",
        "  &Brush\tB=40401",
        "  &Fill\tG=40402",
        "  &Rectangle\tR=40403",
        "&Help>",
        "  &Keys and Mouse=40224",
        "  &About Gridlark=40223",
    };
    EXPECT_EQ(lines, expected);

    char text[64] = "";
    // Looks items up by their named constants, which ties the names to the entries above.
    // MF_BYCOMMAND searches the sub-menus as well.
    GetMenuStringA(menu, ID_FILE_SAVEMAP, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Save Map\tF10 or Ctrl+S");
    GetMenuStringA(menu, ID_LAYERVIEW_ZONES, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Show Zo&nes\tShift+N");
    // A loaded menu that belongs to no window is not freed with one, so it is destroyed here.
    DestroyMenu(menu);
}

TEST(Resources, AcceleratorTableMapsKeysToCommands) {
    HACCEL table = LoadAcceleratorsA(Instance(), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    // With no buffer the call only returns the number of entries, which sizes the vector for the
    // second call.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    // 12 for the layers, 6 for obstructions, zones and entities, 6 for opening, saving, undo and
    // redo, 4 zooms, 3 tools and 1 for replacing tiles make 32.
    ASSERT_EQ(count, 32);
    std::vector<ACCEL> entries(count);
    CopyAcceleratorTableA(table, entries.data(), count);
    using Entry = std::tuple<int, int, int>;  // modifiers, key, command
    std::vector<Entry> got;
    for (const ACCEL& a : entries) {
        // Without FVIRTKEY an entry matches a character instead of a key, and its modifiers would
        // not be checked as this table expects.
        EXPECT_TRUE(a.fVirt & FVIRTKEY) << a.key;
        // The mask drops FVIRTKEY, leaving just the modifiers: Shift+2 becomes (FSHIFT, '2',
        // ID_LAYERVIEW_LAYER1 + 1).
        got.emplace_back(a.fVirt & (FSHIFT | FCONTROL | FALT), a.key, a.cmd);
    }
    std::vector<Entry> expected;
    // Counts on the six ids of each group being consecutive. Digits and capital letters can stand
    // for their keys because their virtual-key codes equal the characters.
    for (int i = 0; i < 6; ++i) {
        expected.emplace_back(0, '1' + i, ID_LAYEREDIT_LAYER1 + i);
        expected.emplace_back(FSHIFT, '1' + i, ID_LAYERVIEW_LAYER1 + i);
    }
    const struct { int key, edit, show; } kinds[] = {
        {'O', ID_LAYEREDIT_OBSTRUCTIONS, ID_LAYERVIEW_OBSTRUCTIONS},
        {'N', ID_LAYEREDIT_ZONES, ID_LAYERVIEW_ZONES},
        {'E', ID_LAYEREDIT_ENTITIES, ID_LAYERVIEW_ENTITIES},
    };
    for (const auto& k : kinds) {
        expected.emplace_back(0, k.key, k.edit);
        expected.emplace_back(FSHIFT, k.key, k.show);
    }
    expected.emplace_back(FCONTROL, 'O', ID_FILE_OPENMAP);
    expected.emplace_back(FCONTROL, 'S', ID_FILE_SAVEMAP);
    // Saving has two keys, as the menu text says; redo also has a second one below, Ctrl+Shift+Z,
    // which its menu text does not mention.
    expected.emplace_back(0, VK_F10, ID_FILE_SAVEMAP);
    expected.emplace_back(FCONTROL, 'Z', ID_EDIT_UNDO);
    expected.emplace_back(FCONTROL, 'Y', ID_EDIT_REDO);
    expected.emplace_back(FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO);
    // Function key codes run on from VK_F1, so i = 3 pairs F4 with ID_VIEW_ZOOM1 + 3.
    for (int i = 0; i < 4; ++i) expected.emplace_back(0, VK_F1 + i, ID_VIEW_ZOOM1 + i);
    // The tools, and Replace Tiles.
    expected.emplace_back(0, 'B', ID_TOOLS_BRUSH);
    expected.emplace_back(0, 'G', ID_TOOLS_FILL);
    expected.emplace_back(0, 'R', ID_TOOLS_RECTANGLE);
    expected.emplace_back(FCONTROL, 'H', ID_EDIT_REPLACETILES);
    // Sorting both sides makes the order in the resource irrelevant, while a missing, extra or
    // doubled entry still shows.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    DestroyAcceleratorTable(table);
}

TEST(Resources, ToolbarStripAndIconLoad) {
    // LR_CREATEDIBSECTION keeps the colour depth stored in the resource; a bitmap matched to the
    // display would make the depth check below meaningless.
    HANDLE bitmap = LoadImageA(Instance(), MAKEINTRESOURCEA(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION dib{};
    // GetObject fills the whole DIBSECTION only for a DIB section and just the smaller BITMAP part
    // otherwise, so the returned size confirms the kind.
    ASSERT_EQ(GetObjectA(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    // One square of 16 pixels for each picture index, so adding a picture means widening the strip
    // and raising TBIMG_COUNT together.
    EXPECT_EQ(dib.dsBm.bmWidth, 16 * TBIMG_COUNT);
    EXPECT_EQ(dib.dsBm.bmHeight, 16);
    EXPECT_EQ(dib.dsBmih.biBitCount, 4);
    DeleteObject(bitmap);
    for (int side : {16, 32}) {
        // LoadImage stretches a picture if no stored size fits, so this proves that the icon loads
        // at each size, not that both sizes are stored.
        HANDLE icon = LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_GRIDLARK), IMAGE_ICON, side, side, 0);
        EXPECT_NE(icon, nullptr) << side;
        ICONINFO info{};
        // GetIconInfo makes new copies of the colour and mask bitmaps, which the caller has to
        // delete separately from the icon.
        if (icon && GetIconInfo(static_cast<HICON>(icon), &info)) {
            BITMAP bm{};
            GetObjectA(info.hbmColor, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, side);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        // Loaded without LR_SHARED, so the icon is ours to destroy; the check is needed because a
        // failed expectation above does not stop the loop.
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
}

}  // namespace
