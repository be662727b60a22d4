/*
 * Draws small pictures as palette indices and turns them into the bytes of a BMP or an icon file.
 * ToolbarStrip copies text art and glyphs into one wide Picture, while IconPicture computes each
 * pixel from its position. The encoders know nothing of the drawing: they take finished Pictures,
 * and both pass through PutDib4 for the header, colour table and packed rows. The link between the
 * halves is the palette order, since a pixel is just an index from 0 to 15. Bad art stops the
 * program with abort, so no file is made from it.
 */
#include "res_art.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace resart {

// The order is fixed by its users: ColourOf returns positions in this table, kBackground is entry
// 7 (0xC0C0C0), and PutDib4 writes the entries as they stand. Moving one recolours every picture.
const uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

// Art is written as text, one character per pixel.
uint8_t ColourOf(char c) {
    // Entries 5 and 13, the two purples, have no letter. There is no default case: an unlisted
    // character falls out of the switch to the abort below, so a typing slip in the art cannot
    // pass as a colour.
    switch (c) {
        case 'k': return 0;   // black
        case 'r': return 1;   // dark red
        case 'g': return 2;   // dark green
        case 'o': return 3;   // olive
        case 'n': return 4;   // navy
        case 't': return 6;   // teal
        case '.': return kBackground;
        case 'd': return 8;   // grey
        case 'R': return 9;   // red
        case 'G': return 10;  // lime
        case 'Y': return 11;  // yellow
        case 'B': return 12;  // blue
        case 'C': return 14;  // cyan
        case 'W': return 15;  // white
    }
    std::fprintf(stderr, "resgen: unknown art character '%c'\n", c);
    std::abort();
}

using Art = const char* [16];

// Each picture is 16 strings, top row first. The compiler does not check how long the strings are;
// DrawArt does so at run time.
const Art kNewPage = {
    "................",
    "...kkkkkkkk.....",
    "...kWWWWWWkk....",
    "...kWWWWWWkWk...",
    "...kWWWWWWkkkk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kWWWWWWWWWk..",
    "...kkkkkkkkkkk..",
    "................",
};

const Art kOpenFolder = {
    "................",
    "................",
    "................",
    ".kkkkk..........",
    "kYWYWYk.........",
    "kWYWYWYkkkkkkk..",
    "kYWYWYWYWYWYWk..",
    "kWYWYWYWYWYWYk..",
    "kYWYkkkkkkkkkkkk",
    "kWYkoooooooooook",
    "kYkoooooooooook.",
    "kWkoooooooooook.",
    "kkoooooooooook..",
    "kkoooooooooook..",
    "kkkkkkkkkkkkk...",
    "................",
};

const Art kFloppy = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".knWWWWWWWWWWnk.",
    ".knWWWWWWWWWWnk.",
    ".knWddddddddWnk.",
    ".knWWWWWWWWWWnk.",
    ".knWddddddddWnk.",
    ".knWWWWWWWWWWnk.",
    ".knnnnnnnnnnnnk.",
    ".knnnddddddnnnk.",
    ".knnnddkkdddnnk.",
    ".knnnddkkdddnnk.",
    ".knnnddkkdddnnk.",
    ".knnnddddddnnnk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

// The tools: a paint brush, a bucket pouring paint, a rectangle being
// dragged out (a filled box with a dashed outline).
const Art kBrush = {
    "............kk..",
    "...........kWWk.",
    "..........kWWk..",
    ".........kWWk...",
    "........kWWk....",
    ".......kWWk.....",
    "......kkkk......",
    ".....koook......",
    "....kooook......",
    "...kBBBok.......",
    "..kBBBBk........",
    "..kBBBBk........",
    ".kBBBBk.........",
    ".kBBBk..........",
    "kBBkk...........",
    "kkk.............",
};

const Art kBucket = {
    "................",
    "......kkk.......",
    ".....k...k......",
    "....kkkkkkk.....",
    "...kWWWWWWWk....",
    "..kWWWWWWWWWk...",
    ".kWWWWWWWWWWWk..",
    "kWWWWWWWWWWWkBB.",
    ".kWWWWWWWWWkBBBB",
    "..kWWWWWWWkkBBBB",
    "...kWWWWWk..BBBB",
    "....kWWWk...BBBB",
    ".....kWk....BBB.",
    "......k......B..",
    "................",
    "................",
};

const Art kRectangleTool = {
    "................",
    "................",
    ".k.k.k.k.k.k.k..",
    "................",
    ".k.BBBBBBBBB.k..",
    "...BBBBBBBBB....",
    ".k.BBBBBBBBB.k..",
    "...BBBBBBBBB....",
    ".k.BBBBBBBBB.k..",
    "...BBBBBBBBB....",
    ".k.BBBBBBBBB.k..",
    "................",
    ".k.k.k.k.k.kkkk.",
    "............kWk.",
    "............kk..",
    "................",
};

