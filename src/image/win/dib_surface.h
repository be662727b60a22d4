#pragma once
// DibSurface: a top-down device-independent bitmap whose pixel memory the
// program writes directly, selected into a memory device context from which
// window code copies it to the screen. At 4 bytes per pixel each pixel is
// blue, green, red and an undisplayed byte (0xXXRRGGBB); at 1 byte per pixel
// an index into the bitmap's colour table, rows at a stride rounded up to
// 4 bytes.
//
// When the bitmap cannot be created the surface stays empty: bits is null,
// width and height are 0, and every write is ignored.
#include <windows.h>

#include <cstdint>

class Image;

class DibSurface {
public:
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    HDC dc = nullptr;
    uint8_t palette[768] = {};
    int width = 0;
    int height = 0;
    int bpp = 4;

    DibSurface() = default;
    // Null handles, then Create.
    DibSurface(int width, int height, int bpp, const uint8_t* palette = nullptr);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // (Re)creates the bitmap; all pixels 0. A depth other than 1 is taken as
    // 4. Returns false (surface empty) when it cannot be made.
    bool Create(int width, int height, int bpp, const uint8_t* palette = nullptr);
    // Colour table of a 1-byte surface from 256 x (r, g, b) 6-bit entries.
    void SetPalette(const uint8_t* palette);
    // The image's size, depth and pixels (palette at depth 1), with red and
    // blue exchanged at depth 4.
    bool LoadImage(const Image& image);
    bool LoadPixels(const uint8_t* pixels, int width, int height, int bpp, const uint8_t* palette = nullptr);
    // One pixel: depth 1 the low byte of value, depth 4 the value unchanged
    // (a surface-layout value). Nothing outside the surface.
    void SetPixel(int x, int y, uint32_t value);
    // Bytes per row of the bitmap.
    int Stride() const { return bpp == 1 ? (width + 3) & ~3 : width * 4; }
    // Deletes the device context and the bitmap.
    void Release();

private:
    HGDIOBJ oldBitmap = nullptr;
};
