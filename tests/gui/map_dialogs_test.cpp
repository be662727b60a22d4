// The map, layer, zone and bulk obstruction dialogs on their real templates,
// driven through the hook, and the main window's commands that open them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "core/log.h"
#include "core/map.h"
#include "dialogs/win/layer_dlg.h"
#include "dialogs/win/map_dlg.h"
#include "dialogs/win/obstruction_thingie_dlg.h"
#include "dialogs/win/zone_dlg.h"
#include "gui/dialog_checks.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "res/resource.h"
#include "unit/test_util.h"

namespace {

using Texts = std::vector<std::string>;

// Null names the running executable, so the templates are taken from the resources linked into the
// test program. IsExtendedTemplate looks in the same module by passing null to FindResourceA.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

std::string Text(HWND dialog, int id) { return DialogDriver::GetText(dialog, id); }
// A sent BM_CLICK returns after the button has notified its dialog, so a test can read the result
// with Checked on the next line.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// A click handled at once, as the button's own notification would be.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// A click queued for the dialog's own loop (needed when it opens a box).
void PostClick(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// The key is posted because a dialog loop turns Enter and Escape into OK and Cancel as it takes
// messages from the queue. A sent WM_KEYDOWN would go straight to the edit control's window
// procedure and never reach that translation.
void PostKey(HWND dialog, int id, UINT key) { PostMessageA(GetDlgItem(dialog, id), WM_KEYDOWN, key, 0); }
// The text limit of every edit control of `dialog`.
std::vector<LRESULT> EditLimits(HWND dialog) {
    // The limits come in the order of the child windows, without control ids. The tests therefore
    // compare the whole vector with a fixed number of equal entries, which checks the number of
    // edit controls as well as their limits.
    std::vector<LRESULT> limits;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // GetClassNameA cuts a longer class name to 15 characters and a terminator. A cut name
        // cannot equal "Edit", so the small buffer does no harm.
        char cls[16] = "";
        GetClassNameA(c, cls, sizeof cls);
        // Window class names do not depend on case, hence lstrcmpiA. Statics and buttons are
        // skipped.
        if (lstrcmpiA(cls, "Edit") == 0) limits.push_back(SendMessageA(c, EM_GETLIMITTEXT, 0, 0));
    }
    return limits;
}

// ---------------------------------------------------------------- templates

INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template's first words: 1, 0xFFFF for an extended template.
bool IsExtendedTemplate(const char* name) {
    HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
    // A missing resource gives the same answer as a plain template. The template test notices a
    // missing one earlier, when the dialog cannot be created.
    if (!found) return false;
    // A loaded resource is a view into the mapped module: it needs no freeing and stays readable
    // while the module is loaded. In a plain template these two words hold the window style
    // instead, so the pair 1 and 0xFFFF marks the extended layout.
    const WORD* words = static_cast<const WORD*>(LockResource(LoadResource(nullptr, found)));
    return words && words[0] == 1 && words[1] == 0xFFFF;
}

// One dialog template and what it must look like once built. In the control rows the kind of a
// button, such as BS_PUSHBUTTON or BS_GROUPBOX, stands in a column of its own, apart from the
// other style bits, and the last four numbers are position and size.
struct TemplateCase {
    const char* name;
    const char* caption;
    // Dialog units, not pixels. The test converts x and y with MapDialogRect before comparing them
    // with the screen; a position of 0, 0 is not compared.
    int x, y, w, h;
    bool systemMenu;
    bool extended;
    std::vector<ExpectedControl> controls;
};

TEST(MapDialogTemplates, HaveTheirControlsInPlace) {
    // WS_GROUP on the first radio button of a run begins a new group, and checking an automatic
    // radio button clears the others of its own group. That lets the obstruction dialog hold three
    // independent choices: obstruct or unobstruct, between or except, and the layer.
    const DWORD tab = WS_TABSTOP, num = ES_NUMBER | WS_TABSTOP, group = WS_GROUP | WS_TABSTOP;
    // BS_LEFTTEXT puts the label to the left of the radio circle. It is combined with group only
    // for the first layer button, since a second WS_GROUP would split the seven layer choices.
    const DWORD left = BS_LEFTTEXT;
    // Changing a template in the resources means changing its row here too, down to captions,
    // ampersands and style bits. EntDlg is checked only as a template; no test below runs it.
    const TemplateCase cases[] = {
        {"MapDlg", "Map Properties", 50, 50, 190, 105, false, false, {
            {"Static", "Music:", IDC_STATIC, 0, 0, 4, 3, 46, 9},
            {"Static", "Render String:", IDC_STATIC, 0, 0, 4, 17, 46, 10},
            {"Static", "VSP:", IDC_STATIC, 0, 0, 4, 32, 46, 10},
            {"Edit", "", IDC_MAP_MUSIC, tab, 0, 50, 0, 100, 12},
            {"Edit", "", IDC_MAP_RENDERSTRING, tab, 0, 49, 15, 100, 12},
            {"Edit", "", IDC_MAP_VSP, tab, 0, 49, 30, 100, 12},
            {"Button", "Map Dimensions", IDC_STATIC, 0, BS_GROUPBOX, 0, 45, 100, 60},
            {"Static", "Map Width:", IDC_STATIC, 0, 0, 5, 60, 50, 12},
            {"Static", "Map Height:", IDC_STATIC, 0, 0, 5, 75, 50, 12},
            {"Edit", "", IDC_MAP_WIDTH, tab, 0, 55, 60, 41, 12},
            {"Edit", "", IDC_MAP_HEIGHT, tab, 0, 55, 75, 40, 12},
            {"Button", "Resize", IDC_MAP_RESIZE, tab, BS_PUSHBUTTON, 30, 90, 50, 12},
            {"Button", "OK", IDOK, tab, BS_DEFPUSHBUTTON, 110, 90, 30, 12},
            {"Button", "Cancel", IDCANCEL, tab, BS_PUSHBUTTON, 145, 90, 30, 12},
        }},
        {"LayerDlg", "Layers", 50, 50, 192, 90, false, false, {
            {"Button", "Parallax", IDC_STATIC, 0, BS_GROUPBOX, 3, 5, 102, 55},
            {"Static", "Mult", IDC_STATIC, 0, 0, 25, 15, 30, 10},
            {"Static", "Div", IDC_STATIC, 0, 0, 65, 15, 30, 10},
            {"Static", "X", IDC_STATIC, 0, 0, 11, 26, 5, 12},
            {"Static", "Y", IDC_STATIC, 0, 0, 11, 41, 5, 12},
            {"Static", "/", IDC_STATIC, 0, 0, 59, 26, 3, 12},
            {"Static", "/", IDC_STATIC, 0, 0, 59, 41, 3, 12},
            {"Edit", "", IDC_LAYER_MULTX, num, 0, 25, 25, 30, 12},
            {"Edit", "", IDC_LAYER_DIVX, num, 0, 65, 25, 30, 12},
            {"Edit", "", IDC_LAYER_MULTY, num, 0, 25, 40, 30, 12},
            {"Edit", "", IDC_LAYER_DIVY, num, 0, 65, 40, 30, 12},
            {"Button", "Transparency", IDC_STATIC, 0, BS_GROUPBOX, 110, 5, 80, 55},
            {"Button", "Opaque", IDC_LAYER_OPAQUE, group, BS_AUTORADIOBUTTON, 115, 15, 60, 10},
            {"Button", "Normal", IDC_LAYER_NORMAL, 0, BS_AUTORADIOBUTTON, 115, 25, 60, 10},
            {"Button", "Additive", IDC_LAYER_ADDITIVE, 0, BS_AUTORADIOBUTTON, 115, 35, 60, 10},
            {"Button", "Subtractive", IDC_LAYER_SUBTRACTIVE, 0, BS_AUTORADIOBUTTON, 115, 45, 60, 10},
            {"Static", "HLine", IDC_STATIC, 0, 0, 10, 71, 20, 10},
            {"Edit", "", IDC_LAYER_HLINE, num, 0, 45, 70, 30, 12},
            {"Static", "Layer 1", IDC_LAYER_LABEL, SS_RIGHT, 0, 84, 71, 34, 10},
            {"Button", "<", IDC_LAYER_PREVIOUS, tab, BS_PUSHBUTTON, 120, 70, 10, 10},
            {"Button", ">", IDC_LAYER_NEXT, tab, BS_PUSHBUTTON, 130, 70, 10, 10},
            {"Button", "OK", IDOK, tab, BS_DEFPUSHBUTTON, 150, 75, 40, 12},
        }},
        {"ZONEDLG", "Zone Properties", 50, 50, 190, 127, false, true, {
            {"Static", "Name", IDC_STATIC, 0, 0, 5, 7, 59, 8},
            {"Edit", "", IDC_ZONE_NAME, ES_AUTOHSCROLL | tab, 0, 70, 5, 100, 14},
            {"Static", "Description", IDC_STATIC, 0, 0, 5, 26, 60, 9},
            {"Edit", "", IDC_ZONE_DESCRIPTION, tab, 0, 70, 25, 100, 12},
            {"Static", "Script", IDC_STATIC, 0, 0, 5, 42, 60, 10},
            {"Edit", "", IDC_ZONE_SCRIPT, tab, 0, 70, 40, 100, 12},
            {"Static", "Entity Script", IDC_STATIC, 0, 0, 5, 55, 60, 10},
            {"Edit", "", IDC_ZONE_ENTITYSCRIPT, tab, 0, 70, 55, 100, 12},
            {"Static", "Chance (out of 100)", IDC_STATIC, 0, 0, 0, 70, 65, 9},
            {"Edit", "", IDC_ZONE_CHANCE, num, 0, 70, 70, 50, 12},
            {"Static", "Delay", IDC_STATIC, 0, 0, 5, 85, 60, 9},
            {"Edit", "", IDC_ZONE_DELAY, num, 0, 70, 85, 50, 12},
            {"Button", "&Allow adjacent activation", IDC_ZONE_ADJACENT, tab, BS_AUTOCHECKBOX, 70, 100, 100, 12},
            {"Static", "Zone 0", IDC_ZONE_LABEL, SS_RIGHT, 0, 2, 116, 36, 10},
            {"Button", "<", IDC_ZONE_PREVIOUS, tab, BS_PUSHBUTTON, 40, 113, 12, 12},
            {"Button", ">", IDC_ZONE_NEXT, tab, BS_PUSHBUTTON, 52, 113, 12, 12},
            {"Button", "OK", IDOK, tab, BS_DEFPUSHBUTTON, 80, 113, 30, 12},
            {"Button", "Apply", IDC_ZONE_APPLY, tab, BS_PUSHBUTTON, 115, 113, 30, 12},
            {"Button", "Cancel", IDCANCEL, tab, BS_PUSHBUTTON, 150, 113, 30, 12},
        }},
        {"ObstructionThingieDlg", "The Obstruction Thingie", 0, 0, 324, 84, true, false, {
            {"Button", "&Obstruct", IDC_OBST_OBSTRUCT, group, BS_AUTORADIOBUTTON, 7, 33, 43, 10},
            {"Button", "&Unobstruct", IDC_OBST_UNOBSTRUCT, 0, BS_AUTORADIOBUTTON, 7, 44, 51, 10},
            {"Static", "all tiles", IDC_STATIC, 0, 0, 61, 39, 23, 11},
            {"Button", "&between", IDC_OBST_BETWEEN, group, BS_AUTORADIOBUTTON, 89, 33, 43, 10},
            {"Button", "e&xcept", IDC_OBST_EXCEPT, 0, BS_AUTORADIOBUTTON, 89, 44, 37, 10},
            {"Edit", "", IDC_OBST_LOW, num, 0, 139, 37, 40, 13},
            {"Static", "to", IDC_STATIC, 0, 0, 187, 39, 8, 8},
            {"Edit", "", IDC_OBST_HIGH, num, 0, 201, 37, 40, 13},
            {"Static", "on layer", IDC_STATIC, 0, 0, 243, 39, 26, 8},
            {"Button", "Layer &1", IDC_OBST_LAYER1, group | left, BS_AUTORADIOBUTTON, 278, 7, 39, 10},
            {"Button", "Layer &2", IDC_OBST_LAYER2, left, BS_AUTORADIOBUTTON, 278, 17, 39, 10},
            {"Button", "Layer &3", IDC_OBST_LAYER3, left, BS_AUTORADIOBUTTON, 278, 27, 39, 10},
            {"Button", "Layer &4", IDC_OBST_LAYER4, left, BS_AUTORADIOBUTTON, 278, 37, 39, 10},
            {"Button", "Layer &5", IDC_OBST_LAYER5, left, BS_AUTORADIOBUTTON, 278, 47, 39, 10},
            {"Button", "Layer &6", IDC_OBST_LAYER6, left, BS_AUTORADIOBUTTON, 278, 57, 39, 10},
            {"Button", "&All Layers", IDC_OBST_ALLLAYERS, left, BS_AUTORADIOBUTTON, 271, 67, 46, 10},
            {"Button", "Okay!", IDOK, tab, BS_PUSHBUTTON, 100, 63, 50, 14},
            {"Button", "Cancel", IDCANCEL, tab, BS_PUSHBUTTON, 162, 63, 50, 14},
        }},
        {"EntDlg", "Entity Properties", 50, 50, 322, 238, true, false, {
            {"Static", "Name", IDC_STATIC, SS_RIGHT, 0, 0, 5, 60, 12},
            {"Edit", "", IDC_ENT_NAME, tab, 0, 70, 5, 120, 12},
            {"Static", "X", IDC_STATIC, SS_RIGHT, 0, 40, 22, 20, 12},
            {"Edit", "", IDC_ENT_X, num, 0, 70, 20, 50, 12},
            {"Static", "Y", IDC_STATIC, SS_RIGHT, 0, 120, 22, 10, 12},
            {"Edit", "", IDC_ENT_Y, num, 0, 135, 20, 55, 12},
            {"Static", "Speed", IDC_STATIC, SS_RIGHT, 0, 30, 36, 30, 12},
            {"Edit", "", IDC_ENT_SPEED, num, 0, 70, 35, 50, 12},
            {"Static", "Steps", IDC_ENT_STEPS_LABEL, SS_RIGHT, 0, 35, 50, 25, 12},
            {"Edit", "", IDC_ENT_STEPS, num, 0, 70, 48, 50, 12},
            {"Static", "Delay", IDC_ENT_DELAY_LABEL, SS_RIGHT, 0, 35, 65, 25, 12},
            {"Edit", "", IDC_ENT_DELAY, num, 0, 70, 63, 50, 12},
            {"Static", "Sprite", IDC_STATIC, SS_RIGHT, 0, 30, 82, 30, 12},
            {"Edit", "", IDC_ENT_SPRITE, tab, 0, 70, 80, 120, 12},
            {"Static", "Activation Script", IDC_STATIC, SS_RIGHT, 0, 0, 98, 60, 12},
            {"Edit", "", IDC_ENT_ACTIVATIONSCRIPT, tab, 0, 70, 97, 120, 12},
            {"Static", "Movement Script", IDC_STATIC, SS_RIGHT, 0, 0, 113, 60, 12},
            {"Edit", "", IDC_ENT_MOVEMENTSCRIPT, tab, 0, 70, 111, 120, 12},
            {"Static", "X1", IDC_ENT_X1_LABEL, SS_RIGHT, 0, 40, 130, 20, 12},
            {"Edit", "", IDC_ENT_X1, num, 0, 70, 128, 50, 12},
            {"Static", "Y1", IDC_ENT_Y1_LABEL, SS_RIGHT, 0, 120, 130, 10, 12},
            {"Edit", "", IDC_ENT_Y1, num, 0, 133, 128, 57, 12},
            {"Static", "X2", IDC_ENT_X2_LABEL, SS_RIGHT, 0, 45, 145, 15, 12},
            {"Edit", "", IDC_ENT_X2, num, 0, 70, 143, 50, 12},
            {"Static", "Y2", IDC_ENT_Y2_LABEL, SS_RIGHT, 0, 120, 145, 10, 12},
            {"Edit", "", IDC_ENT_Y2, num, 0, 133, 143, 57, 12},
            {"Static", "Wander in zone", IDC_STATIC, SS_RIGHT, 0, 5, 161, 55, 8},
            {"Edit", "", IDC_ENT_WANDERZONE, ES_AUTOHSCROLL | tab, 0, 70, 160, 120, 14},
            {"Static", "Chase Target", IDC_STATIC, SS_RIGHT, 0, 10, 181, 49, 8},
            {"Edit", "", IDC_ENT_CHASETARGET, ES_AUTOHSCROLL | tab, 0, 70, 180, 120, 14},
            {"Static", "Chase Distance", IDC_STATIC, SS_RIGHT, 0, 10, 201, 50, 8},
            {"Edit", "", IDC_ENT_CHASEDISTANCE, ES_AUTOHSCROLL | num, 0, 70, 200, 40, 14},
            {"Button", "Movement pattern", IDC_STATIC, 0, BS_GROUPBOX, 200, 5, 70, 75},
            {"Button", "Stopped", IDC_ENT_STOPPED, group, BS_AUTORADIOBUTTON, 205, 15, 60, 10},
            {"Button", "Wander", IDC_ENT_WANDER, 0, BS_AUTORADIOBUTTON, 205, 25, 60, 10},
            {"Button", "Wander zone", IDC_ENT_WANDERZONE_MOVE, 0, BS_AUTORADIOBUTTON, 205, 35, 60, 10},
            {"Button", "Wander rect", IDC_ENT_WANDERRECT, 0, BS_AUTORADIOBUTTON, 205, 45, 60, 10},
            {"Button", "Scripted", IDC_ENT_SCRIPTED, 0, BS_AUTORADIOBUTTON, 205, 55, 60, 10},
            {"Button", "Chasing", IDC_ENT_CHASING, 0, BS_AUTORADIOBUTTON, 205, 65, 41, 10},
            {"Button", "Entity &Obstructs other entities", IDC_ENT_OBSTRUCTSENTITIES, group, BS_AUTOCHECKBOX, 195, 90,
             107, 10},
            {"Button", "Entity is obstructed by the &Map", IDC_ENT_OBSTRUCTEDBYMAP, tab, BS_AUTOCHECKBOX, 195, 100, 113,
             10},
            {"Button", "Entity is obstructed by &Entities", IDC_ENT_OBSTRUCTEDBYENTITIES, tab, BS_AUTOCHECKBOX, 195,
             110, 109, 10},
            {"Button", "Activation Method", IDC_STATIC, 0, BS_GROUPBOX, 195, 125, 85, 75},
            {"Button", "Entity activates when the player activates it", IDC_ENT_ACTIVATEDBYPLAYER,
             group | BS_MULTILINE, BS_AUTORADIOBUTTON, 200, 135, 75, 25},
            {"Button", "Entity activates when adjacent to the player", IDC_ENT_ACTIVATEDADJACENT, BS_MULTILINE,
             BS_AUTORADIOBUTTON, 200, 170, 75, 25},
            {"Static", "Entity 0", IDC_ENT_INDEX, 0, 0, 0, 222, 34, 9},
            {"Button", "<", IDC_ENT_PREVIOUS, tab, BS_PUSHBUTTON, 36, 220, 12, 12},
            {"Button", ">", IDC_ENT_NEXT, tab, BS_PUSHBUTTON, 48, 220, 12, 12},
            {"Button", "Apply", IDC_ENT_APPLY, tab, BS_PUSHBUTTON, 75, 222, 30, 12},
            {"Button", "Ok", IDOK, tab, BS_DEFPUSHBUTTON, 110, 222, 30, 12},
            {"Button", "Cancel", IDCANCEL, tab, BS_PUSHBUTTON, 145, 222, 30, 12},
            {"Button", "Delete", IDC_ENT_DELETE, tab, BS_PUSHBUTTON, 235, 220, 30, 12},
        }},
    };
    for (const TemplateCase& c : cases) {
        // Names the template in the failure messages of the helpers, which are shared by the five
        // cases.
        SCOPED_TRACE(c.name);
        // Built by the dialog manager without any dialog code, as the
        // template stands.
        HWND dialog = CreateDialogParamA(Instance(), c.name, nullptr, PlainProc, 0);
        // Stops the whole test, because the checks that follow need a real window.
        ASSERT_NE(dialog, nullptr);
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, c.caption);
        ExpectDialogFrame(dialog, c.w, c.h, c.systemMenu);
        // The template places the client area (a dialog at 0, 0 is moved
        // on screen, frame and caption included).
        if (c.x || c.y) {
            // Only the corner is of interest, so right and bottom stay 0. MapDialogRect measures
            // with the dialog's own font, which keeps the expected pixels right when the font or
            // the screen scaling gives other base units.
            RECT at{c.x, c.y, 0, 0};
            MapDialogRect(dialog, &at);
            POINT origin{0, 0};
            // The client origin is compared, not the window corner: the caption and border lie
            // outside the placed area. The dialog has no owner, so its template position is
            // relative to the screen.
            ClientToScreen(dialog, &origin);
            EXPECT_EQ(origin.x, at.left);
            EXPECT_EQ(origin.y, at.top);
        }
        EXPECT_EQ(IsExtendedTemplate(c.name), c.extended);
        ExpectControls(dialog, c.controls);
        // Nothing starts checked; the map dialog's edits take any text.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // The message goes to statics and edits as well. They have no check state and answer
            // 0, which is the value of BST_UNCHECKED, so the loop need not sort the children by
            // class.
            EXPECT_EQ(SendMessageA(child, BM_GETCHECK, 0, 0), BST_UNCHECKED) << GetDlgCtrlID(child);
            // One side is made a std::string so that the characters are compared; two const char
            // pointers would be compared by address.
            if (c.name == std::string("MapDlg")) {
                // The bit is tested on statics and buttons too. For a button the same bit means
                // BS_MULTILINE, so a multiline button added to this template would fail here
                // although it is no edit control.
                EXPECT_EQ(GetWindowLongPtrA(child, GWL_STYLE) & ES_NUMBER, 0);
            }
        }
        // The dialog is modeless and stays open until it is destroyed, so it must go before the
        // next template is built.
        DestroyWindow(dialog);
    }
}

