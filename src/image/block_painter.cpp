/*
 * Composes a picture block by block in one reused 128 x 128 surface. Invalidate lists blocks, and
 * the paint methods start a pass and send each block through Paint, which calls the render
 * callback and then hands the surface to the sink. The callback draws with the primitives, which
 * clip to the surface and take coordinates relative to the block's corner. Since all blocks share
 * the surface, a block's pixels last only until the next one is composed.
 */
#include "image/block_painter.h"

#include <algorithm>
#include <cstring>

#include "image/image.h"


namespace {

// Coordinates reach the primitives from files (entity positions, parallax)
// and may sit anywhere in the 32-bit range: sums are clipped in 64 bits.
constexpr int kSize = BlockPainter::kBlockSize;

}  // namespace

// `own` is declared before `surface`, so the buffer exists when its pointer is taken here.
// Swapping the two members would break this.
BlockPainter::BlockPainter(BlockRenderFn render_, void* userData_, BlockSink* sink_)
    : render(render_), userData(userData_), sink(sink_), own(std::make_unique<uint32_t[]>(kBlockPixels)), surface(own.get()) {}

void BlockPainter::UseSurfaceMemory(uint32_t* memory) { surface = memory ? memory : own.get(); }

uint32_t BlockPainter::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
    return surface[y * kSize + x];
}

// Blocks are appended without a search for repeats. Pixels 130 to 260 list block columns 1 to (260
// + 128) / 128 = 3, although pixel 260 lies in column 2; rows work the same way.
void BlockPainter::Invalidate(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // (x1 + 128) in 64 bits: a rectangle ending near INT_MAX must not wrap.
    const int64_t bx0 = x0 / kSize, bx1 = (static_cast<int64_t>(x1) + kSize) / kSize;
    const int64_t by0 = y0 / kSize, by1 = (static_cast<int64_t>(y1) + kSize) / kSize;
    for (int64_t by = by0; by <= by1; ++by)
        for (int64_t bx = bx0; bx <= bx1; ++bx)
            dirty.push_back({static_cast<int>(bx), static_cast<int>(by)});
}

void BlockPainter::PaintBlock(int bx, int by) {
    ++pass;
    Paint(bx, by);
}

// Block (2, 1) covers client pixels 256 to 383 across and 128 to 255 down. The surface is not
// cleared here, so a callback that does not cover the whole block must call ClearBlock first, or
// pixels of the block painted before it remain.
void BlockPainter::Paint(int bx, int by) {
    const int left = bx * kSize, top = by * kSize;
    if (render) render(userData, BlockRect{left, top, left + kSize - 1, top + kSize - 1});
    if (sink) sink->ShowBlock(surface, left, top);
}

void BlockPainter::PaintDirty() {
    // The render callback may invalidate again; paint what was listed now.
    std::vector<BlockPos> list;
    // The swap leaves `dirty` empty, so blocks added by a callback wait for the next PaintDirty
    // and cannot disturb the loop below.
    list.swap(dirty);
    ++pass;
    for (const BlockPos& b : list) Paint(b.bx, b.by);
}

// Blocks that were already waiting are painted too, not just those of this rectangle.
void BlockPainter::InvalidateAndPaint(int x0, int y0, int x1, int y1) {
    Invalidate(x0, y0, x1, y1);
    PaintDirty();
}

void BlockPainter::PaintAll() {
    ++pass;
    if (sink) {
        int width = 0, height = 0;
        sink->GetClientSize(width, height);
        // The + 1 covers a partly filled last block: a width of 300 gives 3 columns. An exact
        // multiple such as 256 also gives 3, the last one beyond the client area.
        const int columns = std::max(width, 0) / kSize + 1;
        const int rows = std::max(height, 0) / kSize + 1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) Paint(x, y);
    }
    dirty.clear();
}

void BlockPainter::ClearBlock() { std::memset(surface, 0, sizeof(uint32_t) * kBlockPixels); }

void BlockPainter::DrawImage(const Image& image, int x, int y, bool keyed) {
    if (image.bpp != 4) return;
    DrawPixels(image.pixels.data(), image.width, image.height, x, y, keyed);
}

