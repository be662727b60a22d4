#pragma once
// Maps, tilesets and TMX texts made for the TMX tests, in process and
// through the command line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/base64.h"
#include "core/map.h"
#include "image/png_io.h"
#include "tileset/vsp.h"

namespace tmx_fixtures {

// Tile k, pixel (u, v): red 20k, green 15u, blue 15v, opaque; tile 3 has a
// transparent (all-zero) left half, tile 4 a transparent top row.
inline void MakeTileset(Vsp& vsp, int tw, int th, int count) {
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

inline std::string Repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    return s.substr(0, length);
}

// Every byte from 0x01 to 0xFF once: controls, XML's special characters,
// Latin-1 letters.
inline std::string AllBytes() {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

// A map using every field the format stores, with texts that test the
// conversion to UTF-8 and back: 3 layers with parallax, layer 2 hidden,
// obstruction and zone values beyond 1, a zone number without a record,
// tiles past the tileset's end, texts of 1023 characters.
inline void MakeFullMap(Map& m) {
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
}

// Decodes a layer's base64+zlib data into gids.
inline std::vector<uint32_t> LayerGids(pugi::xml_node layer) {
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

// The sheet of the TMX maps "as Tiled writes them" below, as PNG bytes:
// 2 columns and 4 rows of 4 x 4 tiles, a margin of 1, a spacing of 2.
// Tile k pixel (u, v): red 30k + 1, green 40u, blue 50v; tile 5's pixel
// (0, 0) is the transparent colour (magenta). Gaps are grey.
constexpr int kMargin = 1, kSpacing = 2, kColumns = 2, kRows = 4;
inline std::string RocksSheet() {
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
    std::vector<uint8_t> png;
    EXPECT_TRUE(EncodePng(px.data(), w, h, png));
    return std::string(png.begin(), png.end());
}

// A TMX map as Tiled writes it: `body` goes inside <map>.
inline std::string TmxText(const std::string& mapAttributes, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" " + mapAttributes + ">\n" + body +
           "</map>\n";
}

inline std::string TilesetBody(const std::string& imageSource) {
    return "<tileset name=\"rocks\" tilewidth=\"4\" tileheight=\"4\" spacing=\"2\" margin=\"1\" tilecount=\"8\" "
           "columns=\"2\">\n <image source=\"" + imageSource + "\" trans=\"ff00ff\" width=\"12\" height=\"24\"/>\n";
}

// Layer data for `gids` in the given encoding.
inline std::string Data(const std::string& encoding, const std::vector<uint32_t>& gids) {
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

inline std::string Layer(int id, const std::string& name, const std::string& attributes, const std::string& data) {
    return "<layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"3\" height=\"2\" " + attributes +
           ">\n" + data + "</layer>\n";
}

inline constexpr const char* kMapAttributes =
    "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"3\" height=\"2\" tilewidth=\"4\" "
    "tileheight=\"4\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"1\"";

// One 4 x 4 tile of a "column sheet": red `base` + k, green 60u + 1, blue
// 60v + 1, opaque, except pixel (3, 0), which is transparent. No two
// pixels alike and no symmetry, so each flip and rotation shows.
inline std::vector<uint8_t> ColumnTile(int base, int k) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) {
            uint8_t* p = px.data() + (v * 4 + u) * 4;
            const bool hole = u == 3 && v == 0;
            p[0] = hole ? 0 : static_cast<uint8_t>(base + k);
            p[1] = hole ? 0 : static_cast<uint8_t>(60 * u + 1);
            p[2] = hole ? 0 : static_cast<uint8_t>(60 * v + 1);
            p[3] = hole ? 0 : 255;
        }
    return px;
}

// `count` such tiles in one column, as PNG bytes.
inline std::string ColumnSheet(int base, int count) {
    std::vector<uint8_t> px;
    for (int k = 0; k < count; ++k) {
        const std::vector<uint8_t> tile = ColumnTile(base, k);
        px.insert(px.end(), tile.begin(), tile.end());
    }
    std::vector<uint8_t> png;
    EXPECT_TRUE(EncodePng(px.data(), 4, 4 * count, png));
    return std::string(png.begin(), png.end());
}

// An embedded tileset of 4 x 4 tiles cut from `image`, `count` tiles in
// one column.
inline std::string ColumnTileset(uint32_t firstGid, const std::string& name, const std::string& image, int count) {
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name +
           "\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"" + std::to_string(count) +
           "\" columns=\"1\">\n <image source=\"" + image + "\" width=\"4\" height=\"" + std::to_string(4 * count) +
           "\"/>\n</tileset>\n";
}

// Tiled's flags of a gid's high bits.
constexpr uint32_t kH = 0x80000000u, kV = 0x40000000u, kD = 0x20000000u;

}  // namespace tmx_fixtures