// ---------------------------------------------------------------- MapDlg

TEST(MapDlg, ShowsTheMapAndOkStoresTheNamesWhole) {
    Map map;
    ASSERT_TRUE(map.Resize(30, 20));
    // 604 characters: far beyond a short fixed buffer, yet below the edit limit of 1023 checked
    // further down. A name cut anywhere on its way into the edit control or back to the map shows
    // up in the comparison.
    const std::string music = std::string(600, 'm') + ".s3m";
    map.SetMusicName(music.c_str());
    // Given in lower case and expected in the dialog as "12E". The typed "1er" likewise ends up in
    // the map as "1ER".
    map.SetRenderString("12e");
    map.SetVspName("tiles.vsp");
    DialogDriver driver;
    Texts shown;
    std::vector<LRESULT> limits;
    // The step is queued before Run, because Run does not return until the dialog is closed. What
    // the step reads goes into variables outside the lambda, since the controls no longer exist
    // when the checks are made.
    driver.Then([&](HWND dlg) {
        for (int id : {IDC_MAP_MUSIC, IDC_MAP_RENDERSTRING, IDC_MAP_VSP, IDC_MAP_WIDTH, IDC_MAP_HEIGHT})
            shown.push_back(Text(dlg, id));
        limits = EditLimits(dlg);
        DialogDriver::SetText(dlg, IDC_MAP_RENDERSTRING, "1er");
        DialogDriver::SetText(dlg, IDC_MAP_VSP, "castle.vsp");
        DialogDriver::SetText(dlg, IDC_MAP_WIDTH, "5");  // OK does not read the size
        PostKey(dlg, IDC_MAP_VSP, VK_RETURN);            // Enter is OK
    });
    MapDlg dlg;
    dlg.Run(Instance(), nullptr, &map);
    // Nothing pending means that the step really ran. Without this check, a dialog that never
    // opened would show up only as puzzling differences in the values below.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, (Texts{music, "12E", "tiles.vsp", "30", "20"}));
    // Five edit controls, one for each id read above.
    EXPECT_EQ(limits, std::vector<LRESULT>(5, 1023));
    // The music name was not touched and comes back whole.
    EXPECT_EQ(std::string(map.MusicName()), music);
    EXPECT_STREQ(map.RenderString(), "1ER");
    EXPECT_STREQ(map.VspName(), "castle.vsp");
    EXPECT_EQ(map.width, 30);
    // Typing another width without pressing Resize leaves both the map and this flag alone.
    EXPECT_FALSE(dlg.resized);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Map Properties"}));
}

