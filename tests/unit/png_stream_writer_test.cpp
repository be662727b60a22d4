#include <gtest/gtest.h>
#include <zlib.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/png_io.h"
#include "image/png_stream_writer.h"
#include "unit/test_util.h"

namespace {

std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 5);
    return px;
}

// Rows of several kinds, so that every row filter has rows it suits:
// noise, copies of the row above, horizontal ramps, smooth slopes.
std::vector<uint8_t> MixedPicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                uint8_t& v = px[(static_cast<size_t>(y) * w + x) * 4 + c];
                seed = seed * 1103515245u + 12345u;
                switch (y / 8 % 4) {
                case 0: v = static_cast<uint8_t>(seed >> 24); break;
                case 1: v = y % 8 ? px[(static_cast<size_t>(y - 1) * w + x) * 4 + c] : static_cast<uint8_t>(seed >> 24); break;
                case 2: v = static_cast<uint8_t>(x * (c + 1) + (seed >> 29)); break;
                default: v = static_cast<uint8_t>(x * 2 + y * 3 + c * 50); break;
                }
            }
    return px;
}

// The image data of a PNG: its IDAT chunks joined and inflated as one zlib
// stream (zlib checks the header and the Adler-32). Empty when it is not
// exactly one stream of `expected` bytes.
std::vector<uint8_t> InflatedImageData(const std::vector<uint8_t>& file, size_t expected) {
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = (size_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "IDAT")
            packed.insert(packed.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    std::vector<uint8_t> data(expected + 1);
    z_stream z{};
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = data.data();
    z.avail_out = static_cast<uInt>(data.size());
    if (inflateInit(&z) != Z_OK) return {};
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.total_out == expected && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return {};
    data.resize(expected);
    return data;
}

TEST(PngStreamWriter, RowsWrittenInBandsReadBackUnchanged) {
    TempDir dir;
    const int w = 5, h = 7;
    std::vector<uint8_t> px = Picture(w, h);
    // Levels with zlib's own search and with a search depth of their own.
    const PngStreamWriter::Options settings[] = {
        {0, true, 1, 0}, {1, false, 1, 0}, {6, true, 1, 0}, {9, true, 1, 0},
        {4, true, 1, 8}, {6, true, 1, 64}, {9, true, 1, 100000},
    };
    for (const PngStreamWriter::Options& o : settings) {
        const std::string level = std::to_string(o.level) + "/" + std::to_string(o.searchDepth);
        const std::string name = dir.File("band" + std::to_string(o.level) + "_" + std::to_string(o.searchDepth) + ".png");
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), w, h, o));
        EXPECT_TRUE(out.WriteRows(px.data(), 3, w * 4));
        EXPECT_TRUE(out.WriteRows(px.data() + 3 * w * 4, 0, w * 4));
        EXPECT_TRUE(out.WriteRows(px.data() + 3 * w * 4, 4, w * 4));
        EXPECT_FALSE(std::filesystem::exists(name));  // nothing stored before the end
        ASSERT_TRUE(out.Finish());
        auto back = ReadPng(name.c_str());
        ASSERT_TRUE(back) << level;
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->pixels, px) << level;
    }
}

// The data is cut into pieces of about a megabyte, compressed apart and
// joined; pictures of several pieces, with rows narrow enough that the 32 KiB
// a piece is primed with spans many rows and wide enough that a piece is one
// row.
TEST(PngStreamWriter, PiecesJoinIntoOnePictureWhateverTheThreads) {
    TempDir dir;
    struct Shape {
        int w, h;
    };
    auto opaque = [](PngStreamWriter::Options o) {
        o.opaque = true;
        return o;
    };
    for (const Shape shape : {Shape{300, 2000}, Shape{1, 300000}, Shape{300000, 5}}) {
        const std::string what = std::to_string(shape.w) + "x" + std::to_string(shape.h);
        const std::vector<uint8_t> px = MixedPicture(shape.w, shape.h);
        const size_t rowBytes = static_cast<size_t>(shape.w) * 4;
        // An opaque picture reads back with alpha 255 whatever its rows held.
        std::vector<uint8_t> shown = px;
        for (size_t i = 3; i < shown.size(); i += 4) shown[i] = 255;
        struct Variant {
            const char* name;
            PngStreamWriter::Options options;
        };
        const Variant variants[] = {
            {"small1", PngStreamWriter::Small(1)},
            {"small2", PngStreamWriter::Small(2)},
            {"fast1", PngStreamWriter::Fast(1)},
            {"fast2", PngStreamWriter::Fast(2)},
            {"opaque1", opaque(PngStreamWriter::Small(1))},
            {"opaque2", opaque(PngStreamWriter::Small(2))},
            {"opaquefast1", opaque(PngStreamWriter::Fast(1))},
            {"opaquefast2", opaque(PngStreamWriter::Fast(2))},
        };
        for (const Variant& v : variants) {
            const std::string name = dir.File(v.name + std::string(".png"));
            PngStreamWriter out;
            ASSERT_TRUE(out.Open(name.c_str(), shape.w, shape.h, v.options));
            // Bands of uneven heights, as a caller hands them over.
            for (int y = 0; y < shape.h;) {
                const int rows = std::min(shape.h - y, 1 + y % 37);
                ASSERT_TRUE(out.WriteRows(px.data() + y * rowBytes, rows, static_cast<int64_t>(rowBytes)));
                y += rows;
            }
            ASSERT_TRUE(out.Finish()) << what << " " << v.name;
            auto back = ReadPng(name.c_str());
            ASSERT_TRUE(back) << what << " " << v.name;
            EXPECT_EQ(back->pixels, v.options.opaque ? shown : px) << what << " " << v.name;

            // Colour type RGB (2) without alpha, RGBA (6) with it.
            const std::vector<uint8_t> file = ReadBytes(name);
            ASSERT_GT(file.size(), 25u);
            EXPECT_EQ(file[25], v.options.opaque ? 2 : 6) << what << " " << v.name;
            const size_t stored = static_cast<size_t>(shape.w) * (v.options.opaque ? 3 : 4);
            const std::vector<uint8_t> data = InflatedImageData(file, shape.h * (stored + 1));
            ASSERT_FALSE(data.empty()) << what << " " << v.name;
            std::set<int> filters;
            for (int y = 0; y < shape.h; ++y) filters.insert(data[y * (stored + 1)]);
            if (v.options.adaptiveFilters) {
                // Chosen row by row (a picture one pixel wide has no left neighbours to tell filters apart).
                if (shape.w > 1) {
                    EXPECT_GE(filters.size(), 3u) << what << " " << v.name;
                }
            } else {
                EXPECT_EQ(filters, std::set<int>{1}) << what << " " << v.name;  // Sub on every row
            }
        }
        // The pieces do not depend on the threads, so neither do the files.
        EXPECT_EQ(ReadBytes(dir.File("small1.png")), ReadBytes(dir.File("small2.png"))) << what;
        EXPECT_EQ(ReadBytes(dir.File("fast1.png")), ReadBytes(dir.File("fast2.png"))) << what;
        EXPECT_EQ(ReadBytes(dir.File("opaque1.png")), ReadBytes(dir.File("opaque2.png"))) << what;
        EXPECT_EQ(ReadBytes(dir.File("opaquefast1.png")), ReadBytes(dir.File("opaquefast2.png"))) << what;
    }
}

