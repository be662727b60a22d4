// gridlark-cli export-tmx and import-tmx, run as child processes: the
// arguments, the files each reads and writes and what it prints (what the
// library decides is tested in process, tmx_test.cpp); and Tiled's own
// tmxrasterizer on an exported map. Native build only (child processes
// through the shell).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/png_io.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"
#include "unit/cli_runner.h"
#include "unit/test_util.h"
#include "unit/tmx_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace tmx_fixtures;

class TmxCliTest : public CliFixture {
protected:
    std::string Q(const std::string& name) { return Quoted(name); }
    bool Exists(const std::string& name) { return fs::exists(dir.File(name)); }
    void PutText(const std::string& name, const std::string& text) {
        WriteBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
    // What export-tmx would write for the map file `map`, written here by
    // the library under STEM.*.
    void PutExport(const std::string& map, const std::string& tileset, const std::string& stem) {
        Map m;
        ASSERT_TRUE(m.Load(dir.File(map).c_str()));
        Vsp vsp;
        ASSERT_TRUE(vsp.Load(dir.File(tileset).c_str()));
        TmxExport e;
        ASSERT_TRUE(ExportTmx(m, vsp, stem, e)) << e.refusal;
        PutText(stem + ".tmx", e.tmx);
        PutText(e.tsxName, e.tsx);
        WriteBytes(dir.File(e.sheetName), e.sheet);
        WriteBytes(dir.File(e.markerName), e.markers);
    }
    struct CommandCase {
        std::string args;
        int code;
        std::string out, err;  // found in what it prints; empty: prints nothing
    };
    void ExpectCommand(const CommandCase& c) {
        SCOPED_TRACE(c.args);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.out.empty()) EXPECT_EQ(r.out, "");
        else EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (c.err.empty()) EXPECT_EQ(r.err, "");
        else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    void ExpectNoTemporaries() {
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().string().find("gltmp"), std::string::npos) << entry.path();
    }
};


