// Writes the fuzzers' seed corpora with the project's own writers (and, for
// the formats nothing writes any more, byte by byte):
//   glk_fuzz_seeds OUTDIR     -> OUTDIR/<reader>/<seed files>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/base64.h"
#include "core/map.h"
#include "core/rle.h"
#include "fuzz/tmx_bundle.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"
#include "unit/rle_coded.h"
#include "unit/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Must be set before the first call of Seed, which builds each path from it; main does so before
// it writes anything.
std::string outDir;

// Returns the path of a seed file after making the reader's folder, parents included, so a caller
// can hand the result straight to a writer. A folder that already exists is left as it is.
std::string Seed(const std::string& reader, const std::string& name) {
    fs::create_directories(outDir + "/" + reader);
    return outDir + "/" + reader + "/" + name;
}

void Put(const std::string& reader, const std::string& name, const Bytes& bytes) {
    WriteBytes(Seed(reader, name), bytes);
}

// Builds a map whose contents follow from the arguments and the cell positions alone, so each run
// yields the same seed. Layers are only added, never removed: asking for fewer than New and Resize
// leave behind keeps the extra ones.
Map SmallMap(int w, int h, int layers, int zones, int entities) {
    Map m;
    m.New();
    m.Resize(w, h);
    while (m.LayerCount() < layers) m.AddLayer();
    for (int l = 0; l < layers; ++l) {
        LayerInfo info{l + 1, 2, 1, l + 1, 0};
        m.SetLayerInfo(info, l);
        // The tile numbers stay within 0 to 10, so a tileset that goes with this map needs at
        // least 11 tiles.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m.SetTile(x, y, l, static_cast<uint32_t>((x * 7 + y * 3 + l) % 11));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            m.SetObstruction(x, y, (x + y) % 3 == 0);
            // The divisor is zones + 1, so a map without zones gets 0 everywhere instead of a
            // division by zero. With two zones, cell (2, 1) gets 2 % 3 = 2 and cell (3, 1) gets 0.
            m.SetZone(x, y, static_cast<uint32_t>((x * y) % (zones + 1)));
        }
    for (int z = 0; z < zones; ++z) {
        Zone zone;
        zone.name = ("zone" + std::to_string(z)).c_str();
        zone.description = "a zone";
        zone.script = "onEnter";
        zone.chance = 50 + z;
        zone.delay = z;
        zone.adjacentActivation = static_cast<uint8_t>(z & 1);
        m.SetZoneInfo(zone, z);
    }
    for (int e = 0; e < entities; ++e) {
        int i = m.AddEntity(16 * e, 8 * e);
        Entity ent;
        // The entity is read back before it is changed, so the position given to AddEntity, and
        // each field not set below, survives SetEntity.
        m.GetEntity(ent, i);
        ent.sprite = "hero.chr";
        ent.movement = e % 5;
        ent.movementScript = "L2R2";
        ent.wanderZone = "zone0";
        m.SetEntity(ent, i);
    }
    m.SetVspName("tiles.vsp");
    m.SetMusicName("song.it");
    m.SetRenderString("1E2R");
    return m;
}

void MapSeeds() {
    SmallMap(3, 2, 1, 0, 0).Save(Seed("map", "tiny.map").c_str());
    SmallMap(6, 5, 2, 2, 2).Save(Seed("map", "zones_entities.map").c_str());
    SmallMap(20, 12, 3, 1, 1).Save(Seed("map", "three_layers.map").c_str());
}

