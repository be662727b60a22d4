// gridlark-cli export-tmx and import-tmx, run as child processes on maps,
// tilesets and TMX files made here, and Tiled's own tmxrasterizer on an
// exported map. Native build only (child processes through the shell).
#ifndef _WIN32

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/base64.h"
#include "core/map.h"
#include "image/png_io.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"
#include "unit/map_compare.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// Tile k, pixel (u, v): red 20k, green 15u, blue 15v, opaque; tile 3 has a
// transparent (all-zero) left half, tile 4 a transparent top row.
void MakeTileset(Vsp& vsp, int tw, int th, int count) {
    vsp.Create(tw, th);
    while (vsp.TileCount() < count) vsp.InsertTile(vsp.TileCount());
    while (vsp.TileCount() > count) vsp.DeleteTile(vsp.TileCount() - 1);
    for (int k = 0; k < count; ++k)
        for (int v = 0; v < th; ++v)
            for (int u = 0; u < tw; ++u) {
                uint8_t* p = vsp.TilePixels(k) + (v * tw + u) * 4;
                const bool clear = (k == 3 && u < tw / 2) || (k == 4 && v == 0);
                p[0] = clear ? 0 : static_cast<uint8_t>(20 * k);
                p[1] = clear ? 0 : static_cast<uint8_t>(15 * u);
                p[2] = clear ? 0 : static_cast<uint8_t>(15 * v);
                p[3] = clear ? 0 : 255;
            }
}

std::string Repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    return s.substr(0, length);
}

// Every byte from 0x01 to 0xFF once: controls, XML's special characters,
// Latin-1 letters.
std::string AllBytes() {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

// A map using every field the format stores, with texts that test the
// conversion to UTF-8 and back: 3 layers with parallax, layer 2 hidden,
// obstruction and zone values beyond 1, a zone number without a record,
// tiles past the tileset's end, texts of 1023 characters.
void MakeFullMap(Map& m) {
    m.New();
    ASSERT_TRUE(m.Resize(7, 5));
    ASSERT_TRUE(m.AddLayer());
    ASSERT_TRUE(m.AddLayer());
    m.SetLayerInfo(LayerInfo{1, 3, -2, 5, 0}, 1);
    m.SetLayerInfo(LayerInfo{0, 1, 7, 2, 0}, 2);
    m.SetRenderString("3e1R");
    m.SetVspName("sub\\tiles.vsp");
    m.SetMusicName("m\xfcsik \xab\xbb.it");
    m.headerValue1 = -7;
    m.headerValue2 = 123456789;
    m.headerFlag = 200;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            m.SetTile(x, y, 0, static_cast<uint32_t>((x + y) % 6));
            m.SetTile(x, y, 1, static_cast<uint32_t>((x * y) % 4));
            m.SetTile(x, y, 2, (x + y) % 3 ? 0u : static_cast<uint32_t>(1 + x));
        }
    m.SetTile(6, 4, 0, 250);  // past the tileset's 8 tiles
    m.SetObstruction(1, 0, 1);
    m.obstruction[8] = 7;  // a value the editor never sets, but files may hold
    m.SetZone(2, 2, 1);
    m.SetZone(3, 2, 2);
    m.SetZone(0, 4, 9);  // no such zone record
    for (int z = 0; z < 3; ++z) {
        Zone zone;
        zone.name = z == 1 ? Repeat("Z\xe9", 1023).c_str() : ("zone \xa7" + std::to_string(z)).c_str();
        zone.description = z == 2 ? AllBytes().c_str() : "a <b> & \"c\" 'd'";
        zone.script = "line1\nline2\r\n\ttabbed";
        zone.entityScript = "ent\xff";
        zone.chance = 10 * z - 5;
        zone.delay = -z;
        zone.adjacentActivation = static_cast<uint8_t>(z == 2 ? 9 : z);
        m.zones.push_back(zone);
    }
    for (int k = 0; k < 2; ++k) {
        Entity e;
        e.name = k ? Repeat("\xc6sir ", 1023).c_str() : "guard";
        e.x = -16 + 100 * k;
        e.y = 48 + k;
        e.extra = -123 - k;
        e.speed = 250 + k;
        e.obstructedByMap = static_cast<uint8_t>(k);
        e.obstructedByEntities = 0;
        e.obstructsEntities = static_cast<uint8_t>(k ? 255 : 0);
        e.sprite = "h\xe9ros.chr";
        e.adjacentActivation = 1;
        e.activationScript = AllBytes().c_str();
        e.movement = 2 + k;
        e.movementScript = "L2R2U1D1";
        e.steps = 11;
        e.delay = 12;
        e.x1 = 1;
        e.y1 = -2;
        e.x2 = 2147483647;
        e.y2 = -2147483647 - 1;
        e.wanderZone = "zone \xa7" "1";
        e.chaseTarget = "player";
        e.chaseDistance = 5 + k;
        m.entities.push_back(e);
    }
    m.entityCount = 2;
}