// Bold 7 x 10 glyphs: the six layer digits, then O, Z and E.
using Glyph = const char* [10];
// The position decides the toolbar image: ToolbarStrip puts glyph i at images 3 + i and 12 + i, so
// Z, entry 7, becomes images 10 and 19. Rows must be 7 characters long, as DrawGlyph reads that
// many without checking.
const Glyph kGlyphs[9] = {
    {"...##..", "..###..", ".####..", "...##..", "...##..",
     "...##..", "...##..", "...##..", "...##..", ".######"},
    {".#####.", "##...##", ".....##", ".....##", "....##.",
     "...##..", "..##...", ".##....", "##.....", "#######"},
    {".#####.", "##...##", ".....##", ".....##", "..####.",
     ".....##", ".....##", ".....##", "##...##", ".#####."},
    {"....##.", "...###.", "..####.", ".##.##.", "##..##.",
     "#######", "....##.", "....##.", "....##.", "....##."},
    {"#######", "##.....", "##.....", "######.", ".....##",
     ".....##", ".....##", ".....##", "##...##", ".#####."},
    {"..####.", ".##....", "##.....", "##.....", "######.",
     "##...##", "##...##", "##...##", "##...##", ".#####."},
    {".#####.", "##...##", "##...##", "##...##", "##...##",
     "##...##", "##...##", "##...##", "##...##", ".#####."},
    {"#######", ".....##", ".....##", "....##.", "...##..",
     "..##...", ".##....", "##.....", "##.....", "#######"},
    {"#######", "##.....", "##.....", "##.....", "######.",
     "##.....", "##.....", "##.....", "##.....", "#######"},
};
// With these offsets a glyph covers x 4 to 10 and y 3 to 12 of its 16 x 16 image, which keeps it
// inside the red area of DrawActive (2 to 13).
constexpr int kGlyphX = 4;
constexpr int kGlyphY = 3;

// Nothing is clipped: the caller must keep the rectangle inside the picture, or the write lands in
// another row or outside pixels.
void Fill(Picture& p, int x0, int y0, int w, int h, uint8_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
}

void DrawArt(Picture& p, int x0, const Art& art) {
    for (int y = 0; y < 16; ++y) {
        // Tested before the row is read, since a shorter string would be read up to or past its
        // terminator.
        if (std::strlen(art[y]) != 16) {
            std::fprintf(stderr, "resgen: art row %d is not 16 wide\n", y);
            std::abort();
        }
        for (int x = 0; x < 16; ++x) p.pixels[static_cast<size_t>(y) * p.width + x0 + x] = ColourOf(art[y][x]);
    }
}

void DrawGlyph(Picture& p, int x0, const Glyph& glyph, uint8_t colour) {
    // Only '#' pixels are written, so whatever was drawn before shows through: the toolbar
    // background for a grey glyph, the red tile for a white one.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 7; ++x)
            if (glyph[y][x] == '#') p.pixels[static_cast<size_t>(kGlyphY + y) * p.width + x0 + kGlyphX + x] = colour;
}

// A glyph on a red tile with a dark red rim: the layer being edited.
void DrawActive(Picture& p, int x0, const Glyph& glyph) {
    // Each step covers the middle of the one before, so the order matters. The dark square spans 1
    // to 14 and the red one 2 to 13, which leaves a rim one pixel wide, and outside it one pixel
    // of background.
    Fill(p, x0 + 1, 1, 14, 14, ColourOf('r'));
    Fill(p, x0 + 2, 2, 12, 12, ColourOf('R'));
    DrawGlyph(p, x0, glyph, ColourOf('W'));
}

}  // namespace

Picture ToolbarStrip() {
    Picture p;
    p.width = kToolbarImages * kToolbarSide;
    p.height = kToolbarSide;
    // The glyphs of images 3 to 11 do not fill their squares, so the background has to be there
    // first.
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, kBackground);
    // The second argument is the image number times 16. Three pictures, nine grey glyphs, nine red
    // ones and three tools make exactly kToolbarImages; one more needs that constant raised, as
    // the drawing does not clip.
    DrawArt(p, 0 * 16, kNewPage);
    DrawArt(p, 1 * 16, kOpenFolder);
    DrawArt(p, 2 * 16, kFloppy);
    // 3..11: the layer kinds in grey; 12..20: the same on red.
    for (int i = 0; i < 9; ++i) {
        DrawGlyph(p, (3 + i) * 16, kGlyphs[i], ColourOf('d'));
        DrawActive(p, (12 + i) * 16, kGlyphs[i]);
    }
    DrawArt(p, 21 * 16, kBrush);
    DrawArt(p, 22 * 16, kBucket);
    DrawArt(p, 23 * 16, kRectangleTool);
    return p;
}

