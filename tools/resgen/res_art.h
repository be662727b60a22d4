#pragma once
// The editor's own pictures, drawn in code so that they can be redrawn and
// changed without a paint program: the toolbar strip (bitmap 105) and the
// program icon (icon 102). tools/resgen writes them into src/res; the build
// uses the committed files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace resart {

constexpr int kToolbarImages = 24;
constexpr int kToolbarSide = 16;

// The 16-colour palette every picture uses, as 0xRRGGBB.
extern const uint32_t kPalette[16];
// Palette index the toolbar treats as transparent (the classic button face).
constexpr uint8_t kBackground = 7;

// One palette index per pixel, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The 24 toolbar images side by side: 384 x 16.
Picture ToolbarStrip();
// The icon picture at 16 or 32 pixels square.
Picture IconPicture(int side);

// File images: a bottom-up 4-bit BMP with its 16-colour table, and an icon
// file holding the 16 and 32 pixel pictures at 4 bits, fully opaque.
std::vector<uint8_t> EncodeBmp4(const Picture& picture);
std::vector<uint8_t> EncodeIcon4(const std::vector<Picture>& pictures);

}  // namespace resart
