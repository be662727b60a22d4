/*
 * Fills a three-column list with the rows of KeysAndMouseRows. Run starts the modal dialog,
 * InitDialog adds the columns and then the rows, and DlgProc closes it on OK or Cancel.
 */
#include "app/win/keys_dlg.h"

#include <commctrl.h>

#include "app/keys_and_mouse.h"
#include "res/resource.h"

void KeysDlg::Run(HINSTANCE instance, HWND parent) { DoModal(instance, parent, "KEYSDLG"); }

bool KeysDlg::InitDialog(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_KEYS_LIST);
    if (!list) return true;
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Column widths in dialog units, so they follow the dialog's font.
    static const char* const kTitles[] = {"Where", "Keys and mouse", "What it does"};
    static const int kWidths[] = {85, 110, 225};
    for (int c = 0; c < 3; ++c) {
        // MapDialogRect converts in place: for the first column r.right goes in as 85 units and
        // comes out in pixels.
        RECT r{0, 0, kWidths[c], 1};
        MapDialogRect(dialog, &r);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kTitles[c]);
        column.cx = r.right;
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    int index = 0;
    for (const KeysAndMouseRow& row : KeysAndMouseRows()) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<char*>(row.where);
        const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        // A row that cannot be inserted is skipped without advancing `index`, so the next one
        // takes its place and leaves no gap.
        if (at < 0) continue;
        // The insert set column 0 only; cells[0] fills column 1 and cells[1] column 2.
        const char* const cells[] = {row.input, row.does};
        for (int c = 1; c < 3; ++c) {
            LVITEMA sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(cells[c - 1]);
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
        }
        ++index;
    }
    return true;
}

int KeysDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(dialog, 0);
    return 0;
}
