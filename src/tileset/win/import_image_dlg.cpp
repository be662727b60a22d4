/*
 * Fills the import dialog with its defaults, lets the user pick a PNG and hands the fields to the
 * import code. Run stores the tileset before the modal loop starts, because Accept reads it.
 * DlgProc routes the three buttons, and only a successful import sets imported, which the caller
 * reads once Run has returned.
 */
#include "tileset/win/import_image_dlg.h"

#include <commdlg.h>

#include "core/file.h"
#include "core/win/file_dialog.h"
#include "res/resource.h"

namespace {

// File names are full paths, up to 1023 characters as everywhere else:
// longer than MAX_PATH and than the other fields' 254 characters.
constexpr int kFileNameMax = FixedString::kCapacity;

}  // namespace

// The dialog ends with 1 both after an import and after a refused tileset, so imported, not this
// number, tells whether tiles came in.
int ImportImageDlg::Run(HINSTANCE instance, HWND owner, Vsp* tileset) {
    vsp = tileset;
    return DoModal(instance, owner, "IMPORTIMAGEDLG");
}

bool ImportImageDlg::InitDialog(HWND dialog) {
    SetItemNumber(dialog, IDC_IMPORT_TILEWIDTH, 16);
    SetItemNumber(dialog, IDC_IMPORT_TILEHEIGHT, 16);
    SetChecked(dialog, IDC_IMPORT_PADDING, true);
    SetChecked(dialog, IDC_IMPORT_APPEND, true);
    SetItemText(dialog, IDC_IMPORT_FILENAME, "");
    // One byte of the buffers in Browse and Accept stays free for the terminating zero.
    SendDlgItemMessageA(dialog, IDC_IMPORT_FILENAME, EM_LIMITTEXT, kFileNameMax - 1, 0);
    return false;
}

void ImportImageDlg::Browse(HWND dialog) {
    char name[kFileNameMax] = "";
    OPENFILENAMEA ofn = FileDialogRequest(dialog, "Import image as tileset", "PNG Images\0*.PNG\0", name, sizeof name);
    ofn.Flags = OFN_EXPLORER;
    if (GetOpenFileNameA(&ofn)) SetItemText(dialog, IDC_IMPORT_FILENAME, name);
}

void ImportImageDlg::Accept(HWND dialog) {
    char name[kFileNameMax] = "";
    GetDlgItemTextA(dialog, IDC_IMPORT_FILENAME, name, sizeof name);
    const int w = GetItemNumber(dialog, IDC_IMPORT_TILEWIDTH);
    const int h = GetItemNumber(dialog, IDC_IMPORT_TILEHEIGHT);
    const bool padding = IsChecked(dialog, IDC_IMPORT_PADDING);
    const bool append = IsChecked(dialog, IDC_IMPORT_APPEND);
    // Checked before the file name, since no correction in the dialog could help: it closes. A
    // null tileset gets the same message.
    if (!vsp || vsp->Bpp() != 4) {
        MessageBoxA(dialog, Message(TileImportResult::NotTrueColour), "Off with his head!", MB_OK);
        EndDialog(dialog, 1);
        return;
    }
    if (!FileExists(name)) {
        MessageBoxA(dialog, "The file you specified could not be found.", "gah", MB_OK);
        return;
    }
    const TileImportResult result = Import(w, h, padding, append, name);
    if (result == TileImportResult::Imported) {
        imported = true;
        EndDialog(dialog, 1);
        return;
    }
    // Nothing was imported: the dialog stays for a correction.
    MessageBoxA(dialog, Message(result), "Import tiles from PNG", MB_OK | MB_ICONEXCLAMATION);
}

int ImportImageDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
    case IDC_IMPORT_BROWSE: Browse(dialog); break;
    case IDOK: Accept(dialog); break;
    case IDCANCEL: EndDialog(dialog, 2); break;
    }
    return 0;
}
