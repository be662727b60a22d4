/*
 * Shows the set's hotspot and description in a dialog and writes them back on OK. Run points chr
 * at the caller's set before DoModal, because InitDialog fills the fields from it and DlgProc
 * stores into it. A ChrProperties carries the values each way, so edits stay in the fields until
 * OK.
 */
#include "sprite/win/chr_prop_dlg.h"

#include "res/resource.h"

bool CHRpropdlg::Run(HINSTANCE instance, HWND owner, Chr& chr_) {
    chr = &chr_;
    // Cleared on each run: Cancel leaves it alone, so an earlier OK would otherwise still count.
    changed = false;
    DoModal(instance, owner, "CHRpropdlg");
    return changed;
}

bool CHRpropdlg::InitDialog(HWND dialog) {
    ChrProperties props;
    props.Show(*chr);
    SetItemNumber(dialog, IDC_CHRPROP_X, props.hotspotX);
    SetItemNumber(dialog, IDC_CHRPROP_Y, props.hotspotY);
    SetItemNumber(dialog, IDC_CHRPROP_WIDTH, props.hotspotWidth);
    SetItemNumber(dialog, IDC_CHRPROP_HEIGHT, props.hotspotHeight);
    // EM_LIMITTEXT restricts typing only; it does not shorten text the program sets.
    SendDlgItemMessageA(dialog, IDC_CHRPROP_DESCRIPTION, EM_LIMITTEXT, Chr::kDescriptionBytes, 0);
    SetItemText(dialog, IDC_CHRPROP_DESCRIPTION, props.description.text);
    return true;
}

int CHRpropdlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
    case IDOK: {
        ChrProperties props;
        props.hotspotX = GetItemNumber(dialog, IDC_CHRPROP_X);
        props.hotspotY = GetItemNumber(dialog, IDC_CHRPROP_Y);
        props.hotspotWidth = GetItemNumber(dialog, IDC_CHRPROP_WIDTH);
        props.hotspotHeight = GetItemNumber(dialog, IDC_CHRPROP_HEIGHT);
        props.description = GetItemText(dialog, IDC_CHRPROP_DESCRIPTION);
        changed = props.Store(*chr);
        EndDialog(dialog, 0);
        return 0;
    }
    case IDCANCEL: EndDialog(dialog, 0); return 0;
    default: return 0;
    }
}
