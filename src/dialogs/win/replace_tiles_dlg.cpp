/*
 * Passes values between the controls and the inherited fields: InitDialog shows the fields, and OK
 * hands the control contents to Read, which decides whether the dialog may close. EndDialog's
 * code, 1 for an accepted OK and 2 for cancelling, is what Run turns into its bool.
 */
#include "dialogs/win/replace_tiles_dlg.h"

#include "res/resource.h"

bool ReplaceTilesDlg::Run(HINSTANCE instance, HWND parent) { return DoModal(instance, parent, "REPLACETILESDLG") == 1; }

bool ReplaceTilesDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    SetItemText(dialog, IDC_REPLACE_FROM, fromText.c_str());
    SetItemText(dialog, IDC_REPLACE_TO, toText.c_str());
    SetChecked(dialog, IDC_REPLACE_ACTIVELAYER, !allLayers);
    SetChecked(dialog, IDC_REPLACE_ALLLAYERS, allLayers);
    return true;
}

int ReplaceTilesDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, 2);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
    case IDOK: {
        std::string problem;
        // When Read refuses the input, returning before EndDialog keeps the window open with the
        // typed text still in place.
        if (!Read(GetItemText(dialog, IDC_REPLACE_FROM).text, GetItemText(dialog, IDC_REPLACE_TO).text,
                  IsChecked(dialog, IDC_REPLACE_ALLLAYERS), problem)) {
            MessageBoxA(dialog, problem.c_str(), "Replace Tiles", MB_OK | MB_ICONEXCLAMATION);
            return 1;
        }
        EndDialog(dialog, 1);
        return 1;
    }
    case IDCANCEL: EndDialog(dialog, 2); return 1;
    }
    return 0;
}