// A legacy map of w x h with the given layers, zones, sprites, entities and
// movement scripts.
Bytes LegacyMap(int w, int h, int layers, int zones, int entities) {
    // Widened before the multiplication, so the product is worked out as size_t and not as int.
    const size_t cells = static_cast<size_t>(w) * h;
    ByteWriter b;
    b.U8(0x4D).U8(0x41).U8(0x50).U8(0xF9).U8(0x35).U8(0x00).U32(0);
    b.Field("old.vsp", 60);
    b.Field("old.mod", 60);
    b.Field("1E2", 20);
    b.U16(3).U16(9).Zeros(51);
    b.U8(static_cast<uint8_t>(layers));
    for (int l = 0; l < layers; ++l)
        b.U8(1).U8(static_cast<uint8_t>(l + 1)).U8(1).U8(1).U16(static_cast<uint16_t>(w)).U16(static_cast<uint16_t>(h))
            .U8(static_cast<uint8_t>(l)).Zeros(3);
    for (int l = 0; l < layers; ++l) {
        std::vector<uint16_t> tiles(cells);
        // Tiles come in runs of five, so the coder has repeats to shorten. On layer 1, cells 0 to
        // 4 hold 1, cells 5 to 9 hold 2, and cell 20 starts again at 1.
        for (size_t i = 0; i < cells; ++i) tiles[i] = static_cast<uint16_t>(i / 5 % 4 + l);
        Bytes c = Coded16(tiles);
        // The length written first is that of the coded bytes, not the number of cells, so it can
        // only be known once the grid has been coded.
        b.U32(static_cast<uint32_t>(c.size())).Raw(c.data(), c.size());
    }
    Bytes obstruction(cells), zoneBytes(cells);
    for (size_t i = 0; i < cells; ++i) {
        // Three blocked cells, then four free ones, over and over. The zone numbers beside them
        // change every nine cells: with three zones, cells 0 to 8 hold 0, cells 9 to 17 hold 1,
        // and cell 36 is back at 0.
        obstruction[i] = i % 7 < 3;
        zoneBytes[i] = static_cast<uint8_t>(i / 9 % (zones + 1));
    }
    // The obstruction grid goes before the zone grid; both hold one byte per cell and nothing in
    // the data tells them apart but this order.
    for (const Bytes* grid : {&obstruction, &zoneBytes}) {
        Bytes c = Coded8(*grid);
        b.U32(static_cast<uint32_t>(c.size())).Raw(c.data(), c.size());
    }
    b.I32(zones);
    for (int z = 0; z < zones; ++z) {
        b.Field("zone text", 40);
        b.U16(static_cast<uint16_t>(z + 1)).U16(60).U16(2).U16(z & 1).U16(0);
    }
    // This count must match the number of sprite name fields that follow it.
    b.U8(2);
    b.Field("hero.chr", 60);
    b.Field("npc.chr", 60);
    b.U8(static_cast<uint8_t>(entities));
    for (int e = 0; e < entities; ++e) {
        // Each entity is put together in a writer of its own, so that its size can be measured and
        // filled up to the fixed record length.
        ByteWriter r;
        r.U32(static_cast<uint32_t>(e + 1)).U32(2).Zeros(4).U8(5).Zeros(4).U8(static_cast<uint8_t>(e % 2)).Zeros(2)
            .U8(1).U8(static_cast<uint8_t>(e % 9)).Zeros(11).U8(1).U8(static_cast<uint8_t>(e % 5))
            .U8(static_cast<uint8_t>(e % 2)).Zeros(2).U16(3).U16(4).Zeros(4).U16(1).U16(2).U16(3).U16(4)
            .Zeros(6).U32(static_cast<uint32_t>(e + 10));
        // The fields above take 64 bytes, so 36 zeros follow. The subtraction is unsigned: fields
        // that grew past 100 bytes would turn it into a huge count.
        r.Zeros(100 - r.bytes.size());
        b.Raw(r.bytes.data(), r.bytes.size());
    }
    // The zero byte is added as a character of its own, because a string literal with a zero
    // inside would be cut off there on its way into std::string.
    const std::string texts = std::string("L2R2") + '\0' + "U1D1";
    // Two scripts, the size of their joined text (4 + 1 + 4 = 9 bytes), then the offset of each:
    // 0, and 5 for the one after the first script's zero byte. Changing a script means changing
    // the offsets too.
    b.U8(2).U32(static_cast<uint32_t>(texts.size())).U32(0).U32(5).Text(texts);
    return b.bytes;
}

void LegacyMapSeeds() {
    Put("legacy_map", "tiny.map", LegacyMap(3, 2, 1, 0, 0));
    Put("legacy_map", "zones_entities.map", LegacyMap(10, 8, 2, 3, 3));
}