// The command writes the library's four files beside OUT.tmx, and its
// conventions: help, usage errors, files it cannot read or write, a map
// the export cannot carry; nothing is written when it fails.
TEST_F(TmxCliTest, ExportTmxCommand) {
    Map full;
    MakeFullMap(full);
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    ASSERT_TRUE(full.Save(dir.File("full.map").c_str()));
    ASSERT_TRUE(vsp.Save(dir.File("t.vsp").c_str()));
    fs::create_directory(dir.path / "tmx");
    CliRun r = Cli("export-tmx " + Q("full.map") + " " + Q("tmx/level.tmx") + " --tileset " + Q("t.vsp"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Map loaded;
    ASSERT_TRUE(loaded.Load(dir.File("full.map").c_str()));
    Vsp tiles;
    ASSERT_TRUE(tiles.Load(dir.File("t.vsp").c_str()));
    TmxExport expected;
    ASSERT_TRUE(ExportTmx(loaded, tiles, "level", expected));
    EXPECT_EQ(Slurp(dir.File("tmx/level.tmx")), expected.tmx);
    EXPECT_EQ(Slurp(dir.File("tmx/level.tsx")), expected.tsx);
    EXPECT_TRUE(ReadBytes(dir.File("tmx/level.png")) == expected.sheet);
    EXPECT_TRUE(ReadBytes(dir.File("tmx/level-markers.png")) == expected.markers);

    Map m;
    ASSERT_TRUE(m.Save(dir.File("a.map").c_str()));
    MakeTileset(vsp, 16, 16, 4);
    ASSERT_TRUE(vsp.Save(dir.File("untitled.vsp").c_str()));
    Map wide;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(wide.AddLayer());
    ASSERT_TRUE(wide.Save(dir.File("seven.map").c_str()));
    const CommandCase cases[] = {
        {"export-tmx --help", 0, "gridlark-cli export-tmx", ""},
        {"export-tmx " + Q("a.map"), 2, "", "missing OUT"},
        {"export-tmx " + Q("missing.map") + " " + Q("o.tmx"), 1, "", "missing.map: cannot open"},
        {"export-tmx " + Q("a.map") + " " + Q("o.tmx") + " --tileset " + Q("none.vsp"), 1, "", "none.vsp: cannot load"},
        {"export-tmx " + Q("seven.map") + " " + Q("o.tmx"), 1, "",
         "seven.map: cannot export: the map has 7 layers; a TMX export holds at most 6"},
        {"export-tmx " + Q("a.map") + " " + Q("no/such/dir/o.tmx"), 1, "", "cannot write the file"},
    };
    for (const CommandCase& c : cases) ExpectCommand(c);
    for (const char* f : {"o.tmx", "o.tsx", "o.png", "o-markers.png"}) EXPECT_FALSE(Exists(f)) << f;
    ExpectNoTemporaries();
}

// The command reads the TMX and the files it names through File, prints
// the library's refusals and warnings, and decides where the map and its
// tileset go: beside the map under the stored name's file part, never over
// a tileset it was not given (an honest round trip keeps the tileset as it
// is, strands, description and all; a TMX naming another file as its
// tileset cannot write over it) nor over one of its inputs.
TEST_F(TmxCliTest, ImportTmxCommand) {
    // An external tileset in a folder of its own, its image in another.
    fs::create_directories(dir.path / "sets/img");
    PutText("sets/img/rocks.png", RocksSheet());
    PutText("sets/rocks.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + TilesetBody("img/rocks.png") + "</tileset>\n");
    PutText("in.tmx", TmxText(kMapAttributes, "<tileset firstgid=\"1\" source=\"sets/rocks.tsx\"/>\n" +
                                                  Layer(1, "Ground", "", Data("csv", {1, 9, 12, 4, 5, 6}))));
    CliRun r = Cli("import-tmx " + Q("in.tmx") + " " + Q("out.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("in.tmx: warning: layer \"Ground\": 2 cells hold tiles beyond the tileset's 8"),
              std::string::npos)
        << r.err;
    Map back;
    ASSERT_TRUE(back.Load(dir.File("out.map").c_str()));
    EXPECT_STREQ(back.VspName(), "out.vsp");
    Vsp tiles;
    ASSERT_TRUE(tiles.Load(dir.File("out.vsp").c_str()));
    EXPECT_EQ(tiles.tileCount, 8);

    // A refusal names the file and writes nothing.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(dir.File("new.map"), old);
    PutText("bad.tmx", TmxText(kMapAttributes, Layer(1, "Ground", "", Data("csv", {1, 2, 3}))));
    r = Cli("import-tmx " + Q("bad.tmx") + " " + Q("new.map") + " --vsp " + Q("new.vsp"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.tmx: refused: layer \"Ground\" holds 3 cells, not the map's 6"), std::string::npos)
        << r.err;
    EXPECT_TRUE(ReadBytes(dir.File("new.map")) == old);
    EXPECT_FALSE(Exists("new.vsp"));

    // The round trip: the map comes back, the tileset is left as it was.
    Map m;
    m.New();
    m.SetVspName("level.vsp");
    ASSERT_TRUE(m.Save(dir.File("level.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    strcpy(vsp.description, "rocks and grass");
    for (int s = 0; s < Vsp::kAnimCount; ++s) vsp.anims[s] = VspAnim{static_cast<uint16_t>(s % 8), 7, 10, 0, s % 4};
    vsp.anims[5].reserved = 9;
    ASSERT_TRUE(vsp.Save(dir.File("level.vsp").c_str()));
    const std::vector<uint8_t> vspBytes = ReadBytes(dir.File("level.vsp"));
    PutExport("level.map", "level.vsp", "level");
    r = Cli("import-tmx " + Q("level.tmx") + " " + Q("level.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir.File("level.vsp")) == vspBytes);

    // With --vsp the strands and the description come from the TMX.
    r = Cli("import-tmx " + Q("level.tmx") + " " + Q("copy.map") + " --vsp " + Q("copy.vsp"));
    ASSERT_EQ(r.code, 0) << r.err;
    Vsp copy;
    ASSERT_TRUE(copy.Load(dir.File("copy.vsp").c_str()));
    EXPECT_STREQ(copy.description, "rocks and grass");
    EXPECT_EQ(0, memcmp(copy.anims, vsp.anims, sizeof vsp.anims));

    // A TMX that names a file beside the output as its tileset.
    const std::string tmx = Slurp(dir.File("level.tmx"));
    Map other;
    other.New();
    ASSERT_TRUE(other.Save(dir.File("other.map").c_str()));
    Vsp different;
    MakeTileset(different, 16, 16, 5);
    ASSERT_TRUE(different.Save(dir.File("different.vsp").c_str()));
    struct Case {
        const char* vspName;  // the name the TMX gives its tileset
        const char* message;
    };
    const Case cases[] = {
        {"evil.tmx", "refused: this output is the input"},              // the TMX itself
        {"level.tsx", "refused: this output is the input"},             // its tileset file
        {"level.png", "refused: this output is the input"},             // its sheet
        {"other.map", "does not hold the imported tiles; give --vsp"},  // a map beside the output
        {"different.vsp", "does not hold the imported tiles; give --vsp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vspName);
        std::string text = tmx;
        const size_t at = text.find("value=\"level.vsp\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 18, std::string("value=\"") + c.vspName + "\"");
        PutText("evil.tmx", text);
        const std::vector<uint8_t> before = ReadBytes(dir.File(c.vspName)), map = ReadBytes(dir.File("level.map"));
        r = Cli("import-tmx " + Q("evil.tmx") + " " + Q("level.map"));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(ReadBytes(dir.File(c.vspName)) == before);
        EXPECT_TRUE(ReadBytes(dir.File("level.map")) == map);
    }

    ASSERT_TRUE(m.Save(dir.File("a.map").c_str()));
    const CommandCase conventions[] = {
        {"import-tmx --help", 0, "gridlark-cli import-tmx", ""},
        {"import-tmx", 2, "", "missing IN"},
        {"import-tmx " + Q("x.tmx") + " " + Q("y.map") + " --bogus", 2, "", "bogus"},
        {"import-tmx " + Q("missing.tmx") + " " + Q("o.map"), 1, "", "missing.tmx: cannot open"},
        {"import-tmx " + Q("a.map") + " " + Q("o.map"), 1, "", "a.map: refused: not a TMX file"},
    };
    for (const CommandCase& c : conventions) ExpectCommand(c);
    EXPECT_FALSE(Exists("o.map"));
    ExpectNoTemporaries();
}

// Tiled's own renderer draws an exported map as gridlark-cli render does:
// two layers, the upper one keyed (tile 0 empty, transparent pixels show
// the layer below), several tiles, layers stacked by the render string.
TEST_F(TmxCliTest, TmxrasterizerDrawsTheExportedMapLikeRender) {
    if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmxrasterizer (Debian's tiled package, installed by scripts/install-deps) is missing";
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    Map m;
    ASSERT_TRUE(m.Resize(9, 7));
    ASSERT_TRUE(m.AddLayer());
    ASSERT_TRUE(m.AddLayer());
    m.SetRenderString("21ER");  // layer 2 at the bottom, opaque; layer 1 keyed; layer 3 hidden
    const uint32_t opaque[] = {0, 1, 2, 5, 6, 7};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            m.SetTile(x, y, 1, opaque[(x * 3 + y) % 6]);
            m.SetTile(x, y, 0, static_cast<uint32_t>((x + 2 * y) % 5));  // 0 empty, 3 and 4 partly clear
            m.SetTile(x, y, 2, 6);
        }
    m.AddEntity(20, 20);  // entities are not part of the picture
    m.SetVspName("t.vsp");
    ASSERT_TRUE(m.Save(dir.File("m.map").c_str()));
    ASSERT_TRUE(vsp.Save(dir.File("t.vsp").c_str()));
    PutExport("m.map", "t.vsp", "m");
    CliRun r = Cli("render " + Q("m.map") + " " + Q("ours.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir.path.string() +
                                "' tmxrasterizer --no-smoothing --hide-layer Entities " + Q("m.tmx") + " " +
                                Q("theirs.png") + " >" + Q("raster.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(dir.File("raster.log"));

    std::unique_ptr<PngPixels> ours = ReadPng(dir.File("ours.png").c_str());
    std::unique_ptr<PngPixels> theirs = ReadPng(dir.File("theirs.png").c_str());
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(theirs->width, 9 * 16);
    ASSERT_EQ(theirs->height, 7 * 16);
    ASSERT_EQ(ours->width, theirs->width);
    ASSERT_EQ(ours->height, theirs->height);
    int differ = 0;
    for (size_t i = 0; i < ours->pixels.size(); i += 4)
        differ += memcmp(&ours->pixels[i], &theirs->pixels[i], 4) != 0;
    EXPECT_EQ(differ, 0) << "pixels differing between gridlark-cli render and tmxrasterizer";
}

// After an import the command says what it made on stdout; with --strict
// each warning is a refusal and nothing is written.
TEST_F(TmxCliTest, ImportTmxSummaryAndStrict) {
    PutText("a.png", ColumnSheet(10, 3));
    PutText("b.png", ColumnSheet(70, 2));
    const std::string data = "<data encoding=\"csv\">1,2,3,4,536870916,536870916</data>";  // 4 rotated: 0x20000004
    PutText("in.tmx", TmxText(kMapAttributes, ColumnTileset(1, "a", "a.png", 3) + ColumnTileset(4, "b", "b.png", 2) +
                                                  Layer(1, "Ground", "", data) +
                                                  Layer(2, "Fog", "opacity=\"0.5\" offsetx=\"2\"",
                                                        "<data encoding=\"csv\">0,2,3,4,536870916,0</data>")));
    CliRun r = Cli("import-tmx " + Q("in.tmx") + " " + Q("out.map"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported " + dir.File("in.tmx") + ": 6 tiles, 2 tilesets merged, 1 transformed tile baked, 2 warnings\n");
    const std::string warnings[] = {"layer \"Fog\": opacity 0.5 left out; the map draws its layers opaque",
                                    "layer \"Fog\": offset (2, 0) left out; the map's layers lie on its tile grid"};
    for (const std::string& w : warnings) EXPECT_NE(r.err.find("in.tmx: warning: " + w), std::string::npos) << r.err;

    r = Cli("import-tmx --strict " + Q("in.tmx") + " " + Q("strict.map"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    for (const std::string& w : warnings)
        EXPECT_NE(r.err.find("in.tmx: refused (--strict): " + w), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("strict.map"));
    EXPECT_FALSE(Exists("strict.vsp"));

    // Nothing to warn of: --strict imports.
    PutText("plain.tmx", TmxText(kMapAttributes, ColumnTileset(1, "a", "a.png", 3) +
                                                     Layer(1, "Ground", "", "<data encoding=\"csv\">1,2,3,1,0,536870915</data>")));
    r = Cli("import-tmx --strict " + Q("plain.tmx") + " " + Q("plain.map"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "imported " + dir.File("plain.tmx") + ": 4 tiles, 1 tileset merged, 1 transformed tile baked, 0 warnings\n");
}

// Tiled's renderer draws a Tiled map with flipped and rotated tiles and
// several tilesets as gridlark-cli render draws the imported map. They
// are compared where tmxrasterizer draws opaque pixels: where no layer
// has a tile pixel, Tiled leaves the picture transparent, while render
// draws the map's first layer opaque (its transparent pixels black).
TEST_F(TmxCliTest, RenderOfAnImportedTiledMapMatchesTmxrasterizer) {
    if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmxrasterizer (Debian's tiled package, installed by scripts/install-deps) is missing";
    PutText("a.png", ColumnSheet(10, 3));
    PutText("b.png", ColumnSheet(70, 3));
    PutText("c.png", ColumnSheet(130, 2));
    const std::string tilesets =
        ColumnTileset(1, "a", "a.png", 3) + ColumnTileset(10, "b", "b.png", 3) + ColumnTileset(20, "c", "c.png", 2);
    const uint32_t flips[8] = {0, kH, kV, kH | kV, kD, kD | kH, kD | kV, kD | kH | kV};
    const auto layer = [](int id, const std::vector<uint32_t>& gids) {
        return "<layer id=\"" + std::to_string(id) + "\" name=\"L" + std::to_string(id) +
               "\" width=\"8\" height=\"2\">\n" + Data("base64+zlib", gids) + "</layer>\n";
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> ground, top;
    };
    std::vector<uint32_t> transformed;  // every transformation of b's tile 1, then of c's tile 0
    for (uint32_t f : flips) transformed.push_back(f | 11);
    for (uint32_t f : flips) transformed.push_back(f | 20);
    const Case cases[] = {
        {"every transformation", std::vector<uint32_t>(16, 2), transformed},
        {"three tilesets",
         {3, 2, 3, 10, 11, 12, 20, 21, kD | kH | 3, kV | 12, 21, 1, 2, 3, 10, 0},
         // Tile 0 (gid 1) on the upper layer, drawn from a copy.
         {1, 20, 0, 21, kH | 21, kH | 2, 0, 10, 11, 12, 0, 0, kD | 21, kD | 21, 3, 1}},
    };
    const std::string attributes =
        "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"8\" height=\"2\" tilewidth=\"4\" "
        "tileheight=\"4\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\"";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "m" + std::to_string(++n);
        PutText(stem + ".tmx", TmxText(attributes, tilesets + layer(1, c.ground) + layer(2, c.top)));
        CliRun r = Cli("import-tmx " + Q(stem + ".tmx") + " " + Q(stem + ".map"));
        ASSERT_EQ(r.code, 0) << r.err;
        r = Cli("render " + Q(stem + ".map") + " " + Q(stem + "-ours.png"));
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir.path.string() +
                                    "' tmxrasterizer --no-smoothing " + Q(stem + ".tmx") + " " +
                                    Q(stem + "-theirs.png") + " >" + Q("raster.log") + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(dir.File("raster.log"));
        std::unique_ptr<PngPixels> ours = ReadPng(dir.File(stem + "-ours.png").c_str());
        std::unique_ptr<PngPixels> theirs = ReadPng(dir.File(stem + "-theirs.png").c_str());
        ASSERT_TRUE(ours && theirs);
        ASSERT_EQ(theirs->width, 32);
        ASSERT_EQ(theirs->height, 8);
        ASSERT_EQ(ours->width, theirs->width);
        ASSERT_EQ(ours->height, theirs->height);
        int compared = 0, differ = 0;
        for (size_t i = 0; i < ours->pixels.size(); i += 4) {
            if (theirs->pixels[i + 3] != 255) continue;
            ++compared;
            differ += memcmp(&ours->pixels[i], &theirs->pixels[i], 3) != 0;
        }
        EXPECT_EQ(differ, 0) << "pixels differing between gridlark-cli render and tmxrasterizer";
        // Only the holes of the ground's tiles, where no upper tile
        // covers them, and the empty cell are left out.
        EXPECT_GE(compared, 32 * 8 - 16 - 16);
    }
}

}  // namespace

#endif
