#include "image/png_stream_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <system_error>

// libpng reports errors by longjmp: the functions that call setjmp hold no
// objects with destructors, so the jump skips nothing that must run.

namespace {

// Raw bytes per piece: big enough that priming with 32 KiB costs little,
// small enough that a few pieces in flight per thread stay a few megabytes.
constexpr size_t kPieceBytes = 1 << 20;
constexpr size_t kWindow = 32768;  // deflate's window: what a piece is primed with

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
constexpr int kFilters = 5;
// Filter candidates are weighed this many bytes at a time, so a candidate
// already worse than the best so far is dropped early.
constexpr size_t kWeighStep = 4096;

// libpng's measure of a filtered row: the bytes taken as signed
// differences, the sum of their sizes. 32 bits hold it for kWeighStep bytes;
// narrow sums let the loop vectorise well.
uint32_t Cost(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<uint8_t>(p[i] < 128 ? p[i] : 256 - p[i]);
    return sum;
}

// Written with selects rather than branches, so the loop vectorises.
inline uint8_t PaethPredictor(int16_t a, int16_t b, int16_t c) {
    const int16_t pa = static_cast<int16_t>(std::abs(b - c)), pb = static_cast<int16_t>(std::abs(a - c)),
                  pc = static_cast<int16_t>(std::abs(a + b - 2 * c));
    return static_cast<uint8_t>(((pa <= pb) & (pa <= pc)) ? a : pb <= pc ? b : c);
}

// Writes bytes [from, to) of `row` filtered with `filter` against `prev`
// (the row above) to the same bytes of `out`, for pixels of B bytes. The
// first pixel's bytes have no left neighbour (taken as 0).
template <size_t B>
void ApplyFilter(Filter filter, const uint8_t* row, const uint8_t* prev, size_t from, size_t to, uint8_t* out) {
    constexpr size_t b = B;
    size_t i = from;
    switch (filter) {
    case kNone:
        std::memcpy(out + from, row + from, to - from);
        break;
    case kSub:
        for (; i < b && i < to; ++i) out[i] = row[i];
        for (; i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - b]);
        break;
    case kUp:
        for (; i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - prev[i]);
        break;
    case kAverage:
        for (; i < b && i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - (prev[i] >> 1));
        for (; i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - ((row[i - b] + prev[i]) >> 1));
        break;
    case kPaeth:
        for (; i < b && i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - prev[i]);
        for (; i < to; ++i) out[i] = static_cast<uint8_t>(row[i] - PaethPredictor(row[i - b], prev[i], prev[i - b]));
        break;
    }
}

// libpng's choice of filter: the least sum of absolute differences, the
// earlier filter on a tie. `first` is weighed first (the last row's choice
// tends to win again, and then the others stop early); the choice does not
// depend on it. The row filtered with the choice ends in `dest`: `first` is
// written there directly, the other candidates to scratch (kFilters rows of
// n) and copied only when one wins.
template <size_t B>
Filter ChooseFilter(const uint8_t* row, const uint8_t* prev, size_t n, Filter first, uint8_t* dest,
                    uint8_t* scratch) {
    uint64_t best = UINT64_MAX;
    Filter choice = first;
    for (int k = 0; k < kFilters; ++k) {
        const Filter f = k == 0 ? first : Filter(k <= first ? k - 1 : k);
        uint8_t* out = k == 0 ? dest : scratch + f * n;
        uint64_t cost = 0;
        size_t from = 0;
        for (; from < n && cost <= best; from += kWeighStep) {
            const size_t to = std::min(n, from + kWeighStep);
            ApplyFilter<B>(f, row, prev, from, to, out);
            cost += Cost(out + from, to - from);
        }
        if (from >= n && (cost < best || (cost == best && f < choice))) {
            best = cost;
            choice = f;
        }
    }
    if (choice != first) std::memcpy(dest, scratch + choice * n, n);
    return choice;
}

}  // namespace

