// Writes the sample that ships in the release zip, with the editor's own
// writers, so that a first start has something to open:
//   glk_make_sample OUTDIR  -> OUTDIR/sample.map, sample.vsp, hero.chr
// Everything is drawn from fixed rules (no clock, no randomness): two runs
// write the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/map.h"
#include "image/image.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The values are tile indices, used both in the tileset and in the map. A new tile goes before
// kTileCount and needs a case in TilePixel, or it comes out black.
enum Tile : uint32_t { kBlank, kGrass, kWater, kPath, kWall, kBush, kFlowers, kSign, kTileCount };

// A small fixed hash for speckles and texture.
uint32_t Noise(int x, int y, uint32_t salt) {
    // Unsigned arithmetic wraps the same way everywhere, so a position and salt always give the
    // same value. Each use has its own salt, so the patterns do not repeat one another.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

void Put(uint8_t* px, Rgb c) {
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
    px[3] = 255;
}

Rgb TilePixel(uint32_t tile, int x, int y) {
    // Worked out for every tile because bush, flowers and sign fall back to it; their grass then
    // matches the plain grass tile pixel for pixel.
    const Rgb grass = Noise(x, y, 1) % 5 == 0 ? Rgb{48, 120, 40} : Rgb{72, 152, 56};
    switch (tile) {
        case kGrass: return grass;
        // A light line every 6 rows, one row higher in every second 4-pixel column: y 0, 6 and 12
        // for x 0 to 3, but y 5 and 11 for x 4 to 7.
        case kWater: return (y + (x / 4) % 2) % 6 == 0 ? Rgb{120, 176, 232} : Rgb{40, 88, 184};
        case kPath: return Noise(x, y, 3) % 7 == 0 ? Rgb{168, 136, 88} : Rgb{208, 184, 128};
        case kWall: {
            // Courses are 8 rows high. The upright joint is at x 15 in the upper course and at x 7
            // in the lower, where (7 + 8) % 16 is 15.
            const bool mortar = y % 8 == 7 || (x + (y / 8) * 8) % 16 == 15;
            return mortar ? Rgb{88, 88, 96} : Rgb{152, 152, 160};
        }
        case kBush: {
            // Doubled coordinates put the centre at 7.5, between two pixels. In row 7, x 2 gives
            // 121 + 1 and is bush; x 1 gives 169 + 1, over 169, and is grass.
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy > 13 * 13) return grass;
            return Noise(x, y, 5) % 4 == 0 ? Rgb{24, 88, 32} : Rgb{32, 104, 40};
        }
        case kFlowers: {
            // Halving the coordinates makes each flower dot 2 x 2 pixels.
            const uint32_t n = Noise(x / 2, y / 2, 6) % 9;
            return n == 0 ? Rgb{232, 64, 72} : n == 1 ? Rgb{248, 224, 72} : grass;
        }
        case kSign: {
            // The first match wins: the post takes row 9 from the board, and the lettering must be
            // tested before the board that surrounds it.
            if (x >= 7 && x <= 8 && y >= 9) return Rgb{112, 72, 32};           // post
            if (x >= 2 && x <= 13 && y >= 2 && y <= 9) {
                if (y == 5 && x >= 4 && x <= 11) return Rgb{64, 40, 16};      // lettering
                return Rgb{200, 120, 40};                                      // board
            }
            return grass;
        }
        default: return {0, 0, 0};
    }
}

bool WriteTileset(const std::string& name) {
    Vsp v;
    v.Create(16, 16);
    while (v.TileCount() > static_cast<int>(kTileCount)) v.DeleteTile(v.TileCount() - 1);
    // Starts at 1: the blank tile stays as Create made it. The loop above only removes tiles, so
    // Create must supply at least kTileCount.
    for (uint32_t t = 1; t < kTileCount; ++t) {
        uint8_t* tile = v.TilePixels(static_cast<int>(t));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) Put(tile + (y * 16 + x) * 4, TilePixel(t, x, y));
    }
    snprintf(v.description, sizeof v.description, "Gridlark sample tiles");
    return v.Save(name.c_str());
}