TEST(MapDlg, CancelAndTheCloseBoxStoreNothing) {
    // Each round has a fresh map, so a text stored by the first way of closing cannot hide in the
    // second.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        Map map;
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_MAP_MUSIC, "song.mod");
            // Posted, so that the dialog's own loop handles the close after the step has returned.
            if (closeBox) PostMessageA(dlg, WM_CLOSE, 0, 0);
            else PostKey(dlg, IDC_MAP_MUSIC, VK_ESCAPE);
        });
        MapDlg dlg;
        dlg.Run(Instance(), nullptr, &map);
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_STREQ(map.MusicName(), "");
    }
}

TEST(MapDlg, ResizeAsksOnlyWhenShrinkingAndRefusesImpossibleSizes) {
    const char* const tooSmall = "Your maps must be at least one tile wide/high!";
    // Message box buttons have positive ids and 0 means that no box is expected, so a negative
    // value cannot be mistaken for either.
    const int kEnter = -1;
    const char* const question =
        "You sure you want to resize the map?  Anything outside of the new dimensions will be GONE.";
    // The map starts at 100 x 100. Shrinking one side is enough to be asked: 120 x 90 gains
    // columns but loses ten rows. 120 x 100 loses nothing and opens no box. 5000 x 5000 makes
    // 25000000 tiles, above the limit of 16777216, and is refused. 4294967295 has the bits of -1
    // in 32 bits and gets the same answer as the typed -5: too small.
    struct Case {
        const char* w;
        const char* h;
        int answer;  // the button pressed in the message box (or kEnter), 0 for no box
        const char* caption;
        const char* text;
        // The size of the map after the dialog has closed; for a refused or declined resize that
        // is the starting size.
        int32_t width, height;
    } cases[] = {
        {"120", "100", 0, nullptr, nullptr, 120, 100},
        {"100", "100", 0, nullptr, nullptr, 100, 100},
        {"120", "90", IDNO, "Careful!", question, 100, 100},
        {"100", "99", kEnter, "Careful!", question, 100, 100},
        {"120", "90", IDYES, "Careful!", question, 120, 90},
        {"40", "40", IDYES, "Careful!", question, 40, 40},
        {"0", "100", IDOK, " ", tooSmall, 100, 100},
        {"abc", "50", IDOK, " ", tooSmall, 100, 100},
        {"-5", "50", IDOK, " ", tooSmall, 100, 100},
        {"50", "", IDOK, " ", tooSmall, 100, 100},
        {"5000", "5000", IDOK, "Map Properties",
         "A map of 5000 x 5000 tiles is too large.\r\nA map can have at most 16777216 tiles.", 100, 100},
        {"4294967295", "4294967295", IDOK, " ", tooSmall, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h);
        Map map;
        // Cell (30, 30) lies inside 40 x 40, the smallest size that is accepted in the table, so
        // its tile must survive each case.
        map.SetTile(30, 30, 0, 9);
        DialogDriver driver;
        HWND dialog = nullptr, boxOwner = nullptr;
        driver.Then([&](HWND dlg) {
            dialog = dlg;
            DialogDriver::SetText(dlg, IDC_MAP_WIDTH, c.w);
            DialogDriver::SetText(dlg, IDC_MAP_HEIGHT, c.h);
            DialogDriver::SetText(dlg, IDC_MAP_RENDERSTRING, "zz");  // dropped by Cancel
            DialogDriver::Press(dlg, IDC_MAP_RESIZE);
            // With no box expected, this step must close the dialog itself. Otherwise the close is
            // left to the second step, which runs when the message box is up.
            if (!c.answer) DialogDriver::Press(dlg, IDCANCEL);
        });
        // Queued only when a box should come. An extra step would stay pending, and a missing one
        // would leave an open box without an answer.
        if (c.answer) {
            driver.Then([&](HWND box) {
                boxOwner = GetWindow(box, GW_OWNER);
                // Enter answers with the default button, which must be No.
                if (c.answer == kEnter) PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
                else DialogDriver::Press(box, c.answer);
                // Leaving by Cancel drops the typed render string but not a confirmed resize,
                // which has already been applied to the map when the question is answered.
                DialogDriver::Press(dialog, IDCANCEL);  // the resize is kept all the same
            });
        }
        MapDlg dlg;
        dlg.Run(Instance(), nullptr, &map);
        EXPECT_EQ(driver.Pending(), 0u);
        // An assertion, because the second caption and text are read by index just below.
        ASSERT_EQ(driver.captions.size(), c.answer ? 2u : 1u);
        if (c.answer) {
            EXPECT_EQ(driver.captions[1], c.caption);
            EXPECT_EQ(driver.texts[1], c.text);
            EXPECT_EQ(boxOwner, dialog) << "the box belongs to the dialog";
        }
        EXPECT_EQ(map.width, c.width);
        EXPECT_EQ(map.height, c.height);
        EXPECT_EQ(map.GetTile(30, 30, 0), 9u);
        // The flag follows a resize that was carried out, not a difference in size. Asking for 100
        // x 100 on a 100 x 100 map opens no box and still sets it, which is what the last term
        // covers; answering No to 120 x 90 leaves it false.
        EXPECT_EQ(dlg.resized, c.width != 100 || c.height != 100 || !c.answer);
        // "1ER" is what a new map starts with, so neither "zz" nor any part of it was stored.
        EXPECT_STREQ(map.RenderString(), "1ER");
    }
}

