#pragma once
// Checks of a dialog template as the dialog manager built it: the frame and
// every control in creation order (class, text, id, style, place and size).
#include <windows.h>

#include <vector>

struct ExpectedControl {
    const char* className;
    const char* text;  // not checked for edits
    int id;
    DWORD style;       // bits that must be set (besides the button kind)
    DWORD buttonKind;  // BS_TYPEMASK value for buttons, else 0
    int x, y, w, h;    // dialog units
};

// Checks every child of `dialog`, in creation order, against `expected`.
void ExpectControls(HWND dialog, const std::vector<ExpectedControl>& expected);

// A modal frame with a caption, a system menu exactly when `systemMenu`,
// and a client area of w x h dialog units.
void ExpectDialogFrame(HWND dialog, int w, int h, bool systemMenu = true);
