/*
 * Runs the pixel editor as a modal dialog: window messages become calls on the editor, and the
 * results are shown through two surfaces, one for the picture and one for the colour field. A
 * painted pixel is patched into the picture's surface, while edits of the whole image reload it
 * through RefreshSurface. Run creates both surfaces before the dialog and drops them after it, so
 * the code using them tests for null first.
 */
#include "image/win/pix_ed.h"

#include <cstdio>
#include <string>

#include "res/resource.h"

namespace {

RECT ToRect(const PixRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// An image colour (0xAABBGGRR) as a 4-byte surface pixel (0xXXRRGGBB).
uint32_t SurfaceColour(uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu); }

// Dragging and releasing the thumb are the same action. Codes not listed, such as SB_ENDSCROLL,
// become Other.
SliderAction ToSliderAction(int code) {
    switch (code) {
    case SB_LINEUP: return SliderAction::LineUp;
    case SB_LINEDOWN: return SliderAction::LineDown;
    case SB_PAGEUP: return SliderAction::PageUp;
    case SB_PAGEDOWN: return SliderAction::PageDown;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return SliderAction::Thumb;
    case SB_TOP: return SliderAction::Top;
    case SB_BOTTOM: return SliderAction::Bottom;
    default: return SliderAction::Other;
    }
}

}  // namespace

void PixEd::Run(HINSTANCE instance_, HWND owner, const Image& picture) {
    instance = instance_;
    Start(picture);
    tileSurface = std::make_unique<DibSurface>();
    pickerSurface = std::make_unique<DibSurface>();
    // 0 matches neither depth, so RefreshSurface is sure to call ShowDepth and fill the colour
    // field before the first paint. The controls get their turn in StartWindow, once there is a
    // window.
    shownDepth = 0;
    RefreshSurface();
    DoModal(instance, owner, kTemplate);
    tileSurface.reset();
    pickerSurface.reset();
    hwnd = nullptr;
}

bool PixEd::InitDialog(HWND window) { return StartWindow(window, IDR_TILEEDMENU); }

namespace {

// Where the controls go, in client pixels: the canvas, the colour field and
// the preview are drawn at fixed pixel places, so the controls are placed in
// pixels around them whatever size the dialog font gives a dialog unit.
struct Placement {
    int id, x, y, w, h;
};
// Fields run id, x, y, width, height. Neighbours are spaced by hand: Mirror ends at 448 + 62 = 510
// and Flip starts at 515, ends at 577, with Rotate at 582, so widening one means moving the next.
constexpr Placement kPlacements[] = {
    {IDC_PIXED_COLORSBOX, 440, 2, 210, 242},
    {IDC_PIXED_BRIGHTNESS, 452, 20, 16, 128},
    {IDC_PIXED_ALPHA, 482, 20, 16, 128},
    {IDC_PIXED_BRIGHTNESSLABEL, 448, 154, 30, 14},
    {IDC_PIXED_ALPHALABEL, 478, 154, 30, 14},
    {IDC_PIXED_READOUT, 448, 174, 196, 30},
    {ID_PIXED_MIRROR, 448, 212, 62, 24},
    {ID_PIXED_FLIP, 515, 212, 62, 24},
    {ID_PIXED_ROTATE, 582, 212, 62, 24},
    {IDC_PIXED_PREVIOUS, 448, 252, 40, 24},
    {IDC_PIXED_FRAME, 492, 257, 108, 16},
    {IDC_PIXED_NEXT, 604, 252, 40, 24},
    {IDC_PIXED_PREVIEWBOX, 436, 318, 128, 124},
};

}  // namespace

bool PixEd::StartWindow(HWND window, int menuId) {
    // Set first, because AttachMenu and ShowDepth below work on hwnd.
    hwnd = window;
    for (const Placement& p : kPlacements) MoveWindow(GetDlgItem(window, p.id), p.x, p.y, p.w, p.h, FALSE);
    AttachMenu(menuId);
    // Both sliders start at 255 whatever the depth.
    for (int bar : {IDC_PIXED_BRIGHTNESS, IDC_PIXED_ALPHA}) {
        // With a page of 1 the highest position a scroll bar reaches is 255 - 1 + 1 = 255, the
        // full range; a larger page would cut off the top values.
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 255, 1, 255, 0};
        SetScrollInfo(GetDlgItem(window, bar), SB_CTL, &info, TRUE);
    }
    // At depth 4 this replaces the starting positions with the current brightness and alpha;
    // palette images keep the bars at 255, disabled.
    ShowDepth();
    return true;
}

