#pragma once
// Edit > Replace Tiles...: asks for the tile to find, the tile to put in its
// place and whether on the active layer or on all layers. OK with numbers
// that are no tile numbers says so and stays open; Cancel and the close box
// change nothing.
//
//   ReplaceTilesDlg dlg;
//   dlg.allLayers = ...;            // the choice shown first
//   if (dlg.Run(instance, hwnd)) use dlg.from, dlg.to, dlg.allLayers
#include "core/win/dialog.h"
#include "dialogs/replace_tiles_fields.h"

class ReplaceTilesDlg : public Dialog, public ReplaceTilesFields {
public:
    // Runs template "REPLACETILESDLG" owned by `parent`, its fields showing
    // fromText, toText and allLayers; true for OK with two numbers.
    bool Run(HINSTANCE instance, HWND parent);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;
};
