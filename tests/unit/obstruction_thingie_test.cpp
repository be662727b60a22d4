// The bulk obstruction tool.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/map.h"
#include "dialogs/obstruction_thingie.h"

namespace {

using Fields = ObstructionThingieFields;

// A width x height map whose layers hold `tiles[layer]` row by row and whose
// obstruction grid holds `obstruction`.
Map MakeMap(int width, int height, const std::vector<std::vector<uint32_t>>& tiles,
            const std::vector<uint8_t>& obstruction) {
    Map map;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns a Map.
    EXPECT_TRUE(map.Resize(width, height));
    // The count starts at 1 because a resized map already has its first layer; only the further
    // ones are added before all are filled.
    for (size_t l = 1; l < tiles.size(); ++l) EXPECT_TRUE(map.AddLayer());
    for (size_t l = 0; l < tiles.size(); ++l) map.layers[l] = tiles[l];
    // The grids replace the map's own as a whole, so each must hold width x height entries in row
    // order; no size is checked here.
    map.obstruction = obstruction;
    return map;
}

// The last field counts cells whose obstruction value really changes, not cells that match.
struct Case {
    const char* what;
    uint8_t obstruct, between;
    int32_t low, high, layerChoice;
    std::vector<uint8_t> expected;
    int changed;
};

// In the first case tiles 5, 7, 6 and 5 match at cells 1, 2, 5 and 6. Cell 2 is already
// obstructed, so four cells match but only three count as changed.
TEST(ObstructionThingie, ChangesTheCellsWhoseTilesMatchAndKeepsTheRest) {
    // Layer 0:  4 5 7 8      Layer 1:  0 9 0 6     Obstruction: 0 0 1 1
    //           0 6 5 0                0 0 3 0                  1 0 0 1
    const std::vector<std::vector<uint32_t>> tiles = {{4, 5, 7, 8, 0, 6, 5, 0}, {0, 9, 0, 6, 0, 0, 3, 0}};
    const std::vector<uint8_t> start = {0, 0, 1, 1, 1, 0, 0, 1};
    const int32_t all = Fields::kAllLayers;
    const Case cases[] = {
        {"obstruct 5..7 on layer 1", 1, 1, 5, 7, 0, {0, 1, 1, 1, 1, 1, 1, 1}, 3},
        {"unobstruct 5..7 on layer 1", 0, 1, 5, 7, 0, {0, 0, 0, 1, 1, 0, 0, 1}, 1},
        {"obstruct 6..6 on layer 2", 1, 1, 6, 6, 1, {0, 0, 1, 1, 1, 0, 0, 1}, 0},
        {"obstruct 9..9 on layer 2", 1, 1, 9, 9, 1, {0, 1, 1, 1, 1, 0, 0, 1}, 1},
        {"unobstruct 0..0 on all layers", 0, 1, 0, 0, all, {0, 0, 0, 1, 0, 0, 0, 0}, 3},
        {"obstruct 8..9 on all layers", 1, 1, 8, 9, all, {0, 1, 1, 1, 1, 0, 0, 1}, 1},
        {"obstruct except 5..7 on layer 1", 1, 0, 5, 7, 0, {1, 0, 1, 1, 1, 0, 0, 1}, 1},
        {"unobstruct except 5..7 on layer 1", 0, 0, 5, 7, 0, {0, 0, 1, 0, 0, 0, 0, 0}, 3},
        // All layers, except: only cells where no layer shows a tile in the range.
        {"obstruct except 0..4 on all layers", 1, 0, 0, 4, all, {0, 1, 1, 1, 1, 0, 0, 1}, 1},
        {"unobstruct except 0..5 on all layers", 0, 0, 0, 5, all, {0, 0, 1, 0, 1, 0, 0, 1}, 1},
        {"empty range", 1, 1, 7, 5, all, start, 0},
        {"empty range, except: everything", 1, 0, 7, 5, 0, {1, 1, 1, 1, 1, 1, 1, 1}, 4},
        {"layer the map lacks", 1, 1, 0, 100, 5, start, 0},
        {"layer 3 of a two-layer map", 1, 1, 0, 100, 2, start, 0},
        {"no layer chosen", 1, 1, 0, 100, Fields::kNoLayer, start, 0},
        {"a number that is no choice", 1, 1, 0, 100, 1336, start, 0},
        {"obstruct 2 clears, as SetObstruction does", 2, 1, 5, 5, 0, {0, 0, 1, 1, 1, 0, 0, 1}, 0},
    };
    // Apply changes the map in place, so each case builds its own from the same start.
    for (const Case& c : cases) {
        Map map = MakeMap(4, 2, tiles, start);
        const int changed = Fields::Apply(map, c.obstruct, c.between, c.low, c.high, c.layerChoice);
        EXPECT_EQ(map.obstruction, c.expected) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(map.layers[0], tiles[0]) << c.what;
    }
}

// The range -1..0 shows the difference: signed, it takes in 0xFFFFFFFF and 0. Compared unsigned,
// its low end would be the largest number and the range would match nothing.
TEST(ObstructionThingie, ComparesTilesAsSignedNumbers) {
    // 0xFFFFFFFF is -1, 0x80000000 the lowest number.
    const std::vector<std::vector<uint32_t>> tiles = {{0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0}};
    struct { int32_t low, high; std::vector<uint8_t> expected; } cases[] = {
        {-1, 0, {1, 0, 0, 1}},
        {0, 10, {0, 0, 0, 1}},
        {INT32_MIN, INT32_MAX, {1, 1, 1, 1}},
        {INT32_MIN, -1, {1, 1, 0, 0}},
        {INT32_MAX, INT32_MAX, {0, 0, 1, 0}},
        {1, INT32_MAX, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        Map map = MakeMap(4, 1, tiles, {0, 0, 0, 0});
        Fields::Apply(map, 1, 1, c.low, c.high, 0);
        EXPECT_EQ(map.obstruction, c.expected) << c.low << ".." << c.high;
    }
}

// Apply as described, cell by cell through the map's accessors.
void Reference(Map& map, uint8_t obstruct, uint8_t between, int32_t low, int32_t high, int32_t layerChoice) {
    const bool all = layerChoice == Fields::kAllLayers;
    // This return has to come before the loops. With a layer the map lacks, no tile would ever
    // match, and between == 0 would then select every cell instead of none.
    if (!all && (layerChoice < 0 || layerChoice >= map.LayerCount())) return;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            // One matching tile on a considered layer is enough. With all layers and between == 0,
            // a cell is therefore changed only if none of its layers is in the range.
            bool any = false;
            for (int l = 0; l < map.LayerCount(); ++l) {
                if (!all && l != layerChoice) continue;
                const int32_t t = static_cast<int32_t>(map.GetTile(x, y, l));
                // Both ends belong to the range, and low > high matches nothing.
                any = any || (low <= t && t <= high);
            }
            // A nonzero between selects the cells with a match, zero selects those without.
            if (any == (between != 0)) map.SetObstruction(x, y, obstruct);
        }
}

TEST(ObstructionThingie, AgreesWithTheCellByCellRuleOnRandomMaps) {
    // The fixed seed gives the same sequence on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round) {
        // Now and then a map of tens of thousands of cells, which is worked
        // through in several runs.
        const bool big = round % 20 == 0;
        // Rounds 0, 20, 40 and so on may reach 400 x 300 = 120000 cells; the others stay within 40
        // x 9.
        const int w = 1 + static_cast<int>(random() % (big ? 400 : 40)), h = 1 + static_cast<int>(random() % (big ? 300 : 9));
        const int layers = 1 + static_cast<int>(random() % 6);
        std::vector<std::vector<uint32_t>> tiles(static_cast<size_t>(layers));
        // About three tiles in four are 0 to 11, close to the ranges drawn below, so matches are
        // common. The rest are any 32-bit number, including ones that are negative when signed.
        for (auto& grid : tiles)
            for (int i = 0; i < w * h; ++i) grid.push_back(random() % 4 ? random() % 12 : random());
        std::vector<uint8_t> obstruction;
        for (int i = 0; i < w * h; ++i) obstruction.push_back(static_cast<uint8_t>(random() % 2));
        Map map = MakeMap(w, h, tiles, obstruction);
        // The copy is taken before Apply runs, so both ways of working start from the same grid.
        Map expected = map;
        const uint8_t obstruct = static_cast<uint8_t>(random() % 2), between = static_cast<uint8_t>(random() % 2);
        // Both ends are drawn independently from -1 to 12, so low can exceed high and empty ranges
        // are covered too.
        const int32_t low = static_cast<int32_t>(random() % 14) - 1, high = static_cast<int32_t>(random() % 14) - 1;
        // Choices 0 to 6 against one to six layers also hit layers the map lacks.
        const int32_t choice = random() % 3 == 0 ? Fields::kAllLayers : static_cast<int32_t>(random() % 7);
        const int changed = Fields::Apply(map, obstruct, between, low, high, choice);
        Reference(expected, obstruct, between, low, high, choice);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(map.obstruction, expected.obstruction);
        int differ = 0;
        // The starting grid was kept apart from the map, so the returned count can be checked
        // against the cells that really differ.
        for (size_t i = 0; i < obstruction.size(); ++i) differ += obstruction[i] != map.obstruction[i];
        EXPECT_EQ(changed, differ);
    }
}

