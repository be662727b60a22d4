#pragma once
// TileEd: the tile editor, PixEd bound to one tile of a tileset. The tileset
// window runs it from its context menu and afterwards refreshes every tile
// it wrote back:
//
//   TileEd editor;
//   editor.Run(instance, hwnd, vsp, tile);
//   for (int t : editor.writtenTiles) ... refresh tile t ...
//
// Changes reach the tileset only through "Update tile", "&Update VSP and
// Exit" and Yes to "Woah there!" when moving with "<" or ">"; closing the
// editor drops the rest without asking.
#include "image/win/pix_ed.h"
#include "tileset/tile_editor.h"

class TileEd : public PixEd, public TileEditor {
public:
    // Edits tile `tileIndex` of `vsp` (outside the tileset: tile 0's
    // picture); returns when the editor has closed.
    void Run(HINSTANCE instance, HWND owner, Vsp& vsp, int tileIndex);

    void Commit() override;
    void Next() override;
    void Previous() override;
    // "Update tile" and "&Update VSP and Exit"; the result is always 0.
    int OnCommand(HWND window, WPARAM wParam) override;
};
