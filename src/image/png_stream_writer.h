#pragma once
// PngStreamWriter: writes an 8-bit RGBA (or, for an opaque picture, RGB) PNG
// a few rows at a time, so a picture far larger than memory (a whole map
// rendered by the CLI) can be handed over band by band. Bytes go through the
// editor's File: nothing is stored under the target name until Finish
// succeeds, and an abandoned or failed write leaves an existing file as it
// was.
//
// The image data is cut into pieces of about a megabyte, each filtered and
// deflated on its own (on worker threads when asked) and primed with the
// 32 KiB that precede it, then joined into the one zlib stream of a standard
// PNG. The pieces do not depend on the thread count, so neither does the file.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/file.h"

struct png_struct_def;
struct png_info_def;

class PngStreamWriter {
public:
    // Largest side accepted (libpng's own default limit for readers).
    static constexpr int kMaxSide = 1000000;
    static constexpr int kMaxThreads = 64;

    struct Options {
        int level = 6;  // zlib level, 0..9
        // Each row takes the filter whose output has the least sum of
        // absolute values, as libpng chooses; otherwise Sub on every row
        // (None at level 0), much faster and a good deal larger.
        bool adaptiveFilters = true;
        // Threads that filter and compress; 1 does it all on the caller's.
        int threads = 1;
        // Levels 4 to 9: how many earlier places deflate tries for each
        // match, stopping early only at the longest match deflate takes;
        // 0 keeps zlib's own settings for the level.
        int searchDepth = 0;
        // The caller's picture is opaque: it is written without its alpha
        // channel (colour type RGB), a quarter less to filter and compress,
        // and reads back with alpha 255 everywhere. Alpha is not looked at.
        bool opaque = false;
    };
    // Within a few percent of libpng's default size in less of its time:
    // level 6 searching 64 places to the end instead of up to 128
    // (measured on textured tile maps: 2 to 4% larger, a quarter less time).
    static Options Small(int threads = 1) { return {6, true, threads, 64}; }
    // Level 1 and the Sub filter: several times faster, files 1.5 to 3 times
    // as large on tile pictures.
    static Options Fast(int threads = 1) { return {1, false, threads, 0}; }

    PngStreamWriter();
    ~PngStreamWriter();  // an unfinished file is discarded
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    // Starts a width x height picture. False when a side is below 1 or above
    // kMaxSide or the file cannot be created.
    bool Open(const char* name, int width, int height, const Options& options);
    bool Open(const char* name, int width, int height) { return Open(name, width, height, Small()); }
    // Appends `count` rows of width x 4 bytes (red, green, blue, alpha),
    // `stride` bytes apart. False once anything failed or more rows than
    // the height were given.
    bool WriteRows(const uint8_t* rows, int count, int64_t stride);
    // Ends the picture and stores the file. True only when every row was
    // written and the file was stored.
    bool Finish();

    int RowsWritten() const { return rowsWritten; }

private:
    struct Piece;
    File file;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    Options options;
    int width = 0;
    int height = 0;
    int rowsWritten = 0;
    bool failed = false;

    size_t rowBytes = 0;
    int pieceRows = 0;      // rows of a full piece
    int contextRows = 0;    // rows whose filtered bytes fill the 32 KiB a piece is primed with
    std::unique_ptr<Piece> filling;   // the piece taking rows
    std::vector<std::unique_ptr<Piece>> spare;
    bool headerWritten = false;
    uint32_t adler = 1;

    // Pieces handed to the workers, in file order; guarded by `lock`.
    std::deque<std::unique_ptr<Piece>> queue;
    size_t started = 0;  // pieces of `queue` a worker has taken
    bool stopping = false;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread> workers;

    void Abandon();
    void StopWorkers();
    void Work();
    bool Submit(bool last);
    bool WriteDone(bool all);
    bool WritePiece(Piece& piece);
};
