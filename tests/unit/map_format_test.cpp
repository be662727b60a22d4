/*
 * Checks Map's Save and Load against a byte layout that the tests spell out themselves, so a
 * mistake shared by both directions can still be seen. Files come either from Save or from a
 * hand-made image whose header can disagree with its contents, then are written to a temporary
 * folder and loaded. Successful loads are compared field by field. Refused loads must also leave
 * the target map as it was, so they start from a map with unusual contents rather than an empty
 * one. Later tests cover damage, size limits, failed allocations and failed saves in the same way.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/map.h"
#include "unit/allocation_limit.h"
#include "unit/map_compare.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Six bytes that open each file built here and that Save must write first. Changing one of them,
// or stopping after five, is enough for Load to refuse.
const Bytes kSignature{0x4D, 0x41, 0x50, 0xF9, 0x36, 0x00};

// A compressed block as another writer might make it (a finished stream).
Bytes Block(const void* data, size_t size) { return ByteWriter().Block(data, size).bytes; }

// Unpacks one zlib stream without its size prefix. The buffer has 16 bytes more than expected, so
// a stream that yields too much gives a longer vector and fails the caller's comparison instead of
// being cut to the right length.
Bytes Inflate(const uint8_t* data, size_t size, size_t expect) {
    Bytes out(expect + 16);
    z_stream z{};
    // zlib declares next_in without const by default; inflate only reads from it.
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflateInit(&z);
    // Blocks written by Save end in a sync flush, not a finished stream, so waiting for the
    // end-of-stream result would not work. The length is taken from total_out instead.
    inflate(&z, Z_SYNC_FLUSH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A current-format file built byte by byte. The grids hold dataW x dataH
// cells whatever the header claims, so that the header can lie.
struct CurrentFile {
    // The sizes and counts the file claims: width, height, layers, zones and entities. The
    // defaults match the data members below, so an unchanged CurrentFile builds a file that loads.
    // A test changes one side to create a mismatch.
    int32_t w = 3, h = 2, l = 1, z = 1, e = 1;
    // What Build really writes. dataLayers sets the number of layer records as well as the number
    // of tile blocks.
    int dataW = 3, dataH = 2, dataLayers = 1, dataZones = 1, dataEntities = 1;
    std::string render = "1ER";

    // Writes the parts in file order: signature, three strings, header, layer records, one tile
    // block per layer, obstruction block, zone block, then the zone and entity lists, each after
    // its count. Tests that compute offsets depend on this order and on the string lengths.
    Bytes Build() const {
        ByteWriter b;
        b.Raw(kSignature.data(), 6).Str("t.vsp").Str("m.s3m").Str(render);
        // The values 11, -12 and 13 come back from Load as headerValue1, headerValue2 and
        // headerFlag. They differ so that swapped fields would show.
        b.I32(w).I32(h).I32(11).I32(-12).U8(13).I32(l);
        for (int i = 0; i < dataLayers; ++i) b.I32(1).I32(2).I32(3).I32(4);
        size_t cells = static_cast<size_t>(dataW) * dataH;
        for (int i = 0; i < dataLayers; ++i) {
            std::vector<uint32_t> tiles(cells);
            // Gives each cell its own value, so a test can tell where a tile came from. In a 3 x 2
            // grid, cell (2, 1) is k = 1 * 3 + 2 = 5, which holds 50 in layer 0.
            for (size_t k = 0; k < cells; ++k) tiles[k] = static_cast<uint32_t>(k * 10 + i);
            Bytes blk = Block(tiles.data(), cells * 4);
            b.Raw(blk.data(), blk.size());
        }
        // Obstruction takes one byte per cell, while tiles and zones take four.
        Bytes obs(cells, 1);
        Bytes blk = Block(obs.data(), cells);
        b.Raw(blk.data(), blk.size());
        std::vector<uint32_t> zonesGrid(cells, 1);
        blk = Block(zonesGrid.data(), cells * 4);
        b.Raw(blk.data(), blk.size());
        b.I32(z);
        for (int i = 0; i < dataZones; ++i) b.Str("zone").Str("desc").Str("s").Str("es").I32(50).I32(3).U8(1);
        b.I32(e);
        for (int i = 0; i < dataEntities; ++i) {
            // An entity has no padding or length of its own. With empty strings it takes 76 bytes,
            // the size that the record count test relies on.
            b.Str("ent").I32(16).I32(32).I32(0).I32(100).U8(1).U8(0).U8(1).Str("a.chr").U8(0);
            b.Str("act").I32(4).Str("L1R1").I32(2).I32(5).I32(1).I32(2).I32(3).I32(4);
            b.Str("").Str("").I32(0);
        }
        return b.bytes;
    }
};

class MapFormatTest : public testing::Test {
protected:
    // Must stay above path, whose initializer calls dir.File: members are initialized in
    // declaration order.
    TempDir dir;
    std::string path = dir.File("test.map");

    // A map unlike every fixture, to show that a refused load changes nothing.
    static Map Distinct() {
        Map m;
        m.Resize(5, 4);
        m.AddLayer();
        // The last cell of a 5 x 4 grid in the second layer, so Resize and AddLayer have to come
        // first.
        m.SetTile(4, 3, 1, 77);
        m.SetObstruction(1, 1, 1);
        m.SetZone(2, 2, 9);
        m.SetZoneInfo(Zone{FixedString("keep"), {}, {}, 1, 2, 1, {}}, 0);
        m.AddEntity(5, 6);
        m.SetVspName("keep.vsp");
        m.SetLayerInfo(LayerInfo{2, 3, 4, 5, 1}, 1);
        m.headerValue1 = 42;
        m.headerFlag = 9;
        return m;
    }

    // Expects Load to fail on these bytes and to leave a copy of Distinct() unchanged. The trace
    // puts the case's name into failure messages, which matters because many cases share this one
    // call.
    void ExpectRefused(const Bytes& file, const char* what) {
        SCOPED_TRACE(what);
        // Built once and reused, since callers run through long lists of files.
        static const Map original = Distinct();
        ExpectLoadRefused(file, path, original);
    }
};

TEST_F(MapFormatTest, NewMapSavesTheExpectedBytes) {
    Map m;
    ASSERT_TRUE(m.Save(path.c_str()));
    Bytes file = ReadBytes(path);
    ByteWriter want;
    want.Raw(kSignature.data(), 6).Str("untitled.vsp").Str("").Str("1ER").I32(100).I32(100);
    // Two zero header values and a zero flag, then a layer count of 1 and that layer's four
    // numbers, all 1.
    want.I32(0).I32(0).U8(0).I32(1).I32(1).I32(1).I32(1).I32(1);
    ASSERT_GE(file.size(), want.bytes.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(want.bytes.size())), want.bytes);

    // Then three blocks (tiles, obstruction, zones) and the two zero counts.
    size_t at = want.bytes.size();
    // A new map is 100 x 100: 10000 cells at four bytes for tiles, one for obstruction and four
    // for zones.
    const size_t sizes[] = {40000, 10000, 40000};
    for (size_t expect : sizes) {
        ASSERT_LE(at + 4, file.size());
        uint32_t c;
        // Each block starts with the size of its compressed data. memcpy reads it because the
        // offset need not be aligned for a uint32_t.
        memcpy(&c, &file[at], 4);
        ASSERT_LE(at + 4 + c, file.size());
        // The writer ends with a sync flush: 00 00 FF FF, no checksum.
        EXPECT_EQ(Bytes(file.begin() + static_cast<ptrdiff_t>(at + c), file.begin() + static_cast<ptrdiff_t>(at + c + 4)),
                  (Bytes{0x00, 0x00, 0xFF, 0xFF}));
        EXPECT_EQ(Inflate(&file[at + 4], c, expect), Bytes(expect, 0));
        at += 4 + c;
    }
    // Comparing through to the end of the file also shows that nothing follows the two counts.
    EXPECT_EQ(Bytes(file.begin() + static_cast<ptrdiff_t>(at), file.end()), Bytes(8, 0));
}

TEST_F(MapFormatTest, RecordsAreWrittenFieldByField) {
    Map m;
    m.Resize(1, 1);
    Zone z;
    z.name = "a";
    z.description = "b c";
    z.script = "s;!";
    z.entityScript = "d";
    z.chance = 50;
    z.delay = -2;
    z.adjacentActivation = 1;
    m.SetZoneInfo(z, 0);
    // The position is set here and not touched again, so the -16 and 48 in the expected bytes come
    // from AddEntity. A negative coordinate has to survive as a signed value.
    int i = m.AddEntity(-16, 48);
    Entity e;
    m.GetEntity(e, i);
    e.name = "n";
    e.extra = 5;
    e.speed = 12;
    e.obstructedByEntities = 0;
    e.sprite = "p.chr";
    e.adjacentActivation = 1;
    e.activationScript = "act";
    e.movement = 2;
    e.movementScript = "mv";
    e.steps = 3;
    e.delay = 4;
    e.x1 = 6;
    e.y1 = 7;
    e.x2 = 8;
    e.y2 = 9;
    e.wanderZone = "wz";
    e.chaseTarget = "ct";
    e.chaseDistance = 10;
    m.SetEntity(e, i);
    ASSERT_TRUE(m.Save(path.c_str()));

    // The lists end the file, so they can be compared from the back without knowing how long the
    // compressed blocks before them are.
    ByteWriter tail;
    tail.I32(1).Str("a").Str("b c").Str("s;!").Str("d").I32(50).I32(-2).U8(1);
    // The middle one of the three flags is obstructedByEntities, cleared above. The 1s on either
    // side are what AddEntity set.
    tail.I32(1).Str("n").I32(-16).I32(48).I32(5).I32(12).U8(1).U8(0).U8(1).Str("p.chr").U8(1);
    tail.Str("act").I32(2).Str("mv").I32(3).I32(4).I32(6).I32(7).I32(8).I32(9).Str("wz").Str("ct").I32(10);
    Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), tail.bytes.size());
    EXPECT_EQ(Bytes(file.end() - static_cast<ptrdiff_t>(tail.bytes.size()), file.end()), tail.bytes);
}

TEST_F(MapFormatTest, SaveAndLoadRoundTrip) {
    Map m;
    m.Resize(37, 23);
    m.AddLayer();
    m.AddLayer();
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            m.SetTile(x, y, 0, static_cast<uint32_t>(x * y));
            // Values close to the top of the range, such as 0xFFFFFFFF at x = 0, would show any
            // narrowing or signed handling of tiles. Layer 1 is left as AddLayer made it.
            m.SetTile(x, y, 2, 0xFFFFFFFFu - static_cast<uint32_t>(x));
            m.SetZone(x, y, static_cast<uint32_t>(y));
            // Written straight into the grid, giving the values 0, 1 and 2 rather than just 0 and
            // 1.
            m.obstruction[static_cast<size_t>(y * 37 + x)] = static_cast<uint8_t>((x + y) % 3);
        }
    // The fifth number, transparency, has no place in the file. It is set to 1 here and 4 below so
    // that the check for 0 after loading means something.
    m.SetLayerInfo(LayerInfo{-3, 7, 2, -5, 1}, 1);
    m.SetLayerInfo(LayerInfo{0, 1, 9, 4, 4}, 2);
    m.SetVspName("dir\\tiles.vsp");
    m.SetMusicName("tune, with: punctuation!");
    m.SetRenderString("1e2R3");
    m.headerValue1 = INT_MIN;
    m.headerValue2 = 123456;
    m.headerFlag = 200;
    for (int i = 0; i < 3; ++i) {
        Zone z;
        z.name = ("Zone " + std::to_string(i)).c_str();
        z.description = "a zone; with \"quotes\" & spaces";
        z.script = i ? "event1" : "";
        z.entityScript = "x";
        z.chance = i * 33;
        z.delay = -i;
        z.adjacentActivation = static_cast<uint8_t>(i % 2);
        m.SetZoneInfo(z, i);
    }
    // 1023 characters is the longest string that is kept whole; longer ones are cut, as a later
    // test shows.
    std::string longName(1023, 'q');
    for (int i = 0; i < 2; ++i) {
        int k = m.AddEntity(i * 100, -i * 7);
        Entity e;
        m.GetEntity(e, k);
        e.name = i ? longName.c_str() : "short";
        e.extra = 0x12345678;
        e.speed = 800;
        e.obstructsEntities = 0;
        e.sprite = "hero.chr";
        e.movement = 4;
        e.movementScript = "U2D2";
        e.x1 = -1;
        e.y2 = INT_MAX;
        e.wanderZone = "wz";
        e.chaseTarget = "Ent0";
        e.chaseDistance = 99;
        m.SetEntity(e, k);
    }
    ASSERT_TRUE(m.Save(path.c_str()));

    // The target starts with more layers and entities than the file has: five layers against three
    // and six entities against two. Load has to replace the lists, not add to them or leave a
    // surplus.
    Map back = Distinct();
    back.AddLayer();
    back.AddLayer();
    back.AddLayer();
    for (int i = 0; i < 5; ++i) back.AddEntity(i, i);
    ASSERT_TRUE(back.Load(path.c_str()));
    ExpectSameMap(back, m, /*transparency=*/false);
    for (const LayerInfo& l : back.layerInfo) EXPECT_EQ(l.transparency, 0);
    EXPECT_STREQ(back.RenderString(), "1E2R3");
    EXPECT_EQ(std::string(back.entities[1].name.text), longName);

    // Saving what was loaded gives the same bytes.
    std::string again = dir.File("again.map");
    ASSERT_TRUE(back.Save(again.c_str()));
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

