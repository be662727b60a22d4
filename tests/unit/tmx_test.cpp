// ImportTmx and ExportTmx in process: maps and tilesets made here, TMX
// texts as Tiled writes them, and the files they name held in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/map_files.h"
#include "app/tiled_files.h"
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
    // The case's map is refused with a refusal that starts with its message.
    void ExpectRefused(const Case& c) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Import(c.attributes, c.body));
        EXPECT_EQ(imported.refusal.rfind(c.message, 0), 0u) << imported.refusal;
    }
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
    const std::string tileset = Embedded();
    const std::string plain = Data("csv", {1, 2, 3, 4, 5, 6});
    std::string sevenLayers;
    for (int i = 1; i <= 7; ++i) {
        std::string name = "L";  // appended: GCC 12 warns falsely of "L" + string under MinGW
        name += std::to_string(i);
        sevenLayers += Layer(i, name, "", plain);
    }
    const std::string attributes = kMapAttributes;
    const Case cases[] = {
        {"isometric", With("orthogonal", "isometric"), tileset + Layer(1, "Ground", "", plain),
         "<map orientation=\"isometric\">: only orthogonal maps can be imported"},
        {"infinite", With("infinite=\"0\"", "infinite=\"1\""), tileset + Layer(1, "Ground", "", plain),
         "<map infinite=\"1\">: infinite maps cannot be imported"},
        {"tileset of another tile size", attributes,
         tileset + "<tileset firstgid=\"9\" name=\"big\" tilewidth=\"8\" tileheight=\"8\"><image source=\"rocks.png\"/>"
                   "</tileset>" + Layer(1, "Ground", "", Data("csv", {1, 2, 9, 0, 0, 0})),
         "tileset \"big\" has tiles of 8 x 8, the map's are 4 x 4"},
        {"hexagonal rotation", attributes, tileset + Layer(1, "Ground", "", Data("base64+zlib", {1, 1, 1, 1, 1, 0x10000002u})),
         "layer \"Ground\", cell (2, 1): a tile rotated by 120 degrees, which only hexagonal maps have"},
        {"flipped marker", attributes,
         tileset + "<tileset firstgid=\"9\" name=\"Gridlark markers\" tilewidth=\"4\" tileheight=\"4\">"
                   "<image source=\"rocks.png\"/></tileset>" + Layer(1, "Ground", "", plain) +
             Layer(2, "Obstructions", "", Data("csv", {0, 0x8000000Au, 0, 0, 0, 0})),
         "layer \"Obstructions\", cell (1, 0): flipped or rotated markers cannot be imported"},
        {"flipped tile past its tileset", attributes,
         tileset + Layer(1, "Ground", "", Data("csv", {1, 2, 3, 4, 5, kH | 9})),
         "layer \"Ground\", cell (2, 1): tile 8 lies beyond the 8 tiles of tileset \"rocks\""},
        {"tile past a tileset merged before another", attributes,
         tileset + Embedded(12) + Layer(1, "Ground", "", Data("csv", {1, 10, 12, 0, 0, 0})),
         "layer \"Ground\", cell (1, 0): tile 9 lies beyond the 8 tiles of tileset \"rocks\""},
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
    for (const Case& c : cases) ExpectRefused(c);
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
    for (const Case& c : cases) ExpectRefused(c);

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

// The eight ways Tiled shows a tile, each built here from turns and
// mirrors of a whole tile (not from the flag bits), as Tiled's editor
// makes them: "rotate clockwise" is diagonal + horizontal, and so on.
using Pixels = std::vector<uint8_t>;
Pixels Turn(const Pixels& in) {  // a quarter turn clockwise, 4 x 4
    Pixels out(in.size());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) memcpy(&out[((x * 4) + (3 - y)) * 4], &in[(y * 4 + x) * 4], 4);
    return out;
}
Pixels Mirror(const Pixels& in) {  // left to right
    Pixels out(in.size());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) memcpy(&out[(y * 4 + 3 - x) * 4], &in[(y * 4 + x) * 4], 4);
    return out;
}
Pixels Turns(Pixels p, int n) {
    while (n--) p = Turn(p);
    return p;
}
struct Transformation {
    const char* name;
    uint32_t flags;
    Pixels (*make)(const Pixels&);
};
const Transformation kTransformations[] = {
    {"as drawn", 0, [](const Pixels& p) { return p; }},
    {"mirrored", kH, [](const Pixels& p) { return Mirror(p); }},
    {"upside down", kV, [](const Pixels& p) { return Turns(Mirror(p), 2); }},
    {"half a turn", kH | kV, [](const Pixels& p) { return Turns(p, 2); }},
    {"transposed", kD, [](const Pixels& p) { return Mirror(Turn(p)); }},
    {"turned clockwise", kD | kH, [](const Pixels& p) { return Turn(p); }},
    {"turned anticlockwise", kD | kV, [](const Pixels& p) { return Turns(p, 3); }},
    {"mirrored, turned clockwise", kD | kH | kV, [](const Pixels& p) { return Turn(Mirror(p)); }},
};

