// ImportTmx and ExportTmx in process: maps and tilesets made here, TMX
// texts as Tiled writes them, and the files they name held in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/map.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"
#include "tmx/tmx_import.h"
#include "unit/allocation_limit.h"
#include "unit/map_compare.h"
#include "unit/test_util.h"
#include "unit/tmx_fixtures.h"

namespace {

using namespace tmx_fixtures;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The files of an export as the import's reader finds them beside the TMX.
TmxMemoryFiles FilesOf(const TmxExport& e) {
    TmxMemoryFiles files;
    files.files[e.tsxName] = e.tsx;
    files.files[e.sheetName] = Text(e.sheet);
    files.files[e.markerName] = Text(e.markers);
    return files;
}

// A map saved and loaded as the editor would, so that the export sees what
// a map file gives (vspName, render string as stored).
Map Saved(const Map& m) {
    TempDir dir;
    EXPECT_TRUE(m.Save(dir.File("m.map").c_str()));
    Map back;
    EXPECT_TRUE(back.Load(dir.File("m.map").c_str()));
    return back;
}

TEST(TmxTest, ExportThenImportGivesTheSameMapBytes) {
    struct Case {
        const char* name;
        bool full;  // MakeFullMap, else a new map
        int tw, th, bpp;
    };
    const Case cases[] = {{"every field", true, 16, 16, 4}, {"new map, 8-bit 8 x 12 tiles", false, 8, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        Map original;
        if (c.full) MakeFullMap(original);
        Vsp vsp;
        MakeTileset(vsp, c.tw, c.th, 8);
        if (c.bpp == 1) {
            // Index k at pixel k, entry k the colour (k, 2k, 3k); index 0 transparent.
            vsp.Release();
            vsp.bpp = 1;
            vsp.pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(8 * c.tw * c.th));
            for (int i = 0; i < 8 * c.tw * c.th; ++i) vsp.pixels[i] = static_cast<uint8_t>(i % 21);
            for (int e = 0; e < 256; ++e)
                for (int k = 0; k < 3; ++k) vsp.palette[e * 3 + k] = static_cast<uint8_t>((e * (k + 1)) % 64);
        }
        const std::string mapFile = work.File("level.map");
        ASSERT_TRUE(original.Save(mapFile.c_str()));
        Map loaded;
        ASSERT_TRUE(loaded.Load(mapFile.c_str()));
        TmxExport exported;
        ASSERT_TRUE(ExportTmx(loaded, vsp, "level", exported)) << exported.refusal;
        EXPECT_EQ(exported.tsxName, "level.tsx");
        EXPECT_EQ(exported.sheetName, "level.png");
        EXPECT_EQ(exported.markerName, "level-markers.png");
        for (const std::string* text : {&exported.tmx, &exported.tsx}) EXPECT_FALSE(text->empty());
        for (const auto* png : {&exported.sheet, &exported.markers}) EXPECT_TRUE(ReadPngBytes(png->data(), png->size()));

        TmxMemoryFiles files = FilesOf(exported);
        TmxImport imported;
        ASSERT_TRUE(ImportTmx(exported.tmx, "level.tmx", files, "proposed.vsp", imported)) << imported.refusal;
        EXPECT_TRUE(imported.warnings.empty() || c.full);  // the full map has tiles past the tileset
        ASSERT_TRUE(imported.map.Save(work.File("back.map").c_str()));
        const std::vector<uint8_t> before = ReadBytes(mapFile), after = ReadBytes(work.File("back.map"));
        EXPECT_TRUE(before == after) << "saved bytes differ: " << before.size() << " and " << after.size();
        ExpectSameMap(imported.map, original);
        // The map keeps the tileset name it stored, not the one proposed.
        EXPECT_EQ(imported.vspName, original.vspName.text);

        // The tileset comes back with the pixels the editor draws (index 0
        // transparent); the exported one is left as it was.
        EXPECT_EQ(vsp.bpp, c.bpp);
        vsp.ConvertTo32();
        const Vsp& tiles = imported.vsp;
        EXPECT_EQ(tiles.tileWidth, c.tw);
        EXPECT_EQ(tiles.tileHeight, c.th);
        ASSERT_EQ(tiles.tileCount, 8);
        EXPECT_EQ(0, memcmp(tiles.pixels.get(), vsp.pixels.get(), static_cast<size_t>(8 * vsp.TileBytes())));
    }
}

TEST(TmxTest, ExportStacksLayersAsTheEditorDrawsThem) {
    Map full;
    MakeFullMap(full);
    const Map m = Saved(full);
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    TmxExport exported;
    ASSERT_TRUE(ExportTmx(m, vsp, "full", exported)) << exported.refusal;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(exported.tmx.c_str()));
    pugi::xml_node map = doc.child("map");
    EXPECT_STREQ(map.attribute("orientation").value(), "orthogonal");
    EXPECT_STREQ(map.attribute("infinite").value(), "0");
    EXPECT_STREQ(map.child("tileset").attribute("source").value(), "full.tsx");
    EXPECT_STREQ(map.child("tileset").attribute("firstgid").value(), "1");
    // Render string "3E1R": layer 3 at the bottom, then 1, then the hidden
    // layer 2 and the hidden grids.
    struct Expected {
        const char* name;
        bool visible;
        const char* parallaxX;
        const char* parallaxY;
    };
    const Expected expected[] = {{"Layer 3", true, "0", "3.5"},
                                 {"Layer 1", true, "", ""},
                                 {"Layer 2", false, "0.333333333", "-0.4"},
                                 {"Obstructions", false, "", ""},
                                 {"Zones", false, "", ""}};
    std::vector<pugi::xml_node> layers;
    for (pugi::xml_node l : map.children("layer")) layers.push_back(l);
    ASSERT_EQ(layers.size(), std::size(expected));
    for (size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(layers[i].attribute("name").value(), expected[i].name);
        EXPECT_EQ(layers[i].attribute("visible").as_int(1) != 0, expected[i].visible);
        EXPECT_STREQ(layers[i].attribute("parallaxx").value(), expected[i].parallaxX);
        EXPECT_STREQ(layers[i].attribute("parallaxy").value(), expected[i].parallaxY);
        EXPECT_STREQ(layers[i].child("data").attribute("encoding").value(), "base64");
        EXPECT_STREQ(layers[i].child("data").attribute("compression").value(), "zlib");
    }
    // Tile t is gid t + 1, but tile 0 only on the layer drawn first: on the
    // others the editor draws nothing for it, as Tiled for gid 0.
    const std::vector<uint32_t> bottom = LayerGids(layers[0]), layer1 = LayerGids(layers[1]);
    ASSERT_EQ(bottom.size(), 35u);
    ASSERT_EQ(layer1.size(), 35u);
    EXPECT_EQ(bottom[0], m.GetTile(0, 0, 2) + 1);  // tile 1
    EXPECT_EQ(bottom[1], 1u);                      // tile 0
    EXPECT_EQ(layer1[0], 0u);                      // tile 0
    EXPECT_EQ(layer1[1], 2u);                      // tile 1
    EXPECT_EQ(layer1[34], 251u);                   // tile 250, past the tileset
    // Markers start past every gid a layer uses.
    const uint32_t markers =
        map.find_child_by_attribute("tileset", "name", "Gridlark markers").attribute("firstgid").as_uint();
    EXPECT_EQ(markers, 252u);
    const std::vector<uint32_t> obstructions = LayerGids(layers[3]), zones = LayerGids(layers[4]);
    EXPECT_EQ(obstructions[1], markers + 1);
    EXPECT_EQ(obstructions[8], markers + 7);
    EXPECT_EQ(obstructions[0], 0u);
    EXPECT_EQ(zones[4 * 7], markers + 9);

