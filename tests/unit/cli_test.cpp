// Runs the built gridlark-cli on files made here and checks its output and
// exit codes. Child processes are started through the shell, so this runs
// on the native build only.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/map.h"
#include "core/rle.h"
#include "sprite/chr.h"
#include "unit/cli_runner.h"
#include "unit/map_compare.h"
#include "core/version.h"
#include "unit/test_util.h"

namespace {

using Json = nlohmann::json;

// Runs the info and convert commands, along with help, version and wrong usage, on files made in a
// scratch folder, and compares the exit codes and output with known values. Maps come from two
// sides: current ones are built through Map and saved, while the legacy one is written byte by
// byte, so reading it does not depend on a writer in the program. The JSON tests parse standard
// output and compare it field by field. Exit code 0 means success, 1 a file that cannot be read or
// written, and 2 wrong arguments.
class CliTest : public CliFixture {
protected:
    // A small legacy map: 3 x 2, one layer, one zone, one entity at tile (3, 5).
    std::string WriteLegacy(const std::string& name) {
        ByteWriter b;
        b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x35).U8(0x00).Zeros(4);
        // Each text sits in a field of fixed width, filled up with zeros: 7 + 53 = 60 bytes for
        // the two file names and 2 + 18 = 20 for the render string. A longer text needs as many
        // zeros fewer, or everything after it shifts.
        b.Text("old.vsp").Zeros(53).Text("old.mod").Zeros(53).Text("1e").Zeros(18);
        b.U16(300).U16(400).Zeros(51).U8(1);
        // The first byte is FF, which must be read as signed to give multX -1. The 3 and 2 are the
        // layer's width and height, and the grids below must hold 6 cells to match.
        b.U8(static_cast<uint8_t>(-1)).U8(2).U8(1).U8(1).U16(3).U16(2).U8(1).Zeros(3);
        std::vector<uint16_t> tiles{1, 2, 3, 4, 4, 4}, words(12);
        int n = 0;
        // n comes back as a count of bytes, not words: it is stored as the length of the block,
        // and the loop below writes n / 2 words.
        RleEncode16(words.data(), 6, n, tiles.data());
        b.U32(static_cast<uint32_t>(n));
        for (int i = 0; i < n / 2; ++i) b.U16(words[static_cast<size_t>(i)]);
        // The length is passed explicitly because the data holds zero bytes, which would end an
        // ordinary C string.
        b.U32(6).Raw("\x01\x00\x00\x00\x00\x02", 6);  // obstruction, as literals
        b.U32(6).Raw("\x00\x00\x01\x01\x00\x00", 6);  // zones
        // The only text in a zone record is its description. The 3 after the padding is a script
        // number, which info shows as "event3".
        b.I32(1).Text("Caf\xe9").Zeros(36).U16(3).U16(50).U16(2).U16(1).U16(0);
        b.U8(1).Text("hero.chr").Zeros(52);
        // The position is stored in tiles, 3 and 5, and info gives it in pixels: 3 * 16 = 48 and 5
        // * 16 = 80.
        b.U8(1).I32(3).I32(5).Zeros(4).U8(9).Zeros(4).U8(0).Zeros(2).U8(1).U8(2).Zeros(11);
        b.U8(0).U8(4).U8(0).Zeros(2).U16(6).U16(7).Zeros(4).U16(1).U16(2).U16(3).U16(4).Zeros(6);
        b.I32(8).Zeros(36);
        // The 3 is the length of "U1D" and has to change with the text.
        b.U8(1).U32(3).U32(0).Text("U1D");
        WriteBytes(dir.File(name), b.bytes);
        return dir.File(name);
    }
};