Pixels TileOf(const Vsp& vsp, int k) {
    const uint8_t* p = vsp.TilePixels(k);
    return Pixels(p, p + vsp.TileBytes());
}

// Each (tile, transformation) pair becomes one tile after the tileset's,
// however many cells show it; untransformed tiles keep their numbers, but
// for tile 0 on a layer above the first, which the map would not draw: it
// becomes a copy.
TEST_F(TmxImportTest, BakesEachFlipAndRotationOnce) {
    files.files["col.png"] = ColumnSheet(100, 4);
    for (const Transformation& t : kTransformations) {
        SCOPED_TRACE(t.name);
        const std::vector<uint32_t> gids = {3, t.flags | 3, t.flags | 3, t.flags | 4, 0, 2};
        ASSERT_TRUE(Import(kMapAttributes, ColumnTileset(1, "col", "col.png", 4) +
                                               Layer(1, "Ground", "", Data("csv", gids)) +
                                               Layer(2, "Top", "", Data("base64+zlib", {0, 0, 0, t.flags | 3, 1, 0}))))
            << imported.refusal;
        const Vsp& vsp = imported.vsp;
        const std::vector<uint32_t>& ground = imported.map.layers[0];
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(TileOf(vsp, k) == ColumnTile(100, k)) << k;
        if (!t.flags) {
            EXPECT_EQ(ground, (std::vector<uint32_t>{2, 2, 2, 3, 0, 1}));
            EXPECT_EQ(imported.map.layers[1], (std::vector<uint32_t>{0, 0, 0, 2, 4, 0}));
            ASSERT_EQ(vsp.TileCount(), 5);
            EXPECT_EQ(imported.tilesBaked, 1);
            EXPECT_TRUE(TileOf(vsp, 4) == ColumnTile(100, 0));
            continue;
        }
        EXPECT_EQ(ground, (std::vector<uint32_t>{2, 4, 4, 5, 0, 1}));
        EXPECT_EQ(imported.map.layers[1], (std::vector<uint32_t>{0, 0, 0, 4, 6, 0}));
        ASSERT_EQ(vsp.TileCount(), 7);
        EXPECT_EQ(imported.tilesBaked, 3);
        EXPECT_EQ(imported.tilesetsMerged, 1);
        EXPECT_TRUE(TileOf(vsp, 4) == t.make(ColumnTile(100, 2)));
        EXPECT_TRUE(TileOf(vsp, 5) == t.make(ColumnTile(100, 3)));
        EXPECT_TRUE(TileOf(vsp, 6) == ColumnTile(100, 0));
    }
}

