/*
 * Builds old-format map files in memory, writes them to a temporary folder and checks what
 * Map::Load makes of them. The record structs hold raw field values, LegacyFile::Build turns them
 * into bytes, and LoadOk writes and loads the result, so a test only changes the fields it is
 * about. The later tests reuse the builder to make damaged files through false counts, short
 * grids, changed bytes and truncation. These must be refused without changing the target map,
 * except that random damage may also yield a map that is consistent in itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/map.h"
#include "unit/map_compare.h"
#include "unit/rle_coded.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One layer record as the file stores it, in signed and unsigned bytes and 16-bit sizes. The
// default 4 x 3 matches the 12 cells of LegacyFile's default grids, so a change to w or h usually
// needs new grids as well.
struct LayerRecord {
    int8_t multX = 1, divX = 1, multY = 1, divY = 1;
    uint16_t w = 4, h = 3;
    uint8_t transparency = 0;
};

// Tests fill this by position: description, script, chance, delay, adjacent, entityScript. Moving
// a field would silently change their meaning, as the numbers are all of one type.
struct ZoneRecord {
    std::string description;
    uint16_t script = 0, chance = 0, delay = 0, adjacent = 0, entityScript = 0;
};

// Positions are in tiles here, while the loaded map holds them times 16. The default speed code 4
// converts to 100.
struct EntityRecord {
    int32_t x = 0, y = 0;
    uint8_t extra = 0, sprite = 0, obstruction = 0, speed = 4, adjacent = 0, movement = 0, script = 0;
    uint16_t steps = 0, delay = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t activation = 0;
};

// A legacy map built byte by byte. The grids are coded from `tiles`,
// `obstruction` and `zoneBytes`; counts can be overridden to lie.
struct LegacyFile {
    std::string vsp = "old.vsp", music = "old.mod", render = "1e2";
    uint16_t hv1 = 0xFFFE, hv2 = 7;
    std::vector<LayerRecord> layers{LayerRecord{}};
    // One grid for each layer record. Build does not compare the number or length of the grids
    // with the records, which lets tests write files that contradict themselves.
    std::vector<std::vector<uint16_t>> tiles{std::vector<uint16_t>(12, 1)};
    Bytes obstruction = Bytes(12, 0);
    Bytes zoneBytes = Bytes(12, 0);
    std::vector<ZoneRecord> zones;
    std::vector<std::string> sprites;
    std::vector<EntityRecord> entities;
    // Start of each movement script within `scriptTexts`. No lengths are stored: a script ends
    // where the next one starts, and the last one at the end of the texts.
    std::vector<uint32_t> offsets;
    Bytes scriptTexts;
    // Coded grids written as given instead of coded from `obstruction` and
    // `zoneBytes` (empty: coded here).
    Bytes codedObstruction, codedZones;
    // Overrides (-1: the true count).
    int64_t layerCount = -1, zoneCount = -1, spriteCount = -1, entityCount = -1, scriptCount = -1, textBytes = -1;

    // Writes the parts in file order: header, layer records, tile grids, obstruction and zone
    // grids, zones, sprite names, entities, scripts. The false-size test computes a byte position
    // from this order, so a change to the header or layer record must be carried over to it.
    Bytes Build() const {
        ByteWriter b;
        b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x35).U8(0x00);
        b.U32(0xDEADBEEF);
        b.Field(vsp, 60);
        b.Field(music, 60);
        b.Field(render, 20);
        b.U16(hv1).U16(hv2).Zeros(51);
        // The count takes one byte, so the cast keeps only the low 8 bits: 256 layers would be
        // written as 0. The sprite, entity and script counts below behave the same way.
        b.U8(static_cast<uint8_t>(layerCount >= 0 ? layerCount : static_cast<int64_t>(layers.size())));
        for (const LayerRecord& r : layers) {
            b.U8(static_cast<uint8_t>(r.multX)).U8(static_cast<uint8_t>(r.divX));
            b.U8(static_cast<uint8_t>(r.multY)).U8(static_cast<uint8_t>(r.divY));
            b.U16(r.w).U16(r.h).U8(r.transparency).Zeros(3);
        }
        // Each grid is preceded by its coded size in bytes as 32 bits, not by its number of cells;
        // the cell count has to come from the layer records.
        for (const auto& t : tiles) {
            Bytes c = Coded16(t);
            b.U32(static_cast<uint32_t>(c.size())).Raw(c.data(), c.size());
        }
        // Obstruction comes before zones. Naming std::pair in the first element fixes the type
        // that the second braced element is converted to.
        for (const auto& [grid, given] : {std::pair{&obstruction, &codedObstruction}, {&zoneBytes, &codedZones}}) {
            Bytes c = given->empty() ? Coded8(*grid) : *given;
            b.U32(static_cast<uint32_t>(c.size())).Raw(c.data(), c.size());
        }
        // Unlike the other counts this one is a signed 32-bit number, so an override of 0xFFFFFFFF
        // is written as -1.
        b.I32(static_cast<int32_t>(zoneCount >= 0 ? zoneCount : static_cast<int64_t>(zones.size())));
        for (const ZoneRecord& z : zones) {
            b.Field(z.description, 40);
            b.U16(z.script).U16(z.chance).U16(z.delay).U16(z.adjacent).U16(z.entityScript);
        }
        b.U8(static_cast<uint8_t>(spriteCount >= 0 ? spriteCount : static_cast<int64_t>(sprites.size())));
        for (const std::string& s : sprites) b.Field(s, 60);
        b.U8(static_cast<uint8_t>(entityCount >= 0 ? entityCount : static_cast<int64_t>(entities.size())));
        for (const EntityRecord& e : entities) {
            size_t start = b.bytes.size();
            // The runs of zeros stand at positions whose content these tests do not set; they keep
            // the fields that are read at their right offsets.
            b.I32(e.x).I32(e.y).Zeros(4).U8(e.extra).Zeros(4).U8(e.sprite).Zeros(2);
            b.U8(e.obstruction).U8(e.speed).Zeros(11).U8(e.adjacent).U8(e.movement).U8(e.script);
            b.Zeros(2).U16(e.steps).U16(e.delay).Zeros(4).U16(e.x1).U16(e.y1).U16(e.x2).U16(e.y2);
            b.Zeros(6).I32(e.activation).Zeros(16);
            b.Field("not carried", 20);
            // The written pieces must add up to 100 bytes for each entity. A wrong padding length
            // is caught here instead of showing up as odd values in the records after it.
            EXPECT_EQ(b.bytes.size() - start, 100u);
        }
        b.U8(static_cast<uint8_t>(scriptCount >= 0 ? scriptCount : static_cast<int64_t>(offsets.size())));
        b.U32(static_cast<uint32_t>(textBytes >= 0 ? textBytes : static_cast<int64_t>(scriptTexts.size())));
        // The offsets follow both the script count and the size of the texts, and the texts come
        // last.
        for (uint32_t o : offsets) b.U32(o);
        b.Raw(scriptTexts.data(), scriptTexts.size());
        return b.bytes;
    }
};

Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

class LegacyMapTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("old.map");

    // Loads into `m`, which is passed by value: a test can hand in a map with content to see what
    // Load replaces, and its own copy stays as it was. The file at `path` is overwritten on each
    // call.
    Map LoadOk(const LegacyFile& file, Map m = Map()) {
        WriteBytes(path, file.Build());
        std::string why;
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
        // After a failed load the caller therefore still gets `m` and goes on with its checks.
        EXPECT_TRUE(m.Load(path.c_str(), &why)) << why;
        return m;
    }
};

TEST_F(LegacyMapTest, ConvertsHeaderLayersAndGrids) {
    LegacyFile f;
    f.vsp = std::string(60, 'v');  // fills its field: no terminator
    // The first record claims 9 x 9 and the last 4 x 3; the map takes its size from the last. The
    // divisors of 0 test the repair: 4/0 and 0/0 both become 0/1.
    f.layers = {LayerRecord{-2, 3, 4, 0, 9, 9, 2}, LayerRecord{0, 0, -128, 127, 4, 3, 255}};
    // Both grids decode to the size of the last record (4 x 3).
    f.tiles = {{0, 1, 2, 0xFEFF, 0xFF10, 0xFF10, 0xFFFF, 7, 7, 7, 7, 0x8000},
               std::vector<uint16_t>(12, 0xFFFF)};
    f.obstruction = {0, 1, 2, 0xFF, 1, 1, 1, 1, 1, 0, 0, 0};
    f.zoneBytes = {0, 1, 2, 3, 200, 255, 255, 255, 255, 255, 9, 9};
    Map m = LoadOk(f);

    EXPECT_EQ(std::string(m.VspName()), std::string(60, 'v'));
    EXPECT_STREQ(m.MusicName(), "old.mod");
    EXPECT_STREQ(m.RenderString(), "1e2");  // case kept
    EXPECT_EQ(m.headerValue1, 0xFFFE);     // zero-extended
    EXPECT_EQ(m.headerValue2, 7);
    EXPECT_EQ(m.width, 4);
    EXPECT_EQ(m.height, 3);
    EXPECT_EQ(m.LayerCount(), 2);
    ASSERT_EQ(m.layerInfo.size(), 2u);
    EXPECT_EQ(m.layerInfo[0].multX, -2);
    EXPECT_EQ(m.layerInfo[0].divX, 3);
    // A stored -128 must come through as -128 and not 128 in the checks below, as the multipliers
    // and divisors are signed bytes.
    EXPECT_EQ(m.layerInfo[0].multY, 0);  // divY 0: stored as 1 with multiplier 0
    EXPECT_EQ(m.layerInfo[0].divY, 1);
    EXPECT_EQ(m.layerInfo[0].transparency, 2);
    EXPECT_EQ(m.layerInfo[1].multX, 0);
    EXPECT_EQ(m.layerInfo[1].divX, 1);
    EXPECT_EQ(m.layerInfo[1].multY, -128);
    EXPECT_EQ(m.layerInfo[1].divY, 127);
    EXPECT_EQ(m.layerInfo[1].transparency, 255);
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.layers[0], (std::vector<uint32_t>{0, 1, 2, 0xFEFF, 0xFF10, 0xFF10, 0xFFFF, 7, 7, 7, 7, 0x8000}));
    // Cells of 0xFFFF stay 65535 when widened to 32 bits; sign extension would have made them
    // 0xFFFFFFFF.
    EXPECT_EQ(m.layers[1], std::vector<uint32_t>(12, 0xFFFF));
    EXPECT_EQ(m.obstruction, f.obstruction);  // values other than 1 kept
    // Cell (2, 0) holds 2, so a cell counts as obstructed for a value other than 1 too.
    EXPECT_TRUE(m.IsObstructed(2, 0));
    // Zone numbers are kept even though this file defines no zones: 200 and 255 stay in the grid
    // while ZoneCount is 0.
    EXPECT_EQ(m.zoneMap, std::vector<uint32_t>(f.zoneBytes.begin(), f.zoneBytes.end()));
    EXPECT_EQ(m.ZoneCount(), 0);
    EXPECT_EQ(m.EntityCount(), 0);
}

TEST_F(LegacyMapTest, ConvertsZones) {
    LegacyFile f;
    f.zones = {ZoneRecord{"first", 0, 50, 3, 0, 7}, ZoneRecord{std::string(40, 'd'), 12, 100, 65535, 9, 0},
               ZoneRecord{"Named Elsewhere", 65535, 0, 0, 1, 65535}};
    Map m = LoadOk(f);
    ASSERT_EQ(m.ZoneCount(), 3);
    // The file has no zone names, so they are made from the index, even where the description
    // reads like a name.
    EXPECT_STREQ(m.zones[0].name.text, "Zone0");
    EXPECT_STREQ(m.zones[0].description.text, "first");
    // For zones, script number 0 means no script and gives an empty text; another number n gives
    // "event" followed by n, so 7 becomes "event7".
    EXPECT_STREQ(m.zones[0].script.text, "");
    EXPECT_STREQ(m.zones[0].entityScript.text, "event7");
    EXPECT_EQ(m.zones[0].chance, 50);
    EXPECT_EQ(m.zones[0].delay, 3);
    EXPECT_EQ(m.zones[0].adjacentActivation, 0);
    EXPECT_STREQ(m.zones[1].name.text, "Zone1");
    EXPECT_EQ(std::string(m.zones[1].description.text), std::string(40, 'd'));
    EXPECT_STREQ(m.zones[1].script.text, "event12");
    EXPECT_STREQ(m.zones[1].entityScript.text, "");
    EXPECT_EQ(m.zones[1].delay, 65535);
    // The stored 9 becomes 1: the 16-bit value is reduced to a yes or no flag.
    EXPECT_EQ(m.zones[1].adjacentActivation, 1);
    EXPECT_STREQ(m.zones[2].name.text, "Zone2");
    EXPECT_STREQ(m.zones[2].script.text, "event65535");
    EXPECT_STREQ(m.zones[2].entityScript.text, "event65535");
}

TEST_F(LegacyMapTest, ConvertsEntitiesSpritesAndScripts) {
    LegacyFile f;
    f.sprites = {"hero.chr", std::string(60, 's'), "npc.chr"};
    EntityRecord a;
    a.x = 3;
    a.y = 5;
    a.extra = 200;
    a.sprite = 0;
    a.obstruction = 0;
    a.speed = 8;
    a.adjacent = 3;
    a.movement = 4;
    a.script = 1;
    a.steps = 65535;
    a.delay = 10;
    a.x1 = 1;
    a.y1 = 2;
    a.x2 = 3;
    a.y2 = 4;
    a.activation = 0;
    EntityRecord b;
    b.x = -2;
    b.y = 100;
    b.sprite = 1;
    b.obstruction = 9;
    b.speed = 0;
    b.script = 2;
    b.activation = 31;
    EntityRecord c;
    c.sprite = 4;  // past the 3 names
    c.speed = 9;
    c.script = 3;  // past the 3 scripts
    c.activation = -5;
    f.entities = {a, b, c};
    // Three scripts: "L1" (5 bytes with zero padding), "U2R3" and "D9".
    f.scriptTexts = TextBytes(std::string("L1\0\0\0U2R3D9\0", 12));
    // The 12 bytes split at these offsets into 0 to 5, 5 to 9 and 9 to 12. The string above needs
    // its explicit length, because without it the text would end at the first zero byte.
    f.offsets = {0, 5, 9};
    Map m = LoadOk(f);

    ASSERT_EQ(m.EntityCount(), 3);
    ASSERT_EQ(m.entities.size(), 3u);
    const Entity& e0 = m.entities[0];
    EXPECT_STREQ(e0.name.text, "Ent0");
    // Tiles become pixels at 16 each: 3 * 16 = 48 and 5 * 16 = 80. The second entity shows that
    // this also holds below zero, with -2 * 16 = -32.
    EXPECT_EQ(e0.x, 48);
    EXPECT_EQ(e0.y, 80);
    EXPECT_EQ(e0.extra, 200);
    EXPECT_STREQ(e0.sprite.text, "hero.chr");
    // The single obstruction byte sets three flags: 0 clears them all here, and the 9 of the
    // second entity sets each of them to 1.
    EXPECT_EQ(e0.obstructedByMap, 0);
    EXPECT_EQ(e0.obstructedByEntities, 0);
    EXPECT_EQ(e0.obstructsEntities, 0);
    // Speed is a code, not a value: code 8 gives 0, while the second entity's code 0 gives 100.
    EXPECT_EQ(e0.speed, 0);
    EXPECT_EQ(e0.adjacentActivation, 1);
    EXPECT_EQ(e0.movement, 4);
    // Script 1 covers bytes 5 to 9. It has no zero byte of its own at the end, so only the next
    // offset stops it from running on into "D9".
    EXPECT_STREQ(e0.movementScript.text, "U2R3");
    EXPECT_EQ(e0.steps, 65535);
    EXPECT_EQ(e0.delay, 10);
    EXPECT_EQ(e0.x1, 1);
    EXPECT_EQ(e0.y1, 2);
    EXPECT_EQ(e0.x2, 3);
    EXPECT_EQ(e0.y2, 4);
    // Activation 0 gives "event0" here, unlike a zone's script 0, which gives an empty text. Both
    // rules must stay separate.
    EXPECT_STREQ(e0.activationScript.text, "event0");
    // Fields the record does not hold keep the new-entity defaults.
    EXPECT_STREQ(e0.wanderZone.text, "");
    EXPECT_STREQ(e0.chaseTarget.text, "");
    EXPECT_EQ(e0.chaseDistance, 0);

    const Entity& e1 = m.entities[1];
    EXPECT_STREQ(e1.name.text, "Ent1");
    EXPECT_EQ(e1.x, -32);
    EXPECT_EQ(e1.y, 1600);
    EXPECT_EQ(std::string(e1.sprite.text), std::string(60, 's'));
    EXPECT_EQ(e1.obstructedByMap, 1);
    EXPECT_EQ(e1.obstructedByEntities, 1);
    EXPECT_EQ(e1.obstructsEntities, 1);
    EXPECT_EQ(e1.speed, 100);
    EXPECT_EQ(e1.adjacentActivation, 0);
    // The last script runs from 9 to the end of the texts, and its trailing zero byte is not part
    // of the result.
    EXPECT_STREQ(e1.movementScript.text, "D9");
    EXPECT_STREQ(e1.activationScript.text, "event31");

    const Entity& e2 = m.entities[2];
    EXPECT_STREQ(e2.name.text, "Ent2");
    // Sprite index 4 and script index 3 lie past their lists of three. The map still loads, and
    // the entity gets empty texts in their place.
    EXPECT_STREQ(e2.sprite.text, "");
    EXPECT_EQ(e2.speed, 100);
    EXPECT_STREQ(e2.movementScript.text, "");
    // The activation number is signed and is written out as it is, so -5 gives "event-5".
    EXPECT_STREQ(e2.activationScript.text, "event-5");

    // The script of number 0 is "L1": entity a uses 1, so check through a
    // fourth entity pointing at it.
    f.entities.push_back(EntityRecord{});
    Map again = LoadOk(f);
    EXPECT_STREQ(again.entities[3].movementScript.text, "L1");
}

// Our encoder stops byte runs at 254, but a run may be 255 long: other
// writers use that, and the reader's size check must allow for it.
TEST_F(LegacyMapTest, GridsInRunsOf255Load) {
    LegacyFile f;
    // 15 * 17 = 255 cells, so one run of the greatest length fills a whole grid.
    f.layers[0].w = 15;
    f.layers[0].h = 17;  // 255 cells
    f.tiles = {std::vector<uint16_t>(255, 3)};
    // A run is coded as 0xFF, its length and its value, so these three bytes stand for 255 cells
    // of 1. A size check that assumes runs of at most 254 would call the grid too short.
    f.codedObstruction = {0xFF, 0xFF, 0x01};
    f.codedZones = {0xFF, 0xFF, 0x02};
    Map m = LoadOk(f);
    ASSERT_EQ(m.width, 15);
    ASSERT_EQ(m.height, 17);
    EXPECT_EQ(m.obstruction, Bytes(255, 1));
    EXPECT_EQ(m.zoneMap, std::vector<uint32_t>(255, 2));
    // The last cell, at index 16 * 15 + 14 = 254, shows that the tile grid was filled to its end.
    EXPECT_EQ(m.GetTile(14, 16, 0), 3u);
}

TEST_F(LegacyMapTest, SpeedCodes) {
    LegacyFile f;
    for (int code = 0; code < 256; ++code) {
        EntityRecord e;
        e.speed = static_cast<uint8_t>(code);
        f.entities.push_back(e);
    }
    // Left to itself, the count of 256 would be written as 0. With 255 the reader meets the extra
    // record where the script count and text size belong; its first bytes are the zeros of x and
    // y, so they read as no scripts.
    f.entityCount = 255;  // the count is one byte: the last record is not read
    Map m = LoadOk(f);
    ASSERT_EQ(m.EntityCount(), 255);
    // Indexed by the speed code for 0 to 8. Codes from 9 on give 100, as codes 0 and 4 do.
    const int table[] = {100, 12, 25, 50, 100, 200, 400, 800, 0};
    for (int code = 0; code < 255; ++code)
        EXPECT_EQ(m.entities[static_cast<size_t>(code)].speed, code < 9 ? table[code] : 100) << "code " << code;
    EXPECT_STREQ(m.entities[254].name.text, "Ent254");
}

TEST_F(LegacyMapTest, HeaderFlagKeepsItsValue) {
    LegacyFile f;
    Map fresh;
    Map a = LoadOk(f, fresh);
    EXPECT_EQ(a.headerFlag, 0);
    Map flagged;
    flagged.headerFlag = 77;
    // The value set before loading survives, so Load must not reset headerFlag when it reads a
    // legacy file.
    Map b = LoadOk(f, flagged);
    EXPECT_EQ(b.headerFlag, 77);
}

TEST_F(LegacyMapTest, ReplacesEverythingOfThePreviousMap) {
    Map before;
    // The map to be replaced gets more layers, a named zone and two entities, so anything left
    // over would show in the counts or names below.
    before.AddLayer();
    before.AddLayer();
    before.SetZoneInfo(Zone{FixedString("old"), {}, {}, 0, 0, 0, {}}, 0);
    before.AddEntity(1, 1);
    before.AddEntity(2, 2);
    LegacyFile f;
    f.zones = {ZoneRecord{}};
    Map m = LoadOk(f, before);
    EXPECT_EQ(m.LayerCount(), 1);
    EXPECT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.ZoneCount(), 1);
    EXPECT_STREQ(m.zones[0].name.text, "Zone0");
    EXPECT_EQ(m.EntityCount(), 0);
    EXPECT_TRUE(m.entities.empty());
}

TEST_F(LegacyMapTest, ConvertedMapSavesAndLoadsBack) {
    LegacyFile f;
    // The layer's transparency of 1 is there on purpose: the saved format drops it, so it comes
    // back as 0 below, and ExpectSameMap is told to leave it out.
    f.layers = {LayerRecord{1, 2, 3, 4, 4, 3, 1}};
    f.tiles = {{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    // The 2 among the ones must survive saving too; a writer that reduced obstruction to 0 and 1
    // would fail the last check.
    f.obstruction = {1, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    f.zoneBytes = {0, 1, 1, 1, 0, 2, 2, 2, 0, 0, 0, 0};
    f.zones = {ZoneRecord{"a", 1, 2, 3, 4, 5}, ZoneRecord{"b", 0, 0, 0, 0, 0}, ZoneRecord{"c", 6, 0, 0, 0, 0}};
    f.sprites = {"x.chr"};
    EntityRecord e;
    e.x = 3;
    e.y = 5;
    e.script = 0;
    f.entities = {e};
    f.offsets = {0};
    f.scriptTexts = TextBytes("W5");
    Map legacy = LoadOk(f);
    std::string saved = dir.File("new.map");
    ASSERT_TRUE(legacy.Save(saved.c_str()));
    Map back;
    ASSERT_TRUE(back.Load(saved.c_str()));
    ExpectSameMap(back, legacy, /*transparency=*/false);
    EXPECT_EQ(back.entities[0].x, 48);
    EXPECT_EQ(back.entities[0].y, 80);
    EXPECT_EQ(back.layerInfo[0].transparency, 0);
    EXPECT_EQ(back.obstruction[2], 2);
}

