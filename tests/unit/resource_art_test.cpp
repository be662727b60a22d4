// The committed toolbar strip and icon are what tools/resgen draws, and the
// strip holds its pictures in the order the toolbar relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../../tools/resgen/res_art.h"
#include "unit/test_util.h"

namespace {

// Reads from the source tree named by GLK_SOURCE_DIR, so the result does not depend on the folder
// the test is run from.
std::vector<uint8_t> Committed(const char* name) {
    return ReadBytes(std::string(GLK_SOURCE_DIR) + "/src/res/" + name);
}

TEST(ResourceArt, CommittedFilesMatchTheGenerator) {
    EXPECT_EQ(Committed("toolbar.bmp"), resart::EncodeBmp4(resart::ToolbarStrip()))
        << "run tools/resgen and commit src/res/toolbar.bmp";
    EXPECT_EQ(Committed("gridlark.ico"), resart::EncodeIcon4({resart::IconPicture(16), resart::IconPicture(32)}))
        << "run tools/resgen and commit src/res/gridlark.ico";
}

TEST(ResourceArt, ToolbarBmpIs384By16At4Bits) {
    std::vector<uint8_t> bmp = Committed("toolbar.bmp");
    // A BMP begins with a 14-byte file header and a 40-byte info header, 54 bytes together. The
    // check stops the test here because the reads below index up to byte 49.
    ASSERT_GE(bmp.size(), 54u);
    // Header numbers are little-endian: 384 is stored as 80 01 00 00, and 0x80 | 0x01 << 8 gives
    // it back. The top byte is widened before the shift so that it cannot land in the sign bit of
    // an int.
    auto u32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), bmp.size());
    EXPECT_EQ(u32(18), 384u);
    EXPECT_EQ(u32(22), 16u);
    EXPECT_EQ(bmp[28], 4);  // bits per pixel
    EXPECT_EQ(u32(46), 16u);  // colours
}

// Pixels of one 16 x 16 image of the strip that have `colour`.
std::vector<bool> Mask(const resart::Picture& strip, int image, uint8_t colour) {
    // Filled row by row, so pixel (x, y) of the image sits at index y * 16 + x.
    std::vector<bool> mask;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) mask.push_back(strip.At(image * 16 + x, y) == colour);
    return mask;
}

TEST(ResourceArt, LayerPicturesComeGreyThenOnRedWithTheSameGlyphs) {
    const resart::Picture strip = resart::ToolbarStrip();
    ASSERT_EQ(strip.width, 384);
    ASSERT_EQ(strip.height, 16);
    const uint8_t grey = 8, red = 9, white = 15;
    for (int i = 0; i < 9; ++i) {
        // Images 3 to 11 are the grey pictures and 12 to 20 their partners on red, nine places
        // further on.
        const int plain = 3 + i, active = 12 + i;
        std::vector<bool> glyph = Mask(strip, plain, grey);
        EXPECT_EQ(glyph, Mask(strip, active, white)) << "image " << active;
        EXPECT_GT(std::count(glyph.begin(), glyph.end(), true), 10) << "image " << plain;
        EXPECT_EQ(Mask(strip, plain, red), std::vector<bool>(256, false)) << "image " << plain;
        // Pixel (2, 2), index 34, has to be red, so the active picture really stands on the red
        // ground.
        EXPECT_TRUE(Mask(strip, active, red)[2 * 16 + 2]) << "image " << active;
        // Comparing with the earlier glyphs covers each pair once.
        for (int j = 0; j < i; ++j) EXPECT_NE(glyph, Mask(strip, 3 + j, grey)) << plain << " vs " << 3 + j;
    }
    // New, open and save are not blank and not alike.
    for (int image = 0; image < 3; ++image) {
        EXPECT_NE(Mask(strip, image, resart::kBackground), std::vector<bool>(256, true)) << image;
    }
    EXPECT_NE(Mask(strip, 0, 0), Mask(strip, 1, 0));
    EXPECT_NE(Mask(strip, 1, 0), Mask(strip, 2, 0));
}

TEST(ResourceArt, TheThreeToolPicturesAreDrawnAndDiffer) {
    const resart::Picture strip = resart::ToolbarStrip();
    ASSERT_EQ(strip.width, 16 * 24);
    const std::vector<bool> blank(256, true);
    // The tool pictures follow 3 file images and 2 x 9 layer images, which makes them 21, 22 and
    // 23.
    for (int image = 21; image < 24; ++image) {
        EXPECT_NE(Mask(strip, image, resart::kBackground), blank) << image;
        // Outlined in black, as the file pictures are.
        const std::vector<bool> black = Mask(strip, image, 0);
        EXPECT_GT(std::count(black.begin(), black.end(), true), 15) << image;
        for (int other = 0; other < image; ++other) EXPECT_NE(black, Mask(strip, other, 0)) << image << " vs " << other;
    }
}

}  // namespace