// A run of rows filtered and deflated on its own. `raw` holds `leadRows`
// rows that come before the piece's own `rows`: enough to rebuild the
// filtered bytes the piece's deflate stream is primed with, plus the row
// above the first of them.
struct PngStreamWriter::Piece {
    std::vector<uint8_t> raw;
    int leadRows = 0;
    bool leadFromTop = false;  // the lead rows start at the picture's first row
    int rows = 0;
    bool last = false;

    std::vector<uint8_t> filtered;  // filter byte + row, for the lead rows used and the own rows
    std::vector<uint8_t> scratch;   // candidate rows of the filter choice
    std::vector<uint8_t> zeros;     // the row above the first row of the picture
    std::vector<uint8_t> out;       // deflate data of the own rows, ending on a byte boundary...
    size_t outBytes = 0;            // ... this many of them
    uint32_t adler = 1;             // of the own rows' filtered bytes
    bool done = false;
    bool ok = false;

    void Process(const Options& options, size_t rowBytes);
    template <size_t B> void FilterRows(const Options& options, size_t rowBytes);
    void Deflate(const Options& options, size_t rowBytes);
};

void PngStreamWriter::Piece::Process(const Options& options, size_t n) {
    if (options.opaque) {
        FilterRows<3>(options, n);
    } else {
        FilterRows<4>(options, n);
    }
    Deflate(options, n);
}

template <size_t B>
void PngStreamWriter::Piece::FilterRows(const Options& options, size_t n) {
    ok = false;
    const int first = leadFromTop ? 0 : 1;  // raw rows before `first` only serve as the row above
    const int total = leadRows + rows;
    const bool choose = options.adaptiveFilters && options.level > 0;
    filtered.resize(static_cast<size_t>(total - first) * (n + 1));
    if (zeros.size() < n && leadFromTop) zeros.assign(n, 0);
    if (choose && scratch.size() < kFilters * n) scratch.resize(kFilters * n);
    Filter filter = options.level == 0 ? kNone : kSub;
    for (int r = first; r < total; ++r) {
        const uint8_t* row = raw.data() + static_cast<size_t>(r) * n;
        const uint8_t* prev = r > 0 ? row - n : zeros.data();
        uint8_t* dest = filtered.data() + static_cast<size_t>(r - first) * (n + 1);
        if (choose) {
            filter = ChooseFilter<B>(row, prev, n, filter, dest + 1, scratch.data());
        } else {
            ApplyFilter<B>(filter, row, prev, 0, n, dest + 1);
        }
        dest[0] = filter;
    }
}

void PngStreamWriter::Piece::Deflate(const Options& options, size_t n) {
    const int first = leadFromTop ? 0 : 1;

    const size_t leadBytes = static_cast<size_t>(leadRows - first) * (n + 1);
    const size_t dictionary = std::min(leadBytes, kWindow);
    const uint8_t* own = filtered.data() + leadBytes;
    const size_t ownBytes = filtered.size() - leadBytes;
    adler = static_cast<uint32_t>(adler32(1, own, static_cast<uInt>(ownBytes)));

    z_stream z{};
    const int strategy = options.level == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;  // as libpng for filtered rows
    if (deflateInit2(&z, options.level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return;
    if (options.searchDepth > 0 && options.level >= 4) {
        // A shorter search past a good match as zlib has it for the level,
        // but no search stops at a merely long match and every match gets a
        // lazy look: on tile pictures the long repeats lie deep in the
        // chains, so 64 places searched this way come within 2 to 4% of
        // zlib's 128 at level 6 in about three quarters of its time.
        static constexpr int kGood[] = {4, 8, 8, 8, 32, 32};
        deflateTune(&z, kGood[options.level - 4], 258, 258, std::min(options.searchDepth, 4096));
    }
    bool good = dictionary == 0 ||
                deflateSetDictionary(&z, own - dictionary, static_cast<uInt>(dictionary)) == Z_OK;
    // Room for well-compressed rows, grown when they are not: memory in
    // flight follows the compressed size.
    if (out.size() < ownBytes / 8 + 4096) out.resize(ownBytes / 8 + 4096);
    z.next_in = const_cast<Bytef*>(own);
    z.avail_in = static_cast<uInt>(ownBytes);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A full flush ends every piece but the last on a byte boundary, so the
    // next piece's data can follow it directly.
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    while (good) {
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_STREAM_ERROR) {
            good = false;
        } else if (z.avail_out == 0) {
            const size_t used = out.size();
            out.resize(used * 2);
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(out.size() - used);
        } else {
            // Room left over: a flush is complete; a finish would have ended.
            good = flush != Z_FINISH;
            break;
        }
    }
    outBytes = out.size() - z.avail_out;
    deflateEnd(&z);
    ok = good;
}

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

bool StartPng(png_structp png, png_infop info, File* file, int width, int height, bool opaque) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, WriteCallback, FlushCallback);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    return true;
}