TEST_F(LegacyMapTest, ImpossibleScriptTablesGiveEmptyScripts) {
    struct Case {
        const char* what;
        std::vector<uint32_t> offsets;
        std::string texts;
        std::vector<const char*> want;  // scripts 0, 1, ...
    };
    // Script i covers the bytes from its offset to the next one, or to the end for the last. With
    // offsets 0, 4, 2 in 6 bytes, the ranges are 0 to 4, 4 to 2 and 2 to 6: "AABB", nothing since
    // it ends before it starts, and "BBCC". A range that leaves the texts gives an empty script,
    // not a shortened one.
    const Case cases[] = {
        {"increasing", {0, 2, 4}, "AABBCC", {"AA", "BB", "CC"}},
        {"decreasing offset", {0, 4, 2}, "AABBCC", {"AABB", "", "BBCC"}},
        {"offset past the texts", {0, 100, 3}, "AABBCC", {"", "", "BCC"}},
        {"last offset past the texts", {0, 2, 9}, "AABBCC", {"AA", "", ""}},
        {"huge offsets", {0xFFFFFFFF, 0, 0xFFFFFFF0}, "AB", {"", "", ""}},
        {"first offset not zero", {1, 3}, "xAABB", {"AA", "BB"}},
        {"empty scripts", {0, 0, 0}, "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegacyFile f;
        f.offsets = c.offsets;
        f.scriptTexts = TextBytes(c.texts);
        // Entity i uses script i, so the scripts can be read back through the entities.
        for (size_t i = 0; i < c.want.size(); ++i) {
            EntityRecord e;
            e.script = static_cast<uint8_t>(i);
            f.entities.push_back(e);
        }
        Map m = LoadOk(f);
        ASSERT_EQ(m.entities.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_STREQ(m.entities[i].movementScript.text, c.want[i]) << i;
    }
}

TEST_F(LegacyMapTest, ManyMovementScripts) {
    // More than 127 scripts: read without overrunning anything.
    LegacyFile f;
    std::string texts;
    // 255 is the most the one-byte script count can hold. The texts follow each other without
    // separators, "S0S1S2" and so on, so a wrong end would pull in part of the next script.
    for (uint32_t i = 0; i < 255; ++i) {
        f.offsets.push_back(static_cast<uint32_t>(texts.size()));
        texts += 'S';
        texts += std::to_string(i);
    }
    f.scriptTexts = TextBytes(texts);
    EntityRecord e;
    // The last script has no following offset and must end with the texts.
    e.script = 254;
    f.entities = {e};
    Map m = LoadOk(f);
    EXPECT_STREQ(m.entities[0].movementScript.text, "S254");
}

// Adds the refusal checks to the legacy builder: a refused file must give a reason and leave the
// target map as it was.
class LegacyHostileTest : public LegacyMapTest {
protected:
    // Differs from a new map in size, tile, zone, entity and header flag, so that a load that
    // fails after replacing only some parts is noticed.
    static Map Distinct() {
        Map m;
        m.Resize(3, 3);
        m.SetTile(1, 1, 0, 5);
        m.SetZoneInfo(Zone{FixedString("keep"), {}, {}, 0, 0, 0, {}}, 0);
        m.AddEntity(7, 7);
        m.headerFlag = 4;
        return m;
    }
    void ExpectRefused(const Bytes& file, const std::string& what) {
        SCOPED_TRACE(what);
        // Built once and shared by the calls; ExpectLoadRefused loads into a copy of it, so one
        // case cannot affect the next.
        static const Map original = Distinct();
        ExpectLoadRefused(file, path, original);
    }
};

TEST_F(LegacyHostileTest, ImpossibleValuesAreRefused) {
    struct Case {
        const char* what;
        void (*change)(LegacyFile&);
    };
    // Each change starts from a fresh valid file. An override is used whenever it is not negative,
    // so 0xFFFFFFFF counts as one in the 64-bit field and turns into -1 only when the zone count
    // is written.
    const Case cases[] = {
        {"no layers", [](LegacyFile& f) { f.layerCount = 0; f.layers.clear(); f.tiles.clear(); }},
        {"zero width", [](LegacyFile& f) { f.layers[0].w = 0; }},
        {"zero height in the last record",
         [](LegacyFile& f) { f.layers.push_back(LayerRecord{1, 1, 1, 1, 4, 0, 0}); f.tiles.push_back(f.tiles[0]); }},
        {"huge map", [](LegacyFile& f) { f.layers[0].w = 65535; f.layers[0].h = 65535; }},
        {"layer count beyond the file", [](LegacyFile& f) { f.layerCount = 255; }},
        {"grid too short for the size", [](LegacyFile& f) { f.layers[0].w = 5; }},
        {"grid far too short for the size", [](LegacyFile& f) { f.layers[0].w = 4000; f.layers[0].h = 4000; }},
        {"obstruction too short", [](LegacyFile& f) { f.obstruction.resize(11); }},
        {"zones too short", [](LegacyFile& f) { f.zoneBytes.resize(3); }},
        {"negative zone count", [](LegacyFile& f) { f.zoneCount = 0xFFFFFFFF; }},
        {"huge zone count", [](LegacyFile& f) { f.zoneCount = 0x7FFFFFFF; }},
        {"one zone too many", [](LegacyFile& f) { f.zones.resize(2); f.zoneCount = 3; }},
        // 50 bytes of file each, but some 4 KB of memory.
        {"zones beyond the memory budget", [](LegacyFile& f) { f.zones.resize(Map::kMaxZones + 1); }},
        {"500000 zones", [](LegacyFile& f) { f.zones.resize(500000); }},
        {"sprite count beyond the file", [](LegacyFile& f) { f.spriteCount = 200; }},
        {"entity count beyond the file", [](LegacyFile& f) { f.entityCount = 255; }},
        {"script count beyond the file", [](LegacyFile& f) { f.scriptCount = 255; }},
        {"script texts beyond the file", [](LegacyFile& f) { f.textBytes = 0xFFFFFFFF; }},
    };
    for (const Case& c : cases) {
        LegacyFile f;
        c.change(f);
        ExpectRefused(f.Build(), c.what);
    }

    // A coded byte count larger than the file.
    LegacyFile f;
    Bytes file = f.Build();
    // Position of the first tile grid's coded size: the fixed header up to and including the layer
    // count takes 206 bytes, and the one layer record 12 more, which gives 218.
    size_t firstCount = 6 + 4 + 60 + 60 + 20 + 4 + 51 + 1 + 12;
    Bytes claim = file;
    // The highest byte of the little-endian size, so the file now claims more than 0x7F000000
    // bytes for one grid. Reserving memory for that before comparing it with the file would be
    // costly.
    claim[firstCount + 3] = 0x7F;
    ExpectRefused(claim, "coded size beyond the file");
}

// Random damage: refused with the map untouched, or a map whose grids and
// lists fit its sizes.
TEST_F(LegacyHostileTest, RandomDamageNeverBreaksTheReader) {
    LegacyFile f;
    f.zones = {ZoneRecord{"z", 1, 2, 3, 4, 5}};
    f.sprites = {"s.chr", "t.chr"};
    f.entities = {EntityRecord{}, EntityRecord{}};
    // The two entities use different scripts, so that damage to the offsets or texts can reach
    // both.
    f.entities[1].script = 1;
    f.offsets = {0, 2};
    f.scriptTexts = TextBytes("L1R2");
    Bytes full = f.Build();
    static const Map original = Distinct();
    // The fixed seed 7 makes the damaged copies the same on each run, so a failure can be
    // repeated.
    ExpectRandomDamageHandled(full, path, original, 7);
}

TEST_F(LegacyHostileTest, EveryTruncationIsRefused) {
    LegacyFile f;
    f.zones = {ZoneRecord{"z", 1, 2, 3, 4, 5}};
    f.sprites = {"s.chr"};
    f.entities = {EntityRecord{}};
    f.offsets = {0};
    f.scriptTexts = TextBytes("L1");
    Bytes full = f.Build();
    // The whole file must load first; otherwise the refusals below could come from a mistake in
    // the file rather than from the cut.
    LoadOk(f);
    // The lengths run from 0, an empty file, to one byte less than the whole.
    for (size_t n = 0; n < full.size(); ++n) {
        ExpectRefused(Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(n)), "cut at " + std::to_string(n));
        // Stops at the first failing length, since the ones after it would probably repeat the
        // same report.
        if (HasFailure()) break;
    }
}

}  // namespace
