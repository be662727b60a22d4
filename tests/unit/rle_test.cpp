/*
 * Checks the 8-bit and 16-bit run-length coders against hand-written codes and then by round trips
 * over generated data. Encode8 and Encode16 wrap the encoders: they size the output for the worst
 * case, check the reported length and trim the result to it, so the tests can compare whole
 * vectors. The decoder tests fill their targets with a marker value first, which shows how far a
 * decoder wrote. Decoders return true once the requested number of cells is filled and false when
 * the data ends earlier.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/rle.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

Bytes Encode8(const Bytes& in) {
    Bytes out(RleEncode8MaxBytes(in.size()));
    // Starts at -1 so that an encoder that left it unset would fail the comparison with the end
    // pointer.
    int byteCount = -1;
    uint8_t* end = RleEncode8(out.data(), static_cast<int>(in.size()), byteCount, in.data());
    EXPECT_EQ(end - out.data(), byteCount);
    out.resize(static_cast<size_t>(byteCount));
    return out;
}

Words Encode16(const Words& in) {
    Words out(RleEncode16MaxWords(in.size()));
    int byteCount = -1;
    // Unlike the 8-bit encoder, which returns the end of its output, this one returns the number
    // of input words.
    EXPECT_EQ(RleEncode16(out.data(), static_cast<int>(in.size()), byteCount, in.data()),
              static_cast<int>(in.size()));
    EXPECT_EQ(byteCount % 2, 0);
    // The count is in bytes although the output is words, so it is halved; an odd count would lose
    // half a word here.
    out.resize(static_cast<size_t>(byteCount / 2));
    return out;
}

// Round brackets matter: Bytes{n, v} would be a list of two bytes instead of n copies of v.
Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }

struct Encode8Case {
    const char* what;
    Bytes in;
    Bytes out;
};

TEST(Rle, Encode8Choices) {
    // A run is FF, count, value. Three bytes are what three equal literals cost as well, so runs
    // of ordinary bytes begin at four. FF itself marks a run and therefore needs the run form even
    // when it stands alone. A run holds at most 254: 300 bytes become 254 + 46, and 46 is 0x2E.
    const Encode8Case cases[] = {
        {"three equal bytes stay literals", {5, 5, 5}, {5, 5, 5}},
        {"four equal bytes become a run", {5, 5, 5, 5}, {0xFF, 4, 5}},
        {"a lone FF is a run of one", {0xFF}, {0xFF, 1, 0xFF}},
        {"two FF are one run", {0xFF, 0xFF}, {0xFF, 2, 0xFF}},
        {"300 bytes split at 254", Repeat(300, 7), {0xFF, 0xFE, 7, 0xFF, 0x2E, 7}},
        {"254 bytes are one run", Repeat(254, 9), {0xFF, 0xFE, 9}},
        {"255 bytes leave a literal", Repeat(255, 9), {0xFF, 0xFE, 9, 9}},
        {"mixed", {1, 2, 2, 3, 3, 3, 3, 0xFF, 0}, {1, 2, 2, 0xFF, 4, 3, 0xFF, 1, 0xFF, 0}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Encode8(c.in), c.out);
    }
}

struct Encode16Case {
    const char* what;
    Words in;
    Words out;
};

TEST(Rle, Encode16Choices) {
    // A run is one word with FF in its high byte and the count in its low byte, followed by the
    // value. Two equal words already use it. The count goes up to 255, so 257 words become 255 +
    // 2, while 256 leave a single 3 that is written as a literal.
    const Encode16Case cases[] = {
        {"two equal words are a run", {0x1234, 0x1234}, {0xFF02, 0x1234}},
        {"a word with high byte FF is a run of one", {0xFF10}, {0xFF01, 0xFF10}},
        {"single words are literals", {1, 2, 0xFEFF}, {1, 2, 0xFEFF}},
        {"runs stop at 255", Words(256, 3), {0xFFFF, 3, 3}},
        {"257 equal words", Words(257, 0xFFFF), {0xFFFF, 0xFFFF, 0xFF02, 0xFFFF}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Encode16(c.in), c.out);
    }
}

TEST(Rle, Encode8ReportsByteCount) {
    Bytes in{5, 5, 5};
    Bytes out(RleEncode8MaxBytes(in.size()));
    int byteCount = 0;
    RleEncode8(out.data(), 3, byteCount, in.data());
    EXPECT_EQ(byteCount, 3);
}

TEST(Rle, Decode8) {
    // A zero-length run consumes its three bytes and writes nothing.
    Bytes src{0xFF, 0x00, 0x41, 0x42};
    // FF 00 41 is the empty run, so the one cell asked for must come from the literal 42.
    uint8_t out = 0;
    EXPECT_TRUE(RleDecode8(&out, 1, src.data(), src.size()));
    EXPECT_EQ(out, 0x42);

    // A run that would pass the end is cut there; nothing beyond count changes.
    Bytes dst(4, 0xAA);
    // After the literal 1, two of the three requested cells are free, so the run of 200 writes two
    // 7s. Cutting it still counts as success.
    Bytes run{1, 0xFF, 200, 7};
    EXPECT_TRUE(RleDecode8(dst.data(), 3, run.data(), run.size()));
    EXPECT_EQ(dst, (Bytes{1, 7, 7, 0xAA}));
}

TEST(Rle, Decode16) {
    // 0xFFFF is never a literal: it is a run of 255 copies of the next word.
    Words src{0xFFFF, 0x0102, 0x0005};
    // One word longer than the 256 requested: 255 copies and the literal 5 fill those, and the
    // last word must stay 0.
    Words dst(257, 0);
    EXPECT_TRUE(RleDecode16(dst.data(), 256, src.data(), src.size()));
    for (int i = 0; i < 255; ++i) ASSERT_EQ(dst[i], 0x0102) << i;
    EXPECT_EQ(dst[255], 0x0005);
    EXPECT_EQ(dst[256], 0);

    // Filled with a pattern that has high bits set, so the decoder has to write full 32-bit cells.
    // The word after the FF02 marker is taken as a value even though its own high byte is FF.
    std::vector<uint32_t> wide(3, 0xDEADBEEF);
    Words src2{0xFEFF, 0xFF02, 0xFFFE};
    EXPECT_TRUE(RleDecode16To32(wide.data(), 3, src2.data(), src2.size()));
    EXPECT_EQ(wide, (std::vector<uint32_t>{0xFEFF, 0xFFFE, 0xFFFE}));
}

TEST(Rle, DecodersReportRunningOutOfData) {
    struct Case8 {
        const char* what;
        Bytes src;
        int count;
    };
    // Each source yields fewer cells than count. The zero runs show that reading data without
    // producing cells must end in failure, not in an endless loop.
    const Case8 cases8[] = {
        {"no data", {}, 1},
        {"literals short", {1, 2}, 3},
        {"run marker alone", {0xFF}, 1},
        {"run without value", {0xFF, 3}, 3},
        {"run too short", {0xFF, 2, 9}, 3},
        {"zero runs only", {0xFF, 0, 1, 0xFF, 0, 1}, 1},
    };
    for (const auto& c : cases8) {
        SCOPED_TRACE(c.what);
        // Copy to an exact-size heap buffer so a read past it is caught by ASan.
        std::vector<uint8_t> src(c.src);
        Bytes dst(static_cast<size_t>(c.count), 0xAA);
        // The empty case passes a null pointer with size 0, which the decoder must refuse without
        // reading from it.
        EXPECT_FALSE(RleDecode8(dst.data(), c.count, src.empty() ? nullptr : src.data(), src.size()));
    }
    // What was produced before the data ran out is kept.
    Bytes part(4, 0xAA);
    // One literal and a run of two give three cells of the four wanted; the fourth keeps its AA.
    Bytes src{1, 0xFF, 2, 9};
    EXPECT_FALSE(RleDecode8(part.data(), 4, src.data(), src.size()));
    EXPECT_EQ(part, (Bytes{1, 9, 9, 0xAA}));

    // A run of five whose value word is absent.
    Words w{0xFF05};
    Words dst16(5, 0);
    EXPECT_FALSE(RleDecode16(dst16.data(), 5, w.data(), w.size()));
    std::vector<uint32_t> dst32(3, 0);
    Words lit{1, 2};
    EXPECT_FALSE(RleDecode16To32(dst32.data(), 3, lit.data(), lit.size()));
    EXPECT_EQ(dst32, (std::vector<uint32_t>{1, 2, 0}));
}

// Data with long and short runs, 0xFF bytes and high-byte-0xFF words.
template <typename T>
std::vector<T> RandomRuns(std::mt19937& rng, size_t n, T maxValue) {
    std::vector<T> v;
    std::uniform_int_distribution<int> longRun(1, 600), shortRun(1, 5), pick(0, 7);
    std::uniform_int_distribution<uint32_t> val(0, maxValue);
    while (v.size() < n) {
        // One kind in eight picks the largest value, which needs the run form, and one in eight
        // picks a run of up to 600, long enough to be split. The rest are short runs of 1 to 5.
        // The last run is cut so that exactly n cells come out.
        int kind = pick(rng);
        T value = kind == 0 ? maxValue : static_cast<T>(val(rng));
        int run = kind == 1 ? longRun(rng) : shortRun(rng);
        for (int k = 0; k < run && v.size() < n; ++k) v.push_back(value);
    }
    return v;
}

TEST(Rle, RandomRoundTrips) {
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 50; ++round) {
        size_t n = static_cast<size_t>(rng() % 5000);
        auto bytes = RandomRuns<uint8_t>(rng, n, 0xFF);
        Bytes coded = Encode8(bytes);
        EXPECT_LE(coded.size(), RleEncode8MaxBytes(n));
        // The extra byte is a guard behind the n requested cells. It also keeps back() valid when
        // n is 0.
        Bytes back(n + 1, 0x5A);
        ASSERT_TRUE(RleDecode8(back.data(), static_cast<int>(n), coded.data(), coded.size()));
        EXPECT_EQ(back.back(), 0x5A);
        back.pop_back();
        ASSERT_EQ(back, bytes) << "round " << round;

        auto words = RandomRuns<uint16_t>(rng, n, 0xFFFF);
        Words wcoded = Encode16(words);
        EXPECT_LE(wcoded.size(), RleEncode16MaxWords(n));
        Words wback(n, 0);
        ASSERT_TRUE(RleDecode16(wback.data(), static_cast<int>(n), wcoded.data(), wcoded.size()));
        ASSERT_EQ(wback, words) << "round " << round;
        // Starts with every bit set, so the upper half of each cell must be cleared by the
        // decoder.
        std::vector<uint32_t> wide(n, 0xFFFFFFFF);
        ASSERT_TRUE(RleDecode16To32(wide.data(), static_cast<int>(n), wcoded.data(), wcoded.size()));
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(wide[i], words[i]) << i;
    }
    // Purely random bytes, too: few runs, many 0xFF.
    for (int round = 0; round < 20; ++round) {
        Bytes bytes(static_cast<size_t>(rng() % 3000));
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        Bytes coded = Encode8(bytes);
        Bytes back(bytes.size());
        ASSERT_TRUE(RleDecode8(back.data(), static_cast<int>(back.size()), coded.data(), coded.size()));
        ASSERT_EQ(back, bytes);
    }
}

}  // namespace
