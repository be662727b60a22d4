// gridlark-cli on tilesets, sprite sets and PNG images: info, convert and
// export-png, run as a child process on files made here. Child processes
// are started through the shell, so this runs on the native build only.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "image/png_io.h"
#include "core/rle.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"
#include "unit/test_util.h"

namespace {

using Json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

// Writes two lower-case digits per byte, high half first, so 0x7F becomes "7f". The tests compare
// this text directly with the hex strings in the JSON output.
std::string Hex(const uint8_t* p, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    // The braces make a list of two chars. Adding the digits with + instead would sum them as
    // integers and append one wrong character.
    for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
    return s;
}

// The strand table that ends each old tileset: 100 records of 12 bytes, each four 16-bit fields
// and a 32-bit mode, low byte first. Only the first and last records are filled, so a reader with
// a wrong record size or start misses strand 99.
Bytes AnimBytes() {
    Bytes b(1200, 0);
    // Strand 0: first 1, last 4, delay 10, reserved 0xBEEF, mode 3; strand 99: mode -2.
    const uint8_t s0[12] = {1, 0, 4, 0, 10, 0, 0xEF, 0xBE, 3, 0, 0, 0};
    memcpy(b.data(), s0, 12);
    // FE FF FF FF is -2 as a signed 32-bit number; read as unsigned, or as 16 bits, the mode would
    // differ or lose its sign extension.
    const uint8_t s99[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    memcpy(b.data() + 99 * 12, s99, 12);
    return b;
}

// 256 colours of three bytes, each kept in 0 to 63. Entry 0 is (0, 1, 2) and entry 1 is (3, 4, 5);
// export-png is expected to multiply them by 4, giving (0, 4, 8) and (12, 16, 20).
Bytes Palette() {
    Bytes p(768);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i % 64);
    return p;
}

// GoogleTest builds a new fixture object for each test, so a test that reads the t2 to t5 files
// calls WriteOldTilesets itself first.
class CliTilesTest : public CliFixture {
protected:
    std::string Q(const std::string& name) { return Quoted(name); }

    // A failed run is recorded with its stderr and gives a null Json, because parsing empty or
    // partial output would throw and hide the real cause. With `cells` the output also carries
    // pixels and palettes.
    Json InfoJson(const std::string& name, bool cells = false) {
        CliRun r = Cli("info --json " + std::string(cells ? "--cells " : "") + Q(name));
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? Json::parse(r.out) : Json();
    }

    void Put(const std::string& name, const Bytes& b) { WriteBytes(dir.File(name), b); }

