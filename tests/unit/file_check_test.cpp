/*
 * Builds small maps, tilesets, sprite sets and PNGs in a temporary folder, damages each at a known
 * place and compares what CheckFile reports with that place. MapFile notes the offset of each part
 * while it writes, so a test has to call Build before it reads an offset. The fixture puts a
 * five-tile tileset beside the maps, which lets tile indices be checked against a known limit.
 * Problems make a result unclean, warnings do not, and most tests expect an exact number of
 * findings so that one damage cannot set off others unnoticed.
 */
#include "app/file_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A current-format map of 4 x 3 built field by field, remembering where
// each part starts so that a case can damage it and expect that offset.
struct MapFile {
    // Build stores these numbers as they stand and never derives the grids from them. A case that
    // sets width to 0 or layerCount to 100000 therefore damages the header alone.
    int32_t width = 4, height = 3, layerCount = 1;
    // One 4-byte index for each of the 4 x 3 cells. Index 2 lies within the tileset's valid range
    // of 0 to 4.
    std::vector<uint32_t> tiles = std::vector<uint32_t>(12, 2);
    Bytes obstruction = Bytes(12, 0);
    // Row by row, so cell x, y is element y * 4 + x: zone 1 covers elements 1 and 2, zone 2
    // elements 5 and 6. Record 0 needs no mention to count as used, since the undamaged map gives
    // no warning.
    std::vector<uint32_t> zones = {0, 1, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0};
    int zoneRecords = 3;
    // Pixel positions. With 16-pixel tiles the map is 64 x 48 pixels, so 48, 32 is the corner of
    // the last tile and still inside.
    std::vector<std::pair<int32_t, int32_t>> entities = {{16, 16}, {48, 32}};
    // Replace a block's bytes (raw, before compression) or its whole coded form.
    std::function<void(ByteWriter&)> obstructionBlock;
    // When set, these two hooks write the block themselves, length included. The offset is noted
    // before the hook runs and stays right whatever it writes.
    std::function<void(ByteWriter&)> zoneBlock;
    // Negative means the true number of records is stored. Zero or more replaces the stored count
    // only, not the records written.
    int32_t zoneCountOverride = -1;

    // All zero until Build has run. secondEntityAt stays zero if there are fewer than two
    // entities.
    size_t sizeAt = 0, layerCountAt = 0, tileBlockAt = 0, obstructionAt = 0, zoneGridAt = 0, zoneCountAt = 0,
           entityCountAt = 0, secondEntityAt = 0, end = 0;

    Bytes Build() {
        ByteWriter b;
        // The signature: "MAP", 0xF9, the version digit '6' and a zero byte.
        b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x36).U8(0x00);
        // The first string is the tileset's name and must match the file that SetUp saves, or the
        // tile indices cannot be checked.
        b.Str("tiles.vsp").Str("").Str("1E");
        sizeAt = b.bytes.size();
        b.I32(width).I32(height).I32(0).I32(0).U8(0);
        layerCountAt = b.bytes.size();
        b.I32(layerCount);
        // One layer record is written whatever layerCount says, so an oversized count has to be
        // caught from the number itself.
        for (int i = 0; i < 1; ++i) b.I32(1).I32(1).I32(1).I32(1);
        tileBlockAt = b.bytes.size();
        // Block takes its length in bytes: 12 indices of 4 bytes give 48.
        b.Block(tiles.data(), tiles.size() * 4);
        obstructionAt = b.bytes.size();
        if (obstructionBlock) obstructionBlock(b);
        else b.Block(obstruction);
        zoneGridAt = b.bytes.size();
        if (zoneBlock) zoneBlock(b);
        else b.Block(zones.data(), zones.size() * 4);
        zoneCountAt = b.bytes.size();
        b.I32(zoneCountOverride >= 0 ? zoneCountOverride : zoneRecords);
        // The numbered names let a test see which record a message quotes.
        for (int z = 0; z < zoneRecords; ++z) b.Str("zone" + std::to_string(z)).Str("").Str("").Str("").I32(0).I32(0).U8(0);
        entityCountAt = b.bytes.size();
        b.I32(static_cast<int32_t>(entities.size()));
        for (size_t i = 0; i < entities.size(); ++i) {
            // Only the second entity needs its own offset; the first starts right after the 4-byte
            // count, at entityCountAt + 4.
            if (i == 1) secondEntityAt = b.bytes.size();
            b.Str("ent").I32(entities[i].first).I32(entities[i].second).I32(0).I32(100).U8(1).U8(1).U8(1);
            // The record ends in a 4-byte number. Cutting 2 bytes off the file splits that number,
            // and the finding points to its start, end - 4.
            b.Str("").U8(0).Str("").I32(0).Str("").I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).Str("").Str("").I32(0);
        }
        end = b.bytes.size();
        return b.bytes;
    }
};

