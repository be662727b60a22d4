#pragma once
// Edit > Map Properties: the map's music, render string and tileset names
// (stored by OK) and its size (changed at once by Resize, whatever closes
// the dialog afterwards).
//
//   MapDlg dlg;
//   dlg.Run(instance, hwnd, &map);
//   if (dlg.resized) re-clamp the view's scroll position; repaint the view
#include "core/win/dialog.h"
#include "dialogs/map_properties_fields.h"

class MapDlg : public Dialog, public MapPropertiesFields {
public:
    // Set once Resize changed the map's size.
    bool resized = false;

    // Runs template "MapDlg" owned by `parent` on `edited`.
    void Run(HINSTANCE instance, HWND parent, Map* edited);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Fills the names and the size; returns true.
    bool InitDialog(HWND dialog) override;

private:
    // Resize: checks the typed size; asks before anything would be lost.
    void OnResize(HWND dialog);
};