// Decodes a layer's base64+zlib data into gids.
std::vector<uint32_t> LayerGids(pugi::xml_node layer) {
    const char* text = layer.child("data").text().get();
    std::vector<uint8_t> packed;
    EXPECT_TRUE(DecodeBase64(text, strlen(text), packed));
    std::vector<uint8_t> raw(1 << 16);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    std::vector<uint32_t> gids(size / 4);
    memcpy(gids.data(), raw.data(), gids.size() * 4);
    return gids;
}

class TmxTest : public CliFixture {
protected:
    std::string Q(const std::string& name) { return Quoted(name); }
    bool Exists(const std::string& name) { return fs::exists(dir.File(name)); }

    // A TMX map file made in the test: `body` goes inside <map>.
    void PutTmx(const std::string& name, const std::string& mapAttributes, const std::string& body) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" " + mapAttributes +
                                 ">\n" + body + "</map>\n";
        WriteBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
    void PutText(const std::string& name, const std::string& text) {
        WriteBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(TmxTest, ExportThenImportGivesTheSameMapBytes) {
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
            vsp.pixels = new uint8_t[static_cast<size_t>(8 * c.tw * c.th)]();
            for (int i = 0; i < 8 * c.tw * c.th; ++i) vsp.pixels[i] = static_cast<uint8_t>(i % 21);
            for (int e = 0; e < 256; ++e)
                for (int k = 0; k < 3; ++k) vsp.palette[e * 3 + k] = static_cast<uint8_t>((e * (k + 1)) % 64);
        }
        const std::string mapFile = (work.path / "level.map").string();
        const std::string vspFile = (work.path / "art.vsp").string();
        ASSERT_TRUE(original.Save(mapFile.c_str()));
        ASSERT_TRUE(vsp.Save(vspFile.c_str()));
        fs::create_directory(work.path / "tmx");
        fs::create_directory(work.path / "back");
        CliRun r = Cli("export-tmx '" + mapFile + "' '" + (work.path / "tmx/level.tmx").string() + "' --tileset '" +
                       vspFile + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const char* f : {"level.tmx", "level.tsx", "level.png", "level-markers.png"})
            EXPECT_TRUE(fs::exists(work.path / "tmx" / f)) << f;
        r = Cli("import-tmx '" + (work.path / "tmx/level.tmx").string() + "' '" +
                (work.path / "back/level.map").string() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<uint8_t> before = ReadBytes(mapFile), after = ReadBytes((work.path / "back/level.map").string());
        EXPECT_TRUE(before == after) << "saved bytes differ: " << before.size() << " and " << after.size();
        Map back;
        ASSERT_TRUE(back.Load((work.path / "back/level.map").string().c_str()));
        ExpectSameMap(back, original);

        // The tileset comes back beside the map, under the stored name's
        // file part, with the pixels the editor draws (index 0 transparent).
        const std::string backVsp = (work.path / "back" / (c.full ? "tiles.vsp" : "untitled.vsp")).string();
        Vsp tiles;
        ASSERT_TRUE(tiles.Load(backVsp.c_str())) << backVsp;
        vsp.ConvertTo32();
        EXPECT_EQ(tiles.tileWidth, c.tw);
        EXPECT_EQ(tiles.tileHeight, c.th);
        ASSERT_EQ(tiles.tileCount, 8);
        EXPECT_EQ(0, memcmp(tiles.pixels, vsp.pixels, static_cast<size_t>(8 * vsp.TileBytes())));
    }
}

TEST_F(TmxTest, ExportStacksLayersAsTheEditorDrawsThem) {
    Map m;
    MakeFullMap(m);
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    ASSERT_TRUE(m.Save(dir.File("full.map").c_str()));
    ASSERT_TRUE(vsp.Save(dir.File("t.vsp").c_str()));
    CliRun r = Cli("export-tmx " + Q("full.map") + " " + Q("full.tmx") + " --tileset " + Q("t.vsp"));
    ASSERT_EQ(r.code, 0) << r.err;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(dir.File("full.tmx").c_str()));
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
    const uint32_t markers = map.find_child_by_attribute("tileset", "name", "Gridlark markers").attribute("firstgid").as_uint();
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
    EXPECT_STREQ(guard.child("properties").find_child_by_attribute("property", "name", "sprite").attribute("value").value(),
                 "h\u00e9ros.chr");
    pugi::xml_node props = map.child("properties");
    EXPECT_STREQ(props.find_child_by_attribute("property", "name", "musicName").attribute("value").value(),
                 "m\u00fcsik \u00ab\u00bb.it");
    EXPECT_STREQ(props.find_child_by_attribute("property", "name", "renderString").attribute("value").value(), "3E1R");
}