TEST_F(CliTest, InfoJsonOfACurrentMap) {
    Map m;
    m.Resize(3, 2);
    m.AddLayer();
    // Grids are listed row by row, so a cell's index is y * width + x: here 1 * 3 + 2 = 5, the
    // last of six. The value has all bits set to show that tiles are printed unsigned, as
    // 4294967295 and not -1.
    m.SetTile(2, 1, 1, 0xFFFFFFFF);
    m.SetTile(0, 0, 0, 5);
    m.SetObstruction(1, 0, 1);
    m.SetZone(0, 1, 2);
    // The last value, 1, does not survive saving in the current format, so the listing below
    // expects a transparency of 0.
    m.SetLayerInfo(LayerInfo{3, 4, 5, 6, 1}, 1);
    m.SetRenderString("12");
    m.headerValue2 = -3;
    m.SetZoneInfo(Zone{FixedString("Z"), FixedString("d"), FixedString("s"), 10, 20, 1, FixedString("es")}, 0);
    // Positions are given in pixels here and come back unchanged, unlike the tile positions of a
    // legacy map.
    int e = m.AddEntity(32, 64);
    m.entities[static_cast<size_t>(e)].name = "guard";
    m.entities[static_cast<size_t>(e)].chaseDistance = 9;
    std::string path = dir.File("cur.map");
    ASSERT_TRUE(m.Save(path.c_str()));

    CliRun r = Cli("info --json --cells " + Quoted("cur.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["kind"], "map");
    EXPECT_EQ(j["version"], 6);
    EXPECT_EQ(j["vspName"], "untitled.vsp");
    EXPECT_EQ(j["musicName"], "");
    EXPECT_EQ(j["renderString"], "12");
    EXPECT_EQ(j["width"], 3);
    EXPECT_EQ(j["height"], 2);
    EXPECT_EQ(j["headerValue1"], 0);
    EXPECT_EQ(j["headerValue2"], -3);
    EXPECT_EQ(j["headerFlag"], 0);
    ASSERT_EQ(j["layers"].size(), 2u);
    EXPECT_EQ(j["layers"][1], Json::parse(R"({"multX":3,"divX":4,"multY":5,"divY":6,"transparency":0})"));
    EXPECT_EQ(j["zones"], Json::parse(R"([{"name":"Z","description":"d","script":"s","chance":10,"delay":20,
                                          "adjacentActivation":1,"entityScript":"es"}])"));
    ASSERT_EQ(j["entities"].size(), 1u);
    const Json& ent = j["entities"][0];
    EXPECT_EQ(ent["name"], "guard");
    EXPECT_EQ(ent["x"], 32);
    EXPECT_EQ(ent["y"], 64);
    EXPECT_EQ(ent["speed"], 100);
    EXPECT_EQ(ent["obstructsEntities"], 1);
    EXPECT_EQ(ent["chaseDistance"], 9);
    const char* fields[] = {"name", "x", "y", "extra", "speed", "obstructedByMap", "obstructedByEntities",
                            "obstructsEntities", "sprite", "adjacentActivation", "activationScript", "movement",
                            "movementScript", "steps", "delay", "x1", "y1", "x2", "y2", "wanderZone",
                            "chaseTarget", "chaseDistance"};
    // The count and the loop together pin the exact set of 22 fields: a missing name fails the
    // loop, and an added field fails the count.
    EXPECT_EQ(ent.size(), std::size(fields));
    for (const char* f : fields) EXPECT_TRUE(ent.contains(f)) << f;
    EXPECT_EQ(j["tiles"], Json::parse("[[5,0,0,0,0,0],[0,0,0,0,0,4294967295]]"));
    EXPECT_EQ(j["obstruction"], Json::parse("[0,1,0,0,0,0]"));
    EXPECT_EQ(j["zoneMap"], Json::parse("[0,0,0,2,0,0]"));

    // Without --cells there are no grids.
    r = Cli("info --json " + Quoted("cur.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json plain = Json::parse(r.out);
    EXPECT_FALSE(plain.contains("tiles"));
    EXPECT_FALSE(plain.contains("zoneMap"));
    EXPECT_EQ(plain["layers"], j["layers"]);
}

// Each frame carries its own size; the set's stored frame size (16 x 16
// here) says nothing about them.
TEST_F(CliTest, InfoOfASpriteSetTellsTheFramesSizes) {
    // Repeated sizes are told once, in the order they first appear: 24 x 32, 8 x 8, 24 x 32 counts
    // as 2 sizes. With no frames at all, the set's stored size is shown instead.
    const struct {
        std::vector<std::pair<int, int>> frames;
        const char* line;
    } cases[] = {
        {{{24, 32}, {24, 32}}, "frames: 2, 4 bytes per pixel, frame size 24 x 32"},
        {{{24, 32}, {8, 8}, {24, 32}}, "frames: 3, 4 bytes per pixel, frames of 2 sizes: 24 x 32, 8 x 8"},
        {{}, "frames: 0, 4 bytes per pixel, frame size 16 x 16"},
    };
    for (const auto& c : cases) {
        Chr chr;
        // Starts from an empty list, so that the saved set holds the frames of the case and no
        // others.
        chr.frames.clear();
        for (auto [w, h] : c.frames) chr.frames.emplace_back(w, h, 4);
        ASSERT_TRUE(chr.Save(dir.File("s.chr").c_str()));
        const CliRun r = Cli("info " + Quoted("s.chr"));
        EXPECT_EQ(r.code, 0) << r.err;
        // The newline is part of the match, so extra text after the expected sizes would fail.
        EXPECT_NE(r.out.find(std::string(c.line) + "\n"), std::string::npos) << r.out;
    }
}

TEST_F(CliTest, InfoOfALegacyMap) {
    WriteLegacy("old.map");
    CliRun r = Cli("info --json --cells " + Quoted("old.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["version"], 5);
    EXPECT_EQ(j["renderString"], "1e");
    EXPECT_EQ(j["headerValue1"], 300);
    EXPECT_EQ(j["layers"][0], Json::parse(R"({"multX":-1,"divX":2,"multY":1,"divY":1,"transparency":1})"));
    // The legacy file holds no zone or entity names, so loading makes them from the index: Zone0
    // and Ent0.
    EXPECT_EQ(j["zones"][0]["name"], "Zone0");
    EXPECT_EQ(j["zones"][0]["description"], "Caf\u00e9");  // the byte E9 as U+00E9
    EXPECT_EQ(j["zones"][0]["script"], "event3");
    EXPECT_EQ(j["entities"][0]["name"], "Ent0");
    EXPECT_EQ(j["entities"][0]["x"], 48);
    EXPECT_EQ(j["entities"][0]["y"], 80);
    EXPECT_EQ(j["entities"][0]["sprite"], "hero.chr");
    EXPECT_EQ(j["entities"][0]["speed"], 25);
    EXPECT_EQ(j["entities"][0]["movementScript"], "U1D");
    EXPECT_EQ(j["entities"][0]["activationScript"], "event8");
    EXPECT_EQ(j["tiles"], Json::parse("[[1,2,3,4,4,4]]"));
    EXPECT_EQ(j["obstruction"], Json::parse("[1,0,0,0,0,2]"));
    EXPECT_EQ(j["zoneMap"], Json::parse("[0,0,1,1,0,0]"));

    r = Cli("info " + Quoted("old.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* part : {"version 5", "3 x 2", "1 layer", "old.vsp", "old.mod", "Zone0", "Ent0", "(48, 80)"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

    r = Cli("info --cells " + Quoted("old.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The text numbers layers from 1, while the JSON array starts at 0. Each map row becomes one
    // indented line.
    EXPECT_NE(r.out.find("tiles of layer 1:\n  1 2 3\n  4 4 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("obstruction:\n  1 0 0\n  0 0 2\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, ConvertedLegacyMapLoadsBackTheSame) {
    std::string old = WriteLegacy("old.map");
    CliRun r = Cli("convert " + Quoted("old.map") + " " + Quoted("new.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    Map legacy, converted;
    ASSERT_TRUE(legacy.Load(old.c_str()));
    ASSERT_TRUE(converted.Load(dir.File("new.map").c_str()));
    // Transparency is left out because the current format does not keep it: the legacy layer has
    // 1, and the converted one loads without it.
    ExpectSameMap(converted, legacy, /*transparency=*/false);
    std::vector<uint8_t> head = ReadBytes(dir.File("new.map"));
    ASSERT_GE(head.size(), 6u);
    // Byte 4 follows the four bytes "MAP" and F9 and holds the version digit, so the output is in
    // the current format and not a copy of the old file.
    EXPECT_EQ(head[4], '6');

    // A current map converts to the same bytes.
    r = Cli("convert " + Quoted("new.map") + " " + Quoted("again.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.File("again.map")), ReadBytes(dir.File("new.map")));
}

TEST_F(CliTest, FileErrorsExitWithOne) {
    WriteBytes(dir.File("junk.bin"), {1, 2, 3, 4, 5, 6, 7, 8});
    // The signature is right up to its version digit, which is 7, where current maps have 6.
    WriteBytes(dir.File("bad.map"), {0x4D, 0x41, 0x50, 0xF9, 0x37, 0x00});
    ByteWriter damaged;
    damaged.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x36).U8(0x00).Str("a").Str("").Str("1");
    // The header is well formed up to the width, -5, so the refusal must come from the size check
    // and not from the signature.
    damaged.I32(-5).I32(10).I32(0).I32(0).U8(0).I32(1);
    WriteBytes(dir.File("damaged.map"), damaged.bytes);
    Map ok;
    ASSERT_TRUE(ok.Save(dir.File("ok.map").c_str()));
    // 500,000 empty zones: 12.5 MB of file, gigabytes of zone records.
    ASSERT_TRUE(ok.Save(dir.File("zones.map").c_str()));
    std::vector<uint8_t> zones = ReadBytes(dir.File("zones.map"));
    // An empty map ends in two 32-bit counts, zones and entities, both 0. These 8 bytes are cut
    // off and replaced by a count of 500,000, 25 zero bytes for each zone, and an entity count of
    // 0. If the default map gained a zone or an entity, the cut would fall in the wrong place.
    zones.resize(zones.size() - 8);
    ByteWriter counts;
    counts.I32(500000).Zeros(size_t{500000} * 25).I32(0);
    zones.insert(zones.end(), counts.bytes.begin(), counts.bytes.end());
    WriteBytes(dir.File("zones.map"), zones);

    struct Case {
        std::string args, file, reason;
    };
    // Both halves of a conversion can fail: one case has a bad input with a good output path, the
    // other a good input with a folder that does not exist.
    const Case cases[] = {
        {"info " + Quoted("missing.map"), "missing.map", "cannot open"},
        {"info " + Quoted("junk.bin"), "junk.bin", "unknown signature"},
        {"info --json " + Quoted("bad.map"), "bad.map", "signature"},
        {"info " + Quoted("damaged.map"), "damaged.map", "map size"},
        {"info " + Quoted("zones.map"), "zones.map", "zone count 500000 is too large"},
        {"convert " + Quoted("damaged.map") + " " + Quoted("out.map"), "damaged.map", "map size"},
        {"convert " + Quoted("ok.map") + " " + Quoted("no/such/dir/out.map"), "out.map", "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // Nothing may reach standard output on failure, so a caller that reads JSON from it never
        // gets half a document.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The conversion of damaged.map named this output, and a failed read must not create it.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.map")));
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    Map ok;
    ASSERT_TRUE(ok.Save(dir.File("ok.map").c_str()));
    // The file named in these cases is valid, so a code of 2 can only come from the arguments. The
    // empty string runs the program with no command.
    const std::string cases[] = {
        "",
        "frobnicate",
        "info",
        "info --no-such-option " + Quoted("ok.map"),
        "info " + Quoted("ok.map") + " extra",
        "convert " + Quoted("ok.map"),
        "convert",
    };
    for (const std::string& args : cases) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST_F(CliTest, HelpForEachCommand) {
    CliRun r = Cli("--help");
    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above, which write to standard error.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("info"), std::string::npos);
    EXPECT_NE(r.out.find("convert"), std::string::npos);
    r = Cli("info --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--json"), std::string::npos);
    EXPECT_NE(r.out.find("--cells"), std::string::npos);
    r = Cli("convert --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("IN OUT"), std::string::npos);
}

TEST_F(CliTest, VersionIsTheProjectsOne) {
    CliRun r = Cli("--version");
    EXPECT_EQ(r.code, 0);
    // The whole output is compared, newline included. GLK_VERSION is fixed when the test is
    // compiled, so the test and the program must be built from the same version header.
    EXPECT_EQ(r.out, std::string("gridlark-cli ") + GLK_VERSION + "\n");
}

}  // namespace

#endif  // _WIN32
