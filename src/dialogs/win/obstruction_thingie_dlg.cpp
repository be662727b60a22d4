/*
 * Runs the bulk obstruction tool's dialog. Layer buttons only record a choice; OK reads the
 * remaining controls, applies everything to the map and keeps the count in changed.
 */
#include "dialogs/win/obstruction_thingie_dlg.h"

#include "res/resource.h"

void ObstructionThingieDlg::Run(HINSTANCE instance, HWND parent, Map* edited) {
    map = edited;
    // Forgets the last run's layer, so OK without a new choice changes nothing.
    layerChoice = kNoLayer;
    changed = 0;
    DoModal(instance, parent, "ObstructionThingieDlg");
}

bool ObstructionThingieDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    return true;
}

int ObstructionThingieDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, 1);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        Read(IsChecked(dialog, IDC_OBST_OBSTRUCT), IsChecked(dialog, IDC_OBST_EXCEPT),
             GetItemText(dialog, IDC_OBST_LOW), GetItemText(dialog, IDC_OBST_HIGH));
        changed = ApplyChoice();
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 2);
        break;
    case IDC_OBST_ALLLAYERS:
        // Set before the warning, which offers only OK and so cannot revoke the choice.
        layerChoice = kAllLayers;
        MessageBoxA(dialog, kAllLayersWarning, kAllLayersCaption, MB_OK);
        break;
    default:
        // Relies on six consecutive ids: the first gives layer 0, the sixth layer 5.
        if (id >= IDC_OBST_LAYER1 && id <= IDC_OBST_LAYER6) layerChoice = id - IDC_OBST_LAYER1;
        break;
    }
    return 0;
}
