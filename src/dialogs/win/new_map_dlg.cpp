/*
 * Collects the settings for a new map and reports whether they were accepted; it builds nothing
 * itself. InitDialog puts the defaults in the controls, and OK reads them back into the inherited
 * NewMapFields, where the map size has to pass the limit check before the dialog closes.
 */
#include "dialogs/win/new_map_dlg.h"

#include "core/dialog_fields.h"
#include "res/resource.h"

bool NewMapDlg::Run(HINSTANCE instance, HWND parent) {
    // Cleared so that a yes from an earlier run of the same object cannot be returned again.
    accepted = false;
    DoModal(instance, parent, "NEWMAPDLG");
    return accepted;
}

bool NewMapDlg::InitDialog(HWND dialog) {
    // Checks the create button and clears the others in the id range from first to last, so the
    // two ids must stay in this order.
    CheckRadioButton(dialog, IDC_NEWMAP_CREATEVSP, IDC_NEWMAP_LOADVSP, IDC_NEWMAP_CREATEVSP);
    SetItemNumber(dialog, IDC_NEWMAP_MAPWIDTH, kDefaultMapSide);
    SetItemNumber(dialog, IDC_NEWMAP_MAPHEIGHT, kDefaultMapSide);
    SetItemNumber(dialog, IDC_NEWMAP_TILEWIDTH, kDefaultTileSide);
    SetItemNumber(dialog, IDC_NEWMAP_TILEHEIGHT, kDefaultTileSide);
    // The name is read with at most this many characters; do not let the
    // user type a longer one that would be cut silently.
    SendDlgItemMessageA(dialog, IDC_NEWMAP_VSPFILENAME, EM_LIMITTEXT, kFieldTextMax, 0);
    return true;
}

void NewMapDlg::Read(HWND dialog) {
    ReadFields(GetItemText(dialog, IDC_NEWMAP_TILEWIDTH), GetItemText(dialog, IDC_NEWMAP_TILEHEIGHT),
               GetItemText(dialog, IDC_NEWMAP_MAPWIDTH), GetItemText(dialog, IDC_NEWMAP_MAPHEIGHT),
               GetItemText(dialog, IDC_NEWMAP_VSPFILENAME));
}

int NewMapDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
        case IDOK:
            Read(dialog);
            if (!MapSizeAllowed()) {
                // Map::Resize would refuse it and leave a 100 x 100 map.
                MessageBoxA(dialog, MapSizeMessage(), "Create a New Map", MB_OK | MB_ICONEXCLAMATION);
                // With TRUE, the message takes a window handle and moves the focus to it, here the
                // map width, ready for correction. The break then skips EndDialog, so the dialog
                // stays open.
                SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NEWMAP_MAPWIDTH)),
                             TRUE);
                break;
            }
            accepted = true;
            loadVsp = IsChecked(dialog, IDC_NEWMAP_LOADVSP);
            EndDialog(dialog, 0);
            break;
        case IDCANCEL:
            accepted = false;
            EndDialog(dialog, 0);
            break;
    }
    return 0;
}