// The blocks here are finished zlib streams, unlike the sync-flushed ones from Save, and Load has
// to accept both. Starting from Distinct() ensures that the values checked were read from the
// file.
TEST_F(MapFormatTest, LoadsAFileFromAnotherWriter) {
    CurrentFile cf;
    cf.render = "1e";  // lower case stays lower case on load
    WriteBytes(path, cf.Build());
    Map m = Distinct();
    std::string why;
    ASSERT_TRUE(m.Load(path.c_str(), &why)) << why;
    EXPECT_EQ(m.width, 3);
    EXPECT_EQ(m.height, 2);
    EXPECT_EQ(m.LayerCount(), 1);
    EXPECT_STREQ(m.RenderString(), "1e");
    EXPECT_STREQ(m.VspName(), "t.vsp");
    EXPECT_STREQ(m.MusicName(), "m.s3m");
    EXPECT_EQ(m.headerValue1, 11);
    EXPECT_EQ(m.headerValue2, -12);
    EXPECT_EQ(m.headerFlag, 13);
    ASSERT_EQ(m.layerInfo.size(), 1u);
    EXPECT_EQ(m.layerInfo[0].divY, 4);
    EXPECT_EQ(m.GetTile(2, 1, 0), 50u);
    EXPECT_TRUE(m.IsObstructed(0, 0));
    EXPECT_EQ(m.GetZone(1, 1), 1u);
    ASSERT_EQ(m.ZoneCount(), 1);
    EXPECT_STREQ(m.zones[0].entityScript.text, "es");
    EXPECT_EQ(m.zones[0].chance, 50);
    ASSERT_EQ(m.EntityCount(), 1);
    EXPECT_STREQ(m.entities[0].movementScript.text, "L1R1");
    EXPECT_EQ(m.entities[0].y2, 4);
}

