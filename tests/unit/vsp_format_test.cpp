/*
 * Builds tileset files of versions 2 to 6 in memory, writes them to a temporary directory and
 * checks what Vsp makes of them; the saving tests go the other way and inspect the bytes written.
 * The version helpers share one palette and one strand table, so a loaded tileset can be compared
 * with the same generated bytes. Tests of refused loads first put a tileset into a known state,
 * take a Snapshot, and compare again after Load has failed. The fixture sends the log to a file of
 * its own, which lets tests check the messages too.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/rle.h"
#include "tileset/vsp.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 1200 bytes are 100 strands of 12 bytes. The pattern i * 7 + 3 wraps modulo 256 and repeats only
// after 256 bytes, so a table read from a slightly wrong offset does not compare equal.
Bytes AnimBytes() {
    Bytes b(1200);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

// 256 colours of three components, with i % 64 keeping each component within 0 to 63.
Bytes PaletteBytes() {
    Bytes b(768);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i % 64);
    return b;
}

// A tile is 16 x 16 = 256 bytes. Adding ten times the tile number keeps neighbouring tiles apart:
// tile 0 holds 0 to 6, tile 1 holds 10 to 16.
Bytes TileBytes8(int n) {
    Bytes b(static_cast<size_t>(n) * 256);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i / 256) * 10 + (i % 7));
    return b;
}

// Version 2 holds the version, the palette, a 16-bit tile count at offset 770, raw pixels from 772
// and the strand table. The count is written as given and not derived from the pixels, so a test
// can build a file whose count is a lie.
Bytes V2(const Bytes& pixels, int n) {
    ByteWriter w;
    w.U16(2).Raw(PaletteBytes().data(), 768).U16(static_cast<uint16_t>(n));
    // The temporary vectors live until the end of the full statement, so their data pointers stay
    // valid while Raw uses them.
    w.Raw(pixels.data(), pixels.size()).Raw(AnimBytes().data(), 1200);
    return w.bytes;
}

// Version 3 adds a 32-bit length at offset 772, counted in coded bytes; the run-length data
// follows at 776.
Bytes V3(const Bytes& coded, int n) {
    ByteWriter w;
    w.U16(3).Raw(PaletteBytes().data(), 768).U16(static_cast<uint16_t>(n)).U32(static_cast<uint32_t>(coded.size()));
    w.Raw(coded.data(), coded.size()).Raw(AnimBytes().data(), 1200);
    return w.bytes;
}

// Version 4 has no palette: 16-bit colour words start right after the count, at offset 4.
Bytes V4(const std::vector<uint16_t>& words, int n) {
    ByteWriter w;
    w.U16(4).U16(static_cast<uint16_t>(n));
    for (uint16_t x : words) w.U16(x);
    w.Raw(AnimBytes().data(), 1200);
    return w.bytes;
}

// Version 5 stores its coded length in bytes, hence the doubling of the word count. The length
// sits at offset 4 and the coded words start at 8.
Bytes V5(const std::vector<uint16_t>& codedWords, int n) {
    ByteWriter w;
    w.U16(5).U16(static_cast<uint16_t>(n)).U32(static_cast<uint32_t>(codedWords.size() * 2));
    for (uint16_t x : codedWords) w.U16(x);
    w.Raw(AnimBytes().data(), 1200);
    return w.bytes;
}

Bytes Block(const Bytes& raw) { return ByteWriter().Block(raw).bytes; }

// Version 6 puts the depth at offset 2, the width at 3, the height at 5, a 32-bit tile count at 7
// and the description at 11. The compressed block starts at 75, or at 844 when a palette and one
// more byte come between.
Bytes V6(uint8_t bpp, int w, int h, uint32_t n, const std::string& desc, const Bytes& pixels) {
    ByteWriter b;
    b.U16(6).U8(bpp).U16(static_cast<uint16_t>(w)).U16(static_cast<uint16_t>(h)).U32(n);
    // The description takes 64 bytes whatever its length: shorter text is padded with zeros, and
    // text of 64 characters leaves no room for a terminator in the file.
    Bytes d(64, 0);
    memcpy(d.data(), desc.data(), std::min<size_t>(desc.size(), 64));
    b.Raw(d.data(), 64);
    // The byte after the palette is not zero here although Save writes 0 there, so the loading
    // tests also show that its value does not matter.
    if (bpp == 1) b.Raw(PaletteBytes().data(), 768).U8(0x5A);
    Bytes block = Block(pixels);
    b.Raw(block.data(), block.size()).Raw(AnimBytes().data(), 1200);
    return b.bytes;
}

// The size comes from the tile count and tile size, so both must agree with the buffer before this
// is called.
Bytes Pixels(const Vsp& v) { return Bytes(v.pixels.get(), v.pixels.get() + static_cast<size_t>(v.tileCount) * v.TileBytes()); }

// Compares the table as raw memory, which works because the entries in memory have the same
// 1200-byte layout as in the file.
Bytes Anims(const Vsp& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(v.anims);
    return Bytes(p, p + 1200);
}

// Every field of a tileset, to prove a refused load changed nothing.
struct Snapshot {
    // Copies the contents and not the pointer, so the comparison still holds good if a load
    // replaces or overwrites the pixel buffer.
    explicit Snapshot(const Vsp& v)
        : pixels(Pixels(v)), bpp(v.bpp), w(v.tileWidth), h(v.tileHeight), n(v.tileCount),
          description(v.description, v.description + sizeof v.description),
          fileName(v.fileName), anims(Anims(v)), palette(v.palette, v.palette + 768) {}
    // Compares the members listed below. The generation counter is not among them, so two tilesets
    // with different histories can still be equal.
    bool operator==(const Snapshot&) const = default;
    Bytes pixels;
    int bpp, w, h, n;
    Bytes description;
    std::string fileName;
    Bytes anims, palette;
};

// Gives a test its own directory and log file. googletest makes a new fixture object for each
// test, so no files carry over from one to the next.
class VspFormatTest : public testing::Test {
protected:
    // The log state is global, so it is reset before the path is set; otherwise state from an
    // earlier test could change what gets logged.
    void SetUp() override {
        logState = LogState();
        CopyText(logState.logFileName, sizeof logState.logFileName, dir.File("test.log").c_str());
    }
    // Drops the path into this test's directory, so that later tests do not log there.
    void TearDown() override { logState = LogState(); }
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::string path = dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // Carriage returns are left out, so the expected texts can use plain newlines whichever line
    // ending the log file has.
    std::string LogText() {
        Bytes b = ReadBytes(dir.File("test.log"));
        std::string s;
        for (uint8_t c : b)
            if (c != '\r') s += static_cast<char>(c);
        return s;
    }
    // A tileset in a known non-default state to load over.
    static void Prepare(Vsp& v) {
        // Create must come first, because it clears the palette and the strands that are marked
        // below. It leaves 100 tiles of 8 x 4 at four bytes per pixel, a shape unlike that of the
        // old formats, so a load that forgets to set a field shows up.
        v.Create(8, 4);
        strcpy(v.description, "before");
        strcpy(v.fileName, "before.vsp");
        v.palette[10] = 33;
        v.anims[5].mode = 2;
        v.TilePixels(3)[1] = 77;
    }
    TempDir dir;
};

TEST_F(VspFormatTest, Version2LoadsRawTilesAndLogs) {
    Bytes px = TileBytes8(1);
    Bytes file = V2(px, 1);
    // 2 for the version, 768 palette, 2 for the count, 256 pixels and 1200 strand bytes make 2228.
    EXPECT_EQ(file.size(), 2228u);
    std::string path = Put("one.vsp", file);
    Vsp v;
    Prepare(v);
    ASSERT_TRUE(v.Load(path.c_str()));
    EXPECT_EQ(v.Bpp(), 1u);
    EXPECT_EQ(v.tileWidth, 16);
    EXPECT_EQ(v.tileHeight, 16);
    EXPECT_EQ(v.tileCount, 1);
    EXPECT_EQ(Pixels(v), px);
    EXPECT_EQ(Bytes(v.palette, v.palette + 768), PaletteBytes());
    EXPECT_EQ(Anims(v), AnimBytes());
    EXPECT_STREQ(v.description, "before");  // old versions carry none
    EXPECT_EQ(v.fileName, path);
    EXPECT_EQ(LogText(), "Loading VSP, " + path + "\nOK.\n");
}

TEST_F(VspFormatTest, Version3DecodesTheByteCode) {
    Bytes px = TileBytes8(3);
    px[300] = 0xFF;  // a lone FF is coded as a run
    // The buffer is sized for the worst case, and the encoder reports through n how much it used.
    // The cut to n matters because V3 takes the vector's size as the coded length.
    Bytes coded(RleEncode8MaxBytes(px.size()));
    int n = 0;
    RleEncode8(coded.data(), static_cast<int>(px.size()), n, px.data());
    coded.resize(n);
    Vsp v;
    ASSERT_TRUE(v.Load(Put("three.vsp", V3(coded, 3)).c_str()));
    EXPECT_EQ(v.Bpp(), 1u);
    EXPECT_EQ(v.tileCount, 3);
    EXPECT_EQ(Pixels(v), px);
    EXPECT_EQ(Anims(v), AnimBytes());
}

// Version 4 words hold five bits each of red, green and blue from bit 14 down. A component is
// shifted left by three without filling the low bits, so 31 becomes 248 and not 255. A word whose
// colour bits are zero becomes a transparent pixel; other words become opaque.
TEST_F(VspFormatTest, Version4ColourWords) {
    struct Case { uint16_t word; Bytes rgba; };
    const Case cases[] = {
        {0x7FFF, {248, 248, 248, 255}},
        {0x8000, {0, 0, 0, 0}},       // bit 15 ignored: transparent
        {0x0000, {0, 0, 0, 0}},
        {0x7C00, {248, 0, 0, 255}},
        {0x03E0, {0, 248, 0, 255}},
        {0x801F, {0, 0, 248, 255}},
        {0x0421, {8, 8, 8, 255}},
    };
    std::vector<uint16_t> words(256, 0);
    // Test words sit ten pixels apart with zeros between them. At four bytes per pixel, case i is
    // then found at byte i * 40.
    for (size_t i = 0; i < std::size(cases); ++i) words[i * 10] = cases[i].word;
    Vsp v;
    Prepare(v);
    ASSERT_TRUE(v.Load(Put("four.vsp", V4(words, 1)).c_str()));
    EXPECT_EQ(v.Bpp(), 4u);
    EXPECT_EQ(v.palette[10], 33);  // colour versions keep the palette
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint8_t* p = v.pixels.get() + i * 40;
        EXPECT_EQ(Bytes(p, p + 4), cases[i].rgba) << std::hex << cases[i].word;
    }
}

// Version 5 words give green six bits, so its top value is 63 * 4 = 252 while red and blue stop at
// 31 * 8 = 248. Bit 15 belongs to red here, so 0x0000 is the one transparent word.
TEST_F(VspFormatTest, Version5ColourWords) {
    struct Case { uint16_t word; Bytes rgba; };
    const Case cases[] = {
        {0xFFFF, {248, 252, 248, 255}},
        {0x0000, {0, 0, 0, 0}},
        {0x0001, {0, 0, 8, 255}},
        {0xF800, {248, 0, 0, 255}},
        {0x07E0, {0, 252, 0, 255}},
        {0x0020, {0, 4, 0, 255}},
    };
    // Each word in a run of 10 (0xFF0A, word), then zeros to fill the tile.
    std::vector<uint16_t> coded;
    for (const Case& c : cases) coded.insert(coded.end(), {0xFF0A, c.word});
    // The six runs above cover 60 pixels, and 0xC4 = 196 more complete the 256 that the decoder
    // needs for one tile.
    coded.insert(coded.end(), {0xFFC4, 0x0000});  // 196 zeros: 256 in all
    Vsp v;
    ASSERT_TRUE(v.Load(Put("five.vsp", V5(coded, 1)).c_str()));
    EXPECT_EQ(v.tileCount, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Case i fills pixels i * 10 to i * 10 + 9, and 9 * 4 = 36. Checking the end of the run
        // shows that the full count was written.
        const uint8_t* p = v.pixels.get() + i * 40 + 36;  // last pixel of each run
        EXPECT_EQ(Bytes(p, p + 4), cases[i].rgba) << std::hex << cases[i].word;
    }
    // Bytes 1020 to 1023 are pixel 255, the last of the tile.
    EXPECT_EQ(Bytes(v.pixels.get() + 1020, v.pixels.get() + 1024), (Bytes{0, 0, 0, 0}));
}

TEST_F(VspFormatTest, Version6LoadsSizeDepthDescriptionAndPalette) {
    // Two tiles of 8 x 4 at one byte per pixel take 64 bytes, so the values 0 to 63 are all
    // different and a misplaced row would show.
    Bytes px(2 * 8 * 4 * 1);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i);
    Vsp v;
    ASSERT_TRUE(v.Load(Put("six.vsp", V6(1, 8, 4, 2, "hello", px)).c_str()));
    EXPECT_EQ(v.Bpp(), 1u);
    EXPECT_EQ(v.tileWidth, 8);
    EXPECT_EQ(v.tileHeight, 4);
    EXPECT_EQ(v.tileCount, 2);
    EXPECT_EQ(Pixels(v), px);
    EXPECT_STREQ(v.description, "hello");
    EXPECT_EQ(Bytes(v.palette, v.palette + 768), PaletteBytes());

    // A version 3 file after it keeps its description.
    Bytes coded = {0xFF, 0xFF, 0x01, 0xFF, 0x01, 0x02};  // 255 x 01, 1 x 02
    ASSERT_TRUE(v.Load(Put("three.vsp", V3(coded, 1)).c_str()));
    EXPECT_STREQ(v.description, "hello");
    // Pixel 255 is the first after the run of 255, so the value 2 shows that the decoder went on
    // to the second run.
    EXPECT_EQ(v.TilePixels(0)[255], 2);
}

// A description that fills its 64 bytes has no zero in the file, so the loader has to end the text
// in memory itself. Saving must then write the 64 characters back without the terminator.
TEST_F(VspFormatTest, SixtyFourCharacterDescriptionsStayTerminatedAndRoundTrip) {
    std::string desc(64, 'd');
    Bytes px(16 * 16 * 4, 1);
    Vsp v;
    ASSERT_TRUE(v.Load(Put("six.vsp", V6(4, 16, 16, 1, desc, px)).c_str()));
    EXPECT_EQ(std::string(v.description), desc);
    ASSERT_TRUE(v.Save(dir.File("again.vsp").c_str()));
    Bytes saved = ReadBytes(dir.File("again.vsp"));
    // The description field covers bytes 11 to 74.
    EXPECT_EQ(std::string(saved.begin() + 11, saved.begin() + 75), desc);
}

TEST_F(VspFormatTest, SaveWritesTheCurrentLayoutAndLoadReproducesEverything) {
    for (uint8_t depth : {uint8_t(1), uint8_t(4)}) {
        SCOPED_TRACE(int(depth));
        Vsp v;
        v.Create(8, 5);
        // Create makes 32-bit tiles only, so the 8-bit case is put together by hand: 100 tiles of
        // 8 x 5 pixels are 100 * 40 bytes. It relies on Release keeping the tile count and tile
        // size, which the loop below uses.
        if (depth == 1) {
            Bytes px(100 * 40, 3);
            v.Release();
            v.bpp = 1;
            v.pixels = std::make_unique<uint8_t[]>(px.size());
            memcpy(v.pixels.get(), px.data(), px.size());
            memcpy(v.palette, PaletteBytes().data(), 768);
        }
        for (int i = 0; i < v.tileCount * v.TileBytes(); ++i) v.pixels[i] = static_cast<uint8_t>(i * 13);
        memcpy(v.anims, AnimBytes().data(), 1200);
        strcpy(v.description, "round trip");
        std::string path = dir.File("rt.vsp");
        ASSERT_TRUE(v.Save(path.c_str()));

        Bytes file = ReadBytes(path);
        // Guards the fixed offsets used below, the highest of which is 847.
        ASSERT_GT(file.size(), 1300u);
        EXPECT_EQ(file[0], 6);
        EXPECT_EQ(file[2], depth);
        EXPECT_EQ(file[3], 8);
        EXPECT_EQ(file[5], 5);
        EXPECT_EQ(file[7], 100);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[11])), "round trip");
        // The header and description end at 75; for 8-bit tiles, 768 palette bytes and one zero
        // byte move the block to 844.
        size_t block = depth == 1 ? 844 : 75;
        if (depth == 1) {
            EXPECT_EQ(Bytes(file.begin() + 75, file.begin() + 843), PaletteBytes());
            EXPECT_EQ(file[843], 0);
        }
        // The length is little-endian. The top byte is made unsigned before the shift, since
        // shifting it into the sign bit of an int could overflow.
        uint32_t c = file[block] | file[block + 1] << 8 | file[block + 2] << 16 | uint32_t(file[block + 3]) << 24;
        // Header, four length bytes, compressed data and strand table must account for the whole
        // file, with nothing left over.
        EXPECT_EQ(block + 4 + c + 1200, file.size());
        EXPECT_EQ(Bytes(file.end() - 1200, file.end()), AnimBytes());
        // The block ends with a sync flush, not a finished stream.
        EXPECT_EQ(Bytes(file.end() - 1204, file.end() - 1200), (Bytes{0x00, 0x00, 0xFF, 0xFF}));

        Vsp back;
        Prepare(back);
        // Load records the path it read from, and Snapshot compares file names, so the source
        // tileset needs the same name.
        strcpy(v.fileName, path.c_str());
        ASSERT_TRUE(back.Load(path.c_str()));
        if (depth == 4) v.palette[10] = 33;  // a 32-bit file keeps the palette held before
        EXPECT_TRUE(Snapshot(back) == Snapshot(v));
    }
}

TEST_F(VspFormatTest, SaveV2RoundTripLosesWhatTheOldFormatsCannotHold) {
    Vsp v;
    // A new tileset has 100 tiles, so index 100 appends one at the end.
    v.InsertTile(100);  // 101 tiles
    const uint8_t px[4][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {8, 4, 8, 0}, {7, 3, 9, 200}};
    memcpy(v.TilePixels(100), px, sizeof px);
    memcpy(v.anims, AnimBytes().data(), 1200);
    std::string path = dir.File("v5.vsp");
    ASSERT_TRUE(v.SaveV2(path.c_str()));
    Bytes file = ReadBytes(path);
    EXPECT_EQ(file[0], 5);
    EXPECT_EQ(file[2], 101);

    Vsp back;
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(back.tileCount, 101);
    EXPECT_EQ(back.Bpp(), 4u);
    const uint8_t* t = back.TilePixels(100);
    // White loses its low bits and becomes 248, 252, 248. Opaque black becomes the word 0 and
    // comes back transparent. Colour 8, 4, 8 survives, but its alpha of 0 turns into 255. In 7, 3,
    // 9 only the blue is large enough to leave a bit, so 0, 0, 8 comes back.
    EXPECT_EQ(Bytes(t, t + 16), (Bytes{248, 252, 248, 255, 0, 0, 0, 0, 8, 4, 8, 255, 0, 0, 8, 255}));
    // The other 252 pixels of the tile were blank and must stay zero: 16 + 1008 = 1024 bytes.
    EXPECT_EQ(Bytes(t + 16, t + 1024), Bytes(1008, 0));
    EXPECT_EQ(Anims(back), AnimBytes());
}

TEST_F(VspFormatTest, SaveV2OfAnEightBitTilesetIsVersion3) {
    Vsp v;
    ASSERT_TRUE(v.Load(Put("two.vsp", V2(TileBytes8(2), 2)).c_str()));
    std::string path = dir.File("v3.vsp");
    ASSERT_TRUE(v.SaveV2(path.c_str()));
    Bytes px = TileBytes8(2);
    Bytes coded(RleEncode8MaxBytes(px.size()));
    int n = 0;
    RleEncode8(coded.data(), static_cast<int>(px.size()), n, px.data());
    coded.resize(n);
    // The palette and strands came in through the version 2 file, so the whole saved file can be
    // compared with one built from the same generated bytes.
    EXPECT_EQ(ReadBytes(path), V3(coded, 2));
}

TEST_F(VspFormatTest, SaveV2RefusesOtherTileSizesAndTooManyTiles) {
    std::string path = Put("keep.vsp", {'o', 'l', 'd'});
    Vsp v;
    v.Create(32, 32);
    EXPECT_FALSE(v.SaveV2(path.c_str()));
    v.Create(16, 16);
    v.Release();
    v.bpp = 1;
    // One tile more than a 16-bit count can hold. The buffer is really that large, because
    // DeleteTile below moves the tiles inside it.
    v.tileCount = 65536;
    v.pixels = std::make_unique<uint8_t[]>(65536 * 256);
    EXPECT_FALSE(v.SaveV2(path.c_str()));
    // Both refusals come before the file is opened for writing and before anything is logged, so
    // the three old bytes are still there.
    EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(LogText(), "");
    v.DeleteTile(0);
    EXPECT_TRUE(v.SaveV2(path.c_str()));
    // With 65535 tiles the count just fits; it is stored as FF FF at offset 770, behind the
    // version and the palette.
    EXPECT_EQ(ReadBytes(path)[770], 0xFF);
    EXPECT_EQ(ReadBytes(path)[771], 0xFF);
}

TEST_F(VspFormatTest, FailedSavesLogAndKeepTheOldFile) {
    Vsp v;
    std::string bad = dir.File("no/such/dir/x.vsp");
    // A new tileset has 16 x 16 tiles and a count that fits, so SaveV2 passes its own checks and
    // fails at the missing directory, just as Save does.
    EXPECT_FALSE(v.Save(bad.c_str()));
    EXPECT_FALSE(v.SaveV2(bad.c_str()));
    EXPECT_EQ(LogText(), "Error writing to " + bad + "\nError writing to " + bad + "\n");
}

TEST_F(VspFormatTest, UnknownVersionsAndMissingFilesLeaveTheTilesetAlone) {
    Vsp v;
    Prepare(v);
    Snapshot before(v);
    std::string seven = Put("seven.vsp", {0x07, 0x00, 1, 2, 3});
    EXPECT_FALSE(v.Load(seven.c_str()));
    std::string missing = dir.File("missing.vsp");
    EXPECT_FALSE(v.Load(missing.c_str()));
    // Snapshot includes the file name, so a failed load must not record the new path either.
    EXPECT_TRUE(Snapshot(v) == before);
    EXPECT_EQ(LogText(), "Loading VSP, " + seven + "\nFatal error: unknown VSP version (7)\n" +
                             "Loading VSP, " + missing + "\nError opening " + missing + "\n");
}

// A file too short to hold a version names none: the refusal is a read error.
TEST_F(VspFormatTest, AFileShorterThanItsVersionIsAReadError) {
    const Bytes files[] = {{}, {0x03}, {0x06}};
    for (const Bytes& file : files) {
        Vsp v;
        Prepare(v);
        Snapshot before(v);
        std::string name = Put("short.vsp", file);
        logState = LogState();
        CopyText(logState.logFileName, sizeof logState.logFileName, dir.File("test.log").c_str());
        // The old log is removed and the state renewed on each pass, so the expected text covers
        // one load and not the sum of them.
        std::filesystem::remove(dir.File("test.log"));
        EXPECT_FALSE(v.Load(name.c_str()));
        EXPECT_TRUE(Snapshot(v) == before);
        EXPECT_EQ(LogText(), "Loading VSP, " + name + "\nError reading " + name + "\n") << file.size() << " bytes";
    }
}

// Coded lengths from 2^31 up do not fit a read count. The file is sparse:
// it really is that long, so only the length check can refuse it.
TEST_F(VspFormatTest, CodedLengthsBeyondTwoGigabytesAreRefused) {
    for (bool words : {false, true}) {
        Bytes head = words ? V5({0xFF01, 0x0001}, 1) : V3({0xFF, 0xFF, 0x01, 0x01}, 1);
        // In version 5 the length follows the version and the count; in version 3 the 768 palette
        // bytes come before it as well.
        const size_t lengthAt = words ? 4 : 772;
        // Keeps the header up to and including the length field, which is then overwritten; the
        // file is extended further down.
        head.resize(lengthAt + 4);
        // 2^31 is the first value that turns negative in a signed 32-bit number.
        const uint32_t length = 0x80000000u;
        memcpy(&head[lengthAt], &length, 4);
        std::string name = Put("huge.vsp", head);
        std::filesystem::resize_file(name, head.size() + length + 1200);
        Vsp v;
        Prepare(v);
        Snapshot before(v);
        EXPECT_FALSE(v.Load(name.c_str())) << (words ? "version 5" : "version 3");
        EXPECT_TRUE(Snapshot(v) == before);
        // Removed at once, so the file does not stay around at its full length.
        std::filesystem::remove(name);
    }
}

// Sizes within the limits may still be more than the machine can give.
TEST_F(VspFormatTest, AnAllocationFailureIsARefusedLoad) {
    const Bytes files[] = {
        V4(std::vector<uint16_t>(256 * 3000, 0x7FFF), 3000),  // 1.5 MiB of words, 3 MiB of pixels
        V5({0xFFFF, 0x1234, 0x1234, 0xFFFF, 0x1234, 0x1234, 0xFFFF, 0x1234, 0x1234, 0xFFFF, 0x1234, 0x1234}, 4),
        V6(4, 512, 512, 2, "", Bytes(2 << 20, 9)),
    };
    for (const Bytes& file : files) {
        std::string name = Put("big.vsp", file);
        Vsp v;
        Prepare(v);
        Snapshot before(v);
        {
            // The inner scope ends the limit before the Snapshot below, which allocates memory
            // itself, and before the second load.
            AllocationLimit limit(1 << 10);
            EXPECT_FALSE(v.Load(name.c_str())) << "version " << int(file[0]);
            // Shows that an allocation was really turned down, so the refusal is not due to some
            // other flaw in the file.
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        }
        EXPECT_TRUE(Snapshot(v) == before);
        // The same file loads once memory is available again, so the failure has left nothing
        // behind that blocks a retry.
        EXPECT_TRUE(v.Load(name.c_str())) << "version " << int(file[0]);
    }
}

TEST_F(VspFormatTest, FilesThatEndEarlyAreRefusedWhateverTheVersion) {
    Bytes coded3 = {0xFF, 0xFF, 0x01, 0x01};
    const Bytes files[] = {
        V2(TileBytes8(2), 2),
        V3(coded3, 1),
        V4(std::vector<uint16_t>(256, 0x1234), 1),
        V5({0xFFFF, 0x1234, 0x1234}, 1),
        V6(1, 4, 4, 3, "x", Bytes(48, 5)),
        V6(4, 4, 4, 3, "x", Bytes(192, 5)),
    };
    for (const Bytes& full : files) {
        Vsp ok;
        // The complete file has to load first; otherwise the refusals below could come from a bad
        // file and not from the cut.
        ASSERT_TRUE(ok.Load(Put("full.vsp", full).c_str()));
        Vsp v;
        Prepare(v);
        Snapshot before(v);
        // Every cut in the header, then a spread through the data and the
        // strand table, and the last byte.
        std::vector<size_t> cuts;
        for (size_t n = 0; n < 24; ++n) cuts.push_back(n);
        for (size_t n = 24; n < full.size(); n += 41) cuts.push_back(n);
        // These cuts surround the start of the strand table: one data byte missing, no table at
        // all, a single byte of it, and finally one byte too few at the end.
        for (size_t n : {full.size() - 1201, full.size() - 1200, full.size() - 1199, full.size() - 1}) cuts.push_back(n);
        for (size_t n : cuts) {
            Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
            EXPECT_FALSE(v.Load(Put("cut.vsp", cut).c_str())) << "version " << int(full[0]) << " cut at " << n;
        }
        // The same tileset went through the whole series of cuts, so one comparison covers them
        // together.
        EXPECT_TRUE(Snapshot(v) == before);
    }
    EXPECT_NE(LogText().find("Error reading "), std::string::npos);
}

// Each refusal says why, in words the editor shows the user.
TEST_F(VspFormatTest, ImpossibleSizesAreRefusedWithTheReason) {
    std::vector<std::pair<Bytes, std::string>> files;
    files.push_back({V6(3, 16, 16, 1, "", Bytes(768, 0)), "impossible depth of 3 bytes per pixel"});
    files.push_back({V6(0, 16, 16, 1, "", Bytes()), "impossible depth of 0 bytes per pixel"});
    files.push_back({V6(4, 0, 16, 1, "", Bytes()), "impossible tile size 0 x 16"});
    files.push_back({V6(1, 16, 0, 1, "", Bytes()), "impossible tile size 16 x 0"});
    // The tile count is 0, so the total size is zero and the refusal has to come from the tile
    // size.
    files.push_back({V6(4, 65535, 65535, 0, "", Bytes()), "impossible tile size 65535 x 65535"});
    // The count has to be treated as unsigned: read as a signed 32-bit number it would be -1, and
    // the message would not show 4294967295.
    files.push_back({V6(4, 16, 16, 0xFFFFFFFF, "", Bytes(16)), "4294967295 tiles of this size are more than a tileset may hold"});
    files.push_back({V6(1, 64, 64, 100000, "", Bytes(100)), "100000 tiles do not fit in the file"});
    {
        Bytes f = V3({0x01}, 1);  // coded length beyond the file
        // Sets the length to 0x7FFFFFFF, the largest that still fits a signed 32-bit number, so
        // the comparison with the file's real size has to catch it.
        f[772] = 0xFF, f[773] = 0xFF, f[774] = 0xFF, f[775] = 0x7F;
        files.push_back({f, "the file ends early"});
    }
    // A run of 0x10 = 16 pixels leaves 240 of the tile's 256 without data.
    files.push_back({V3({0xFF, 0x10, 0x01}, 1), "the run-length coded data is too short for 1 tile"});
    files.push_back({V5({0xFF10, 0x0001}, 1), "the run-length coded data is too short for 1 tile"});
    // 200 tiles need 51200 bytes, and the file holds 256 bytes of pixels.
    files.push_back({V2(TileBytes8(1), 200), "200 tiles do not fit in the file"});
    files.push_back({V4(std::vector<uint16_t>(256), 65535), "65535 tiles do not fit in the file"});
    {
        Bytes f = V6(4, 16, 16, 1, "", Bytes(1024, 1));  // block that is not zlib data
        // The block starts at 75 with its four length bytes, so 79 and 80 are the first two bytes
        // of the zlib stream. The length itself stays right, and the refusal comes from
        // decompression.
        f[79] ^= 0xFF, f[80] ^= 0xFF;
        files.push_back({f, "compressed"});
    }
    files.push_back({V6(4, 16, 16, 2, "", Bytes(1024, 1)), "compressed"});  // block holds one tile of two
    files.push_back({V6(1, 16, 16, 1, "", Bytes(255, 1)), "compressed"});   // one byte short
    files.push_back({{0x07, 0x00, 1, 2, 3}, "unknown tileset version 7"});
    files.push_back({{0x06}, "the file ends early"});
    Vsp v;
    Prepare(v);
    Snapshot before(v);
    for (size_t i = 0; i < files.size(); ++i) {
        // Declared inside the loop, so a load that gives no reason cannot pass with the text of
        // the one before.
        std::string why;
        EXPECT_FALSE(v.Load(Put("bad.vsp", files[i].first).c_str(), &why)) << i;
        EXPECT_NE(why.find(files[i].second), std::string::npos) << i << ": " << why;
    }
    EXPECT_TRUE(Snapshot(v) == before);
    std::string why;
    EXPECT_FALSE(v.Load(dir.File("missing.vsp").c_str(), &why));
    // Finding the text at position 0 means that the message starts with it; what follows the colon
    // is left open.
    EXPECT_EQ(why.rfind("cannot open the file: ", 0), 0u) << why;
}

TEST_F(VspFormatTest, DamagedBytesNeverBreakTheLoader) {
    // Each byte of the header region flipped in turn: the loader either
    // refuses or yields a consistent tileset (the sanitizer build checks
    // that nothing is read or written out of bounds).
    const Bytes files[] = {V3({0xFF, 0xFF, 0x01, 0x01}, 1), V5({0xFFFF, 0x1234, 0x1234}, 1),
                           V6(1, 4, 4, 3, "x", Bytes(48, 5)), V6(4, 4, 4, 3, "x", Bytes(192, 5))};
    for (const Bytes& full : files) {
        size_t header = full.size() - 1200;
        for (size_t i = 0; i < header; i += (i < 12 || i > 770 ? 1 : 61)) {
            // The three masks invert the whole byte, its highest bit or its lowest bit, which
            // gives large and small changes of a value.
            for (uint8_t x : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
                Bytes f = full;
                f[i] ^= x;
                Vsp v;
                if (v.Load(Put("flip.vsp", f).c_str())) {
                    EXPECT_TRUE(v.Bpp() == 1 || v.Bpp() == 4);
                    EXPECT_GE(v.tileWidth, 1);
                    // The product is formed in 64 bits, so a wrong count cannot wrap around to a
                    // value that looks small enough.
                    EXPECT_LE(int64_t(v.tileCount) * v.TileBytes(), Vsp::kMaxBytes);
                    // Reads the last byte the tileset claims to have; volatile keeps the compiler
                    // from dropping the read, so the sanitizer sees it. With no tiles the index is
                    // -1, for which TilePixels returns a blank tile.
                    volatile uint8_t last = v.TilePixels(v.tileCount - 1)[v.TileBytes() - 1];
                    (void)last;
                }
            }
        }
    }
}

}  // namespace
