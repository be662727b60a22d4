// The map properties dialog's names and resize decisions.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/map.h"
#include "dialogs/map_properties_fields.h"

namespace {

// Checks the logic behind the map properties dialog without opening a window: each test wraps a
// Map in MapPropertiesFields and reads the results back from the map. StoreNames writes the three
// names, CheckResize classifies a size without applying it, and Resize applies it or returns
// false. Size limits depend on the map's layer count, so the tests add layers to move them.
TEST(MapPropertiesFields, StoresTheNamesWholeAndTheRenderStringInUpperCase) {
    Map map;
    MapPropertiesFields f{&map};
    const std::string longMusic = std::string(600, 'm') + ".s3m";
    f.StoreNames(longMusic.c_str(), "1er", "castle.vsp");
    // Longer than the 254 characters an edit read used to keep.
    EXPECT_EQ(std::string(map.MusicName()), longMusic);
    EXPECT_STREQ(map.RenderString(), "1ER");
    EXPECT_STREQ(map.VspName(), "castle.vsp");
    // Empty names are stored as typed; more than 1023 characters are cut.
    f.StoreNames("", "", std::string(1100, 'v').c_str());
    EXPECT_STREQ(map.MusicName(), "");
    EXPECT_STREQ(map.RenderString(), "");
    EXPECT_EQ(std::string(map.VspName()), std::string(1023, 'v'));
    EXPECT_EQ(map.width, 100);  // names never touch the size
}

TEST(MapPropertiesFields, ResizeAsksOnlyWhenASideShrinksAndRefusesImpossibleSizes) {
    Map oneLayer;  // 100 x 100
    Map sixLayers;
    // Starts at 1 because a new map already has one layer, so five additions make six.
    for (int i = 1; i < 6; ++i) ASSERT_TRUE(sixLayers.AddLayer());
    struct Case {
        Map* map;
        int32_t w, h;
        MapResize expected;
    } cases[] = {
        {&oneLayer, 100, 100, MapResize::Grows},
        {&oneLayer, 120, 100, MapResize::Grows},
        {&oneLayer, 100, 4000, MapResize::Grows},
        {&oneLayer, 120, 90, MapResize::Shrinks},  // the height shrinks
        {&oneLayer, 99, 100, MapResize::Shrinks},
        {&oneLayer, 1, 1, MapResize::Shrinks},
        {&oneLayer, 0, 100, MapResize::TooSmall},
        {&oneLayer, 100, 0, MapResize::TooSmall},
        {&oneLayer, -5, 100, MapResize::TooSmall},
        {&oneLayer, INT32_MIN, INT32_MIN, MapResize::TooSmall},
        {&oneLayer, 4096, 4096, MapResize::Grows},
        {&oneLayer, 4097, 4096, MapResize::TooLarge},
        {&oneLayer, 16777216, 1, MapResize::Shrinks},
        {&oneLayer, 16777217, 1, MapResize::TooLarge},
        {&oneLayer, INT32_MAX, INT32_MAX, MapResize::TooLarge},  // no overflow
        {&oneLayer, 65536, 65536, MapResize::TooLarge},          // 2^32 cells
        {&sixLayers, 3000, 3000, MapResize::Grows},
        {&sixLayers, 4096, 4096, MapResize::TooLarge},  // fine for one layer, not six
        {&sixLayers, 3400, 50, MapResize::Shrinks},
    };
    // The maps are shared by all cases, so the expectations hold only while CheckResize leaves
    // them at 100 x 100. TooSmall and TooLarge win over Shrinks: 16777217 x 1 lowers the height,
    // yet is TooLarge.
    for (const Case& c : cases) {
        MapPropertiesFields f{c.map};
        EXPECT_EQ(f.CheckResize(c.w, c.h), c.expected) << c.w << " x " << c.h << " on " << c.map->LayerCount();
    }
}

TEST(MapPropertiesFields, RefusedSizeChangesNothingAndSaysWhy) {
    Map map;
    // The last cell of a 100 x 100 map, which any shrink would drop.
    map.SetTile(99, 99, 0, 7);
    // Row 79 is the last one kept when the height later becomes 80.
    map.SetTile(10, 79, 0, 5);
    MapPropertiesFields f{&map};
    // INT32_MAX x 2 is 4294967294, which would wrap to -2 in 32 bits and pass for a small map.
    for (auto [w, h] : {std::pair{0, 50}, {5000, 5000}, {INT32_MAX, 2}, {-1, -1}}) {
        EXPECT_FALSE(f.Resize(w, h)) << w << " x " << h;
        EXPECT_EQ(map.width, 100);
        EXPECT_EQ(map.height, 100);
        EXPECT_EQ(map.GetTile(99, 99, 0), 7u);
    }
    EXPECT_STREQ(f.TooLargeMessage(5000, 5000),
                 "A map of 5000 x 5000 tiles is too large.\r\nA map can have at most 16777216 tiles.");
    ASSERT_TRUE(map.AddLayer());
    ASSERT_TRUE(map.AddLayer());
    EXPECT_STREQ(f.TooLargeMessage(4096, 4096),
                 "A map of 4096 x 4096 tiles is too large.\r\nA map of 3 layers can have at most 16777216 tiles per layer.");
    // From three layers to six. The limit 11184810 is 67108864 / 6 rounded down; for three layers
    // that division gives 22369621, so the single-layer cap of 16777216 applies instead.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(map.AddLayer());
    EXPECT_STREQ(f.TooLargeMessage(4096, 4096),
                 "A map of 4096 x 4096 tiles is too large.\r\nA map of 6 layers can have at most 11184810 tiles per layer.");

    // An accepted size is applied, keeping the overlap.
    ASSERT_TRUE(f.Resize(120, 80));
    // The height shrank from 100 to 80, yet Resize went ahead: asking the user first is left to
    // the caller, through CheckResize.
    EXPECT_EQ(map.width, 120);
    EXPECT_EQ(map.height, 80);
    EXPECT_EQ(map.GetTile(10, 79, 0), 5u);
    // Column 110 did not exist before, and new cells start as tile 0.
    EXPECT_EQ(map.GetTile(110, 10, 0), 0u);
}

}  // namespace