void PixEd::AttachMenu(int id) {
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(id));
    if (menu) SetMenu(hwnd, menu);  // destroyed with the window
    DrawMenuBar(hwnd);
}

// Receives the commands DlgProc does not handle itself. DlgProc returns the result at once,
// without its Invalidate, so a command handled here must ask for its own repaint.
int PixEd::OnCommand(HWND, WPARAM) { return 0; }

void PixEd::Invalidate() {
    // No background erase: Redraw paints over the old picture, and erasing first would flicker.
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

int PixEd::DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Redraw(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE: EndDialog(window, 0); return 0;
    case WM_VSCROLL: OnScroll(wParam, lParam); return 0;
    // A move redraws only when it painted a pixel, which OnMouseMessage does itself; button
    // messages also invalidate the window, so other effects of a click show.
    case WM_MOUSEMOVE: OnMouseMessage(wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        OnMouseMessage(wParam, lParam);
        Invalidate();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PIXED_PREVIOUS: Previous(); break;
        case IDC_PIXED_NEXT: Next(); break;
        // Posted, so that leaving by command takes the same WM_CLOSE path as the window's close
        // box.
        case ID_PIXED_EXIT: PostMessageA(window, WM_CLOSE, 0, 0); break;
        // These edits can touch every pixel, so the surface is reloaded, which also recreates it
        // at the image's present size.
        case ID_PIXED_ROTATE: PixelEditor::Rotate(); RefreshSurface(); break;
        case ID_PIXED_FLIP: PixelEditor::Flip(); RefreshSurface(); break;
        case ID_PIXED_MIRROR: PixelEditor::Mirror(); RefreshSurface(); break;
        case ID_PIXED_CLEAR: PixelEditor::Clear(); RefreshSurface(); break;
        case ID_PIXED_NOISE:
            if (Noise(GetTickCount())) RefreshSurface();
            break;
        case ID_PIXED_UNDO:
            if (Undo()) RefreshSurface();
            break;
        case ID_PIXED_REDO:
            if (Redo()) RefreshSurface();
            break;
        default: return OnCommand(window, wParam);
        }
        Invalidate();
        return 0;
    default: return 0;
    }
}

void PixEd::OnMouseMessage(WPARAM wParam, LPARAM lParam) {
    // Client coordinates are signed: a drag may leave the window.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    // The MK_ flags give the buttons as they are after the event: on WM_LBUTTONUP the left one
    // already reads as up.
    MouseResult r = OnMouse(x, y, wParam & MK_LBUTTON, wParam & MK_RBUTTON, wParam & MK_SHIFT);
    if (r.painted && tileSurface) {
        const uint32_t c = image.GetPixel(r.col, r.row);
        // A palette index goes in as it is; a colour has red and blue exchanged, 0x80112233
        // becoming 0x80332211.
        tileSurface->SetPixel(r.col, r.row, Paletted() ? c : SurfaceColour(c));
        // Drawn at once, since WM_PAINT waits until the queue has no other input and a stroke
        // would lag behind the mouse.
        Redraw();
    }
}

void PixEd::OnScroll(WPARAM wParam, LPARAM lParam) {
    const int bar = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    const SliderAction action = ToSliderAction(LOWORD(wParam));
    // Windows fills the high word only for the thumb codes; for the others it carries no position.
    const int thumb = HIWORD(wParam);
    if (bar == IDC_PIXED_BRIGHTNESS) {
        // A scroll bar control does not keep a new position by itself: without ShowBrightness
        // storing it, the thumb would spring back.
        brightness = SliderStep(brightness, action, thumb);
        ShowBrightness();
    } else if (bar == IDC_PIXED_ALPHA) {
        alpha = SliderStep(alpha, action, thumb);
        ShowAlpha();
    } else {
        return;
    }
    Invalidate();
}

