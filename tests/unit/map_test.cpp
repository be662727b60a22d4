/*
 * Exercises Map as an editing model: grid reads and writes, layer settings, zone and entity
 * records, resizing and size limits. Each test builds its own Map, so no state passes between them
 * and they can run in any order. Many write through the accessors and then read the public vectors
 * directly, which ties the tests to the storage layout, row by row with index y * width + x. Most
 * of the checks sit at the edges, where a bad index, an oversized request or a full list must
 * leave the map as it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/map.h"

namespace {

// Dirties the header values, tiles, layers, zones, entities and strings first, so the checks after
// New prove a real reset and not just what the constructor left behind.
TEST(Map, NewMapDefaults) {
    Map m;
    m.headerValue1 = 7;
    m.headerFlag = 3;
    m.SetTile(5, 5, 0, 9);
    m.AddLayer();
    // The zone list is still empty, so index 0 is past its end; the name "z" is what makes this an
    // append.
    m.SetZoneInfo(Zone{FixedString("z"), {}, {}, 0, 0, 0, {}}, 0);
    m.AddEntity(1, 2);
    m.SetRenderString("21");
    m.SetMusicName("song.s3m");
    m.New();

    EXPECT_EQ(m.width, 100);
    EXPECT_EQ(m.height, 100);
    EXPECT_EQ(m.LayerCount(), 1);
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layerInfo.size(), 1u);
    EXPECT_EQ(m.layers[0].size(), 10000u);
    EXPECT_EQ(m.obstruction.size(), 10000u);
    EXPECT_EQ(m.zoneMap.size(), 10000u);
    // ASSERT stops at the first wrong cell, where EXPECT could report up to 10000 failures.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(m.layers[0][i], 0u);
        ASSERT_EQ(m.obstruction[i], 0);
        ASSERT_EQ(m.zoneMap[i], 0u);
    }
    const LayerInfo& l = m.layerInfo[0];
    EXPECT_EQ(l.multX, 1);
    EXPECT_EQ(l.divX, 1);
    EXPECT_EQ(l.multY, 1);
    EXPECT_EQ(l.divY, 1);
    EXPECT_EQ(l.transparency, 0);
    EXPECT_EQ(m.ZoneCount(), 0);
    EXPECT_EQ(m.EntityCount(), 0);
    EXPECT_TRUE(m.entities.empty());
    EXPECT_STREQ(m.VspName(), "untitled.vsp");
    EXPECT_STREQ(m.MusicName(), "");
    EXPECT_STREQ(m.RenderString(), "1ER");
    // Carried values survive New.
    EXPECT_EQ(m.headerValue1, 7);
    EXPECT_EQ(m.headerFlag, 3);
}

TEST(Map, FreshMapHasZeroHeaderValues) {
    Map m;
    EXPECT_EQ(m.headerValue1, 0);
    EXPECT_EQ(m.headerValue2, 0);
    EXPECT_EQ(m.headerFlag, 0);
}

// Reads and writes at the edges of the map and of the layer list.
TEST(Map, AccessorEdgeCases) {
    Map m;
    // Width and height differ so that swapped coordinates show up: (0, 3) is outside although 3
    // would be a valid x.
    m.Resize(4, 3);
    m.AddLayer();  // layers 0 and 1
    struct Cell {
        int x, y, layer;
        bool inside;  // (x, y) is on the map
        bool layerOk;
    };
    const Cell cells[] = {
        {0, 0, 0, true, true},     {3, 2, 0, true, true},      {3, 2, 1, true, true},
        {4, 0, 0, false, true},    {0, 3, 0, false, true},     {-1, 0, 0, false, true},
        {0, -1, 0, false, true},   {1, 1, 2, true, false},     {1, 1, -1, true, false},
        {INT_MIN, INT_MIN, 0, false, true}, {INT_MAX, 0, 0, false, true}, {0, INT_MAX, 1, false, true},
    };
    // Grows by one per row and is never 0, so a value left by an earlier row cannot pass for this
    // row's write, and a lost write cannot pass for a stored one.
    uint32_t next = 1;
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " layer " << c.layer);
        m.SetTile(c.x, c.y, c.layer, next);
        // Without a check on x, (4, 0) would land on index 4, which is cell (0, 1); the expected 0
        // and the later count both catch that.
        EXPECT_EQ(m.GetTile(c.x, c.y, c.layer), c.inside && c.layerOk ? next : 0u);
        EXPECT_EQ(m.GetLayer(c.layer) != nullptr, c.layerOk);

        m.SetZone(c.x, c.y, next);
        EXPECT_EQ(m.GetZone(c.x, c.y), c.inside ? next : 0u);

        m.SetObstruction(c.x, c.y, 1);
        EXPECT_TRUE(m.IsObstructed(c.x, c.y));  // outside counts as obstructed
        m.SetObstruction(c.x, c.y, 0);
        EXPECT_EQ(m.IsObstructed(c.x, c.y), !c.inside);
        ++next;
    }
    // Out-of-range writes landed nowhere: only the three inside cells changed.
    int touched = 0;
    for (int layer = 0; layer < 2; ++layer)
        for (uint32_t t : m.layers[layer]) touched += t != 0;
    // The three cells are (0, 0) and (3, 2) on layer 0 and (3, 2) on layer 1, holding 1, 2 and 3.
    EXPECT_EQ(touched, 3);
    EXPECT_EQ(m.GetLayer(0)[2 * 4 + 3], 2u);  // row by row: (3, 2) at 2 * width + 3
}

TEST(Map, ObstructionStoresOnlyExactOne) {
    Map m;
    m.SetObstruction(1, 1, 1);
    // Cell (1, 1) of the default 100-wide map is index 1 * 100 + 1 = 101.
    EXPECT_EQ(m.obstruction[101], 1);
    m.SetObstruction(1, 1, 2);
    EXPECT_EQ(m.obstruction[101], 0);
    EXPECT_FALSE(m.IsObstructed(1, 1));
    // A stored value other than 1 (from an old file) still counts.
    m.obstruction[101] = 5;
    EXPECT_TRUE(m.IsObstructed(1, 1));
}

TEST(Map, LayerInfoAccess) {
    Map m;
    // A zero divisor turns the whole ratio into 0/1: the multipliers 5 and 7 are dropped too, so a
    // stored layer never divides by zero. Transparency is kept.
    LayerInfo in{5, 0, 7, 0, 3};
    m.SetLayerInfo(in, 0);
    // Filled with 9s so that a field GetLayerInfo failed to write would show.
    LayerInfo out{9, 9, 9, 9, 9};
    m.GetLayerInfo(out, 0);
    EXPECT_EQ(out.multX, 0);
    EXPECT_EQ(out.divX, 1);
    EXPECT_EQ(out.multY, 0);
    EXPECT_EQ(out.divY, 1);
    EXPECT_EQ(out.transparency, 3);

    // With nonzero divisors the values are stored unchanged, a negative multiplier included.
    m.SetLayerInfo(LayerInfo{2, 3, -4, 5, 2}, 0);
    m.GetLayerInfo(out, 0);
    EXPECT_EQ(out.multX, 2);
    EXPECT_EQ(out.divX, 3);
    EXPECT_EQ(out.multY, -4);
    EXPECT_EQ(out.divY, 5);
    EXPECT_EQ(out.transparency, 2);

    // Out of range: out untouched, nothing stored.
    LayerInfo untouched{9, 9, 9, 9, 9};
    m.GetLayerInfo(untouched, 1);
    m.GetLayerInfo(untouched, -1);
    EXPECT_EQ(untouched.multX, 9);
    EXPECT_EQ(untouched.transparency, 9);
    m.SetLayerInfo(LayerInfo{}, 1);
    EXPECT_EQ(m.layerInfo.size(), 1u);
}

TEST(Map, Strings) {
    Map m;
    m.SetRenderString("12e, abc-z");
    EXPECT_STREQ(m.RenderString(), "12E, ABC-Z");
    m.SetVspName("Tiles.vsp");
    EXPECT_STREQ(m.VspName(), "Tiles.vsp");
    m.SetMusicName("x.mod");
    EXPECT_STREQ(m.MusicName(), "x.mod");
    // Too long a name is cut to its first 1023 characters, not refused.
    std::string longName(2000, 'n');
    m.SetVspName(longName.c_str());
    EXPECT_EQ(std::string(m.VspName()), longName.substr(0, 1023));
}

Zone NamedZone(const char* name) {
    Zone z;
    z.name = name;
    return z;
}

TEST(Map, ZoneRecords) {
    Map m;
    const char* names[] = {"z0", "z1", "z2"};
    // Each index equals the current count, so each call appends.
    for (int i = 0; i < 3; ++i) m.SetZoneInfo(NamedZone(names[i]), i);
    EXPECT_EQ(m.ZoneCount(), 3);

    // Past the end with a text: appended as zone 3, whatever index was given.
    Zone z = NamedZone("");
    // One nonempty text is enough to append, and here it is not the name. Index 7 with three zones
    // leaves no gap: the record becomes number 3.
    z.entityScript = "go";
    z.chance = 40;
    m.SetZoneInfo(z, 7);
    ASSERT_EQ(m.ZoneCount(), 4);
    EXPECT_STREQ(m.zones[3].entityScript.text, "go");
    EXPECT_EQ(m.zones[3].chance, 40);

    // All four texts empty: nothing, even with numbers set.
    Zone blank;
    blank.chance = 5;
    m.SetZoneInfo(blank, 9);
    m.SetZoneInfo(blank, -1);
    EXPECT_EQ(m.ZoneCount(), 4);

    // In range replaces.
    m.SetZoneInfo(blank, 1);
    EXPECT_STREQ(m.zones[1].name.text, "");
    EXPECT_EQ(m.zones[1].chance, 5);

    Zone out = NamedZone("stale");
    out.delay = 8;
    m.GetZoneInfo(out, 0);
    EXPECT_STREQ(out.name.text, "z0");
    // Unlike GetLayerInfo and GetEntity, which leave the output alone on a bad index, GetZoneInfo
    // resets it. Index 4 is the first one past the end.
    for (int bad : {4, 100, -1}) {
        out = NamedZone("stale");
        out.delay = 8;
        out.adjacentActivation = 1;
        m.GetZoneInfo(out, bad);
        EXPECT_STREQ(out.name.text, "");
        EXPECT_EQ(out.delay, 0);
        EXPECT_EQ(out.adjacentActivation, 0);
    }
}

TEST(Map, EntityDefaults) {
    Entity e;
    EXPECT_STREQ(e.name.text, "");
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.extra, 0);
    EXPECT_EQ(e.speed, 100);
    EXPECT_EQ(e.obstructedByMap, 1);
    EXPECT_EQ(e.obstructedByEntities, 1);
    EXPECT_EQ(e.obstructsEntities, 1);
    EXPECT_EQ(e.adjacentActivation, 0);
    EXPECT_EQ(e.movement, 0);
    EXPECT_EQ(e.steps, 0);
    EXPECT_EQ(e.delay, 0);
    // The OR is 0 only if all four coordinates are 0.
    EXPECT_EQ(e.x1 | e.y1 | e.x2 | e.y2, 0);
    EXPECT_EQ(e.chaseDistance, 0);
    EXPECT_STREQ(e.sprite.text, "");
    EXPECT_STREQ(e.wanderZone.text, "");
}

TEST(Map, EntityList) {
    Map m;
    EXPECT_EQ(m.AddEntity(10, 20), 0);
    EXPECT_EQ(m.AddEntity(30, 40), 1);
    EXPECT_EQ(m.AddEntity(50, 60), 2);
    EXPECT_EQ(m.EntityCount(), 3);
    Entity e;
    m.GetEntity(e, 1);
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.speed, 100);
    e.name = "guard";
    // GetEntity filled a separate copy, so the new name reaches the map only through this call.
    m.SetEntity(e, 1);

    // Out of range: no copy either way.
    Entity probe;
    probe.name = "probe";
    m.GetEntity(probe, 3);
    m.GetEntity(probe, -1);
    EXPECT_STREQ(probe.name.text, "probe");
    m.SetEntity(probe, 3);
    m.SetEntity(probe, -1);
    EXPECT_EQ(m.EntityCount(), 3);

    // Deleting moves later entities down one: "guard" goes from 1 to 0. Any index held across a
    // delete may then mean another entity.
    m.DeleteEntity(0);
    ASSERT_EQ(m.EntityCount(), 2);
    ASSERT_EQ(m.entities.size(), 2u);
    EXPECT_STREQ(m.entities[0].name.text, "guard");
    EXPECT_EQ(m.entities[1].x, 50);
    // Index 2 was valid before the delete; now it equals the count and is ignored.
    m.DeleteEntity(2);
    m.DeleteEntity(-1);
    EXPECT_EQ(m.EntityCount(), 2);
}

// The loaders refuse more records than this; the editor never makes more,
// so every map it saves loads again.
TEST(Map, RecordCountsStopAtTheLoadersLimits) {
    Map m;
    Zone named;
    named.name = "z";
    // Index -1 is out of range, so a zone with a name is appended each time.
    for (int i = 0; i < Map::kMaxZones; ++i) m.SetZoneInfo(named, -1);
    ASSERT_EQ(m.ZoneCount(), Map::kMaxZones);
    m.SetZoneInfo(named, -1);
    EXPECT_EQ(m.ZoneCount(), Map::kMaxZones);
    named.name = "still editable";
    m.SetZoneInfo(named, 5);
    EXPECT_STREQ(m.zones[5].name.text, "still editable");

    for (int i = 0; i < Map::kMaxEntities; ++i) ASSERT_EQ(m.AddEntity(i, 0), i);
    // A full list is reported as -1, so callers must check the result before using it as an index.
    EXPECT_EQ(m.AddEntity(1, 1), -1);
    EXPECT_EQ(m.EntityCount(), Map::kMaxEntities);
    m.DeleteEntity(0);
    EXPECT_EQ(m.AddEntity(1, 1), Map::kMaxEntities - 1);
}

TEST(Map, EntityAtUsesSeventeenPixelBoxes) {
    Map m;
    m.AddEntity(32, 48);
    m.AddEntity(40, 48);  // overlaps the first
    EXPECT_EQ(m.EntityAt(32, 48), 0);
    EXPECT_EQ(m.EntityAt(48, 64), 0);  // x + 16, y + 16 still inside
    EXPECT_EQ(m.EntityAt(44, 50), 0);  // earlier entity wins
    EXPECT_EQ(m.EntityAt(49, 48), 1);  // x + 17 misses the first
    EXPECT_EQ(m.EntityAt(31, 48), -1);
    // The box covers y from 48 to 64, so 65 misses by one.
    EXPECT_EQ(m.EntityAt(32, 65), -1);
    // Near the 32-bit limit the box arithmetic does not wrap.
    m.AddEntity(INT_MAX - 4, INT_MAX - 4);
    EXPECT_EQ(m.EntityAt(INT_MAX, INT_MAX), 2);
    EXPECT_EQ(m.EntityAt(INT_MIN, INT_MIN), -1);
}

TEST(Map, ResizeKeepsOverlap) {
    Map m;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Unique for each cell and never 0, so a misplaced cell and a cleared one can be told
            // apart.
            uint32_t v = static_cast<uint32_t>(y * 100 + x + 1);
            m.SetTile(x, y, 0, v);
            m.SetZone(x, y, v);
            m.SetObstruction(x, y, (x + y) % 2 ? 1 : 0);
        }
    m.AddEntity(1500, 1500);
    // 50 x 200 has the same 10000 cells as 100 x 100, so the vector sizes prove nothing; the
    // contents must move. Cell (0, 1), for example, goes from index 100 to index 50.
    ASSERT_TRUE(m.Resize(50, 200));
    EXPECT_EQ(m.width, 50);
    EXPECT_EQ(m.height, 200);
    ASSERT_EQ(m.layers[0].size(), 10000u);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 50; ++x) {
            uint32_t want = y < 100 ? static_cast<uint32_t>(y * 100 + x + 1) : 0;
            ASSERT_EQ(m.GetTile(x, y, 0), want) << x << "," << y;
            ASSERT_EQ(m.GetZone(x, y), want);
            ASSERT_EQ(m.IsObstructed(x, y), y < 100 && (x + y) % 2 == 1);
        }
    // Growing back does not restore the lost columns.
    ASSERT_TRUE(m.Resize(100, 100));
    EXPECT_EQ(m.GetTile(49, 10, 0), 10u * 100 + 50);
    EXPECT_EQ(m.GetTile(50, 10, 0), 0u);
    EXPECT_EQ(m.GetZone(99, 99), 0u);
    EXPECT_EQ(m.EntityCount(), 1);  // entities are not touched
}

TEST(Map, ResizeRefusesImpossibleSizes) {
    Map m;
    // A marker that shows whether a refused resize disturbed the contents.
    m.SetTile(3, 3, 0, 7);
    // Sizes below 1, and sizes whose grids would overflow or exceed the limits.
    const int32_t bad[][2] = {{0, 10},          {10, 0},         {-5, 10},     {10, -1},
                              {INT_MAX, INT_MAX}, {65536, 65536}, {INT_MIN, 2}, {1 << 24, 2}};
    // 65536 x 65536 is 2^32, which a 32-bit product would wrap to 0, making it look small.
    for (const auto& s : bad) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        EXPECT_FALSE(m.Resize(s[0], s[1]));
        EXPECT_EQ(m.width, 100);
        EXPECT_EQ(m.height, 100);
        EXPECT_EQ(m.layers[0].size(), 10000u);
        EXPECT_EQ(m.GetTile(3, 3, 0), 7u);
    }
    EXPECT_TRUE(m.Resize(1, 1));
    EXPECT_EQ(m.GetTile(0, 0, 0), 0u);
    EXPECT_EQ(m.obstruction.size(), 1u);
}

TEST(Map, AddLayer) {
    Map m;
    m.Resize(7, 5);
    m.SetRenderString("1");
    EXPECT_TRUE(m.AddLayer());
    EXPECT_EQ(m.LayerCount(), 2);
    ASSERT_EQ(m.layers.size(), 2u);
    // The new layer takes the current size, 7 * 5 = 35 cells, all zero.
    EXPECT_EQ(m.layers[1], std::vector<uint32_t>(35, 0));
    EXPECT_EQ(m.layerInfo[1].divY, 1);
    EXPECT_STREQ(m.RenderString(), "1");

}

TEST(Map, SizeLimits) {
    struct Case {
        int64_t w, h, layers;
        bool ok;
    };
    // The pairs bracket two limits: a grid may have up to 2^24 cells (4096 x 4096), and all layers
    // together up to 2^26. At 100 x 100, 6710 layers make 67100000 cells, just under 67108864, and
    // 6711 go over. The INT64_MAX row requires the check itself not to overflow.
    const Case cases[] = {
        {1, 1, 1, true},           {4096, 4096, 4, true},      {4096, 4096, 5, false},
        {4097, 4096, 1, false},    {1 << 24, 1, 1, true},      {(1 << 24) + 1, 1, 1, false},
        {0, 5, 1, false},          {5, 5, 0, false},           {-1, -1, 1, false},
        {INT64_MAX, INT64_MAX, 1, false}, {100, 100, 6710, true}, {100, 100, 6711, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Map::SizeAllowed(c.w, c.h, c.layers), c.ok) << c.w << " x " << c.h << " x " << c.layers;
}

TEST(Map, ClearLeavesAccessorsSafe) {
    Map m;
    m.Clear();
    EXPECT_EQ(m.LayerCount(), 0);
    EXPECT_TRUE(m.layers.empty());
    EXPECT_EQ(m.GetLayer(0), nullptr);
    EXPECT_EQ(m.GetTile(1, 1, 0), 0u);
    EXPECT_TRUE(m.IsObstructed(1, 1));
    EXPECT_EQ(m.GetZone(1, 1), 0u);
    // With no grids to write to, these two calls must do nothing.
    m.SetZone(1, 1, 3);
    m.SetObstruction(1, 1, 1);
    m.New();
    EXPECT_EQ(m.GetZone(1, 1), 0u);
}

}  // namespace