// Builds a TMX map as Tiled writes it: 3 x 2 tiles of 4 x 4 pixels, layers
// "Ground" (gids 1..6), "Top" (parallax 0.5, 0.25) and the hidden "Clouds";
// the tileset image has a margin of 1, a spacing of 2 and magenta as its
// transparent colour.
class TmxImportTest : public TmxTest {
protected:
    static constexpr int kMargin = 1, kSpacing = 2, kColumns = 2, kRows = 4;

    // Tile k pixel (u, v) of the sheet: red 30k + 1, green 40u, blue 50v;
    // tile 5's pixel (0, 0) is the transparent colour. Gaps are grey.
    void PutSheet(const std::string& name) {
        const int w = 2 * kMargin + kColumns * 4 + (kColumns - 1) * kSpacing;
        const int h = 2 * kMargin + kRows * 4 + (kRows - 1) * kSpacing;
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 128);
        for (int k = 0; k < kColumns * kRows; ++k)
            for (int v = 0; v < 4; ++v)
                for (int u = 0; u < 4; ++u) {
                    const int x = kMargin + k % kColumns * (4 + kSpacing) + u, y = kMargin + k / kColumns * (4 + kSpacing) + v;
                    uint8_t* p = px.data() + (y * w + x) * 4;
                    const bool key = k == 5 && u == 0 && v == 0;
                    p[0] = key ? 255 : static_cast<uint8_t>(30 * k + 1);
                    p[1] = key ? 0 : static_cast<uint8_t>(40 * u);
                    p[2] = key ? 255 : static_cast<uint8_t>(50 * v);
                    p[3] = 255;
                }
        ASSERT_TRUE(WritePng(px.data(), w, h, dir.File(name).c_str()));
    }

    static std::string TilesetBody(const std::string& imageSource) {
        return "<tileset name=\"rocks\" tilewidth=\"4\" tileheight=\"4\" spacing=\"2\" margin=\"1\" tilecount=\"8\" "
               "columns=\"2\">\n <image source=\"" + imageSource + "\" trans=\"ff00ff\" width=\"12\" height=\"24\"/>\n";
    }

    // Layer data for `gids` in the given encoding.
    static std::string Data(const std::string& encoding, const std::vector<uint32_t>& gids) {
        std::vector<uint8_t> raw;
        for (uint32_t g : gids)
            for (int b = 0; b < 4; ++b) raw.push_back(static_cast<uint8_t>(g >> (8 * b)));
        if (encoding == "csv") {
            std::string s = "<data encoding=\"csv\">\n";
            for (size_t i = 0; i < gids.size(); ++i) s += std::to_string(gids[i]) + (i + 1 < gids.size() ? (i % 3 == 2 ? ",\n" : ",") : "\n");
            return s + "</data>\n";
        }
        if (encoding == "xml") {
            std::string s = "<data>\n";
            for (uint32_t g : gids) s += g ? "<tile gid=\"" + std::to_string(g) + "\"/>\n" : "<tile/>\n";
            return s + "</data>\n";
        }
        std::string compression;
        if (encoding == "base64+zlib" || encoding == "base64+gzip") {
            const bool gzip = encoding == "base64+gzip";
            compression = gzip ? " compression=\"gzip\"" : " compression=\"zlib\"";
            z_stream z = {};
            deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
            std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(raw.size())));
            z.next_in = raw.data();
            z.avail_in = static_cast<uInt>(raw.size());
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
            packed.resize(z.total_out);
            deflateEnd(&z);
            raw = packed;
        }
        return "<data encoding=\"base64\"" + compression + ">\n   " + EncodeBase64(raw.data(), raw.size()) +
               "\n  </data>\n";
    }

    static std::string Layer(int id, const std::string& name, const std::string& attributes, const std::string& data) {
        return "<layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"3\" height=\"2\" " + attributes +
               ">\n" + data + "</layer>\n";
    }

    static constexpr const char* kMapAttributes =
        "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"3\" height=\"2\" tilewidth=\"4\" "
        "tileheight=\"4\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"1\"";
};