// Fills the caller's tileset and returns the same object, so that a Save can be chained to the
// call. Tiles are only deleted, from the end: asking for more than Create makes leaves Create's
// number.
Vsp& FilledVsp(Vsp& v, int w, int h, int tiles, int bpp) {
    v.Create(w, h);
    while (v.TileCount() > tiles) v.DeleteTile(v.TileCount() - 1);
    if (bpp == 1) {
        // Create makes colour tiles; the first quarter of the buffer then
        // holds the palette indices.
        v.bpp = 1;
        for (int i = 0; i < 768; ++i) v.palette[i] = static_cast<uint8_t>(i % 64);
    }
    // Worked out after the tiles are deleted and bpp is set, so that it covers just the pixels of
    // the final tileset.
    const int bytes = v.TileCount() * v.TileBytes();
    // In each group of 15 bytes the first three are zero and the rest vary, so the data mixes
    // short runs with bytes that do not repeat. Byte 3 is 39, byte 14 is 182, and byte 20 is 260
    // cut to 4.
    for (int i = 0; i < bytes; ++i) v.pixels[i] = static_cast<uint8_t>((i / 3) % 5 == 0 ? 0 : i * 13);
    strcpy(v.description, "seed tiles");
    VspAnim a;
    a.first = 1;
    a.last = 2;
    a.delay = 10;
    a.mode = 3;
    v.SetAnim(a, 0);
    return v;
}

void VspSeeds() {
    {
        Vsp v;
        FilledVsp(v, 16, 16, 3, 4).Save(Seed("vsp", "v6_rgba.vsp").c_str());
        // The tiles just saved are written again in the older format, so both seeds hold the same
        // picture. The palette tileset below is saved twice in the same way.
        v.SaveV2(Seed("vsp", "v5.vsp").c_str());
    }
    {
        Vsp v;
        FilledVsp(v, 16, 16, 2, 1);
        v.Save(Seed("vsp", "v6_palette.vsp").c_str());
        v.SaveV2(Seed("vsp", "v3.vsp").c_str());
    }
    {
        Vsp v;
        // Width and height differ here, so a reader that swaps them gets other tiles than were
        // written.
        FilledVsp(v, 8, 12, 2, 4).Save(Seed("vsp", "v6_8x12.vsp").c_str());
    }
    // Versions 2 and 4 are raw; nothing writes them any more.
    ByteWriter v2;
    v2.U16(2);
    for (int i = 0; i < 768; ++i) v2.U8(static_cast<uint8_t>(i % 64));
    v2.U16(2);
    // Two tiles of 256 one-byte pixels, to agree with the count of 2 written before them.
    for (int i = 0; i < 2 * 256; ++i) v2.U8(static_cast<uint8_t>(i % 9));
    v2.Zeros(1200);
    Put("vsp", "v2.vsp", v2.bytes);
    ByteWriter v4;
    v4.U16(4).U16(2);
    // These pixels are 16 bits wide and no palette goes before them. The largest value is 511 * 97
    // = 49567, which still fits.
    for (int i = 0; i < 2 * 256; ++i) v4.U16(static_cast<uint16_t>(i % 3 ? i * 97 : 0));
    v4.Zeros(1200);
    Put("vsp", "v4.vsp", v4.bytes);
}

