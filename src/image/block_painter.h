#pragma once
// BlockPainter: paints a window's picture one 128 x 128 block at a time
// through a single block surface, so memory stays constant whatever the size
// of the window or the map, and a local change recomposes only the blocks it
// touches.
//
// This is the platform-free part: the block surface (pixels in the screen's
// layout, 0xXXRRGGBB, rows top to bottom), the dirty list and the drawing
// primitives used by render callbacks. Where a finished block goes is up to a
// BlockSink: the Win32 painter copies it into its window, the command-line
// renderer into a PNG band, tests into memory.
#include <cstdint>
#include <memory>
#include <vector>

class Image;

// A block of the client area in client pixels: right = left + 127 and
// bottom = top + 127.
struct BlockRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Composes the block `rect` into the painter's block surface; surface pixel
// (0, 0) shows client pixel (rect.left, rect.top).
using BlockRenderFn = void (*)(void* userData, const BlockRect& rect);

// Receives finished blocks.
class BlockSink {
public:
    // The block surface (128 x 128 pixels) holds the picture of the block
    // whose top-left corner is client pixel (x, y).
    virtual void ShowBlock(const uint32_t* pixels, int x, int y) = 0;
    // The client area PaintAll covers.
    virtual void GetClientSize(int& width, int& height) = 0;

protected:
    ~BlockSink() = default;
};

class BlockPainter {
public:
    static constexpr int kBlockSize = 128;
    static constexpr int kBlockPixels = kBlockSize * kBlockSize;

    struct BlockPos {
        int bx = 0;
        int by = 0;
        bool operator==(const BlockPos&) const = default;
    };

    BlockPainter(BlockRenderFn render, void* userData, BlockSink* sink = nullptr);
    BlockPainter(const BlockPainter&) = delete;
    BlockPainter& operator=(const BlockPainter&) = delete;

    BlockRenderFn render;
    void* userData;
    BlockSink* sink;
    // Blocks waiting to be painted, in block units; may hold repeats.
    std::vector<BlockPos> dirty;
    // Counts paint passes (PaintAll, PaintDirty, PaintBlock). The blocks of
    // one pass show one state of the document, so a render callback may
    // reuse work between them, never across passes.
    unsigned pass = 0;

    // Lets the primitives draw straight into memory the sink shows (a DIB
    // section's bits, 128 x 128 x 4 bytes). nullptr returns to the painter's
    // own buffer. The memory must outlive its use by this painter.
    void UseSurfaceMemory(uint32_t* memory);
    uint32_t* Pixels() { return surface; }
    const uint32_t* Pixels() const { return surface; }
    // The surface pixel at (x, y); 0 outside the block.
    uint32_t Pixel(int x, int y) const;

    // Adds the blocks covering the client rectangle, plus one block column
    // and one block row beyond it.
    void Invalidate(int x0, int y0, int x1, int y1);
    // Composes and shows every dirty block in list order, then empties the list.
    void PaintDirty();
    void InvalidateAndPaint(int x0, int y0, int x1, int y1);
    // Composes and shows every block of the sink's client area (none without
    // a sink), then empties the dirty list.
    void PaintAll();
    // Composes block (bx, by) and shows it.
    void PaintBlock(int bx, int by);

    // Primitives for render callbacks; all clip to the block, colours are
    // surface values (0xXXRRGGBB).
    void ClearBlock();
    // Draws a 4-byte-per-pixel image with red and blue exchanged; keyed skips
    // pixels whose alpha is 0. Other depths draw nothing.
    void DrawImage(const Image& image, int x, int y, bool keyed);
    // The same from raw pixels in the image layout (red, green, blue, alpha).
    void DrawPixels(const uint8_t* rgba, int width, int height, int x, int y, bool keyed);
    // Which pixels of one row of a surface-layout picture are drawn: those
    // from `begin` to `end` - 1, and of them, unless `solid`, only those
    // whose top byte (alpha) is not 0.
    struct RowSpan {
        int begin = 0;
        int end = 0;
        bool solid = true;
    };
    // Draws pixels already in the surface's layout (0xAARRGGBB), every one,
    // or with `spans` (one per row) only the spans' pixels. Pictures drawn
    // over and over (tiles) are converted once and their spans found once,
    // so a drawn row is mostly one copy.
    void DrawSurfacePixels(const uint32_t* pixels, int width, int height, int x, int y, const RowSpan* spans);
    // Pixels x0 .. x1 - 1 of row y (the end pixel is never set).
    void HLine(int x0, int x1, int y, uint32_t colour);
    // Pixels y0 .. y1 - 1 of column x.
    void VLine(int x, int y0, int y1, uint32_t colour);
    // Outline; the corner (x1, y1) stays unset.
    void FrameRect(int x0, int y0, int x1, int y1, uint32_t colour);
    // Checkerboard over the clipped box: pixels whose offsets from the
    // clipped top-left corner add up to an odd number.
    void Hatch(int x, int y, int w, int h, uint32_t colour);

private:
    // Composes block (bx, by) and shows it, within the current pass.
    void Paint(int bx, int by);
    std::unique_ptr<uint32_t[]> own;
    uint32_t* surface;
};

// An image-layout pixel (bytes red, green, blue, alpha) as a surface value.
inline uint32_t SwapRedBlue(uint32_t p) {
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}
