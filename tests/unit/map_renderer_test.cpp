// The map renderer, checked on the pixels of composed blocks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/map.h"
#include "mapview/edit_history.h"
#include "mapview/map_renderer.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

// Tile k's pixel (u, v) has red k, green u, blue v and alpha 255, so a
// surface pixel tells which tile and which of its pixels was drawn.
uint32_t TilePixel(int k, int u, int v) {
    return 0xFF000000u | (static_cast<uint32_t>(v) << 16) | (static_cast<uint32_t>(u) << 8) | static_cast<uint32_t>(k);
}
uint32_t Shown(uint32_t imagePixel) { return SwapRedBlue(imagePixel); }

void SetTilePixel(Vsp& vsp, int k, int u, int v, uint32_t value) {
    std::memcpy(vsp.TilePixels(k) + (v * vsp.tileWidth + u) * 4, &value, 4);
}

void NumberTiles(Vsp& vsp) {
    for (int k = 0; k < vsp.TileCount(); ++k)
        for (int v = 0; v < vsp.tileHeight; ++v)
            for (int u = 0; u < vsp.tileWidth; ++u) SetTilePixel(vsp, k, u, v, TilePixel(k, u, v));
}

uint32_t CellTile(int c, int r, int layer) { return static_cast<uint32_t>((c * 3 + r * 5 + layer * 11) % 99 + 1); }

class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        vsp.Create(16, 16);
        NumberTiles(vsp);
        map.New();
        Fill(0);
        renderer.painter = &painter;
        renderer.view.layerVisible.assign(10, true);
    }

    void Fill(int layer) {
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) map.SetTile(c, r, layer, CellTile(c, r, layer));
    }

    // Composes block (bx, by) of the view.
    void Compose(int bx, int by) { painter.PaintBlock(bx, by); }

    // What an opaque layer shows at layer pixel (lx, ly): black off the map.
    uint32_t LayerPixel(int layer, int64_t lx, int64_t ly) {
        if (lx < 0 || ly < 0) return 0;
        const int64_t c = lx / 16, r = ly / 16;
        if (c >= map.width || r >= map.height) return 0;
        const uint32_t t = map.GetTile(static_cast<int>(c), static_cast<int>(r), layer);
        uint32_t p;
        std::memcpy(&p, vsp.TilePixels(static_cast<int>(t)) + ((ly % 16) * 16 + lx % 16) * 4, 4);
        return Shown(p);
    }

    // Every pixel of the block equals expected(x, y); reports the first miss.
    void ExpectBlock(const std::function<uint32_t(int, int)>& expected, const char* what) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (painter.Pixel(x, y) != expected(x, y)) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << painter.Pixel(x, y)
                                  << ", expected " << expected(x, y);
                    return;
                }
    }

    Map map;
    Vsp vsp;
    MapRenderer renderer{map, vsp};
    BlockPainter painter{MapRenderer::RenderCallback, &renderer};
};

TEST_F(RendererTest, NewMapDrawsItsOneLayerOpaque) {
    EXPECT_STREQ(map.RenderString(), "1ER");
    renderer.view.scrollX = 20;
    renderer.view.scrollY = 7;
    Compose(1, 2);
    ExpectBlock([&](int x, int y) { return LayerPixel(0, 20 + 128 + x, 7 + 256 + y); }, "layer 0");
    EXPECT_EQ(renderer.tileImages.size(), 100u);
}

