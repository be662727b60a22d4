#include "image/png_io.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/file.h"
#include "image/image.h"

// libpng reports errors by longjmp. The functions that call setjmp below
// create no objects with destructors after it, and the callbacks raise
// errors only outside any such object's lifetime.

namespace {

// Signature (8) + IHDR chunk length and type (8) + IHDR data (13).
constexpr int kSignatureBytes = 8;
constexpr int kHeaderBytes = 29;
// Deflate never expands data by more than this factor on decompression.
constexpr int64_t kMaxInflateRatio = 1032;

// The bytes after the header come from a File, or from memory when
// `file` is null.
struct PngSource {
    File* file;
    uint8_t head[kHeaderBytes];
    size_t headPos;  // bytes of head already handed to libpng
    const uint8_t* bytes = nullptr;
    size_t size = 0, pos = 0;
};

struct PngHeader {
    uint32_t width, height;
    int depth, colourType, interlace;
};

uint32_t BigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

void ReadCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // The header was read ahead to check the size; hand it over first.
    size_t fromHead = std::min(length, sizeof src->head - src->headPos);
    memcpy(data, src->head + src->headPos, fromHead);
    src->headPos += fromHead;
    data += fromHead;
    length -= fromHead;
    if (!src->file) {
        if (length > src->size - src->pos) png_error(png, "unexpected end of data");
        memcpy(data, src->bytes + src->pos, length);
        src->pos += length;
        return;
    }
    while (length > 0) {
        int n = static_cast<int>(std::min<png_size_t>(length, 1 << 30));
        src->file->Read(data, n);
        if (src->file->AtEnd() || !src->file->Good()) png_error(png, "unexpected end of file");
        data += n;
        length -= static_cast<png_size_t>(n);
    }
}

bool Supported(const PngHeader& h) {
    switch (h.colourType) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return h.depth == 8;
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_GRAY:
        return h.depth == 8 || h.depth == 4 || h.depth == 1;
    default:
        return false;
    }
}

int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

// Checks what libpng would allocate before it is asked to: the RGBA result
// must fit an Image, and the image data must be small enough for the rest
// of the file to hold it compressed.
bool SizeAcceptable(const PngHeader& h, int64_t bytesLeft) {
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu) return false;
    if (!Image::SizeFits(h.width, h.height, 4)) return false;
    int64_t rowBytes = (static_cast<int64_t>(h.width) * Channels(h.colourType) * h.depth + 7) / 8;
    int64_t raw = (rowBytes + 1) * h.height;  // one filter byte per row
    return raw <= bytesLeft * kMaxInflateRatio + 4096;
}

// One sample of a packed row of `depth` bits (1, 4 or 8), high bits first.
int Sample(png_const_bytep row, uint32_t x, int depth) {
    if (depth == 8) return row[x];
    if (depth == 4) return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
    return (row[x / 8] >> (7 - (x & 7))) & 1;
}

// Turns rows as the file stores them into RGBA.
struct RowConverter {
    PngHeader h;
    png_colorp plte = nullptr;
    int plteCount = 0;
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;

    RowConverter(png_structp png, png_infop info, const PngHeader& header) : h(header) {
        if (!png_get_PLTE(png, info, &plte, &plteCount)) plte = nullptr, plteCount = 0;
        if (!png_get_tRNS(png, info, &trans, &transCount, &transColour)) {
            trans = nullptr;
            transCount = 0;
            transColour = nullptr;
        }
    }

    void Convert(png_const_bytep row, uint8_t* o) const {
        if (h.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
            memcpy(o, row, static_cast<size_t>(h.width) * 4);
            return;
        }
        const int channels = Channels(h.colourType);
        for (uint32_t x = 0; x < h.width; ++x, o += 4) {
            const png_const_bytep p = row + static_cast<size_t>(x) * channels;
            switch (h.colourType) {
            case PNG_COLOR_TYPE_RGB:
                o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = 255;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                o[0] = o[1] = o[2] = p[0], o[3] = p[1];
                break;
            case PNG_COLOR_TYPE_PALETTE: {
                int index = Sample(row, x, h.depth);
                // An index past the palette reads as opaque black.
                if (plte && index < plteCount) {
                    o[0] = plte[index].red, o[1] = plte[index].green, o[2] = plte[index].blue;
                } else {
                    o[0] = o[1] = o[2] = 0;
                }
                o[3] = (h.depth == 8 && trans && index < transCount) ? trans[index] : 255;
                break;
            }
            default: {  // grey
                int level = Sample(row, x, h.depth);
                bool clear = h.depth == 8 && transColour && level == transColour->gray;
                if (h.depth == 4) level *= 17;
                if (h.depth == 1) level *= 255;
                o[0] = o[1] = o[2] = static_cast<uint8_t>(level);
                o[3] = clear ? 0 : 255;
                break;
            }
            }
        }
    }
};

