/*
 * Tests the tileset in memory: inserting, deleting, copying and pasting tiles, changing the depth,
 * reading strands and drawing the tiles onto one sheet. SetTiles gives tile i the fill byte i + 1
 * and Order reads back the first byte of each tile, so the result of an edit can be written as a
 * short list in which 0 is a blank tile. Tile compares a tile's full contents where the first byte
 * would not be enough.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/png_io.h"
#include "tileset/tile_sheet.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Replaces the tiles with `count` tiles of w x h at `depth`, tile i filled
// with the byte i + 1 (so every tile is recognisable).
void SetTiles(Vsp& v, int count, int w, int h, uint8_t depth) {
    v.Release();
    v.bpp = depth;
    v.tileWidth = w;
    v.tileHeight = h;
    v.tileCount = count;
    // The size is at least one byte, so a tileset of no tiles still has a buffer that is not null.
    v.pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(count * w * h * depth, 1)));
    // Needs the size, depth and count set above, because TilePixels and TileBytes work from them.
    for (int i = 0; i < count; ++i) memset(v.TilePixels(i), i + 1, static_cast<size_t>(v.TileBytes()));
}

// Goes through TilePixels, so an index outside the tiles yields tile 0, or a blank tile when there
// are none.
Bytes Tile(const Vsp& v, int i) {
    const uint8_t* p = v.TilePixels(i);
    return Bytes(p, p + v.TileBytes());
}

Bytes Filled(const Vsp& v, uint8_t b) { return Bytes(static_cast<size_t>(v.TileBytes()), b); }

// Tile contents as the fill bytes, 0 for blank.
std::vector<int> Order(const Vsp& v) {
    std::vector<int> out;
    for (int i = 0; i < v.tileCount; ++i) out.push_back(v.TilePixels(i)[0]);
    return out;
}

TEST(VspTest, FreshTilesetIsTheDefault) {
    Vsp v;
    EXPECT_EQ(v.tileCount, 100);
    EXPECT_EQ(v.tileWidth, 16);
    EXPECT_EQ(v.tileHeight, 16);
    EXPECT_EQ(v.Bpp(), 4u);
    // 100 tiles of 16 x 16 pixels at four bytes are 102400 bytes.
    EXPECT_EQ(Bytes(v.pixels.get(), v.pixels.get() + 102400), Bytes(102400, 0));
    for (const VspAnim& a : v.anims) {
        EXPECT_EQ(a.first | a.last | a.delay | a.reserved, 0);
        EXPECT_EQ(a.mode, 0);
    }
    EXPECT_EQ(Bytes(v.palette, v.palette + 768), Bytes(768, 0));
    EXPECT_STREQ(v.description, "");
    EXPECT_STREQ(v.fileName, "");
}

TEST(VspTest, CreateBoundsTheTileSize) {
    Vsp v;
    strcpy(v.description, "keep");
    strcpy(v.fileName, "keep.vsp");
    v.anims[3].delay = 9;
    v.palette[5] = 7;
    // Both sides are raised to 1. Create also clears the strands and the palette, but the
    // description and file name stay.
    v.Create(0, -5);
    EXPECT_EQ(v.tileWidth, 1);
    EXPECT_EQ(v.tileHeight, 1);
    EXPECT_EQ(v.tileCount, 100);
    EXPECT_EQ(v.Bpp(), 4u);
    EXPECT_EQ(v.anims[3].delay, 0);
    EXPECT_EQ(v.palette[5], 0);
    EXPECT_STREQ(v.description, "keep");
    EXPECT_STREQ(v.fileName, "keep.vsp");

    v.Create(0x7FFFFFFF, 24);  // would overflow without the bound
    EXPECT_EQ(v.tileWidth, Vsp::kMaxCreateSide);
    EXPECT_EQ(v.tileHeight, 24);
    // Reading the last tile shows that the buffer was made for the bounded width and covers all
    // 100 tiles.
    EXPECT_EQ(Tile(v, 99), Filled(v, 0));
}

// An index past the end appends, so 50 acts like 3, and a negative one inserts at the front.
TEST(VspTest, InsertTileClampsItsIndex) {
    struct Case { int at; std::vector<int> order; };
    const Case cases[] = {
        {1, {1, 0, 2, 3}}, {2, {1, 2, 0, 3}}, {3, {1, 2, 3, 0}}, {50, {1, 2, 3, 0}}, {-4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Vsp v;
        SetTiles(v, 3, 4, 2, 4);
        v.InsertTile(c.at);
        EXPECT_EQ(Order(v), c.order) << c.at;
        int blank = 0;
        for (int i = 0; i < 4; ++i)
            if (c.order[i] == 0) blank = i;
        // Order looks at the first byte alone; here the whole new tile must be zero.
        EXPECT_EQ(Tile(v, blank), Filled(v, 0));
    }
}

TEST(VspTest, AppendTilesAddsBlankTilesOrRefusesWholly) {
    Vsp v;
    SetTiles(v, 3, 4, 2, 4);
    ASSERT_TRUE(v.AppendTiles(2));
    EXPECT_EQ(Order(v), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(Tile(v, 4), Filled(v, 0));
    // Past the byte limit nothing changes at all.
    const uint32_t before = v.generation;
    // So many tiles would nearly fill the limit by themselves; with the five already there the
    // total goes past it.
    EXPECT_FALSE(v.AppendTiles(static_cast<int>(Vsp::kMaxBytes / v.TileBytes())));
    EXPECT_FALSE(v.AppendTiles(-1));
    EXPECT_EQ(Order(v), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(v.generation, before);
}

// Caches of tile images rebuild when the generation moves: every change of
// the buffer as a whole moves it, a change inside one tile does not.
TEST(VspTest, GenerationMovesWithEveryReshapingChange) {
    TempDir dir;
    Vsp saved;
    // One byte per pixel is used here and below, so that ConvertTo32 has something to convert; on
    // 32-bit tiles it would change nothing.
    SetTiles(saved, 2, 16, 16, 1);
    ASSERT_TRUE(saved.Save(dir.File("t.vsp").c_str()));
    // The lambdas capture nothing, so they convert to plain function pointers; the path reaches
    // them as an argument.
    struct Case { const char* what; void (*change)(Vsp&, const std::string&); bool moves; };
    const Case cases[] = {
        {"insert", [](Vsp& v, const std::string&) { v.InsertTile(1); }, true},
        {"delete", [](Vsp& v, const std::string&) { v.DeleteTile(0); }, true},
        {"append", [](Vsp& v, const std::string&) { v.AppendTiles(1); }, true},
        {"create", [](Vsp& v, const std::string&) { v.Create(16, 16); }, true},
        {"convert", [](Vsp& v, const std::string&) { v.ConvertTo32(); }, true},
        {"load", [](Vsp& v, const std::string& f) { v.Load(f.c_str()); }, true},
        {"paste", [](Vsp& v, const std::string&) { TileClip c; v.CopyTile(c, 0); v.PasteTile(c, 1); }, false},
        {"failed load", [](Vsp& v, const std::string& f) { v.Load((f + ".missing").c_str()); }, false},
    };
    for (const Case& c : cases) {
        Vsp v;
        SetTiles(v, 2, 16, 16, 1);
        // Taken after SetTiles, which replaces the buffer itself and could otherwise account for
        // the movement.
        const uint32_t before = v.generation;
        c.change(v, dir.File("t.vsp"));
        EXPECT_EQ(v.generation != before, c.moves) << c.what;
    }
}

TEST(VspTest, DeleteTileShiftsTheRestDown) {
    Vsp v;
    SetTiles(v, 3, 2, 2, 1);
    v.DeleteTile(1);
    EXPECT_EQ(Order(v), (std::vector<int>{1, 3}));
    v.DeleteTile(2);  // outside: nothing
    v.DeleteTile(-1);
    EXPECT_EQ(Order(v), (std::vector<int>{1, 3}));
    v.DeleteTile(0);
    v.DeleteTile(0);
    EXPECT_EQ(v.tileCount, 0);
    // Deleting the last tile leaves a buffer that is not null, and a tile can be inserted into the
    // empty set again.
    ASSERT_NE(v.pixels.get(), nullptr);
    v.InsertTile(0);
    EXPECT_EQ(v.tileCount, 1);
    EXPECT_EQ(Tile(v, 0), Filled(v, 0));
}

TEST(VspTest, TilePixelsOutsideGivesTileZeroAndAnEmptySetGivesABlankTile) {
    Vsp v;
    SetTiles(v, 3, 2, 3, 4);
    EXPECT_EQ(v.TilePixels(-1), v.TilePixels(0));
    EXPECT_EQ(v.TilePixels(3), v.TilePixels(0));
    // A tile of 2 x 3 pixels at four bytes takes 24 bytes, so tile 2 starts at byte 48.
    EXPECT_EQ(v.TilePixels(2), v.pixels.get() + 2 * 24);

    SetTiles(v, 0, 2, 3, 4);
    uint8_t* blank = v.TilePixels(0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Bytes(blank, blank + 24), Bytes(24, 0));
    blank[5] = 9;  // a caller writing into it does not make it stick
    // The blank tile comes back as zeros on the next call, even after the write above and for
    // another index.
    EXPECT_EQ(Tile(v, 7), Bytes(24, 0));
    v.Release();
    EXPECT_EQ(Tile(v, 0), Bytes(24, 0));
}

TEST(VspTest, CopyThenInsertThenPasteUsesTheCopiedPixels) {
    Vsp v;
    SetTiles(v, 3, 2, 2, 4);
    TileClip clip;
    v.CopyTile(clip, 1);
    EXPECT_EQ(clip.width, 2);
    EXPECT_EQ(clip.bpp, 4);
    // The clip holds pixels and not a tile number: after the insertion index 1 is the old tile 0,
    // yet the paste still brings the fill byte 2.
    v.InsertTile(0);  // the copied tile is now at 2
    v.PasteTile(clip, 0);
    EXPECT_EQ(Order(v), (std::vector<int>{2, 1, 2, 3}));
}

TEST(VspTest, CopyKeepsThePaletteOfAnEightBitTileset) {
    Vsp v;
    SetTiles(v, 2, 2, 2, 1);
    v.palette[30] = 44;
    TileClip clip;
    v.CopyTile(clip, 0);
    EXPECT_EQ(clip.palette[30], 44);
    // An index outside the tiles leaves the clip as it was, whereas TilePixels would have given
    // tile 0.
    v.CopyTile(clip, 5);  // outside: the clip stays
    EXPECT_EQ(clip.pixels[0], 1);
}

// A pixel counts as empty when its whole value is zero, at either depth; the alpha byte alone does
// not decide it.
TEST(VspTest, PasteKeyedSkipsOnlyZeroPixels) {
    Vsp v;
    SetTiles(v, 2, 2, 2, 4);
    TileClip clip;
    v.CopyTile(clip, 0);
    // 16 bytes are the whole 2 x 2 clip. With the first pixel then set to white, the paste must
    // change that one and leave the other three at 2.
    memset(clip.pixels.data(), 0, 16);
    const uint8_t white0[4] = {0xFF, 0xFF, 0xFF, 0x00};  // alpha 0 but not 0: copied
    memcpy(clip.pixels.data(), white0, 4);
    v.PasteTileKeyed(clip, 1);
    Bytes expect = Filled(v, 2);
    memcpy(expect.data(), white0, 4);
    EXPECT_EQ(Tile(v, 1), expect);

    Vsp e;
    SetTiles(e, 2, 3, 1, 1);
    TileClip c8;
    e.CopyTile(c8, 0);
    c8.pixels[0] = 0, c8.pixels[1] = 9, c8.pixels[2] = 0;
    e.PasteTileKeyed(c8, 1);
    // Index 0 keeps the pixel below, so only the middle one becomes 9.
    EXPECT_EQ(Tile(e, 1), (Bytes{2, 9, 2}));
}

TEST(VspTest, PasteRefusesEmptyAndMismatchedClips) {
    Vsp v;
    SetTiles(v, 2, 4, 4, 4);
    TileClip empty;
    v.PasteTile(empty, 0);
    v.PasteTileKeyed(empty, 0);
    EXPECT_EQ(Order(v), (std::vector<int>{1, 2}));

    Vsp small;
    SetTiles(small, 1, 2, 2, 4);
    TileClip smallClip;
    small.CopyTile(smallClip, 0);
    Vsp eight;
    SetTiles(eight, 1, 4, 4, 1);
    TileClip eightClip;
    eight.CopyTile(eightClip, 0);
    // One clip has the wrong tile size and the other the wrong depth. Either would make a plain
    // copy of bytes misread the pixels, so both kinds of paste leave the tile alone.
    for (const TileClip* c : {&smallClip, &eightClip}) {
        v.PasteTile(*c, 0);
        v.PasteTileKeyed(*c, 1);
    }
    EXPECT_EQ(Tile(v, 0), Filled(v, 1));
    EXPECT_EQ(Tile(v, 1), Filled(v, 2));

    TileClip good;
    v.CopyTile(good, 1);
    v.PasteTile(good, 2);  // outside the tiles: nothing
    v.PasteTile(good, -1);
    EXPECT_EQ(Order(v), (std::vector<int>{1, 2}));
}

TEST(VspTest, ConvertTo32ExpandsThePalette) {
    Vsp v;
    SetTiles(v, 2, 2, 1, 1);
    v.TilePixels(0)[0] = 0;
    v.palette[3] = 63, v.palette[4] = 0, v.palette[5] = 32;
    v.palette[0] = 20;
    v.ConvertTo32();
    EXPECT_EQ(v.Bpp(), 4u);
    // Index 0 becomes four zero bytes although palette[0] is 20. Index 1 uses entries 3 to 5,
    // multiplied by four: 63, 0 and 32 give 0xFC, 0x00 and 0x80, with full alpha.
    EXPECT_EQ(Tile(v, 0), (Bytes{0, 0, 0, 0, 0xFC, 0x00, 0x80, 0xFF}));
    EXPECT_EQ(v.palette[3], 63);
    Bytes before = Tile(v, 1);
    // On a 32-bit tileset the call does nothing, so it may be repeated.
    v.ConvertTo32();
    EXPECT_EQ(Tile(v, 1), before);
    EXPECT_EQ(v.Bpp(), 4u);
}

TEST(VspTest, AnimsOutsideTheTableAreIgnored) {
    Vsp v;
    VspAnim a{1, 2, 3, 4, -7};
    v.SetAnim(a, 99);
    v.SetAnim(a, 100);
    v.SetAnim(a, -1);
    // The nines show whether GetAnim wrote anything: outside 0 to 99 it must leave the target
    // alone.
    VspAnim out{9, 9, 9, 9, 9};
    v.GetAnim(out, -1);
    EXPECT_EQ(out.first, 9);
    v.GetAnim(out, 100);
    EXPECT_EQ(out.mode, 9);
    v.GetAnim(out, 99);
    EXPECT_EQ(out.reserved, 4);
    EXPECT_EQ(out.mode, -7);
    EXPECT_EQ(v.anims[98].first, 0);
}

TEST(VspTest, TileImageCarriesSizeDepthAndPalette) {
    Vsp v;
    SetTiles(v, 2, 3, 2, 1);
    v.palette[6] = 12;
    Image img = v.TileImage(1);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.bpp, 1u);
    // The last pixel of a 3 x 2 tile; tile 1 has the fill byte 2.
    EXPECT_EQ(img.GetPixel(2, 1), 2u);
    EXPECT_EQ(img.palette[6], 12);
}

TEST(TileSheetTest, FortyTilesMakeTwoRowsWithGreenAfterTheLast) {
    Vsp v;
    SetTiles(v, 40, 16, 16, 4);
    // The sheet starts out empty, and BuildTileSheet gives it its size: 32 tiles to a row make 32
    // * 16 = 512 pixels, and 40 tiles need two rows.
    Image sheet(0, 0, 4);
    ASSERT_TRUE(BuildTileSheet(v, sheet));
    EXPECT_EQ(sheet.width, 512);
    EXPECT_EQ(sheet.height, 32);
    EXPECT_EQ(sheet.GetPixel(0, 0), 0x01010101u);
    EXPECT_EQ(sheet.GetPixel(31 * 16 + 15, 15), 0x20202020u);  // tile 31
    EXPECT_EQ(sheet.GetPixel(0, 16), 0x21212121u);             // tile 32
    EXPECT_EQ(sheet.GetPixel(7 * 16 + 15, 31), 0x28282828u);   // tile 39
    EXPECT_EQ(sheet.GetPixel(8 * 16, 16), 0xFF00FF00u);        // unused cells
    EXPECT_EQ(sheet.GetPixel(511, 31), 0xFF00FF00u);
    // Row 16, column 8 * 16 is the first unused cell. Looking at the bytes as well as the pixel
    // value fixes their order as red, green, blue, alpha.
    const uint8_t* p = sheet.pixels.data() + (16 * 512 + 8 * 16) * 4;
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{0x00, 0xFF, 0x00, 0xFF}));

    TempDir dir;
    ASSERT_TRUE(ExportTileSheet(v, dir.File("s.png").c_str()));
    auto png = ReadPng(dir.File("s.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, Bytes(sheet.pixels.data(), sheet.pixels.data() + sheet.ByteCount()));
}

TEST(TileSheetTest, EightBitSheetsTakeThePaletteAndWriteIndexZeroOpaque) {
    Vsp v;
    SetTiles(v, 1, 2, 2, 1);
    v.palette[0] = 1, v.palette[1] = 2, v.palette[2] = 3;
    v.palette[3] = 10, v.palette[4] = 20, v.palette[5] = 30;
    Image sheet(0, 0, 4);
    ASSERT_TRUE(BuildTileSheet(v, sheet));
    EXPECT_EQ(sheet.bpp, 1u);
    // A row is 32 tiles wide even for a single tile, so the width is 32 * 2; the unused cells hold
    // index 0.
    EXPECT_EQ(sheet.width, 64);
    EXPECT_EQ(sheet.height, 2);
    EXPECT_EQ(sheet.GetPixel(1, 1), 1u);
    EXPECT_EQ(sheet.GetPixel(2, 0), 0u);
    EXPECT_EQ(sheet.palette[3], 10);

    TempDir dir;
    ASSERT_TRUE(ExportTileSheet(v, dir.File("s.png").c_str()));
    auto png = ReadPng(dir.File("s.png").c_str());
    ASSERT_TRUE(png);
    // Palette values are multiplied by four, so 10, 20, 30 become 40, 80, 120. Bytes 8 to 11 are
    // pixel 2, an unused cell: index 0 gets its own colour at full alpha, where ConvertTo32 would
    // make it transparent.
    EXPECT_EQ(Bytes(png->pixels.begin(), png->pixels.begin() + 4), (Bytes{40, 80, 120, 255}));
    EXPECT_EQ(Bytes(png->pixels.begin() + 8, png->pixels.begin() + 12), (Bytes{4, 8, 12, 255}));
}

// Without tiles the export fails even though the path can be written; with a tile it fails because
// the directory does not exist.
TEST(TileSheetTest, ExportFailsWithoutTilesOrWithoutAFile) {
    TempDir dir;
    Vsp v;
    SetTiles(v, 0, 16, 16, 4);
    EXPECT_FALSE(ExportTileSheet(v, dir.File("empty.png").c_str()));
    SetTiles(v, 1, 16, 16, 4);
    EXPECT_FALSE(ExportTileSheet(v, dir.File("no/dir/x.png").c_str()));
}

}  // namespace
