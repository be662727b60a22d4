/*
 * Writes small config texts to a temporary file, has EngineConfig read them and compares the
 * resulting fields. The cases cover defaults, corrected numbers, unknown words and overlong driver
 * names. The libdir key also reaches beyond the object: it changes the alias table that
 * ResolveFileName consults, so the test using it clears that table before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/engine_config.h"
#include "core/file.h"
#include "unit/test_util.h"

namespace {

// The defaults stand for a config that sets nothing, so an empty {} in a case expects exactly
// these.
struct Expect {
    int width = 320, height = 240, bitDepth = 16, frameSkip = 10;
    bool fullScreen = true, sound = true;
};

TEST(EngineConfig, ReadsKeysAndCorrectsValues) {
    struct Case { const char* text; Expect want; };
    // Numbers below 1 and non-numbers become 1. Depths 8 and 24 are ignored, so "24" followed by
    // "15" gives 15. Unknown words are skipped, and line breaks separate like spaces.
    Case cases[] = {
        {"", {}},
        {"vidmode 640 480 bitdepth 8", {640, 480, 16, 10, true, true}},
        {"VIDMODE 800\n600\n", {800, 600, 16, 10, true, true}},
        {"frameskip 0", {320, 240, 16, 1, true, true}},
        {"nosound foo window", {320, 240, 16, 10, true, false}},
        {"vidmode -5 abc bitdepth 32 frameskip 3", {1, 1, 32, 3, true, true}},
        {"bitdepth 24 bitdepth 15 window", {320, 240, 15, 10, false, true}},
        {"window\n", {320, 240, 16, 10, false, true}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string name = dir.File("user.cfg");
        std::string text = c.text;
        WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
        // A fresh object each time keeps one case's values out of the next.
        EngineConfig cfg;
        EXPECT_TRUE(cfg.Read(name.c_str())) << c.text;
        EXPECT_EQ(cfg.width, c.want.width) << c.text;
        EXPECT_EQ(cfg.height, c.want.height) << c.text;
        EXPECT_EQ(cfg.bitDepth, c.want.bitDepth) << c.text;
        EXPECT_EQ(cfg.frameSkip, c.want.frameSkip) << c.text;
        EXPECT_EQ(cfg.fullScreen, c.want.fullScreen) << c.text;
        EXPECT_EQ(cfg.sound, c.want.sound) << c.text;
    }
}

TEST(EngineConfig, MissingFileKeepsDefaults) {
    EngineConfig cfg;
    EXPECT_FALSE(cfg.Read("no-such-user.cfg"));
    EXPECT_EQ(cfg.width, 320);
    EXPECT_STREQ(cfg.graphDriver, "SYS\\GFX_DD7.DLL");
    EXPECT_STREQ(cfg.soundDriver, "SYS\\SFX_MIKMOD.DLL");
}

TEST(EngineConfig, LibdirEntersTheAliasTableAndDriversAreCut) {
    ClearFileAliases();
    TempDir dir;
    std::string name = dir.File("user.cfg");
    std::string text = "graphdriver " + std::string(300, 'g') + " libdir D:\\engine\\lib sounddriver S.DLL";
    WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    EngineConfig cfg;
    ASSERT_TRUE(cfg.Read(name.c_str()));
    EXPECT_EQ(std::string(cfg.graphDriver), std::string(254, 'g'));
    EXPECT_STREQ(cfg.soundDriver, "S.DLL");
    // The libdir applies to the .vh file but leaves the .map name as it is.
    EXPECT_STREQ(ResolveFileName("main.vh").text, "D:\\engine\\lib\\main.vh");
    EXPECT_STREQ(ResolveFileName("main.map").text, "main.map");
    ClearFileAliases();
}

}  // namespace
