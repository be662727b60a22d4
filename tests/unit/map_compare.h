#pragma once
// Field-by-field comparison of two maps for the map tests.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/map.h"
#include "unit/test_util.h"

inline void ExpectSameZone(const Zone& a, const Zone& b) {
    EXPECT_TRUE(a == b) << "zones \"" << a.name.text << "\" and \"" << b.name.text << "\" differ";
}

inline void ExpectSameEntity(const Entity& a, const Entity& b) {
    EXPECT_TRUE(a == b) << "entities \"" << a.name.text << "\" and \"" << b.name.text << "\" differ";
}

// Every field, except layer transparency when `transparency` is false (the
// current format does not store it).
inline void ExpectSameMap(const Map& a, const Map& b, bool transparency = true) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.LayerCount(), b.LayerCount());
    ASSERT_EQ(a.layerInfo.size(), b.layerInfo.size());
    for (size_t i = 0; i < a.layerInfo.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "layer " << i);
        EXPECT_EQ(a.layerInfo[i].multX, b.layerInfo[i].multX);
        EXPECT_EQ(a.layerInfo[i].divX, b.layerInfo[i].divX);
        EXPECT_EQ(a.layerInfo[i].multY, b.layerInfo[i].multY);
        EXPECT_EQ(a.layerInfo[i].divY, b.layerInfo[i].divY);
        if (transparency) {
            EXPECT_EQ(a.layerInfo[i].transparency, b.layerInfo[i].transparency);
        }
    }
    EXPECT_TRUE(a.layers == b.layers) << "tile grids differ";
    EXPECT_TRUE(a.obstruction == b.obstruction) << "obstruction grids differ";
    EXPECT_TRUE(a.zoneMap == b.zoneMap) << "zone grids differ";
    EXPECT_STREQ(a.vspName.text, b.vspName.text);
    EXPECT_STREQ(a.musicName.text, b.musicName.text);
    EXPECT_STREQ(a.renderString.text, b.renderString.text);
    EXPECT_EQ(a.headerValue1, b.headerValue1);
    EXPECT_EQ(a.headerValue2, b.headerValue2);
    EXPECT_EQ(a.headerFlag, b.headerFlag);
    ASSERT_EQ(a.zones.size(), b.zones.size());
    for (size_t i = 0; i < a.zones.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "zone " << i);
        ExpectSameZone(a.zones[i], b.zones[i]);
    }
    EXPECT_EQ(a.EntityCount(), b.EntityCount());
    ASSERT_EQ(a.entities.size(), b.entities.size());
    for (size_t i = 0; i < a.entities.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entity " << i);
        ExpectSameEntity(a.entities[i], b.entities[i]);
    }
}

// Loads `rounds` copies of a valid map file with a few random bytes changed
// each: every copy is either refused with the map left as it was, or loads
// into a map whose grids and lists fit its sizes.
inline void ExpectRandomDamageHandled(const std::vector<uint8_t>& full, const std::string& path, const Map& original,
                                      unsigned seed, int rounds = 600) {
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        std::vector<uint8_t> file = full;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) file[rng() % file.size()] = static_cast<uint8_t>(rng());
        WriteBytes(path, file);
        Map m = original;
        if (!m.Load(path.c_str())) {
            ExpectSameMap(m, original);
        } else {
            size_t cells = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
            ASSERT_GE(m.LayerCount(), 1);
            ASSERT_EQ(m.layerInfo.size(), m.layers.size());
            for (const auto& grid : m.layers) ASSERT_EQ(grid.size(), cells);
            ASSERT_EQ(m.obstruction.size(), cells);
            ASSERT_EQ(m.zoneMap.size(), cells);
            for (const LayerInfo& l : m.layerInfo) ASSERT_TRUE(l.divX != 0 && l.divY != 0);
        }
        if (testing::Test::HasFailure()) return;
    }
}

// Writes `file` to `path` and expects Load to refuse it with a reason,
// leaving `original` as it was.
inline void ExpectLoadRefused(const std::vector<uint8_t>& file, const std::string& path, const Map& original) {
    WriteBytes(path, file);
    Map m = original;
    std::string why;
    EXPECT_FALSE(m.Load(path.c_str(), &why));
    EXPECT_FALSE(why.empty());
    ExpectSameMap(m, original);
}