// ---------------------------------------------------------------- LayerDlg

// A map of four layers; layer i has multX 10 + i, divX 1, multY -1, divY 2.
Map FourLayers() {
    Map map;
    // Counting starts at 1 because a new map already has one layer; three more make four.
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(map.AddLayer());
    // The last value is the transparency: 0 goes with Opaque, 1 with Normal, 3 with Additive and 4
    // with Subtractive, as the tests below read it. Only the last layer gets 4, so that opening on
    // different layers must check different buttons.
    for (int i = 0; i < 4; ++i) map.SetLayerInfo(LayerInfo{10 + i, 1, -1, 2, i == 3 ? 4 : 1}, i);
    return map;
}

// "label multX/divX" of what the dialog shows.
std::string ShownLayer(HWND dlg) {
    return Text(dlg, IDC_LAYER_LABEL) + " " + Text(dlg, IDC_LAYER_MULTX) + "/" + Text(dlg, IDC_LAYER_DIVX);
}

TEST(LayerDlg, OpensOnTheViewsLayerOrLayerOne) {
    // Layer indexes count from 0 and the label counts from 1, so a start of 2 shows "Layer 3". The
    // start of -1000 is no layer index at all, and the dialog falls back to the first layer.
    struct { int start; const char* shown; int checked; } cases[] = {
        {2, "Layer 3 12/1", IDC_LAYER_NORMAL},
        {3, "Layer 4 13/1", IDC_LAYER_SUBTRACTIVE},
        {-1000, "Layer 1 10/1", IDC_LAYER_NORMAL},  // the view edits obstructions
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Map map = FourLayers();
        DialogDriver driver;
        std::string shown, multY, hline;
        std::vector<int> checked;
        std::vector<LRESULT> limits;
        driver.Then([&](HWND dlg) {
            shown = ShownLayer(dlg);
            multY = Text(dlg, IDC_LAYER_MULTY);
            hline = Text(dlg, IDC_LAYER_HLINE);
            // The loop relies on the four radio button ids being consecutive in resource.h.
            // Collecting the checked ones, rather than testing the expected one, also catches a
            // second checked button or none.
            for (int id = IDC_LAYER_OPAQUE; id <= IDC_LAYER_SUBTRACTIVE; ++id)
                if (Checked(dlg, id)) checked.push_back(id);
            limits = EditLimits(dlg);
            DialogDriver::Press(dlg, IDOK);
        });
        LayerDlg dlg;
        dlg.Run(Instance(), nullptr, &map, c.start);
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_EQ(driver.captions, (std::deque<std::string>{"Layers"}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(multY, "4294967295");  // -1 shown unsigned
        EXPECT_EQ(hline, "");
        EXPECT_EQ(checked, std::vector<int>{c.checked});
        EXPECT_EQ(limits, std::vector<LRESULT>(5, 1023));
        // OK stored the shown layer back unchanged.
        EXPECT_EQ(map.layerInfo[2].multY, -1);
        EXPECT_EQ(map.layerInfo[3].transparency, 4);
    }
}

// The order of the clicks matters. Starting on layer 3, Next goes to layer 4 and a second Next
// stays there; Previous then goes to 3, 2 and 1, and the last one stays on 1. Unlike the zone
// dialog, this one stops at both ends.
TEST(LayerDlg, StepsBothWaysStoringTheShownLayerFirst) {
    Map map = FourLayers();
    DialogDriver driver;
    Texts shown;
    driver.Then([&](HWND dlg) {
        shown.push_back(ShownLayer(dlg));
        // Typed but not confirmed. The first Next must store 1/2 for layer 3 before it shows layer
        // 4, which is seen when Previous comes back to "Layer 3 1/2".
        DialogDriver::SetText(dlg, IDC_LAYER_MULTX, "1");
        DialogDriver::SetText(dlg, IDC_LAYER_DIVX, "2");
        for (int id : {IDC_LAYER_NEXT, IDC_LAYER_NEXT, IDC_LAYER_PREVIOUS, IDC_LAYER_PREVIOUS, IDC_LAYER_PREVIOUS,
                       IDC_LAYER_PREVIOUS}) {
            Click(dlg, id);
            shown.push_back(ShownLayer(dlg));
        }
        // On layer 1 now: Additive, and a divisor of 0.
        Click(dlg, IDC_LAYER_ADDITIVE);
        // Entered while the multiplier beside it still shows 4294967295, the unsigned form of -1.
        DialogDriver::SetText(dlg, IDC_LAYER_DIVY, "0");
        DialogDriver::Press(dlg, IDOK);
    });
    LayerDlg dlg;
    dlg.Run(Instance(), nullptr, &map, 2);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, (Texts{"Layer 3 12/1", "Layer 4 13/1", "Layer 4 13/1", "Layer 3 1/2", "Layer 2 11/1",
                            "Layer 1 10/1", "Layer 1 10/1"}));
    EXPECT_EQ(map.layerInfo[2].multX, 1);
    EXPECT_EQ(map.layerInfo[2].divX, 2);
    EXPECT_EQ(map.layerInfo[0].transparency, 3);
    // A divisor of 0 is not kept: the pair -1/0 ends up as 0/1, so the multiplier changes too
    // although only the divisor was edited.
    EXPECT_EQ(map.layerInfo[0].multY, 0);
    EXPECT_EQ(map.layerInfo[0].divY, 1);
    EXPECT_EQ(map.layerInfo[1].transparency, 1);  // stepped over, not changed
}

TEST(LayerDlg, EscapeStoresLikeOkTheCloseBoxStoresNothing) {
    Map map = FourLayers();
    // Both runs work on the same map, and their order counts. Escape first stores 7 and Opaque;
    // the close box then throws away the typed 9, so 7 is still expected after the second run.
    const struct { bool closeBox; const char* typed; int32_t stored; } runs[] = {{false, "7", 7}, {true, "9", 7}};
    for (const auto& r : runs) {
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_LAYER_MULTX, r.typed);
            Click(dlg, IDC_LAYER_OPAQUE);
            if (r.closeBox) PostMessageA(dlg, WM_CLOSE, 0, 0);
            else PostKey(dlg, IDC_LAYER_MULTX, VK_ESCAPE);
        });
        LayerDlg dlg;
        dlg.Run(Instance(), nullptr, &map, 1);
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_EQ(map.layerInfo[1].multX, r.stored) << r.typed;
        // 0 is Opaque. It replaces the Normal that FourLayers set and remains in place through the
        // second run.
        EXPECT_EQ(map.layerInfo[1].transparency, 0) << r.typed;
    }
}

