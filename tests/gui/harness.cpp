#include "gui/harness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

DialogDriver* DialogDriver::current = nullptr;

namespace {

// How often the watch looks for a dialog no action answers.
constexpr UINT kWatchMs = 100;
// Looks at a dialog that ignores the watch's button before ending it.
constexpr int kPatience = 5;

bool IsDialog(HWND hwnd) {
    char cls[64] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    return lstrcmpA(cls, "#32770") == 0;
}

// The button a user dismisses the dialog with, or 0 for its close box.
int DismissButton(HWND dialog) {
    for (int id : {IDCANCEL, IDNO, IDOK}) {
        HWND button = GetDlgItem(dialog, id);
        if (button && IsWindowVisible(button) && IsWindowEnabled(button)) return id;
    }
    return 0;
}

const char* ButtonName(int id) {
    switch (id) {
    case IDCANCEL: return "Cancel";
    case IDNO: return "No";
    case IDOK: return "OK";
    }
    return "its close box";
}

}  // namespace

// The hooks behind DialogDriver. A dialog no action answers is noted; a
// thread timer then ticks while any such dialog is open. A modal dialog or
// message box runs its own message loop, which passes every message through
// the message filter hook (MSGF_DIALOGBOX) before dispatching it: a tick
// seen there while a noted dialog is the active window means the test is
// stuck in that dialog, which is then dismissed. A modeless dialog lives in
// the test's own loop, which calls no filter, so it is left alone.
class DialogWatch {
public:
    static void Install() {
        if (cbt) return;
        cbt = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
        filter = SetWindowsHookExA(WH_MSGFILTER, OnFilter, nullptr, GetCurrentThreadId());
    }
    static inline unsigned rounds = 0;
    static void Ignore(HWND hwnd) {
        SetPropA(hwnd, "glk.driven", reinterpret_cast<HANDLE>(1));
        Forget(hwnd);
    }

private:
    struct Unanswered {
        HWND dialog;
        std::string caption, text;
        int looks = 0;
    };

    static LRESULT CALLBACK OnCbt(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE) Activated(reinterpret_cast<HWND>(wp));
        if (code == HCBT_DESTROYWND) Forget(reinterpret_cast<HWND>(wp));
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    static LRESULT CALLBACK OnFilter(int code, WPARAM wp, LPARAM lp) {
        const MSG* msg = reinterpret_cast<const MSG*>(lp);
        if ((code == MSGF_DIALOGBOX || code == MSGF_MESSAGEBOX) && msg && timer && msg->message == WM_TIMER &&
            !msg->hwnd && msg->wParam == timer) {
            const HWND active = GetActiveWindow();
            for (size_t i = 0; i < unanswered.size(); ++i)
                if (unanswered[i].dialog == active) {
                    Dismiss(unanswered[i]);
                    break;
                }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { ++rounds; }

    static void Activated(HWND hwnd) {
        if (!IsDialog(hwnd)) return;
        // A dialog may be activated more than once (e.g. after its own
        // message box closes); act only the first time each window is seen.
        if (GetPropA(hwnd, "glk.driven")) return;
        SetPropA(hwnd, "glk.driven", reinterpret_cast<HANDLE>(1));
        char caption[256] = "";
        GetWindowTextA(hwnd, caption, sizeof caption);
        const std::string text = DialogDriver::GetText(hwnd, 0xFFFF);
        DialogDriver* driver = DialogDriver::current;
        if (driver) {
            driver->captions.push_back(caption);
            driver->texts.push_back(text);
        }
        if (driver && !driver->actions.empty()) {
            DialogDriver::Action a = std::move(driver->actions.front());
            driver->actions.pop_front();
            a(hwnd);
            return;
        }
        unanswered.push_back({hwnd, caption, text});
        if (!timer) timer = SetTimer(nullptr, 0, kWatchMs, OnTimer);
    }

    static void Forget(HWND hwnd) {
        for (size_t i = 0; i < unanswered.size(); ++i)
            if (unanswered[i].dialog == hwnd) {
                unanswered.erase(unanswered.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        if (unanswered.empty() && timer) {
            KillTimer(nullptr, timer);
            timer = 0;
        }
    }

    // Works on a copy: ending a dialog activates another window, which may
    // note a new dialog.
    static void Dismiss(Unanswered& entry) {
        const Unanswered u = entry;
        ++entry.looks;
        const int button = DismissButton(u.dialog);
        if (u.looks == 0)
            ADD_FAILURE() << "a dialog no test action answers: \"" << u.caption << "\": \"" << u.text
                          << "\" (dismissed with " << ButtonName(button) << ")";
        if (u.looks >= kPatience) EndDialog(u.dialog, IDCANCEL);
        else if (button) DialogDriver::Press(u.dialog, button);
        else PostMessageA(u.dialog, WM_CLOSE, 0, 0);
    }

    static inline std::vector<Unanswered> unanswered;
    static inline UINT_PTR timer = 0;
    static inline HHOOK cbt = nullptr, filter = nullptr;
};

void WatchDialogs() { DialogWatch::Install(); }

unsigned DialogWatchRounds() { return DialogWatch::rounds; }

void DialogNeedsNoAnswer(HWND dialog) { DialogWatch::Ignore(dialog); }

DialogDriver::DialogDriver() : outer(current) {
    WatchDialogs();
    current = this;
}

DialogDriver::~DialogDriver() { current = outer; }

void DialogDriver::SetText(HWND dialog, int id, const char* text) {
    SetDlgItemTextA(dialog, id, text);
}

std::string DialogDriver::GetText(HWND dialog, int id) {
    char buffer[1024] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

void DialogDriver::SetCheck(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void DialogDriver::Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