TEST_F(RendererTest, RenderStringOrderAndKeying) {
    ASSERT_TRUE(map.AddLayer());
    Fill(1);
    // Layer 0: tile 0 in even columns (the empty tile when keyed), a tile
    // with a transparent left half in odd ones.
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 8; ++u) SetTilePixel(vsp, 50, u, v, 0x00FFFFFFu);
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c) map.SetTile(c, r, 0, c % 2 ? 50 : 0);
    auto keyedLayer0 = [&](uint32_t below, int x, int y) {
        if ((x / 16) % 2 == 0 || x % 16 < 8) return below;
        return Shown(TilePixel(50, x % 16, y % 16));
    };
    // Layer 1: tile 0 in every third cell.
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if ((c + r) % 3 == 0) map.SetTile(c, r, 1, 0);
    auto keyedLayer1 = [&](uint32_t below, int x, int y) {
        const uint32_t p = LayerPixel(1, x, y);
        return map.GetTile(x / 16, y / 16, 1) == 0 || (p >> 24) == 0 ? below : p;
    };

    struct Case {
        const char* renderString;
        bool layer0Visible;
        std::function<uint32_t(int, int)> expected;
    };
    const Case cases[] = {
        {"21", true, [&](int x, int y) { return keyedLayer0(LayerPixel(1, x, y), x, y); }},
        // The first layer character counts as drawn though its layer is hidden.
        {"12", false, [&](int x, int y) { return keyedLayer1(0, x, y); }},
        {"12", true, [&](int x, int y) { return keyedLayer1(LayerPixel(0, x, y), x, y); }},
        // Opaque then keyed again: the opaque copy shows, transparent pixels included.
        {"11", true, [&](int x, int y) { return LayerPixel(0, x, y); }},
        {"E1R", true, [&](int x, int y) { return LayerPixel(0, x, y); }},
        {"71", true, [&](int x, int y) { return LayerPixel(0, x, y); }},  // '7' names no layer
        // A layer the map does not have draws nothing but makes the next keyed.
        {"31", true, [&](int x, int y) { return keyedLayer0(0, x, y); }},
        {"ER", true, [](int, int) { return 0u; }},
        {"", true, [](int, int) { return 0u; }},
    };
    for (const Case& c : cases) {
        map.SetRenderString(c.renderString);
        renderer.view.layerVisible[0] = c.layer0Visible;
        Compose(0, 0);
        ExpectBlock(c.expected, c.renderString);
    }
}

TEST_F(RendererTest, KeyedLayerDrawsOnlyPixelsWithAlpha) {
    ASSERT_TRUE(map.AddLayer());
    Fill(1);
    // A 32-bit tile transparent but for one pixel; its transparent pixels
    // carry a colour, which an opaque draw copies.
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) SetTilePixel(vsp, 60, u, v, 0x00102030u);
    SetTilePixel(vsp, 60, 3, 4, 0x01ABCDEFu);
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c) map.SetTile(c, r, 1, 60);

    map.SetRenderString("2");
    Compose(0, 0);
    ExpectBlock([](int x, int y) { return x % 16 == 3 && y % 16 == 4 ? Shown(0x01ABCDEFu) : Shown(0x00102030u); },
                "opaque");
    map.SetRenderString("12");
    Compose(0, 0);
    ExpectBlock([&](int x, int y) { return x % 16 == 3 && y % 16 == 4 ? Shown(0x01ABCDEFu) : LayerPixel(0, x, y); },
                "keyed");
}

// A tile changed in the tileset shows once its image is refreshed, drawn
// opaque and keyed (where its transparent pixels now lie).
TEST_F(RendererTest, RefreshedTileShowsOpaqueAndKeyed) {
    ASSERT_TRUE(map.AddLayer());
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c) {
            map.SetTile(c, r, 0, 7);
            map.SetTile(c, r, 1, 8);
        }
    map.SetRenderString("12");
    Compose(0, 0);
    ExpectBlock([&](int x, int y) { return LayerPixel(1, x, y); }, "before the change");

    // Tile 8 becomes transparent but for a ring of columns 4 to 11 with a hole at
    // column 6; tile 7 a single colour.
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) {
            SetTilePixel(vsp, 8, u, v, u >= 4 && u < 12 && u != 6 ? TilePixel(9, u, v) : 0x00FFFFFFu);
            SetTilePixel(vsp, 7, u, v, 0xFF405060u);
        }
    renderer.RefreshTileImages(8);
    renderer.RefreshTileImages(7);
    Compose(0, 0);
    ExpectBlock([&](int x, int y) {
        const int u = x % 16;
        return u >= 4 && u < 12 && u != 6 ? Shown(TilePixel(9, u, y % 16)) : Shown(0xFF405060u);
    }, "after the change");
}

