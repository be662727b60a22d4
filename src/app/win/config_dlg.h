#pragma once
// Edit > Options...: the one editor option, whether Save Map writes 16 x 16
// tilesets in the old format. The flag lives in the main window for the run.
//
//   ConfigDlg dlg;
//   dlg.Run(instance, hwnd, &saveV2Vsp);   // OK stores the check box, Cancel not
#include "core/win/dialog.h"

class ConfigDlg : public Dialog {
public:
    bool* saveV2Vsp = nullptr;  // the flag edited

    // Runs template "CONFIGDLG" owned by `parent` on `flag`. OK stores the
    // check box in *flag; Cancel, Escape and the close box leave it. Always
    // returns true.
    bool Run(HINSTANCE instance, HWND parent, bool* flag);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