TEST_F(TmxImportTest, ReadsEveryEncodingWithEmbeddedAndExternalTilesets) {
    fs::create_directories(dir.path / "sets/img");
    PutSheet("sets/img/rocks.png");
    PutSheet("rocks.png");
    PutText("sets/rocks.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + TilesetBody("img/rocks.png") + "</tileset>\n");
    const std::vector<uint32_t> ground = {1, 2, 3, 4, 5, 6}, top = {0, 8, 0, 7, 0, 0}, clouds = {2, 2, 2, 2, 2, 2};
    for (const char* encoding : {"csv", "base64", "base64+zlib", "base64+gzip", "xml"}) {
        for (bool external : {false, true}) {
            SCOPED_TRACE(std::string(encoding) + (external ? ", external tileset" : ", embedded tileset"));
            const std::string tileset = external ? "<tileset firstgid=\"1\" source=\"sets/rocks.tsx\"/>\n"
                                                 : "<tileset firstgid=\"1\" " + TilesetBody("rocks.png").substr(9) + "</tileset>\n";
            PutTmx("in.tmx", kMapAttributes,
                   tileset + Layer(1, "Ground", "", Data(encoding, ground)) +
                       Layer(2, "Top", "parallaxx=\"0.5\" parallaxy=\"0.25\"", Data(encoding, top)) +
                       Layer(3, "Clouds", "visible=\"0\"", Data(encoding, clouds)));
            std::filesystem::remove(dir.File("out.map"));
            std::filesystem::remove(dir.File("out.vsp"));
            CliRun r = Cli("import-tmx " + Q("in.tmx") + " " + Q("out.map"));
            ASSERT_EQ(r.code, 0) << r.err;
            Map m;
            ASSERT_TRUE(m.Load(dir.File("out.map").c_str()));
            EXPECT_EQ(m.width, 3);
            EXPECT_EQ(m.height, 2);
            ASSERT_EQ(m.layerCount, 3);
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
            EXPECT_EQ(m.entityCount, 0);

            Vsp vsp;
            ASSERT_TRUE(vsp.Load(dir.File("out.vsp").c_str()));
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

TEST_F(TmxImportTest, RefusesWhatAMapCannotHoldAndWritesNothing) {
    PutSheet("rocks.png");
    const std::string tileset = "<tileset firstgid=\"1\" " + TilesetBody("rocks.png").substr(9) + "</tileset>\n";
    const std::string second = "<tileset firstgid=\"9\" " + TilesetBody("rocks.png").substr(9) + "</tileset>\n";
    const std::string plain = Data("csv", {1, 2, 3, 4, 5, 6});
    std::string sevenLayers;
    for (int i = 1; i <= 7; ++i) sevenLayers += Layer(i, "L" + std::to_string(i), "", plain);
    std::string attributes = kMapAttributes;
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string a = attributes;
        a.replace(a.find(from), from.size(), to);
        return a;
    };
    struct Case {
        const char* name;
        std::string attributes, body, message;
    };
    const Case cases[] = {
        {"isometric", with("orthogonal", "isometric"), tileset + Layer(1, "Ground", "", plain),
         "<map orientation=\"isometric\">: only orthogonal maps can be imported"},
        {"infinite", with("infinite=\"0\"", "infinite=\"1\""), tileset + Layer(1, "Ground", "", plain),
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
    };
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutTmx("bad.tmx", c.attributes, c.body);
        WriteBytes(dir.File("out.map"), old);
        CliRun r = Cli("import-tmx " + Q("bad.tmx") + " " + Q("out.map") + " --vsp " + Q("out.vsp"));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("bad.tmx: refused: " + c.message), std::string::npos) << r.err;
        EXPECT_TRUE(ReadBytes(dir.File("out.map")) == old);
        EXPECT_FALSE(Exists("out.vsp"));
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().string().find("gltmp"), std::string::npos) << entry.path();
    }
}

// A TMX file counts cannot make the import allocate without bound: too
// many entities, or a sheet that would make too many tiles, are refused
// before anything is built, naming the limit.
TEST_F(TmxImportTest, CountsBeyondTheLimitsAreRefusedBeforeAllocating) {
    PutSheet("rocks.png");
    const std::string tileset = "<tileset firstgid=\"1\" " + TilesetBody("rocks.png").substr(9) + "</tileset>\n";
    const std::string layer = Layer(1, "Ground", "", Data("csv", {1, 2, 3, 4, 5, 6}));
    std::string objects = "<objectgroup name=\"Entities\">\n";
    for (int i = 0; i <= Map::kMaxEntities; ++i) objects += "<object/>\n";
    objects += "</objectgroup>\n";
    // A sheet whose header claims 16384 x 16384 pixels: 1 M tiles of 16 x 16.
    WriteBytes(dir.File("huge.png"), PngHeaderOnly(16384, 16384));
    const std::string huge = "<tileset firstgid=\"1\" name=\"huge\" tilewidth=\"16\" tileheight=\"16\">"
                             "<image source=\"huge.png\"/></tileset>\n";
    std::string attributes = kMapAttributes;
    const std::string small = "tilewidth=\"4\" tileheight=\"4\"";
    attributes.replace(attributes.find(small), small.size(), "tilewidth=\"16\" tileheight=\"16\"");
    struct Case {
        const char* name;
        std::string attributes, body, message;
    };
    const Case cases[] = {
        {"entities", kMapAttributes, tileset + layer + objects,
         "\"Entities\" holds " + std::to_string(Map::kMaxEntities + 1) + " objects; a map holds at most " +
             std::to_string(Map::kMaxEntities) + " entities"},
        {"sheet", attributes, huge + layer, "tileset \"huge\" makes 1048576 tiles; an import takes at most 262144"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutTmx("big.tmx", c.attributes, c.body);
        // Without the cap under AddressSanitizer, whose shadow memory does
        // not fit under one; the message still shows the early refusal.
#if defined(__SANITIZE_ADDRESS__)
        const std::string cap;
#else
        const std::string cap = "ulimit -v 400000; ";
#endif
        const std::string command = cap + "'" + std::string(GLK_CLI_PATH) + "' import-tmx " + Q("big.tmx") +
                                    " " + Q("o.map") + " 2>" + Q("err.txt");
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        const std::string err = Slurp(dir.File("err.txt"));
        EXPECT_NE(err.find("refused: " + c.message), std::string::npos) << err;
        EXPECT_FALSE(Exists("o.map"));
    }
}

// Texts and numbers the map holds come through exactly or are refused,
// naming the element; nothing is lost without a word.
TEST_F(TmxImportTest, TextsAndNumbersAreKeptOrRefused) {
    PutSheet("rocks.png");
    const std::string tileset = "<tileset firstgid=\"1\" " + TilesetBody("rocks.png").substr(9) + "</tileset>\n";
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
    std::string attributes = kMapAttributes;
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string a = attributes;
        a.replace(a.find(from), from.size(), to);
        return a;
    };
    struct Case {
        const char* name;
        std::string attributes, body, message;
    };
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
        {"infinite=yes", with("infinite=\"0\"", "infinite=\"yes\""), tileset + layer,
         "<map infinite=\"yes\">: infinite maps cannot be imported"},
        {"zlib too long", attributes, tileset + Layer(1, "Ground", "", Data("base64+zlib", {1, 2, 3, 4, 5, 6, 7})),
         "layer \"Ground\" holds more zlib data than the map's 6 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutTmx("bad.tmx", c.attributes, c.body);
        CliRun r = Cli("import-tmx " + Q("bad.tmx") + " " + Q("out.map") + " --vsp " + Q("out.vsp"));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("bad.tmx: refused: " + c.message), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("out.map"));
    }

    // The full 32-bit range of positions comes back; tiles past the tileset
    // are imported with a warning that counts them.
    PutTmx("edge.tmx", attributes,
           tileset + Layer(1, "Ground", "", Data("csv", {1, 9, 12, 4, 5, 6})) +
               entity("name=\"min\" x=\"-2147483648\" y=\"2147483647\""));
    CliRun r = Cli("import-tmx " + Q("edge.tmx") + " " + Q("edge.map") + " --vsp " + Q("edge.vsp"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: layer \"Ground\": 2 cells hold tiles beyond the tileset's 8"), std::string::npos)
        << r.err;
    Map m;
    ASSERT_TRUE(m.Load(dir.File("edge.map").c_str()));
    ASSERT_EQ(m.entityCount, 1);
    EXPECT_EQ(m.entities[0].x, INT32_MIN);
    EXPECT_EQ(m.entities[0].y, INT32_MAX);
    EXPECT_EQ(m.layers[0][2], 11u);
}

