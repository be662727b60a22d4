#pragma once
// Edit > Layer Properties: each layer's parallax and transparency, one
// layer at a time; "<" and ">" store the shown layer before stepping, OK and
// Esc store it and close, the close box closes without storing.
//
//   LayerDlg dlg;
//   dlg.Run(instance, hwnd, &map, view.activeLayer);
#include "core/win/dialog.h"
#include "dialogs/layer_fields.h"

class LayerDlg : public Dialog, public LayerFields {
public:
    // Runs template "LayerDlg" owned by `parent` on `edited`, showing
    // `startLayer` (layer 1 when the map has no such layer).
    void Run(HINSTANCE instance, HWND parent, Map* edited, int startLayer);

    // Puts info and the layer's label into the controls.
    void Show(HWND dialog);
    // Reads the four parallax numbers into info.
    void Read(HWND dialog);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
