/*
 * Joins the pixel editor to the tile logic by passing this object to both: Commit writes the
 * picture back, and a step redraws only when the tile logic returns true.
 */
#include "tileset/win/tile_ed.h"

#include "res/resource.h"

void TileEd::Run(HINSTANCE instance_, HWND owner, Vsp& vsp_, int tileIndex_) {
    vsp = &vsp_;
    tileIndex = tileIndex_;
    PixEd::Run(instance_, owner, Picture(tileIndex));
}

void TileEd::Commit() { WriteBack(*this); }

void TileEd::Next() {
    if (TileEditor::Next(*this, *this)) RefreshSurface();
}

void TileEd::Previous() {
    if (TileEditor::Previous(*this, *this)) RefreshSurface();
}

int TileEd::OnCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case ID_TILEED_UPDATETILE: Commit(); break;
    case ID_TILEED_UPDATEANDEXIT:
        Commit();
        // Posted, not sent, so the window closes after this command has returned.
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
    return 0;
}