class FileCheckTest : public testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        // The tileset the maps name: 5 tiles of 16 x 16.
        Vsp vsp;
        // Create decides how many tiles there are at first. Deleting from the end leaves 0 to 4 as
        // the valid indices.
        vsp.Create(16, 16);
        while (vsp.TileCount() > 5) vsp.DeleteTile(vsp.TileCount() - 1);
        // A fatal failure in SetUp keeps the test body from running, so no map is checked without
        // its tileset.
        ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));
    }

    // Writes into the fixture's folder, where tiles.vsp lies beside the map. A second call with
    // the same name replaces the first file.
    CheckResult Check(const std::string& name, const Bytes& bytes) {
        WriteBytes(dir.File(name), bytes);
        return CheckFile(dir.File(name));
    }
};

// Lists all findings for failure messages, since a wrong count alone would not show what was
// found.
std::string Describe(const CheckResult& r) {
    std::string s = "kind '" + r.kind + "'";
    for (const CheckFinding& f : r.problems) s += "\n  problem @" + std::to_string(f.offset) + ": " + f.message;
    for (const CheckFinding& f : r.warnings) s += "\n  warning @" + std::to_string(f.offset) + ": " + f.message;
    return s;
}

// The baseline for the damage table: if the untouched MapFile gave a finding, a single problem
// there would prove nothing.
TEST_F(FileCheckTest, SoundMapIsClean) {
    MapFile m;
    CheckResult r = Check("good.map", m.Build());
    EXPECT_TRUE(r.Clean()) << Describe(r);
    EXPECT_TRUE(r.warnings.empty()) << Describe(r);
    EXPECT_EQ(r.kind, "map");
}

// Both functions work on the same MapFile. make has to run first, because its call to Build fills
// in the offsets that offset returns.
struct MapCase {
    const char* name;
    std::function<Bytes(MapFile&)> make;             // builds the damaged file
    std::function<size_t(const MapFile&)> offset;    // where the problem lies
    std::string words;                               // part of the message
};