    pugi::xml_node entities = map.find_child_by_attribute("objectgroup", "name", "Entities");
    ASSERT_TRUE(entities);
    pugi::xml_node guard = entities.child("object");
    EXPECT_STREQ(guard.attribute("name").value(), "guard");
    EXPECT_STREQ(guard.attribute("x").value(), "-16");
    EXPECT_TRUE(guard.child("point"));
    EXPECT_STREQ(
        guard.child("properties").find_child_by_attribute("property", "name", "sprite").attribute("value").value(),
        "h\u00e9ros.chr");
    pugi::xml_node props = map.child("properties");
    EXPECT_STREQ(props.find_child_by_attribute("property", "name", "musicName").attribute("value").value(),
                 "m\u00fcsik \u00ab\u00bb.it");
    EXPECT_STREQ(props.find_child_by_attribute("property", "name", "renderString").attribute("value").value(), "3E1R");
}

// What the map cannot carry is refused, naming the document at fault.
TEST(TmxTest, ExportRefusesWhatTmxCannotCarry) {
    Map seven;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(seven.AddLayer());
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 4);
    TmxExport exported;
    EXPECT_FALSE(ExportTmx(seven, vsp, "o", exported));
    EXPECT_EQ(exported.fault, TmxExportFault::Map);
    EXPECT_EQ(exported.refusal, "cannot export: the map has 7 layers; a TMX export holds at most 6, the layers the "
                                "editor shows");
    EXPECT_TRUE(exported.tmx.empty() && exported.sheet.empty());
}

