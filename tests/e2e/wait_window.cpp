// Test helper run under Wine: waits until the top-level window with the
// given title is on the screen, enabled (no modal window of its own above
// it) and the foreground window, so that the keys a script types next reach
// it. Exit 0 then; 1 after SECONDS (default 60) with what was found instead.
//
//   glk_wait_window TITLE [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const DWORD limit = (argc > 2 ? static_cast<DWORD>(atoi(argv[2])) : 60) * 1000;
    const DWORD start = GetTickCount();
    HWND hwnd = nullptr;
    do {
        hwnd = FindWindowA(nullptr, argv[1]);
        if (hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && GetForegroundWindow() == hwnd) return 0;
        Sleep(50);
    } while (GetTickCount() - start < limit);
    char foreground[256] = "";
    GetWindowTextA(GetForegroundWindow(), foreground, sizeof foreground);
    printf("the window titled \"%s\" was not %s; the foreground window is \"%s\"\n", argv[1],
           !hwnd ? "found" : !IsWindowVisible(hwnd) ? "visible" : !IsWindowEnabled(hwnd) ? "enabled" : "in front",
           foreground);
    return 1;
}