TEST_F(RendererTest, ParallaxSampling) {
    struct Case {
        const char* name;
        int multX, divX, multY, divY, scrollX, scrollY, bx, by;
        int64_t sampleX, sampleY;  // layer pixel at the block's top-left corner
    };
    const Case cases[] = {
        {"half speed", 1, 2, 1, 1, 100, 0, 1, 0, 178, 0},
        {"fixed horizontally", 0, 1, 1, 1, 500, 30, 0, 0, 0, 30},
        {"double speed", 2, 1, 3, 1, 10, 10, 0, 1, 20, 158},
        {"truncates toward zero", 1, 3, 1, 1, 100, 0, 0, 0, 33, 0},
        {"backwards", -1, 1, 1, 1, 40, 0, 0, 0, -40, 0},
        {"backwards, truncated", -1, 3, -2, 5, 100, 7, 1, 0, -33 + 128, -2},
        {"backwards, off the map", -1, 1, 1, 1, 200, 0, 0, 0, -200, 0},
        // 2^30 x 64 does not fit 32 bits: the product is taken in 64.
        {"large product", 64, 1 << 30, 1, 1, 1 << 30, 0, 0, 0, 64, 0},
        {"large product, negative", INT_MIN, INT_MIN, 1, 1, INT_MAX, 0, 0, 0, INT_MAX, 0},
        {"far beyond the map", INT_MAX, 1, 1, 1, INT_MAX, 0, 0, 0, int64_t{INT_MAX} * INT_MAX, 0},
        {"far before the map", INT_MIN, 1, INT_MIN, 1, INT_MAX, INT_MAX, 0, 0,
         int64_t{INT_MAX} * INT_MIN, int64_t{INT_MAX} * INT_MIN},
    };
    for (const Case& c : cases) {
        LayerInfo info;
        info.multX = c.multX;
        info.divX = c.divX;
        info.multY = c.multY;
        info.divY = c.divY;
        map.SetLayerInfo(info, 0);
        renderer.view.scrollX = c.scrollX;
        renderer.view.scrollY = c.scrollY;
        Compose(c.bx, c.by);
        ExpectBlock([&](int x, int y) { return LayerPixel(0, c.sampleX + x, c.sampleY + y); }, c.name);
    }
}

TEST_F(RendererTest, ZeroMultiplierKeepsTheLayerStillWhileTheViewScrolls) {
    LayerInfo info;
    info.multX = 0;
    map.SetLayerInfo(info, 0);
    for (int scroll : {0, 17, 300}) {
        renderer.view.scrollX = scroll;
        Compose(0, 0);
        ExpectBlock([&](int x, int y) { return LayerPixel(0, x, y); }, "still");
    }
}

TEST_F(RendererTest, NegativeScrollIsRaisedToZero) {
    renderer.view.scrollX = -40;
    renderer.view.scrollY = -3;
    Compose(0, 0);
    EXPECT_EQ(renderer.view.scrollX, 0);
    EXPECT_EQ(renderer.view.scrollY, 0);
    ExpectBlock([&](int x, int y) { return LayerPixel(0, x, y); }, "raised");
}

class RendererLogTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        logState = LogState();
        OpenLog("gridlark.log");
    }
    void TearDown() override {
        logState = LogState();
        std::filesystem::current_path(saved);
    }
    int LoggedLines(const std::string& text) {
        std::vector<uint8_t> b = ReadBytes("gridlark.log");
        std::string s;
        for (uint8_t c : b)
            if (c != '\r') s += static_cast<char>(c);  // text mode on Windows writes CR LF
        int n = 0;
        for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
        return n;
    }
    TempDir dir;
    std::filesystem::path saved;
};