// One file per kind of problem; each must give exactly that one problem.
TEST_F(FileCheckTest, EachDamageOfAMapIsNamedAtItsOffset) {
    // The places in the messages follow from the grid's width of 4. Tile element 6 is 1 * 4 + 2,
    // hence "2, 1"; zone element 11 is 2 * 4 + 3, hence "3, 2". An entity at x = 64 is the first
    // pixel past the right edge.
    const MapCase cases[] = {
        {"ends early in the last entity",
         [](MapFile& m) { Bytes b = m.Build(); b.resize(m.end - 2); return b; },
         [](const MapFile& m) { return m.end - 4; }, "the file ends early"},
        {"bytes after the end",
         [](MapFile& m) { Bytes b = m.Build(); b.insert(b.end(), 7, 0xEE); return b; },
         [](const MapFile& m) { return m.end; }, "7 bytes after the end"},
        {"layer count larger than the file",
         [](MapFile& m) { m.layerCount = 100000; return m.Build(); },
         [](const MapFile& m) { return m.layerCountAt; }, "layer count 100000 is larger than the file"},
        {"impossible size",
         [](MapFile& m) { m.width = 0; return m.Build(); },
         [](const MapFile& m) { return m.sizeAt; }, "impossible map size 0 x 3"},
        {"block that does not inflate",
         [](MapFile& m) {
             // The length 6 is true, so the reader can find the next part; only the six bytes are
             // no zlib stream. A wrong length would shift everything after it and give more than
             // one problem.
             m.obstructionBlock = [](ByteWriter& b) { b.U32(6).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6); };
             return m.Build();
         },
         [](const MapFile& m) { return m.obstructionAt; }, "does not inflate"},
        {"block with too few bytes",
         [](MapFile& m) {
             // A sound stream that unpacks to 11 bytes, one fewer than the 4 x 3 cells need.
             m.obstructionBlock = [](ByteWriter& b) { b.Block(Bytes(11, 0)); };
             return m.Build();
         },
         [](const MapFile& m) { return m.obstructionAt; }, "holds 11 bytes instead of 12"},
        {"block with too many bytes",
         [](MapFile& m) {
             // The message for a block that is too long says "more than 12" and not 20, so the
             // expected words must not name the full size.
             m.obstructionBlock = [](ByteWriter& b) { b.Block(Bytes(20, 0)); };
             return m.Build();
         },
         [](const MapFile& m) { return m.obstructionAt; }, "holds more than 12 bytes instead of 12"},
        {"zone count larger than the file",
         [](MapFile& m) { m.zoneCountOverride = 5000; return m.Build(); },
         [](const MapFile& m) { return m.zoneCountAt; }, "zone count 5000 is larger than the file"},
        {"tile index beyond the tileset",
         [](MapFile& m) { m.tiles[6] = 5; m.tiles[9] = 70; return m.Build(); },
         [](const MapFile& m) { return m.tileBlockAt; }, "layer 1 holds 2 tile indices beyond the 5 tiles of \"tiles.vsp\" (the first, 5, at 2, 1)"},
        {"zone number without a record",
         [](MapFile& m) { m.zones[11] = 3; return m.Build(); },
         [](const MapFile& m) { return m.zoneGridAt; }, "zone 3, at 3, 2"},
        {"entity outside the map",
         [](MapFile& m) { m.entities[1] = {64, 0}; return m.Build(); },
         [](const MapFile& m) { return m.secondEntityAt; }, "entity 1 (\"ent\") at pixel 64, 0 is outside the map (64 x 48 pixels)"},
        {"entity at a negative position",
         [](MapFile& m) { m.entities[1] = {0, -1}; return m.Build(); },
         [](const MapFile& m) { return m.secondEntityAt; }, "outside the map"},
        // Counts the file can hold but the editor refuses to load.
        {"more zone records than a map may hold",
         [](MapFile& m) { m.zoneRecords = 20000; return m.Build(); },
         [](const MapFile& m) { return m.zoneCountAt; }, "zone count 20000 is too large"},
        {"more entities than a map may hold",
         [](MapFile& m) {
             // Every record is really in the file and at a valid position, which leaves the limit
             // itself as the only thing to complain about.
             m.entities.assign(static_cast<size_t>(Map::kMaxEntities) + 1, {16, 16});
             return m.Build();
         },
         [](const MapFile& m) { return m.entityCountAt; },
         "entity count " + std::to_string(Map::kMaxEntities + 1) + " is too large"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new MapFile for each case, or the hooks and changed fields of one case would carry
        // over into the next.
        MapFile m;
        Bytes bytes = c.make(m);
        CheckResult r = Check("damaged.map", bytes);
        // Exactly one problem is required, and the lines below index it, so the test has to stop
        // here if there is none.
        ASSERT_EQ(r.problems.size(), 1u) << Describe(r);
        EXPECT_EQ(r.problems[0].offset, static_cast<int64_t>(c.offset(m))) << Describe(r);
        EXPECT_NE(r.problems[0].message.find(c.words), std::string::npos) << Describe(r);
    }
}

