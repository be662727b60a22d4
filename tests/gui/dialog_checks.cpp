/*
 * Compares a live dialog with expectations written in dialog units. Both checks convert those
 * units with MapDialogRect on the dialog under test, so they hold for whatever font it was built
 * with. A wrong number of controls ends a check early; other mismatches are recorded and the run
 * goes on.
 */
#include "gui/dialog_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "res/resource.h"

void ExpectControls(HWND dialog, const std::vector<ExpectedControl>& expected) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    // Stops here on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedControl& e = expected[i];
        HWND c = children[i];
        SCOPED_TRACE(std::string("control ") + std::to_string(i) + " \"" + e.text + "\"");
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        EXPECT_EQ(lstrcmpiA(cls, e.className), 0) << cls;
        char text[256] = "";
        GetWindowTextA(c, text, sizeof text);
        if (lstrcmpiA(e.className, "Edit") != 0) {
            EXPECT_STREQ(text, e.text);
        }
        // A 16-bit id in a plain template, 32 bits in an extended one.
        if (e.id == IDC_STATIC) {
            EXPECT_EQ(GetDlgCtrlID(c) & 0xFFFF, 0xFFFF);
        } else {
            EXPECT_EQ(GetDlgCtrlID(c), e.id);
        }
        DWORD style = static_cast<DWORD>(GetWindowLongPtrA(c, GWL_STYLE));
        EXPECT_EQ(style & e.style, e.style) << std::hex << style;
        if (e.buttonKind || lstrcmpiA(e.className, "Button") == 0) {
            // Button kinds are numbers in the low bits, not separate flags, so the masked value
            // must match exactly.
            EXPECT_EQ(style & BS_TYPEMASK, e.buttonKind) << std::hex << style;
        }
        // The dialog manager converts position and size separately.
        RECT at{e.x, e.y, 0, 0}, size{0, 0, e.w, e.h};
        MapDialogRect(dialog, &at);
        MapDialogRect(dialog, &size);
        RECT got;
        GetWindowRect(c, &got);
        // Two points, so both corners of the screen rectangle become client coordinates of the
        // dialog, as MapDialogRect gives.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, at.left);
        EXPECT_EQ(got.top, at.top);
        EXPECT_EQ(got.right - got.left, size.right);
        EXPECT_EQ(got.bottom - got.top, size.bottom);
    }
}

void ExpectDialogFrame(HWND dialog, int w, int h, bool systemMenu) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_POPUP), static_cast<DWORD>(WS_CAPTION | WS_POPUP));
    EXPECT_EQ((style & WS_SYSMENU) != 0, systemMenu);
    DWORD ex = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE));
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    RECT want{0, 0, w, h};
    MapDialogRect(dialog, &want);
    RECT client;
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
}
