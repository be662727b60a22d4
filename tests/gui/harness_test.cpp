// The harness itself: a real window receiving messages, a modal dialog from
// a template driven through the hook, message boxes answered by it, and
// dialogs no action answers dismissed with a failure instead of a hang.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "gui/harness.h"
#include "gui/test_resources.h"

namespace {

// Tries the dialog driver and the watch behind it on real windows. Small dialog procedures on one
// template play the different cases: one that reports its fields, one that asks a question of its
// own and one that refuses to close. The earlier dialog tests queue an action for each dialog;
// later ones leave a dialog unanswered, catch the failure the watch reports and check which button
// ended it. A HarnessResult travels to HarnessProc as the creation parameter and brings back what
// was pressed and read, so it has to outlive the dialog.
struct HarnessResult {
    // Neither the dialog's first text nor one typed by a test, so it shows whether OK ever read
    // the field.
    std::string name = "unset";
    bool flag = false;
    int pressed = 0;
};

INT_PTR CALLBACK HarnessProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        // Kept with the window because only WM_INITDIALOG receives the pointer; the button
        // commands fetch it from here.
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        SetDlgItemTextA(dlg, IDD_HARNESS_NAME, "initial");
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        auto* r = reinterpret_cast<HarnessResult*>(GetWindowLongPtrA(dlg, DWLP_USER));
        r->pressed = LOWORD(wp);
        // Cancel records just the button and leaves name and flag at their defaults.
        if (LOWORD(wp) == IDOK) {
            char buffer[256];
            GetDlgItemTextA(dlg, IDD_HARNESS_NAME, buffer, sizeof buffer);
            r->name = buffer;
            r->flag = IsDlgButtonChecked(dlg, IDD_HARNESS_FLAG) == BST_CHECKED;
        }
        // The button id becomes the return value of DialogBoxParamA, which the tests compare.
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Uses both parameters, so a lost or swapped one changes the answer: 20 and 2 give 20 * 2 + 2
    // = 42, while swapped they would give 24.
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
        // Reading "initial" here proves that the hook runs the action after WM_INITDIALOG has
        // filled the field.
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
    // Asserted before the first entries are read; the driver adds a caption and a text together,
    // so one count covers both lists.
    ASSERT_EQ(driver.texts.size(), 1u);
    EXPECT_EQ(driver.texts[0], "Overwrite the tileset?");
    EXPECT_EQ(driver.captions[0], "Question");
}

// The tests below meet dialogs that no action answers. Each such modal
// dialog must be dismissed as a user would and fail the test (seen through
// EXPECT_NONFATAL_FAILURE, whose statement reaches only static variables).

TEST(Harness, UnansweredMessageBoxIsDismissedAndFailsTheTest) {
    struct Case {
        UINT type;
        // What the watch's order of Cancel, No, OK must lead to: MB_YESNOCANCEL ends with
        // IDCANCEL, but MB_YESNO has no Cancel and ends with IDNO.
        int result;
    };
    const Case cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        static UINT type;
        static int result;
        type = c.type;
        // The statics live on between rounds, so the result is cleared to keep the previous answer
        // from passing for this one.
        result = 0;
        EXPECT_NONFATAL_FAILURE(result = MessageBoxA(nullptr, "Save changes?", "Unexpected", type),
                                "\"Unexpected\": \"Save changes?\"");
        EXPECT_EQ(result, c.result);
    }
}

TEST(Harness, UnansweredDialogIsCancelled) {
    static HarnessResult r;
    static INT_PTR rc;
    // The expected text is empty because this dialog has no message control as a message box has;
    // the caption alone identifies it.
    EXPECT_NONFATAL_FAILURE(rc = DialogBoxParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, HarnessProc,
                                                 reinterpret_cast<LPARAM>(&r)),
                            "\"Harness\": \"\" (dismissed with Cancel)");
    EXPECT_EQ(rc, IDCANCEL);
    EXPECT_EQ(r.pressed, IDCANCEL);
}

