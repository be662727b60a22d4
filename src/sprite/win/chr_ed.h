#pragma once
// CHRed: the sprite editor, PixEd bound to the frames of a sprite set, with
// menu 121: File (New, Open, Save, Save As, Import from Image, Exit), Edit
// (Undo, Redo, Clear, Properties) and Effects. "<" and ">" step between
// frames. Its caption stays the pixel editor's "TileEd v1.0.3".
//
// Unsaved work (a changed frame or set) is not dropped silently: Exit, the
// close box, New and Open ask "Save changes to the sprite set?" first.
#include "image/win/pix_ed.h"
#include "sprite/sprite_editor.h"

class CHRed : public PixEd, public SpriteEditor {
public:
    // Edits `chr` from frame 0; returns when the editor has closed. `name`:
    // the file the set was loaded from, where Save writes.
    void Run(HINSTANCE instance, HWND owner, Chr& chr, const char* name = nullptr);

    int DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Attaches menu 121.
    bool InitDialog(HWND window) override;
    void Commit() override;
    void Next() override;
    void Previous() override;
    int OnCommand(HWND window, WPARAM wParam) override;

    // File > Open: the "Load CHR" file dialog, then the set from the file.
    void Open();
    // File > Save As: the "Save CHR As..." dialog, then the save. False when
    // cancelled or the write failed (the user was told).
    bool SaveAs();
    // File > Save: to the remembered name, or as Save As without one.
    bool Save();

private:
    // The picture after the set or the frame changed under it.
    void ShowCurrentFrame();
    // "Frame i of n" under the picture.
    void ShowFrameNumber();
    void Tell(const std::string& text);
};
