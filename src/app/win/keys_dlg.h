#pragma once
// Help > Keys and Mouse: the editor's keys and mouse buttons, one list row
// per line of the table in app/keys_and_mouse.h (where, input, what it does).
//
//   KeysDlg dlg;
//   dlg.Run(instance, hwnd);
#include "core/win/dialog.h"

class KeysDlg : public Dialog {
public:
    // Runs template "KEYSDLG" owned by `parent` until OK, Escape or the
    // close box.
    void Run(HINSTANCE instance, HWND parent);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
