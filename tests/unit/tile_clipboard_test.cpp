/*
 * Checks copying rectangles of tiles from a map into a TileClipboard and pasting them back, for
 * one layer or for all layers at once. Maps are filled with numbers that encode layer, row and
 * column, so a wrong cell shows where its tile came from. A copy clips its far corner to the map
 * but keeps the old content when the request is unusable. A single-layer paste writes zeros too
 * and goes to the layer it is given, while an all-layers paste skips zeros and returns each block
 * to its own layer. Some tests fill the clipboard's fields by hand to exercise pasting without a
 * copy.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/map.h"
#include "mapview/tile_clipboard.h"

namespace {

// Every cell of layer l holds a distinct non-zero tile: l * 10000 + y * 100 + x + 1.
uint32_t Numbered(int x, int y, int l) { return static_cast<uint32_t>(l * 10000 + y * 100 + x + 1); }

// Layers must exist before the numbering loop writes to them. A failed ASSERT leaves only this
// helper, not the calling test, and works here because the function returns void. Sizes stay below
// 100 a side, or the numbers of neighbouring rows would collide.
void MakeMap(Map& map, int w, int h, int layers) {
    map.New();
    ASSERT_TRUE(map.Resize(w, h));
    while (map.LayerCount() < layers) ASSERT_TRUE(map.AddLayer());
    for (int l = 0; l < layers; ++l)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) map.SetTile(x, y, l, Numbered(x, y, l));
}

// The block expected from a copy: row by row, with x1 and y1 exclusive, the order in which the
// clipboard stores its cells.
std::vector<uint32_t> Rect(int x0, int y0, int x1, int y1, int l) {
    std::vector<uint32_t> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(Numbered(x, y, l));
    return out;
}

// The width and height are those after clipping and are read only when copies is true.
struct CopyCase {
    const char* name;
    int x0, y0, x1, y1, layer;
    bool copies;
    int width, height;
};

TEST(TileClipboard, CopyLayerClipsOrKeepsTheOldContent) {
    // The far corner is clipped, the near one is not: from (7, 8) on a 10 x 10 map, 10 - 7 = 3
    // columns and 10 - 8 = 2 rows remain. A start outside the map, an empty or reversed rectangle
    // or a missing layer refuses the whole copy.
    const CopyCase cases[] = {
        {"inside", 2, 3, 6, 6, 1, true, 4, 3},
        {"past the right and bottom edges", 7, 8, 20, 30, 0, true, 3, 2},
        {"empty width", 4, 4, 4, 6, 0, false, 0, 0},
        {"empty height", 4, 4, 6, 4, 0, false, 0, 0},
        {"reversed", 6, 6, 2, 3, 0, false, 0, 0},
        {"starts left of the map", -1, 0, 3, 3, 0, false, 0, 0},
        {"starts above the map", 0, -1, 3, 3, 0, false, 0, 0},
        {"starts right of the map", 10, 0, 12, 3, 0, false, 0, 0},
        {"missing layer", 0, 0, 3, 3, 2, false, 0, 0},
        {"negative layer", 0, 0, 3, 3, -1, false, 0, 0},
        {"huge corner", 1, 1, INT_MAX, INT_MAX, 1, true, 9, 9},
    };
    Map map;
    MakeMap(map, 10, 10, 2);
    for (const CopyCase& c : cases) {
        TileClipboard clip;
        // Previous content: an all-layers 1 x 1 block.
        clip.CopyAllLayers(map, 0, 0, 1, 1);
        // The old content differs from a single-layer copy in its flag and its number of blocks,
        // so a refused copy that changed either would be seen.
        clip.CopyLayer(map, c.x0, c.y0, c.x1, c.y1, c.layer);
        if (c.copies) {
            EXPECT_FALSE(clip.allLayers) << c.name;
            EXPECT_EQ(clip.width, c.width) << c.name;
            EXPECT_EQ(clip.height, c.height) << c.name;
            ASSERT_EQ(clip.blocks.size(), 1u) << c.name;
            EXPECT_EQ(clip.present, std::vector<bool>{true}) << c.name;
            EXPECT_EQ(clip.blocks[0], Rect(c.x0, c.y0, c.x0 + c.width, c.y0 + c.height, c.layer)) << c.name;
        } else {
            EXPECT_TRUE(clip.allLayers) << c.name;
            EXPECT_EQ(clip.width, 1) << c.name;
            ASSERT_EQ(clip.blocks.size(), 2u) << c.name;
            EXPECT_EQ(clip.blocks[1], std::vector<uint32_t>{Numbered(0, 0, 1)}) << c.name;
        }
    }
}

TEST(TileClipboard, CopyAllLayersTakesTheSameRectangleOfEveryLayer) {
    Map map;
    MakeMap(map, 6, 5, 3);
    TileClipboard clip;
    // Starts from a single-layer copy so that the next call has to switch allLayers on.
    clip.CopyLayer(map, 0, 0, 1, 1, 0);
    // Clipped on a map 6 wide: columns 4 and 5 remain of 4 to 8, and row 3 alone, so each block is
    // 2 x 1.
    clip.CopyAllLayers(map, 4, 3, 9, 4);
    EXPECT_TRUE(clip.allLayers);
    EXPECT_EQ(clip.width, 2);
    EXPECT_EQ(clip.height, 1);
    ASSERT_EQ(clip.blocks.size(), 3u);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(clip.present, (std::vector<bool>{true, true, true}));
    for (int l = 0; l < 3; ++l) EXPECT_EQ(clip.blocks[l], Rect(4, 3, 6, 4, l));

    clip.CopyAllLayers(map, 2, 2, 2, 5);  // empty: kept
    EXPECT_EQ(clip.width, 2);
    clip.CopyAllLayers(map, -1, 0, 3, 3);
    // Still the block from (4, 3): the negative start was refused, not clipped to 0.
    EXPECT_EQ(clip.blocks[0], Rect(4, 3, 6, 4, 0));
}

TEST(TileClipboard, SingleLayerPasteOverwritesEveryCoveredCellOfTheGivenLayer) {
    Map map;
    MakeMap(map, 8, 8, 2);
    TileClipboard clip;
    // Filled by hand with zeros and with allLayers left at its default: this paste must clear
    // cells, where an all-layers paste would skip them.
    clip.width = 2;
    clip.height = 2;
    clip.blocks = {{0, 0, 0, 0}};
    clip.present = {true};
    clip.Paste(map, 3, 4, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool covered = x >= 3 && x < 5 && y >= 4 && y < 6;
            EXPECT_EQ(map.GetTile(x, y, 1), covered ? 0u : Numbered(x, y, 1)) << x << "," << y;
            EXPECT_EQ(map.GetTile(x, y, 0), Numbered(x, y, 0));
        }
}

TEST(TileClipboard, AllLayersPasteGoesBackToItsLayersKeyedOnTileZero) {
    Map source;
    MakeMap(source, 4, 4, 3);
    // Two holes, one in each of the first two layers and in different cells, so using one layer's
    // holes for the other would show.
    source.SetTile(1, 1, 0, 0);
    source.SetTile(2, 1, 1, 0);
    TileClipboard clip;
    clip.CopyAllLayers(source, 1, 1, 3, 3);

    Map target;
    // One layer fewer than the source, so the third block has no layer to go to.
    MakeMap(target, 6, 6, 2);
    Map before;
    MakeMap(before, 6, 6, 2);
    clip.Paste(target, 4, 0, 0);  // layer argument ignored; cut at the right edge
    for (int l = 0; l < 2; ++l)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                uint32_t expected = before.GetTile(x, y, l);
                if (x >= 4 && y < 2) {
                    // Maps a target cell back to the source: the block was copied from (1, 1) and
                    // pasted at (4, 0), so target (5, 0) reads source (2, 1), which on layer 0 is
                    // 103.
                    uint32_t t = source.GetTile(x - 4 + 1, y + 1, l);
                    if (t != 0) expected = t;
                }
                EXPECT_EQ(target.GetTile(x, y, l), expected) << l << ":" << x << "," << y;
            }
    EXPECT_EQ(target.GetTile(4, 0, 0), Numbered(4, 0, 0));  // source tile 0 kept the cell
    EXPECT_EQ(target.GetTile(5, 0, 1), Numbered(5, 0, 1));
    EXPECT_EQ(target.GetTile(5, 0, 0), Numbered(2, 1, 0));
}

TEST(TileClipboard, PasteAtTheFarCornerChangesOneCellPerLayer) {
    Map map;
    MakeMap(map, 5, 5, 2);
    TileClipboard clip;
    clip.CopyAllLayers(map, 0, 0, 4, 4);
    Map target;
    MakeMap(target, 5, 5, 2);
    // Only the block's first cell fits at (4, 4) on a 5 x 5 map. On layer 1 it replaces 10405 with
    // 10001; with one cell on each of two layers, the count is 2.
    clip.Paste(target, 4, 4, 0);
    int changed = 0;
    for (int l = 0; l < 2; ++l)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) changed += target.GetTile(x, y, l) != Numbered(x, y, l);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(target.GetTile(4, 4, 1), Numbered(0, 0, 1));
}

// Cells left of or above the map come from layers with negative parallax
// multipliers: the block is cut there as at the other edges.
TEST(TileClipboard, PasteIsCutAtTheLeftAndTopEdges) {
    struct Case {
        int x, y;
        int changedFromX, changedFromY;  // first block cell that lands on the map
    };
    const Case cases[] = {{-1, 0, 1, 0}, {0, -2, 0, 2}, {-2, -1, 2, 1}};
    for (const Case& c : cases) {
        Map map;
        MakeMap(map, 5, 5, 1);
        TileClipboard clip;
        clip.width = 3;
        clip.height = 3;
        clip.blocks = {{900, 901, 902, 903, 904, 905, 906, 907, 908}};
        clip.present = {true};
        clip.Paste(map, c.x, c.y, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // Position within the block, column j and row i; a negative value means the cell
                // lies before the pasted block.
                const int j = x - c.x, i = y - c.y;
                const bool covered = j >= 0 && j < 3 && i >= 0 && i < 3;
                EXPECT_EQ(map.GetTile(x, y, 0), covered ? 900u + i * 3 + j : Numbered(x, y, 0))
                    << c.x << "," << c.y << " cell " << x << "," << y;
            }
        // States the corner on its own, apart from the formula above. For the paste at (-2, -1)
        // the corner gets block column 2, row 1: 900 + 1 * 3 + 2 = 905.
        EXPECT_EQ(map.GetTile(0, 0, 0), 900u + c.changedFromY * 3 + c.changedFromX);
    }
}

TEST(TileClipboard, NothingIsPastedWhenNothingCanLand) {
    Map map;
    MakeMap(map, 4, 4, 2);
    Map untouched;
    MakeMap(untouched, 4, 4, 2);
    TileClipboard empty;
    empty.Paste(map, 0, 0, 0);
    TileClipboard clip;
    // Tiles from layer 1 start at 10001, so a stray write to layer 0 cannot match what is there.
    clip.CopyLayer(map, 0, 0, 2, 2, 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) map.SetTile(j, i, 0, untouched.GetTile(j, i, 0));
    clip.Paste(map, 0, 0, 5);           // missing layer
    // The right end would be INT_MAX + 2, which does not fit in an int, so this also covers
    // overflow while clipping.
    clip.Paste(map, INT_MAX, 0, 0);     // far right
    clip.Paste(map, 0, INT_MIN, 0);     // far above
    // The nearest miss: a block 2 wide at -2 ends just before column 0.
    clip.Paste(map, -2, 0, 0);          // wholly left
    // Layer and position are valid here, so only the block index can stop the paste; the clip has
    // just block 0.
    clip.PasteBlock(map, 0, 0, 3, 0, false);   // missing block
    clip.PasteBlock(map, 0, 0, -1, 0, false);
    // One comparison after all the calls is enough, since none of them may change a cell.
    for (int l = 0; l < 2; ++l)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(map.GetTile(x, y, l), untouched.GetTile(x, y, l));
}

}  // namespace