void BlockPainter::DrawPixels(const uint8_t* rgba, int width, int height, int x, int y, bool keyed) {
    if (!rgba || width < 1 || height < 1) return;
    // The box is cut to the surface in 64 bits. With x = -10 and width 16 the surface columns are
    // 0 to 5, and the source starts at picture column 0 - (-10) = 10.
    const int64_t cx0 = std::max<int64_t>(x, 0), cx1 = std::min<int64_t>(static_cast<int64_t>(x) + width, kSize);
    const int64_t cy0 = std::max<int64_t>(y, 0), cy1 = std::min<int64_t>(static_cast<int64_t>(y) + height, kSize);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const int n = static_cast<int>(cx1 - cx0);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int64_t row = cy0; row < cy1; ++row) {
        const uint8_t* src = rgba + static_cast<size_t>(row - y) * stride + static_cast<size_t>(cx0 - x) * 4;
        uint32_t* dst = surface + row * kSize + cx0;
        if (keyed) {
            for (int i = 0; i < n; ++i) {
                uint32_t p;
                // The source is a byte pointer with no promised alignment, so each pixel is copied
                // into `p` rather than read through a cast pointer.
                std::memcpy(&p, src + 4 * i, 4);
                // Alpha acts as a switch and not as a blend: 0 keeps the surface pixel, and any
                // other value replaces it completely.
                dst[i] = (p >> 24) ? SwapRedBlue(p) : dst[i];
            }
        } else {
            for (int i = 0; i < n; ++i) {
                uint32_t p;
                std::memcpy(&p, src + 4 * i, 4);
                dst[i] = SwapRedBlue(p);
            }
        }
    }
}

namespace {

// Copies n pixels; the common tile widths with a size known here, so the
// copy becomes a few vector moves instead of a call.
inline void CopyPixels(uint32_t* out, const uint32_t* in, int n) {
    switch (n) {
    case 8: std::memcpy(out, in, 8 * sizeof(uint32_t)); break;
    case 16: std::memcpy(out, in, 16 * sizeof(uint32_t)); break;
    case 32: std::memcpy(out, in, 32 * sizeof(uint32_t)); break;
    default:
        // The part of a tile row a keyed span covers: two copies of a fixed
        // size that overlap in the middle, cheaper than a call for a few
        // pixels (out and in never overlap each other).
        if (n >= 8 && n <= 16) {
            std::memcpy(out, in, 8 * sizeof(uint32_t));
            // For n = 11 the first copy writes pixels 0 to 7 and this one 3 to 10; pixels 3 to 7
            // get the same values twice.
            std::memcpy(out + n - 8, in + n - 8, 8 * sizeof(uint32_t));
        } else if (n >= 4 && n < 8) {
            std::memcpy(out, in, 4 * sizeof(uint32_t));
            std::memcpy(out + n - 4, in + n - 4, 4 * sizeof(uint32_t));
        } else if (n < 4) {
            for (int i = 0; i < n; ++i) out[i] = in[i];
        } else {
            std::memcpy(out, in, static_cast<size_t>(n) * sizeof(uint32_t));
        }
        break;
    }
}

// A picture W pixels wide drawn whole in width (no column clipped), rows of
// a compile-time size: the common case of a 16-pixel tile inside a block.
template <int W>
void DrawWholeRows(uint32_t* dst, const uint32_t* src, int64_t rows, const BlockPainter::RowSpan* spans) {
    for (int64_t r = 0; r < rows; ++r, dst += BlockPainter::kBlockSize, src += W) {
        if (!spans) {
            std::memcpy(dst, src, W * sizeof(uint32_t));
            continue;
        }
        // The span's bounds are used as they are, without clamping, so they must lie within 0 to
        // W. DrawSurfacePixels clamps them itself on its general path, but not before calling this
        // function.
        const BlockPainter::RowSpan& span = spans[r];
        if (span.begin >= span.end) continue;
        if (span.solid) {
            CopyPixels(dst + span.begin, src + span.begin, span.end - span.begin);
        } else {
            for (int i = span.begin; i < span.end; ++i) dst[i] = (src[i] >> 24) ? src[i] : dst[i];
        }
    }
}

}  // namespace

