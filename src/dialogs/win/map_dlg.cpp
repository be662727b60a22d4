/*
 * Edits a map's names and size through the inherited MapPropertiesFields. The two follow separate
 * paths: OK stores the names, while the Resize button checks the typed size, asks if cells would
 * be lost and changes the map on the spot. Cancelling afterwards does not undo a resize.
 */
#include "dialogs/win/map_dlg.h"

#include "core/map.h"
#include "res/resource.h"

void MapDlg::Run(HINSTANCE instance, HWND parent, Map* edited) {
    // Set before DoModal, since InitDialog reads the map to fill the controls.
    map = edited;
    resized = false;
    DoModal(instance, parent, "MapDlg");
}

bool MapDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    SetItemText(dialog, IDC_MAP_MUSIC, map->MusicName());
    SetItemText(dialog, IDC_MAP_RENDERSTRING, map->RenderString());
    SetItemText(dialog, IDC_MAP_VSP, map->VspName());
    SetItemNumber(dialog, IDC_MAP_WIDTH, map->width);
    SetItemNumber(dialog, IDC_MAP_HEIGHT, map->height);
    return true;
}

void MapDlg::OnResize(HWND dialog) {
    const int32_t w = GetItemNumber(dialog, IDC_MAP_WIDTH), h = GetItemNumber(dialog, IDC_MAP_HEIGHT);
    switch (CheckResize(w, h)) {
    case MapResize::TooSmall:
        MessageBoxA(dialog, kTooSmallText, kTooSmallCaption, MB_OK | MB_ICONERROR);
        return;
    case MapResize::TooLarge:
        MessageBoxA(dialog, TooLargeMessage(w, h), "Map Properties", MB_OK | MB_ICONERROR);
        return;
    case MapResize::Shrinks:
        // No is the default button, and any answer but Yes leaves the map as it is.
        if (MessageBoxA(dialog, kShrinkQuestion, kShrinkCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
        break;
    case MapResize::Grows:
        break;
    }
    // Only ever set here, so a later refused or declined resize in the same run does not hide an
    // earlier one.
    if (Resize(w, h)) resized = true;
}

int MapDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, 0);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
    case IDOK:
        // The size fields are not read on OK: a size typed without pressing Resize has no effect.
        StoreNames(GetItemFullText(dialog, IDC_MAP_MUSIC), GetItemFullText(dialog, IDC_MAP_RENDERSTRING),
                   GetItemFullText(dialog, IDC_MAP_VSP));
        EndDialog(dialog, 0);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    case IDC_MAP_RESIZE:
        OnResize(dialog);
        break;
    }
    return 0;
}