// import-tmx never replaces a tileset it was not given: an honest round
// trip keeps the tileset as it is (strands, description and all), a TMX
// naming another file as its tileset cannot write over it, and --vsp
// brings strands and description back from the TMX.
TEST_F(TmxTest, ImportKeepsTilesetsItWasNotGiven) {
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
    ASSERT_EQ(Cli("export-tmx " + Q("level.map") + " " + Q("level.tmx")).code, 0);

    // The round trip: the map comes back, the tileset is left as it was.
    CliRun r = Cli("import-tmx " + Q("level.tmx") + " " + Q("level.map"));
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
        {"evil.tmx", "refused: this output is the input"},          // the TMX itself
        {"level.tsx", "refused: this output is the input"},         // its tileset file
        {"level.png", "refused: this output is the input"},         // its sheet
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
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find("gltmp"), std::string::npos) << entry.path();
}

// What a designer changes in Tiled wins over the properties that carried
// the exported values: shown layers join the render string, a changed
// parallax factor replaces the exact one, moved entities keep their place.
TEST_F(TmxTest, ChangesMadeInTiledComeBack) {
    Map m;
    MakeFullMap(m);
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 8);
    ASSERT_TRUE(m.Save(dir.File("full.map").c_str()));
    ASSERT_TRUE(vsp.Save(dir.File("t.vsp").c_str()));
    ASSERT_EQ(Cli("export-tmx " + Q("full.map") + " " + Q("full.tmx") + " --tileset " + Q("t.vsp")).code, 0);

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
        ASSERT_TRUE(doc.load_file(dir.File("full.tmx").c_str()));
        pugi::xml_node layer = doc.child("map").find_child_by_attribute("layer", "name", c.layer);
        ASSERT_TRUE(layer);
        if (!layer.attribute(c.attribute)) layer.append_attribute(c.attribute);
        layer.attribute(c.attribute).set_value(c.value);
        pugi::xml_node guard = doc.child("map").find_child_by_attribute("objectgroup", "name", "Entities").child("object");
        guard.attribute("x").set_value("40.4");
        ASSERT_TRUE(doc.save_file(dir.File("edited.tmx").c_str()));
        CliRun r = Cli("import-tmx " + Q("edited.tmx") + " " + Q("edited.map"));
        ASSERT_EQ(r.code, 0) << r.err;
        Map back;
        ASSERT_TRUE(back.Load(dir.File("edited.map").c_str()));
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

