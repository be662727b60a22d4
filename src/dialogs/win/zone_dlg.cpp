/*
 * Moves one zone record between the controls and the working copy held by ZoneFields. Show reloads
 * that copy from the map and fills the controls from it; Read goes the other way, so typed values
 * reach the map when a Read is followed by a store. The button handlers combine these steps and
 * differ in whether they store, step or close.
 */
#include "dialogs/win/zone_dlg.h"

#include "res/resource.h"

int ZoneDlg::Run(HINSTANCE instance, HWND parent, int index, Map* edited) {
    zoneIndex = index;
    map = edited;
    // The result is dropped because OK, Apply and the step buttons have already written to the map
    // while the dialog was open.
    DoModal(instance, parent, "ZONEDLG");
    return 0;
}

bool ZoneDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    Show(dialog);
    return true;
}

void ZoneDlg::Show(HWND dialog) {
    Load();
    SetItemText(dialog, IDC_ZONE_NAME, zone.name);
    SetItemText(dialog, IDC_ZONE_DESCRIPTION, zone.description);
    SetItemText(dialog, IDC_ZONE_SCRIPT, zone.script);
    SetItemText(dialog, IDC_ZONE_ENTITYSCRIPT, zone.entityScript);
    SetItemNumber(dialog, IDC_ZONE_CHANCE, zone.chance);
    SetItemNumber(dialog, IDC_ZONE_DELAY, zone.delay);
    SetChecked(dialog, IDC_ZONE_ADJACENT, zone.adjacentActivation != 0);
    SetItemText(dialog, IDC_ZONE_LABEL, Label());
}

void ZoneDlg::Read(HWND dialog) {
    ZoneFields::Read(GetItemFullText(dialog, IDC_ZONE_NAME), GetItemFullText(dialog, IDC_ZONE_DESCRIPTION),
                     GetItemFullText(dialog, IDC_ZONE_SCRIPT), GetItemFullText(dialog, IDC_ZONE_ENTITYSCRIPT),
                     GetItemText(dialog, IDC_ZONE_CHANCE), GetItemText(dialog, IDC_ZONE_DELAY),
                     IsChecked(dialog, IDC_ZONE_ADJACENT));
}

void ZoneDlg::Store(HWND dialog) {
    Read(dialog);
    ZoneFields::Store();
    // A record appended from past the empty slot now has a new number.
    SetItemText(dialog, IDC_ZONE_LABEL, Label());
}

int ZoneDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return 1;
    // This message reloads the record, so anything typed but not yet stored is replaced.
    case WM_SHOWWINDOW:
        Show(dialog);
        return 0;
    case WM_COMMAND:
        break;
    default:
        return 0;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
        Store(dialog);
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 2);
        break;
    case IDC_ZONE_APPLY:
        Store(dialog);
        break;
    case IDC_ZONE_PREVIOUS:
        // Read has to come first: StepBack stores the working copy before it moves, and without
        // Read it would store the old values.
        Read(dialog);
        StepBack();
        Show(dialog);
        break;
    case IDC_ZONE_NEXT:
        Read(dialog);
        StepForward();
        Show(dialog);
        break;
    }
    return 0;
}
