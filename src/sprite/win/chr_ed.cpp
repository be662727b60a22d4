/*
 * Runs the sprite editor's dialog: menu commands go to the frame and file logic of SpriteEditor,
 * and the window is redrawn once the picture shown was replaced. The object serves as both the
 * picture being edited and the owner that asks the questions, so it passes itself for both. Save
 * and SaveAs return false on a cancelled file dialog or a failed write, which stops the close, New
 * or Open that asked for them.
 */
#include "sprite/win/chr_ed.h"

#include <commdlg.h>

#include <new>

#include "core/win/file_dialog.h"
#include "res/resource.h"
#include "sprite/win/chr_prop_dlg.h"
#include "sprite/win/import_chr_dlg.h"

namespace {

// Label and pattern pairs as the Windows file dialogs take them: the list ends at two zeros, the
// second being the literal's own terminator.
constexpr char kChrFilter[] = "CHR files\0*.chr\0";

// The file dialogs for sprite sets; `path` receives the name chosen.
bool AskChrFile(HWND owner, bool save, FixedString& path) {
    return AskFileName(owner, save, save ? "Save CHR As..." : "Load CHR", kChrFilter, path);
}

}  // namespace

void CHRed::Run(HINSTANCE instance_, HWND owner, Chr& chr_, const char* name) {
    chr = &chr_;
    if (name) fileName = name;
    frameIndex = 0;
    // The set and index are in place before the dialog starts, because InitDialog builds the frame
    // label from them.
    PixEd::Run(instance_, owner, chr->Frame(0));
}

bool CHRed::InitDialog(HWND window) {
    const bool focus = StartWindow(window, IDR_CHREDMENU);
    SetDlgItemTextA(window, IDC_PIXED_FRAME, FrameLabel().c_str());
    return focus;
}

int CHRed::DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every command copies pictures or frames; memory refused for one of
    // them is told, and the editor goes on with what it holds.
    try {
        if (message == WM_CLOSE) {
            if (ConfirmDiscard(*this, *this, [this] { return Save(); })) EndDialog(window, 0);
            return 0;
        }
        return PixEd::DlgProc(window, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        // The exception may have cut a stroke short, so no button is left marked as held for the
        // next message.
        leftDown = rightDown = prevLeft = prevRight = false;
        RefreshSurface();
        Invalidate();
        Tell(kNoMemoryText);
        return 0;
    }
}

void CHRed::Commit() { WriteBack(*this); }

void CHRed::Next() {
    if (SpriteEditor::Next(*this, *this)) ShowCurrentFrame();
}

void CHRed::Previous() {
    if (SpriteEditor::Previous(*this, *this)) ShowCurrentFrame();
}

void CHRed::ShowCurrentFrame() {
    RefreshSurface();
    Invalidate();
    ShowFrameNumber();
}

void CHRed::ShowFrameNumber() { SetDlgItemTextA(hwnd, IDC_PIXED_FRAME, FrameLabel().c_str()); }

void CHRed::Tell(const std::string& text) { MessageBoxA(hwnd, text.c_str(), "CHRed", MB_OK | MB_ICONEXCLAMATION); }

int CHRed::OnCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    // Posting WM_CLOSE sends Exit through the same unsaved-work question as the close box.
    case ID_CHRED_EXIT: PostMessageA(window, WM_CLOSE, 0, 0); break;
    case ID_CHRED_SAVEAS: SaveAs(); break;
    case ID_CHRED_SAVE: Save(); break;
    case ID_CHRED_OPEN: Open(); break;
    case ID_CHRED_NEW:
        if (New(*this, *this, [this] { return Save(); })) ShowCurrentFrame();
        break;
    case ID_CHRED_PROPERTIES: {
        CHRpropdlg dlg;
        // The flag is raised but not lowered here, so an unchanged result keeps earlier unsaved
        // work marked.
        if (dlg.Run(instance, window, *chr)) setModified = true;
        ShowFrameNumber();
        break;
    }
    case ID_CHRED_IMPORT: {
        ImportCHRDlg dlg;
        // Nothing imported: the picture and its unsaved paint stay.
        if (!dlg.Run(instance, window, *chr)) break;
        setModified = true;
        // The frame shown comes from the changed set.
        ShowFrame(*this);
        ShowCurrentFrame();
        break;
    }
    default: break;
    }
    return 0;
}

void CHRed::Open() {
    // Answering No discards nothing yet: the set and picture are replaced only after a file was
    // chosen and loaded.
    if (!ConfirmDiscard(*this, *this, [this] { return Save(); })) return;
    FixedString path;
    if (!AskChrFile(hwnd, false, path)) return;
    std::string error;
    if (!SpriteEditor::Open(*this, path.text, error)) {
        Tell(error);
        return;
    }
    ShowCurrentFrame();
}

bool CHRed::SaveAs() {
    // The picture goes into the set before a name is asked for, so after a cancelled file dialog
    // the edits remain there and setModified still marks them.
    Commit();
    FixedString path;
    if (!AskChrFile(hwnd, true, path)) return false;
    std::string error;
    if (!SpriteEditor::Save(*this, path.text, error)) {
        Tell(error);
        return false;
    }
    return true;
}

bool CHRed::Save() {
    // New clears the name, so the first save after it has to ask for one.
    if (fileName.Length() == 0) return SaveAs();
    std::string error;
    if (!SpriteEditor::Save(*this, fileName.text, error)) {
        Tell(error);
        return false;
    }
    return true;
}