Picture IconPicture(int side) {
    // A 4 x 4 patch of map tiles (grass, a river, sand) on a black grid,
    // with one tile picked out as the editor's cursor does.
    static const char kTiles[4][5] = {"GGBn", "GgBB", "YYGB", "oYGG"};
    // 4 pixels for a side of 16, 8 for 32. side must be at least 4, since cell is a divisor, and a
    // multiple of 4, so that x / cell stays within the four columns of kTiles.
    const int cell = side / 4;
    Picture p;
    p.width = side;
    p.height = side;
    p.pixels.assign(static_cast<size_t>(side) * side, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Each cell draws only its top and left line; the side - 1 tests close the right and
            // bottom edges. At 16 the lines fall on 0, 4, 8, 12 and 15.
            bool grid = x % cell == 0 || y % cell == 0 || x == side - 1 || y == side - 1;
            uint8_t c = grid ? ColourOf('k') : ColourOf(kTiles[y / cell][x / cell]);
            // The picked tile (column 1, row 1) gets a white rim.
            int cx = x / cell, cy = y / cell;
            // At 32 the rim lies on 1 and 7 within the cell and leaves 5 x 5 pixels of tile
            // colour. At 16 a tile has just 3 x 3 pixels inside the grid, and a rim would leave
            // one.
            if (!grid && cx == 1 && cy == 1 && side >= 32) {
                int lx = x % cell, ly = y % cell;
                if (lx == 1 || ly == 1 || lx == cell - 1 || ly == cell - 1) c = ColourOf('W');
            }
            p.pixels[static_cast<size_t>(y) * side + x] = c;
        }
    }
    return p;
}

namespace {

// Low byte first, as BMP and icon files need: 0x1234 is stored as 34 12. Bits above the lower 16
// are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Bytes per row, rounded up to a multiple of 4 as DIB rows must be. 16 pixels at 4 bits are 64
// bits: (64 + 31) / 32 is 2, times 4 gives 8 bytes. At 1 bit the same row takes 4.
uint32_t Stride(int width, int bits) { return static_cast<uint32_t>((width * bits + 31) / 32 * 4); }

// BITMAPINFOHEADER, the colour table and the 4-bit rows, bottom-up.
void PutDib4(std::vector<uint8_t>& out, const Picture& p, int storedHeight, uint32_t imageBytes) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(p.width));
    // Only the header gets storedHeight; the row loop below uses p.height. The two differ for
    // icons, whose mask rows the caller appends afterwards.
    Put32(out, static_cast<uint32_t>(storedHeight));
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    for (uint32_t rgb : kPalette) {
        // Table entries are blue, green, red and a zero byte, so 0xRRGGBB goes out from its low
        // end: 0x800000 becomes 00 00 80 00.
        out.push_back(static_cast<uint8_t>(rgb));
        out.push_back(static_cast<uint8_t>(rgb >> 8));
        out.push_back(static_cast<uint8_t>(rgb >> 16));
        out.push_back(0);
    }
    const uint32_t stride = Stride(p.width, 4);
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        // Two pixels share a byte, the left one in the high half: indices 9 and 15 give 0x9F. An
        // index above 15 would spill into its neighbour. Padding bytes stay 0.
        for (int x = 0; x < p.width; ++x) row[x / 2] |= static_cast<uint8_t>(p.At(x, y) << (x % 2 ? 0 : 4));
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<uint8_t> EncodeBmp4(const Picture& p) {
    const uint32_t imageBytes = Stride(p.width, 4) * static_cast<uint32_t>(p.height);
    // File header, info header and colour table: 118 bytes before the first row. For the toolbar
    // strip, 192 bytes by 16 rows makes a file of 118 + 3072 = 3190 bytes.
    const uint32_t offBits = 14 + 40 + 16 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offBits + imageBytes);
    Put32(out, 0);
    Put32(out, offBits);
    PutDib4(out, p, p.height, imageBytes);
    return out;
}

std::vector<uint8_t> EncodeIcon4(const std::vector<Picture>& pictures) {
    // The images are built first because each directory entry needs the size of its image and the
    // offset that follows from the sizes before it.
    std::vector<std::vector<uint8_t>> images;
    for (const Picture& p : pictures) {
        const uint32_t xorBytes = Stride(p.width, 4) * static_cast<uint32_t>(p.height);
        const uint32_t andBytes = Stride(p.width, 1) * static_cast<uint32_t>(p.height);
        std::vector<uint8_t> image;
        // An icon image stores its height doubled: colour rows, then mask rows.
        PutDib4(image, p, p.height * 2, xorBytes + andBytes);
        image.insert(image.end(), andBytes, 0);  // every pixel opaque
        images.push_back(std::move(image));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<uint32_t>(pictures.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry: at 38 for two pictures.
    // The 16-pixel image takes 104 + 128 + 64 = 296 bytes, so the 32-pixel one starts at 334.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        // One byte each, so the size must fit; 16 and 32 do.
        out.push_back(static_cast<uint8_t>(pictures[i].width));
        out.push_back(static_cast<uint8_t>(pictures[i].height));
        out.push_back(16);  // colours
        out.push_back(0);
        Put16(out, 1);      // planes
        Put16(out, 4);      // bits per pixel
        Put32(out, static_cast<uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    // Must keep the order of the entries above, or the offsets point at the wrong image.
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace resart
