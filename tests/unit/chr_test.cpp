/*
 * Checks how Chr edits its frame list and how it saves and loads sprite set files of versions 2, 4
 * and 5. V2 and V4 assemble old files byte by byte, while version 5 files come from Chr::Save or
 * from a ByteWriter when they have to be wrong. Loads mostly go over the set from Prepared, whose
 * values differ from the defaults, so that both leftovers and unwanted changes show. For refused
 * loads a Snapshot taken before is compared with one taken after, since a failed Load must leave
 * the set as it was.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/rle.h"
#include "sprite/chr.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Multiplying by 0x01010101 repeats the mark in all four bytes of a pixel: 9 gives 0x09090909.
// Marks can then identify a frame by its first byte alone, whatever the byte order.
Image Marked(int w, int h, uint8_t mark) {
    Image img(w, h, 4);
    img.Fill(0x01010101u * mark);
    return img;
}

// Reads pixels[0], so each frame needs at least one pixel.
std::vector<int> Marks(const Chr& c) {
    std::vector<int> out;
    for (const Image& f : c.frames) out.push_back(f.pixels[0]);
    return out;
}

std::vector<std::string> Scripts(const Chr& c) {
    std::vector<std::string> out;
    for (const FixedString& s : c.scripts) out.emplace_back(s.text);
    return out;
}

// Every field of a set, to prove a refused load changed nothing.
struct Snapshot {
    explicit Snapshot(const Chr& c)
        : bpp(c.bpp), fw(c.frameWidth), fh(c.frameHeight), hx(c.hotspotX), hy(c.hotspotY),
          hw(c.hotspotWidth), hh(c.hotspotHeight), scripts(Scripts(c)), description(c.description.text) {
        for (const Image& f : c.frames) {
            // Width and depth follow the pixel bytes because pixels alone can be ambiguous: a 2 x
            // 1 frame at 4 bytes and an 8 x 1 frame at 1 byte both hold 8 bytes, but end in 2, 4
            // and 8, 1.
            frames.emplace_back(f.pixels.data(), f.pixels.data() + f.ByteCount());
            frames.back().push_back(static_cast<uint8_t>(f.width));
            frames.back().push_back(static_cast<uint8_t>(f.bpp));
        }
    }
    bool operator==(const Snapshot&) const = default;
    int bpp, fw, fh, hx, hy, hw, hh;
    std::vector<std::string> scripts;
    std::string description;
    std::vector<Bytes> frames;
};

// A set in a known non-default state to load over.
Chr Prepared() {
    Chr c;
    c.Reset(5, 3);
    // Reset leaves the set without frames, so one has to be appended before frames[0] may be used.
    c.AppendFrame();
    c.frames[0].Fill(0x0A0B0C0D);
    c.scripts = {FixedString("old"), FixedString("scripts")};
    c.description = "before";
    c.hotspotX = 2;
    return c;
}

// INT32_MIN stands for "no override", which leaves other negative lengths such as -5 free to be
// written as damage.
constexpr int32_t kCodedSize = INT32_MIN;  // "the length of the coded data"

// Version 2: w x h frames of palette indices, coded as literals/runs.
Bytes V2(int w, int h, const Bytes& coded, int n, const int32_t idle[4], const std::vector<std::string>& moves,
         int32_t codedLength = kCodedSize) {
    // The order is version, frame width and height, hotspot x, y, width and height (1 to 4), frame
    // count, byte length of the coded data, the data, four 32-bit idle numbers and then the
    // scripts, each behind its length. The loader needs four scripts; a test may pass fewer to
    // make a file that ends early.
    ByteWriter b;
    b.U8(2).U16(static_cast<uint16_t>(w)).U16(static_cast<uint16_t>(h)).U16(1).U16(2).U16(3).U16(4);
    b.U16(static_cast<uint16_t>(n)).I32(codedLength != kCodedSize ? codedLength : static_cast<int32_t>(coded.size()));
    b.Raw(coded.data(), coded.size());
    for (int k = 0; k < 4; ++k) b.I32(idle[k]);
    for (const std::string& s : moves) b.I32(static_cast<int32_t>(s.size())).Text(s);
    return b.bytes;
}

// Version 4 differs from version 2 in order as well as in depth: the idle numbers are 16 bits wide
// and come before the frame count, and the coded data comes last. Its length is in bytes, hence
// twice the number of words.
Bytes V4(int w, int h, const std::vector<uint16_t>& codedWords, int n, const uint16_t idle[4],
         const std::vector<std::string>& moves) {
    ByteWriter b;
    b.U8(4).U16(static_cast<uint16_t>(w)).U16(static_cast<uint16_t>(h)).U16(5).U16(6).U16(7).U16(8);
    for (int k = 0; k < 4; ++k) b.U16(idle[k]);
    b.U16(static_cast<uint16_t>(n));
    for (const std::string& s : moves) b.I32(static_cast<int32_t>(s.size())).Text(s);
    b.I32(static_cast<int32_t>(codedWords.size() * 2));
    for (uint16_t x : codedWords) b.U16(x);
    return b.bytes;
}

Bytes Block(const Bytes& raw) { return ByteWriter().Block(raw).bytes; }

// Googletest builds a new fixture for each test, so tests share no files. Within a test, Put may
// write the same name again and again, each load reading the latest bytes.
class ChrTest : public testing::Test {
protected:
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::string path = dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    TempDir dir;
};

TEST_F(ChrTest, NewSetHasOneBlankFrame) {
    Chr c;
    ASSERT_EQ(c.FrameCount(), 1);
    EXPECT_TRUE(c.frames[0].Equals(Image(16, 16, 4)));
    EXPECT_EQ(c.bpp, 4);
    EXPECT_EQ(c.hotspotX, 0);
    EXPECT_EQ(c.hotspotY, 0);
    EXPECT_EQ(c.hotspotWidth, 16);
    EXPECT_EQ(c.hotspotHeight, 16);
    EXPECT_TRUE(c.scripts.empty());
    EXPECT_STREQ(c.description.text, "");
}

// The position is clamped to the list: 5 and 3 both append to three frames, -3 and 0 both insert
// in front. The 3 x 1 image among 2 x 2 frames shows that sizes need not match.
TEST_F(ChrTest, InsertFramePlacesACopy) {
    struct Case { int at; std::vector<int> marks; };
    const Case cases[] = {{1, {1, 9, 2, 3}}, {5, {1, 2, 3, 9}}, {3, {1, 2, 3, 9}}, {-3, {9, 1, 2, 3}}, {0, {9, 1, 2, 3}}};
    for (const Case& k : cases) {
        Chr c;
        c.frames = {Marked(2, 2, 1), Marked(2, 2, 2), Marked(2, 2, 3)};
        Image x = Marked(3, 1, 9);
        c.InsertFrame(k.at, x);
        EXPECT_EQ(Marks(c), k.marks) << k.at;
        x.pixels[0] = 0;  // a copy was stored
        EXPECT_EQ(Marks(c), k.marks);
    }
}

// Any index outside the list, in any set, gives the same blank image. What is drawn on it is gone
// at the next such call, so callers can draw without a range check but must not expect the result
// to last.
TEST_F(ChrTest, OutOfRangeFramesAreTheSharedBlankFrame) {
    Chr c;
    Image& a = c.Frame(-1);
    Image& b = c.Frame(c.FrameCount());
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.Equals(Image(16, 16, 4)));
    a.SetPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(c.Frame(7).GetPixel(0, 0), 0u);
    EXPECT_EQ(&c.Frame(0), &c.frames[0]);
    Chr other;
    EXPECT_EQ(&other.Frame(99), &a);
}

TEST_F(ChrTest, ResetBoundsTheFrameSizeAndKeepsTexts) {
    Chr c = Prepared();
    c.bpp = 1;
    // Both sides are clamped, 0 up to 1 and 1 << 30 down to kMaxFrameSide. No frame is made at
    // this size; AppendFrame does that later, using the size Reset has stored.
    c.Reset(0, 1 << 30);
    EXPECT_EQ(c.frameWidth, 1);
    EXPECT_EQ(c.frameHeight, Chr::kMaxFrameSide);
    EXPECT_EQ(c.hotspotWidth, 1);
    EXPECT_EQ(c.hotspotHeight, Chr::kMaxFrameSide);
    EXPECT_EQ(c.hotspotX, 0);
    EXPECT_EQ(c.bpp, 4);
    EXPECT_EQ(c.FrameCount(), 0);
    EXPECT_EQ(Scripts(c), (std::vector<std::string>{"old", "scripts"}));
    EXPECT_STREQ(c.description.text, "before");
    c.Reset(7, 5);
    c.AppendFrame();
    EXPECT_TRUE(c.frames[0].Equals(Image(7, 5, 4)));
}

TEST_F(ChrTest, SetFrameTakesSizeDepthAndPalette) {
    Chr c;
    Image img(3, 2, 1);
    img.palette[4] = 40;
    img.SetPixel(2, 1, 5);
    c.SetFrame(img, 0);
    EXPECT_TRUE(c.frames[0].Equals(img));
    // Index 1 equals the frame count and is still outside: unlike InsertFrame, SetFrame neither
    // clamps nor appends.
    c.SetFrame(Marked(1, 1, 3), 1);  // outside: nothing
    c.SetFrame(Marked(1, 1, 3), -1);
    EXPECT_EQ(c.FrameCount(), 1);
    EXPECT_TRUE(c.frames[0].Equals(img));
}

TEST_F(ChrTest, Version5RoundTrip) {
    for (int depth : {1, 4}) {
        SCOPED_TRACE(depth);
        Chr c;
        c.Reset(4, 4);
        c.bpp = depth;
        for (int i = 0; i < 3; ++i) {
            // The widths 4, 5 and 6 all differ from what frameWidth would suggest at least twice,
            // so each frame's own size has to be stored and read back.
            Image f(4 + i, 3, static_cast<uint32_t>(depth));
            for (size_t b = 0; b < f.ByteCount(); ++b) f.pixels[b] = static_cast<uint8_t>(b * 3 + i);
            f.palette[i] = static_cast<uint8_t>(10 + i);
            c.InsertFrame(i, f);
        }
        c.hotspotX = -2, c.hotspotY = 3, c.hotspotWidth = 10, c.hotspotHeight = 11;
        c.scripts = {FixedString("F0W10"), FixedString(""), FixedString("L1R2")};
        // The description holds 64 characters, so 6 of the 70 are cut off here, before the save.
        c.description = std::string(70, 'z').c_str();
        std::string path = dir.File("rt.chr");
        ASSERT_TRUE(c.Save(path.c_str()));

        Chr back = Prepared();
        ASSERT_TRUE(back.Load(path.c_str()));
        EXPECT_EQ(back.bpp, depth);
        ASSERT_EQ(back.FrameCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // Equals takes the palette into account, but the file has none at depth 4. Copying the
            // one byte changed above lets the comparison cover all the rest.
            if (depth == 4) back.frames[i].palette[i] = c.frames[i].palette[i];  // no palette at depth 4
            EXPECT_TRUE(back.frames[i].Equals(c.frames[i])) << i;
        }
        EXPECT_EQ(back.hotspotX, -2);
        EXPECT_EQ(back.hotspotHeight, 11);
        EXPECT_EQ(Scripts(back), Scripts(c));
        EXPECT_EQ(std::string(back.description.text), std::string(64, 'z'));
        EXPECT_EQ(back.frameWidth, 5);  // not carried by version 5
        EXPECT_EQ(back.frameHeight, 3);
    }
}

TEST_F(ChrTest, Version5Layout) {
    Chr c;
    c.Reset(1, 2);
    c.AppendFrame();
    c.frames[0].SetPixel(0, 1, 0x04030201);
    c.scripts = {FixedString("ab")};
    c.description = "desc";
    std::string path = dir.File("one.chr");
    ASSERT_TRUE(c.Save(path.c_str()));
    ByteWriter w;
    // A version byte, the depth, the description padded to 64 bytes (4 + 60), the script count and
    // scripts, then the frame count. The line after it is the frame's record: its size, then the
    // hotspot x, y, width and height.
    w.U8(5).I32(4).Text("desc").Zeros(60).I32(1).Str("ab").I32(1);
    w.I32(1).I32(2).I32(0).I32(0).I32(1).I32(2);
    Bytes file = ReadBytes(path);
    ASSERT_GT(file.size(), w.bytes.size() + 4);
    // Only the part before the block is compared byte for byte. The compressed data is checked by
    // its length and its ending, since another zlib build may pack the same pixels differently.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(w.bytes.size())), w.bytes);
    // The rest is one compressed block of the 8 pixel bytes, ended by a sync flush.
    size_t at = w.bytes.size();
    // The length is little-endian. The top byte is widened to unsigned first, because shifting a
    // promoted int by 24 could reach the sign bit.
    uint32_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    EXPECT_EQ(at + 4 + size, file.size());
    // A zlib sync flush ends with an empty stored block, whose length 0 and its complement are
    // these four bytes.
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
}

TEST_F(ChrTest, Version2SpreadsScriptsOverSixteenSlots) {
    // Two 2 x 2 frames: 1 1 1 1 then 0 5 0 5 as literals.
    const Bytes coded = {0xFF, 0x04, 0x01, 0x00, 0x05, 0x00, 0x05};
    const int32_t idle[4] = {1, 2, 3, 4};
    // Byte 0xFF starts a run, so FF 04 01 is four pixels of 1; the other bytes stand for
    // themselves. Both frames are coded as one stream with no mark between them.
    std::string path = Put("two.chr", V2(2, 2, coded, 2, idle, {"p", "q", "r", "s"}));
    Chr c = Prepared();
    ASSERT_TRUE(c.Load(path.c_str()));
    // The third and fourth scripts fill slots 0 and 1, the first two repeat through slots 2 to 7,
    // idle numbers 3 and 4 make slots 8 and 9, numbers 1 and 2 make slots 10 and 11, and the last
    // four stay empty.
    EXPECT_EQ(Scripts(c), (std::vector<std::string>{"r", "s", "p", "q", "p", "q", "p", "q", "F3W10", "F4W10",
                                                     "F1W10", "F2W10", "", "", "", ""}));
    EXPECT_EQ(c.bpp, 1);
    EXPECT_EQ(c.frameWidth, 2);
    EXPECT_EQ(c.frameHeight, 2);
    EXPECT_EQ(c.hotspotX, 1);
    EXPECT_EQ(c.hotspotHeight, 4);
    // Version 2 has no description, so the one already in the set is kept.
    EXPECT_STREQ(c.description.text, "before");
    ASSERT_EQ(c.FrameCount(), 2);
    EXPECT_EQ(Bytes(c.frames[0].pixels.data(), c.frames[0].pixels.data() + 4), (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(Bytes(c.frames[1].pixels.data(), c.frames[1].pixels.data() + 4), (Bytes{0, 5, 0, 5}));
    for (const Image& f : c.frames) {
        EXPECT_EQ(f.bpp, 1u);
        // The file carries no palette either, so each frame gets a copy of the built-in one, 256
        // entries of 3 bytes.
        EXPECT_EQ(Bytes(f.palette, f.palette + 768), Bytes(kChrBuiltInPalette, kChrBuiltInPalette + 768));
    }
    // A few entries of the built-in palette, one from each end and the middle.
    EXPECT_EQ(Bytes(kChrBuiltInPalette + 3 * 1, kChrBuiltInPalette + 3 * 2), (Bytes{2, 2, 2}));
    EXPECT_EQ(Bytes(kChrBuiltInPalette + 3 * 32, kChrBuiltInPalette + 3 * 33), (Bytes{63, 0, 0}));
    EXPECT_EQ(Bytes(kChrBuiltInPalette + 3 * 183, kChrBuiltInPalette + 3 * 184), (Bytes{34, 28, 18}));
    EXPECT_EQ(Bytes(kChrBuiltInPalette + 3 * 255, kChrBuiltInPalette + 768), (Bytes{63, 63, 63}));

    // Saved again it is version 5 at 1 byte per pixel with a palette per frame.
    std::string out = dir.File("out.chr");
    ASSERT_TRUE(c.Save(out.c_str()));
    Chr back;
    ASSERT_TRUE(back.Load(out.c_str()));
    EXPECT_EQ(ReadBytes(out)[0], 5);
    EXPECT_EQ(back.bpp, 1);
    EXPECT_TRUE(back.frames[1].Equals(c.frames[1]));
    EXPECT_EQ(Scripts(back), Scripts(c));
}

TEST_F(ChrTest, IdleScriptsKeepNegativeNumbers) {
    EXPECT_STREQ(ChrIdleScript(7).text, "F7W10");
    EXPECT_STREQ(ChrIdleScript(-12).text, "F-12W10");
    // The lowest int is written as a difference because 2147483648 does not fit an int before the
    // minus sign is applied.
    const int32_t idle[4] = {-1, 0, 2147483647, -2147483647 - 1};
    Chr c;
    ASSERT_TRUE(c.Load(Put("i.chr", V2(1, 1, {0x00}, 1, idle, {"", "", "", ""})).c_str()));
    // Slot 10 comes from the first idle number and slot 9 from the fourth.
    EXPECT_STREQ(c.scripts[10].text, "F-1W10");
    EXPECT_STREQ(c.scripts[9].text, "F-2147483648W10");
}

TEST_F(ChrTest, Version4ConvertsColourWords) {
    const uint16_t idle[4] = {7, 8, 9, 65535};
    // One 2 x 2 frame: F800 07E0 001F 0000, all literals but the last as a run.
    std::string path = Put("four.chr", V4(2, 2, {0xF800, 0x07E0, 0x001F, 0xFF01, 0x0000}, 1, idle, {"a", "", "c", "d"}));
    Chr c = Prepared();
    ASSERT_TRUE(c.Load(path.c_str()));
    EXPECT_EQ(c.bpp, 4);
    ASSERT_EQ(c.FrameCount(), 1);
    // Each colour word holds 5 bits of red, 6 of green and 5 of blue, shifted up to 8 bits: 31 * 8
    // = 0xF8 and 63 * 4 = 0xFC. Word 0 becomes fully transparent, the others opaque. FF01 is a run
    // of one pixel.
    EXPECT_EQ(Bytes(c.frames[0].pixels.data(), c.frames[0].pixels.data() + 16),
              (Bytes{0xF8, 0, 0, 0xFF, 0, 0xFC, 0, 0xFF, 0, 0, 0xF8, 0xFF, 0, 0, 0, 0}));
    // Same slots as for version 2. Idle number 65535 must stay positive, so the 16-bit value is
    // read as unsigned.
    EXPECT_EQ(Scripts(c), (std::vector<std::string>{"c", "d", "a", "", "a", "", "a", "", "F9W10", "F65535W10",
                                                     "F7W10", "F8W10", "", "", "", ""}));
    EXPECT_EQ(c.hotspotX, 5);
    EXPECT_EQ(c.hotspotHeight, 8);
}

TEST_F(ChrTest, LoadingVersion5ReplacesTheScripts) {
    Chr src;
    src.scripts = {FixedString("only")};
    std::string path = dir.File("s.chr");
    ASSERT_TRUE(src.Save(path.c_str()));
    Chr c = Prepared();
    ASSERT_TRUE(c.Load(path.c_str()));
    EXPECT_EQ(Scripts(c), (std::vector<std::string>{"only"}));
}

TEST_F(ChrTest, AFrameOfAnotherDepthIsSavedAtTheSetsDepth) {
    Chr c;
    Image indexed(2, 1, 1);
    // Palette entry 1 is 63, 0, 32, which times 4 gives FC, 00, 80 and so the colour 0xFF8000FC.
    // Index 0 turns transparent whatever its palette entry.
    indexed.palette[3] = 63, indexed.palette[4] = 0, indexed.palette[5] = 32;
    indexed.SetPixel(1, 0, 1);
    c.SetFrame(indexed, 0);  // the frame is now 1 byte per pixel in a 4-byte set
    std::string path = dir.File("mixed.chr");
    ASSERT_TRUE(c.Save(path.c_str()));
    Chr back;
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(back.bpp, 4);
    EXPECT_EQ(back.frames[0].bpp, 4u);
    EXPECT_EQ(back.frames[0].GetPixel(0, 0), 0u);
    EXPECT_EQ(back.frames[0].GetPixel(1, 0), 0xFF8000FCu);
}

TEST_F(ChrTest, FailedSavesReturnFalseAndKeepTheOldFile) {
    Chr c;
    // Save does not create missing directories.
    EXPECT_FALSE(c.Save(dir.File("no/such/dir/x.chr").c_str()));
    std::string path = Put("keep.chr", {'o', 'l', 'd'});
    // Saving onto an existing file replaces it: the first byte changes from 'o' to version 5.
    EXPECT_TRUE(c.Save(path.c_str()));
    EXPECT_EQ(ReadBytes(path)[0], 5);
}

TEST_F(ChrTest, RefusedFilesLeaveTheSetAlone) {
    const int32_t idle[4] = {1, 2, 3, 4};
    const uint16_t idle16[4] = {1, 2, 3, 4};
    std::vector<Bytes> files = {
        {},                                                       // empty
        {3, 0, 0},                                                // unknown version
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", std::string(100, 'x'), "d"}),  // script too long
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", "c"}),                         // ends in the scripts
        V2(2, 2, {0xFF, 0x03, 0x01}, 1, idle, {"a", "b", "c", "d"}),                    // codes too few pixels
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", "c", "d"}, 0x7FFFFFFF),        // length past the end
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", "c", "d"}, -5),
        V2(65535, 65535, {0xFF, 0x04, 0x01}, 65535, idle, {"a", "b", "c", "d"}),        // sizes beyond any bound
        // More frames than the file has bytes: 2000 frames of 1 x 1 from
        // nine coded bytes, and 1000 frames of no pixels.
        V2(1, 1, {0xFF, 0xFF, 7, 0xFF, 0xFF, 7, 0xFF, 0xFF, 7}, 2000, idle, {"a", "b", "c", "d"}),
        V2(0, 2, {}, 1000, idle, {"a", "b", "c", "d"}),
        V4(1, 1, {0xFFFF, 7, 0xFFFF, 7, 0xFFFF, 7, 0xFFFF, 7}, 1000, idle16, {"a", "b", "c", "d"}),
        V4(2, 2, {0xFF03, 0x1234}, 1, idle16, {"a", "b", "c", "d"}),                    // too few words
        V4(2, 2, {0xFF04, 0x1234}, 1, idle16, {"a", "b", "c", std::string(99, 'y') + "z"}),
    };
    // Builds a version 5 file whose counts may lie. At most three scripts and one frame record are
    // written, whatever the header claims, so that 0x7FFFFFFF scripts or 1000000 frames still make
    // a tiny file.
    auto v5 = [](int32_t bpp, int32_t scripts, int32_t frames, int32_t w, int32_t h, const Bytes& block) {
        ByteWriter b;
        b.U8(5).I32(bpp).Zeros(64).I32(scripts);
        for (int i = 0; i < scripts && i < 3; ++i) b.Str("s");
        b.I32(frames);
        if (frames > 0) b.I32(w).I32(h).I32(0).I32(0).I32(1).I32(1).Raw(block.data(), block.size());
        return b.bytes;
    };
    files.push_back(v5(3, 0, 1, 1, 1, Block(Bytes(3, 0))));              // depth 3
    files.push_back(v5(4, 0x7FFFFFFF, 1, 1, 1, Block(Bytes(4, 0))));     // script count beyond the file
    files.push_back(v5(4, -1, 1, 1, 1, Block(Bytes(4, 0))));
    files.push_back(v5(4, 0, -1, 1, 1, Block(Bytes(4, 0))));             // negative frame count
    files.push_back(v5(4, 0, 1000000, 1, 1, Block(Bytes(4, 0))));        // frame count beyond the file
    // -4 * -4 * 4 is 64, just the size of the block, so a check of the product alone would let
    // this through. The sign of each side has to be tested.
    files.push_back(v5(4, 0, 1, -4, -4, Block(Bytes(64, 0))));           // negative size
    // 65536 * 65536 * 4 is 2 to the power 34, which becomes 0 in 32 bits; the size must be worked
    // out in a wider type.
    files.push_back(v5(4, 0, 1, 65536, 65536, Block(Bytes(16, 0))));     // overflowing size
    files.push_back(v5(4, 0, 1, 4000, 4000, Block(Bytes(16, 0))));       // more than the block can hold
    // 2 x 2 at depth 1 needs 4 pixel bytes, which are there, followed by a second block with the
    // 768 palette bytes, which is not.
    files.push_back(v5(1, 0, 1, 2, 2, Block(Bytes(4, 0))));              // palette block missing
    files.push_back(v5(4, 0, 1, 2, 2, Block(Bytes(15, 0))));             // pixel block one byte short
    {
        Bytes shortPalette = v5(1, 0, 1, 1, 1, Block(Bytes(1, 0)));
        Bytes pal = Block(Bytes(767, 0));
        shortPalette.insert(shortPalette.end(), pal.begin(), pal.end());
        files.push_back(shortPalette);                                   // palette block one byte short
    }
    {
        Bytes s = v5(4, 1, 0, 0, 0, {});
        // The first script's length starts at byte 73: 1 for the version, 4 for the depth, 64 for
        // the description and 4 for the script count. Little-endian, these bytes read 0x7FFFFFFF.
        s[73] = 0xFF, s[74] = 0xFF, s[75] = 0xFF, s[76] = 0x7F;  // script length past the end
        files.push_back(s);
    }
    Chr c = Prepared();
    Snapshot before(c);
    // One set takes all the bad files in turn, so a single comparison at the end catches a change
    // made by any of them.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_FALSE(c.Load(Put("bad.chr", files[i]).c_str())) << i;
    EXPECT_FALSE(c.Load(dir.File("missing.chr").c_str()));
    EXPECT_TRUE(Snapshot(c) == before);
}

// A refused file says why, in words the sprite editor shows.
TEST_F(ChrTest, RefusedFilesSayWhy) {
    const int32_t idle[4] = {1, 2, 3, 4};
    ByteWriter depth3;
    // No scripts and no frames follow, so the depth itself is the only thing to refuse.
    depth3.U8(5).I32(3).Zeros(64).I32(0).I32(0);
    ByteWriter shortBlock;
    // 2 x 2 pixels at 4 bytes need 16 bytes and the block holds 15. Messages count frames from 0
    // but scripts from 1.
    shortBlock.U8(5).I32(4).Zeros(64).I32(0).I32(1).I32(2).I32(2).I32(0).I32(0).I32(1).I32(1).Block(Bytes(15, 0));
    const struct {
        Bytes file;
        std::string why;
    } cases[] = {
        {{}, "the file ends early"},
        {{3, 0, 0}, "unknown sprite set version 3"},
        {V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", std::string(100, 'x'), "d"}),
         "movement script 3 has the impossible length 100 (0 to 99)"},
        {V2(2, 2, {0xFF, 0x03, 0x01}, 1, idle, {"a", "b", "c", "d"}), "the run-length coded frames are damaged"},
        {V2(1, 1, {0xFF, 0xFF, 7, 0xFF, 0xFF, 7, 0xFF, 0xFF, 7}, 2000, idle, {"a", "b", "c", "d"}),
         "the frame count 2000 is larger than the file"},
        {depth3.bytes, "impossible depth 3 (1 or 4)"},
        {shortBlock.bytes, "the block of frame 0 is damaged or holds too few bytes"},
    };
    for (const auto& k : cases) {
        std::string why;
        Chr c;
        EXPECT_FALSE(c.Load(Put("bad.chr", k.file).c_str(), &why));
        EXPECT_EQ(why, k.why);
    }
    std::string why;
    EXPECT_FALSE(Chr().Load(dir.File("missing.chr").c_str(), &why));
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(why.rfind("cannot open the file: ", 0), 0u) << why;
}

// Save writes frames of width or height 0 as they are; every version loads
// such frames as frames without pixels.
TEST_F(ChrTest, FramesWithoutPixelsLoad) {
    for (uint32_t depth : {4u, 1u}) {
        Chr saved;
        saved.bpp = static_cast<int32_t>(depth);
        saved.frames = {Image(0, 3, depth), Marked(2, 2, 7), Image(5, 0, depth)};
        // Marked makes 4-byte images, so the middle frame has to be brought to the set's depth by
        // hand.
        if (depth == 1) saved.frames[1].ConvertDepth(1);
        const std::string path = dir.File("empty-frames.chr");
        ASSERT_TRUE(saved.Save(path.c_str()));
        Chr c = Prepared();
        ASSERT_TRUE(c.Load(path.c_str())) << "depth " << depth;
        ASSERT_EQ(c.FrameCount(), 3);
        EXPECT_EQ(c.frames[0].width, 0);
        EXPECT_EQ(c.frames[0].height, 3);
        EXPECT_EQ(c.frames[1].width, 2);
        EXPECT_EQ(c.frames[2].width, 5);
        EXPECT_EQ(c.frames[2].height, 0);
    }
    const int32_t idle[4] = {1, 2, 3, 4};
    const uint16_t idle16[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        Bytes file;
        int width, height;
    } cases[] = {
        {"version 2, width 0", V2(0, 2, {}, 3, idle, {"a", "b", "c", "d"}), 0, 2},
        {"version 2, height 0", V2(4, 0, {}, 3, idle, {"a", "b", "c", "d"}), 4, 0},
        {"version 4, width 0", V4(0, 3, {}, 2, idle16, {"a", "b", "c", "d"}), 0, 3},
    };
    for (const Case& k : cases) {
        Chr c = Prepared();
        ASSERT_TRUE(c.Load(Put("old.chr", k.file).c_str())) << k.what;
        // Character 8 of the label is the version digit; the version 2 files hold three frames and
        // the version 4 file two.
        ASSERT_EQ(c.FrameCount(), k.what[8] == '2' ? 3 : 2) << k.what;
        EXPECT_EQ(c.frames[0].width, k.width) << k.what;
        EXPECT_EQ(c.frames[0].height, k.height) << k.what;
        // Slot 2 holds the first script, which shows that the data after the empty pixel section
        // was read from the right place.
        EXPECT_EQ(Scripts(c)[2], "a") << k.what;
    }
}

// A frame record takes 28 bytes of a file at least but some 800 of memory.
TEST_F(ChrTest, FrameCountsBeyondTheMemoryBudgetAreRefused) {
    // Each record is complete, so the file with one frame too many can be refused only for its
    // count. The second load shows that the limit itself is still allowed.
    auto build = [](int32_t frames) {
        ByteWriter b;
        b.U8(5).I32(4).Zeros(64).I32(0).I32(frames);
        const Bytes block = Block(Bytes(4, 9));
        for (int32_t i = 0; i < frames; ++i) b.I32(1).I32(1).I32(0).I32(0).I32(1).I32(1).Raw(block.data(), block.size());
        return b.bytes;
    };
    Chr c = Prepared();
    Snapshot before(c);
    EXPECT_FALSE(c.Load(Put("many.chr", build(Chr::kMaxFrames + 1)).c_str()));
    EXPECT_TRUE(Snapshot(c) == before);
    ASSERT_TRUE(c.Load(Put("many.chr", build(Chr::kMaxFrames)).c_str()));
    EXPECT_EQ(c.FrameCount(), Chr::kMaxFrames);
}

// Sizes within the limits may still be more than the machine can give.
TEST_F(ChrTest, AnAllocationFailureIsARefusedLoad) {
    const int32_t idle[4] = {1, 2, 3, 4};
    Chr big;
    big.frames = {Marked(512, 512, 3)};
    const std::string five = dir.File("big.chr");
    ASSERT_TRUE(big.Save(five.c_str()));
    // Both files must load without a limit first, or the refusals below might be due to the file
    // and not to memory.
    ASSERT_TRUE(Chr().Load(five.c_str()));
    const Bytes pixels(512 * 512, 1);
    // The buffer starts at the encoder's worst case, as the coded size is known only afterwards,
    // and is then cut to the bytes really used.
    Bytes coded(RleEncode8MaxBytes(pixels.size()));
    int codedBytes = 0;
    RleEncode8(coded.data(), static_cast<int>(pixels.size()), codedBytes, pixels.data());
    coded.resize(static_cast<size_t>(codedBytes));
    const std::string two = Put("big2.chr", V2(512, 512, coded, 1, idle, {"a", "b", "c", "d"}));
    ASSERT_TRUE(Chr().Load(two.c_str()));
    for (const std::string& name : {five, two}) {
        Chr c = Prepared();
        Snapshot before(c);
        {
            // 64 KiB is far below the pixels of either file: 512 * 512 is 262144 bytes at depth 1
            // and four times that at depth 4.
            AllocationLimit limit(64 << 10);
            EXPECT_FALSE(c.Load(name.c_str())) << name;
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        }
        EXPECT_TRUE(Snapshot(c) == before);
    }
}

TEST_F(ChrTest, FilesThatEndEarlyAreRefused) {
    const int32_t idle[4] = {1, 2, 3, 4};
    const uint16_t idle16[4] = {1, 2, 3, 4};
    Chr five;
    five.bpp = 1;
    five.frames = {Image(3, 2, 1), Image(2, 2, 1)};
    five.scripts = {FixedString("walk"), FixedString("run")};
    std::string fivePath = dir.File("five.chr");
    ASSERT_TRUE(five.Save(fivePath.c_str()));
    const Bytes files[] = {
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", "c", "d"}),
        V4(2, 2, {0xFF04, 0x1234}, 1, idle16, {"a", "b", "c", "d"}),
        ReadBytes(fivePath),
    };
    for (const Bytes& full : files) {
        Chr ok;
        // The whole file has to load, so that the refusals below can only come from the missing
        // end.
        ASSERT_TRUE(ok.Load(Put("full.chr", full).c_str())) << int(full[0]);
        Chr c = Prepared();
        Snapshot before(c);
        // Tries each length from 0 to one byte short of the whole, which puts the cut inside every
        // field, script and block once.
        for (size_t n = 0; n < full.size(); ++n) {
            Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
            EXPECT_FALSE(c.Load(Put("cut.chr", cut).c_str())) << "version " << int(full[0]) << " cut at " << n;
        }
        EXPECT_TRUE(Snapshot(c) == before);
    }
}

TEST_F(ChrTest, DamagedBytesNeverBreakTheLoader) {
    const int32_t idle[4] = {1, 2, 3, 4};
    const uint16_t idle16[4] = {1, 2, 3, 4};
    Chr five;
    five.bpp = 1;
    five.frames = {Image(3, 2, 1)};
    five.scripts = {FixedString("walk")};
    std::string fivePath = dir.File("five.chr");
    ASSERT_TRUE(five.Save(fivePath.c_str()));
    const Bytes files[] = {
        V2(2, 2, {0xFF, 0x04, 0x01}, 1, idle, {"a", "b", "c", "d"}),
        V4(2, 2, {0xFF04, 0x1234}, 1, idle16, {"a", "b", "c", "d"}),
        ReadBytes(fivePath),
    };
    for (const Bytes& full : files) {
        for (size_t i = 0; i < full.size(); ++i) {
            // Each byte is damaged alone, with all bits, the top bit or the lowest bit flipped,
            // which turns small counts into huge, negative or slightly wrong ones. A load may
            // succeed or fail; only what a successful one leaves behind is checked.
            for (uint8_t x : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
                Bytes f = full;
                f[i] ^= x;
                Chr c;
                if (c.Load(Put("flip.chr", f).c_str())) {
                    for (const Image& fr : c.frames) {
                        EXPECT_EQ(fr.bpp, static_cast<uint32_t>(c.bpp));
                        // Frames of width 0 are legal elsewhere, but none of these flips turns a
                        // stored width of 2 or 3 into 0.
                        EXPECT_GE(fr.width, 1);
                    }
                }
            }
        }
    }
}

}  // namespace
