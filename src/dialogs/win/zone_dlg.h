#pragma once
// Edit > Zone Properties: the zone records one at a time, by number. The
// number one past the last record shows an empty zone; storing it with any
// text creates the zone. OK and Apply store, "<" and ">" store and step,
// Cancel and the close box close without storing.
//
//   ZoneDlg dlg;
//   dlg.Run(instance, hwnd, view.currentZone, &map);
#include "core/win/dialog.h"
#include "dialogs/zone_fields.h"

class ZoneDlg : public Dialog, public ZoneFields {
public:
    // Runs template "ZONEDLG" owned by `parent` on zone `index` of
    // `edited`; returns 0.
    int Run(HINSTANCE instance, HWND parent, int index, Map* edited);

    // Reloads the shown record from the map into the controls.
    void Show(HWND dialog);
    // Reads the controls and stores the record (ZoneFields::Store).
    void Store(HWND dialog);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;

private:
    void Read(HWND dialog);
};
