#pragma once
// Image: the editor's one in-memory picture. Either palette indices (bpp 1)
// with a 256-entry palette of 6-bit components, or colours (bpp 4) as the
// bytes red, green, blue, alpha. As one 32-bit value a colour pixel is the
// little-endian reading of its bytes (0xAABBGGRR).
//
// Sizes are bounded: a width or height below 0 counts as 0, and a size whose
// bytes would exceed kMaxBytes is refused (constructors give an empty image,
// SetData and Resize change nothing), so no size product can overflow.
#include <cstddef>
#include <cstdint>
#include <vector>

class Image {
public:
    // 1 GiB: far beyond any tile, frame or sheet, and every byte count
    // below it fits a signed 32-bit int.
    static constexpr int64_t kMaxBytes = int64_t(1) << 30;

    // width * height * bpp bytes, rows top to bottom; at least one byte, so
    // that data() stays valid even for an empty image (only a moved-from
    // image has none).
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bpp = 4;           // 1 or 4, nothing else
    uint8_t palette[768] = {};  // 256 x (r, g, b), each 0..63

    // 16 x 16 at 4 bytes per pixel, all 0.
    Image();
    // All bytes 0, palette 0. A depth other than 1 is taken as 4.
    Image(int width, int height, uint32_t bpp);
    // Copies width * height * bpp bytes of pixels and all 768 palette bytes.
    Image(const uint8_t* pixels, int width, int height, uint32_t bpp, const uint8_t* palette);
    Image(const Image& other) = default;
    // The moved-from image is left 0 x 0.
    Image(Image&& other) noexcept;
    Image& operator=(const Image& other) = default;
    Image& operator=(Image&& other) noexcept;

    // Whether an image of this size and depth stays within kMaxBytes
    // (negative sides are refused here).
    static bool SizeFits(int64_t width, int64_t height, uint32_t bpp);
    size_t ByteCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * bpp; }

    // New size and depth with the given pixels copied in. The palette is
    // copied only at depth 1 when one is given. A depth other than 1 or 4,
    // or a size beyond the bound, changes nothing.
    void SetData(const uint8_t* pixels, int width, int height, uint32_t bpp, const uint8_t* palette = nullptr);

    // The pixel (index at depth 1); 0 outside the image.
    uint32_t GetPixel(int x, int y) const;
    // Stores value (its low byte at depth 1); ignored outside the image.
    void SetPixel(int x, int y, uint32_t value);
    void Fill(uint32_t value);

    // 4 -> 1: every pixel becomes index 0 (colours are not matched).
    // 1 -> 4: index 0 becomes transparent black, others their palette colour.
    // Other depths: nothing. The palette stays.
    void ConvertDepth(uint32_t newBpp);

    // Transpose: pixel (x, y) goes to (y, x). On a non-square image writes
    // that fall outside are dropped and the rest keeps its old value.
    void Rotate();
    void Flip();    // top and bottom exchanged
    void Mirror();  // left and right exchanged

    // New canvas size keeping the top-left corner; the uncovered part is 0.
    // A side below 1 changes nothing.
    void Resize(int newWidth, int newHeight);

    // Pastes this image into target with its top-left corner at (x, y),
    // clipped to the target. Different depths: nothing. At depth 1 the
    // target takes this image's palette even when nothing is copied.
    void CopyTo(Image& target, int x, int y) const;

    bool Equals(const Image& other) const;

    // Replaces the image with the PNG's pixels at depth 4 (palette kept).
    // On failure the image is unchanged and the result is false.
    bool LoadPng(const char* name);
    // Writes an RGBA PNG; at depth 1 every index, 0 included, is written as
    // its opaque palette colour. False when the file could not be written.
    bool SavePng(const char* name) const;
    // The bytes SavePng writes, in `bytes`. False when the image is empty or
    // too large to encode.
    bool EncodePng(std::vector<uint8_t>& bytes) const;

private:
    void Allocate(int w, int h, uint32_t depth);
    // The pixels at depth 1 as RGBA through the palette.
    std::vector<uint8_t> Rgba() const;
};

// The palette expansion rule: entry (r, g, b) becomes red 4r, green 4g,
// blue 4b, alpha 255, as one 0xAABBGGRR value.
uint32_t ExpandPaletteEntry(const uint8_t* palette, int index);
