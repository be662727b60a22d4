// Test helper run under Wine: posts WM_CLOSE to the top-level window with
// the given title, as the close box would. Exit 0 when the window was found.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    for (int tries = 0; tries < 100; ++tries) {
        HWND hwnd = FindWindowA(nullptr, argv[1]);
        if (hwnd) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