TEST_F(FileCheckTest, WarningsLeaveAMapClean) {
    MapFile m;
    m.zoneRecords = 4;  // record 3 is never used in the grid
    CheckResult r = Check("unused_zone.map", m.Build());
    EXPECT_TRUE(r.Clean()) << Describe(r);
    ASSERT_EQ(r.warnings.size(), 1u) << Describe(r);
    EXPECT_NE(r.warnings[0].message.find("zone record 3 (\"zone3\") is not used"), std::string::npos);

    // Without its tileset the tiles cannot be checked: said, not a problem.
    MapFile far;
    // Index 99 would be a problem beside the five-tile tileset. In the other folder there is no
    // tileset to measure it against, so only the warning about the missing file remains.
    far.tiles[0] = 99;
    TempDir other;
    WriteBytes(other.File("alone.map"), far.Build());
    r = CheckFile(other.File("alone.map"));
    EXPECT_TRUE(r.Clean()) << Describe(r);
    ASSERT_EQ(r.warnings.size(), 1u) << Describe(r);
    EXPECT_NE(r.warnings[0].message.find("\"tiles.vsp\" is not next to the map"), std::string::npos);
}

TEST_F(FileCheckTest, SeveralProblemsOfOneFileAreAllListedInFileOrder) {
    MapFile m;
    // Four separate damages: a tile beyond the five, a zone without a record, an entity left of
    // the map and, below, one byte too many.
    m.tiles[0] = 9;
    m.zones[0] = 7;
    m.entities[0] = {-16, 0};
    Bytes b = m.Build();
    b.push_back(0);
    CheckResult r = Check("many.map", b);
    ASSERT_EQ(r.problems.size(), 4u) << Describe(r);
    EXPECT_EQ(r.problems[0].offset, static_cast<int64_t>(m.tileBlockAt));
    EXPECT_EQ(r.problems[1].offset, static_cast<int64_t>(m.zoneGridAt));
    // The first entity starts after the 4-byte entity count.
    EXPECT_EQ(r.problems[2].offset, static_cast<int64_t>(m.entityCountAt + 4));
    EXPECT_EQ(r.problems[3].offset, static_cast<int64_t>(m.end));
}

// The loaders read on past a damaged block or grid, whose length says where
// the next part starts: each damaged part is named.
TEST_F(FileCheckTest, PartsAfterADamagedOneAreCheckedToo) {
    MapFile m;
    m.obstructionBlock = [](ByteWriter& b) { b.Block(Bytes(11, 0)); };
    // Again a true length with bytes that do not inflate, so the zone count behind the block is
    // still found and checked.
    m.zoneBlock = [](ByteWriter& b) { b.U32(3).U8(1).U8(2).U8(3); };
    m.zoneCountOverride = 5000;
    CheckResult r = Check("twice.map", m.Build());
    ASSERT_EQ(r.problems.size(), 3u) << Describe(r);
    EXPECT_EQ(r.problems[0].offset, static_cast<int64_t>(m.obstructionAt));
    EXPECT_EQ(r.problems[1].offset, static_cast<int64_t>(m.zoneGridAt));
    EXPECT_NE(r.problems[1].message.find("does not inflate"), std::string::npos) << Describe(r);
    EXPECT_EQ(r.problems[2].offset, static_cast<int64_t>(m.zoneCountAt));

    // A sprite set whose two frames both have a block one byte short.
    ByteWriter chr;
    // Each of the two frames is six 4-byte numbers followed by its pixel block. 2 x 2 pixels of 4
    // bytes make 16, and the blocks hold 15.
    chr.U8(5).I32(4).Zeros(64).I32(0).I32(2);
    size_t frameAt[2];
    // The loop variable is a reference, so the assignment below stores each block's offset in
    // frameAt.
    for (size_t& at : frameAt) {
        chr.I32(2).I32(2).I32(0).I32(0).I32(2).I32(2);
        at = chr.bytes.size();
        chr.Block(Bytes(15, 0));
    }
    r = Check("frames.chr", chr.bytes);
    ASSERT_EQ(r.problems.size(), 2u) << Describe(r);
    EXPECT_EQ(r.problems[0].offset, static_cast<int64_t>(frameAt[0]));
    EXPECT_EQ(r.problems[1].offset, static_cast<int64_t>(frameAt[1]));
    EXPECT_NE(r.problems[1].message.find("frame 1 holds 15 bytes instead of 16"), std::string::npos) << Describe(r);
}