// One IDAT chunk of up to three parts (zlib header, deflate data, Adler-32).
bool PutIdat(png_structp png, const uint8_t* head, size_t headBytes, const uint8_t* data, size_t dataBytes,
             const uint8_t* tail, size_t tailBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    const size_t length = headBytes + dataBytes + tailBytes;
    if (length > PNG_UINT_31_MAX) png_error(png, "chunk too long");
    png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"), static_cast<png_uint_32>(length));
    if (headBytes) png_write_chunk_data(png, head, headBytes);
    if (dataBytes) png_write_chunk_data(png, data, dataBytes);
    if (tailBytes) png_write_chunk_data(png, tail, tailBytes);
    png_write_chunk_end(png);
    return true;
}

bool PutEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

}  // namespace

PngStreamWriter::PngStreamWriter() = default;
PngStreamWriter::~PngStreamWriter() { Abandon(); }

void PngStreamWriter::StopWorkers() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& t : workers) t.join();
    workers.clear();
    queue.clear();
    started = 0;
    stopping = false;
}

void PngStreamWriter::Abandon() {
    StopWorkers();
    filling.reset();
    spare.clear();
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    png = nullptr;
    info = nullptr;
    file.Discard();
}

bool PngStreamWriter::Open(const char* name, int width_, int height_, const Options& options_) {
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
    if (!StartPng(png, info, &file, width_, height_, options_.opaque)) {
        Abandon();
        return false;
    }
    width = width_;
    height = height_;
    options = options_;
    options.level = std::clamp(options.level, 0, 9);
    options.threads = std::clamp(options.threads, 1, kMaxThreads);
    rowBytes = static_cast<size_t>(width) * (options.opaque ? 3 : 4);
    pieceRows = static_cast<int>(std::max<size_t>(1, kPieceBytes / (rowBytes + 1)));
    contextRows = static_cast<int>((kWindow + rowBytes) / (rowBytes + 1));
    filling = std::make_unique<Piece>();
    filling->leadFromTop = true;
    headerWritten = false;
    adler = 1;
    if (options.threads > 1) {
        try {
            for (int i = 0; i < options.threads; ++i) workers.emplace_back(&PngStreamWriter::Work, this);
        } catch (const std::system_error&) {
            StopWorkers();  // no threads to be had: everything on this one
        }
    }
    failed = false;
    return true;
}

void PngStreamWriter::Work() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        changed.wait(hold, [this] { return stopping || started < queue.size(); });
        if (stopping) return;
        Piece* piece = queue[started++].get();
        hold.unlock();
        piece->Process(options, rowBytes);
        hold.lock();
        piece->done = true;
        changed.notify_all();
    }
}

