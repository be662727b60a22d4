/*
 * Writes PNG sheets to a temporary folder, imports them into a real tileset and checks the tiles,
 * the result code and the fate of the old contents. WriteSheet and TileFrom share a colour pattern
 * that encodes pixel positions, so a tile cut from the wrong place shows up. A replace puts the
 * cut tiles first and 100 blank ones after them, while an append adds tiles behind the existing
 * ones at their size. After a refused import, the pixels are compared with a copy taken before the
 * call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/png_io.h"
#include "tileset/tile_import.h"
#include "tileset/vsp.h"
#include "unit/allocation_limit.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sheet whose pixel (x, y) is red x, green y, blue 7, alpha 255, except
// that pixel (1, 0) is fully transparent: every pixel tells where it came
// from.
std::string WriteSheet(const TempDir& dir, const char* name, int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            // The casts wrap at 256, so row 300 gets green 44; TileFrom wraps the same way.
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7, p[3] = 255;
        }
    // Bytes 4 to 7 are pixel (1, 0). In a sheet one pixel wide they would belong to the next row,
    // so it is left alone.
    if (width > 1) std::memset(&px[4], 0, 4);
    const std::string path = dir.File(name);
    // EXPECT rather than ASSERT, since a fatal assertion can return only from a void function.
    EXPECT_TRUE(WritePng(px.data(), width, height, path.c_str()));
    return path;
}

// Whether tile `index` holds the w x h sheet pixels whose top-left is (x0, y0).
::testing::AssertionResult TileFrom(const Vsp& v, int index, int x0, int y0) {
    const uint8_t* t = v.TilePixels(index);
    for (int y = 0; y < v.tileHeight; ++y)
        for (int x = 0; x < v.tileWidth; ++x) {
            const uint8_t* p = t + (y * v.tileWidth + x) * 4;
            // The transparent pixel is found by its place in the sheet, so only a tile cut across
            // (1, 0) expects four zero bytes there. Its alpha 0 must survive the import.
            const bool transparent = x0 + x == 1 && y0 + y == 0;
            const Bytes want = transparent ? Bytes{0, 0, 0, 0}
                                           : Bytes{static_cast<uint8_t>(x0 + x), static_cast<uint8_t>(y0 + y), 7, 255};
            if (Bytes(p, p + 4) != want)
                return ::testing::AssertionFailure() << "tile " << index << " pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

bool Blank(const Vsp& v, int index) {
    const uint8_t* t = v.TilePixels(index);
    return std::all_of(t, t + v.TileBytes(), [](uint8_t b) { return b == 0; });
}

TEST(TileImport, CutsCellsLeftToRightTopToBottom) {
    TempDir dir;
    struct Case {
        int width, height;
        bool padding;
        std::vector<std::pair<int, int>> origins;  // of each cut tile, in order
    };
    // Cells per axis are the sheet size divided by the step, rounded down: 64 / 16 = 4 across
    // without padding, and 68 / 17 = 4 with it, as each cell then takes a gap pixel.
    const Case cases[] = {
        {64, 32, false, {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {0, 16}, {16, 16}, {32, 16}, {48, 16}}},
        {68, 34, true, {{0, 0}, {17, 0}, {34, 0}, {51, 0}, {0, 17}, {17, 17}, {34, 17}, {51, 17}}},
        // 67 pixels hold only 3 padded cells: the last tile needs its gap pixel.
        {67, 17, true, {{0, 0}, {17, 0}, {34, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Vsp v;
        // Starts at another tile size with names and a strand filled in, to show what a replace
        // keeps and what it resets.
        v.Create(8, 8);
        std::strcpy(v.fileName, "art.vsp");
        std::strcpy(v.description, "kept");
        v.anims[3].delay = 9;
        TileImport import;
        import.vsp = &v;
        const std::string sheet = WriteSheet(dir, "sheet.png", c.width, c.height);
        ASSERT_EQ(import.Import(16, 16, c.padding, false, sheet.c_str()), TileImportResult::Imported);
        const int cut = static_cast<int>(c.origins.size());
        // Eight cut tiles make 108 in all, of which 8 to 107 are blank.
        EXPECT_EQ(v.TileCount(), 100 + cut);
        EXPECT_EQ(v.tileWidth, 16);
        EXPECT_EQ(v.tileHeight, 16);
        EXPECT_EQ(v.Bpp(), 4u);
        for (int i = 0; i < cut; ++i) EXPECT_TRUE(TileFrom(v, i, c.origins[i].first, c.origins[i].second));
        for (int i = cut; i < v.TileCount(); ++i) EXPECT_TRUE(Blank(v, i)) << i;
        EXPECT_STREQ(v.fileName, "art.vsp");
        EXPECT_STREQ(v.description, "kept");
        EXPECT_EQ(v.anims[3].delay, 0) << "a new tileset has no strands";
    }
}

TEST(TileImport, AppendCutsAtTheTilesetsOwnSizeAfterTheExistingTiles) {
    TempDir dir;
    Vsp v;
    v.Create(32, 32);
    while (v.TileCount() > 20) v.DeleteTile(0);
    // Each old tile gets its own byte value, so one that was shifted or overwritten is noticed
    // below.
    for (int i = 0; i < 20; ++i) std::memset(v.TilePixels(i), i + 1, static_cast<size_t>(v.TileBytes()));
    v.anims[0].first = 5;
    TileImport import;
    import.vsp = &v;
    // 16 x 16 asked for, 32 x 32 used: a 64 x 40 sheet holds 2 x 1 tiles.
    const std::string sheet = WriteSheet(dir, "sheet.png", 64, 40);
    ASSERT_EQ(import.Import(16, 16, false, true, sheet.c_str()), TileImportResult::Imported);
    EXPECT_EQ(v.TileCount(), 22);
    EXPECT_EQ(v.tileWidth, 32);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(v.TilePixels(i)[v.TileBytes() - 1], i + 1) << i;
    EXPECT_TRUE(TileFrom(v, 20, 0, 0));
    EXPECT_TRUE(TileFrom(v, 21, 32, 0));
    EXPECT_EQ(v.anims[0].first, 5);

    // Too small for one cell: refused, and nothing is added.
    const std::string tiny = WriteSheet(dir, "tiny.png", 31, 64);
    ASSERT_EQ(import.Import(16, 16, false, true, tiny.c_str()), TileImportResult::NoWholeTile);
    EXPECT_EQ(v.TileCount(), 22);
}

TEST(TileImport, RefusalsLeaveTheTilesetAsItWas) {
    TempDir dir;
    const std::string sheet = WriteSheet(dir, "sheet.png", 32, 32);
    const std::string small = WriteSheet(dir, "small.png", 10, 10);
    const std::string text = dir.File("notes.png");
    WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    struct Case {
        const char* what;
        int w, h;
        bool append;
        std::string file;
        uint8_t bpp;
        TileImportResult result;
    };
    // A sheet whose pixel data ends early: its first rows of cells are read
    // before the end shows, and must not reach the tileset.
    // (Noise, so the compressed data runs through the whole file.)
    Bytes noise(64 * 256 * 4);
    uint32_t seed = 99;
    // The top byte of this generator's state barely compresses, so three quarters of the file
    // still hold pixel data for the early bands.
    for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string full = dir.File("noise.png");
    ASSERT_TRUE(WritePng(noise.data(), 64, 256, full.c_str()));
    const Bytes fullBytes = ReadBytes(full);
    const std::string cut = dir.File("cut.png");
    WriteBytes(cut, Bytes(fullBytes.begin(), fullBytes.begin() + static_cast<long>(fullBytes.size() * 3 / 4)));
    // Counts the 16-row bands delivered before the cut shows. The counter goes through the void
    // pointer because a lambda converts to a plain function pointer only without captures.
    int bandsBeforeTheEnd = 0;
    ASSERT_FALSE(ReadPngBands(cut.c_str(), 16, [](void* n, int, int, int, int, const uint8_t*) { return ++*static_cast<int*>(n), true; },
                              &bandsBeforeTheEnd));
    // More than two bands prove that whole cells were decoded before the failure, which the two
    // cut cases rely on.
    ASSERT_GT(bandsBeforeTheEnd, 2);
    const Case cases[] = {
        {"sheet cut short, replace", 16, 16, false, cut, 4, TileImportResult::NotPng},
        {"sheet cut short, append", 16, 16, true, cut, 4, TileImportResult::NotPng},
        {"text file, replace", 16, 16, false, text, 4, TileImportResult::NotPng},
        {"text file, append", 16, 16, true, text, 4, TileImportResult::NotPng},
        {"missing file", 16, 16, false, dir.File("none.png"), 4, TileImportResult::NotPng},
        {"width 0", 0, 16, false, sheet, 4, TileImportResult::BadTileSize},
        {"height 0", 16, 0, false, sheet, 4, TileImportResult::BadTileSize},
        {"negative", -16, 16, false, sheet, 4, TileImportResult::BadTileSize},
        {"width 1025", 1025, 16, false, sheet, 4, TileImportResult::BadTileSize},
        {"append to palette tiles", 16, 16, true, sheet, 1, TileImportResult::NotTrueColour},
        // A sheet smaller than one cell would import nothing (and a replace
        // would leave only blank tiles).
        {"no whole tile, replace", 16, 16, false, small, 4, TileImportResult::NoWholeTile},
        {"no whole tile, append", 16, 16, true, small, 4, TileImportResult::NoWholeTile},
        {"no whole tile with padding", 32, 32, false, sheet, 4, TileImportResult::NoWholeTile},
    };
    for (const Case& c : cases) {
        Vsp v;
        v.Create(16, 16);
        // Leaves 99 tiles instead of the 100 from Create, so a tileset rebuilt from scratch would
        // not pass for the old one.
        v.DeleteTile(0);
        std::memset(v.TilePixels(3), 0x55, static_cast<size_t>(v.TileBytes()));
        // The palette case swaps the buffer for a zeroed one, which drops the 0x55 mark, so the
        // copy for comparison must be taken after this.
        if (c.bpp == 1) {
            v.Release();
            v.bpp = 1;
            v.pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(v.TileCount()) * v.TileBytes());
        }
        const Bytes before(v.pixels.get(), v.pixels.get() + static_cast<size_t>(v.TileCount()) * v.TileBytes());
        const uint32_t generation = v.generation;
        TileImport import;
        import.vsp = &v;
        // The word "padding" in the case name switches the option on, so renaming a case can
        // change what it tests. That case needs 32 + 1 = 33 pixels and the sheet has 32.
        const bool padding = std::string(c.what).find("padding") != std::string::npos;
        EXPECT_EQ(import.Import(c.w, c.h, padding, c.append, c.file.c_str()), c.result) << c.what;
        EXPECT_NE(std::string(TileImport::Message(c.result)), "") << c.what;
        EXPECT_EQ(v.TileCount(), 99) << c.what;
        EXPECT_EQ(v.generation, generation) << c.what;
        EXPECT_EQ(Bytes(v.pixels.get(), v.pixels.get() + before.size()), before) << c.what;
    }
    // Sizes in range are fine, 1 and 1024 included.
    Vsp v;
    TileImport import;
    import.vsp = &v;
    const std::string tall = WriteSheet(dir, "tall.png", 1, 1024);
    // No Create call came before this: a replace also works on a default-constructed tileset,
    // giving 1 cut tile and 100 blank ones.
    EXPECT_EQ(import.Import(1, 1024, false, false, tall.c_str()), TileImportResult::Imported);
    EXPECT_EQ(v.TileCount(), 101);
    EXPECT_EQ(v.tileHeight, 1024);
}

// A replacing import holds, besides the old tileset, only the new one and
// one band of the sheet (no second buffer of blank tiles), and keeps the
// tileset's strands, palette and depth out of the new one.
TEST(TileImport, ReplacePeaksAtTheNewTilesetAndOneBand) {
    TempDir dir;
    const std::string sheet = WriteSheet(dir, "sheet.png", 128, 64);
    Vsp v;
    v.Create(1, 1);  // a small tileset, so the new one is what counts
    v.anims[3].last = 9;
    v.palette[5] = 40;
    TileImport import;
    import.vsp = &v;
    // Two cut tiles and 100 blank ones of 64 * 64 * 4 = 16384 bytes make 1671168 bytes.
    const size_t newTiles = size_t(2 + 100) * 64 * 64 * 4;
    // 64 rows of 512 bytes, plus one more row and a byte: 32768 + 513 = 33281.
    const size_t band = size_t(128) * 4 * 64 + 128 * 4 + 1;
    // Created after the sheet is written and the old tileset filled, so that neither counts as
    // growth.
    AllocationPeak peak;
    ASSERT_EQ(import.Import(64, 64, false, false, sheet.c_str()), TileImportResult::Imported);
    // The last term is slack for small allocations. A second buffer of 100 blank tiles would add
    // 1638400 bytes and break the bound.
    EXPECT_LE(peak.Growth(), newTiles + band + 16 * 1024);
    ASSERT_EQ(v.TileCount(), 102);
    EXPECT_EQ(v.tileWidth, 64);
    EXPECT_EQ(v.tileHeight, 64);
    EXPECT_EQ(v.Bpp(), 4u);
    EXPECT_TRUE(TileFrom(v, 1, 64, 0));
    EXPECT_TRUE(Blank(v, 101));
    EXPECT_EQ(v.anims[3].last, 0);
    EXPECT_EQ(v.palette[5], 0);
}

// Memory refused for the new tiles: said as such, the tileset unchanged.
TEST(TileImport, RefusedMemoryIsToldAndChangesNothing) {
    TempDir dir;
    const std::string sheet = WriteSheet(dir, "sheet.png", 128, 64);
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        Vsp v;
        v.Create(16, 16);
        std::memset(v.TilePixels(2), 0x55, static_cast<size_t>(v.TileBytes()));
        const Bytes before(v.pixels.get(), v.pixels.get() + static_cast<size_t>(v.TileCount()) * v.TileBytes());
        const uint32_t generation = v.generation;
        TileImport import;
        import.vsp = &v;
        // Declared outside the block so that the checks run once the limit is gone; they allocate
        // too, such as the pixel copy in the last comparison.
        TileImportResult result = TileImportResult::Imported;
        {
            // The limit is 102401 bytes, one more than the 100 old tiles take. The sheet gives 8 x
            // 4 = 32 tiles, so either mode ends at 132 tiles, or 135168 bytes, and is refused.
            AllocationLimit limit(size_t(100) * 16 * 16 * 4 + 1);
            result = import.Import(16, 16, false, append, sheet.c_str());
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        }
        EXPECT_EQ(result, TileImportResult::OutOfMemory);
        EXPECT_STREQ(TileImport::Message(result),
                     "There is not enough memory for these tiles. The tileset was not changed.");
        EXPECT_EQ(v.TileCount(), 100);
        EXPECT_EQ(v.tileWidth, 16);
        EXPECT_EQ(v.generation, generation);
        EXPECT_EQ(Bytes(v.pixels.get(), v.pixels.get() + before.size()), before);
    }
}

}  // namespace