TEST_F(RendererLogTest, TilesPastTheTilesetAreSkippedAndLoggedOncePerBlock) {
    ASSERT_TRUE(map.AddLayer());
    Fill(1);
    map.SetRenderString("12");
    // Three bad cells in block (0, 0), on the keyed layer.
    map.SetTile(0, 0, 1, 100);
    map.SetTile(2, 1, 1, 0xFFFFFFFFu);
    map.SetTile(7, 7, 1, 12345);
    Compose(0, 0);
    auto expected = [&](int x, int y) {
        const int c = x / 16, r = y / 16;
        const bool bad = (c == 0 && r == 0) || (c == 2 && r == 1) || (c == 7 && r == 7);
        return bad ? LayerPixel(0, x, y) : LayerPixel(1, x, y);
    };
    ExpectBlock(expected, "bad cells show the layer beneath");
    EXPECT_EQ(LoggedLines("tile out of bounds! :o\n"), 1);
    Compose(0, 0);
    Compose(1, 0);  // no bad cell there
    EXPECT_EQ(LoggedLines("tile out of bounds! :o\n"), 2);
}

TEST_F(RendererLogTest, TilesetChangesNeverLeadToMissingImages) {
    // Deleting tiles shrinks the count: cells past it are skipped, and the
    // cache follows the tileset before drawing.
    renderer.RefreshTileImages(-1);
    for (int i = 0; i < 60; ++i) vsp.DeleteTile(vsp.TileCount() - 1);
    ASSERT_EQ(vsp.TileCount(), 40);
    Compose(0, 0);
    EXPECT_EQ(renderer.tileImages.size(), 40u);
    ExpectBlock([&](int x, int y) { return map.GetTile(x / 16, y / 16, 0) < 40 ? LayerPixel(0, x, y) : 0u; },
                "after delete");
    EXPECT_EQ(LoggedLines("tile out of bounds! :o\n"), 1);

    // A tileset of another tile size with the same count: rebuilt too.
    vsp.Create(8, 8);
    NumberTiles(vsp);
    Compose(0, 0);
    ASSERT_EQ(renderer.tileImages.size(), 100u);
    EXPECT_EQ(renderer.tileImages[5].width, 8);
    ExpectBlock([&](int x, int y) { return Shown(TilePixel(static_cast<int>(map.GetTile(x / 8, y / 8, 0)), x % 8, y % 8)); },
                "8 x 8 tiles");

    // No tiles at all.
    while (vsp.TileCount() > 0) vsp.DeleteTile(0);
    Compose(0, 0);
    EXPECT_TRUE(renderer.tileImages.empty());
    ExpectBlock([](int, int) { return 0u; }, "no tiles");
}

TEST_F(RendererTest, RefreshTileImagesConvertsEightBitTiles) {
    vsp.bpp = 1;
    vsp.tileCount = 3;
    for (int i = 0; i < 3 * 256; ++i) vsp.pixels[i] = static_cast<uint8_t>(i % 3);
    vsp.palette[3] = 63;
    vsp.palette[4] = 0;
    vsp.palette[5] = 32;
    vsp.palette[6] = 1;
    renderer.RefreshTileImages(-1);
    ASSERT_EQ(renderer.tileImages.size(), 3u);
    EXPECT_EQ(renderer.tileImages[0].bpp, 4u);
    EXPECT_EQ(renderer.tileImages[0].GetPixel(0, 0), 0u);           // index 0: transparent
    EXPECT_EQ(renderer.tileImages[0].GetPixel(1, 0), 0xFF8000FCu);  // (63, 0, 32)
    EXPECT_EQ(renderer.tileImages[0].GetPixel(2, 0), 0xFF000004u);

    // One entry at a time; indices outside the list are ignored.
    EXPECT_EQ(renderer.tileImages[1].GetPixel(0, 0), 0xFF8000FCu);
    vsp.pixels[256] = 2;
    renderer.RefreshTileImages(1);
    EXPECT_EQ(renderer.tileImages[1].GetPixel(0, 0), 0xFF000004u);
    renderer.RefreshTileImages(3);
    renderer.RefreshTileImages(-2);
    EXPECT_EQ(renderer.tileImages.size(), 3u);
}