TEST_F(MapFormatTest, BlocksHoldingMoreThanTheGridAreCut) {
    CurrentFile cf;
    cf.w = 2;  // the blocks hold 3 x 2 cells
    WriteBytes(path, cf.Build());
    Map m;
    ASSERT_TRUE(m.Load(path.c_str()));
    EXPECT_EQ(m.width, 2);
    // The grid takes the first 2 x 2 = 4 values of the block in order. Rows are not realigned to
    // the block's width of 3, so the second row begins with 20, not 30.
    EXPECT_EQ(m.layers[0], (std::vector<uint32_t>{0, 10, 20, 30}));
}

// A zero divisor turns the whole ratio into 0/1: both 5/0 and 6/0 come back with multiplier 0, not
// 5/1 and 6/1.
TEST_F(MapFormatTest, ZeroDivisorsAreStoredAsOne) {
    Map m;
    m.Resize(1, 1);
    m.layerInfo[0] = LayerInfo{5, 0, 6, 0, 0};  // bypasses SetLayerInfo
    ASSERT_TRUE(m.Save(path.c_str()));
    Map back;
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(back.layerInfo[0].multX, 0);
    EXPECT_EQ(back.layerInfo[0].divX, 1);
    EXPECT_EQ(back.layerInfo[0].multY, 0);
    EXPECT_EQ(back.layerInfo[0].divY, 1);
}

