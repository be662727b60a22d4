#pragma once
// Edit > Cool Stuff > Obstruction Thingie: obstructs or clears every cell
// whose tile, on one layer or on all layers, lies in (or outside) a range.
// Nothing is preset; Okay! applies what is chosen (no layer chosen: nothing
// changes), Cancel and the close box change nothing.
//
//   ObstructionThingieDlg dlg;
//   dlg.Run(instance, hwnd, &map);
//   if (dlg.changed) repaint the view
#include "core/win/dialog.h"
#include "dialogs/obstruction_thingie.h"

class ObstructionThingieDlg : public Dialog, public ObstructionThingieFields {
public:
    // Cells whose obstruction Okay! changed.
    int changed = 0;

    // Runs template "ObstructionThingieDlg" owned by `parent` on `edited`.
    void Run(HINSTANCE instance, HWND parent, Map* edited);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
