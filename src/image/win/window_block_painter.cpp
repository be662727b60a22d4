/*
 * Lets the block painter compose straight into a DIB section and, as its own sink, blits each
 * finished block to the window.
 */
#include "image/win/window_block_painter.h"

WindowBlockPainter::WindowBlockPainter(HWND window_, BlockRenderFn render_, void* userData_)
    : BlockPainter(render_, userData_), window(window_) {
    sink = this;
    if (surface.Create(kBlockSize, kBlockSize, 4)) UseSurfaceMemory(reinterpret_cast<uint32_t*>(surface.bits));
}

WindowBlockPainter::~WindowBlockPainter() {
    // The base class outlives the surface, so it must drop the DIB pointer before Release.
    UseSurfaceMemory(nullptr);
    surface.Release();
}

// The pixel argument is ignored because the DIB already holds the block.
void WindowBlockPainter::ShowBlock(const uint32_t*, int x, int y) {
    if (!surface.bits || !window) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    BitBlt(dc, x, y, kBlockSize, kBlockSize, surface.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void WindowBlockPainter::GetClientSize(int& width, int& height) {
    RECT r{};
    if (!window || !GetClientRect(window, &r)) {
        width = height = 0;
        return;
    }
    width = r.right - r.left;
    height = r.bottom - r.top;
}
