#pragma once
// PNG files through libpng, every byte read through the editor's File (so
// file-name handling is the same as for every other file).
//
// The reader accepts 8-bit RGBA, RGB, grey with alpha, grey (alpha from a
// tRNS grey sample) and palette images (alpha from tRNS), 4-bit and 1-bit
// palette images (always opaque) and 4-bit and 1-bit grey images (expanded
// to grey levels, opaque). Everything else (16-bit samples, 2-bit images) is
// refused. The writer always writes 8-bit RGBA, non-interlaced.
#include <cstddef>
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
// As ReadPng, from a whole PNG file held in memory.
std::unique_ptr<PngPixels> ReadPngBytes(const uint8_t* bytes, size_t size);

// Receives a PNG's pixels a band of rows at a time, top to bottom: rows
// y .. y + count - 1 of a width x height picture, RGBA, each row width * 4
// bytes, one after the other. The pixels are valid during the call only.
// False stops the reading.
using PngBandFn = bool (*)(void* user, int width, int height, int y, int count, const uint8_t* rgba);

// Reads the file as ReadPng does but hands its pixels over in bands of
// `bandRows` rows (the last may be shorter; at least 1), so that a caller
// that cuts the picture up never holds all of it. False when ReadPng would
// refuse the file or the receiver stopped. A file damaged past its header
// may have handed over some bands before it is refused: a receiver that
// must not act on a refused file keeps what it gets until the call returns
// true.
bool ReadPngBands(const char* name, int bandRows, PngBandFn band, void* user);

// Writes width x height RGBA pixels. False when the size is empty or too
// large, or when encoding or writing failed; an existing file of that name
// is then left as it was.
bool WritePng(const uint8_t* rgba, int width, int height, const char* name);
bool WritePng(const PngPixels& record, const char* name);
// The bytes WritePng would write, in `bytes`. False (and `bytes` empty) on
// an empty or too large size or a failed encoding.
bool EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& bytes);