TEST_F(MapFormatTest, EmptyListsEndWithTwoZeroCounts) {
    Map m;
    m.Resize(2, 2);
    ASSERT_TRUE(m.Save(path.c_str()));
    Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.end() - 8, file.end()), Bytes(8, 0));
}

TEST_F(MapFormatTest, UnknownSignaturesAreRefused) {
    Bytes good = CurrentFile().Build();
    struct Case {
        const char* what;
        Bytes head;
    };
    const Case cases[] = {
        {"sixth byte not zero", {0x4D, 0x41, 0x50, 0xF9, 0x36, 0x01}},
        {"version 7", {0x4D, 0x41, 0x50, 0xF9, 0x37, 0x00}},
        {"lower case", {0x6D, 0x61, 0x70, 0xF9, 0x36, 0x00}},
        {"no F9", {0x4D, 0x41, 0x50, 0x20, 0x36, 0x00}},
    };
    for (const Case& c : cases) {
        // Only the first six bytes differ from a file that loads, so the signature must be the
        // cause of the refusal.
        Bytes file = good;
        std::copy(c.head.begin(), c.head.end(), file.begin());
        ExpectRefused(file, c.what);
    }
    ExpectRefused({}, "empty file");
    ExpectRefused({0x4D, 0x41, 0x50, 0xF9, 0x36}, "five bytes");

    Map m = Distinct();
    std::string why;
    EXPECT_FALSE(m.Load(dir.File("missing.map").c_str(), &why));
    EXPECT_FALSE(why.empty());
    // Also calls Load without the reason argument, on an empty path.
    EXPECT_FALSE(m.Load(""));
    ExpectSameMap(m, Distinct());
}