// Where decoded rows go: bands of `rows` rows in `pixels`, each handed to
// `fn` when full (or at the last row).
struct BandTarget {
    PngBandFn fn;
    void* user;
    int rows;
    uint8_t* pixels;
};

// Decodes the image row by row. `raw` holds one stored row, or the whole
// stored image when it is interlaced (its passes fill the rows in turn).
bool Decode(png_structp png, png_infop info, PngSource* src, const PngHeader* h, size_t rawRowBytes, uint8_t* raw,
            BandTarget* target) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, ReadCallback);
    png_set_sig_bytes(png, kSignatureBytes);
    png_read_info(png, info);
    const bool interlaced = h->interlace != PNG_INTERLACE_NONE;
    if (png_get_image_width(png, info) != h->width || png_get_image_height(png, info) != h->height ||
        png_get_bit_depth(png, info) != h->depth || png_get_color_type(png, info) != h->colourType ||
        png_get_interlace_type(png, info) != h->interlace)
        return false;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rawRowBytes) return false;
    if (interlaced)
        for (int pass = 0; pass < passes; ++pass)
            for (uint32_t y = 0; y < h->height; ++y) png_read_row(png, raw + y * rawRowBytes, nullptr);

    const RowConverter convert(png, info, *h);
    const size_t outRowBytes = static_cast<size_t>(h->width) * 4;
    uint32_t bandTop = 0;
    for (uint32_t y = 0; y < h->height; ++y) {
        png_bytep row = raw;
        if (interlaced) row += y * rawRowBytes;
        else png_read_row(png, row, nullptr);
        convert.Convert(row, target->pixels + (y - bandTop) * outRowBytes);
        if (y + 1 - bandTop == static_cast<uint32_t>(target->rows) || y + 1 == h->height) {
            if (!target->fn(target->user, static_cast<int>(h->width), static_cast<int>(h->height),
                            static_cast<int>(bandTop), static_cast<int>(y + 1 - bandTop), target->pixels))
                return false;
            bandTop = y + 1;
        }
    }
    // The rest of the file too: a damaged chunk after the pixels is still
    // a damaged file.
    png_read_end(png, info);
    return true;
}

struct PngSink {
    std::vector<uint8_t>* bytes;
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

void FlushCallback(png_structp) {}

bool Encode(png_structp png, png_infop info, PngSink* sink, int width, int height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, WriteCallback, FlushCallback);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);  // also marks the image data present
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

