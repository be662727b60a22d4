/*
 * Checks an image held as one flat, row-by-row pixel buffer with 1 byte (palette index) or 4 bytes
 * (colour) per pixel. Most tests build a picture with Numbered, change it, and compare it with a
 * freshly built Numbered of the same size, so a pixel that lands in the wrong place shows up by
 * its value. Bytes copies the whole buffer out for tests where stray writes or the exact memory
 * layout matter. Refused calls are tested as well: they have to leave the image as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/image.h"
#include "unit/test_util.h"

namespace {

// A w x h 32-bit image whose pixel (x, y) holds a value unique to it.
Image Numbered(int w, int h) {
    // The top byte is the row plus 1, the column starts at bit 8 and the low byte is 7, so pixel
    // (2, 1) is 0x02000207. No pixel is 0 at the sizes used here, which keeps copied pixels apart
    // from cleared ones.
    Image img(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixel(x, y, 0x01000000u * (y + 1) + 0x100u * x + 7);
    return img;
}

// The braces pick vector's iterator-range constructor, since pointers cannot become uint8_t list
// elements.
std::vector<uint8_t> Bytes(const Image& img) { return {img.pixels.data(), img.pixels.data() + img.ByteCount()}; }

TEST(ImageTest, DefaultIsA16x16TransparentColourImage) {
    Image img;
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.height, 16);
    EXPECT_EQ(img.bpp, 4u);
    EXPECT_EQ(Bytes(img), std::vector<uint8_t>(1024, 0));
    for (uint8_t b : img.palette) EXPECT_EQ(b, 0);
}

TEST(ImageTest, SizesAreBoundedSoNoProductOverflows) {
    Image negative(-3, 5, 4);
    EXPECT_EQ(negative.width, 0);
    EXPECT_EQ(negative.ByteCount(), 0u);
    EXPECT_EQ(negative.GetPixel(0, 0), 0u);
    Image huge(70000, 70000, 4);  // 19.6 G bytes: refused, not wrapped
    EXPECT_EQ(huge.ByteCount(), 0u);
    // This product is just under 2^64, so it would overflow even a signed 64-bit integer.
    EXPECT_FALSE(Image::SizeFits(0x7FFFFFFF, 0x7FFFFFFF, 4));
    // 16384 x 16384 x 4 is exactly 2^30 bytes and still fits; one more row does not.
    EXPECT_FALSE(Image::SizeFits(16384, 16385, 4));
    EXPECT_TRUE(Image::SizeFits(16384, 16384, 4));

    Image img = Numbered(2, 2);
    img.SetData(nullptr, 100000, 100000, 1);  // too large: unchanged
    EXPECT_EQ(img.width, 2);
    img.Resize(100000, 100000);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.GetPixel(1, 1), Numbered(2, 2).GetPixel(1, 1));
}

TEST(ImageTest, PixelAccessOutsideIsNeutral) {
    Image img = Numbered(3, 2);
    EXPECT_EQ(img.GetPixel(-1, 0), 0u);
    EXPECT_EQ(img.GetPixel(3, 0), 0u);
    EXPECT_EQ(img.GetPixel(0, 2), 0u);
    // In the flat buffer (3, 0) would be pixel 3, which is (0, 1). An unchecked write would stay
    // inside the memory and spoil a neighbour, so the whole buffer is compared.
    std::vector<uint8_t> before = Bytes(img);
    img.SetPixel(3, 0, 0xFFFFFFFF);
    img.SetPixel(0, -1, 0xFFFFFFFF);
    EXPECT_EQ(Bytes(img), before);
    img.SetPixel(1, 1, 0xAABBCCDD);  // little-endian: DD CC BB AA in memory
    const uint8_t* p = img.pixels.data() + (1 * 3 + 1) * 4;
    EXPECT_EQ(p[0], 0xDD);
    EXPECT_EQ(p[3], 0xAA);

    Image index(2, 2, 1);
    // At depth 1 only the low byte of the value is stored.
    index.SetPixel(1, 0, 0x1234);
    EXPECT_EQ(index.pixels[1], 0x34);
    EXPECT_EQ(index.GetPixel(1, 0), 0x34u);
}

TEST(ImageTest, FillWritesEveryPixel) {
    Image c(3, 3, 4);
    // Stored little-endian, this colour is the bytes 00 FF 00 FF.
    c.Fill(0xFF00FF00);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c.pixels[i * 4 + 0], 0x00);
        EXPECT_EQ(c.pixels[i * 4 + 1], 0xFF);
        EXPECT_EQ(c.pixels[i * 4 + 2], 0x00);
        EXPECT_EQ(c.pixels[i * 4 + 3], 0xFF);
    }
    Image i(5, 3, 1);
    i.Fill(0x1207);
    EXPECT_EQ(Bytes(i), std::vector<uint8_t>(15, 0x07));
}

TEST(ImageTest, ConvertDepthExpandsThePalette) {
    Image img(2, 1, 1);
    // A palette entry takes three bytes, so index 1 starts at byte 3. Conversion multiplies each
    // by 4: 63 becomes 0xFC and 32 becomes 0x80, with 0xFF added as alpha.
    img.palette[3] = 63, img.palette[4] = 0, img.palette[5] = 32;
    img.palette[0] = 10;  // index 0 is transparent whatever its colour
    img.SetPixel(0, 0, 1);
    img.SetPixel(1, 0, 0);
    img.ConvertDepth(4);
    EXPECT_EQ(img.bpp, 4u);
    EXPECT_EQ(Bytes(img), (std::vector<uint8_t>{0xFC, 0x00, 0x80, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(img.palette[3], 63);  // palette kept

    img.ConvertDepth(4);  // same depth: nothing
    img.ConvertDepth(3);  // unknown depth: nothing
    EXPECT_EQ(img.bpp, 4u);
    EXPECT_EQ(img.pixels[0], 0xFC);

    // Going back to depth 1 does not look for matching colours: the first pixel had the colour of
    // entry 1, yet it becomes 0 like the other.
    img.ConvertDepth(1);
    EXPECT_EQ(img.bpp, 1u);
    EXPECT_EQ(Bytes(img), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(img.palette[3], 63);
}

TEST(ImageTest, RotateIsATranspose) {
    Image sq = Numbered(16, 16);
    uint32_t v = sq.GetPixel(3, 10);
    sq.Rotate();
    EXPECT_EQ(sq.GetPixel(10, 3), v);
    Image ref = Numbered(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(sq.GetPixel(x, y), ref.GetPixel(y, x));

    Image wide = Numbered(2, 1);  // (1, 0) would go to (0, 1): outside, dropped
    wide.Rotate();
    EXPECT_TRUE(wide.Equals(Numbered(2, 1)));

    Image tall = Numbered(3, 2);  // only the 2 x 2 square is rewritten
    tall.Rotate();
    Image orig = Numbered(3, 2);
    // These two pixels trade places, so both old values must be read before either is written.
    EXPECT_EQ(tall.GetPixel(1, 0), orig.GetPixel(0, 1));
    EXPECT_EQ(tall.GetPixel(0, 1), orig.GetPixel(1, 0));
    EXPECT_EQ(tall.GetPixel(2, 0), orig.GetPixel(2, 0));
    EXPECT_EQ(tall.GetPixel(2, 1), orig.GetPixel(2, 1));
}

TEST(ImageTest, FlipAndMirror) {
    // With an odd width, Mirror leaves the middle column in place. Flip and Mirror each undo
    // themselves when called twice.
    Image img = Numbered(3, 2);
    img.Flip();
    EXPECT_EQ(img.GetPixel(2, 0), Numbered(3, 2).GetPixel(2, 1));
    img.Flip();
    EXPECT_TRUE(img.Equals(Numbered(3, 2)));
    img.Mirror();
    EXPECT_EQ(img.GetPixel(0, 1), Numbered(3, 2).GetPixel(2, 1));
    EXPECT_EQ(img.GetPixel(1, 1), Numbered(3, 2).GetPixel(1, 1));
    img.Mirror();
    EXPECT_TRUE(img.Equals(Numbered(3, 2)));
}

TEST(ImageTest, ResizeKeepsTheTopLeftCorner) {
    Image img = Numbered(16, 16);
    // A zero size is refused here, while the constructor accepts it and makes an empty image.
    img.Resize(0, 5);
    EXPECT_EQ(img.width, 16);
    // The row length shrinks too, so rows have to move: pixel (0, 1) goes from position 16 to
    // position 8.
    img.Resize(8, 8);
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 8);
    Image ref = Numbered(16, 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(img.GetPixel(x, y), ref.GetPixel(x, y));

    Image small = Numbered(2, 2);
    small.Resize(3, 4);
    EXPECT_EQ(small.GetPixel(1, 1), Numbered(2, 2).GetPixel(1, 1));
    EXPECT_EQ(small.GetPixel(2, 0), 0u);  // grown part cleared
    EXPECT_EQ(small.GetPixel(0, 3), 0u);

    Image indexed(2, 2, 1);
    indexed.palette[7] = 9;
    indexed.Resize(1, 1);
    EXPECT_EQ(indexed.bpp, 1u);
    EXPECT_EQ(indexed.palette[7], 9);
}

TEST(ImageTest, CopyToClipsAtEveryEdge) {
    Image src = Numbered(5, 4);
    Image dst(4, 3, 4);
    // Only source columns 3 to 4 and rows 2 to 3 overlap the target, and they land in its top left
    // 2 x 2 corner.
    src.CopyTo(dst, -3, -2);
    EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(3, 2));
    EXPECT_EQ(dst.GetPixel(1, 1), src.GetPixel(4, 3));
    EXPECT_EQ(dst.GetPixel(2, 0), 0u);
    EXPECT_EQ(dst.GetPixel(0, 2), 0u);

    Image dst2(4, 3, 4);
    // Here the target's right and bottom edges cut: source columns 0 to 1 and rows 0 to 1 land at
    // columns 2 to 3 and rows 1 to 2.
    src.CopyTo(dst2, 2, 1);
    EXPECT_EQ(dst2.GetPixel(2, 1), src.GetPixel(0, 0));
    EXPECT_EQ(dst2.GetPixel(3, 2), src.GetPixel(1, 1));
    EXPECT_EQ(dst2.GetPixel(1, 1), 0u);

    Image dst3(4, 3, 4);
    src.CopyTo(dst3, 0x7FFFFFF0, 0x7FFFFFF0);  // far outside, no overflow
    src.CopyTo(dst3, -0x7FFFFFF0, 0);
    EXPECT_EQ(Bytes(dst3), std::vector<uint8_t>(48, 0));

    // Depths are not converted on copying; when they differ, nothing is written.
    Image wrongDepth(4, 3, 1);
    src.CopyTo(wrongDepth, 0, 0);
    EXPECT_EQ(Bytes(wrongDepth), std::vector<uint8_t>(12, 0));
}

TEST(ImageTest, CopyToOwnImageUsesTheOldPixels) {
    Image img = Numbered(3, 3);
    // Source and target overlap, shifted by one row. A plain top-down copy would overwrite row 1
    // before reading it and so repeat row 0 in row 2.
    img.CopyTo(img, 0, 1);
    Image ref = Numbered(3, 3);
    EXPECT_EQ(img.GetPixel(1, 1), ref.GetPixel(1, 0));
    EXPECT_EQ(img.GetPixel(1, 2), ref.GetPixel(1, 1));
}

TEST(ImageTest, CopyToReplacesThePaletteEvenWhenNothingIsCopied) {
    Image src(2, 2, 1);
    src.palette[100] = 42;
    Image dst(2, 2, 1);
    // A caller that draws an indexed image entirely off the edge still changes the target's
    // colours.
    src.CopyTo(dst, 50, 50);
    EXPECT_EQ(dst.palette[100], 42);
}

TEST(ImageTest, EqualsComparesSizeDepthPaletteAndPixels) {
    Image a(2, 2, 1), b(2, 2, 1);
    EXPECT_TRUE(a.Equals(b));
    // 767 is the last of the 768 palette bytes, so a comparison that stops early would miss it.
    b.palette[767] = 1;
    EXPECT_FALSE(a.Equals(b));
    Image c = Numbered(2, 2), d = c;
    EXPECT_TRUE(c.Equals(d));
    // Likewise the last of the 2 x 2 x 4 = 16 pixel bytes.
    d.pixels[15] ^= 1;
    EXPECT_FALSE(c.Equals(d));
    Image e(0, 0, 4), f(0, 0, 4);
    EXPECT_TRUE(e.Equals(f));
    Image colourA(1, 1, 4), colourB(1, 1, 4);
    colourB.palette[0] = 5;  // the palette does not count at depth 4
    EXPECT_TRUE(colourA.Equals(colourB));
    // Both hold two zero pixels, so only the shape tells them apart.
    EXPECT_FALSE(Image(2, 1, 4).Equals(Image(1, 2, 4)));
}

TEST(ImageTest, CopiesAreDeep) {
    Image a = Numbered(2, 2);
    Image b(a);
    b.SetPixel(0, 0, 1);
    EXPECT_NE(a.GetPixel(0, 0), 1u);
    Image c;
    c = a;
    c = c;  // self-assignment changes nothing
    EXPECT_TRUE(c.Equals(a));
}

TEST(ImageTest, SetDataCopiesAndKeepsThePaletteWithoutOne) {
    Image img(1, 1, 1);
    img.palette[9] = 33;
    const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    img.SetData(px, 3, 2, 1);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(Bytes(img), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(img.palette[9], 33);

    uint8_t pal[768] = {};
    pal[9] = 12;
    img.SetData(px, 1, 1, 1, pal);
    EXPECT_EQ(img.palette[9], 12);

    pal[9] = 50;
    // At depth 4 the single pixel takes the first four bytes of px, 1 2 3 4, which the last check
    // reads back as 0x04030201.
    img.SetData(px, 1, 1, 4, pal);  // a colour image does not take the palette
    EXPECT_EQ(img.palette[9], 12);
    img.SetData(px, 1, 1, 2, pal);  // unknown depth: nothing
    EXPECT_EQ(img.bpp, 4u);

    // The source pointer lies in the buffer being replaced, so its bytes must be copied before
    // that storage is freed or overwritten.
    img.SetData(img.pixels.data(), 1, 1, 4);  // its own pixels
    EXPECT_EQ(img.GetPixel(0, 0), 0x04030201u);
}

TEST(ImageTest, SavePngWritesIndexZeroOpaqueAndLoadPngReadsItBack) {
    TempDir dir;
    Image img(2, 1, 1);
    // Entry 0 is saved as 4, 8, 12 with alpha 255, whereas ConvertDepth makes index 0 fully
    // transparent.
    img.palette[0] = 1, img.palette[1] = 2, img.palette[2] = 3;
    img.palette[3] = 63, img.palette[4] = 0, img.palette[5] = 32;
    img.SetPixel(1, 0, 1);
    ASSERT_TRUE(img.SavePng(dir.File("a.png").c_str()));

    // The target starts with another size and depth, so loading has to replace both.
    Image back(1, 1, 1);
    back.palette[0] = 44;
    ASSERT_TRUE(back.LoadPng(dir.File("a.png").c_str()));
    EXPECT_EQ(back.bpp, 4u);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(Bytes(back), (std::vector<uint8_t>{4, 8, 12, 255, 0xFC, 0, 0x80, 0xFF}));
    EXPECT_EQ(back.palette[0], 44);  // the palette is not touched
}

TEST(ImageTest, LoadPngOfATextFileLeavesTheImageAlone) {
    TempDir dir;
    // These bytes are no PNG, and the second path names no file; either failure must come before
    // the image is changed.
    WriteBytes(dir.File("t.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    Image img = Numbered(3, 2);
    EXPECT_FALSE(img.LoadPng(dir.File("t.png").c_str()));
    EXPECT_FALSE(img.LoadPng(dir.File("missing.png").c_str()));
    EXPECT_TRUE(img.Equals(Numbered(3, 2)));
}

}  // namespace
