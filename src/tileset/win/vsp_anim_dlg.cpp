/*
 * Edits one animation strand at a time in a modal dialog and plays it while the user types.
 * ShowStrand loads a strand into the controls, StoreStrand sends the texts back, and Step joins
 * the two to move to a neighbour. RestartPreview copies the fields into previewStrand, which the
 * timer and DrawPreview then play without touching the working copy. A click on a mode button
 * writes straight to strand.mode instead. Run sets vsp and strandIndex before DoModal, because
 * InitDialog fills the controls from inside that call.
 */
#include "tileset/win/vsp_anim_dlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format_text.h"
#include "image/block_painter.h"
#include "res/resource.h"

namespace {

// The radio button of each mode, mode 0 first.
constexpr int kModeButtons[VspAnimFields::kModeCount] = {IDC_VSPANIM_FORWARD, IDC_VSPANIM_BACKWARDS,
                                                         IDC_VSPANIM_RANDOM, IDC_VSPANIM_BACKANDFORTH};

}  // namespace

int VspAnimDlg::Run(HINSTANCE instance, HWND owner, Vsp* tileset, int strand) {
    vsp = tileset;
    strandIndex = strand;
    return DoModal(instance, owner, "VSPANIMDLG");
}

bool VspAnimDlg::InitDialog(HWND dialog) {
    ShowStrand(dialog);
    SetItemText(dialog, IDC_VSPANIM_LABEL, FormatText("Strand %i", strandIndex));
    return true;
}

void VspAnimDlg::ShowStrand(HWND dialog) {
    LoadStrand();
    // Setting the text of an edit control sends EN_CHANGE at once, just as typing does. Without
    // the flag the first field set would restart the preview while the other two still held the
    // previous strand.
    filling = true;
    SetItemNumber(dialog, IDC_VSPANIM_FIRST, strand.first);
    SetItemNumber(dialog, IDC_VSPANIM_LAST, strand.last);
    SetItemNumber(dialog, IDC_VSPANIM_DELAY, strand.delay);
    filling = false;
    // A mode outside 0..3 (from a file) checks no button.
    for (int m = 0; m < kModeCount; ++m) SetChecked(dialog, kModeButtons[m], strand.mode == m);
    // Runs after all fields and buttons are set, so the whole strand starts the preview once.
    RestartPreview(dialog);
}

void VspAnimDlg::StoreStrand(HWND dialog) {
    VspAnimFields::StoreStrand(GetItemText(dialog, IDC_VSPANIM_FIRST).text,
                               GetItemText(dialog, IDC_VSPANIM_LAST).text,
                               GetItemText(dialog, IDC_VSPANIM_DELAY).text);
}

// Storing first keeps the edits of the strand being left, so a later Cancel drops only those of
// the strand then shown.
void VspAnimDlg::Step(HWND dialog, bool forward) {
    StoreStrand(dialog);
    if (forward) StepForward();
    else StepBack();
    ShowStrand(dialog);
    SetItemText(dialog, IDC_VSPANIM_LABEL, FormatText("Strand %i", strandIndex));
}

void VspAnimDlg::RestartPreview(HWND dialog) {
    // The copy brings the chosen mode along; the three numbers are then overwritten with the typed
    // ones, which do not reach strand until StoreStrand.
    previewStrand = strand;
    previewStrand.first = ReadStrandNumber(GetItemText(dialog, IDC_VSPANIM_FIRST).text);
    previewStrand.last = ReadStrandNumber(GetItemText(dialog, IDC_VSPANIM_LAST).text);
    previewStrand.delay = ReadStrandNumber(GetItemText(dialog, IDC_VSPANIM_DELAY).text);
    previewFrame = 0;
    // Setting a timer with an id the window already uses replaces it, so a new delay takes effect
    // at once and no second timer runs beside it.
    SetTimer(dialog, kPreviewTimer, static_cast<UINT>(StrandFrameMilliseconds(previewStrand)), nullptr);
    InvalidateRect(GetDlgItem(dialog, IDC_VSPANIM_PREVIEW), nullptr, FALSE);
}

void VspAnimDlg::DrawPreview(const DRAWITEMSTRUCT& item) const {
    const RECT& box = item.rcItem;
    FillRect(item.hDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!vsp) return;
    // The arguments stay the same between ticks, so a repaint caused by an uncovered window asks
    // for the same frame again.
    const int tile = StrandFrameTile(previewStrand, previewFrame, static_cast<uint32_t>(strandIndex) + 1);
    // A strand may name tiles the tileset does not have: black then.
    if (tile < 0 || tile >= vsp->TileCount()) return;
    Image image = vsp->TileImage(tile);
    image.ConvertDepth(4);
    if (image.width < 1 || image.height < 1) return;
    // A 32-bit DIB wants blue in the lowest byte, so red and blue change places; memcpy reads each
    // pixel without assuming that the bytes are aligned.
    std::vector<uint32_t> bgra(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < bgra.size(); ++i) {
        uint32_t p;
        memcpy(&p, image.pixels.data() + i * 4, 4);
        bgra[i] = SwapRedBlue(p);
    }
    // The largest whole zoom that fits, centred.
    const int boxW = box.right - box.left, boxH = box.bottom - box.top;
    // A 16 x 16 tile in a 100 x 60 box gets min(6, 3) = 3, so it is drawn 48 x 48 at offset (26,
    // 6). A tile larger than the box would give 0, which is raised to 1.
    const int zoom = std::max(1, std::min(boxW / image.width, boxH / image.height));
    const int w = image.width * zoom, h = image.height * zoom;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = image.width;
    // A negative height marks the rows as running from top to bottom, the order they have in the
    // image.
    bmi.bmiHeader.biHeight = -image.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(item.hDC, box.left + (boxW - w) / 2, box.top + (boxH - h) / 2, w, h, 0, 0, image.width,
                  image.height, bgra.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
}

int VspAnimDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam != kPreviewTimer) return 0;
        ++previewFrame;
        InvalidateRect(GetDlgItem(dialog, IDC_VSPANIM_PREVIEW), nullptr, FALSE);
        return 1;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (wParam != IDC_VSPANIM_PREVIEW || !item) return 0;
        DrawPreview(*item);
        return 1;
    }
    case WM_DESTROY:
        KillTimer(dialog, kPreviewTimer);
        return 0;
    case WM_COMMAND: break;
    default: return 0;
    }
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        StoreStrand(dialog);
        EndDialog(dialog, 0);
        return 0;
    // Strands already stored by "<" or ">" stay in the tileset.
    case IDCANCEL: EndDialog(dialog, 0); return 0;
    case IDC_VSPANIM_PREVIOUS: Step(dialog, false); return 0;
    case IDC_VSPANIM_NEXT: Step(dialog, true); return 0;
    case IDC_VSPANIM_FIRST:
    case IDC_VSPANIM_LAST:
    case IDC_VSPANIM_DELAY:
        if (HIWORD(wParam) == EN_CHANGE && !filling) RestartPreview(dialog);
        return 0;
    }
    for (int m = 0; m < kModeCount; ++m)
        if (id == kModeButtons[m]) {
            // Reaches the tileset with the next store (OK, "<" or ">").
            strand.mode = m;
            RestartPreview(dialog);
        }
    return 0;
}