// ---------------------------------------------------------------- ZoneDlg

Map ThreeZones() {
    Map map;
    // On a new map each index equals the number of zones so far, so each call appends one. The
    // result is z0, z1 and z2 with chances 0, 10 and 20, different enough to tell from the dialog
    // which zone is shown.
    for (int i = 0; i < 3; ++i) {
        Zone z;
        char name[16];
        snprintf(name, sizeof name, "z%d", i);
        z.name = name;
        z.chance = 10 * i;
        map.SetZoneInfo(z, i);
    }
    return map;
}

// "label name chance" of what the dialog shows.
std::string ShownZone(HWND dlg) {
    // An empty name leaves two spaces in a row: the slot after three zones reads "Zone: 3  0".
    return Text(dlg, IDC_ZONE_LABEL) + " " + Text(dlg, IDC_ZONE_NAME) + " " + Text(dlg, IDC_ZONE_CHANCE);
}

// The slot after the last zone is reached by going forward only. From zone 2, Next shows the empty
// slot 3 and the second Next wraps to zone 0. Previous from zone 0 goes to zone 2, past the empty
// slot, and then to zone 1.
TEST(ZoneDlg, StepsThroughTheZonesAndTheEmptySlot) {
    Map map = ThreeZones();
    DialogDriver driver;
    Texts shown;
    std::vector<LRESULT> limits;
    driver.Then([&](HWND dlg) {
        shown.push_back(ShownZone(dlg));
        limits = EditLimits(dlg);
        for (int id : {IDC_ZONE_NEXT, IDC_ZONE_NEXT, IDC_ZONE_PREVIOUS, IDC_ZONE_PREVIOUS}) {
            Click(dlg, id);
            shown.push_back(ShownZone(dlg));
        }
        DialogDriver::Press(dlg, IDCANCEL);
    });
    ZoneDlg dlg;
    EXPECT_EQ(dlg.Run(Instance(), nullptr, 2, &map), 0);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Zone Properties"}));
    EXPECT_EQ(shown, (Texts{"Zone: 2 z2 20", "Zone: 3  0", "Zone: 0 z0 0", "Zone: 2 z2 20", "Zone: 1 z1 10"}));
    // Six edit controls: name, description, script, entity script, chance and delay.
    EXPECT_EQ(limits, std::vector<LRESULT>(6, 1023));
    EXPECT_EQ(map.ZoneCount(), 3);  // the empty slot was not stored
}