TEST_F(TmxTest, CommandLineConventions) {
    Map m;
    ASSERT_TRUE(m.Save(dir.File("a.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 16, 16, 4);
    ASSERT_TRUE(vsp.Save(dir.File("untitled.vsp").c_str()));
    Map wide;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(wide.AddLayer());
    ASSERT_TRUE(wide.Save(dir.File("seven.map").c_str()));
    struct Case {
        std::string args;
        int code;
        std::string out, err;
    };
    const Case cases[] = {
        {"export-tmx --help", 0, "gridlark-cli export-tmx", ""},
        {"import-tmx --help", 0, "gridlark-cli import-tmx", ""},
        {"export-tmx " + Q("a.map"), 2, "", "missing OUT"},
        {"import-tmx", 2, "", "missing IN"},
        {"import-tmx " + Q("x.tmx") + " " + Q("y.map") + " --bogus", 2, "", "bogus"},
        {"export-tmx " + Q("missing.map") + " " + Q("o.tmx"), 1, "", "missing.map: cannot open"},
        {"import-tmx " + Q("missing.tmx") + " " + Q("o.map"), 1, "", "missing.tmx: cannot open"},
        {"import-tmx " + Q("a.map") + " " + Q("o.map"), 1, "", "a.map: refused: not a TMX file"},
        {"export-tmx " + Q("a.map") + " " + Q("o.tmx") + " --tileset " + Q("none.vsp"), 1, "", "none.vsp: cannot load"},
        {"export-tmx " + Q("seven.map") + " " + Q("o.tmx"), 1, "",
         "seven.map: cannot export: the map has 7 layers; a TMX export holds at most 6"},
        {"export-tmx " + Q("a.map") + " " + Q("no/such/dir/o.tmx"), 1, "", "cannot write the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.out.empty()) EXPECT_EQ(r.out, "");
        else EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (c.err.empty()) EXPECT_EQ(r.err, "");
        else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    for (const char* f : {"o.tmx", "o.tsx", "o.png", "o-markers.png", "o.map"}) EXPECT_FALSE(Exists(f)) << f;
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find("gltmp"), std::string::npos) << entry.path();
}

// Tiled's own renderer draws an exported map as gridlark-cli render does:
// two layers, the upper one keyed (tile 0 empty, transparent pixels show
// the layer below), several tiles, layers stacked by the render string.
TEST_F(TmxTest, TmxrasterizerDrawsTheExportedMapLikeRender) {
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
    CliRun r = Cli("export-tmx " + Q("m.map") + " " + Q("m.tmx"));
    ASSERT_EQ(r.code, 0) << r.err;
    r = Cli("render " + Q("m.map") + " " + Q("ours.png"));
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

}  // namespace

#endif
