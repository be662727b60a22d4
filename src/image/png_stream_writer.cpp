#include "image/png_stream_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

// libpng reports errors by longjmp: the functions that call setjmp hold no
// objects with destructors, so the jump skips nothing that must run.

namespace {

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
    File* file = static_cast<File*>(png_get_io_ptr(png));
    while (length > 0) {
        const int n = static_cast<int>(std::min<png_size_t>(length, 1 << 30));
        file->Write(data, n);
        data += n;
        length -= static_cast<png_size_t>(n);
    }
    if (!file->Good()) png_error(png, "write failed");
}

void FlushCallback(png_structp) {}

bool StartPng(png_structp png, png_infop info, File* file, int width, int height, int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, WriteCallback, FlushCallback);
    png_set_compression_level(png, level);
    // The Sub filter alone: nearly the size of adaptive filtering on tile
    // pictures at a fraction of its time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    return true;
}

bool PutRows(png_structp png, const uint8_t* rows, int count, int64_t stride) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int i = 0; i < count; ++i) png_write_row(png, rows + i * stride);
    return true;
}

bool EndPng(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

PngStreamWriter::~PngStreamWriter() { Abandon(); }

void PngStreamWriter::Abandon() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    png = nullptr;
    info = nullptr;
    file.Discard();
}

bool PngStreamWriter::Open(const char* name, int width_, int height_, int level) {
    Abandon();
    failed = true;
    rowsWritten = 0;
    if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide) return false;
    if (!file.OpenWrite(name, true)) return false;
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) {
        Abandon();
        return false;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    if (!StartPng(png, info, &file, width_, height_, std::clamp(level, 0, 9))) {
        Abandon();
        return false;
    }
    width = width_;
    height = height_;
    failed = false;
    return true;
}

bool PngStreamWriter::WriteRows(const uint8_t* rows, int count, int64_t stride) {
    if (failed || !png || !rows || count < 0 || count > height - rowsWritten) {
        failed = true;
        return false;
    }
    if (!PutRows(png, rows, count, stride)) {
        failed = true;
        return false;
    }
    rowsWritten += count;
    return true;
}

bool PngStreamWriter::Finish() {
    if (failed || !png || rowsWritten != height || !EndPng(png, info)) {
        Abandon();
        return false;
    }
    png_destroy_write_struct(&png, &info);
    png = nullptr;
    info = nullptr;
    return file.Close();
}
