#pragma once
// CHRpropdlg: the sprite properties dialog (template "CHRpropdlg"): the
// set's hotspot rectangle and its description.
#include "core/win/dialog.h"
#include "sprite/chr_properties.h"

class CHRpropdlg : public Dialog {
public:
    Chr* chr = nullptr;
    bool changed = false;  // OK changed the set

    // Runs the dialog on `chr`, owned by `owner`; true when OK changed it.
    bool Run(HINSTANCE instance, HWND owner, Chr& chr);
    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
