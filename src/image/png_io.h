#pragma once
// PNG files through libpng, every byte read through the editor's File (so
// file-name handling is the same as for every other file).
//
// The reader accepts 8-bit RGBA, RGB, grey with alpha, grey (alpha from a
// tRNS grey sample) and palette images (alpha from tRNS), 4-bit and 1-bit
// palette images (always opaque) and 4-bit and 1-bit grey images (expanded
// to grey levels, opaque). Everything else (16-bit samples, 2-bit images) is
// refused. The writer always writes 8-bit RGBA, non-interlaced.
#include <cstdint>
#include <memory>
#include <vector>

struct PngPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4: red, green, blue, alpha
};

// The file's pixels as RGBA, or null when it cannot be opened, is not a PNG,
// is damaged or truncated, is of an unsupported kind, or is larger than an
// Image may be (Image::kMaxBytes) or than its data could hold.
std::unique_ptr<PngPixels> ReadPng(const char* name);

// Writes width x height RGBA pixels. False when the size is empty or too
// large, or when encoding or writing failed; an existing file of that name
// is then left as it was.
bool WritePng(const uint8_t* rgba, int width, int height, const char* name);
bool WritePng(const PngPixels& record, const char* name);