void PixEd::ShowSlider(int barId, int labelId, int value) {
    // Palette indices have no brightness or alpha.
    if (Paletted()) {
        SetDlgItemTextA(hwnd, labelId, "");
        return;
    }
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 255, 1, value, 0};
    SetScrollInfo(GetDlgItem(hwnd, barId), SB_CTL, &info, TRUE);
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    SetDlgItemTextA(hwnd, labelId, text);
    FillPicker();
}

void PixEd::ShowBrightness() { ShowSlider(IDC_PIXED_BRIGHTNESS, IDC_PIXED_BRIGHTNESSLABEL, brightness); }
void PixEd::ShowAlpha() { ShowSlider(IDC_PIXED_ALPHA, IDC_PIXED_ALPHALABEL, alpha); }

void PixEd::FillPicker() {
    if (pickerSurface) pickerSurface->LoadImage(Picker());
}

void PixEd::RefreshSurface() {
    if (tileSurface) tileSurface->LoadImage(image);
    // Reached after undo and redo too, so a change of depth there also switches the colour field
    // and sliders.
    if (image.bpp != shownDepth) ShowDepth();
}

void PixEd::ShowDepth() {
    // What the field shows is what a click on it picks: palette cells at
    // 1 byte per pixel, the gradient at 4.
    shownDepth = image.bpp;
    FillPicker();
    if (!hwnd) return;
    for (int bar : {IDC_PIXED_BRIGHTNESS, IDC_PIXED_ALPHA}) EnableWindow(GetDlgItem(hwnd, bar), !Paletted());
    ShowBrightness();
    ShowAlpha();
    SetDlgItemTextA(hwnd, IDC_PIXED_READOUT, Readout().c_str());
}

void PixEd::Redraw() {
    if (!hwnd) return;
    HDC dc = GetDC(hwnd);
    Redraw(dc);
    ReleaseDC(hwnd, dc);
}

void PixEd::Redraw(HDC dc) {
    const RECT field = ToRect(kPickerRect);
    if (pickerSurface && pickerSurface->dc)
        BitBlt(dc, field.left, field.top, kPickerSide, kPickerSide, pickerSurface->dc, 0, 0, SRCCOPY);
    if (Paletted()) {
        // A white marker over the left colour's cell.
        const int x = field.left + static_cast<int>(leftColour % 16) * 8 - 1;
        const int y = field.top + static_cast<int>(leftColour / 16) * 8 - 1;
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        // Cells are 8 pixels wide, 16 to a row. Colour 37 is column 5, row 2, giving x = left + 39
        // and y = top + 15; Rectangle leaves out its right and bottom edges, so the marker covers
        // 39 to 47, the cell plus one pixel to the left and above.
        Rectangle(dc, x, y, x + 9, y + 9);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    // Set only on a change: a new text repaints the label, not the editor.
    char shown[128] = "";
    const std::string readout = Readout();
    // A readout must stay under 128 characters: a longer one is cut here, never compares equal and
    // would be set again on every redraw.
    GetDlgItemTextA(hwnd, IDC_PIXED_READOUT, shown, sizeof shown);
    if (readout != shown) SetDlgItemTextA(hwnd, IDC_PIXED_READOUT, readout.c_str());
    if (!tileSurface || !tileSurface->dc) return;
    const RECT canvas = ToRect(kCanvasRect);
    // This mode repeats or drops pixels without blending, so enlarged pixels keep hard edges and
    // exact colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, canvas.left, canvas.top, kCanvasSide, kCanvasSide, tileSurface->dc, 0, 0, tileSurface->width,
               tileSurface->height, SRCCOPY);
    const PixRect preview = PreviewRect();
    BitBlt(dc, preview.left, preview.top, tileSurface->width, tileSurface->height, tileSurface->dc, 0, 0, SRCCOPY);
}

PixEdOwner::Reply PixEd::Ask(const char* text, const char* caption, bool withCancel) {
    // Anything but Yes or No counts as Cancel, including the 0 MessageBoxA returns when it fails.
    switch (MessageBoxA(hwnd, text, caption, withCancel ? MB_YESNOCANCEL : MB_YESNO)) {
    case IDYES: return Reply::Yes;
    case IDNO: return Reply::No;
    default: return Reply::Cancel;
    }
}