void ChrSeeds() {
    {
        Chr c;
        c.Reset(8, 10);
        for (int i = 0; i < 3; ++i) c.AppendFrame();
        // Each frame gets one pixel at its own place on the diagonal and in its own colour, so
        // frames read in the wrong order can be told apart: frame 2 has 0xFF00FF02 at (2, 2).
        for (int i = 0; i < 3; ++i) c.frames[static_cast<size_t>(i)].SetPixel(i, i, 0xFF00FF00u + static_cast<uint32_t>(i));
        c.scripts = {FixedString("F0W10"), FixedString("L1R1")};
        c.description = "seed sprite";
        c.Save(Seed("chr", "v5_rgba.chr").c_str());
    }
    {
        Chr c;
        c.Reset(6, 4);
        // Set to match the one-byte image built next, which brings its own palette.
        c.bpp = 1;
        Image frame(6, 4, 1);
        for (int i = 0; i < 768; ++i) frame.palette[i] = static_cast<uint8_t>(i % 64);
        frame.SetPixel(2, 1, 7);
        c.InsertFrame(0, frame);
        c.InsertFrame(1, frame);
        c.Save(Seed("chr", "v5_palette.chr").c_str());
    }
    const char* moves[4] = {"L1", "R1", "U2", "D2"};
    // Version 2: header, N, coded pixels, idle frames, movement scripts.
    Bytes pixels2(2 * 4 * 3);
    // One non-zero pixel, then two zeros: pixel 0 is 40, pixel 3 is 43, and the last non-zero one,
    // pixel 21, is 61.
    for (size_t i = 0; i < pixels2.size(); ++i) pixels2[i] = static_cast<uint8_t>(i % 3 ? 0 : 40 + i);
    Bytes coded2 = Coded8(pixels2);
    ByteWriter c2;
    // The pixels are coded before the header is written because their coded size is its last
    // value. The 2 before that size is the frame count, matching the two frames of 4 x 3 in
    // pixels2.
    c2.U8(2).U16(4).U16(3).U16(1).U16(1).U16(2).U16(2).U16(2).I32(static_cast<int32_t>(coded2.size()));
    c2.Raw(coded2.data(), coded2.size());
    c2.I32(0).I32(1).I32(0).I32(1);
    for (const char* m : moves) c2.Str(m);
    Put("chr", "v2.chr", c2.bytes);
    // Version 4: header, idle frames, N, movement scripts, coded pixels.
    std::vector<uint16_t> pixels4(2 * 4 * 3);
    // Neighbouring pixels always differ, so there is no run to shorten, unlike the zero pairs of
    // the version 2 seed.
    for (size_t i = 0; i < pixels4.size(); ++i) pixels4[i] = static_cast<uint16_t>(i % 2 ? 0xF800 : 0);
    Bytes coded4 = Coded16(pixels4);
    ByteWriter c4;
    c4.U8(4).U16(4).U16(3).U16(0).U16(0).U16(4).U16(3).U16(0).U16(1).U16(0).U16(1).U16(2);
    for (const char* m : moves) c4.Str(m);
    // Here the size stands right before the coded pixels and after the scripts; in version 2 both
    // come ahead of the scripts.
    c4.I32(static_cast<int32_t>(coded4.size())).Raw(coded4.data(), coded4.size());
    Put("chr", "v4.chr", c4.bytes);
}

void PngSeeds() {
    std::vector<uint8_t> rgba(5 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 17);
    WritePng(rgba.data(), 5, 3, Seed("png", "rgba_5x3.png").c_str());
    // Only the first four bytes of the buffer are used: 0, 17, 34 and 51.
    WritePng(rgba.data(), 1, 1, Seed("png", "one_pixel.png").c_str());
}

void ConfigSeeds() {
    auto put = [](const char* name, const std::string& text) { Put("user_cfg", name, Bytes(text.begin(), text.end())); };
    put("full.cfg", "vidmode 640 480\nbitdepth 32\nwindow\nnosound\nframeskip 3\nlibdir c:\\games\\lib\n"
                    "graphdriver sys\\gfx.dll\nsounddriver sys\\sfx.dll\n");
    // Mixes letter case, a negative and a hexadecimal number, CR LF line ends, several settings on
    // one line and a word that is no setting.
    put("odd.cfg", "VidMode -5 0x10\r\nBITDEPTH 12 frameskip 0 unknown word\n");
}