TEST_F(MapFormatTest, ImpossibleSizesAndCountsAreRefused) {
    struct Case {
        const char* what;
        CurrentFile file;
    };
    // Takes a generic lambda so that each table row can alter one default file within a single
    // expression.
    auto with = [](auto change) {
        CurrentFile f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"negative width", with([](CurrentFile& f) { f.w = -3; })},
        {"zero height", with([](CurrentFile& f) { f.h = 0; })},
        {"width x height overflows 32 bits", with([](CurrentFile& f) { f.w = 65536; f.h = 65536; })},
        {"huge width", with([](CurrentFile& f) { f.w = INT_MAX; })},
        {"width x height x 4 beyond 2 GB", with([](CurrentFile& f) { f.w = 30000; f.h = 30000; })},
        {"more cells than the blocks hold", with([](CurrentFile& f) { f.w = 4000; f.h = 4000; })},
        {"one column more than the blocks hold", with([](CurrentFile& f) { f.w = 4; })},
        {"no layers", with([](CurrentFile& f) { f.l = 0; f.dataLayers = 0; })},
        {"negative layers", with([](CurrentFile& f) { f.l = -1; })},
        {"layer count beyond the file", with([](CurrentFile& f) { f.l = 1000000; })},
        {"layer count just too large", with([](CurrentFile& f) { f.l = 2; })},
        // No zone record follows: the count alone must be refused, not the
        // record's bytes read as an entity count.
        {"negative zone count", with([](CurrentFile& f) { f.z = -1; f.dataZones = 0; })},
        {"huge zone count", with([](CurrentFile& f) { f.z = INT_MAX; })},
        {"one zone too many", with([](CurrentFile& f) { f.z = 2; })},
        {"negative entity count", with([](CurrentFile& f) { f.e = INT_MIN; })},
        {"huge entity count", with([](CurrentFile& f) { f.e = 50000000; })},
        {"one entity too many", with([](CurrentFile& f) { f.e = 2; })},
    };
    for (const Case& c : cases) ExpectRefused(c.file.Build(), c.what);
}