namespace {

// Decodes what follows the header in `src`, `bytesLeft` bytes.
bool ReadPngBandsFrom(PngSource& src, int64_t bytesLeft, int bandRows, PngBandFn band, void* user) {
    if (png_sig_cmp(src.head, 0, kSignatureBytes) != 0) return false;
    const uint8_t* ihdr = src.head + kSignatureBytes;
    if (BigEndian32(ihdr) != 13 || memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
    PngHeader h{BigEndian32(ihdr + 8), BigEndian32(ihdr + 12), ihdr[16], ihdr[17], ihdr[20]};
    if (!Supported(h) || !SizeAcceptable(h, bytesLeft)) return false;

    // Everything is allocated before the decoder may jump out of Decode.
    const size_t rawRowBytes = (static_cast<size_t>(h.width) * Channels(h.colourType) * h.depth + 7) / 8;
    const uint32_t rows = std::min<uint32_t>(h.height, static_cast<uint32_t>(std::max(bandRows, 1)));
    std::vector<uint8_t> raw(h.interlace != PNG_INTERLACE_NONE ? rawRowBytes * h.height : rawRowBytes);
    std::vector<uint8_t> pixels(static_cast<size_t>(h.width) * 4 * rows);
    BandTarget target{band, user, static_cast<int>(rows), pixels.data()};

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    bool ok = Decode(png, info, &src, &h, rawRowBytes, raw.data(), &target);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

bool ReadPngBandsFile(const char* name, int bandRows, PngBandFn band, void* user) {
    File f;
    if (!f.OpenRead(name, true)) return false;
    PngSource src{&f, {}, kSignatureBytes};
    f.Read(src.head, kSignatureBytes);
    if (!f.Good() || png_sig_cmp(src.head, 0, kSignatureBytes) != 0) return false;
    f.Read(src.head + kSignatureBytes, kHeaderBytes - kSignatureBytes);
    if (!f.Good()) return false;
    return ReadPngBandsFrom(src, f.BytesLeft(), bandRows, band, user);
}

bool ReadPngBandsMemory(const uint8_t* bytes, size_t size, int bandRows, PngBandFn band, void* user) {
    if (!bytes || size < static_cast<size_t>(kHeaderBytes)) return false;
    PngSource src{nullptr, {}, kSignatureBytes};
    memcpy(src.head, bytes, kHeaderBytes);
    src.bytes = bytes + kHeaderBytes;
    src.size = size - kHeaderBytes;
    return ReadPngBandsFrom(src, static_cast<int64_t>(src.size), bandRows, band, user);
}

bool CopyBand(void* user, int width, int, int y, int count, const uint8_t* rgba) {
    auto* out = static_cast<PngPixels*>(user);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    memcpy(out->pixels.data() + static_cast<size_t>(y) * rowBytes, rgba, rowBytes * static_cast<size_t>(count));
    return true;
}

// The size comes with the first band; the pixels are allocated then.
bool FirstBand(void* user, int width, int height, int y, int count, const uint8_t* rgba) {
    auto* out = static_cast<PngPixels*>(user);
    if (out->pixels.empty()) {
        out->width = width;
        out->height = height;
        try {
            out->pixels.resize(static_cast<size_t>(width) * height * 4);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return CopyBand(user, width, height, y, count, rgba);
}

}  // namespace

bool ReadPngBands(const char* name, int bandRows, PngBandFn band, void* user) {
    // The size is checked before anything is allocated, but what it allows
    // may still not be had: that too is a refused file. (libpng's own
    // allocations fail through its error jump in Decode.)
    try {
        return ReadPngBandsFile(name, bandRows, band, user);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::unique_ptr<PngPixels> ReadPng(const char* name) {
    auto result = std::make_unique<PngPixels>();
    // Bands of 16 rows: a small buffer, and few calls.
    if (!ReadPngBands(name, 16, FirstBand, result.get())) return nullptr;
    return result;
}

std::unique_ptr<PngPixels> ReadPngBytes(const uint8_t* bytes, size_t size) {
    auto result = std::make_unique<PngPixels>();
    try {
        if (!ReadPngBandsMemory(bytes, size, 16, FirstBand, result.get())) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return result;
}

bool WritePng(const uint8_t* rgba, int width, int height, const char* name) {
    std::vector<uint8_t> bytes;
    if (!EncodePng(rgba, width, height, bytes)) return false;
    File f;
    if (!f.OpenWrite(name, true)) return false;
    f.Write(bytes.data(), static_cast<int>(bytes.size()));
    return f.Close();
}

bool EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!rgba || width < 1 || height < 1 || !Image::SizeFits(width, height, 4)) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4);

    // Encoded into memory first: a failure half way must not leave a partial
    // file in place of the old one.
    PngSink sink{&bytes};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    bool ok = Encode(png, info, &sink, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok || bytes.size() > 0x7FFFFFFFu) return bytes.clear(), false;
    return true;
}

bool WritePng(const PngPixels& record, const char* name) {
    if (record.width < 0 || record.height < 0 ||
        record.pixels.size() < static_cast<size_t>(record.width) * record.height * 4)
        return false;
    return WritePng(record.pixels.data(), record.width, record.height, name);
}