// Maps as Tiled writes them: 3 x 2 tiles of 4 x 4 pixels, layers "Ground"
// (gids 1..6), "Top" (parallax 0.5, 0.25) and the hidden "Clouds"; the
// tileset image has a margin of 1, a spacing of 2 and magenta as its
// transparent colour.
class TmxImportTest : public testing::Test {
protected:
    TmxMemoryFiles files;
    TmxImport imported;

    void SetUp() override { files.files["rocks.png"] = RocksSheet(); }
    bool Import(const std::string& attributes, const std::string& body) {
        return ImportTmx(TmxText(attributes, body), "in.tmx", files, "out.vsp", imported);
    }
    // A refusal case: the map's attributes and body, and the start of the
    // refusal (or a part of it, where said).
    struct Case {
        const char* name;
        std::string attributes, body, message;
    };
    // The map attributes with `from` replaced by `to`.
    static std::string With(const std::string& from, const std::string& to) {
        std::string a = kMapAttributes;
        a.replace(a.find(from), from.size(), to);
        return a;
    }
    static std::string Embedded(uint32_t firstGid = 1) {
        return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" " + TilesetBody("rocks.png").substr(9) +
               "</tileset>\n";
    }
};

TEST_F(TmxImportTest, ReadsEveryEncodingWithEmbeddedAndExternalTilesets) {
    files.files["sets/img/rocks.png"] = RocksSheet();
    files.files["sets/rocks.tsx"] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + TilesetBody("img/rocks.png") +
                                    "</tileset>\n";
    const std::vector<uint32_t> ground = {1, 2, 3, 4, 5, 6}, top = {0, 8, 0, 7, 0, 0}, clouds = {2, 2, 2, 2, 2, 2};
    for (const char* encoding : {"csv", "base64", "base64+zlib", "base64+gzip", "xml"}) {
        for (bool external : {false, true}) {
            SCOPED_TRACE(std::string(encoding) + (external ? ", external tileset" : ", embedded tileset"));
            const std::string tileset = external ? "<tileset firstgid=\"1\" source=\"sets/rocks.tsx\"/>\n" : Embedded();
            ASSERT_TRUE(Import(kMapAttributes, tileset + Layer(1, "Ground", "", Data(encoding, ground)) +
                                                   Layer(2, "Top", "parallaxx=\"0.5\" parallaxy=\"0.25\"", Data(encoding, top)) +
                                                   Layer(3, "Clouds", "visible=\"0\"", Data(encoding, clouds))))
                << imported.refusal;
            const std::vector<std::string> inputs =
                external ? std::vector<std::string>{"sets/rocks.tsx", "sets/img/rocks.png"} : std::vector<std::string>{"rocks.png"};
            EXPECT_EQ(imported.inputs, inputs);
            const Map& m = imported.map;
            EXPECT_EQ(m.width, 3);
            EXPECT_EQ(m.height, 2);
            ASSERT_EQ(m.LayerCount(), 3);
            for (size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(m.layers[0][i], ground[i] - 1) << i;
                EXPECT_EQ(m.layers[1][i], top[i] ? top[i] - 1 : 0) << i;
                EXPECT_EQ(m.layers[2][i], 1u) << i;
            }
            EXPECT_STREQ(m.RenderString(), "12ER");  // Clouds hidden
            EXPECT_STREQ(m.VspName(), "out.vsp");
            EXPECT_EQ(m.layerInfo[1].multX, 1);
            EXPECT_EQ(m.layerInfo[1].divX, 2);
            EXPECT_EQ(m.layerInfo[1].multY, 1);
            EXPECT_EQ(m.layerInfo[1].divY, 4);
            EXPECT_EQ(m.layerInfo[0].multX, 1);
            EXPECT_EQ(m.layerInfo[0].divX, 1);
            EXPECT_EQ(m.EntityCount(), 0);

            const Vsp& vsp = imported.vsp;
            EXPECT_EQ(vsp.tileWidth, 4);
            EXPECT_EQ(vsp.tileHeight, 4);
            ASSERT_EQ(vsp.tileCount, 8);
            for (int k = 0; k < 8; ++k)
                for (int v = 0; v < 4; ++v)
                    for (int u = 0; u < 4; ++u) {
                        const uint8_t* p = vsp.TilePixels(k) + (v * 4 + u) * 4;
                        const uint8_t want[4] = {static_cast<uint8_t>(30 * k + 1), static_cast<uint8_t>(40 * u),
                                                 static_cast<uint8_t>(50 * v), 255};
                        const uint8_t clear[4] = {0, 0, 0, 0};
                        ASSERT_EQ(0, memcmp(p, k == 5 && u == 0 && v == 0 ? clear : want, 4))
                            << "tile " << k << " pixel " << u << ", " << v;
                    }
        }
    }
}