// A black hatch over a layer: cells marked hatched show black where the
// offsets from the clipped corner add up to odd.
TEST_F(RendererTest, ObstructionsAndZonesFollowTheMapGrid) {
    ASSERT_TRUE(map.Resize(10, 10));
    Fill(0);
    map.SetObstruction(9, 2, 1);
    map.SetZone(8, 3, 4);
    // Scrolled to the right edge: columns 10 and beyond lie off the map.
    renderer.view.scrollX = 160 - 48;
    renderer.view.scrollY = 8;
    LayerInfo info;
    info.multX = 0;  // layers scroll with parallax, the overlays do not
    map.SetLayerInfo(info, 0);

    renderer.view.showObstructions = true;
    Compose(0, 0);
    auto layer = [&](int x, int y) { return LayerPixel(0, x, 8 + y); };
    auto hatched = [&](int x, int y, bool cellMarked) {
        // Cells start at block y = -8 (clipped to 0 in the first row).
        const int i = (y < 8) ? y : (y - 8) % 16, j = x % 16;
        return cellMarked && (i + j) % 2 == 1 ? 0u : layer(x, y);
    };
    ExpectBlock([&](int x, int y) {
        const int c = (112 + x) / 16, r = (8 + y) / 16;
        return hatched(x, y, c >= 10 || r >= 10 || (c == 9 && r == 2));
    }, "obstructions");

    renderer.view.showObstructions = false;
    renderer.view.showZones = true;
    Compose(0, 0);
    ExpectBlock([&](int x, int y) {
        const int c = (112 + x) / 16, r = (8 + y) / 16;
        return hatched(x, y, c == 8 && r == 3);
    }, "zones");
}

TEST_F(RendererTest, EntitiesAreHatchedSquaresClippedToTheBlock) {
    renderer.view.showEntities = true;
    renderer.view.scrollX = 8;
    renderer.view.scrollY = 8;
    map.AddEntity(0, 0);
    map.AddEntity(8 + 120, 8 + 40);   // crosses into block (1, 0)
    map.AddEntity(INT_MIN, INT_MAX);  // far away: nothing
    map.AddEntity(INT_MAX, INT_MIN);
    Compose(0, 0);
    auto layer = [&](int x, int y) { return LayerPixel(0, 8 + x, 8 + y); };
    ExpectBlock([&](int x, int y) {
        if (x < 8 && y < 8) return (x + y) % 2 == 1 ? 0u : layer(x, y);  // (0, 0) clipped to 8 x 8
        if (x >= 120 && y >= 40 && y < 56) return (x - 120 + y - 40) % 2 == 1 ? 0u : layer(x, y);
        return layer(x, y);
    }, "block 0");
    Compose(1, 0);
    ExpectBlock([&](int x, int y) {
        // The rest of the second square, its phase counted from the cut.
        if (x < 8 && y >= 40 && y < 56) return (x + y - 40) % 2 == 1 ? 0u : layer(128 + x, y);
        return layer(128 + x, y);
    }, "block 1");
}

TEST_F(RendererTest, SelectionOutlineOnTheMapGrid) {
    renderer.view.scrollX = 4;
    renderer.view.scrollY = 0;
    for (int state : {SELECTION_LAYER, SELECTION_ALL_LAYERS}) {
        renderer.view.selection = state;
        // Corners in any order.
        renderer.view.x0 = 3;
        renderer.view.y0 = 1;
        renderer.view.x1 = 1;
        renderer.view.y1 = 2;
        Compose(0, 0);
        // Outline from (12, 16) to (44, 32); the far corner stays unset.
        ExpectBlock([&](int x, int y) {
            const bool top = y == 16 && x >= 12 && x < 44, bottom = y == 32 && x >= 12 && x < 44;
            const bool left = x == 12 && y >= 16 && y < 32, right = x == 44 && y >= 16 && y < 32;
            return top || bottom || left || right ? MapRenderer::kWhite : LayerPixel(0, 4 + x, y);
        }, "outline");
    }
    renderer.view.selection = SELECTION_NONE;
    Compose(0, 0);
    ExpectBlock([&](int x, int y) { return LayerPixel(0, 4 + x, y); }, "no selection");

    // A selection far outside stays outside.
    renderer.view.selection = SELECTION_LAYER;
    renderer.view.x0 = INT_MIN;
    renderer.view.x1 = INT_MAX;
    renderer.view.y0 = INT_MIN;
    renderer.view.y1 = INT_MAX;
    Compose(0, 0);
    ExpectBlock([&](int x, int y) { return LayerPixel(0, 4 + x, y); }, "far selection");
}

