// The harness itself: a real window receiving messages, a modal dialog from
// a template driven through the hook, and message boxes answered by it.
#include <gtest/gtest.h>

#include <string>

#include "gui/harness.h"
#include "gui/test_resources.h"

namespace {

struct HarnessResult {
    std::string name = "unset";
    bool flag = false;
    int pressed = 0;
};

INT_PTR CALLBACK HarnessProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        SetDlgItemTextA(dlg, IDD_HARNESS_NAME, "initial");
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        auto* r = reinterpret_cast<HarnessResult*>(GetWindowLongPtrA(dlg, DWLP_USER));
        r->pressed = LOWORD(wp);
        if (LOWORD(wp) == IDOK) {
            char buffer[256];
            GetDlgItemTextA(dlg, IDD_HARNESS_NAME, buffer, sizeof buffer);
            r->name = buffer;
            r->flag = IsDlgButtonChecked(dlg, IDD_HARNESS_FLAG) == BST_CHECKED;
        }
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 7) return static_cast<LRESULT>(wp * 2 + lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(Harness, TopLevelWindowAnswersSentMessages) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GLKHarnessWnd";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("GLKHarnessWnd", "Harness window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 7, 20, 2), 42);
    char title[64];
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Harness window");
    DestroyWindow(hwnd);
}

TEST(Harness, DrivesModalDialogFromTemplate) {
    DialogDriver driver;
    std::string seenInitial;
    driver.Then([&](HWND dlg) {
        seenInitial = DialogDriver::GetText(dlg, IDD_HARNESS_NAME);
        DialogDriver::SetText(dlg, IDD_HARNESS_NAME, "typed by hook");
        DialogDriver::SetCheck(dlg, IDD_HARNESS_FLAG, true);
        DialogDriver::Press(dlg, IDOK);
    });
    HarnessResult r;
    INT_PTR rc = DialogBoxParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, HarnessProc,
                                 reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(rc, IDOK);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(seenInitial, "initial");
    EXPECT_EQ(r.name, "typed by hook");
    EXPECT_TRUE(r.flag);
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Harness");
}

TEST(Harness, CancelLeavesDialogFieldsUnread) {
    DialogDriver driver;
    driver.Then([](HWND dlg) {
        DialogDriver::SetText(dlg, IDD_HARNESS_NAME, "ignored");
        DialogDriver::Press(dlg, IDCANCEL);
    });
    HarnessResult r;
    DialogBoxParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, HarnessProc,
                    reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.pressed, IDCANCEL);
    EXPECT_EQ(r.name, "unset");
}

TEST(Harness, AnswersMessageBoxAndReadsItsText) {
    DialogDriver driver;
    driver.Then([](HWND box) { DialogDriver::Press(box, IDNO); });
    int rc = MessageBoxA(nullptr, "Overwrite the tileset?", "Question", MB_YESNO);
    EXPECT_EQ(rc, IDNO);
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "Overwrite the tileset?");
    EXPECT_EQ(driver.captions[0], "Question");
}

}  // namespace
