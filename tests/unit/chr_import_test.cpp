/*
 * Runs ImportChrFrames on small generated sheets and checks where frames are cut, what happens to
 * the rest of the set and how an import is refused. MakeSheet writes each pixel's position into
 * its colour and saves a PNG; after the import, ExpectOrigins reads the corner pixel of each new
 * frame and so recovers where its cut began. Refusals are judged by the error text together with a
 * set that must look as it did before the call. The TempDir holding the sheet has to live until
 * the import has read it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite/chr_import.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

// Sheet pixel (x, y) is opaque with red x and green y: every frame tells
// where it was cut.
std::string MakeSheet(const TempDir& dir, int w, int h) {
    Image sheet(w, h, 4);
    // x goes into the low byte and y into the next, so a position reads back exactly only while
    // both are below 256. Pixel (18, 1) becomes 0xFF000112.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sheet.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y) << 8 | x);
    std::string name = dir.File("sheet.png");
    // EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(sheet.SavePng(name.c_str()));
    return name;
}

uint32_t At(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y) << 8 | x; }

struct Origin {
    int x, y;
};

// Reads only pixel (0, 0) of each frame, so it tells where a cut starts and nothing about its
// size. Pass from to skip frames that were in the set before an append.
std::vector<Origin> Origins(const Chr& chr, size_t from = 0) {
    std::vector<Origin> out;
    for (size_t i = from; i < chr.frames.size(); ++i) {
        uint32_t p = chr.frames[i].GetPixel(0, 0);
        out.push_back({static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF)});
    }
    return out;
}

// The sizes are compared with ASSERT because the loop indexes got by the length of want. A fatal
// failure leaves only this helper; the calling test goes on. Frame numbers in messages count from
// from.
void ExpectOrigins(const Chr& chr, const std::vector<Origin>& want, size_t from = 0) {
    std::vector<Origin> got = Origins(chr, from);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "frame " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "frame " << i;
    }
}

// perRow is held to what fits across the sheet, and rows are cut until count is reached or the
// next one no longer fits. Getting fewer frames than asked for is still a success. On the 80 x 48
// sheet five frames of 16 pixels fit across, yet perRow 2 puts the third at (0, 16).
TEST(ChrImportTest, CutsTheGridInReadingOrder) {
    // Plain numbers in the table: the request (which holds a string) is
    // built in the loop.
    struct Case {
        const char* what;
        int sheetW, sheetH;
        // perRow 0 acts as 1: 48 / 16 = 3 rows give 3 of the 5 frames. 0xFFFFFFFF is brought down
        // to 40 / 16 = 2.
        uint32_t count, w, h, perRow;
        bool padding;
        std::vector<Origin> origins;
    } cases[] = {
        // 69 / 17 = 4 frames per row, each 17 pixels on from a 1-pixel border.
        {"p = 4 with padding", 69, 40, 6, 16, 16, 4, true,
         {{1, 1}, {18, 1}, {35, 1}, {52, 1}, {1, 18}, {18, 18}}},
        // Rows 0 and 1 fit (66 <= 67), row 2 would need 99.
        {"67 pixels high", 69, 67, 10, 16, 32, 4, true,
         {{1, 1}, {18, 1}, {35, 1}, {52, 1}, {1, 34}, {18, 34}, {35, 34}, {52, 34}}},
        {"p = 2 on a sheet for 5", 80, 48, 5, 16, 16, 2, false, {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {0, 32}}},
        {"p empty: a vertical strip", 80, 48, 5, 16, 16, 0, false, {{0, 0}, {0, 16}, {0, 32}}},
        {"p beyond the sheet", 40, 16, 5, 16, 16, 0xFFFFFFFFu, false, {{0, 0}, {16, 0}}},
        // The first row is cut even when the sheet is too short for it.
        {"sheet shorter than a frame", 40, 10, 3, 16, 16, 9, false, {{0, 0}, {16, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ChrImportRequest request;
        request.count = c.count;
        request.width = c.w;
        request.height = c.h;
        request.perRow = c.perRow;
        request.padding = c.padding;
        request.fileName = MakeSheet(dir, c.sheetW, c.sheetH);
        Chr chr;
        std::string error;
        ASSERT_TRUE(ImportChrFrames(chr, request, error)) << error;
        ExpectOrigins(chr, c.origins);
        for (const Image& f : chr.frames) {
            EXPECT_EQ(f.width, static_cast<int>(c.w));
            EXPECT_EQ(f.height, static_cast<int>(c.h));
            EXPECT_EQ(f.bpp, 4u);
        }
    }
}

TEST(ChrImportTest, PartsOutsideTheSheetStayTransparent) {
    TempDir dir;
    Chr chr;
    std::string error;
    // The values are count, width, height, perRow, padding, append and file name. The frame
    // reaches 6 pixels past the sheet to the right and below, so (9, 9) is the last pixel copied.
    ASSERT_TRUE(ImportChrFrames(chr, {1, 16, 16, 1, false, false, MakeSheet(dir, 10, 10)}, error));
    ASSERT_EQ(chr.FrameCount(), 1);
    EXPECT_EQ(chr.frames[0].GetPixel(9, 9), At(9, 9));
    EXPECT_EQ(chr.frames[0].GetPixel(10, 3), 0u);
    EXPECT_EQ(chr.frames[0].GetPixel(3, 15), 0u);
}

TEST(ChrImportTest, ReplaceResetsFramesAndHotspotButKeepsScripts) {
    TempDir dir;
    Chr chr;
    chr.scripts = {FixedString("F0W10"), FixedString("L1R1")};
    chr.description = "hero";
    chr.hotspotX = 3;
    std::string error;
    // 60 / 24 = 2 frames fit across, so perRow 5 acts as 2. The hotspot must become the whole new
    // frame, 24 x 32 at (0, 0).
    ASSERT_TRUE(ImportChrFrames(chr, {2, 24, 32, 5, false, false, MakeSheet(dir, 60, 40)}, error));
    EXPECT_EQ(chr.FrameCount(), 2);
    EXPECT_EQ(chr.hotspotX, 0);
    EXPECT_EQ(chr.hotspotY, 0);
    EXPECT_EQ(chr.hotspotWidth, 24);
    EXPECT_EQ(chr.hotspotHeight, 32);
    EXPECT_EQ(chr.frameWidth, 24);
    ASSERT_EQ(chr.scripts.size(), 2u);
    EXPECT_EQ(chr.scripts[1], "L1R1");
    EXPECT_EQ(chr.description, "hero");
    ExpectOrigins(chr, {{0, 0}, {24, 0}});
}

TEST(ChrImportTest, AppendCutsAtTheSizeOfFrameZero) {
    TempDir dir;
    const std::string sheet = MakeSheet(dir, 64, 64);
    Chr chr;  // one blank 16 x 16 frame
    chr.hotspotWidth = 5;
    std::string error;
    // The requested 32 x 32 must give way to 16 x 16. At 32 only two frames would fit across, and
    // the third would start at (0, 32) instead of (32, 0).
    ASSERT_TRUE(ImportChrFrames(chr, {3, 32, 32, 3, false, true, sheet}, error));
    ASSERT_EQ(chr.FrameCount(), 4);
    EXPECT_EQ(chr.frames[0].GetPixel(0, 0), 0u);  // the old frame stays first
    ExpectOrigins(chr, {{0, 0}, {16, 0}, {32, 0}}, 1);
    EXPECT_EQ(chr.frames[3].width, 16);
    EXPECT_EQ(chr.hotspotWidth, 5);

    // A set without frames appends at frameWidth x frameHeight.
    Chr empty;
    empty.frames.clear();
    empty.frameWidth = 8;
    empty.frameHeight = 4;
    ASSERT_TRUE(ImportChrFrames(empty, {2, 99, 99, 9, false, true, sheet}, error));
    ExpectOrigins(empty, {{0, 0}, {8, 0}});
    EXPECT_EQ(empty.frames[1].height, 4);
}

TEST(ChrImportTest, AppendToAnEightBitSetConvertsItFirst) {
    TempDir dir;
    Chr chr;
    chr.bpp = 1;
    chr.frames[0] = Image(16, 16, 1);
    // A palette entry takes 3 bytes with red first, so entry 5 starts at byte 15. Its level 63
    // becomes 63 * 4 = 252 = 0xFC in the converted pixel below.
    chr.frames[0].palette[3 * 5] = 63;
    chr.frames[0].SetPixel(2, 2, 5);
    std::string error;
    ASSERT_TRUE(ImportChrFrames(chr, {1, 0, 0, 0, false, true, MakeSheet(dir, 16, 16)}, error));
    EXPECT_EQ(chr.bpp, 4);
    ASSERT_EQ(chr.FrameCount(), 2);
    for (const Image& f : chr.frames) EXPECT_EQ(f.bpp, 4u);
    EXPECT_EQ(chr.frames[0].GetPixel(2, 2), 0xFF0000FCu);
    // The set now saves and loads back whole.
    const std::string saved = dir.File("set.chr");
    ASSERT_TRUE(chr.Save(saved.c_str()));
    Chr back;
    ASSERT_TRUE(back.Load(saved.c_str()));
    EXPECT_EQ(back.FrameCount(), 2);
    EXPECT_TRUE(back.frames[1].Equals(chr.frames[1]));
}

TEST(ChrImportTest, SizesBelowOneCountAsOne) {
    TempDir dir;
    Chr chr;
    std::string error;
    // Width, height and perRow are all 0, so 1 x 1 frames are stacked in one column and the third
    // comes from (0, 2).
    ASSERT_TRUE(ImportChrFrames(chr, {3, 0, 0, 0, false, false, MakeSheet(dir, 4, 4)}, error));
    ASSERT_EQ(chr.FrameCount(), 3);
    EXPECT_EQ(chr.frames[2].width, 1);
    EXPECT_EQ(chr.frames[2].GetPixel(0, 0), At(0, 2));
}

TEST(ChrImportTest, RefusalsLeaveTheSetAlone) {
    TempDir dir;
    const std::string text = dir.File("notes.png");
    // Named like a PNG but holding text, so the refusal has to come from the content.
    WriteBytes(text, {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    auto request = [](uint32_t w, bool append, const std::string& file) {
        ChrImportRequest r;
        r.count = r.perRow = 1;
        r.width = w;
        r.height = 16;
        r.append = append;
        r.fileName = file;
        return r;
    };
    struct Case {
        const char* what;
        ChrImportRequest request;
    };
    std::vector<Case> cases;
    cases.push_back({"missing file, replace", request(16, false, dir.File("none.png"))});
    cases.push_back({"missing file, append", request(16, true, dir.File("none.png"))});
    cases.push_back({"not a PNG", request(16, false, text)});
    cases.push_back({"frame too wide", request(4097, false, MakeSheet(dir, 8, 8))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chr chr;
        // An append converts an 8-bit set to 4 bytes per pixel, so starting at depth 1 shows
        // whether a refused append has already touched the set.
        chr.bpp = 1;
        chr.frames[0] = Image(16, 16, 1);
        chr.frames[0].SetPixel(1, 1, 9);
        chr.hotspotX = 7;
        std::string error;
        EXPECT_FALSE(ImportChrFrames(chr, c.request, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(chr.FrameCount(), 1);
        EXPECT_EQ(chr.bpp, 1);
        EXPECT_EQ(chr.frames[0].GetPixel(1, 1), 9u);
        EXPECT_EQ(chr.hotspotX, 7);
    }
}

}  // namespace

namespace {

// 1 x 1 frames from a sheet with more pixels than a set file may hold
// frames: refused before anything is cut, the set as it was.
TEST(ChrImportTest, RefusesASetLargerThanTheLoaderTakes) {
    TempDir dir;
    // Ends as the smallest side whose square exceeds kMaxFrames; were the limit 100, side would be
    // 11. The 64-bit product keeps the comparison free of int overflow.
    int side = 1;
    while (int64_t(side) * side <= Chr::kMaxFrames) ++side;
    const std::string sheet = MakeSheet(dir, side, side);
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        Chr chr;
        chr.frameWidth = chr.frameHeight = 1;
        chr.frames = {Image(1, 1, 4)};
        chr.frames[0].SetPixel(0, 0, 0xFF00AA00u);
        ChrImportRequest request;
        // The largest possible count and row length leave the sheet as the only bound, so side *
        // side frames would be cut.
        request.count = request.perRow = 0xFFFFFFFFu;
        request.width = request.height = 1;
        request.append = append;
        request.fileName = sheet;
        std::string error;
        EXPECT_FALSE(ImportChrFrames(chr, request, error));
        EXPECT_EQ(error, "These frames would make the sprite set larger than a sprite set file can hold (" +
                             std::to_string(Chr::kMaxFrames) + " frames, 1024 MiB of pixels). Nothing was imported.");
        ASSERT_EQ(chr.FrameCount(), 1);
        EXPECT_EQ(chr.frames[0].GetPixel(0, 0), 0xFF00AA00u);
    }
    // Just inside the limit, a set that is saved is opened again.
    Chr chr;
    ChrImportRequest request;
    // append is not set, so the blank first frame is replaced; kept, it would bring the set to
    // kMaxFrames + 1.
    request.count = request.perRow = static_cast<uint32_t>(Chr::kMaxFrames);
    request.width = request.height = 1;
    request.fileName = sheet;
    std::string error;
    ASSERT_TRUE(ImportChrFrames(chr, request, error)) << error;
    EXPECT_EQ(chr.FrameCount(), Chr::kMaxFrames);
    const std::string saved = dir.File("most.chr");
    ASSERT_TRUE(chr.Save(saved.c_str()));
    Chr back;
    // Import and loader must agree on the limit, or a set could be imported and saved but not
    // opened again.
    EXPECT_TRUE(back.Load(saved.c_str()));
    EXPECT_EQ(back.FrameCount(), Chr::kMaxFrames);
}

// Memory refused while cutting (here the frame list) is a message, and the
// set, its depth included, stays as it was.
TEST(ChrImportTest, RefusedMemoryLeavesTheSetAlone) {
    TempDir dir;
    const std::string sheet = MakeSheet(dir, 64, 64);
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        Chr chr;
        chr.bpp = 1;
        chr.frameWidth = chr.frameHeight = 1;
        chr.frames = {Image(1, 1, 1)};
        chr.frames[0].SetPixel(0, 0, 9);
        ChrImportRequest request;
        request.count = request.perRow = 4096;
        request.width = request.height = 1;
        request.append = append;
        request.fileName = sheet;
        std::string error;
        // Starts as true so that an exception, which would skip the assignment, also fails the
        // check after the block.
        bool ok = true;
        {
            // Half the bytes that 4096 Image objects take in a list. The limit has a scope of its
            // own so that the later checks run without it.
            AllocationLimit limit(4096 * sizeof(Image) / 2);
            EXPECT_NO_THROW(ok = ImportChrFrames(chr, request, error));
            // Shows that memory really was refused; otherwise a failure for some other reason
            // could pass for this one.
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "There is not enough memory to import these frames. Nothing was imported.");
        ASSERT_EQ(chr.FrameCount(), 1);
        EXPECT_EQ(chr.bpp, 1);
        EXPECT_EQ(chr.frameWidth, 1);
        EXPECT_EQ(chr.frames[0].GetPixel(0, 0), 9u);
    }
}

}  // namespace