// Legacy maps: the run-length grids.
TEST_F(FileCheckTest, LegacyMapGridThatRunsOutIsNamed) {
    ByteWriter b;
    b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x35).U8(0x00).U32(0);
    // The name takes 9 bytes and the padding 51, which fills a field of 60.
    b.Text("tiles.vsp").Zeros(51).Zeros(60 + 20 + 4 + 51);
    b.U8(1).U8(1).U8(1).U8(1).U8(1).U16(4).U16(3).Zeros(4);
    // Tiles: a run of 12 ones (0xFF0C, 1).
    b.U32(4).U16(0xFF0C).U16(1);
    // Obstruction: a run of 10 zeros and one literal, two cells short.
    const size_t obstructionAt = b.bytes.size();
    // The length says 4 coded bytes: a run of ten and one literal, 11 cells where 4 x 3 = 12 are
    // needed.
    b.U32(4).U8(0xFF).U8(10).U8(0).U8(0);
    // The next grid is sound, 12 zeros from one run. It is found because the length of the short
    // grid before it is true.
    b.U32(3).U8(0xFF).U8(12).U8(0);
    b.I32(0).U8(0).U8(0).U8(0).U32(0);
    CheckResult r = Check("old.map", b.bytes);
    EXPECT_EQ(r.kind, "legacy map");
    ASSERT_EQ(r.problems.size(), 1u) << Describe(r);
    // The finding points to the coded data, past its 4-byte length.
    EXPECT_EQ(r.problems[0].offset, static_cast<int64_t>(obstructionAt + 4));
    EXPECT_NE(r.problems[0].message.find("run-length data of the obstruction grid runs out"), std::string::npos);
}