// A meadow with a river and its bridge, a walled garden, bushes, flowers
// and a signpost near the top-left corner; water and walls block the way.
uint32_t MapTile(int x, int y) {
    // The river is two tiles wide and shifts one to the right in every second band of six rows:
    // columns 22 and 23 in rows 0 to 5, then 23 and 24.
    const int river = 22 + (y / 6) % 2;
    // The order of the tests is the layering: the road comes before the river, which makes the
    // bridge, and the sign before the random bushes, which could otherwise take its place.
    if (y >= 11 && y <= 12 && x >= 3) return kPath;             // the road, over the bridge
    if (x == river || x == river + 1) return kWater;
    if (x == 3 && y >= 2 && y <= 10) return kPath;              // the lane to the road
    if (x >= 6 && x <= 15 && y >= 3 && y <= 9) {
        const bool edge = x == 6 || x == 15 || y == 3 || y == 9;
        if (edge) return y == 9 && x == 10 ? kPath : kWall;     // the garden's gate
        return (x + y) % 3 == 0 ? kFlowers : kGrass;
    }
    if (x == 2 && y == 1) return kSign;
    if (Noise(x, y, 9) % 11 == 0) return kBush;
    if (Noise(x, y, 10) % 13 == 0) return kFlowers;
    return kGrass;
}

bool WriteMap(const std::string& name) {
    const int w = 40, h = 30;
    Map m;
    m.New();
    if (!m.Resize(w, h)) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t tile = MapTile(x, y);
            m.SetTile(x, y, 0, tile);
            // Taken from the tile, so the bridge is passable without a special case; bushes and
            // the sign block too.
            m.SetObstruction(x, y, tile == kWater || tile == kWall || tile == kBush || tile == kSign ? 1 : 0);
        }
    // Entity positions are in pixels: tile 28, 20. The entity is read back before the names are
    // set, so its other fields keep what AddEntity gave them.
    const int e = m.AddEntity(28 * 16, 20 * 16);
    Entity hero;
    m.GetEntity(hero, e);
    hero.sprite = "hero.chr";
    hero.name = "Hero";
    m.SetEntity(hero, e);
    m.SetVspName("sample.vsp");
    return m.Save(name.c_str());
}

// A little figure, 16 x 32, in four frames: two steps facing down, two up.
bool WriteSprite(const std::string& name) {
    Chr c;
    c.Reset(16, 32);
    for (int f = 0; f < 4; ++f) {
        Image frame(16, 32, 4);
        const bool up = f >= 2;
        const int step = f % 2;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                const int dx = 2 * x - 15, dy = 2 * y - 15;
                // Hides the Chr of the same name inside this loop; InsertFrame below is again
                // called on the sprite. Pixels outside the figure are never written and stay as
                // Image created them.
                Rgb c{0, 0, 0};
                bool on = false;
                if (y < 14 && dx * dx + dy * dy <= 11 * 11) {                       // head
                    on = true;
                    c = up || y < 5 ? Rgb{96, 56, 24} : Rgb{240, 200, 160};
                    if (!up && y == 8 && (x == 5 || x == 10)) c = {24, 24, 40};     // eyes
                } else if (y >= 14 && y < 25 && x >= 3 && x <= 12) {                 // coat
                    on = true;
                    c = {56, 96, 200};
                } else if (y >= 25 && ((x >= 4 && x <= 6) || (x >= 9 && x <= 11))) { // legs
                    const bool left = x <= 6;
                    // One leg ends two rows early and the step swaps them: in step 0 the left leg
                    // stops after row 28 and the right after row 30.
                    on = y < 31 - (left == (step == 0) ? 2 : 0);
                    c = {64, 48, 40};
                }
                if (on) Put(frame.pixels.data() + (y * 16 + x) * 4, c);
            }
        c.InsertFrame(f, frame);
    }
    c.hotspotX = 0;
    // The hotspot is the lower 16 x 16 half of the frame, at the figure's feet.
    c.hotspotY = 16;
    c.hotspotWidth = 16;
    c.hotspotHeight = 16;
    c.description = "Gridlark sample hero";
    // The numbers after F are the frame indices inserted above, 0 and 1 facing down, 2 and 3 up;
    // reordering the frames means changing these strings.
    c.scripts = {FixedString("F0W10F1W10"), FixedString("F2W10F3W10")};
    return c.Save(name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: glk_make_sample OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The file names must match those WriteMap stores in the map. Writing stops at the first
    // failure, and files already written stay.
    if (!WriteTileset(dir + "/sample.vsp") || !WriteMap(dir + "/sample.map") || !WriteSprite(dir + "/hero.chr")) {
        fprintf(stderr, "glk_make_sample: cannot write the sample into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