// Tilesets are merged in the map's order, whatever gaps lie between their
// first gids; a flipped tile of any of them is baked after them all.
TEST_F(TmxImportTest, MergesTilesetsInTheMapsOrder) {
    files.files["a.png"] = ColumnSheet(10, 2);
    files.files["b.png"] = ColumnSheet(50, 3);
    files.files["c.png"] = ColumnSheet(90, 2);
    const std::string a = ColumnTileset(1, "a", "a.png", 2), b = ColumnTileset(10, "b", "b.png", 3),
                      c = ColumnTileset(20, "c", "c.png", 2);
    struct Case {
        const char* name;
        std::string tilesets;
        std::vector<uint32_t> gids, tiles;
        std::vector<std::pair<int, int>> sources;  // per merged tile: sheet base, tile
        int merged;
    };
    const Case cases[] = {
        {"two", a + ColumnTileset(3, "b", "b.png", 3), {1, 3, 5, 2, 0, 4}, {0, 2, 4, 1, 0, 3},
         {{10, 0}, {10, 1}, {50, 0}, {50, 1}, {50, 2}}, 2},
        {"three with gaps", a + b + c, {1, 10, 12, 20, 21, kH | 10}, {0, 2, 4, 5, 6, 7},
         {{10, 0}, {10, 1}, {50, 0}, {50, 1}, {50, 2}, {90, 0}, {90, 1}}, 3},
        // Only the tilesets the layers draw from are merged.
        {"one of three used", a + b + c, {20, 21, 0, 0, 21, 20}, {0, 1, 0, 0, 1, 0}, {{90, 0}, {90, 1}}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(Import(kMapAttributes, k.tilesets + Layer(1, "Ground", "", Data("csv", k.gids)))) << imported.refusal;
        EXPECT_EQ(imported.map.layers[0], k.tiles);
        EXPECT_EQ(imported.tilesetsMerged, k.merged);
        const Vsp& vsp = imported.vsp;
        const int baked = k.tiles.back() == k.sources.size() ? 1 : 0;
        ASSERT_EQ(vsp.TileCount(), static_cast<int>(k.sources.size()) + baked);
        for (size_t n = 0; n < k.sources.size(); ++n)
            EXPECT_TRUE(TileOf(vsp, static_cast<int>(n)) == ColumnTile(k.sources[n].first, k.sources[n].second)) << n;
        if (baked) {
            EXPECT_TRUE(TileOf(vsp, vsp.TileCount() - 1) == Mirror(ColumnTile(50, 0)));
        }
    }
}

// A collection of images merges when every image has the map's tile size;
// its tiles are numbered by id, gaps left by removed tiles closed up.
TEST_F(TmxImportTest, MergesACollectionOfImages) {
    files.files["a.png"] = ColumnSheet(10, 2);
    files.files["img/x.png"] = ColumnSheet(150, 1);
    files.files["img/y.png"] = ColumnSheet(200, 1);
    files.files["img/big.png"] = ColumnSheet(30, 2);  // 4 x 8
    const auto collection = [](const std::string& second) {
        return "<tileset firstgid=\"3\" name=\"things\" tilewidth=\"4\" tileheight=\"8\" tilecount=\"2\" columns=\"0\">\n"
               " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
               " <tile id=\"5\"><image width=\"4\" height=\"4\" source=\"img/" + second + "\"/></tile>\n"
               " <tile id=\"2\"><image width=\"4\" height=\"4\" source=\"img/x.png\"/></tile>\n</tileset>\n";
    };
    const std::string a = ColumnTileset(1, "a", "a.png", 2);
    ASSERT_TRUE(Import(kMapAttributes, a + collection("y.png") +
                                           Layer(1, "Ground", "", Data("csv", {1, 5, 8, kV | 8, 2, 0}))))
        << imported.refusal;
    EXPECT_EQ(imported.map.layers[0], (std::vector<uint32_t>{0, 2, 3, 4, 1, 0}));
    EXPECT_EQ(imported.tilesetsMerged, 2);
    const Vsp& vsp = imported.vsp;
    ASSERT_EQ(vsp.TileCount(), 5);
    EXPECT_TRUE(TileOf(vsp, 2) == ColumnTile(150, 0));
    EXPECT_TRUE(TileOf(vsp, 3) == ColumnTile(200, 0));
    EXPECT_TRUE(TileOf(vsp, 4) == Turns(Mirror(ColumnTile(200, 0)), 2));
    const std::vector<std::string> inputs = {"a.png", "img/y.png", "img/x.png"};
    EXPECT_EQ(imported.inputs, inputs);

    const Case cases[] = {
        {"an image of another size", kMapAttributes, a + collection("big.png") + Layer(1, "G", "", Data("csv", {1, 5, 0, 0, 0, 0})),
         "tileset \"things\", tile 5: its image img/big.png is 4 x 8, the map's tiles are 4 x 4"},
        {"a tile id it lacks", kMapAttributes, a + collection("y.png") + Layer(1, "G", "", Data("csv", {1, 4, 0, 0, 0, 0})),
         "layer \"G\", cell (1, 0): tileset \"things\" has no tile 1"},
    };
    for (const Case& c : cases) ExpectRefused(c);
}

// Merged and baked tiles count toward what a tileset may hold: 64 tiles
// of 2048 x 2048. The count is refused before any room is taken for the
// tiles or an image decoded (the sheets here are PNG headers only); at the
// limit the import goes on to take room for the tileset (1 GiB, refused
// here).
TEST_F(TmxImportTest, MergedAndBakedTilesCountTowardTheLimit) {
    const std::vector<uint8_t> sheet = PngHeaderOnly(2048, 2048 * 32);
    files.files["s.png"] = Text(sheet);
    std::string sets;
    for (int i = 0; i < 2; ++i)
        sets += "<tileset firstgid=\"" + std::to_string(1 + 32 * i) + "\" name=\"s" + std::to_string(i) +
                "\" tilewidth=\"2048\" tileheight=\"2048\"><image source=\"s.png\"/></tileset>\n";
    const std::string attributes = With("tilewidth=\"4\" tileheight=\"4\"", "tilewidth=\"2048\" tileheight=\"2048\"");
    struct Limit {
        std::vector<uint32_t> gids;
        std::string message;
        size_t refused;  // large requests refused
    };
    const Limit cases[] = {
        {{1, 33, kH | 1, kH | 1, 0, 0},
         "the map needs 65 tiles (64 from its tilesets, 1 baked flipped or rotated ones); a tileset of 2048 x 2048 "
         "tiles holds at most 64",
         0},
        {{1, 33, 0, 0, 0, 0}, "there is no memory for the map's 64 tiles", 1},
    };
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.message);
        {
            AllocationLimit limit(size_t{64} << 20);
            EXPECT_FALSE(ImportTmx(TmxText(attributes, sets + Layer(1, "G", "", Data("csv", c.gids))), "in.tmx",
                                   files, "o.vsp", imported));
            EXPECT_EQ(AllocationLimit::Refused(), c.refused);
        }
        EXPECT_EQ(imported.refusal.rfind(c.message, 0), 0u) << imported.refusal;
    }
}

