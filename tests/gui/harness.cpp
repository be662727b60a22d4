#include "gui/harness.h"

DialogDriver* DialogDriver::current = nullptr;

DialogDriver::DialogDriver() {
    current = this;
    hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

DialogDriver::~DialogDriver() {
    if (hook) UnhookWindowsHookEx(hook);
    current = nullptr;
}

LRESULT CALLBACK DialogDriver::Hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && current) current->OnActivate(reinterpret_cast<HWND>(wp));
    return CallNextHookEx(nullptr, code, wp, lp);
}

void DialogDriver::OnActivate(HWND hwnd) {
    char cls[64] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0) return;
    // A dialog may be activated more than once (e.g. after its own message
    // box closes); act only the first time each window is seen.
    if (GetPropA(hwnd, "glk.driven")) return;
    SetPropA(hwnd, "glk.driven", reinterpret_cast<HANDLE>(1));
    char caption[256] = "";
    GetWindowTextA(hwnd, caption, sizeof caption);
    captions.push_back(caption);
    texts.push_back(GetText(hwnd, 0xFFFF));
    if (actions.empty()) return;
    Action a = std::move(actions.front());
    actions.pop_front();
    a(hwnd);
}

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