TEST(Harness, DialogBeyondTheQueuedActionsIsDismissed) {
    DialogDriver driver;
    // The only action, used up by the first box. It answers Yes, which the watch does not choose
    // for such a box, so the two results show who answered which.
    driver.Then([](HWND box) { DialogDriver::Press(box, IDYES); });
    static int first, second;
    EXPECT_NONFATAL_FAILURE(
        {
            first = MessageBoxA(nullptr, "One", "First", MB_YESNO);
            second = MessageBoxA(nullptr, "Two", "Second", MB_YESNO);
        },
        "\"Second\": \"Two\"");
    EXPECT_EQ(first, IDYES);
    EXPECT_EQ(second, IDNO);
    // The second box is listed too: the driver notes a dialog before it looks for an action.
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"First", "Second"}));
    EXPECT_EQ(driver.texts, (std::deque<std::string>{"One", "Two"}));
}

// A dialog that, told to, asks a question of its own and then ends.
constexpr UINT kAsk = WM_APP + 1;
INT_PTR CALLBACK AskingProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == kAsk) {
        // Adding 100 separates the two ways to end: 102 means that the inner box was cancelled and
        // the dialog then closed by itself, a plain 2 that the watch cancelled the dialog.
        EndDialog(dlg, 100 + MessageBoxA(dlg, "Inner question", "Inner", MB_OKCANCEL));
        return TRUE;
    }
    return FALSE;
}

TEST(Harness, UnansweredBoxInsideAnAnsweredDialogIsDismissedAlone) {
    DialogDriver driver;
    static HWND outer;
    outer = nullptr;
    driver.Then([](HWND dlg) {  // answered: the dialog goes on by itself
        outer = dlg;
        // Posted, so the action returns first and the question is asked from the dialog's own
        // loop.
        PostMessageA(dlg, kAsk, 0, 0);
    });
    static INT_PTR rc;
    EXPECT_NONFATAL_FAILURE(
        rc = DialogBoxParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, AskingProc, 0),
        "\"Inner\": \"Inner question\" (dismissed with Cancel)");
    EXPECT_EQ(rc, 100 + IDCANCEL);
    EXPECT_NE(outer, nullptr);
    EXPECT_EQ(driver.captions, (std::deque<std::string>{"Harness", "Inner"}));
}

// A dialog that takes neither its buttons nor its close box.
INT_PTR CALLBACK StubbornProc(HWND, UINT msg, WPARAM, LPARAM) {
    // Claims the button and close messages as handled but never calls EndDialog, so pressing has
    // no effect.
    return msg == WM_INITDIALOG || msg == WM_COMMAND || msg == WM_CLOSE;
}

TEST(Harness, DialogThatIgnoresItsButtonsIsEnded) {
    static INT_PTR rc;
    // The watch reports at its first look only, as this macro accepts exactly one failure. It
    // presses Cancel for five looks and ends the dialog itself at the sixth.
    EXPECT_NONFATAL_FAILURE(
        rc = DialogBoxParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, StubbornProc, 0), "\"Harness\"");
    EXPECT_EQ(rc, IDCANCEL);
}

// A modeless dialog runs in the test's own loop and stays open, unanswered,
// for as long as the test wants it.
TEST(Harness, ModelessDialogIsLeftOpen) {
    HarnessResult r;
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), "HARNESSDLG", nullptr, HarnessProc,
                                  reinterpret_cast<LPARAM>(&r));
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    // Becoming active without a driver puts the dialog on the watch's list and starts its timer,
    // which the loop below relies on.
    EXPECT_EQ(GetActiveWindow(), dlg);
    // Give the watch a few looks (its timer runs while the dialog is open).
    const unsigned start = DialogWatchRounds();
    // Ends after three more timer ticks, or after 400 waits of up to 50 ms, about 20 seconds, so a
    // timer that never runs fails the test and does not hang it.
    for (int i = 0; i < 400 && DialogWatchRounds() < start + 3; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        // The tick is counted only when its message is dispatched, which happens here.
        PumpMessages();
    }
    EXPECT_GE(DialogWatchRounds(), start + 3);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_EQ(r.pressed, 0);
    // Closed before r goes out of scope, since the dialog holds a pointer to it. Destroying it
    // also takes it off the watch's list.
    DestroyWindow(dlg);
}

}  // namespace
