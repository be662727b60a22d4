/*
 * Checks a painter that composes a picture in blocks of 128 by 128 pixels. The drawing tests draw
 * on a single block and read its pixels back; they do no painting, so they pass null for the
 * render function and the sink. The painting tests use Recorder for both: the painter calls Render
 * to fill the block, then ShowBlock to deliver it, and the recorded calls show the order. Image
 * bytes are red, green, blue, alpha, while surface pixels read as 0xAARRGGBB.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "image/block_painter.h"
#include "image/image.h"

namespace {

// Its alpha is 0, yet it counts as set, because SetPixels compares the whole value with 0.
constexpr uint32_t kColour = 0x00ABCDEF;

using Pixels = std::set<std::pair<int, int>>;

// Every surface pixel that differs from 0, as (x, y).
Pixels SetPixels(const BlockPainter& p) {
    // A pixel drawn with the value 0 looks the same as an untouched one, so tests that use this
    // set need non-zero colours or a cleared background.
    Pixels out;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (p.Pixel(x, y) != 0) out.insert({x, y});
    return out;
}

// Both ends are included here, unlike in HLine: a line from 2 to 5 is expected as Row(y, 2, 4).
Pixels Row(int y, int from, int to) {
    Pixels out;
    for (int x = from; x <= to; ++x) out.insert({x, y});
    return out;
}

Pixels Column(int x, int from, int to) {
    Pixels out;
    for (int y = from; y <= to; ++y) out.insert({x, y});
    return out;
}

// Records what a painter shows and what it was asked to render.
struct Recorder : BlockSink {
    int width = 0, height = 0;
    std::vector<BlockRect> rendered;
    std::vector<std::pair<int, int>> shown;
    std::vector<uint32_t> firstPixel;
    void ShowBlock(const uint32_t* pixels, int x, int y) override {
        shown.push_back({x, y});
        // The pixel is copied at once, since the same surface is filled again for the next block.
        firstPixel.push_back(pixels[0]);
    }
    void GetClientSize(int& w, int& h) override { w = width; h = height; }
    // Static, because the painter takes a plain function and hands back the user pointer given to
    // its constructor.
    static void Render(void* user, const BlockRect& r) {
        auto* self = static_cast<Recorder*>(user);
        self->rendered.push_back(r);
        self->painter->ClearBlock();
        // Marks the block with its own position: left 256 and top 128 give 256128.
        self->painter->Pixels()[0] = static_cast<uint32_t>(r.left * 1000 + r.top);
    }
    // Painter and recorder need each other, so this is set after the painter is built. Render uses
    // it, so it must be set before anything is painted.
    BlockPainter* painter = nullptr;
};

// The numbers are block indices, not pixels: {2, 1} is the block whose corner is at (256, 128).
std::vector<BlockPainter::BlockPos> Blocks(std::initializer_list<std::pair<int, int>> list) {
    std::vector<BlockPainter::BlockPos> out;
    for (auto [x, y] : list) out.push_back({x, y});
    return out;
}

TEST(BlockPainter, InvalidateAddsTheCoveringBlocksAndOneMoreEachWay) {
    BlockPainter p(nullptr, nullptr);
    // Pixels 10 to 20 lie in block 0, and one block more is added to the right and below, giving
    // indices 0 and 1 each way.
    p.Invalidate(10, 10, 20, 20);
    EXPECT_EQ(p.dirty, Blocks({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Corners in any order, repeats kept.
    p.Invalidate(300, 130, 130, 0);
    // Across, 130 / 128 = 1 and 300 / 128 = 2, plus one gives 1 to 3; down, 0 and 130 / 128 = 1,
    // plus one gives 0 to 2. The first call's four entries stay in front.
    EXPECT_EQ(p.dirty, Blocks({{0, 0}, {1, 0}, {0, 1}, {1, 1},
                               {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST(BlockPainter, InvalidateNearTheIntegerLimitDoesNotWrap) {
    BlockPainter p(nullptr, nullptr);
    p.Invalidate(INT_MAX - 200, 0, INT_MAX - 100, 0);
    // Worked out in 64 bits, as INT_MAX - 100 + 128 does not fit an int. The result is 16777216,
    // and the start at INT_MAX - 200 falls in block 16777214, two before it.
    const int last = static_cast<int>((static_cast<int64_t>(INT_MAX) - 100 + 128) / 128);
    EXPECT_EQ(p.dirty, Blocks({{last - 2, 0}, {last - 1, 0}, {last, 0}, {last - 2, 1}, {last - 1, 1}, {last, 1}}));
}

TEST(BlockPainter, PaintDirtyRendersAndShowsEachListedBlockThenEmptiesTheList) {
    Recorder rec;
    BlockPainter p(Recorder::Render, &rec, &rec);
    rec.painter = &p;
    // The repeated block is rendered and shown twice, in list order: the painter does not merge
    // duplicates.
    p.dirty = Blocks({{2, 1}, {0, 0}, {2, 1}});
    p.PaintDirty();
    ASSERT_EQ(rec.rendered.size(), 3u);
    EXPECT_EQ(rec.rendered[0].left, 256);
    EXPECT_EQ(rec.rendered[0].top, 128);
    // The right and bottom edges are inclusive: 2 * 128 + 127 = 383.
    EXPECT_EQ(rec.rendered[0].right, 383);
    EXPECT_EQ(rec.rendered[0].bottom, 255);
    EXPECT_EQ(rec.shown, (std::vector<std::pair<int, int>>{{256, 128}, {0, 0}, {256, 128}}));
    // Each block is shown right after it was composed.
    EXPECT_EQ(rec.firstPixel, (std::vector<uint32_t>{256128u, 0u, 256128u}));
    EXPECT_TRUE(p.dirty.empty());
}

TEST(BlockPainter, PaintAllCoversTheClientAreaRowByRow) {
    Recorder rec;
    rec.width = 300;
    rec.height = 100;
    BlockPainter p(Recorder::Render, &rec, &rec);
    rec.painter = &p;
    // Fills the list with blocks far outside the client area. PaintAll must empty the list without
    // showing them.
    p.Invalidate(0, 0, 1000, 1000);
    p.PaintAll();
    EXPECT_EQ(rec.shown, (std::vector<std::pair<int, int>>{{0, 0}, {128, 0}, {256, 0}}));
    EXPECT_TRUE(p.dirty.empty());

    rec.shown.clear();
    rec.width = 256;
    rec.height = 130;
    p.PaintAll();
    // A width of 256 fills two blocks exactly, yet the column at 256 is shown too: the last index
    // is 256 / 128 = 2, with no rounding down at an exact multiple.
    EXPECT_EQ(rec.shown, (std::vector<std::pair<int, int>>{{0, 0}, {128, 0}, {256, 0}, {0, 128}, {128, 128}, {256, 128}}));
}

struct LineCase {
    const char* name;
    int a, b, at;
    // A plain function pointer, so the lambdas in the tables must not capture anything.
    Pixels (*expected)();
};

// The ends are put in order, clipped to the block, and then the far pixel is left out. So 5 to 2
// sets 2 to 4, and 0 to 500 is cut to 127 and sets 0 to 126: a line running past the edge leaves
// the last column clear.
TEST(BlockPainter, HLineStopsOnePixelShortAndClips) {
    const LineCase cases[] = {
        {"reversed ends", 5, 2, 3, [] { return Row(3, 2, 4); }},
        {"past the right edge", 0, 500, 0, [] { return Row(0, 0, 126); }},
        {"from the left of the block", -5, 3, 127, [] { return Row(127, 0, 2); }},
        {"row above", 0, 10, -1, [] { return Pixels{}; }},
        {"row below", 0, 10, 128, [] { return Pixels{}; }},
        {"wholly left", -20, -1, 5, [] { return Pixels{}; }},
        {"wholly right", 128, 300, 5, [] { return Pixels{}; }},
        {"single point", 7, 7, 5, [] { return Pixels{}; }},
        {"extreme ends", INT_MIN, INT_MAX, 9, [] { return Row(9, 0, 126); }},
    };
    for (const LineCase& c : cases) {
        BlockPainter p(nullptr, nullptr);
        p.HLine(c.a, c.b, c.at, kColour);
        EXPECT_EQ(SetPixels(p), c.expected()) << c.name;
    }
}

TEST(BlockPainter, VLineStopsOnePixelShortAndClips) {
    const LineCase cases[] = {
        {"reversed ends", 5, 2, 3, [] { return Column(3, 2, 4); }},
        {"past the bottom", 0, 500, 0, [] { return Column(0, 0, 126); }},
        {"from above the block", -5, 3, 127, [] { return Column(127, 0, 2); }},
        {"column left", 0, 10, -1, [] { return Pixels{}; }},
        {"column right", 0, 10, 128, [] { return Pixels{}; }},
    };
    for (const LineCase& c : cases) {
        BlockPainter p(nullptr, nullptr);
        // VLine takes its fixed coordinate first and HLine takes it last, so the arguments are in
        // a different order here.
        p.VLine(c.at, c.a, c.b, kColour);
        EXPECT_EQ(SetPixels(p), c.expected()) << c.name;
    }
}

// Each of the four sides stops one pixel short. The right side still covers (14, 20) and the
// bottom side (10, 23), but no side reaches (14, 23).
TEST(BlockPainter, FrameRectLeavesTheFarCornerUnset) {
    BlockPainter p(nullptr, nullptr);
    p.FrameRect(10, 20, 14, 23, kColour);
    Pixels expected = Row(20, 10, 13);
    for (auto q : Row(23, 10, 13)) expected.insert(q);
    for (auto q : Column(10, 20, 22)) expected.insert(q);
    for (auto q : Column(14, 20, 22)) expected.insert(q);
    EXPECT_EQ(SetPixels(p), expected);
    EXPECT_EQ(p.Pixel(14, 23), 0u);
    EXPECT_EQ(p.Pixel(14, 20), kColour);
    EXPECT_EQ(p.Pixel(10, 23), kColour);
}

TEST(BlockPainter, HatchSetsOddCheckerboardFromTheClippedCorner) {
    {
        BlockPainter p(nullptr, nullptr);
        // A pixel is set when its column and row, counted from the clipped corner, add up to an
        // odd number.
        p.Hatch(0, 0, 2, 2, kColour);
        EXPECT_EQ(SetPixels(p), (Pixels{{1, 0}, {0, 1}}));
    }
    {
        // Cut at the left edge: the phase restarts at block column 0, so
        // pixel (0, 0) stays clear although the unclipped box would set it.
        BlockPainter p(nullptr, nullptr);
        p.Hatch(-1, 0, 4, 2, kColour);
        EXPECT_EQ(SetPixels(p), (Pixels{{1, 0}, {0, 1}, {2, 1}}));
    }
    {
        BlockPainter p(nullptr, nullptr);
        // Clipping leaves two columns and one row; counted from (126, 127), only the second pixel
        // is odd.
        p.Hatch(126, 127, 16, 16, kColour);
        EXPECT_EQ(SetPixels(p), (Pixels{{127, 127}}));
    }
    {
        // Sizes from files can be anything: nothing wraps, nothing escapes.
        BlockPainter p(nullptr, nullptr);
        p.Hatch(100, 120, INT_MAX, INT_MAX, kColour);
        Pixels s = SetPixels(p);
        // From (100, 120) there are 28 columns and 8 rows left in the block, and half of those
        // pixels are set.
        EXPECT_EQ(s.size(), 28u * 8u / 2u);
        EXPECT_EQ(s.count({101, 120}), 1u);
        EXPECT_EQ(s.count({100, 120}), 0u);
        BlockPainter q(nullptr, nullptr);
        // INT_MIN + INT_MAX is -1, so this box ends before the block starts. The next one starts
        // beyond the right edge, and the last has no width.
        q.Hatch(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kColour);
        q.Hatch(INT_MAX, 0, INT_MAX, 5, kColour);
        q.Hatch(5, 5, 0, 5, kColour);
        EXPECT_TRUE(SetPixels(q).empty());
    }
}

std::vector<uint8_t> NumberedImage(int w, int h) {
    // Pixel (x, y) holds red x, green y, blue 7, alpha 255.
    std::vector<uint8_t> img(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return img;
}

TEST(BlockPainter, DrawPixelsClipsAtTheBlockEdges) {
    BlockPainter p(nullptr, nullptr);
    std::vector<uint8_t> img = NumberedImage(16, 16);
    // Columns 0 to 7 of the image land on block columns 120 to 127, and rows 4 to 15 on block rows
    // 0 to 11.
    p.DrawPixels(img.data(), 16, 16, 120, -4, false);
    Pixels expected;
    for (int y = 0; y <= 11; ++y)
        for (int x = 120; x <= 127; ++x) expected.insert({x, y});
    EXPECT_EQ(SetPixels(p), expected);
    // Block (120, 0) shows image column 0, row 4; (127, 11) column 7, row 15.
    EXPECT_EQ(p.Pixel(120, 0), 0xFF000407u);
    EXPECT_EQ(p.Pixel(127, 11), 0xFF070F07u);

    BlockPainter q(nullptr, nullptr);
    // The offsets 128 and -16 are the nearest ones at which a 16-pixel image misses the block.
    // Near INT_MAX, adding the size to the position would overflow an int.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{128, 0}, {0, 128}, {-16, 0}, {0, -16},
                                                        {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 0}})
        q.DrawPixels(img.data(), 16, 16, x, y, false);
    EXPECT_TRUE(SetPixels(q).empty());
}

TEST(BlockPainter, DrawPixelsExchangesRedAndBlue) {
    BlockPainter p(nullptr, nullptr);
    const uint8_t pixel[4] = {0x10, 0x20, 0x30, 0xFF};
    p.DrawPixels(pixel, 1, 1, 3, 4, false);
    uint8_t stored[4];
    // Copied out as bytes to check the order in memory, which is blue, green, red, alpha. The
    // pixel is in row 4, column 3.
    std::memcpy(stored, &p.Pixels()[4 * 128 + 3], 4);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}));
}

TEST(BlockPainter, KeyedDrawingSkipsOnlyAlphaZeroAndNeverBlends) {
    // Four pixels: alpha 0 with colour, alpha 1, alpha 255, all zero.
    const uint8_t pixels[16] = {0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x01,
                                0x04, 0x05, 0x06, 0xFF, 0x00, 0x00, 0x00, 0x00};
    BlockPainter keyed(nullptr, nullptr);
    // A non-zero background separates a skipped pixel from one overwritten with zeros.
    std::fill(keyed.Pixels(), keyed.Pixels() + 128, 0x00112233u);
    keyed.DrawPixels(pixels, 4, 1, 0, 0, true);
    EXPECT_EQ(keyed.Pixel(0, 0), 0x00112233u);
    // Alpha 1 is enough for the pixel to be stored whole, alpha included, with nothing of the
    // background mixed in.
    EXPECT_EQ(keyed.Pixel(1, 0), 0x01010203u);
    EXPECT_EQ(keyed.Pixel(2, 0), 0xFF040506u);
    EXPECT_EQ(keyed.Pixel(3, 0), 0x00112233u);

    BlockPainter plain(nullptr, nullptr);
    std::fill(plain.Pixels(), plain.Pixels() + 128, 0x00112233u);
    plain.DrawPixels(pixels, 4, 1, 0, 0, false);
    EXPECT_EQ(plain.Pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(plain.Pixel(3, 0), 0u);
}

// Surface-layout pixels: every pixel, clipped like DrawPixels, or only each
// row's span, keyed on alpha where the span is not solid.
TEST(BlockPainter, DrawSurfacePixelsCopiesRowsOrTheirSpans) {
    // Each pixel carries its row and column in the low bytes, so 0xFF000F07 is row 15, column 7.
    std::vector<uint32_t> tile(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tile[y * 16 + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    tile[2 * 16 + 5] = 0x00ABCDEFu;  // alpha 0 inside row 2's span
    BlockPainter p(nullptr, nullptr);
    p.DrawSurfacePixels(tile.data(), 16, 16, 120, -4, nullptr);
    Pixels expected;
    for (int y = 0; y <= 11; ++y)
        for (int x = 120; x <= 127; ++x) expected.insert({x, y});
    EXPECT_EQ(SetPixels(p), expected);
    EXPECT_EQ(p.Pixel(120, 0), 0xFF000400u);
    EXPECT_EQ(p.Pixel(127, 11), 0xFF000F07u);

    std::vector<BlockPainter::RowSpan> spans(16, {0, 0, true});  // rows without a span draw nothing
    // A span includes its start but not its end: columns 3 to 8. Being solid, it is copied without
    // a look at alpha.
    spans[1] = {3, 9, true};
    // Not solid, so column 5 with its alpha of 0 is skipped and the background stays.
    spans[2] = {4, 16, false};
    BlockPainter q(nullptr, nullptr);
    std::fill(q.Pixels(), q.Pixels() + 128 * 128, 0x00112233u);
    q.DrawSurfacePixels(tile.data(), 16, 16, -2, 10, spans.data());
    for (int x = 0; x < 16; ++x) {
        const int u = x + 2;  // tile column shown at block column x
        EXPECT_EQ(q.Pixel(x, 10), 0x00112233u) << x;
        // With the tile at -2, its columns 3 to 8 appear at block columns 1 to 6.
        EXPECT_EQ(q.Pixel(x, 11), u >= 3 && u < 9 ? tile[16 + u] : 0x00112233u) << x;
        EXPECT_EQ(q.Pixel(x, 12), u >= 4 && u < 16 && u != 5 ? tile[32 + u] : 0x00112233u) << x;
    }

    BlockPainter r(nullptr, nullptr);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{128, 0}, {0, 128}, {-16, 0}, {0, -16},
                                                        {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 0}})
        r.DrawSurfacePixels(tile.data(), 16, 16, x, y, spans.data());
    EXPECT_TRUE(SetPixels(r).empty());
}

TEST(BlockPainter, DrawImageTakesOnlyColourImages) {
    Image colour(2, 2, 4);
    colour.SetPixel(1, 1, 0x80302010u);  // bytes 10 20 30 80
    BlockPainter p(nullptr, nullptr);
    // Placed so that just the image's pixel (0, 0) to (1, 1) square fits in the block's last
    // corner; the untouched pixels have alpha 0 and are skipped by the key.
    p.DrawImage(colour, 126, 126, true);
    EXPECT_EQ(SetPixels(p), (Pixels{{127, 127}}));
    EXPECT_EQ(p.Pixel(127, 127), 0x80102030u);

    Image indexed(2, 2, 1);
    // The index and a palette value are non-zero, so that an indexed image drawn by mistake would
    // be likely to leave visible pixels.
    indexed.Fill(5);
    indexed.palette[15] = 63;
    BlockPainter q(nullptr, nullptr);
    q.DrawImage(indexed, 0, 0, false);
    EXPECT_TRUE(SetPixels(q).empty());
}

TEST(BlockPainter, ClearBlockAndExternalSurfaceMemory) {
    std::vector<uint32_t> memory(128 * 128, 0x12345678u);
    BlockPainter p(nullptr, nullptr);
    // Marks the painter's own surface before the switch, to show later that it was kept.
    p.Pixels()[5] = 9;
    p.UseSurfaceMemory(memory.data());
    p.HLine(0, 3, 0, kColour);
    EXPECT_EQ(memory[0], kColour);
    EXPECT_EQ(memory[3], 0x12345678u);
    p.ClearBlock();
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0u), 128 * 128);
    // Null goes back to the painter's own surface. The 9 is still there, because the clearing
    // before went to the caller's memory.
    p.UseSurfaceMemory(nullptr);
    EXPECT_EQ(p.Pixel(5, 0), 9u);
    p.ClearBlock();
    EXPECT_TRUE(SetPixels(p).empty());
}

}  // namespace
