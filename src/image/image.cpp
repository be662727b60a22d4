/*
 * Holds a picture as palette indexes (1 byte per pixel) or as red, green, blue, alpha (4 bytes)
 * and edits, copies and converts it. Allocate sets the size, depth and zeroed buffer together, so
 * that the pixel offsets computed elsewhere match the buffer. Operations that change size or depth
 * build a second image and move it in at the end, which keeps the old picture intact if memory
 * runs out on the way. PNG output takes 4-byte pixels, so indexed images pass through Rgba first.
 */
#include "image/image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "image/png_io.h"

// The index is masked to 0 to 255, so the entry ends at palette byte 767 at most. A component of
// 63 becomes 252 and 64 wraps to 0. The result is opaque, with red in the lowest byte.
uint32_t ExpandPaletteEntry(const uint8_t* palette, int index) {
    const uint8_t* e = palette + 3 * (index & 0xFF);
    // Components are 6-bit; a stray larger byte wraps like the engine's shift.
    uint32_t r = (e[0] * 4u) & 0xFF, g = (e[1] * 4u) & 0xFF, b = (e[2] * 4u) & 0xFF;
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

namespace {

// Writing byte by byte, lowest first, keeps the order red, green, blue, alpha on any machine and
// needs no alignment. GetValue is the exact reverse.
void PutValue(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetValue(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool Image::SizeFits(int64_t w, int64_t h, uint32_t depth) {
    if (w < 0 || h < 0 || (depth != 1 && depth != 4)) return false;
    // Both sides are bounded before they are multiplied, since the product of two arbitrary 64-bit
    // values could overflow. An empty image counts as fitting.
    if (w > kMaxBytes || h > kMaxBytes) return false;
    if (w == 0 || h == 0) return true;
    return w * h <= kMaxBytes / depth;
}

// A size that does not fit gives a 0 x 0 image and no error, so callers that must report failure
// or keep the old picture test SizeFits beforehand. The palette is not touched.
void Image::Allocate(int w, int h, uint32_t depth) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (!SizeFits(w, h, depth)) w = h = 0;
    width = w;
    height = h;
    bpp = depth;
    // Never without a byte, so pixel pointers stay valid even for an empty
    // image.
    pixels.assign(std::max<size_t>(ByteCount(), 1), 0);
}

Image::Image() { Allocate(16, 16, 4); }

Image::Image(int w, int h, uint32_t depth) { Allocate(w, h, depth == 1 ? 1 : 4); }

// `src` must hold w * h * depth bytes, where any depth other than 1 counts as 4. If the size was
// refused, ByteCount is 0 and nothing is copied.
Image::Image(const uint8_t* src, int w, int h, uint32_t depth, const uint8_t* pal) {
    Allocate(w, h, depth == 1 ? 1 : 4);
    if (src && ByteCount()) memcpy(pixels.data(), src, ByteCount());
    if (pal) memcpy(palette, pal, sizeof palette);
}

// The source's size drops to 0 x 0 together with its buffer, so GetPixel and SetPixel on it find
// every position out of range.
Image::Image(Image&& other) noexcept
    : pixels(std::move(other.pixels)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      bpp(other.bpp) {
    memcpy(palette, other.palette, sizeof palette);
    other.pixels.clear();
}

// Swapping hands the old buffer to `other`, which releases it when destroyed, and needs no
// allocation. The palette is copied, so `other` keeps its own.
Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    std::swap(pixels, other.pixels);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(bpp, other.bpp);
    memcpy(palette, other.palette, sizeof palette);
    return *this;
}

void Image::SetData(const uint8_t* src, int w, int h, uint32_t depth, const uint8_t* pal) {
    if (depth != 1 && depth != 4) return;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (!SizeFits(w, h, depth)) return;
    // The copy is made before the current buffer is given up, so `src` may point into this image's
    // own pixels.
    Image fresh(src, w, h, depth, nullptr);
    // A given palette is taken over just for indexed data; otherwise the present one is kept.
    memcpy(fresh.palette, (depth == 1 && pal) ? pal : palette, sizeof palette);
    *this = std::move(fresh);
}

uint32_t Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t at = static_cast<size_t>(y) * width + x;
    return bpp == 1 ? pixels[at] : GetValue(pixels.data() + at * 4);
}

void Image::SetPixel(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t at = static_cast<size_t>(y) * width + x;
    if (bpp == 1) pixels[at] = static_cast<uint8_t>(value);
    else PutValue(pixels.data() + at * 4, value);
}

void Image::Fill(uint32_t value) {
    size_t count = static_cast<size_t>(width) * height;
    if (bpp == 1) {
        memset(pixels.data(), value & 0xFF, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) PutValue(pixels.data() + i * 4, value);
}

void Image::ConvertDepth(uint32_t newBpp) {
    if (newBpp == bpp || (newBpp != 1 && newBpp != 4)) return;
    Image fresh(width, height, newBpp);
    memcpy(fresh.palette, palette, sizeof palette);
    if (newBpp == 4) {
        size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < count; ++i) {
            uint8_t index = pixels[i];
            // Index 0 becomes a pixel with alpha 0, which keyed drawing skips, whatever colour the
            // palette holds for it. Other indexes become opaque.
            PutValue(fresh.pixels.data() + i * 4, index ? ExpandPaletteEntry(palette, index) : 0);
        }
    }
    *this = std::move(fresh);
}

// Exchanges columns and rows: the pixel at column 3, row 1 goes to column 1, row 3. The copy is
// needed because pixels still to be read are overwritten on the way.
void Image::Rotate() {
    Image copy(*this);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) SetPixel(r, c, copy.GetPixel(c, r));
}

void Image::Flip() {
    Image copy(*this);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(x, y, copy.GetPixel(x, height - 1 - y));
}

void Image::Mirror() {
    Image copy(*this);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(x, y, copy.GetPixel(width - 1 - x, y));
}

// Nothing is scaled. The top-left part common to both sizes is kept, and added columns and rows
// are 0.
void Image::Resize(int newWidth, int newHeight) {
    if (newWidth < 1 || newHeight < 1 || !SizeFits(newWidth, newHeight, bpp)) return;
    Image fresh(newWidth, newHeight, bpp);
    memcpy(fresh.palette, palette, sizeof palette);
    int rows = std::min(height, newHeight);
    size_t rowBytes = static_cast<size_t>(std::min(width, newWidth)) * bpp;
    for (int y = 0; y < rows; ++y)
        memcpy(fresh.pixels.data() + static_cast<size_t>(y) * newWidth * bpp,
               pixels.data() + static_cast<size_t>(y) * width * bpp, rowBytes);
    *this = std::move(fresh);
}

void Image::CopyTo(Image& target, int x, int y) const {
    if (target.bpp != bpp) return;
    if (&target == this) {
        // Overlapping rows would be read after being overwritten.
        Image copy(*this);
        copy.CopyTo(target, x, y);
        return;
    }
    // This comes before the clipping, so the target takes over the palette even when no pixel
    // lands inside it.
    if (bpp == 1) memcpy(target.palette, palette, sizeof palette);
    // Work in 64 bits: x + width may pass the int range.
    int64_t srcX = 0, srcY = 0, dstX = x, dstY = y;
    if (dstX < 0) { srcX = -dstX; dstX = 0; }
    if (dstY < 0) { srcY = -dstY; dstY = 0; }
    // For a 16-pixel-wide source at x = -4 in a target 10 wide, srcX is 4 and dstX is 0, so
    // min(12, 10) = 10 columns are copied.
    int64_t cols = std::min<int64_t>(width - srcX, target.width - dstX);
    int64_t rows = std::min<int64_t>(height - srcY, target.height - dstY);
    if (cols <= 0 || rows <= 0) return;
    for (int64_t r = 0; r < rows; ++r)
        memcpy(target.pixels.data() + ((dstY + r) * target.width + dstX) * bpp,
               pixels.data() + ((srcY + r) * width + srcX) * bpp, static_cast<size_t>(cols) * bpp);
}

bool Image::Equals(const Image& other) const {
    if (width != other.width || height != other.height || bpp != other.bpp) return false;
    // Palettes are compared for indexed images alone, since 4-byte pixels carry their own colours.
    if (bpp == 1 && memcmp(palette, other.palette, sizeof palette) != 0) return false;
    return ByteCount() == 0 || memcmp(pixels.data(), other.pixels.data(), ByteCount()) == 0;
}

bool Image::LoadPng(const char* name) {
    std::unique_ptr<PngPixels> png = ReadPng(name);
    if (!png || !SizeFits(png->width, png->height, 4)) return false;
    try {
        // The current palette is passed along so that it survives the load. A failed read or
        // allocation leaves the image as it was.
        Image fresh(png->pixels.data(), png->width, png->height, 4, palette);
        *this = std::move(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // a second copy of the pixels could not be had
    }
}

bool Image::SavePng(const char* name) const {
    if (bpp == 4) return WritePng(pixels.data(), width, height, name);
    std::vector<uint8_t> rgba = Rgba();
    return WritePng(rgba.data(), width, height, name);
}

bool Image::EncodePng(std::vector<uint8_t>& bytes) const {
    if (bpp == 4) return ::EncodePng(pixels.data(), width, height, bytes);
    std::vector<uint8_t> rgba = Rgba();
    return ::EncodePng(rgba.data(), width, height, bytes);
}

// Reads one byte per pixel as a palette index, so it is meant for depth 1, and both callers test
// that first. Unlike in ConvertDepth, index 0 comes out as its opaque palette colour.
std::vector<uint8_t> Image::Rgba() const {
    size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> rgba(std::max<size_t>(count * 4, 1));
    for (size_t i = 0; i < count; ++i) PutValue(rgba.data() + i * 4, ExpandPaletteEntry(palette, pixels[i]));
    return rgba;
}
