#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tileset/tileset_save.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

// A tileset of `count` tiles of w x h at 4 bytes per pixel.
void MakeTiles(Vsp& vsp, int w, int h, int count) {
    vsp.Create(w, h);
    while (vsp.TileCount() > count) vsp.DeleteTile(vsp.TileCount() - 1);
    if (vsp.TileCount() < count) { ASSERT_TRUE(vsp.InsertTiles(vsp.TileCount(), count - vsp.TileCount())); }
}

}  // namespace

// Each entry of Save As's list writes its format, or writes nothing and
// says why in the words the user is told.
TEST(TilesetSaveAs, EachFormatWritesOrSaysWhy) {
    struct Case {
        const char* what;
        int w, h, count;
        TilesetFormat format;
        const char* file;  // under the scratch folder
        const char* why;   // empty: written
        std::string magic;  // the first bytes a written file starts with
    };
    const Case cases[] = {
        {"old format, 16 x 16", 16, 16, 3, TilesetFormat::Old, "a.vsp", "", std::string("\x05\x00", 2)},
        {"old format, other size", 32, 16, 3, TilesetFormat::Old, "a.vsp",
         "The v2 VSP format holds only 16x16 tiles; these tiles are 32x16. Nothing was written.", ""},
        {"old format, too many tiles", 16, 16, 65536, TilesetFormat::Old, "a.vsp",
         "The v2 VSP format holds at most 65535 tiles. Nothing was written.", ""},
        {"current format", 32, 16, 3, TilesetFormat::Current, "a.vsp", "", std::string("\x06\x00", 2)},
        {"PNG sheet", 8, 8, 3, TilesetFormat::PngSheet, "a.png", "", "\x89PNG"},
        {"PNG sheet of no tiles", 8, 8, 0, TilesetFormat::PngSheet, "a.png", "The tileset has no tiles to export.",
         ""},
        {"current format, no such folder", 16, 16, 3, TilesetFormat::Current, "missing/a.vsp", "Could not write ",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Vsp vsp;
        MakeTiles(vsp, c.w, c.h, c.count);
        ASSERT_EQ(vsp.TileCount(), c.count);
        const std::string name = dir.File(c.file);
        std::string why = "left from before";
        const bool ok = SaveTilesetAs(vsp, c.format, name.c_str(), why);
        if (*c.why == '\0') {
            EXPECT_TRUE(ok);
            EXPECT_EQ(why, "");
            const std::vector<uint8_t> bytes = ReadBytes(name);
            ASSERT_GE(bytes.size(), c.magic.size());
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(c.magic.size())), c.magic);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            EXPECT_FALSE(std::filesystem::exists(name));
        }
    }
}

TEST(TilesetSaveAs, ListEntriesNameTheirFormats) {
    EXPECT_EQ(TilesetFormatAt(1), TilesetFormat::Old);
    EXPECT_EQ(TilesetFormatAt(2), TilesetFormat::Current);
    EXPECT_EQ(TilesetFormatAt(3), TilesetFormat::PngSheet);
    // The dialog reports 0 when it has no list entry chosen.
    EXPECT_EQ(TilesetFormatAt(0), TilesetFormat::Current);
    EXPECT_EQ(TilesetFormatAt(4), TilesetFormat::Current);
}
