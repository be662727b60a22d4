// The layer properties dialog's stepping and storing.
#include <gtest/gtest.h>

#include "core/map.h"
#include "dialogs/layer_fields.h"
#include "mapview/map_view_logic.h"

namespace {

// A map of `count` layers; layer i has multX = 10 + i.
Map LayeredMap(int count) {
    Map map;
    // A new Map already holds one layer, so starting at 1 adds count - 1 more; LayeredMap(1) adds
    // none and only sets the values of the layer that is there.
    for (int i = 1; i < count; ++i) EXPECT_TRUE(map.AddLayer());
    for (int i = 0; i < count; ++i) map.SetLayerInfo(LayerInfo{10 + i, 1, 1, 1, 0}, i);
    return map;
}

TEST(LayerFields, OpensOnTheViewsLayerOrOnLayerOne) {
    Map map = LayeredMap(4);
    // Layers count from 0 while labels count from 1, so start 2 shows "Layer 3". The EDIT_ values
    // are modes rather than layers and fall back to layer 0.
    struct { int start; int32_t layer; const char* label; } cases[] = {
        {2, 2, "Layer 3"}, {0, 0, "Layer 1"}, {3, 3, "Layer 4"},
        {4, 0, "Layer 1"},  // a layer the map does not have
        {EDIT_OBSTRUCTIONS, 0, "Layer 1"}, {EDIT_ZONES, 0, "Layer 1"}, {EDIT_ENTITIES, 0, "Layer 1"},
    };
    for (const auto& c : cases) {
        LayerFields f;
        f.Start(map, c.start);
        EXPECT_EQ(f.layer, c.layer) << c.start;
        // Shows that the values come from the layer settled on, not from the one asked for: start
        // 4 falls back to layer 0, whose multX is 10.
        EXPECT_EQ(f.info.multX, 10 + c.layer) << c.start;
        EXPECT_STREQ(f.Label(), c.label);
    }
}

TEST(LayerFields, SteppingStoresTheShownLayerFirstAndStopsAtBothEnds) {
    Map map = LayeredMap(3);
    LayerFields f;
    f.Start(map, 0);
    // The strings go in the order multX, divX, multY, divY, as the checks after StepBack show.
    f.Read("1", "2", "3", "4");
    f.StepForward();
    EXPECT_EQ(f.layer, 1);
    EXPECT_EQ(f.info.multX, 11);
    f.StepBack();
    EXPECT_EQ(f.layer, 0);
    EXPECT_EQ(f.info.multX, 1);
    EXPECT_EQ(f.info.divX, 2);
    EXPECT_EQ(f.info.multY, 3);
    EXPECT_EQ(f.info.divY, 4);

    // "<" on layer 1 stores and stays.
    f.Read("5", "6", "7", "8");
    f.StepBack();
    EXPECT_EQ(f.layer, 0);
    EXPECT_EQ(f.info.multX, 5);
    EXPECT_EQ(map.layerInfo[0].divY, 8);
    // ">" on the last layer stores and stays.
    f.StepForward();
    // Two steps lead from layer 0 over layer 1 to layer 2. Nothing is typed on layer 1, so storing
    // it in passing must leave its multX at 11.
    f.StepForward();
    f.Read("9", "9", "9", "9");
    f.StepForward();
    EXPECT_EQ(f.layer, 2);
    EXPECT_STREQ(f.Label(), "Layer 3");
    EXPECT_EQ(map.layerInfo[2].multX, 9);
    EXPECT_EQ(map.layerInfo[1].multX, 11);  // passed over, not changed
}

TEST(LayerFields, OneLayerMapKeepsShowingLayerOne) {
    Map map = LayeredMap(1);
    LayerFields f;
    f.Start(map, 0);
    f.Read("3", "1", "1", "1");
    f.StepForward();
    EXPECT_STREQ(f.Label(), "Layer 1");
    f.StepBack();
    EXPECT_STREQ(f.Label(), "Layer 1");
    EXPECT_EQ(f.info.multX, 3);
}

TEST(LayerFields, ZeroDivisorIsStoredAsOneWithMultiplierZero) {
    Map map = LayeredMap(2);
    LayerFields f;
    f.Start(map, 1);
    // The pairs are 5/0 and 0/0. Both have divisor 0, so both are stored as 0/1, which keeps a
    // zero divisor out of the map.
    f.Read("5", "0", "", "abc");  // no number reads as 0
    f.Store();
    EXPECT_EQ(map.layerInfo[1].multX, 0);
    EXPECT_EQ(map.layerInfo[1].divX, 1);
    EXPECT_EQ(map.layerInfo[1].multY, 0);
    EXPECT_EQ(map.layerInfo[1].divY, 1);
}

TEST(LayerFields, NegativeValueShownUnsignedComesBackUnchanged) {
    Map map = LayeredMap(1);
    map.layerInfo[0] = LayerInfo{-1, 3, -7, 2, 1};
    LayerFields f;
    f.Start(map, 0);
    // The texts are the 32-bit unsigned forms of the negative values: 4294967295 is 2^32 - 1 and
    // stands for -1, 4294967289 is 2^32 - 7 and stands for -7.
    f.Read("4294967295", "3", "4294967289", "2");
    f.Store();
    EXPECT_EQ(map.layerInfo[0].multX, -1);
    EXPECT_EQ(map.layerInfo[0].multY, -7);
}

TEST(LayerFields, TransparencyButtonsSkipModeTwo) {
    Map map = LayeredMap(1);
    LayerFields f;
    f.Start(map, 0);
    // Indexed by button: button 2 gives mode 3, because mode 2 has no button.
    const int32_t modes[] = {0, 1, 3, 4};
    for (int button = 0; button < 4; ++button) {
        f.ChooseTransparency(button);
        EXPECT_EQ(f.info.transparency, modes[button]);
        EXPECT_EQ(f.TransparencyButton(), button);
    }
    f.ChooseTransparency(4);  // no such button
    // The value is still the 4 that button 3 set in the last pass of the loop, so an unknown
    // button changes nothing.
    EXPECT_EQ(f.info.transparency, 4);
    for (int32_t other : {2, 5, -1}) {
        f.info.transparency = other;
        // A mode without a button gives -1, so a value such as 2 read from a map selects no button
        // rather than a wrong one.
        EXPECT_EQ(f.TransparencyButton(), -1) << other;
    }
    // Additive is stored as 3 with the other fields.
    f.ChooseTransparency(2);
    f.Store();
    EXPECT_EQ(map.layerInfo[0].transparency, 3);
}

}  // namespace