void RleSeeds() {
    ByteWriter byteCode;
    // The 12 is the decoded length. The values 1 and 2 stand for themselves, 0xFF 6 9 is six
    // nines, 3 is itself and 0xFF 3 0xFF is three times 0xFF: 2 + 6 + 1 + 3 = 12. The last run
    // shows the marker byte used as a value.
    byteCode.U8(0).U16(12).U8(1).U8(2).U8(0xFF).U8(6).U8(9).U8(3).U8(0xFF).U8(3).U8(0xFF);
    Put("rle", "bytes", byteCode.bytes);
    ByteWriter wordCode;
    // The same with 16-bit codes, where the run length sits in the low byte of the marker word: 1
    // + 5 + 1 + 3 = 10 words.
    wordCode.U8(1).U16(10).U16(0x1234).U16(0xFF05).U16(0xBEEF).U16(7).U16(0xFF03).U16(0xFF00);
    Put("rle", "words", wordCode.bytes);
}

// The text is copied by its length, so zero bytes inside it, as in the PNG sheets of a bundle, are
// kept.
void PutText(const std::string& reader, const std::string& name, const std::string& text) {
    Put(reader, name, Bytes(text.begin(), text.end()));
}

// Layer data of 2 x 2 gids 1 to 4 in each encoding a TMX layer may use.
std::vector<std::pair<std::string, std::string>> TmxLayerData() {
    Bytes raw;
    for (uint32_t g = 1; g <= 4; ++g)
        for (int b = 0; b < 4; ++b) raw.push_back(static_cast<uint8_t>(g >> (8 * b)));
    const auto packed = [&](bool gzip) {
        z_stream z = {};
        // For zlib, 15 window bits mean a zlib wrapper, and adding 16 asks for a gzip one.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
        // With room for the worst case, the single deflate call below can finish the whole stream.
        // The bound is asked for after deflateInit2, since it depends on those settings.
        Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())));
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        // Cuts off the unused room, which would otherwise be encoded as trailing bytes.
        out.resize(z.total_out);
        deflateEnd(&z);
        return EncodeBase64(out.data(), out.size());
    };
    return {
        {"csv", "<data encoding=\"csv\">1,2,\n3,4</data>"},
        {"base64", "<data encoding=\"base64\">" + EncodeBase64(raw.data(), raw.size()) + "</data>"},
        {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" + packed(false) + "</data>"},
        {"gzip", "<data encoding=\"base64\" compression=\"gzip\">" + packed(true) + "</data>"},
        {"xml", "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/><tile gid=\"4\"/></data>"},
    };
}

// A map as ExportTmx writes it, with its external tileset and both sheets
// in the bundle.
void TmxExportSeed() {
    Map m = SmallMap(5, 4, 3, 2, 2);
    Vsp v;
    // Twelve tiles are asked for because SmallMap uses tile numbers up to 10.
    FilledVsp(v, 8, 8, 12, 1);
    TmxExport exported;
    // When the export fails this one seed is left out and the others stay.
    if (!ExportTmx(m, v, "level", exported)) return;
    // The bundle uses the file names the export chose, so the references inside the map and the
    // tileset find their files.
    PutText("tmx", "exported.tmx",
            JoinTmxBundle(exported.tmx, {{exported.tsxName, exported.tsx},
                                         {exported.sheetName, std::string(exported.sheet.begin(), exported.sheet.end())},
                                         {exported.markerName,
                                          std::string(exported.markers.begin(), exported.markers.end())}}));
}

