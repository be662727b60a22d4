#pragma once
// The tile importer's dialog ("IMPORTIMAGEDLG", File > Import from image...
// of the tileset window): tile size, padding, append or replace, and the
// PNG file. The cut itself is TileImport's. A refused import (a missing
// file, a file that is not a readable PNG, a tile size outside 1..1024 when
// replacing) says why and keeps the dialog open for correction; a tileset
// of palette indices is refused and the dialog closes.
#include "core/win/dialog.h"
#include "tileset/tile_import.h"

class ImportImageDlg : public Dialog, public TileImport {
public:
    // Runs the dialog on `tileset`, owned by `owner` (the tileset window).
    int Run(HINSTANCE instance, HWND owner, Vsp* tileset);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tiles 16 x 16, padding and append checked, no file name.
    bool InitDialog(HWND dialog) override;

    // Whether tiles went into the tileset.
    bool imported = false;

private:
    void Browse(HWND dialog);
    void Accept(HWND dialog);
};
