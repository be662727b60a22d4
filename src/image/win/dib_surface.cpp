/*
 * Keeps a DIB section selected into a memory device context, so that bytes stored through `bits`
 * are what a blit from `dc` copies. LoadImage passes through LoadPixels to Create, which releases
 * the old bitmap and context before making new ones; handles and pixel pointers taken earlier are
 * therefore stale after any load. SetPalette needs the bitmap already selected to reach its colour
 * table.
 */
#include "image/win/dib_surface.h"

#include <cstring>

#include "image/block_painter.h"
#include "image/image.h"

DibSurface::DibSurface(int width_, int height_, int bpp_, const uint8_t* palette_) {
    Create(width_, height_, bpp_, palette_);
}

DibSurface::~DibSurface() { Release(); }

void DibSurface::Release() {
    if (dc) {
        // GDI does not delete a bitmap while it is selected into a device context, so the
        // context's first bitmap goes back in before both are deleted.
        if (oldBitmap) SelectObject(dc, oldBitmap);
        DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
    oldBitmap = nullptr;
    bits = nullptr;
    width = height = 0;
}

bool DibSurface::Create(int width_, int height_, int bpp_, const uint8_t* palette_) {
    Release();
    const int depth = bpp_ == 1 ? 1 : 4;
    bpp = depth;
    // A bitmap of more than 1 GiB is no display surface; refusing it also
    // keeps every row and size product inside 32 bits.
    if (width_ < 1 || height_ < 1 || !Image::SizeFits(width_, height_, 4)) return false;

    dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    // BITMAPINFO itself declares a single colour entry; this layout gives CreateDIBSection the 256
    // it reads at 8 bits. Zeroed, they are all black until SetPalette.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width_;
    info.header.biHeight = -height_;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(depth * 8);
    info.header.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap || !memory) {
        Release();
        return false;
    }
    bits = static_cast<uint8_t*>(memory);
    oldBitmap = SelectObject(dc, bitmap);
    width = width_;
    height = height_;
    // Stride() works from bpp and width, so both are set by now: 5 pixels at depth 1 take (5 + 3)
    // & ~3 = 8 bytes a row.
    std::memset(bits, 0, static_cast<size_t>(Stride()) * height);
    if (palette_) SetPalette(palette_);
    return true;
}

void DibSurface::SetPalette(const uint8_t* palette_) {
    if (!palette_) return;
    std::memcpy(palette, palette_, sizeof palette);
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i) {
        // 6-bit levels scale to 0..252 (63 * 4); an entry of 64 or more would wrap in the cast, 64
        // becoming 0.
        table[i].rgbRed = static_cast<BYTE>(palette[i * 3] * 4);
        table[i].rgbGreen = static_cast<BYTE>(palette[i * 3 + 1] * 4);
        table[i].rgbBlue = static_cast<BYTE>(palette[i * 3 + 2] * 4);
        table[i].rgbReserved = 0;
    }
    if (dc) SetDIBColorTable(dc, 0, 256, table);
}

bool DibSurface::LoadImage(const Image& image) {
    return LoadPixels(image.pixels.data(), image.width, image.height, static_cast<int>(image.bpp),
                      image.bpp == 1 ? image.palette : nullptr);
}

// Null pixels or another depth are refused before Create, so the old contents stay; a failing
// Create leaves the surface empty.
bool DibSurface::LoadPixels(const uint8_t* pixels, int width_, int height_, int bpp_, const uint8_t* palette_) {
    if (!pixels || (bpp_ != 1 && bpp_ != 4)) return false;
    if (!Create(width_, height_, bpp_, bpp_ == 1 ? palette_ : nullptr)) return false;
    const int stride = Stride();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits + static_cast<size_t>(y) * stride;
        if (bpp == 1) {
            // Source rows are packed while surface rows are padded, hence a copy per row.
            std::memcpy(row, pixels + static_cast<size_t>(y) * width, width);
        } else {
            const uint8_t* src = pixels + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                uint32_t p;
                std::memcpy(&p, src + 4 * x, 4);
                p = SwapRedBlue(p);
                std::memcpy(row + 4 * x, &p, 4);
            }
        }
    }
    return true;
}

void DibSurface::SetPixel(int x, int y, uint32_t value) {
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* row = bits + static_cast<size_t>(y) * Stride();
    if (bpp == 1)
        row[x] = static_cast<uint8_t>(value);
    else
        std::memcpy(row + 4 * x, &value, 4);
}