TEST_F(TmxImportTest, RefusesWhatAMapCannotHold) {
    const std::string tileset = Embedded(), second = Embedded(9);
    const std::string plain = Data("csv", {1, 2, 3, 4, 5, 6});
    std::string sevenLayers;
    for (int i = 1; i <= 7; ++i) sevenLayers += Layer(i, "L" + std::to_string(i), "", plain);
    const std::string attributes = kMapAttributes;
    const Case cases[] = {
        {"isometric", With("orthogonal", "isometric"), tileset + Layer(1, "Ground", "", plain),
         "<map orientation=\"isometric\">: only orthogonal maps can be imported"},
        {"infinite", With("infinite=\"0\"", "infinite=\"1\""), tileset + Layer(1, "Ground", "", plain),
         "<map infinite=\"1\">: infinite maps cannot be imported"},
        {"two tilesets on a layer", attributes, tileset + second + Layer(1, "Ground", "", Data("csv", {1, 2, 9, 0, 0, 0})),
         "layer \"Ground\" draws from several tilesets (tileset \"rocks\" and tileset \"rocks\")"},
        {"flipped tile", attributes,
         tileset + Layer(1, "Ground", "", plain) + Layer(2, "Top", "", Data("csv", {0, 0x80000003u, 0, 0, 0, 0})),
         "layer \"Top\", cell (1, 0): flipped or rotated tiles cannot be imported"},
        {"rotated tile", attributes, tileset + Layer(1, "Ground", "", Data("base64+zlib", {1, 1, 1, 1, 1, 0x20000002u})),
         "layer \"Ground\", cell (2, 1): flipped or rotated tiles cannot be imported"},
        {"seven layers", attributes, tileset + sevenLayers, "layer \"L7\": more than 6 tile layers"},
        {"zstd", attributes, tileset + Layer(1, "Ground", "", "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
         "layer \"Ground\" uses zstd compression"},
        {"short data", attributes, tileset + Layer(1, "Ground", "", Data("csv", {1, 2, 3})),
         "layer \"Ground\" holds 3 cells, not the map's 6"},
        {"text beyond Latin-1", attributes,
         "<properties><property name=\"musicName\" value=\"\u266B.it\"/></properties>" + tileset + Layer(1, "G", "", plain),
         "<map>, property \"musicName\" holds the character U+266B"},
        {"missing external tileset", attributes, "<tileset firstgid=\"1\" source=\"gone.tsx\"/>" + Layer(1, "G", "", plain),
         "tileset file gone.tsx: cannot open the file"},
        {"missing image", attributes, Embedded().replace(Embedded().find("rocks.png"), 9, "gone.png") + Layer(1, "G", "", plain),
         "tileset \"rocks\": its image gone.png: cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Import(c.attributes, c.body));
        EXPECT_EQ(imported.refusal.rfind(c.message, 0), 0u) << imported.refusal;
    }
}

// A TMX file's counts cannot make the import allocate without bound: too
// many entities, or a sheet that would make too many tiles, are refused
// before anything is built, naming the limit.
TEST_F(TmxImportTest, CountsBeyondTheLimitsAreRefusedBeforeAllocating) {
    const std::string layer = Layer(1, "Ground", "", Data("csv", {1, 2, 3, 4, 5, 6}));
    std::string objects = "<objectgroup name=\"Entities\">\n";
    for (int i = 0; i <= Map::kMaxEntities; ++i) objects += "<object/>\n";
    objects += "</objectgroup>\n";
    // A sheet whose header claims 16384 x 16384 pixels: 1 M tiles of 16 x 16.
    const std::vector<uint8_t> huge = PngHeaderOnly(16384, 16384);
    files.files["huge.png"] = Text(huge);
    const std::string hugeSet = "<tileset firstgid=\"1\" name=\"huge\" tilewidth=\"16\" tileheight=\"16\">"
                                "<image source=\"huge.png\"/></tileset>\n";
    const std::string attributes = With("tilewidth=\"4\" tileheight=\"4\"", "tilewidth=\"16\" tileheight=\"16\"");
    const Case cases[] = {
        {"entities", kMapAttributes, Embedded() + layer + objects,
         "\"Entities\" holds " + std::to_string(Map::kMaxEntities + 1) + " objects; a map holds at most " +
             std::to_string(Map::kMaxEntities) + " entities"},
        {"sheet", attributes, hugeSet + layer, "tileset \"huge\" makes 1048576 tiles; an import takes at most 262144"},
        // The largest map size with a few cells of zlib data: the size alone
        // claims no room for the grid.
        {"cells", With("width=\"3\" height=\"2\"", "width=\"4096\" height=\"4096\""),
         Embedded() + "<layer name=\"Ground\" width=\"4096\" height=\"4096\">" + Data("base64+zlib", {1, 2, 3, 4, 5, 6}) +
             "</layer>\n",
         "layer \"Ground\" holds 6 cells, not the map's 16777216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = TmxText(c.attributes, c.body);
        {
            // No single request near what the counts would claim (the limit
            // starts its count of refusals at 0).
            AllocationLimit limit(size_t{64} << 20);
            EXPECT_FALSE(ImportTmx(text, "big.tmx", files, "o.vsp", imported));
            EXPECT_EQ(AllocationLimit::Refused(), 0u);
        }
        EXPECT_NE(imported.refusal.find(c.message), std::string::npos) << imported.refusal;
    }
}

// Texts and numbers the map holds come through exactly or are refused,
// naming the element; nothing is lost without a word.
TEST_F(TmxImportTest, TextsAndNumbersAreKeptOrRefused) {
    const std::string tileset = Embedded();
    const std::string layer = Layer(1, "Ground", "", Data("csv", {1, 2, 3, 4, 5, 6}));
    const auto entity = [](const std::string& attributes) {
        return "<objectgroup name=\"Entities\"><object id=\"1\" " + attributes + "><point/></object></objectgroup>\n";
    };
    std::string zlib = Data("base64+zlib", {1, 2, 3, 4, 5, 6});
    {
        // The same stream with two bytes after its end.
        const size_t start = zlib.find(">\n   ") + 5, end = zlib.find("\n  </data>");
        std::vector<uint8_t> packed;
        ASSERT_TRUE(DecodeBase64(zlib.c_str() + start, end - start, packed));
        packed.push_back(1);
        packed.push_back(2);
        zlib = zlib.substr(0, start) + EncodeBase64(packed.data(), packed.size()) + zlib.substr(end);
    }
    const std::string attributes = kMapAttributes;
    const Case cases[] = {
        {"NUL in a name", attributes, tileset + layer + entity("name=\"a&#0;b\""),
         "<object> \"a\" holds the character U+0000"},
        {"NUL as hex", attributes, tileset + layer + entity("name=\"a&#x00;b\""), "<object> \"a\" holds the character U+0000"},
        {"overlong UTF-8", attributes, tileset + layer + entity("name=\"a\xC0\xAF\""),
         "object 1 (\"a\xC0\xAF\") of \"Entities\": its name is not UTF-8 text"},
        {"surrogate", attributes, tileset + layer + entity("name=\"\xED\xA0\x80\""),
         "object 1 (\"\xED\xA0\x80\") of \"Entities\": its name is not UTF-8 text"},
        {"bytes after zlib", attributes, tileset + Layer(1, "Ground", "", zlib),
         "layer \"Ground\" has 2 bytes after its zlib data"},
        {"infinite=yes", With("infinite=\"0\"", "infinite=\"yes\""), tileset + layer,
         "<map infinite=\"yes\">: infinite maps cannot be imported"},
        {"zlib too long", attributes, tileset + Layer(1, "Ground", "", Data("base64+zlib", {1, 2, 3, 4, 5, 6, 7})),
         "layer \"Ground\" holds more zlib data than the map's 6 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Import(c.attributes, c.body));
        EXPECT_EQ(imported.refusal.rfind(c.message, 0), 0u) << imported.refusal;
    }

    // The full 32-bit range of positions comes back; tiles past the tileset
    // are imported with a warning that counts them.
    ASSERT_TRUE(Import(attributes, tileset + Layer(1, "Ground", "", Data("csv", {1, 9, 12, 4, 5, 6})) +
                                       entity("name=\"min\" x=\"-2147483648\" y=\"2147483647\"")))
        << imported.refusal;
    EXPECT_EQ(imported.warnings, std::vector<std::string>{"layer \"Ground\": 2 cells hold tiles beyond the tileset's 8"});
    const Map& m = imported.map;
    ASSERT_EQ(m.EntityCount(), 1);
    EXPECT_EQ(m.entities[0].x, INT32_MIN);
    EXPECT_EQ(m.entities[0].y, INT32_MAX);
    EXPECT_EQ(m.layers[0][2], 11u);
}

// The tileset's description and strands travel in the .tsx: an import
// brings them back, and a tileset on disk is told apart from the imported
// one by its tiles and, when the TMX carried them, by these records.
TEST(TmxTest, TilesetRecordsComeBackAndTellTilesetsApart) {
    Map m;
    m.New();
    m.SetVspName("level.vsp");
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    strcpy(vsp.description, "rocks and grass");
    for (int s = 0; s < Vsp::kAnimCount; ++s) vsp.anims[s] = VspAnim{static_cast<uint16_t>(s % 8), 7, 10, 0, s % 4};
    vsp.anims[5].reserved = 9;
    TmxExport exported;
    ASSERT_TRUE(ExportTmx(Saved(m), vsp, "level", exported)) << exported.refusal;
    TmxMemoryFiles files = FilesOf(exported);
    TmxImport imported;
    ASSERT_TRUE(ImportTmx(exported.tmx, "level.tmx", files, "level.vsp", imported)) << imported.refusal;
    EXPECT_TRUE(imported.tilesetRecords);
    EXPECT_STREQ(imported.vsp.description, "rocks and grass");
    EXPECT_EQ(0, memcmp(imported.vsp.anims, vsp.anims, sizeof vsp.anims));

    Vsp same;
    MakeTileset(same, 16, 16, 8);
    memcpy(same.description, vsp.description, sizeof vsp.description);
    memcpy(same.anims, vsp.anims, sizeof vsp.anims);
    EXPECT_TRUE(TmxTilesetMatches(same, imported));
    struct Case {
        const char* name;
        void (*change)(Vsp&);
    };
    const Case cases[] = {
        {"fewer tiles", [](Vsp& v) { v.DeleteTile(7); }},
        {"a pixel", [](Vsp& v) { v.TilePixels(2)[5] ^= 1; }},
        {"the description", [](Vsp& v) { v.description[0] = 'R'; }},
        {"a strand", [](Vsp& v) { v.anims[99].delay = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vsp other;
        MakeTileset(other, 16, 16, 8);
        memcpy(other.description, vsp.description, sizeof vsp.description);
        memcpy(other.anims, vsp.anims, sizeof vsp.anims);
        c.change(other);
        EXPECT_FALSE(TmxTilesetMatches(other, imported));
    }
}

// What a designer changes in Tiled wins over the properties that carried
// the exported values: shown layers join the render string, a changed
// parallax factor replaces the exact one, moved entities keep their place.
TEST(TmxTest, ChangesMadeInTiledComeBack) {
    Map full;
    MakeFullMap(full);
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    TmxExport exported;
    ASSERT_TRUE(ExportTmx(Saved(full), vsp, "full", exported)) << exported.refusal;
    TmxMemoryFiles files = FilesOf(exported);

    struct Case {
        const char* name;
        const char* layer;      // the layer changed
        const char* attribute;  // set to value
        const char* value;
        const char* renderString;
        LayerInfo layer1;  // expected parallax of layer 1 (index 0)
    };
    const Case cases[] = {
        {"unchanged", "Layer 1", "name", "Layer 1", "3E1R", {1, 1, 1, 1, 0}},
        {"hidden layer shown", "Layer 2", "visible", "1", "3E12R", {1, 1, 1, 1, 0}},
        {"layer hidden", "Layer 1", "visible", "0", "3ER", {1, 1, 1, 1, 0}},
        {"parallax changed", "Layer 1", "parallaxx", "0.25", "3E1R", {1, 4, 1, 1, 0}},
        {"parallax of a third", "Layer 1", "parallaxy", "0.333333", "3E1R", {1, 1, 1, 3, 0}},
        // Tiled saves factors with six digits; layer 2's exact 1/3 stays.
        {"rounded by Tiled", "Layer 2", "parallaxx", "0.333333", "3E1R", {1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(exported.tmx.c_str()));
        pugi::xml_node layer = doc.child("map").find_child_by_attribute("layer", "name", c.layer);
        ASSERT_TRUE(layer);
        if (!layer.attribute(c.attribute)) layer.append_attribute(c.attribute);
        layer.attribute(c.attribute).set_value(c.value);
        pugi::xml_node guard = doc.child("map").find_child_by_attribute("objectgroup", "name", "Entities").child("object");
        guard.attribute("x").set_value("40.4");
        std::ostringstream edited;
        doc.save(edited);
        TmxImport imported;
        ASSERT_TRUE(ImportTmx(edited.str(), "edited.tmx", files, "edited.vsp", imported)) << imported.refusal;
        const Map& back = imported.map;
        EXPECT_STREQ(back.RenderString(), c.renderString);
        EXPECT_EQ(back.layerInfo[0].multX, c.layer1.multX);
        EXPECT_EQ(back.layerInfo[0].divX, c.layer1.divX);
        EXPECT_EQ(back.layerInfo[0].multY, c.layer1.multY);
        EXPECT_EQ(back.layerInfo[0].divY, c.layer1.divY);
        EXPECT_EQ(back.layerInfo[1].multX, 1);  // untouched layers keep their exact values
        EXPECT_EQ(back.layerInfo[1].divX, 3);
        EXPECT_EQ(back.entities[0].x, 40);
        EXPECT_EQ(back.entities[0].y, 48);
    }
}

}  // namespace