void BlockPainter::DrawSurfacePixels(const uint32_t* pixels, int width, int height, int x, int y,
                                     const RowSpan* spans) {
    if (!pixels || width < 1 || height < 1) return;
    const int64_t cx0 = std::max<int64_t>(x, 0), cx1 = std::min<int64_t>(static_cast<int64_t>(x) + width, kSize);
    const int64_t cy0 = std::max<int64_t>(y, 0), cy1 = std::min<int64_t>(static_cast<int64_t>(y) + height, kSize);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    // The clipped columns in picture coordinates; picture column u lands on
    // surface column cx0 + (u - u0).
    const int u0 = static_cast<int>(cx0 - x), u1 = static_cast<int>(cx1 - x);
    // The fast path needs all 16 columns visible, while rows may still be cut off. With y = -4 and
    // height 16, v0 is 4, and both the pixels and the spans skip their first 4 rows.
    if (width == 16 && u0 == 0 && u1 == 16) {
        const int64_t v0 = cy0 - y;
        DrawWholeRows<16>(surface + cy0 * kSize + cx0, pixels + v0 * 16, cy1 - cy0, spans ? spans + v0 : nullptr);
        return;
    }
    for (int64_t row = cy0; row < cy1; ++row) {
        const int v = static_cast<int>(row - y);
        const uint32_t* src = pixels + static_cast<size_t>(v) * static_cast<size_t>(width);
        uint32_t* dst = surface + row * kSize + cx0;
        int begin = u0, end = u1;
        bool solid = true;
        if (spans) {
            // The span is narrowed to the visible columns. At x = -4 with width 8, u0 is 4, so a
            // span of 2 to 7 becomes 4 to 7 and its 3 pixels land on surface columns 0 to 2.
            begin = std::max(begin, spans[v].begin);
            end = std::min(end, spans[v].end);
            solid = spans[v].solid;
        }
        if (begin >= end) continue;
        const uint32_t* in = src + begin;
        uint32_t* out = dst + (begin - u0);
        const int n = end - begin;
        if (solid) {
            CopyPixels(out, in, n);
        } else {
            for (int i = 0; i < n; ++i) out[i] = (in[i] >> 24) ? in[i] : out[i];
        }
    }
}

// The ends may come in either order, and the larger one is left out: 10 and 5 set pixels 5 to 9.
// Equal ends draw nothing.
void BlockPainter::HLine(int x0, int x1, int y, uint32_t colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < 0 || y >= kSize) return;
    if (x0 < 0) x0 = 0;
    if (x1 < 0 || x0 >= kSize) return;
    if (x1 >= kSize) x1 = kSize - 1;
    std::fill(surface + y * kSize + x0, surface + y * kSize + x1, colour);
}

void BlockPainter::VLine(int x, int y0, int y1, uint32_t colour) {
    if (y0 > y1) std::swap(y0, y1);
    if (x < 0 || x >= kSize) return;
    if (y0 < 0) y0 = 0;
    if (y1 < 0 || y0 >= kSize) return;
    if (y1 >= kSize) y1 = kSize - 1;
    for (int y = y0; y < y1; ++y) surface[y * kSize + x] = colour;
}

// Each edge is clipped separately, so a frame larger than the block shows just the parts that
// cross it. The bottom line stops before x1 and the right line before y1, which is why their
// shared corner is not set.
void BlockPainter::FrameRect(int x0, int y0, int x1, int y1, uint32_t colour) {
    HLine(x0, x1, y0, colour);
    HLine(x0, x1, y1, colour);
    VLine(x0, y0, y1, colour);
    VLine(x1, y0, y1, colour);
}

void BlockPainter::Hatch(int x_, int y_, int w_, int h_, uint32_t colour) {
    int64_t x = x_, y = y_, w = w_, h = h_;
    // Cutting off the left part must also shorten the box: x = -3 with w = 10 becomes x = 0 with w
    // = 7, so the right edge stays where it was.
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > kSize) w = kSize - x;
    if (y + h > kSize) h = kSize - y;
    if (w < 1 || h < 1) return;
    for (int64_t i = 0; i < h; ++i) {
        uint32_t* row = surface + (y + i) * kSize + x;
        // Even rows start at offset 1 and odd rows at 0, which gives 1, 3, 5 and then 0, 2, 4.
        for (int64_t j = (i & 1) ? 0 : 1; j < w; j += 2) row[j] = colour;
    }
}