// Records in memory are a hundred times larger than their smallest form in a
// file: counts are held to a memory budget, not only to the file's size.
TEST_F(MapFormatTest, RecordCountsBeyondTheMemoryBudgetAreRefused) {
    // The fixture with `zones` empty zone records and `entities` empty
    // entity records (25 and 76 bytes each).
    auto build = [](int32_t zones, int32_t entities) {
        CurrentFile f;
        // With no records written, the image ends in the two four-byte counts. Those are cut off
        // below and replaced by this case's own.
        f.dataZones = f.dataEntities = 0;
        Bytes head = f.Build();
        head.resize(head.size() - 8);  // the two counts
        ByteWriter b;
        b.Raw(head.data(), head.size()).I32(zones);
        // Sixteen zero bytes are four strings of length 0. The records are really present, so a
        // count of 500000 fits the file's size and only the budget can refuse it.
        for (int32_t i = 0; i < zones; ++i) b.Zeros(16).I32(0).I32(0).U8(0);
        b.I32(entities);
        for (int32_t i = 0; i < entities; ++i) b.Zeros(76);
        return b.bytes;
    };
    struct Case {
        int32_t zones, entities;
        const char* reason;  // empty: loads
    } cases[] = {
        {500000, 0, "zone count 500000 is too large"},
        {0, 500000, "entity count 500000 is too large"},
        {Map::kMaxZones + 1, 0, "zone count"},
        {0, Map::kMaxEntities + 1, "entity count"},
        {Map::kMaxZones, Map::kMaxEntities, ""},
    };
    static const Map original = Distinct();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zones << " zones, " << c.entities << " entities");
        WriteBytes(path, build(c.zones, c.entities));
        Map m = original;
        std::string why;
        if (*c.reason) {
            EXPECT_FALSE(m.Load(path.c_str(), &why));
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            ExpectSameMap(m, original);
        } else {
            EXPECT_TRUE(m.Load(path.c_str(), &why)) << why;
            EXPECT_EQ(m.ZoneCount(), c.zones);
            EXPECT_EQ(m.EntityCount(), c.entities);
        }
    }
}

// Sizes within the limits may still be more than the machine can give.
TEST_F(MapFormatTest, AnAllocationFailureIsARefusedLoad) {
    Map big;
    ASSERT_TRUE(big.Resize(1024, 512));  // 2 MiB per tile grid
    big.SetTile(1023, 511, 0, 7);
    ASSERT_TRUE(big.Save(path.c_str()));
    static const Map original = Distinct();
    Map m = original;
    std::string why;
    {
        // 1 MiB is half of what the 1024 x 512 tile grid needs, so reading that grid cannot
        // succeed. The inner scope ends the limit before the maps are compared and the load is
        // repeated.
        AllocationLimit limit(1 << 20);
        EXPECT_FALSE(m.Load(path.c_str(), &why));
        // Shows that an allocation was in fact refused, so the failed load was not caused by
        // something else.
        EXPECT_GT(AllocationLimit::Refused(), 0u);
    }
    EXPECT_EQ(why, "not enough memory to load the map");
    ExpectSameMap(m, original);
    // The same object loads the same file once memory is available, so the failed attempt left it
    // usable.
    ASSERT_TRUE(m.Load(path.c_str(), &why)) << why;
    EXPECT_EQ(m.GetTile(1023, 511, 0), 7u);
}