// Read turns "except" round into between: 1 without it, 0 with it. The ends are stored as read, so
// 12 and -1 stay in that order and form an empty range.
TEST(ObstructionThingie, ReadsTheDialogsChoices) {
    struct { bool obstruct, except; const char* low; const char* high; uint8_t o, b; int32_t l, h; } cases[] = {
        {true, false, "5", "7", 1, 1, 5, 7},
        {false, false, "", "abc", 0, 1, 0, 0},  // neither button: clear, between
        {true, true, " 12", "4294967295", 1, 0, 12, -1},
    };
    for (const auto& c : cases) {
        Map map;
        Fields f{&map};
        // The layer choice is not among Read's arguments; it is set beforehand to show that Read
        // leaves it alone.
        f.layerChoice = 3;
        f.Read(c.obstruct, c.except, c.low, c.high);
        EXPECT_EQ(f.obstruct, c.o);
        EXPECT_EQ(f.between, c.b);
        EXPECT_EQ(f.low, c.l);
        EXPECT_EQ(f.high, c.h);
        EXPECT_EQ(f.layerChoice, 3);
    }
    // Nothing chosen on a fresh dialog: Okay! changes nothing.
    Map map = MakeMap(2, 1, {{0, 0}}, {1, 0});
    Fields fresh{&map};
    // The range 0..0 matches both tiles, so only the missing layer choice keeps the grid unchanged
    // here.
    fresh.Read(true, false, "0", "0");
    EXPECT_EQ(fresh.ApplyChoice(), 0);
    EXPECT_EQ(map.obstruction, (std::vector<uint8_t>{1, 0}));
    fresh.layerChoice = 0;
    // With the first layer chosen both cells match, but the first is already obstructed, so the
    // count is 1. The change reaches the map through the pointer the fields hold.
    EXPECT_EQ(fresh.ApplyChoice(), 1);
    EXPECT_EQ(map.obstruction, (std::vector<uint8_t>{1, 1}));
}

}  // namespace