// What Tiled draws and the map cannot is named, layer by layer, and the
// map still comes over.
TEST_F(TmxImportTest, WarnsOfWhatTheMapCannotShow) {
    const std::string props =
        "<properties><property name=\"multX\" value=\"1\"/><property name=\"sound\" value=\"wind\"/></properties>";
    const std::string body =
        "<properties><property name=\"musicName\" value=\"a.it\"/><property name=\"weather\" value=\"rain\"/>"
        "</properties>" + Embedded() +
        Layer(1, "Ground", "opacity=\"1\" offsetx=\"0\"", Data("csv", {1, 2, 3, 4, 5, 6})) +
        Layer(2, "Fog", "opacity=\"0.49\" tintcolor=\"#80ff0000\"", props + Data("csv", {0, 2, 0, 0, 0, 0})) +
        Layer(3, "Shifted", "offsetx=\"3\" offsety=\"-2.5\"", Data("csv", {0, 0, 0, 0, 0, 2}));
    ASSERT_TRUE(Import(std::string(kMapAttributes) + " parallaxoriginx=\"10\"", body)) << imported.refusal;
    const std::vector<std::string> expected = {
        "<map>: parallax origin (10, 0) left out; the map's parallax layers scroll from its top left corner",
        "<map>: property \"weather\" left out; a map keeps no such property",
        "layer \"Fog\": opacity 0.49 left out; the map draws its layers opaque",
        "layer \"Fog\": tint colour #80ff0000 left out; the map draws tiles as they are",
        "layer \"Fog\": property \"sound\" left out; a map keeps no such property",
        "layer \"Shifted\": offset (3, -2.5) left out; the map's layers lie on its tile grid",
    };
    EXPECT_EQ(imported.warnings, expected);
    EXPECT_EQ(imported.map.LayerCount(), 3);
    EXPECT_EQ(imported.map.layers[1][1], 1u);
}

// File > Import Tiled Map reads through the same import: the editor gets
// the merged tileset with its baked tiles, and the warnings are shown.
TEST(TmxTest, TheEditorsImportBakesAndWarnsAsTheCommandDoes) {
    TempDir dir;
    const std::string png = ColumnSheet(40, 2);
    WriteBytes(dir.File("c.png"), std::vector<uint8_t>(png.begin(), png.end()));
    const std::string tmx = TmxText(kMapAttributes, ColumnTileset(1, "c", "c.png", 2) +
                                                        Layer(1, "Ground", "opacity=\"0.25\"",
                                                              Data("csv", {1, 2, kD | kH | 2, kD | kH | 2, 0, 1})));
    WriteBytes(dir.File("c.tmx"), std::vector<uint8_t>(tmx.begin(), tmx.end()));
    Map map;
    Vsp vsp;
    MapFiles files;
    const ImportTiledResult r = ImportTiledFiles(map, vsp, files, dir.File("c.tmx").c_str());
    ASSERT_TRUE(r.imported);
    EXPECT_EQ(map.layers[0], (std::vector<uint32_t>{0, 1, 2, 2, 0, 0}));
    ASSERT_EQ(vsp.TileCount(), 3);
    EXPECT_TRUE(TileOf(vsp, 2) == Turn(ColumnTile(40, 1)));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("layer \"Ground\": opacity 0.25 left out"), std::string::npos) << r.messages[0];
}

}  // namespace
