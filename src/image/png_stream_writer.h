#pragma once
// PngStreamWriter: writes an 8-bit RGBA PNG a few rows at a time, so a
// picture far larger than memory (a whole map rendered by the CLI) can be
// handed over band by band. Bytes go through the editor's File: nothing is
// stored under the target name until Finish succeeds, and an abandoned or
// failed write leaves an existing file as it was.
#include <cstdint>

#include "core/file.h"

struct png_struct_def;
struct png_info_def;

class PngStreamWriter {
public:
    // Largest side accepted (libpng's own default limit for readers).
    static constexpr int kMaxSide = 1000000;

    PngStreamWriter() = default;
    ~PngStreamWriter();  // an unfinished file is discarded
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    // Starts a width x height picture. `level` is the zlib level (0..9);
    // the fast default suits large renders of repetitive tile pictures.
    // False when a side is below 1 or above kMaxSide or the file cannot be
    // created.
    bool Open(const char* name, int width, int height, int level = 1);
    // Appends `count` rows of width x 4 bytes (red, green, blue, alpha),
    // `stride` bytes apart. False once anything failed or more rows than
    // the height were given.
    bool WriteRows(const uint8_t* rows, int count, int64_t stride);
    // Ends the picture and stores the file. True only when every row was
    // written and the file was stored.
    bool Finish();

    int RowsWritten() const { return rowsWritten; }

private:
    File file;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    int width = 0;
    int height = 0;
    int rowsWritten = 0;
    bool failed = false;
    void Abandon();
};
