/*
 * Checks PNG reading and writing from two sides. Small files are assembled byte by byte with
 * MakePng, written to a temporary directory and read back, which gives control over headers,
 * palettes, transparency and damage. Real files from PngSuite, where installed, are compared with
 * libpng's own expansion and with values worked out by hand. The band reader is held to the same
 * result as the whole-picture reader by a receiver that joins the bands again. Pixels are compared
 * as four bytes each, in the order red, green, blue, alpha.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image/png_io.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

// --- Fixtures built chunk by chunk, so every field is under the test's control.

void Chunk(ByteWriter& w, const char* type, const std::vector<uint8_t>& data) {
    // The length is big-endian and counts the data alone, while the checksum covers the four type
    // letters and the data. That is why both are joined in body before the CRC is taken.
    uint32_t n = static_cast<uint32_t>(data.size());
    w.U8(n >> 24).U8(n >> 16).U8(n >> 8).U8(n);
    // Exactly four letters are copied, so the string's terminating zero stays out of the file.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    w.Raw(body.data(), body.size());
    uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    w.U8(crc >> 24).U8(crc >> 16).U8(crc >> 8).U8(crc);
}

// PNG stores its integers with the most significant byte first, whatever the machine's own order.
std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// The description of a PNG to build. Nothing checks the fields against each other, so a test can
// claim a size that its rows do not fill.
struct PngFixture {
    PngFixture(uint32_t w, uint32_t h, uint8_t d, uint8_t type, std::vector<std::vector<uint8_t>> r,
            std::vector<uint8_t> palette = {}, std::vector<uint8_t> transparency = {})
        : width(w), height(h), depth(d), colourType(type), rows(std::move(r)),
          plte(std::move(palette)), trns(std::move(transparency)) {}
    uint32_t width, height;
    uint8_t depth, colourType;
    std::vector<std::vector<uint8_t>> rows;  // packed samples, without filter byte
    // An empty vector means that MakePng leaves the chunk out altogether.
    std::vector<uint8_t> plte, trns;
};

// Builds a complete file in the order the format demands: signature, IHDR, PLTE, tRNS, IDAT, IEND.
// The palette has to precede the transparency that refers to it, and both have to precede the
// image data.
std::vector<uint8_t> MakePng(const PngFixture& s) {
    ByteWriter w;
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    w.Raw(sig, 8);
    std::vector<uint8_t> ihdr = Be32(s.width);
    for (uint8_t b : Be32(s.height)) ihdr.push_back(b);
    // The three zeros are the compression, filter and interlace methods; fixtures are thus never
    // interlaced.
    ihdr.insert(ihdr.end(), {s.depth, s.colourType, 0, 0, 0});
    Chunk(w, "IHDR", ihdr);
    if (!s.plte.empty()) Chunk(w, "PLTE", s.plte);
    if (!s.trns.empty()) Chunk(w, "tRNS", s.trns);
    std::vector<uint8_t> raw;
    for (const auto& r : s.rows) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // packedSize is the buffer's capacity on the way into compress and the length used on the way
    // out. The resize afterwards drops the unused tail, which would otherwise end up in the IDAT
    // chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    Chunk(w, "IDAT", packed);
    Chunk(w, "IEND", {});
    return w.bytes;
}

// A palette of n entries, entry i = (i, 2i, 3i) mod 256 with a marker in red.
std::vector<uint8_t> Palette(int n) {
    std::vector<uint8_t> p;
    for (int i = 0; i < n; ++i) {
        // Entry 3 becomes (103, 6, 9), so a decoded pixel tells its index. The 100 also keeps
        // entry 0 apart from the black that indices past the palette read as.
        p.push_back(uint8_t(i + 100));
        p.push_back(uint8_t(2 * i));
        p.push_back(uint8_t(3 * i));
    }
    return p;
}

// Gives each test a temporary directory of its own and a short way from bytes in memory to a
// decoded picture.
class PngTest : public testing::Test {
protected:
    // Goes through a real file because ReadPng takes a name. The same name is overwritten at each
    // call, and the result is null when the file is refused.
    std::unique_ptr<PngPixels> Read(const std::vector<uint8_t>& bytes) {
        std::string name = dir.File("t.png");
        WriteBytes(name, bytes);
        return ReadPng(name.c_str());
    }
    // Pixel x of row y as 4 bytes.
    static std::vector<uint8_t> Px(const PngPixels& p, int x, int y) {
        // The cast comes first so that the product is formed in size_t, not in int. The caller
        // must keep x and y inside the picture, as nothing is checked here.
        const uint8_t* q = p.pixels.data() + (static_cast<size_t>(y) * p.width + x) * 4;
        return {q[0], q[1], q[2], q[3]};
    }
    TempDir dir;
};

using Rgba = std::vector<uint8_t>;

TEST_F(PngTest, EightBitColourKinds) {
    PngFixture rgba{2, 1, 8, 6, {{1, 2, 3, 4, 5, 6, 7, 8}}};
    auto p = Read(MakePng(rgba));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{1, 2, 3, 4, 5, 6, 7, 8}));

    // Without an alpha channel the pixels come out opaque.
    PngFixture rgb{2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}};
    p = Read(MakePng(rgb));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{1, 2, 3, 255, 4, 5, 6, 255}));

    // Grey is repeated into all three colours. The first pixel keeps its 9 under alpha 0: colours
    // are not multiplied by alpha.
    PngFixture ga{2, 1, 8, 4, {{9, 0, 200, 77}}};
    p = Read(MakePng(ga));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{9, 9, 9, 0, 200, 200, 200, 77}));
}

TEST_F(PngTest, PaletteTransparencyComesFromTrns) {
    // tRNS holds one alpha per palette entry from entry 0 on and may be shorter than the palette.
    // Here it covers entry 0 alone, and the entries after its end are opaque.
    PngFixture s{4, 1, 8, 3, {{0, 1, 2, 3}}, Palette(4), {0}};
    auto p = Read(MakePng(s));
    ASSERT_TRUE(p);
    EXPECT_EQ(Px(*p, 0, 0), (Rgba{100, 0, 0, 0}));
    EXPECT_EQ(Px(*p, 1, 0), (Rgba{101, 2, 3, 255}));
    EXPECT_EQ(Px(*p, 3, 0), (Rgba{103, 6, 9, 255}));

    // Now the third of three values is 0, so entry 2 turns transparent, and entry 3, past the end,
    // stays opaque.
    s.trns = {255, 255, 0};
    p = Read(MakePng(s));
    ASSERT_TRUE(p);
    EXPECT_EQ(Px(*p, 0, 0)[3], 255);
    EXPECT_EQ(Px(*p, 1, 0)[3], 255);
    EXPECT_EQ(Px(*p, 2, 0), (Rgba{102, 4, 6, 0}));
    EXPECT_EQ(Px(*p, 3, 0)[3], 255);
}

TEST_F(PngTest, GreyTransparencyMatchesTheTrnsSample) {
    // For grey images tRNS is a single 16-bit sample, here 0 * 256 + 17 = 17. Pixels equal to it
    // become transparent; the sample 0 stays opaque although one of the two bytes is 0.
    PngFixture s{3, 1, 8, 0, {{17, 18, 0}}, {}, {0, 17}};
    auto p = Read(MakePng(s));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{17, 17, 17, 0, 18, 18, 18, 255, 0, 0, 0, 255}));
}

TEST_F(PngTest, LowBitPalettesUnpackHighBitsFirstAndStayOpaque) {
    // 3 pixels at 4 bits: 0x12, 0x30 -> indices 1, 2, 3 (the third is the
    // high nibble of the second byte). tRNS does not apply below 8 bits.
    PngFixture four{3, 1, 4, 3, {{0x12, 0x30}}, Palette(4), {0, 0, 0, 0}};
    auto p = Read(MakePng(four));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{101, 2, 3, 255, 102, 4, 6, 255, 103, 6, 9, 255}));

    // Nine pixels at one bit need a second byte, and pixel 8 is its top bit. The set bits give
    // index 1 at both ends and index 0 between, which the tRNS value of 0 would make transparent
    // if it applied.
    PngFixture one{9, 1, 1, 3, {{0x80, 0x80}}, Palette(2), {0}};
    p = Read(MakePng(one));
    ASSERT_TRUE(p);
    EXPECT_EQ(Px(*p, 0, 0), (Rgba{101, 2, 3, 255}));
    for (int x = 1; x < 8; ++x) EXPECT_EQ(Px(*p, x, 0), (Rgba{100, 0, 0, 255})) << x;
    EXPECT_EQ(Px(*p, 8, 0), (Rgba{101, 2, 3, 255}));
}

TEST_F(PngTest, LowBitGreyExpandsToGreyLevels) {
    // Four-bit levels are stretched by 17 so that 15 reaches 255: the nibbles F and 5 give 255 and
    // 85.
    PngFixture four{2, 1, 4, 0, {{0xF5}}};
    auto p = Read(MakePng(four));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{255, 255, 255, 255, 85, 85, 85, 255}));
    // 0x40 is binary 01 followed by padding, so the pixels are black and then white.
    PngFixture one{2, 1, 1, 0, {{0x40}}};
    p = Read(MakePng(one));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST_F(PngTest, IndicesPastThePaletteReadAsOpaqueBlack) {
    // Index 1 takes its alpha of 8 from the second tRNS value. Indices 2 and 255 lie past the two
    // entries, and in a file they are data like any other, so they must not reach beyond the
    // table.
    PngFixture s{3, 1, 8, 3, {{1, 2, 255}}, Palette(2), {7, 8}};
    auto p = Read(MakePng(s));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{101, 2, 3, 8, 0, 0, 0, 255, 0, 0, 0, 255}));
    PngFixture four{2, 1, 4, 3, {{0x1F}}, Palette(2)};
    p = Read(MakePng(four));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (Rgba{101, 2, 3, 255, 0, 0, 0, 255}));
}

TEST_F(PngTest, UnsupportedKindsAreRefused) {
    struct Case { uint8_t depth, type; std::vector<uint8_t> row; bool palette; };
    const Case cases[] = {
        {16, 0, {0, 1}, false},             // 16-bit grey
        {16, 2, {0, 1, 0, 2, 0, 3}, false}, // 16-bit colour
        {16, 6, {0, 1, 0, 2, 0, 3, 0, 4}, false},
        {2, 0, {0x40}, false},              // 2-bit grey
        {2, 3, {0x40}, true},               // 2-bit palette
    };
    for (const Case& c : cases) {
        // Colour type 3 gets a palette, so that the refusal is due to the bit depth and not to a
        // missing PLTE chunk.
        PngFixture s{1, 1, c.depth, c.type, {c.row}, c.palette ? Palette(4) : std::vector<uint8_t>{}};
        EXPECT_FALSE(Read(MakePng(s))) << int(c.depth) << "/" << int(c.type);
    }
}

TEST_F(PngTest, DamagedAndHostileFilesAreRefused) {
    PngFixture good{4, 4, 8, 6, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(16, 9))};
    std::vector<uint8_t> bytes = MakePng(good);
    // The undamaged file must be readable, or the refusals below would prove nothing.
    ASSERT_TRUE(Read(bytes));

    EXPECT_FALSE(Read({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}));
    EXPECT_FALSE(Read({}));
    // Cut at every length: never accepted, never out of bounds.
    for (size_t n = 0; n < bytes.size() - 12; n += 3) {
        // The last 12 bytes are the empty IEND chunk: length, type and checksum. The loop ends
        // before them, so each cut here loses at least part of the image data's chunk.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(Read(cut)) << n;
    }
    std::vector<uint8_t> badCrc = bytes;
    // The checksum starts after 8 bytes of signature, 4 of length, 4 of type and 13 of header
    // data: 8 + 4 + 4 + 13 = 29.
    badCrc[29] ^= 0xFF;  // IHDR checksum
    EXPECT_FALSE(Read(badCrc));

    // Enormous sizes with a few bytes of data: refused before allocating.
    PngFixture huge{1000000, 1000000, 8, 6, {{1, 2, 3, 4}}};
    EXPECT_FALSE(Read(MakePng(huge)));
    // The largest width the format allows; four bytes for each pixel no longer fit in 32 bits.
    PngFixture wide{0x7FFFFFFF, 1, 8, 0, {{1}}};
    EXPECT_FALSE(Read(MakePng(wide)));
    PngFixture longer{100, 20000, 8, 0, {{1}}};  // within the bound, data too short
    EXPECT_FALSE(Read(MakePng(longer)));
    PngFixture zero{0, 1, 8, 0, {{}}};
    EXPECT_FALSE(Read(MakePng(zero)));
}

// Sizes within the limits may still be more than the machine can give.
TEST_F(PngTest, AnAllocationFailureIsARefusedRead) {
    const std::string name = dir.File("big.png");
    // The file itself is small because its rows are uniform, so the memory is needed for the
    // decoded picture and not for the input.
    WriteBytes(name, MakePng(PngFixture{512, 512, 8, 0, std::vector<std::vector<uint8_t>>(512, std::vector<uint8_t>(512, 40))}));
    // A recognisable picture that the failed load must leave in place.
    Image image(3, 2, 4);
    image.Fill(0x11223344);
    {
        // The limit lasts as long as this object. The block ends before the final load, which
        // needs the full amount.
        AllocationLimit limit(512 << 10);  // the RGBA result is 1 MiB
        EXPECT_FALSE(ReadPng(name.c_str()));
        EXPECT_FALSE(image.LoadPng(name.c_str()));
        // Shows that an allocation was really turned down, so the two failures above are not due
        // to something else in the file.
        EXPECT_GT(AllocationLimit::Refused(), 0u);
    }
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.GetPixel(2, 1), 0x11223344u);
    ASSERT_TRUE(image.LoadPng(name.c_str()));
    EXPECT_EQ(image.width, 512);
}

TEST_F(PngTest, WriteThenReadGivesTheSameBytes) {
    // The second pixel has alpha 0 but bright colours; these have to survive, since the bytes must
    // come back exactly as written.
    const Rgba px = {1, 2, 3, 4, 250, 251, 252, 0, 0, 0, 0, 0, 9, 8, 7, 255};
    std::string name = dir.File("w.png");
    ASSERT_TRUE(WritePng(px.data(), 2, 2, name.c_str()));
    auto p = ReadPng(name.c_str());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 2);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->pixels, px);

    // The file is 8-bit RGBA, not interlaced, with no palette or gamma chunks.
    std::vector<uint8_t> bytes = ReadBytes(name);
    // Signature and IHDR chunk take 8 + 25 = 33 bytes. The header data begins at 16, so depth
    // follows the two 4-byte sizes at 24, colour type is at 25 and interlace at 28.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[24], 8);   // depth
    EXPECT_EQ(bytes[25], 6);   // RGBA
    EXPECT_EQ(bytes[28], 0);   // not interlaced
    std::string all(bytes.begin(), bytes.end());
    EXPECT_EQ(all.find("PLTE"), std::string::npos);
    EXPECT_EQ(all.find("gAMA"), std::string::npos);
}

TEST_F(PngTest, FailedWritesReturnFalseAndKeepTheOldFile) {
    const Rgba px = {1, 2, 3, 4};
    EXPECT_FALSE(WritePng(px.data(), 1, 1, dir.File("no/such/dir/x.png").c_str()));
    std::string name = dir.File("keep.png");
    WriteBytes(name, {'o', 'l', 'd'});
    EXPECT_FALSE(WritePng(px.data(), 0, 1, name.c_str()));
    EXPECT_FALSE(WritePng(px.data(), 1, -1, name.c_str()));
    // A 2 x 2 picture needs 16 bytes and this record holds 3. The size must be checked before any
    // row is read from it.
    PngPixels shortRecord{2, 2, {1, 2, 3}};
    EXPECT_FALSE(WritePng(shortRecord, name.c_str()));
    EXPECT_EQ(ReadBytes(name), (Rgba{'o', 'l', 'd'}));
}

// --- PngSuite: real files from libpng's sources, checked against libpng's
// own expansion (an independent decode path using its transforms).

struct Reference {
    // What libpng makes of a file, along with the depth and colour type from the raw header. Those
    // two are needed as stored, because the transforms change what libpng reports after reading.
    bool ok = false;
    int width = 0, height = 0, depth = 0, colourType = 0;
    std::vector<uint8_t> rgba;
};

bool ReferenceDecode(FILE* fp, Reference* r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns a value
    // other than 0. Both structures are released here, also when only the first could be created.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, fp);
    // The transforms turn palettes into RGB, low-bit grey into 8 bits, tRNS into alpha, grey into
    // RGB and 16-bit samples into 8-bit ones. What remains is 3 or 4 channels of one byte.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB | PNG_TRANSFORM_STRIP_16, nullptr);
    r->width = static_cast<int>(png_get_image_width(png, info));
    r->height = static_cast<int>(png_get_image_height(png, info));
    int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    r->rgba.resize(static_cast<size_t>(r->width) * r->height * 4);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            uint8_t* o = &r->rgba[(static_cast<size_t>(y) * r->width + x) * 4];
            const uint8_t* s = rows[y] + static_cast<size_t>(x) * channels;
            o[0] = s[0], o[1] = s[1], o[2] = s[2];
            o[3] = channels == 4 ? s[3] : 255;
        }
    // The rows belong to the structures freed here, so the pixels had to be copied out first.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Reference Decode(const std::string& path) {
    Reference r;
    std::vector<uint8_t> b = ReadBytes(path);
    // The depth and colour type are read by position below, so a file too short to hold a header
    // comes back with ok still false.
    if (b.size() < 29) return r;
    r.depth = b[24];
    r.colourType = b[25];
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return r;
    r.ok = ReferenceDecode(fp, &r);
    // ReferenceDecode leaves the file open on success and on failure alike, so closing it is done
    // here.
    fclose(fp);
    return r;
}

TEST(PngSuiteTest, EveryFileIsRefusedOrDecodedAsTheTableSays) {
    std::filesystem::path suite = std::filesystem::path(GLK_SOURCE_DIR) / "deps" / "pngsuite";
    if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "PngSuite not installed (scripts/install-deps)";
    int accepted = 0, refused = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".png") continue;
        std::string path = entry.path().string();
        SCOPED_TRACE(path);
        Reference ref = Decode(path);
        // Even files that ReadPng refuses must be valid for libpng, which shows that they are
        // turned down for their kind and not for damage.
        ASSERT_TRUE(ref.ok);
        auto ours = ReadPng(path.c_str());
        // The stored depth decides: 16-bit and 2-bit files are refused, the others must decode.
        if (ref.depth == 16 || ref.depth == 2) {
            EXPECT_FALSE(ours);
            ++refused;
            continue;
        }
        ASSERT_TRUE(ours);
        ++accepted;
        ASSERT_EQ(ours->width, ref.width);
        ASSERT_EQ(ours->height, ref.height);
        // libpng applies tRNS to low-bit and RGB images too, whereas ReadPng leaves those opaque.
        // The reference's alpha is therefore set to 255 for them before comparing.
        std::vector<uint8_t> expected = ref.rgba;
        // tRNS applies only to 8-bit palette and grey images.
        if (ref.depth < 8 || ref.colourType == 2)
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        EXPECT_EQ(ours->pixels, expected);
    }
    // The lower bounds keep the test from passing on a directory that holds few files or none.
    EXPECT_GE(accepted, 30);
    EXPECT_GE(refused, 15);
}

TEST(PngSuiteTest, HandCheckedPixels) {
    std::filesystem::path suite = std::filesystem::path(GLK_SOURCE_DIR) / "deps" / "pngsuite";
    if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "PngSuite not installed (scripts/install-deps)";
    // Values worked out by hand from the files' raw rows and chunks.
    struct Case { const char* file; int x, y; Rgba rgba; };
    const Case cases[] = {
        {"basn0g01.png", 0, 0, {255, 255, 255, 255}},   // first row byte FF
        {"basn0g01.png", 31, 0, {0, 0, 0, 255}},        // last row byte FE, low bit 0
        {"basn0g01.png", 31, 31, {0, 0, 0, 255}},
        {"basn3p04.png", 0, 0, {0xFF, 0x00, 0x00, 255}},  // nibble 8, PLTE[8] = FF 00 00
        {"basn3p04.png", 4, 0, {0xFF, 0x66, 0x00, 255}},  // row byte 55: PLTE[5]
        {"basn3p08.png", 0, 0, {0x01, 0x00, 0x00, 255}},  // index A5
        {"ftbbn3p08.png", 0, 0, {0xFF, 0xFF, 0xFF, 0}},   // index 0, tRNS {0}
        {"basn4a08.png", 0, 0, {0xFF, 0xFF, 0xFF, 0x00}}, // grey FF, alpha 00
    };
    for (const Case& c : cases) {
        auto p = ReadPng((suite / c.file).string().c_str());
        ASSERT_TRUE(p) << c.file;
        ASSERT_EQ(p->width, 32);
        const uint8_t* q = p->pixels.data() + (static_cast<size_t>(c.y) * p->width + c.x) * 4;
        EXPECT_EQ(Rgba(q, q + 4), c.rgba) << c.file << " " << c.x << "," << c.y;
    }
}


// Reassembles a picture from its bands, checking that they come top to
// bottom, each of the asked size but the last.
struct Bands {
    int bandRows = 0;
    int stopAfter = -1;  // stop after this many bands (-1: never)
    int count = 0;
    int width = 0, height = 0, nextY = 0;
    bool wellFormed = true;
    std::vector<uint8_t> pixels;

    // Static, because the reader takes a plain function and hands back the pointer it was given as
    // self. Returning false asks the reader to stop.
    static bool Take(void* self, int width, int height, int y, int rows, const uint8_t* rgba) {
        auto& b = *static_cast<Bands*>(self);
        // The first band fixes the picture's size, and later ones must repeat it.
        if (b.count == 0) b.width = width, b.height = height;
        // The last band is recognised by reaching the bottom edge and may be shorter: 32 rows in
        // bands of 7 end with one of 4.
        const bool last = y + rows == height;
        if (width != b.width || height != b.height || y != b.nextY || rows < 1 || (!last && rows != b.bandRows))
            b.wellFormed = false;
        b.pixels.insert(b.pixels.end(), rgba, rgba + static_cast<size_t>(width) * rows * 4);
        b.nextY = y + rows;
        ++b.count;
        // The count is at least 1 here, so a stopAfter of -1 is not met and the reading goes on.
        return b.count != b.stopAfter;
    }
};

TEST(PngSuiteTest, BandsOfAnySizeReassembleToThePicture) {
    std::filesystem::path suite = std::filesystem::path(GLK_SOURCE_DIR) / "deps" / "pngsuite";
    if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "PngSuite not installed (scripts/install-deps)";
    int interlaced = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".png") continue;
        const std::string path = entry.path().string();
        auto whole = ReadPng(path.c_str());
        if (!whole) continue;
        if (ReadBytes(path).at(28) == 1) ++interlaced;  // IHDR's interlace method
        // Single rows, a height that does not divide 32, and a band meant to be taller than the
        // picture, which then arrives in one call.
        for (int rows : {1, 7, 100000}) {
            SCOPED_TRACE(path + " in bands of " + std::to_string(rows));
            Bands b;
            b.bandRows = rows;
            ASSERT_TRUE(ReadPngBands(path.c_str(), rows, Bands::Take, &b));
            EXPECT_TRUE(b.wellFormed);
            EXPECT_EQ(b.nextY, whole->height);
            EXPECT_EQ(b.pixels, whole->pixels);
        }
    }
    // Interlaced files store a picture in several passes, so their rows are complete only late in
    // the data. The bound makes sure that this harder way to form bands was really exercised.
    EXPECT_GT(interlaced, 5);
}

TEST_F(PngTest, BandsStopWhenTheReceiverSaysSoOrTheDataRunsOut) {
    // Rows of noise, so the compressed data runs through the whole file.
    PngFixture noise{64, 256, 8, 6, {}};
    uint32_t seed = 12345;
    for (int y = 0; y < 256; ++y) {
        std::vector<uint8_t> row(64 * 4);
        // The top byte is used because the low bits of such a generator repeat after short periods
        // and would compress well.
        for (uint8_t& v : row) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        noise.rows.push_back(row);
    }
    const std::vector<uint8_t> bytes = MakePng(noise);
    const std::string name = dir.File("noise.png");
    WriteBytes(name, bytes);

    Bands stopped;
    stopped.bandRows = 16;
    stopped.stopAfter = 3;
    // A stop asked for by the receiver counts as an unfinished read, so the result is false, and
    // no further band may arrive after the third.
    EXPECT_FALSE(ReadPngBands(name.c_str(), 16, Bands::Take, &stopped));
    EXPECT_EQ(stopped.count, 3);

    // Cut in the middle of the pixel data: the first bands arrive, then the
    // read fails, as ReadPng does.
    WriteBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 4)));
    Bands cut;
    cut.bandRows = 16;
    EXPECT_FALSE(ReadPngBands(name.c_str(), 16, Bands::Take, &cut));
    // Bands are handed over as they are decoded, so a receiver may already hold rows when the read
    // fails. The return value, not the arrival of bands, tells whether the picture is complete.
    EXPECT_GT(cut.count, 0);
    EXPECT_LT(cut.nextY, 256);
    EXPECT_FALSE(ReadPng(name.c_str()));
}

}  // namespace
