#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tileset/tile_commands.h"
#include "tileset/vsp.h"
#include "unit/allocation_limit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Four 16 x 16 tiles at 4 bytes per pixel, tile i filled with byte i + 1;
// the clip holds a copy of tile 3.
struct Fixture {
    Vsp vsp;
    TileClip clip;
    Fixture() {
        vsp.Create(16, 16);
        while (vsp.TileCount() > 4) vsp.DeleteTile(vsp.TileCount() - 1);
        for (int i = 0; i < 4; ++i) std::memset(vsp.TilePixels(i), i + 1, static_cast<size_t>(vsp.TileBytes()));
        vsp.CopyTile(clip, 3);
    }
    Bytes Tiles() const { return Bytes(vsp.pixels, vsp.pixels + size_t(vsp.TileCount()) * vsp.TileBytes()); }
};

// Every refusal says why and changes nothing: the tiles, their count and
// depth stay, and the clip too.
TEST(TileCommands, RefusalsSayWhyAndChangeNothing) {
    struct Case {
        const char* what;
        size_t limit;  // refuse allocations of this many bytes or more (0: no limit)
        std::function<void(Fixture&)> setUp;
        std::function<bool(Fixture&, std::string&)> run;
        std::string why;
    };
    const size_t kFiveTiles = 5 * 16 * 16 * 4;
    auto none = [](Fixture&) {};
    const Case cases[] = {
        {"insert, memory refused", kFiveTiles, none,
         [](Fixture& f, std::string& why) { return TileCommands::Insert(f.vsp, 1, why); },
         "There is not enough memory to insert a tile. Nothing was inserted."},
        {"insert and paste, memory refused", kFiveTiles, none,
         [](Fixture& f, std::string& why) { return TileCommands::InsertAndPaste(f.vsp, f.clip, 1, why); },
         "There is not enough memory to insert a tile. Nothing was inserted or pasted."},
        {"insert and paste, nothing copied", 0, [](Fixture& f) { f.clip.Clear(); },
         [](Fixture& f, std::string& why) { return TileCommands::InsertAndPaste(f.vsp, f.clip, 1, why); },
         "There is no copied tile to paste: copy a tile first. Nothing was inserted or pasted."},
        {"paste, nothing copied", 0, [](Fixture& f) { f.clip.Clear(); },
         [](Fixture& f, std::string& why) { return TileCommands::Paste(f.vsp, f.clip, 0, false, why); },
         "There is no copied tile to paste: copy a tile first. Nothing was pasted."},
        {"paste, another size", 0,
         [](Fixture& f) {
             Vsp other;
             other.Create(8, 8);
             other.CopyTile(f.clip, 0);
         },
         [](Fixture& f, std::string& why) { return TileCommands::Paste(f.vsp, f.clip, 0, true, why); },
         "The copied tile is 8x8 at 32 bits; these tiles are 16x16 at 32 bits. Nothing was pasted."},
        {"delete, memory refused", 3 * 16 * 16 * 4, none,
         [](Fixture& f, std::string& why) { return TileCommands::Delete(f.vsp, 1, why); },
         "There is not enough memory to delete a tile. Nothing was deleted."},
        {"copy, memory refused", 16 * 16 * 4, none,
         [](Fixture& f, std::string& why) { return TileCommands::Copy(f.vsp, f.clip, 1, why); },
         "There is not enough memory to copy the tile. Nothing was copied."},
        {"convert, memory refused", 4 * 16 * 16 * 4,
         [](Fixture& f) {
             f.vsp.bpp = 1;  // the same bytes read as palette indices: four tiles' worth of 16 x 16 x 4
             f.vsp.tileWidth = f.vsp.tileHeight = 32;
         },
         [](Fixture& f, std::string& why) { return TileCommands::ConvertTo32(f.vsp, why); },
         "There is not enough memory to convert the tileset. The tileset was not changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        const Bytes before = f.Tiles();
        const int count = f.vsp.TileCount();
        const unsigned depth = f.vsp.Bpp();
        const TileClip& clip = f.clip;
        const Bytes clipBefore = clip.pixels ? Bytes(clip.pixels, clip.pixels + size_t(clip.width) * clip.height * clip.bpp)
                                             : Bytes();
        std::string why;
        bool ok = true;
        if (c.limit) {
            AllocationLimit limit(c.limit);
            ok = c.run(f, why);
            EXPECT_GT(AllocationLimit::Refused(), 0u);
        } else {
            ok = c.run(f, why);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(f.vsp.TileCount(), count);
        EXPECT_EQ(f.vsp.Bpp(), depth);
        EXPECT_EQ(f.Tiles(), before);
        const Bytes clipAfter = clip.pixels ? Bytes(clip.pixels, clip.pixels + size_t(clip.width) * clip.height * clip.bpp)
                                            : Bytes();
        EXPECT_EQ(clipAfter, clipBefore);
    }
}

// A tileset at its size limit: the reason names the limit. (The counts are
// set without the pixels they would need: the limit is checked first.)
TEST(TileCommands, TheSizeLimitIsNamed) {
    Fixture f;
    f.vsp.tileWidth = f.vsp.tileHeight = 1024;
    const int count = f.vsp.tileCount;
    f.vsp.tileCount = 256;  // 1024 MiB at 4 bytes per pixel
    std::string why;
    EXPECT_FALSE(TileCommands::Insert(f.vsp, 0, why));
    EXPECT_EQ(why, "The tileset cannot grow past 1024 MiB of tiles; it holds 256 tiles of 1024x1024. Nothing was inserted.");
    EXPECT_EQ(f.vsp.TileCount(), 256);
    why.clear();
    EXPECT_FALSE(TileCommands::InsertAndPaste(f.vsp, f.clip, 0, why));
    EXPECT_EQ(why, "The copied tile is 16x16 at 32 bits; these tiles are 1024x1024 at 32 bits. Nothing was inserted or pasted.");

    f.vsp.bpp = 1;
    f.vsp.tileCount = 257;  // 257 MiB of indices, past the limit at 4 bytes
    EXPECT_FALSE(TileCommands::ConvertTo32(f.vsp, why));
    EXPECT_EQ(why, "At 32 bits the tiles would pass the 1024 MiB a tileset may hold. The tileset was not changed.");
    EXPECT_EQ(f.vsp.Bpp(), 1u);
    f.vsp.bpp = 4;
    f.vsp.tileWidth = f.vsp.tileHeight = 16;
    f.vsp.tileCount = count;
}

// What the commands do when they are not refused.
TEST(TileCommands, InsertAndPastePutsTheClipIntoTheNewTile) {
    Fixture f;
    std::string why;
    ASSERT_TRUE(TileCommands::InsertAndPaste(f.vsp, f.clip, 1, why)) << why;
    ASSERT_EQ(f.vsp.TileCount(), 5);
    const uint8_t firsts[] = {f.vsp.TilePixels(0)[0], f.vsp.TilePixels(1)[0], f.vsp.TilePixels(2)[0],
                              f.vsp.TilePixels(3)[0], f.vsp.TilePixels(4)[0]};
    EXPECT_EQ(Bytes(firsts, firsts + 5), (Bytes{1, 4, 2, 3, 4}));
    EXPECT_TRUE(why.empty());
    // Converting a tileset already at 32 bits is no refusal.
    EXPECT_TRUE(TileCommands::ConvertTo32(f.vsp, why));
    EXPECT_TRUE(why.empty());
}

}  // namespace