bool PngStreamWriter::WriteRows(const uint8_t* rows, int count, int64_t stride) {
    if (failed || !png || !rows || count < 0 || count > height - rowsWritten) {
        failed = true;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Piece& piece = *filling;
        const size_t at = static_cast<size_t>(piece.leadRows + piece.rows) * rowBytes;
        if (piece.raw.size() < at + rowBytes) piece.raw.resize(at + rowBytes);
        uint8_t* to = piece.raw.data() + at;
        const uint8_t* from = rows + i * stride;
        if (options.opaque) {
            for (int x = 0; x < width; ++x, to += 3, from += 4) std::memcpy(to, from, 3);
        } else {
            std::memcpy(to, from, rowBytes);
        }
        ++piece.rows;
        ++rowsWritten;
        if (piece.rows == pieceRows && rowsWritten < height && !Submit(false)) {
            failed = true;
            return false;
        }
    }
    return true;
}

// Hands the filling piece on (to the workers, or processes and writes it
// here) and starts the next one with the rows it needs from this one.
bool PngStreamWriter::Submit(bool last) {
    std::unique_ptr<Piece> piece = std::move(filling);
    piece->last = last;
    if (!last) {
        if (spare.empty()) {
            filling = std::make_unique<Piece>();
        } else {
            filling = std::move(spare.back());
            spare.pop_back();
        }
        const int before = piece->leadRows + piece->rows;
        const int lead = std::min(contextRows + 1, before);
        filling->leadRows = lead;
        filling->leadFromTop = piece->leadFromTop && lead == before;
        filling->rows = 0;
        const size_t leadBytes = lead * rowBytes;
        if (filling->raw.size() < leadBytes) filling->raw.resize(leadBytes);
        std::memcpy(filling->raw.data(), piece->raw.data() + before * rowBytes - leadBytes, leadBytes);
        filling->done = false;
    }
    if (workers.empty()) {
        piece->Process(options, rowBytes);
        const bool ok = piece->ok && WritePiece(*piece);
        spare.push_back(std::move(piece));
        return ok;
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        queue.push_back(std::move(piece));
    }
    changed.notify_all();
    return WriteDone(last);
}

// Writes the finished pieces at the head of the queue, in file order. With
// `all`, waits for every piece; otherwise waits only while so many pieces
// are in flight that the caller should not hand on more.
bool PngStreamWriter::WriteDone(bool all) {
    const size_t limit = workers.size() + 1;
    std::unique_lock<std::mutex> hold(lock);
    while (!queue.empty()) {
        if (!queue.front()->done) {
            if (!all && queue.size() < limit) break;
            changed.wait(hold, [this] { return queue.front()->done; });
        }
        std::unique_ptr<Piece> piece = std::move(queue.front());
        queue.pop_front();
        --started;
        hold.unlock();
        const bool ok = piece->ok && WritePiece(*piece);
        spare.push_back(std::move(piece));
        if (!ok) return false;
        hold.lock();
    }
    return true;
}

bool PngStreamWriter::WritePiece(Piece& piece) {
    uint8_t head[2] = {};
    size_t headBytes = 0;
    if (!headerWritten) {
        // zlib's header: deflate with a 32 KiB window, the level class as
        // zlib writes it, no preset dictionary.
        const int flags = options.level < 2 ? 0 : options.level < 6 ? 1 : options.level == 6 ? 2 : 3;
        const unsigned header = 0x7800u | (flags << 6);
        head[0] = 0x78;
        head[1] = static_cast<uint8_t>((header + 31 - header % 31) & 0xFF);
        headBytes = 2;
        headerWritten = true;
    }
    const size_t ownBytes = static_cast<size_t>(piece.rows) * (rowBytes + 1);
    adler = static_cast<uint32_t>(adler32_combine(adler, piece.adler, static_cast<z_off_t>(ownBytes)));
    uint8_t tail[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                       static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
    return PutIdat(png, head, headBytes, piece.out.data(), piece.outBytes, tail, piece.last ? 4 : 0);
}

bool PngStreamWriter::Finish() {
    if (failed || !png || rowsWritten != height || !Submit(true) || !PutEnd(png)) {
        Abandon();
        return false;
    }
    StopWorkers();
    spare.clear();
    png_destroy_write_struct(&png, &info);
    png = nullptr;
    info = nullptr;
    return file.Close();
}