TEST(ZoneDlg, CreatesAZoneThroughTheEmptySlotAndCancelKeepsWhatApplyStored) {
    Map map = ThreeZones();
    DialogDriver driver;
    Texts shown;
    driver.Then([&](HWND dlg) {
        // From zone 2, the last one, a single step forward reaches the empty slot 3, so what is
        // typed now belongs to a zone that does not exist yet.
        Click(dlg, IDC_ZONE_NEXT);
        DialogDriver::SetText(dlg, IDC_ZONE_NAME, "Lava");
        DialogDriver::SetText(dlg, IDC_ZONE_SCRIPT, "burn");
        DialogDriver::SetText(dlg, IDC_ZONE_CHANCE, "75");
        // An emptied number field is stored as 0, not refused.
        DialogDriver::SetText(dlg, IDC_ZONE_DELAY, "");
        Click(dlg, IDC_ZONE_ADJACENT);
        // Apply appends the zone and leaves the dialog open on it. Only the name typed after this
        // click is lost by Cancel.
        Click(dlg, IDC_ZONE_APPLY);
        shown.push_back(ShownZone(dlg));
        DialogDriver::SetText(dlg, IDC_ZONE_NAME, "not stored");
        DialogDriver::Press(dlg, IDCANCEL);
    });
    ZoneDlg dlg;
    dlg.Run(Instance(), nullptr, 2, &map);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, Texts{"Zone: 3 Lava 75"});
    // An assertion, since zones[3] exists only if exactly this zone was appended.
    ASSERT_EQ(map.ZoneCount(), 4);
    EXPECT_STREQ(map.zones[3].name.text, "Lava");
    EXPECT_STREQ(map.zones[3].script.text, "burn");
    EXPECT_EQ(map.zones[3].chance, 75);
    EXPECT_EQ(map.zones[3].delay, 0);
    EXPECT_EQ(map.zones[3].adjacentActivation, 1);
}

// With three zones, opening at 6 shows an empty slot labelled 6. Apply appends the zone as number
// 3, and the dialog must take over that number. If it went on with 6, the later OK would append a
// second zone instead of replacing the first.
TEST(ZoneDlg, OpenedPastTheEmptySlotShowsTheNumberTheZoneWasAppendedAs) {
    Map map = ThreeZones();
    DialogDriver driver;
    Texts shown;
    driver.Then([&](HWND dlg) {
        shown.push_back(ShownZone(dlg));
        DialogDriver::SetText(dlg, IDC_ZONE_NAME, "Pit");
        Click(dlg, IDC_ZONE_APPLY);
        shown.push_back(ShownZone(dlg));
        DialogDriver::SetText(dlg, IDC_ZONE_NAME, "Deep pit");
        DialogDriver::Press(dlg, IDOK);
    });
    ZoneDlg dlg;
    dlg.Run(Instance(), nullptr, 6, &map);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, (Texts{"Zone: 6  0", "Zone: 3 Pit 0"}));
    ASSERT_EQ(map.ZoneCount(), 4);  // appended once, then replaced
    EXPECT_STREQ(map.zones[3].name.text, "Deep pit");
}

TEST(ZoneDlg, OkKeepsLongTextsWholeTheCloseBoxStoresNothing) {
    Map map = ThreeZones();
    const std::string script(700, 's');
    // 700 characters, below the edit limit of 1023. The script is never touched in the dialog, so
    // OK must write it back at full length.
    map.zones[1].script = script.c_str();
    // The close box comes first because both rounds share one map: after OK the description would
    // already be "edited", and a wrong store by the close box could no longer be seen.
    for (bool closeBox : {true, false}) {
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_ZONE_DESCRIPTION, "edited");
            if (closeBox) PostMessageA(dlg, WM_CLOSE, 0, 0);
            else DialogDriver::Press(dlg, IDOK);
        });
        ZoneDlg dlg;
        dlg.Run(Instance(), nullptr, 1, &map);
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_STREQ(map.zones[1].description.text, closeBox ? "" : "edited");
        EXPECT_EQ(std::string(map.zones[1].script.text), script);
    }
}

// ------------------------------------------------------ ObstructionThingieDlg

// Layer 1: 4 5 7 8; layer 2: 0 0 6 0.
Map TwoLayerRow(const std::vector<uint8_t>& obstruction) {
    Map map;
    // One row of four cells, so that the layer and obstruction vectors read from left to right
    // like the map. Each vector assigned below has to hold exactly 4 x 1 values.
    EXPECT_TRUE(map.Resize(4, 1));
    EXPECT_TRUE(map.AddLayer());
    map.layers[0] = {4, 5, 7, 8};
    map.layers[1] = {0, 0, 6, 0};
    map.obstruction = obstruction;
    return map;
}