// View > Grid: a line on the first row and column of every cell the tools
// edit (the active layer's grid with its parallax, the map's own grid in the
// overlay modes), and closing lines on the map's far edges; each line pixel
// is the picture's pixel with 0x80 exchanged in every channel.
TEST_F(RendererTest, GridRunsAlongTheEditedCellsAndTheMapsEdges) {
    LayerInfo half;
    half.multX = 1;
    half.divX = 2;
    map.SetLayerInfo(half, 0);
    renderer.view.showGrid = true;
    renderer.view.scrollX = 40;  // layer 0 then starts at its pixel 20
    struct Case {
        const char* what;
        int editLayer;
        int gridOffsetX;  // the edited grid's pixel at the block's left
    };
    for (const Case& c : {Case{"layer with parallax", 0, 20}, Case{"obstruction mode", EDIT_OBSTRUCTIONS, 40}}) {
        renderer.view.editLayer = c.editLayer;
        Compose(0, 0);
        ExpectBlock([&](int x, int y) {
            const uint32_t under = LayerPixel(0, 20 + x, y);
            return (c.gridOffsetX + x) % 16 == 0 || y % 16 == 0 ? MapRenderer::GridPixel(under) : under;
        }, c.what);
    }
    // The map's edges: lines up to and along the pixel past its last one.
    ASSERT_TRUE(map.Resize(5, 3));
    renderer.view.editLayer = 0;
    renderer.view.scrollX = 0;
    map.SetLayerInfo(LayerInfo{}, 0);
    Compose(0, 0);
    ExpectBlock([&](int x, int y) {
        const bool line = x <= 80 && y <= 48 && (x % 16 == 0 || y % 16 == 0);
        const uint32_t under = LayerPixel(0, x, y);
        return line ? MapRenderer::GridPixel(under) : under;
    }, "small map");
    // Off: the plain picture.
    renderer.view.showGrid = false;
    Compose(0, 0);
    ExpectBlock([&](int x, int y) { return LayerPixel(0, x, y); }, "grid off");
}

TEST(GridPixel, ShowsOnDarkAndLightTiles) {
    for (uint32_t p : {0x00000000u, 0x00FFFFFFu, 0x00808080u, 0x007F7F7Fu, 0x00FF0000u, 0x00204060u}) {
        const uint32_t g = MapRenderer::GridPixel(p);
        for (int shift : {0, 8, 16})
            EXPECT_EQ(std::abs(static_cast<int>((g >> shift) & 0xFF) - static_cast<int>((p >> shift) & 0xFF)), 128)
                << std::hex << p;
    }
}

// View > Highlight Active Layer: while a tile layer is edited, the others
// are drawn at half brightness; in the overlay modes, or with the option
// off, nothing is dimmed.
TEST_F(RendererTest, HighlightDimsEveryLayerButTheEditedOne) {
    ASSERT_TRUE(map.AddLayer());
    map.SetRenderString("12");
    // Layer 1 (keyed) shows only at cell (2, 1).
    map.SetTile(2, 1, 1, 33);
    auto picture = [&](bool dim0, bool dim1) {
        return [&, dim0, dim1](int x, int y) {
            if (x / 16 == 2 && y / 16 == 1) {
                const uint32_t p = LayerPixel(1, x, y);
                return dim1 ? MapRenderer::DimPixel(p) : p;
            }
            const uint32_t p = LayerPixel(0, x, y);
            return dim0 ? MapRenderer::DimPixel(p) : p;
        };
    };
    renderer.view.highlightActiveLayer = true;
    struct Case {
        int editLayer;
        bool dim0, dim1;
    };
    for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{EDIT_ZONES, false, false}}) {
        renderer.view.editLayer = c.editLayer;
        Compose(0, 0);
        ExpectBlock(picture(c.dim0, c.dim1), std::to_string(c.editLayer).c_str());
    }
    // A tile changed since: its dimmed copy follows.
    SetTilePixel(vsp, 33, 0, 0, TilePixel(77, 0, 0));
    renderer.RefreshTileImages(33);
    renderer.view.editLayer = 0;
    Compose(0, 0);
    EXPECT_EQ(painter.Pixel(32, 16), MapRenderer::DimPixel(Shown(TilePixel(77, 0, 0))));
    renderer.view.highlightActiveLayer = false;
    Compose(0, 0);
    ExpectBlock(picture(false, false), "highlight off");
    EXPECT_EQ(MapRenderer::DimPixel(0xFFC8641Eu), 0xFF64320Fu);
}