TEST_F(FileCheckTest, TilesetsSpriteSetsAndPngs) {
    // Sound files of each kind, written by the editor's own writers.
    Vsp vsp;
    vsp.Create(16, 16);
    ASSERT_TRUE(vsp.SaveV2(dir.File("old.vsp").c_str()));
    Chr chr;
    chr.scripts = {FixedString("F0W10")};
    ASSERT_TRUE(chr.Save(dir.File("hero.chr").c_str()));
    Bytes rgba(4 * 3 * 4, 200);
    ASSERT_TRUE(WritePng(rgba.data(), 4, 3, dir.File("sheet.png").c_str()));
    // The sound files have to pass first, or the damaged copies made from them below would prove
    // nothing.
    for (const char* name : {"tiles.vsp", "old.vsp", "hero.chr", "sheet.png"}) {
        CheckResult r = CheckFile(dir.File(name));
        EXPECT_TRUE(r.Clean()) << name << ": " << Describe(r);
    }
    const Bytes v6 = ReadBytes(dir.File("tiles.vsp"));
    const Bytes v3 = ReadBytes(dir.File("old.vsp"));  // version 5: 32-bit tiles in word code
    const Bytes sprite = ReadBytes(dir.File("hero.chr"));
    const Bytes png = ReadBytes(dir.File("sheet.png"));

    // The offsets are plain numbers here, worked out from the layouts, since no builder notes
    // them.
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        int64_t offset;
        const char* words;
    };
    // The last 1200 bytes of the file belong together. With 100 cut off, their start lies 1100
    // before the new end, which is the offset expected below.
    Bytes v6Short(v6.begin(), v6.end() - 100);
    Bytes v6Count = v6;
    // The count is little-endian at offset 7. Its low byte 5 stays, giving 4294967045.
    v6Count[8] = 0xFF, v6Count[9] = 0xFF, v6Count[10] = 0xFF;  // tile count 0xFFFFFF05
    Bytes v5Runs = v3;
    // Version 5: u16 version, u16 count, u32 coded length at 4: keep the
    // count, cut the code to its first 4 bytes and drop the rest.
    v5Runs.resize(8 + 4);
    // Sets the coded length to 4, matching the bytes kept, so the shortage lies in the runs and
    // not in the file's size.
    v5Runs[4] = 4, v5Runs[5] = v5Runs[6] = v5Runs[7] = 0;
    // Fills the place of what follows the tiles; without it the file would also end early.
    v5Runs.insert(v5Runs.end(), 1200, 0);
    Chr paletted;
    paletted.bpp = 1;
    paletted.scripts = {FixedString("F0W10")};
    ASSERT_TRUE(paletted.Save(dir.File("paletted.chr").c_str()));
    Bytes chrBlock = ReadBytes(dir.File("paletted.chr"));
    // Offset 86 is the low byte of the width. At one byte a pixel, 15 x 16 expects 240 bytes, but
    // the block holds 256. The block itself starts after the 24-byte frame record, at 110.
    chrBlock[86] = 15;  // frame width 15: the 16 x 16 block holds 16 bytes too many
    ByteWriter chr2;
    // The 2 x 2 frame is one run of four pixels. Counting on, the header takes 19 bytes, the run
    // 3, the numbers below 20 and the text 1, so the length 120 is at offset 43.
    chr2.U8(2).U16(2).U16(2).U16(0).U16(0).U16(2).U16(2).U16(1).I32(3).U8(0xFF).U8(4).U8(9);
    chr2.I32(0).I32(0).I32(0).I32(0).I32(1).Text("L").I32(120);
    // 2000 frames of 1 x 1 from three runs: more frames than the file has bytes.
    ByteWriter chrCount;
    // The count 2000 follows one byte and six 2-byte numbers, at offset 13. The whole file is 64
    // bytes long.
    chrCount.U8(2).U16(1).U16(1).U16(0).U16(0).U16(1).U16(1).U16(2000).I32(9);
    for (int i = 0; i < 3; ++i) chrCount.U8(0xFF).U8(255).U8(7);
    chrCount.I32(0).I32(0).I32(0).I32(0);
    for (int i = 0; i < 4; ++i) chrCount.I32(1).Text("m");
    Bytes pngTail = png;
    pngTail.insert(pngTail.end(), {1, 2, 3});
    Bytes pngCrc = png;
    // Flipping a bit of the stored CRC leaves the chunk's data as it was. The finding names the
    // start of the chunk, offset 8, right after the PNG signature.
    pngCrc[29] ^= 0x40;  // inside IHDR's CRC (8 + 4 + 4 + 13 = 29)

    const Case cases[] = {
        {"tileset ends early", "short.vsp", v6Short, static_cast<int64_t>(v6Short.size()) - (1200 - 100), "ends early"},
        {"tileset count larger than the file", "count.vsp", v6Count, 7, "tile count 4294967045 is larger"},
        {"old tileset runs out", "runs.vsp", v5Runs, 8, "run-length data of the tiles runs out"},
        {"sprite block of the wrong size", "block.chr", chrBlock, 1 + 4 + 64 + 4 + 4 + 5 + 4 + 24, "holds more than 240 bytes instead of 240"},
        {"sprite script of impossible length", "script.chr", chr2.bytes, 43, "impossible length 120"},
        {"sprite frame count larger than the file", "count.chr", chrCount.bytes, 13, "frame count 2000 is larger"},
        {"bytes after a PNG's end", "tail.png", pngTail, static_cast<int64_t>(png.size()), "3 bytes after the end"},
        {"PNG chunk with a wrong CRC", "crc.png", pngCrc, 8, "chunk IHDR has a wrong CRC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckResult r = Check(c.file, c.bytes);
        ASSERT_EQ(r.problems.size(), 1u) << Describe(r);
        EXPECT_EQ(r.problems[0].offset, c.offset) << Describe(r);
        EXPECT_NE(r.problems[0].message.find(c.words), std::string::npos) << Describe(r);
    }
}

TEST_F(FileCheckTest, UnreadableAndUnknownFiles) {
    CheckResult missing = CheckFile(dir.File("nothing.map"));
    // A file that cannot be opened still gives a result, with the failure as its one problem.
    ASSERT_EQ(missing.problems.size(), 1u);
    // With the system's reason.
    EXPECT_EQ(missing.problems[0].message.rfind("cannot open the file: ", 0), 0u) << missing.problems[0].message;
    CheckResult folder = CheckFile(dir.path.string());
    EXPECT_FALSE(folder.Clean());
    // Neither content nor extension is known: that is a problem too, and the kind stays empty.
    CheckResult text = Check("notes.txt", Bytes{'h', 'i'});
    ASSERT_EQ(text.problems.size(), 1u);
    EXPECT_EQ(text.kind, "");
}

}  // namespace