TEST(PngStreamWriter, RowsTakenFromAWiderBuffer) {
    TempDir dir;
    std::vector<uint8_t> wide = Picture(4, 2);  // stride of 4 pixels, picture of 3
    PngStreamWriter out;
    ASSERT_TRUE(out.Open(dir.File("a.png").c_str(), 3, 2));
    ASSERT_TRUE(out.WriteRows(wide.data(), 2, 16));
    ASSERT_TRUE(out.Finish());
    auto back = ReadPng(dir.File("a.png").c_str());
    ASSERT_TRUE(back);
    std::vector<uint8_t> expected(wide.begin(), wide.begin() + 12);
    expected.insert(expected.end(), wide.begin() + 16, wide.begin() + 28);
    EXPECT_EQ(back->pixels, expected);
}

TEST(PngStreamWriter, AnIncompleteOrOverfullPictureLeavesTheOldFile) {
    TempDir dir;
    const std::string name = dir.File("old.png");
    WriteBytes(name, {'o', 'l', 'd'});
    std::vector<uint8_t> px = Picture(2, 3);
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        ASSERT_TRUE(out.WriteRows(px.data(), 2, 8));
        EXPECT_FALSE(out.Finish());  // one row missing
    }
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        EXPECT_FALSE(out.WriteRows(px.data(), 4, 8));
        EXPECT_FALSE(out.WriteRows(px.data(), 3, 8));  // stays failed
        EXPECT_FALSE(out.Finish());
    }
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        ASSERT_TRUE(out.WriteRows(px.data(), 1, 8));
    }  // abandoned
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    for (auto f : std::filesystem::directory_iterator(dir.path)) EXPECT_EQ(f.path().filename(), "old.png");
}

#ifndef _WIN32
// A write the disk refuses half-way (here a file size limit) fails the
// picture and leaves the old file, with one thread or several.
TEST(PngStreamWriter, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const std::string name = dir.File("old.png");
    WriteBytes(name, {'o', 'l', 'd'});
    const int w = 256, h = 1024;  // 1 MB of noise: compressed, still far above the limit
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 1;
    for (uint8_t& v : px) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);

    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (int threads : {1, 2}) {
        bool wrote = true;
        {
            rlimit limit = saved;
            limit.rlim_cur = 200 * 1024;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            PngStreamWriter out;
            wrote = out.Open(name.c_str(), w, h, PngStreamWriter::Small(threads));
            for (int y = 0; wrote && y < h; y += 128) wrote = out.WriteRows(px.data() + y * w * 4, 128, w * 4);
            if (wrote) wrote = out.Finish();
            setrlimit(RLIMIT_FSIZE, &saved);
        }
        EXPECT_FALSE(wrote) << threads;
        EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'})) << threads;
        for (auto f : std::filesystem::directory_iterator(dir.path)) EXPECT_EQ(f.path().filename(), "old.png");
    }
    sigaction(SIGXFSZ, &previous, nullptr);
}
#endif

TEST(PngStreamWriter, ImpossibleSizesAndTargetsAreRefused) {
    TempDir dir;
    PngStreamWriter out;
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), 0, 5));
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), 5, -1));
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), PngStreamWriter::kMaxSide + 1, 1));
    EXPECT_FALSE(out.Open(dir.File("missing/a.png").c_str(), 1, 1));
    uint8_t px[4] = {};
    EXPECT_FALSE(out.WriteRows(px, 1, 4));
    EXPECT_FALSE(out.Finish());
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.png")));
}

}  // namespace