TEST(ObstructionThingieDlg, AppliesWhatIsChosen) {
    // Range ends are included, and cells that do not match keep their value. Obstructing 5..7 on
    // layer 1, which holds 4 5 7 8, sets cells 1 and 2 and leaves the 1 in cell 3. Unobstructing
    // except 5..7 clears the 4 and the 8. With neither between nor except checked, the range
    // counts as between; with neither obstruct nor unobstruct, matching cells are cleared.
    struct Case {
        const char* what;
        std::vector<int> clicks;
        const char* low;
        const char* high;
        std::vector<uint8_t> start, expected;
    } cases[] = {
        {"obstruct between 5..7 on layer 1", {IDC_OBST_OBSTRUCT, IDC_OBST_BETWEEN, IDC_OBST_LAYER1}, "5", "7",
         {0, 0, 0, 1}, {0, 1, 1, 1}},
        {"unobstruct except 5..7 on layer 1", {IDC_OBST_UNOBSTRUCT, IDC_OBST_EXCEPT, IDC_OBST_LAYER1}, "5", "7",
         {1, 1, 1, 1}, {0, 1, 1, 0}},
        {"obstruct 6..6 on layer 2, neither between nor except", {IDC_OBST_OBSTRUCT, IDC_OBST_LAYER2}, "6", "6",
         {0, 0, 0, 0}, {0, 0, 1, 0}},
        {"neither obstruct nor unobstruct clears", {IDC_OBST_BETWEEN, IDC_OBST_LAYER1}, "4", "5", {1, 1, 1, 1},
         {0, 0, 1, 1}},
        {"no layer chosen", {IDC_OBST_OBSTRUCT, IDC_OBST_BETWEEN}, "0", "100", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a layer the map lacks", {IDC_OBST_OBSTRUCT, IDC_OBST_LAYER6}, "0", "100", {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map map = TwoLayerRow(c.start);
        DialogDriver driver;
        // Collects the ids of buttons already checked when the dialog opens. It must stay empty:
        // the cases that leave a choice open depend on nothing being preselected.
        std::vector<int> preset;
        Texts edits;
        driver.Then([&](HWND dlg) {
            for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (SendMessageA(child, BM_GETCHECK, 0, 0) != BST_UNCHECKED) preset.push_back(GetDlgCtrlID(child));
            edits = {Text(dlg, IDC_OBST_LOW), Text(dlg, IDC_OBST_HIGH)};
            // The clicks can be sent directly, because no case in the table chooses All Layers,
            // the button that opens a warning.
            for (int id : c.clicks) Click(dlg, id);
            DialogDriver::SetText(dlg, IDC_OBST_LOW, c.low);
            DialogDriver::SetText(dlg, IDC_OBST_HIGH, c.high);
            DialogDriver::Press(dlg, IDOK);
        });
        ObstructionThingieDlg dlg;
        dlg.Run(Instance(), nullptr, &map);
        EXPECT_EQ(driver.Pending(), 0u);
        EXPECT_EQ(driver.captions, (std::deque<std::string>{"The Obstruction Thingie"}));
        EXPECT_TRUE(preset.empty());
        EXPECT_EQ(edits, (Texts{"", ""}));
        EXPECT_EQ(map.obstruction, c.expected);
    }
}

// Three steps for three windows: the dialog, then one warning for each choice of All Layers. The
// second warning comes although the button is already checked, so the dialog must react to the
// click and not to a change of state.
TEST(ObstructionThingieDlg, AllLayersWarnsEachTimeBeforeOkayOrCancel) {
    const char* const warning = "This can seriously mess up your map!\r\nBe careful!";
    for (int end : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(end);
        Map map = TwoLayerRow({0, 0, 0, 0});
        DialogDriver driver;
        // Kept outside the steps because the later ones receive the message box as their argument
        // and still need the dialog behind it.
        HWND dialog = nullptr;
        std::vector<HWND> owners;
        driver.Then([&](HWND dlg) {
            dialog = dlg;
            Click(dlg, IDC_OBST_OBSTRUCT);
            Click(dlg, IDC_OBST_BETWEEN);
            DialogDriver::SetText(dlg, IDC_OBST_LOW, "6");
            DialogDriver::SetText(dlg, IDC_OBST_HIGH, "7");
            // The warning is modal, so a sent click would not return before the box was answered,
            // and the step that answers it could not take its turn.
            PostClick(dlg, IDC_OBST_ALLLAYERS);
        });
        driver.Then([&](HWND box) {
            owners.push_back(GetWindow(box, GW_OWNER));
            DialogDriver::Press(box, IDOK);
            PostClick(dialog, IDC_OBST_ALLLAYERS);  // chosen again: warned again
        });
        driver.Then([&](HWND box) {
            owners.push_back(GetWindow(box, GW_OWNER));
            DialogDriver::Press(box, IDOK);
            DialogDriver::Press(dialog, end);
        });
        ObstructionThingieDlg dlg;
        dlg.Run(Instance(), nullptr, &map);
        EXPECT_EQ(driver.Pending(), 0u);
        // The dialog and two warnings. An assertion, as the loop reads both warnings by index.
        ASSERT_EQ(driver.captions.size(), 3u) << "one warning per choice, no more";
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(driver.captions[i], "Watch it, dude");
            EXPECT_EQ(driver.texts[i], warning);
            EXPECT_EQ(owners[i - 1], dialog);
        }
        // 7 on layer 1, 6 on layer 2.
        EXPECT_EQ(map.obstruction, end == IDOK ? (std::vector<uint8_t>{0, 0, 1, 0}) : (std::vector<uint8_t>{0, 0, 0, 0}));
        // Cell 2 matches twice, with 7 on layer 1 and 6 on layer 2, yet the result is 1: it does
        // not add up the matches of the layers. Cancel leaves it at 0.
        EXPECT_EQ(dlg.changed, end == IDOK ? 1 : 0);
    }
}

// --------------------------------------------------------- the main window

// The picture of view cell (cx, cy) of 16 x 16 pixels as the window shows it.
std::vector<COLORREF> CellPixels(HWND view, int cx, int cy) {
    std::vector<COLORREF> pixels;
    // Reads what is on the window now and does not ask for a repaint, so a view that was not
    // redrawn still gives its old pixels. Where the window is covered or the cell lies outside it,
    // GetPixel returns CLR_INVALID instead of a color.
    HDC dc = GetDC(view);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(GetPixel(dc, cx * 16 + x, cy * 16 + y));
    ReleaseDC(view, dc);
    return pixels;
}

// Runs the commands of the main window with the dialogs they open. Steps must be queued on the
// driver before Command is called, as the call returns only when the dialog has been closed.
class MapCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        StartEditor();
        // A failed assertion inside StartEditor returns from that function only, so SetUp has to
        // look for it before it uses the window.
        if (HasFatalFailure()) return;
        // CellPixels can read only what is not covered, so the window goes above the ordinary
        // ones, with its place and size unchanged.
        SetWindowPos(mw.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpMessages();
    }
    void Command(int id) { SendMessageA(mw.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // Tile 0 white, so that the black hatching of obstructed cells shows;
    // obstructions shown.
    void ShowObstructionsOnWhite() {
        // The four bytes are equal, so the value is white in any channel order, and fully opaque
        // if one byte is alpha.
        const uint32_t white = 0xFFFFFFFF;
        for (int i = 0; i < mw.vsp.tileWidth * mw.vsp.tileHeight; ++i)
            std::memcpy(mw.vsp.TilePixels(0) + i * 4, &white, 4);
        // The refresh has to follow the write to the tile pixels; the view draws from its own tile
        // images, not directly from the tile set.
        view->RefreshTileImages(-1);
        view->FlipLayer(EDIT_OBSTRUCTIONS);
    }
};

TEST_F(MapCommandsTest, MapPropertiesEditsTheMapAndTheViewFollowsAResize) {
    ShowObstructionsOnWhite();  // cells beyond the map show black
    // Scrolls well away from the origin, so that the return to 0, 0 after the resize is a real
    // change.
    view->ScrollTo(1000, 1000);
    PumpMessages();
    // Column 12 starts at pixel 192, to the right of a map that is 160 pixels wide after the
    // resize, and row 1 is still inside its height. The cell therefore changes from white map to
    // black surroundings.
    const std::vector<COLORREF> before = CellPixels(view->window, 12, 1);
    HWND dialog = nullptr;
    driver.Then([&](HWND dlg) {
        dialog = dlg;
        DialogDriver::SetText(dlg, IDC_MAP_RENDERSTRING, "1e");
        DialogDriver::SetText(dlg, IDC_MAP_WIDTH, "10");
        DialogDriver::SetText(dlg, IDC_MAP_HEIGHT, "10");
        DialogDriver::Press(dlg, IDC_MAP_RESIZE);
    });
    // Ten by ten is smaller than the current map, so Resize asks first and the question needs its
    // own step. Yes applies the size; the OK after it stores the render string.
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDYES);
        DialogDriver::Press(dialog, IDOK);
    });
    Command(ID_EDIT_MAPPROPERTIES);
    // Checked before any queued paint runs: the command itself repainted.
    const std::vector<COLORREF> after = CellPixels(view->window, 12, 1);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Map Properties", "Careful!"}));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(mw.map.width, 10);
    EXPECT_EQ(mw.map.height, 10);
    EXPECT_STREQ(mw.map.RenderString(), "1E");
    // The map, now 160 pixels square, is smaller than the view: it is shown
    // from its top left, and the scroll bars cover the new size.
    EXPECT_EQ(view->state.scrollX, 0);
    EXPECT_EQ(view->state.scrollY, 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(view->window, SB_VERT, &si);
    // The range counts from 0: 10 tiles of 16 pixels make 160, and the last position is 159.
    EXPECT_EQ(si.nMax, 159);
    EXPECT_NE(after, before) << "the view still shows the old map";
    PumpMessages();
}

