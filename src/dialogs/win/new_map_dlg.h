#pragma once
// File > New Map's dialog: the new map's size and where its tileset comes
// from. It only fills its own fields (NewMapFields, which also says how the
// caller uses them):
//
//   NewMapDlg dlg;
//   if (dlg.Run(instance, hwnd)) {
//       map.New();
//       map.Resize(dlg.mapWidth, dlg.mapHeight);
//       if (dlg.loadVsp) vsp.Load(dlg.vspFileName); else vsp.Create(dlg.tileWidth, dlg.tileHeight);
//   }
#include "core/win/dialog.h"
#include "dialogs/new_map_fields.h"

class NewMapDlg : public Dialog, public NewMapFields {
public:
    // Runs template "NEWMAPDLG" owned by `parent`; returns `accepted` (true
    // only when closed with OK), not the dialog's end value. A map size
    // beyond the map limits is refused with a message and the dialog stays
    // open, so an accepted size can always be built.
    bool Run(HINSTANCE instance, HWND parent);

    // Reads the edit fields into the record (NewMapFields::ReadFields).
    void Read(HWND dialog);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    // "Create new VSP" chosen, map 100 x 100, tiles 16 x 16, no file name.
    bool InitDialog(HWND dialog) override;
};
