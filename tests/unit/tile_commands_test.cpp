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
    Bytes Tiles() const { return Bytes(vsp.pixels.get(), vsp.pixels.get() + size_t(vsp.TileCount()) * vsp.TileBytes()); }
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
        const Bytes clipBefore = clip.pixels;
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
        const Bytes clipAfter = clip.pixels;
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

namespace {

// Writes down each record the commands make; can refuse tile copies.
struct Recorder : TilesetRecorder {
    std::vector<std::string> records;
    bool refuseCopies = false;
    Bytes copied;  // the pixels RecordTilePixels saw
    bool RecordTilePixels(const Vsp& vsp, int index) override {
        if (refuseCopies) return false;
        copied.assign(vsp.TilePixels(index), vsp.TilePixels(index) + vsp.TileBytes());
        records.push_back("pixels " + std::to_string(index));
        return true;
    }
    void RecordTileInserted(int index) override { records.push_back("inserted " + std::to_string(index)); }
    void RecordTileDeleted(int index, std::vector<uint8_t> pixels) override {
        records.push_back("deleted " + std::to_string(index) + " of " + std::to_string(int(pixels.at(0))));
    }
    void RecordStrands(const VspAnim (&)[Vsp::kAnimCount]) override { records.push_back("strands"); }
    void RecordTileset(std::unique_ptr<Vsp>) override { records.push_back("tileset"); }
    void BeginTilesetStep() override {}
    void EndTilesetStep() override {}
};

}  // namespace

// What each context-menu command records for undo and tells the window to
// refresh: the tileset window only shows the result.
TEST(TileCommands, EachCommandRecordsItsChangeAndSaysWhatToRefresh) {
    using C = TileCommands::Command;
    constexpr int kNone = TileCommands::Result::kNone;
    struct Case {
        const char* what;
        C command;
        int index;
        std::function<void(Fixture&)> setUp;
        bool changed;
        int refresh;
        std::vector<std::string> records;
        int tiles;  // the tile count after
    };
    auto none = [](Fixture&) {};
    const Case cases[] = {
        {"insert", C::Insert, 1, none, true, -1, {"inserted 1"}, 5},
        {"delete keeps the pixels", C::Delete, 2, none, true, -1, {"deleted 2 of 3"}, 3},
        {"copy", C::Copy, 0, none, false, kNone, {}, 4},
        {"paste over another tile", C::Paste, 0, none, true, 0, {"pixels 0"}, 4},
        {"paste of the same pixels", C::Paste, 3, none, false, 3, {}, 4},
        {"keyed paste of a clip of zeros", C::PasteKeyed, 1,
         [](Fixture& f) {
             std::memset(f.vsp.TilePixels(3), 0, static_cast<size_t>(f.vsp.TileBytes()));
             f.vsp.CopyTile(f.clip, 3);
         },
         false, 1, {}, 4},
        {"insert and paste", C::InsertAndPaste, 2, none, true, -1, {"inserted 2"}, 5},
        {"delete of no tile refused", C::Delete, 9, none, false, kNone, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        Recorder recorder;
        const Bytes before = f.Tiles();
        const TileCommands::Result r = TileCommands::Run(c.command, f.vsp, f.clip, c.index, &recorder);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(r.refresh, c.refresh);
        EXPECT_EQ(recorder.records, c.records);
        EXPECT_EQ(f.vsp.TileCount(), c.tiles);
        if (!c.changed) { EXPECT_EQ(f.Tiles(), before); }
        if (c.command == C::Paste && c.changed) {
            // The record saw the tile as it was; the tile now holds the clip.
            EXPECT_EQ(recorder.copied, Bytes(before.begin(), before.begin() + f.vsp.TileBytes()));
            EXPECT_EQ(f.vsp.TilePixels(c.index)[0], 4);
        }
    }
}

// A paste whose undo copy is refused leaves the tile as it was and says so.
TEST(TileCommands, APasteThatCannotBeKeptForUndoChangesNothing) {
    Fixture f;
    Recorder recorder;
    recorder.refuseCopies = true;
    const Bytes before = f.Tiles();
    const TileCommands::Result r = TileCommands::Run(TileCommands::Command::Paste, f.vsp, f.clip, 0, &recorder);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.refresh, TileCommands::Result::kNone);
    EXPECT_EQ(r.why, kNoMemoryForUndoText);
    EXPECT_EQ(f.Tiles(), before);
}
