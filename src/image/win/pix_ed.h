#pragma once
// PixEd: the pixel editor window (template "PixEdDlg", caption
// "TileEd v1.0.3") shared by the tile editor TileEd and the sprite editor
// CHRed. It shows the picture enlarged on a canvas and at its real size as a
// preview, the colour field with its brightness and alpha sliders and the
// two mouse colours, and turns mouse, scroll and command messages into calls
// on its PixelEditor, which holds the picture, undo and redo.
//
// Beyond Dialog's two virtual operations it has five more, in this order,
// which the tile and sprite editors override: Commit (write the picture back
// where it came from), Next and Previous (the ">" and "<" buttons), Spare
// (kept empty so the order stays), and OnCommand (the derived editor's own
// menu commands; its result is the dialog procedure's).
#include <windows.h>

#include <memory>

#include "core/win/dialog.h"
#include "image/pixel_editor.h"
#include "image/win/dib_surface.h"

class PixEd : public Dialog, public PixelEditor, public PixEdOwner {
public:
    static constexpr const char* kTemplate = "PixEdDlg";

    HINSTANCE instance = nullptr;
    HWND hwnd = nullptr;
    // The picture as the canvas and preview draw it, and the colour field.
    std::unique_ptr<DibSurface> tileSurface;
    std::unique_ptr<DibSurface> pickerSurface;

    int DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Attaches menu 108 (the tile editor's).
    bool InitDialog(HWND window) override;

    virtual void Commit() {}
    virtual void Next() {}
    virtual void Previous() {}
    virtual void Spare() {}
    virtual int OnCommand(HWND window, WPARAM wParam);

    // Prepares the editor on a copy of picture and runs it modally, owned by
    // owner; returns when the editor has closed.
    void Run(HINSTANCE instance, HWND owner, const Image& picture);

    // Recreates the picture's surface after a change other than a paint
    // step; a picture of another depth than the one shown also rebuilds
    // the colour field, the sliders and the readout (ShowDepth).
    void RefreshSurface();
    // The colour field, the sliders (usable only at 4 bytes per pixel) and
    // the readout for the picture's depth.
    void ShowDepth();
    // Recomputes the colour field (after a slider moved).
    void FillPicker();
    // Draws the colour field, canvas and preview and sets the colour readout.
    void Redraw(HDC dc);
    void Redraw();
    void ShowBrightness();
    void ShowAlpha();

    // A message box owned by the editor window.
    Reply Ask(const char* text, const char* caption, bool withCancel) override;

protected:
    ~PixEd() = default;
    // InitDialog's work with menu `menuId`: the window, the menu, the
    // sliders at 255. Returns true.
    bool StartWindow(HWND window, int menuId);
    // Loads menu `id` and sets it on the window.
    void AttachMenu(int id);
    // Asks for a repaint of everything the editor draws.
    void Invalidate();

private:
    void ShowSlider(int barId, int labelId, int value);
    void OnScroll(WPARAM wParam, LPARAM lParam);
    void OnMouseMessage(WPARAM wParam, LPARAM lParam);
    // The depth the colour field and sliders were last built for.
    uint32_t shownDepth = 0;
};
