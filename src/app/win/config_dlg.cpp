/*
 * Edits one bool through the caller's pointer: Run keeps the pointer, InitDialog shows the value,
 * and OK writes it back before closing.
 */
#include "app/win/config_dlg.h"

#include "res/resource.h"

bool ConfigDlg::Run(HINSTANCE instance, HWND parent, bool* flag) {
    saveV2Vsp = flag;
    DoModal(instance, parent, "CONFIGDLG");
    return true;
}

bool ConfigDlg::InitDialog(HWND dialog) {
    // A null flag shows as unchecked, and OK then stores nothing.
    SetChecked(dialog, IDC_CONFIG_SAVEV2VSP, saveV2Vsp && *saveV2Vsp);
    return true;
}

int ConfigDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
        case IDOK:
            if (saveV2Vsp) *saveV2Vsp = IsChecked(dialog, IDC_CONFIG_SAVEV2VSP);
            EndDialog(dialog, 0);
            break;
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
    }
    return 0;
}
