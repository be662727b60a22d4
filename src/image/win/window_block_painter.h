#pragma once
// The Win32 side of BlockPainter: the block surface is a 128 x 128 DIB
// section, the primitives draw straight into its memory, and each finished
// block is copied to its place in the window with BitBlt.
#include <windows.h>

#include "image/block_painter.h"
#include "image/win/dib_surface.h"

class WindowBlockPainter : public BlockPainter, private BlockSink {
public:
    // The DIB section is made here; if it cannot be, blocks are still
    // composed (in the painter's own memory) but nothing reaches the window.
    WindowBlockPainter(HWND window, BlockRenderFn render, void* userData);
    ~WindowBlockPainter();

    HWND window;
    DibSurface surface;

private:
    void ShowBlock(const uint32_t* pixels, int x, int y) override;
    void GetClientSize(int& width, int& height) override;
};