// The zoomed view is the unzoomed one with every pixel spread over zoom x
// zoom screen pixels: layers with parallax and keying, overlays and the
// selection outline alike, at any scroll position.
TEST_F(RendererTest, ZoomSpreadsEveryViewPixel) {
    map.AddLayer();
    Fill(1);
    for (int c = 0; c < map.width; c += 3) map.SetTile(c, 4, 1, 0);  // holes in the keyed layer
    LayerInfo info{1, 2, 3, 4, 0};
    map.SetLayerInfo(info, 1);
    map.SetRenderString("12");
    map.SetObstruction(5, 3, 1);
    map.SetZone(9, 2, 4);
    map.AddEntity(70, 40);
    renderer.view.showObstructions = renderer.view.showZones = renderer.view.showEntities = true;
    renderer.view.selection = SELECTION_LAYER;
    renderer.view.x0 = 2, renderer.view.y0 = 1, renderer.view.x1 = 6, renderer.view.y1 = 5;
    renderer.view.scrollX = 37;
    renderer.view.scrollY = 11;

    // The unzoomed picture of the first 3 x 2 blocks.
    constexpr int W = 384, H = 256;
    std::vector<uint32_t> plain(W * H);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 3; ++bx) {
            Compose(bx, by);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) plain[(by * 128 + y) * W + bx * 128 + x] = painter.Pixel(x, y);
        }

    for (int z = 2; z <= MapViewState::kMaxZoom; ++z) {
        SCOPED_TRACE(testing::Message() << "zoom " << z);
        renderer.view.zoom = z;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 3; ++bx) {
                Compose(bx, by);
                ExpectBlock([&](int x, int y) { return plain[((by * 128 + y) / z) * W + (bx * 128 + x) / z]; },
                            "zoomed block");
            }
    }
    renderer.view.zoom = 1;
    Compose(1, 1);
    ExpectBlock([&](int x, int y) { return plain[(128 + y) * W + 128 + x]; }, "back at zoom 1");

    // One paint pass over a whole client area reuses unzoomed blocks between
    // screen blocks; a change between passes shows in the next one.
    struct Frame : BlockSink {
        std::vector<uint32_t> pixels = std::vector<uint32_t>(W * H);
        void ShowBlock(const uint32_t* block, int x, int y) override {
            for (int i = 0; i < 128 && y + i < H; ++i)
                for (int j = 0; j < 128 && x + j < W; ++j) pixels[(y + i) * W + x + j] = block[i * 128 + j];
        }
        void GetClientSize(int& w, int& h) override { w = W, h = H; }
    } frame;
    painter.sink = &frame;
    renderer.view.zoom = 3;
    painter.PaintAll();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(frame.pixels[y * W + x], plain[(y / 3) * W + x / 3]) << x << ", " << y;
    map.SetTile(2, 0, 0, 42);  // under view pixel (0, 0)
    map.SetTile(1, 0, 1, 0);  // a hole in the keyed layer above it
    painter.PaintAll();
    ASSERT_NE(plain[0], LayerPixel(0, 37, 11));
    EXPECT_EQ(frame.pixels[0], LayerPixel(0, 37, 11)) << "a stale block from the pass before";
    painter.sink = nullptr;
}

TEST_F(RendererTest, NothingIsComposedWithoutAPainter) {
    MapRenderer lone(map, vsp);
    lone.RenderBlock(BlockRect{0, 0, 127, 127});
    EXPECT_TRUE(lone.tileImages.empty());
}

}  // namespace