std::string TitleOf(HWND window) {
    // GetWindowTextA returns nothing on failure but leaves the buffer a valid string, so the
    // result is then empty and a title comparison fails plainly.
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Shrinking and growing back in one visit leaves the size as it was but
// loses every cell outside the smaller map: one undoable step that marks
// the map changed and gives every cell back.
TEST_F(MapCommandsTest, ShrinkingAndGrowingInOneVisitIsOneUndoableStep) {
    // Three cells outside 50 x 50, one each in the tiles, the zones and the obstructions, so that
    // losing or restoring only some of the three is noticed.
    mw.map.SetTile(80, 70, 0, 7);
    mw.map.SetZone(60, 90, 2);
    mw.map.SetObstruction(99, 99, 1);
    // Taken after the cells are set, as the state that undo has to bring back.
    const Map before = mw.map;
    // The cells were written straight into the map, past the commands, so the title carries no
    // star yet. A star seen later therefore comes from the dialog.
    ASSERT_EQ(TitleOf(mw.hwnd), "Gridlark 2.7");
    HWND dialog = nullptr;
    driver.Then([&](HWND dlg) {
        dialog = dlg;
        DialogDriver::SetText(dlg, IDC_MAP_WIDTH, "50");
        DialogDriver::SetText(dlg, IDC_MAP_HEIGHT, "50");
        DialogDriver::Press(dlg, IDC_MAP_RESIZE);
    });
    driver.Then([&](HWND box) {
        DialogDriver::Press(box, IDYES);
        DialogDriver::SetText(dialog, IDC_MAP_WIDTH, "100");
        DialogDriver::SetText(dialog, IDC_MAP_HEIGHT, "100");
        // Growing from 50 to 100 opens no question, so both resizes need only the two steps queued
        // here.
        DialogDriver::Press(dialog, IDC_MAP_RESIZE);
        DialogDriver::Press(dialog, IDOK);
    });
    Command(ID_EDIT_MAPPROPERTIES);
    PumpMessages();
    ASSERT_EQ(mw.map.width, 100);
    // Comparing sizes alone would find no change: the map is 100 wide again. The lost tile proves
    // that something was really dropped, without which the undo checks below would mean nothing.
    ASSERT_EQ(mw.map.GetTile(80, 70, 0), 0u) << "the cells outside 50 x 50 were not dropped";
    EXPECT_EQ(TitleOf(mw.hwnd), "Gridlark 2.7 *");
    ASSERT_TRUE(mw.history.CanUndo());
    // One undo must reverse both resizes; a history with a step for each would stop at the 50 x 50
    // map.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(mw.map.GetTile(80, 70, 0), 7u);
    EXPECT_EQ(mw.map.GetZone(60, 90), 2u);
    EXPECT_TRUE(mw.map.IsObstructed(99, 99));
    EXPECT_TRUE(mw.map.layers == before.layers && mw.map.zoneMap == before.zoneMap &&
                mw.map.obstruction == before.obstruction);
    // Back at the starting state, the title loses its star again.
    EXPECT_EQ(TitleOf(mw.hwnd), "Gridlark 2.7");
}

TEST_F(MapCommandsTest, ObstructionThingieChangesTheMapAndRepaintsTheView) {
    ShowObstructionsOnWhite();
    // The single cell with another tile. The range 0..0 chosen below must pass over it, while the
    // rest of layer 1, still tile 0, becomes obstructed.
    mw.map.SetTile(1, 0, 0, 3);
    PumpMessages();
    const std::vector<COLORREF> before = CellPixels(view->window, 0, 0);
    driver.Then([](HWND dlg) {
        Click(dlg, IDC_OBST_OBSTRUCT);
        Click(dlg, IDC_OBST_LAYER1);
        DialogDriver::SetText(dlg, IDC_OBST_LOW, "0");
        DialogDriver::SetText(dlg, IDC_OBST_HIGH, "0");
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_COOLSTUFF_OBSTRUCTIONTHINGIE);
    // Read before messages are pumped, so the command itself must have repainted the view.
    const std::vector<COLORREF> after = CellPixels(view->window, 0, 0);
    EXPECT_TRUE(mw.map.IsObstructed(0, 0));
    EXPECT_FALSE(mw.map.IsObstructed(1, 0));
    // The far corner of the 100 x 100 map, well outside the visible part, shows that the change
    // covers the map and not just the view.
    EXPECT_TRUE(mw.map.IsObstructed(99, 99));
    EXPECT_NE(after, before) << "the view still shows the old obstruction";
}

TEST_F(MapCommandsTest, LayerAndZoneDialogsOpenOnWhatTheViewEdits) {
    // Two more layers make index 2 valid; the dialog then shows it as "Layer 3".
    ASSERT_TRUE(mw.map.AddLayer());
    ASSERT_TRUE(mw.map.AddLayer());
    view->SetActiveLayer(2);
    Texts shown;
    driver.Then([&](HWND dlg) {
        shown.push_back(Text(dlg, IDC_LAYER_LABEL));
        DialogDriver::SetText(dlg, IDC_LAYER_MULTX, "3");
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_EDIT_LAYERPROPERTIES);
    EXPECT_EQ(mw.map.layerInfo[2].multX, 3);

    view->SetActiveLayer(EDIT_ZONES);
    // The map has no zones yet, so number 0 is the empty slot and OK creates the first zone. Zone
    // labels count from 0 like the index, unlike those of the layers.
    view->currentZone = 0;
    driver.Then([&](HWND dlg) {
        shown.push_back(Text(dlg, IDC_ZONE_LABEL));
        DialogDriver::SetText(dlg, IDC_ZONE_NAME, "Door");
        DialogDriver::Press(dlg, IDOK);
    });
    Command(ID_EDIT_ZONEPROPERTIES);
    // Both steps write into the same vector, so the comparison also confirms the order in which
    // the dialogs came.
    EXPECT_EQ(shown, (Texts{"Layer 3", "Zone: 0"}));
    ASSERT_EQ(mw.map.ZoneCount(), 1);
    EXPECT_STREQ(mw.map.zones[0].name.text, "Door");
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Layers", "Zone Properties"}));
}

}  // namespace