    // One 16 x 16 tile of each old version; pixel i of the tile is i & 0x7F
    // (8-bit) or the colour word 0x0421 * (i & 7) (16-bit).
    void WriteOldTilesets() {
        Bytes px(256);
        for (int i = 0; i < 256; ++i) px[static_cast<size_t>(i)] = static_cast<uint8_t>(i & 0x7F);
        ByteWriter v2;
        // Version 2 order: version, palette, tile count, raw pixels, strands. The temporaries from
        // Palette() and AnimBytes() live until the end of the full statement, so their data()
        // pointers hold for the whole chain.
        v2.U16(2).Raw(Palette().data(), 768).U16(1).Raw(px.data(), 256).Raw(AnimBytes().data(), 1200);
        Put("t2.vsp", v2.bytes);

        // The buffer has the encoder's worst-case size; the length actually used comes back in n,
        // and only that many bytes are written.
        Bytes coded(RleEncode8MaxBytes(256));
        int n = 0;
        RleEncode8(coded.data(), 256, n, px.data());
        ByteWriter v3;
        // Version 3 differs from version 2 in the pixels only: a 32-bit coded length, then the
        // coded bytes.
        v3.U16(3).Raw(Palette().data(), 768).U16(1).U32(static_cast<uint32_t>(n)).Raw(coded.data(), static_cast<size_t>(n));
        v3.Raw(AnimBytes().data(), 1200);
        Put("t3.vsp", v3.bytes);

        std::vector<uint16_t> words(256);
        for (int i = 0; i < 256; ++i) words[static_cast<size_t>(i)] = static_cast<uint16_t>(0x0421 * (i & 7));
        ByteWriter v4;
        // The 16-bit versions have no palette; the colour words follow the tile count directly.
        v4.U16(4).U16(1);
        for (uint16_t w : words) v4.U16(w);
        v4.Raw(AnimBytes().data(), 1200);
        Put("t4.vsp", v4.bytes);

        std::vector<uint16_t> cw(RleEncode16MaxWords(256));
        RleEncode16(cw.data(), 256, n, words.data());
        ByteWriter v5;
        // The stored length n counts bytes while the buffer holds 16-bit words, hence n / 2 in the
        // loop below.
        v5.U16(5).U16(1).U32(static_cast<uint32_t>(n));
        for (int i = 0; i < n / 2; ++i) v5.U16(cw[static_cast<size_t>(i)]);
        v5.Raw(AnimBytes().data(), 1200);
        Put("t5.vsp", v5.bytes);
    }
};

TEST_F(CliTilesTest, InfoJsonOfEveryTilesetVersion) {
    WriteOldTilesets();
    // Version 6 is what Save writes. A tile size of 8 x 4 shows that width and height are neither
    // fixed at 16 nor swapped.
    Vsp six;
    six.Create(8, 4);
    strcpy(six.description, "Caf\xe9 tiles");
    six.anims[7].mode = 1;
    ASSERT_TRUE(six.Save(dir.File("t6.vsp").c_str()));

    struct Case { const char* file; int version, bpp, w, h, count; };
    // bpp is bytes per pixel as loaded: the 16-bit versions 4 and 5 report 4 because their words
    // become RGBA. The 100 tiles of t6.vsp are those Create makes.
    const Case cases[] = {
        {"t2.vsp", 2, 1, 16, 16, 1}, {"t3.vsp", 3, 1, 16, 16, 1}, {"t4.vsp", 4, 4, 16, 16, 1},
        {"t5.vsp", 5, 4, 16, 16, 1}, {"t6.vsp", 6, 4, 8, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Json j = InfoJson(c.file);
        EXPECT_EQ(j["kind"], "vsp");
        EXPECT_EQ(j["version"], c.version);
        EXPECT_EQ(j["bpp"], c.bpp);
        EXPECT_EQ(j["tileWidth"], c.w);
        EXPECT_EQ(j["tileHeight"], c.h);
        EXPECT_EQ(j["tileCount"], c.count);
        ASSERT_EQ(j["anims"].size(), 100u);
        EXPECT_FALSE(j.contains("pixels"));
        // Only the old files hold the strands of AnimBytes and no description; t6.vsp has its own,
        // checked after the loop.
        if (c.version < 6) {
            EXPECT_EQ(j["anims"][0], (Json{{"first", 1}, {"last", 4}, {"delay", 10}, {"reserved", 0xBEEF}, {"mode", 3}}));
            EXPECT_EQ(j["anims"][99]["mode"], -2);
            EXPECT_EQ(j["description"], "");
        }
    }
    Json j = InfoJson("t6.vsp");
    // The file holds é as the single byte 0xE9; the JSON must hold it as UTF-8, or the parse in
    // InfoJson would fail.
    EXPECT_EQ(j["description"], "Caf\u00e9 tiles");
    EXPECT_EQ(j["anims"][7]["mode"], 1);
    // The fields keep their order: kind and version first.
    EXPECT_EQ(Cli("info --json " + Q("t6.vsp")).out.rfind("{\n  \"kind\": \"vsp\",\n  \"version\": 6,", 0), 0u);
}

TEST_F(CliTilesTest, InfoCellsOfTilesetsAreTheRawBytesInHex) {
    WriteOldTilesets();
    Json two = InfoJson("t2.vsp", true);
    Bytes pal = Palette();
    // The palette is given as stored, 0 to 63, not scaled up as export-png does.
    EXPECT_EQ(two["palette"], Hex(pal.data(), 768));
    std::string px = two["pixels"];
    ASSERT_EQ(px.size(), 512u);
    EXPECT_EQ(px.substr(0, 8), "00010203");
    // Two digits per pixel, so offset 254 is pixel 127 (0x7F) and the next is pixel 128, where i &
    // 0x7F wraps to 0.
    EXPECT_EQ(px.substr(254, 4), "7f00");

    Json five = InfoJson("t5.vsp", true);
    std::string rgba = five["pixels"];
    ASSERT_EQ(rgba.size(), 2048u);
    // 5-6-5 words 0, 0x0421, 0x0842: transparent, (0, 132, 8) and (8, 8, 16).
    EXPECT_EQ(rgba.substr(0, 24), "00000000008408ff080810ff");
    Json four = InfoJson("t4.vsp", true);
    // The same words read as 5-5-5 in version 4: 0x0421 is 1, 1, 1 and gives (8, 8, 8), 0x0842
    // gives (16, 16, 16). Version 5 has six green bits, so its colours differ.
    EXPECT_EQ(std::string(four["pixels"]).substr(0, 24), "00000000080808ff101010ff");
}

TEST_F(CliTilesTest, KindsAreFoundByContentWhateverTheName) {
    WriteOldTilesets();
    // Each file gets a name that misleads or says nothing: an unknown extension, another kind's
    // extension, or none.
    std::filesystem::copy_file(dir.File("t3.vsp"), dir.File("tiles.dat"));
    Chr chr;
    ASSERT_TRUE(chr.Save(dir.File("sprite.vsp").c_str()));  // a sprite set under a tileset's name
    const uint8_t rgba[4] = {1, 2, 3, 4};
    ASSERT_TRUE(WritePng(rgba, 1, 1, dir.File("picture.chr").c_str()));
    std::filesystem::copy_file(dir.File("t2.vsp"), dir.File("noext"));

    EXPECT_EQ(InfoJson("tiles.dat")["kind"], "vsp");
    EXPECT_EQ(InfoJson("sprite.vsp")["kind"], "chr");
    EXPECT_EQ(InfoJson("picture.chr")["kind"], "png");
    EXPECT_EQ(InfoJson("noext")["kind"], "vsp");
}

TEST_F(CliTilesTest, ConvertWritesVersion6OrWithV2TheOldFormat) {
    WriteOldTilesets();
    for (const char* in : {"t2.vsp", "t3.vsp", "t4.vsp", "t5.vsp"}) {
        SCOPED_TRACE(in);
        CliRun r = Cli(std::string("convert ") + Q(in) + " " + Q("out6.vsp"));
        ASSERT_EQ(r.code, 0) << r.err;
        // The version is stored low byte first, so the first byte is enough to tell it.
        EXPECT_EQ(ReadBytes(dir.File("out6.vsp"))[0], 6);
        Vsp a, b;
        ASSERT_TRUE(a.Load(dir.File(in).c_str()));
        ASSERT_TRUE(b.Load(dir.File("out6.vsp").c_str()));
        // Comparing vectors also compares their lengths, so a lost or added tile fails here as
        // well as a changed pixel.
        EXPECT_EQ(Bytes(a.pixels.get(), a.pixels.get() + a.TileBytes()), Bytes(b.pixels.get(), b.pixels.get() + b.TileBytes()));
        EXPECT_EQ(memcmp(a.anims, b.anims, 1200), 0);

        r = Cli(std::string("convert --v2 ") + Q(in) + " " + Q("old.vsp"));
        ASSERT_EQ(r.code, 0) << r.err;
        // in[1] is the version digit in the name. The 8-bit inputs (2 and 3) go to version 3, the
        // 16-bit ones (4 and 5) to version 5, so the pixel depth is kept.
        EXPECT_EQ(ReadBytes(dir.File("old.vsp"))[0], in[1] <= '3' ? 3 : 5);
        Vsp c;
        ASSERT_TRUE(c.Load(dir.File("old.vsp").c_str()));
        // The older 5-5-5 colours of t4.vsp must also survive being stored as version 5 words.
        EXPECT_EQ(Bytes(a.pixels.get(), a.pixels.get() + a.TileBytes()), Bytes(c.pixels.get(), c.pixels.get() + c.TileBytes()));
    }
}

TEST_F(CliTilesTest, ConvertErrors) {
    Vsp small;
    small.Create(8, 8);
    ASSERT_TRUE(small.Save(dir.File("small.vsp").c_str()));
    // Exit code 1 means the work could not be done, here because the old formats hold 16 x 16
    // tiles only; code 2 means the command was used wrongly. A refusal must leave no output file.
    CliRun r = Cli("convert --v2 " + Q("small.vsp") + " " + Q("x.vsp"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("16 x 16"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.vsp")));

    Chr chr;
    ASSERT_TRUE(chr.Save(dir.File("s.chr").c_str()));
    // --v2 applies to tilesets, so giving it with a sprite set counts as wrong usage.
    r = Cli("convert --v2 " + Q("s.chr") + " " + Q("x.chr"));
    EXPECT_EQ(r.code, 2);

    Bytes damaged = ReadBytes(dir.File("small.vsp"));
    // Cutting the last 10 bytes leaves the header intact: the file is still recognised as a
    // tileset but is refused on loading.
    damaged.resize(damaged.size() - 10);
    Put("damaged.vsp", damaged);
    r = Cli("convert " + Q("damaged.vsp") + " " + Q("y.vsp"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("damaged.vsp: refused"), std::string::npos) << r.err;
    r = Cli("info " + Q("damaged.vsp"));
    EXPECT_EQ(r.code, 1);

    const uint8_t rgba[4] = {1, 2, 3, 4};
    ASSERT_TRUE(WritePng(rgba, 1, 1, dir.File("p.png").c_str()));
    r = Cli("convert " + Q("p.png") + " " + Q("q.png"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("convert does not support png"), std::string::npos) << r.err;
}

TEST_F(CliTilesTest, ExportPngWritesTheTileSheet) {
    Vsp v;
    v.Create(16, 16);
    // Create makes 100 tiles. Each deletion moves the later ones down, so deleting index 60 forty
    // times removes the old tiles 60 to 99.
    for (int i = 60; i < 100; ++i) v.DeleteTile(60);  // 60 tiles: two rows of 32
    // 1024 is 16 x 16 pixels of 4 bytes; tile i is filled with i + 1 in every channel, alpha
    // included, so any pixel tells which tile it came from.
    for (int i = 0; i < 60; ++i) memset(v.TilePixels(i), i + 1, 1024);
    ASSERT_TRUE(v.Save(dir.File("sixty.vsp").c_str()));
    CliRun r = Cli("export-png " + Q("sixty.vsp") + " " + Q("sheet.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto png = ReadPng(dir.File("sheet.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 512);
    EXPECT_EQ(png->height, 32);
    // Captures png by reference, so after png is reassigned below it reads the second image. The
    // stride of 512 fits both, since a sheet is 32 tiles of 16 pixels wide even for one tile.
    auto px = [&](int x, int y) {
        const uint8_t* p = png->pixels.data() + (static_cast<size_t>(y) * 512 + x) * 4;
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(px(0, 0), (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(px(16 * 31, 15), (Bytes{32, 32, 32, 32}));
    // Column 27 of the second row is tile 32 + 27 = 59, the last one, filled with 60.
    EXPECT_EQ(px(16 * 27 + 3, 20), (Bytes{60, 60, 60, 60}));
    // Cells past the last tile of a 32-bit sheet are opaque green.
    EXPECT_EQ(px(16 * 28, 16), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(px(511, 31), (Bytes{0, 255, 0, 255}));

    WriteOldTilesets();  // 8-bit: written through the palette, index 0 opaque
    r = Cli("export-png " + Q("t2.vsp") + " " + Q("eight.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    png = ReadPng(dir.File("eight.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 512);
    EXPECT_EQ(png->height, 16);
    EXPECT_EQ(px(0, 0), (Bytes{0, 4, 8, 255}));  // index 0: palette entry (0, 1, 2)
    EXPECT_EQ(px(1, 0), (Bytes{12, 16, 20, 255}));
    EXPECT_EQ(px(16, 0), (Bytes{0, 4, 8, 255}));  // unused cells: index 0

    // A missing output argument is a usage error (2); a missing input or a folder that does not
    // exist is a failure at run time (1).
    EXPECT_EQ(Cli("export-png " + Q("t2.vsp")).code, 2);
    EXPECT_EQ(Cli("export-png " + Q("missing.vsp") + " " + Q("m.png")).code, 1);
    EXPECT_EQ(Cli("export-png " + Q("t2.vsp") + " " + Q("no/dir/m.png")).code, 1);
}

TEST_F(CliTilesTest, InfoJsonOfEverySpriteVersion) {
    // Version 2: one 2 x 1 frame (indices 3, 0), idle 1 2 3 4, scripts p q r s.
    ByteWriter v2;
    // The size, hotspot, idle and script values are chosen so that a field read from the wrong
    // place shows up in the checks below.
    v2.U8(2).U16(2).U16(1).U16(0).U16(1).U16(2).U16(1).U16(1).I32(2).U8(3).U8(0);
    v2.I32(1).I32(2).I32(3).I32(4).I32(1).Text("p").I32(1).Text("q").I32(1).Text("r").I32(1).Text("s");
    Put("s2.chr", v2.bytes);
    // Version 4: one 1 x 1 frame of 0xF800.
    ByteWriter v4;
    // Unlike version 2, the idle frames 5 to 8 come before the frame count. Three of the four
    // scripts are empty, stored as a length of 0 with no text.
    v4.U8(4).U16(1).U16(1).U16(0).U16(0).U16(1).U16(1).U16(5).U16(6).U16(7).U16(8).U16(1);
    v4.I32(0).I32(0).I32(1).Text("w").I32(0).I32(2).U16(0xF800);
    Put("s4.chr", v4.bytes);
    Chr five;
    five.Reset(3, 2);
    five.AppendFrame();
    // The last pixel of the 3 x 2 frame, index 1 * 3 + 2 = 5, which puts it at hex offset 5 * 8 =
    // 40.
    five.frames[0].SetPixel(2, 1, 0x11223344);
    five.scripts = {FixedString("go")};
    five.description = "hero";
    ASSERT_TRUE(five.Save(dir.File("s5.chr").c_str()));

    Json j = InfoJson("s2.chr", true);
    EXPECT_EQ(j["kind"], "chr");
    EXPECT_EQ(j["version"], 2);
    EXPECT_EQ(j["bpp"], 1);
    EXPECT_EQ(j["frameWidth"], 2);
    EXPECT_EQ(j["hotspotY"], 1);
    EXPECT_EQ(j["hotspotWidth"], 2);
    // Old files hold four scripts and four idle frames; loading spreads them over 16 scripts. The
    // third script lands in slot 0, and the third idle frame, 3, becomes "F3W10" in slot 8.
    ASSERT_EQ(j["scripts"].size(), 16u);
    EXPECT_EQ(j["scripts"][0], "r");
    EXPECT_EQ(j["scripts"][8], "F3W10");
    ASSERT_EQ(j["frames"].size(), 1u);
    EXPECT_EQ(j["frames"][0]["width"], 2);
    EXPECT_EQ(j["frames"][0]["pixels"], "0300");
    // The version 2 bytes above contain no palette, so the built-in one is reported.
    EXPECT_EQ(j["frames"][0]["palette"], Hex(kChrBuiltInPalette, 768));

    j = InfoJson("s4.chr", true);
    EXPECT_EQ(j["version"], 4);
    EXPECT_EQ(j["bpp"], 4);
    EXPECT_EQ(j["scripts"][10], "F5W10");
    EXPECT_EQ(j["scripts"][0], "w");  // the file's third script
    // 0xF800 has only its five red bits set: 31 * 8 = 248 (f8), opaque.
    EXPECT_EQ(j["frames"][0]["pixels"], "f80000ff");
    EXPECT_FALSE(j["frames"][0].contains("palette"));

    j = InfoJson("s5.chr");
    EXPECT_EQ(j["version"], 5);
    EXPECT_EQ(j["description"], "hero");
    EXPECT_EQ(j["scripts"], Json::array({"go"}));
    // The whole object is compared, so this also shows that pixels are left out without --cells.
    EXPECT_EQ(j["frames"][0], (Json{{"width", 3}, {"height", 2}}));
    j = InfoJson("s5.chr", true);
    // The pixel 0x11223344 is kept low byte first in memory, and the hex shows the bytes in that
    // order.
    EXPECT_EQ(std::string(j["frames"][0]["pixels"]).substr(40), "44332211");

    CliRun r = Cli("convert " + Q("s2.chr") + " " + Q("c5.chr"));
    ASSERT_EQ(r.code, 0) << r.err;
    j = InfoJson("c5.chr", true);
    EXPECT_EQ(j["version"], 5);
    // Converting to version 5 keeps 8-bit frames as indices instead of turning them into RGBA.
    EXPECT_EQ(j["bpp"], 1);
    EXPECT_EQ(j["frames"][0]["pixels"], "0300");
    EXPECT_EQ(j["scripts"].size(), 16u);
}

TEST_F(CliTilesTest, InfoOfPngImages) {
    const uint8_t rgba[8] = {1, 2, 3, 4, 250, 251, 252, 253};
    ASSERT_TRUE(WritePng(rgba, 2, 1, dir.File("p.png").c_str()));
    Json j = InfoJson("p.png");
    // Equality of the whole object shows that no pixels key appears without --cells.
    EXPECT_EQ(j, (Json{{"kind", "png"}, {"width", 2}, {"height", 1}}));
    j = InfoJson("p.png", true);
    EXPECT_EQ(j["pixels"], "01020304fafbfcfd");

    CliRun r = Cli("info " + Q("p.png"));
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("png, 2 x 1 pixels"), std::string::npos) << r.out;

    // A 16-bit image is refused, with a reason.
    std::filesystem::path suite = std::filesystem::path(GLK_SOURCE_DIR) / "deps" / "pngsuite" / "basn0g16.png";
    // The image suite may not be installed; this part is then passed over and the test still
    // passes.
    if (std::filesystem::exists(suite)) {
        r = Cli("info '" + suite.string() + "'");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
    }
}

TEST_F(CliTilesTest, SummariesNameTheEssentials) {
    WriteOldTilesets();
    CliRun r = Cli("info " + Q("t3.vsp"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("tileset, version 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tiles: 1 of 16 x 16, 1 byte per pixel"), std::string::npos) << r.out;
    // Strand 0 of AnimBytes in readable form, with mode 3 given its name.
    EXPECT_NE(r.out.find("0: tiles 1 to 4, delay 10, mode 3 (Back and Forth)"), std::string::npos) << r.out;

    Chr chr;
    chr.scripts = {FixedString("L2R2")};
    ASSERT_TRUE(chr.Save(dir.File("s.chr").c_str()));
    r = Cli("info " + Q("s.chr"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("sprite set, version 5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0: L2R2"), std::string::npos) << r.out;
    // A default Chr already has a 16 x 16 frame; none is added here.
    EXPECT_NE(r.out.find("frame 0: 16 x 16"), std::string::npos) << r.out;
}

}  // namespace

#endif  // _WIN32
