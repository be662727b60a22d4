#pragma once
// ImportCHRDlg: "Import from Image" of the sprite editor (template
// "ImportCHRDlg"): frame size, count and frames per row, append or replace,
// padding, and the PNG sheet. A sheet that cannot be read, or a frame side
// beyond the limit, is refused with a message and the dialog stays open.
#include "core/win/dialog.h"
#include "sprite/chr_import.h"

class ImportCHRDlg : public Dialog {
public:
    Chr* chr = nullptr;
    bool imported = false;  // OK cut frames into the set

    // Runs the dialog on `chr`, owned by `owner`; true when frames were cut.
    bool Run(HINSTANCE instance, HWND owner, Chr& chr);
    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Every field starts empty; each takes up to 1023 characters (a path).
    bool InitDialog(HWND dialog) override;

    // The cut (ImportChrFrames).
    static bool Import(Chr& chr, const ChrImportRequest& request, std::string& error);

private:
    void Browse(HWND dialog);
};
