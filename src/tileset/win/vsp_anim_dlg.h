#pragma once
// The animation strand dialog ("VSPANIMDLG", Edit > Animation Data... of
// the tileset window): one strand of the tileset at a time, "<" and ">" to
// step through all 100, OK to store, Cancel to drop the edits of the strand
// shown. The logic is VspAnimFields'. The "Preview" box plays the strand as
// typed with the tileset's tiles, at its delay and in its mode.
#include "core/win/dialog.h"
#include "tileset/vsp_anim_fields.h"

class VspAnimDlg : public Dialog, public VspAnimFields {
public:
    // Runs the dialog on `tileset` starting at strand `strand`, owned by
    // `owner` (the tileset window).
    int Run(HINSTANCE instance, HWND owner, Vsp* tileset, int strand);

    // Takes the strand from the tileset into the fields and the mode buttons.
    void ShowStrand(HWND dialog);
    // Reads the fields into the working copy and stores it in the tileset.
    void StoreStrand(HWND dialog);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;

    // The preview's timer: each tick shows the next frame.
    static constexpr UINT_PTR kPreviewTimer = 1;
    // The strand the preview plays (the fields as typed, the mode chosen)
    // and the frame it shows.
    VspAnim previewStrand;
    uint32_t previewFrame = 0;

private:
    void Step(HWND dialog, bool forward);
    // Restarts the preview from the fields.
    void RestartPreview(HWND dialog);
    void DrawPreview(const DRAWITEMSTRUCT& item) const;
    bool filling = false;  // the fields are being set, not typed into
};