TEST_F(MapFormatTest, EveryTruncationIsRefused) {
    Bytes full = CurrentFile().Build();
    WriteBytes(path, full);
    Map ok;
    // The whole file has to load first; otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(ok.Load(path.c_str()));
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
        ExpectRefused(cut, ("cut at " + std::to_string(n)).c_str());
        // Stops at the first failing length, since neighbouring cuts would likely repeat the same
        // message many times.
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

// Random damage to a valid file: the loader either refuses it and leaves
// the map alone, or yields a map whose grids and lists fit its sizes.
TEST_F(MapFormatTest, RandomDamageNeverBreaksTheLoader) {
    Bytes full = CurrentFile().Build();
    static const Map original = Distinct();
    ExpectRandomDamageHandled(full, path, original, 99);
}

TEST_F(MapFormatTest, DamagedBlocksAreRefused) {
    Bytes file = CurrentFile().Build();
    // The first block starts after signature, three strings, header and one record.
    size_t first = 6 + (4 + 5) + (4 + 5) + (4 + 3) + 4 * 4 + 1 + 4 + 16;
    Bytes claim = file;
    // Stores 0x7FFFFFFF, low byte first. It is positive as a signed number, so a test for negative
    // sizes would not catch it; it has to be compared with the bytes left.
    claim[first] = 0xFF;
    claim[first + 1] = 0xFF;
    claim[first + 2] = 0xFF;
    claim[first + 3] = 0x7F;
    ExpectRefused(claim, "block size beyond the file");
    Bytes garbage = file;
    garbage[first + 4] = 0x00;  // not a zlib header
    garbage[first + 5] = 0x00;
    ExpectRefused(garbage, "block that is not zlib data");
}

TEST_F(MapFormatTest, OverlongStringsKeepTheFirst1023Characters) {
    ByteWriter b;
    b.Raw(kSignature.data(), 6).Str(std::string(1500, 'v')).Str("").Str("1");
    Bytes rest = CurrentFile().Build();
    // Skips the three strings of the default file (31 bytes with the signature) and joins the rest
    // to the new ones.
    size_t afterStrings = 6 + (4 + 5) + (4 + 5) + (4 + 3);
    b.Raw(rest.data() + afterStrings, rest.size() - afterStrings);
    WriteBytes(path, b.bytes);
    Map m;
    ASSERT_TRUE(m.Load(path.c_str()));
    EXPECT_EQ(std::string(m.VspName()), std::string(1023, 'v'));
    // The 477 characters that are dropped must still be read past. If Load stopped after 1023, the
    // header and blocks would be read from the wrong place and this tile would not be 50.
    EXPECT_EQ(m.GetTile(2, 1, 0), 50u);
}

TEST_F(MapFormatTest, FailedSaveKeepsTheOldFile) {
    Map m;
    ASSERT_TRUE(m.Save(path.c_str()));
    Bytes before = ReadBytes(path);

    // A folder in the way of the target: the write cannot be completed.
    std::string blocked = dir.File("blocked.map");
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(m.Save(blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(m.Save(dir.File("no/such/folder.map").c_str()));

    // A cleared map is not saved at all.
    Map cleared;
    cleared.Clear();
    EXPECT_FALSE(cleared.Save(path.c_str()));
    // The refused save went to the path of a good file, which must keep its old bytes.
    EXPECT_EQ(ReadBytes(path), before);

    // No temporary files are left behind.
    int files = 0;
    // Adds 1 for each regular file. The blocked folder is not counted, leaving just test.map.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
