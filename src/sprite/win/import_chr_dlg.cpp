/*
 * Collects the frame grid and a PNG path from the fields and cuts the sheet into the set given to
 * Run. Browse merely fills in the path field; the cut happens on OK, which reads the fields
 * afresh, so a path typed by hand works as well.
 */
#include "sprite/win/import_chr_dlg.h"

#include <commdlg.h>

#include "core/win/file_dialog.h"
#include "res/resource.h"

bool ImportCHRDlg::Run(HINSTANCE instance, HWND owner, Chr& chr_) {
    chr = &chr_;
    imported = false;
    DoModal(instance, owner, "ImportCHRDlg");
    return imported;
}

bool ImportCHRDlg::InitDialog(HWND dialog) {
    // The file name field takes a whole path, as every file name does.
    LimitEdits(dialog);
    return false;
}

bool ImportCHRDlg::Import(Chr& chr, const ChrImportRequest& request, std::string& error) {
    return ImportChrFrames(chr, request, error);
}

void ImportCHRDlg::Browse(HWND dialog) {
    // Starts empty because the file dialog takes its initial file name from this buffer.
    char buffer[FixedString::kCapacity] = "";
    OPENFILENAMEA ofn = FileDialogRequest(dialog, "Import image as CHR", "PNG Images\0*.PNG\0", buffer, sizeof buffer);
    ofn.Flags = OFN_EXPLORER;
    // Cancelling returns zero, and the field keeps the path it had.
    if (GetOpenFileNameA(&ofn)) SetItemText(dialog, IDC_IMPORTCHR_FILENAME, buffer);
}

int ImportCHRDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return 0;
    switch (LOWORD(wParam)) {
    case IDC_IMPORTCHR_BROWSE: Browse(dialog); return 0;
    case IDOK: {
        ChrImportRequest request;
        // The cast turns -1 into 4294967295, so a negative entry would reach the import as a huge
        // number.
        auto number = [&](int id) { return static_cast<uint32_t>(GetItemNumber(dialog, id)); };
        request.width = number(IDC_IMPORTCHR_WIDTH);
        request.height = number(IDC_IMPORTCHR_HEIGHT);
        request.count = number(IDC_IMPORTCHR_COUNT);
        request.perRow = number(IDC_IMPORTCHR_PERROW);
        request.padding = IsChecked(dialog, IDC_IMPORTCHR_PADDING);
        request.append = IsChecked(dialog, IDC_IMPORTCHR_APPEND);
        request.fileName = GetItemFullText(dialog, IDC_IMPORTCHR_FILENAME).text;
        std::string error;
        if (!Import(*chr, request, error)) {
            MessageBoxA(dialog, error.c_str(), "Import", MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        // Set only after a successful cut, so cancelling after a refusal still makes Run return
        // false.
        imported = true;
        EndDialog(dialog, 0);
        return 0;
    }
    case IDCANCEL: EndDialog(dialog, 0); return 0;
    default: return 0;
    }
}