// TMX maps for the import, each a bundle (fuzz/tmx_bundle.h). The fuzz
// check also puts sheet.png (8 x 8 pixels) and huge.png (a header claiming
// 16384 x 16384) beside each input.
void TmxSeeds() {
    // Left open on purpose: each seed adds its tilesets and layers and then the closing map tag.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                             "renderorder=\"right-down\" width=\"2\" height=\"2\" tilewidth=\"4\" tileheight=\"4\" "
                             "infinite=\"0\">\n";
    // An 8 x 8 sheet cut into 4 x 4 tiles gives two columns and two rows, so this tileset covers
    // gids 1 to 4, the ones the plain layers use.
    const std::string sheet = "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"4\" "
                              "columns=\"2\"><properties><property name=\"description\" value=\"d\"/>"
                              "<property name=\"strand 0 first\" type=\"int\" value=\"1\"/></properties>"
                              "<image source=\"sheet.png\" width=\"8\" height=\"8\"/></tileset>\n";
    const std::string layer = "<layer id=\"1\" name=\"Layer 1\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4"
                              "</data></layer>\n";
    // The x position is the lowest value a signed 32-bit number can hold, so arithmetic on it in
    // the import meets the edge of the range.
    const std::string entity = "<objectgroup name=\"Entities\"><object id=\"1\" name=\"e\" x=\"-2147483648\" y=\"8\">"
                               "<properties><property name=\"sprite\" value=\"h.chr\"/></properties><point/></object>"
                               "</objectgroup>\n";
    PutText("tmx", "small.tmx", head + sheet + layer + entity + "</map>\n");
    // Counts at the limits: one entity more than a map holds, and a sheet
    // whose header makes a million tiles.
    std::string many = "<objectgroup name=\"Entities\">\n";
    // The <= is what makes one object too many.
    for (int i = 0; i <= Map::kMaxEntities; ++i) many += "<object/>\n";
    PutText("tmx", "entity_count.tmx", head + sheet + layer + many + "</objectgroup>\n</map>\n");
    std::string huge = head;
    // The 28 is the length of the text searched for and must change with it. At 16 x 16, the 16384
    // x 16384 sheet makes 1024 * 1024 = 1048576 tiles.
    huge.replace(huge.find("tilewidth=\"4\" tileheight=\"4\""), 28, "tilewidth=\"16\" tileheight=\"16\"");
    PutText("tmx", "sheet_size.tmx",
            huge + "<tileset firstgid=\"1\" name=\"h\" tilewidth=\"16\" tileheight=\"16\"><image source=\"huge.png\"/>"
                   "</tileset>\n" + layer + "</map>\n");
    // Every encoding, with the tileset embedded and external (a .tsx given
    // in the bundle).
    const std::string tsx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                            sheet.substr(0, 9) + sheet.substr(sheet.find("name="));
    // Each encoding gives two seeds with the same layer. The .tsx text is the embedded tileset
    // without its firstgid, which belongs to the map's reference and not to the tileset file.
    for (const auto& data : TmxLayerData()) {
        const std::string body = "<layer id=\"1\" name=\"Ground\" width=\"2\" height=\"2\" parallaxx=\"0.5\">" +
                                 data.second + "</layer>\n</map>\n";
        PutText("tmx", "embedded_" + data.first + ".tmx", head + sheet + body);
        // The name in the bundle must equal the source attribute, or the tileset would not be
        // found.
        PutText("tmx", "external_" + data.first + ".tmx",
                JoinTmxBundle(head + "<tileset firstgid=\"1\" source=\"s.tsx\"/>\n" + body, {{"s.tsx", tsx}}));
    }
    // Two tilesets on one layer, tiles flipped and rotated, and what a map
    // cannot show (opacity, offset, tint, a property of its own).
    const std::string second = "<tileset firstgid=\"5\" name=\"t\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"4\" "
                               "columns=\"2\"><image source=\"sheet.png\" width=\"8\" height=\"8\"/></tileset>\n";
    // The top bits of a gid hold its flips. 2147483654 is 0x80000006, gid 6 flipped horizontally;
    // 1610612737 is 0x60000001, gid 1 with the vertical and diagonal bits, a quarter turn. Gids 6
    // and 7 belong to the second tileset, which starts at 5.
    const std::string flipped = "<layer id=\"1\" name=\"Flipped\" width=\"2\" height=\"2\" opacity=\"0.5\" "
                                "offsetx=\"3\" tintcolor=\"#80ff0000\"><properties><property name=\"sound\" "
                                "value=\"x\"/></properties><data encoding=\"csv\">1,2147483654,7,1610612737</data>"
                                "</layer>\n";
    PutText("tmx", "flipped_two_tilesets.tmx", head + sheet + second + flipped + "</map>\n");
    TmxExportSeed();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: glk_fuzz_seeds OUTDIR\n");
        return 2;
    }
    outDir = argv[1];
    MapSeeds();
    LegacyMapSeeds();
    VspSeeds();
    ChrSeeds();
    PngSeeds();
    ConfigSeeds();
    RleSeeds();
    TmxSeeds();
    return 0;
}
