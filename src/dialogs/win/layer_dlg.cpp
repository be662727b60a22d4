/*
 * Shows one layer's record in the dialog and carries the edits back through the inherited
 * LayerFields. Run loads the first layer before the dialog opens; each button that stores or steps
 * then reads the edit fields first, and a step ends with Show for the layer now held in info.
 */
#include "dialogs/win/layer_dlg.h"

#include "res/resource.h"

namespace {

// The transparency radio buttons in LayerFields' button order.
constexpr int kTransparencyIds[LayerFields::kTransparencyButtons] = {
    IDC_LAYER_OPAQUE, IDC_LAYER_NORMAL, IDC_LAYER_ADDITIVE, IDC_LAYER_SUBTRACTIVE};

}  // namespace

void LayerDlg::Run(HINSTANCE instance, HWND parent, Map* edited, int startLayer) {
    // Dereferences edited, so the caller must pass a map.
    Start(*edited, startLayer);
    DoModal(instance, parent, "LayerDlg");
}

bool LayerDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    Show(dialog);
    return true;
}

void LayerDlg::Show(HWND dialog) {
    SetItemNumber(dialog, IDC_LAYER_MULTX, info.multX);
    SetItemNumber(dialog, IDC_LAYER_DIVX, info.divX);
    SetItemNumber(dialog, IDC_LAYER_MULTY, info.multY);
    SetItemNumber(dialog, IDC_LAYER_DIVY, info.divY);
    const int button = TransparencyButton();
    // For a mode without a button, such as 2, the buttons keep their last state. The mode itself
    // survives a store, since Read takes only the parallax numbers.
    if (button >= 0)
        for (int i = 0; i < kTransparencyButtons; ++i) SetChecked(dialog, kTransparencyIds[i], i == button);
    SetItemText(dialog, IDC_LAYER_LABEL, Label());
}

void LayerDlg::Read(HWND dialog) {
    LayerFields::Read(GetItemText(dialog, IDC_LAYER_MULTX), GetItemText(dialog, IDC_LAYER_DIVX),
                      GetItemText(dialog, IDC_LAYER_MULTY), GetItemText(dialog, IDC_LAYER_DIVY));
}

int LayerDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        // Drops the edits to the shown layer only; layers already stepped away from have been
        // stored.
        EndDialog(dialog, 1);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:  // Esc stores too, like OK
        Read(dialog);
        Store();
        EndDialog(dialog, 1);
        break;
    case IDC_LAYER_PREVIOUS:
        Read(dialog);
        StepBack();
        Show(dialog);
        break;
    case IDC_LAYER_NEXT:
        Read(dialog);
        StepForward();
        Show(dialog);
        break;
    default:
        // A click goes into info at once, as Read does not look at the radio buttons: the fourth
        // one, index 3, sets mode 4.
        for (int i = 0; i < kTransparencyButtons; ++i)
            if (id == kTransparencyIds[i]) ChooseTransparency(i);
        break;
    }
    return 1;
}
