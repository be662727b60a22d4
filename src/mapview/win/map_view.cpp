#include "mapview/win/map_view.h"

#include <algorithm>

namespace {

void RegisterViewClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    if (GetClassInfoA(instance, MapView::kClassName, &wc)) return;  // one view per run; tests make more
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MapView::StaticWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the blocks cover everything; never erased
    wc.lpszClassName = MapView::kClassName;
    RegisterClassA(&wc);
}

}  // namespace

MapView::MapView(HWND parent, HINSTANCE instance_, MapViewOwner& owner_, Map& map_, Vsp& vsp_)
    : MapViewLogic(owner_, map_, vsp_), instance(instance_) {
    RegisterViewClass(instance);
    window = CreateWindowExA(0, kClassName, kClassName, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 100,
                             100, parent, nullptr, instance, nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The renderer's blocks with the dragged rectangle's outline on top.
    painter = std::make_unique<WindowBlockPainter>(window, MapViewLogic::RenderCallback, static_cast<MapViewLogic*>(this));
    renderer.painter = painter.get();
    state.layerVisible.assign(10, false);
}

MapView::~MapView() {
    renderer.painter = nullptr;
    painter.reset();
    if (window) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

void MapView::SetRect(const RECT& rect) {
    placed = rect;
    if (window) MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ScrollTo(state.scrollX, state.scrollY);
}

void MapView::ScrollTo(int x, int y) {
    // The limits depend on the client area, and showing or hiding a scroll
    // bar changes it: a few rounds until it stays.
    for (int round = 0; round < 3; ++round) {
        RECT client{};
        if (window) GetClientRect(window, &client);
        // The page and the pointer are in map pixels at every zoom.
        const int zoom = std::max(state.zoom, 1);
        const int width = (client.right - client.left) / zoom, height = (client.bottom - client.top) / zoom;
        if (round > 0 && width == clientWidth && height == clientHeight) break;
        clientWidth = width;
        clientHeight = height;
        SetScroll(x, y);
        if (!window) return;

        // Pixels 0 to the map's last one, a page of what the view shows:
        // the thumb then reaches exactly MaxScrollX and MaxScrollY.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(MapPixelHeight() - 1, 0);
        si.nPage = static_cast<UINT>(clientHeight);
        si.nPos = state.scrollY;
        SetScrollInfo(window, SB_VERT, &si, TRUE);
        si.nMax = std::max(MapPixelWidth() - 1, 0);
        si.nPage = static_cast<UINT>(clientWidth);
        si.nPos = state.scrollX;
        SetScrollInfo(window, SB_HORZ, &si, TRUE);
    }
    if (window) PostMessageA(window, WM_PAINT, 0, 0);
}

void MapView::Paint() { PaintAll(); }

bool MapView::OnScroll(bool horizontal, WPARAM wParam) {
    ScrollRequest request;
    int thumb = 0;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: request = ScrollRequest::LineBack; break;  // = SB_LINEUP
    case SB_LINERIGHT: request = ScrollRequest::LineForward; break;
    case SB_PAGELEFT: request = ScrollRequest::PageBack; break;
    case SB_PAGERIGHT: request = ScrollRequest::PageForward; break;
    case SB_LEFT: request = ScrollRequest::Start; break;
    case SB_RIGHT: request = ScrollRequest::End; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message carries only 16 bits of the position; a map wider
        // than 65535 pixels needs the scroll bar's own 32-bit value.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(window, horizontal ? SB_HORZ : SB_VERT, &si);
        request = ScrollRequest::Thumb;
        thumb = si.nTrackPos;
        break;
    }
    default:
        return false;
    }
    const int to = ScrollTarget(request, horizontal, thumb);
    if (horizontal) ScrollTo(to, state.scrollY);
    else ScrollTo(state.scrollX, to);
    return true;
}

LRESULT MapView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Pointer coordinates as the message packs them, unsigned 16 bits each,
    // in map pixels of the view.
    const int zoom = std::max(state.zoom, 1);
    const int x = LOWORD(lParam) / zoom, y = HIWORD(lParam) / zoom;
    const unsigned buttons = static_cast<unsigned>(wParam);
    // While a modal window of the editor disables the main window, the view
    // takes no clicks or strokes (posted ones would edit the map under that
    // window's feet); a release still ends a stroke.
    const bool modalOpen = !IsWindowEnabled(GetAncestor(window, GA_ROOT));
    if (modalOpen && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                      message == WM_MBUTTONDOWN))
        return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        PaintAll();
        EndPaint(window, &ps);
        break;
    }
    case WM_MOUSEWHEEL:
        // Repaint, then let the default processing hand the wheel to the
        // main window, which makes the step.
        PaintAll();
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (OnScroll(message == WM_HSCROLL, wParam)) return 0;
        break;
    case WM_MOUSEMOVE:
        OnPointer(x, y, buttons);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        OnButton(POINTER_LEFT, message == WM_LBUTTONDOWN);
        OnPointer(x, y, buttons);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        OnButton(POINTER_RIGHT, message == WM_RBUTTONDOWN);
        OnPointer(x, y, buttons);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        OnButton(POINTER_MIDDLE, message == WM_MBUTTONDOWN);
        OnPointer(x, y, buttons);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK MapView::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || message == WM_QUIT) {
        // Closing the view ends the editor, as closing the main window does.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
    }
    auto* view = reinterpret_cast<MapView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (view) return view->HandleMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
