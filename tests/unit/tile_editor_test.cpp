/*
 * Runs a tileset, a pixel editor and the tile editor that links them, with scripted answers in
 * place of dialogs. A fixture loads one tile's picture into the pixel editor; the tests then paint
 * its first pixel, move to another tile or write back, and compare tileset bytes, editor state and
 * questions asked. Tile i is filled with byte i + 1, so an unpainted pixel tells its tile. Replies
 * must be queued before a move that will ask, since a question without one fails the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tileset/tile_editor.h"

namespace {

// Answers the editor's questions from a script and records them.
class ScriptedOwner : public PixEdOwner {
public:
    std::vector<Reply> replies;
    std::vector<std::string> asked;
    Reply Ask(const char* text, const char* caption, bool withCancel) override {
        asked.push_back(std::string(caption) + "|" + text + (withCancel ? "|cancel" : ""));
        if (replies.empty()) {
            // ADD_FAILURE marks the test failed without leaving the function, so a reply must
            // still be returned.
            ADD_FAILURE() << "unexpected question " << text;
            return Reply::Cancel;
        }
        Reply r = replies.front();
        replies.erase(replies.begin());
        return r;
    }
};

// A tileset of `count` 4 x 4 tiles at `depth`, tile i filled with byte i + 1.
void MakeTiles(Vsp& v, int count, uint8_t depth) {
    v.Release();
    v.bpp = depth;
    v.tileWidth = v.tileHeight = 4;
    v.tileCount = count;
    // 16 is the 4 x 4 pixels of a tile: three tiles at depth 4 take 3 * 16 * 4 = 192 bytes.
    v.pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(count * 16 * depth));
    for (int i = 0; i < count; ++i) memset(v.TilePixels(i), i + 1, static_cast<size_t>(v.TileBytes()));
}

struct Fixture {
    Vsp vsp;
    PixelEditor ed;
    TileEditor tile;
    ScriptedOwner owner;
    explicit Fixture(int index, uint8_t depth = 4, int count = 3) {
        MakeTiles(vsp, count, depth);
        tile.vsp = &vsp;
        tile.tileIndex = index;
        // Picture reads the tileset through tile.vsp, so the pointer is set first.
        ed.Start(tile.Picture(index));
    }
    // A paint step on image pixel (0, 0) with the left colour.
    void Paint() {
        ed.OnMouse(PixelEditor::kCanvasRect.left, PixelEditor::kCanvasRect.top, true, false, false);
        ed.OnMouse(PixelEditor::kCanvasRect.left, PixelEditor::kCanvasRect.top, false, false, false);
    }
    uint32_t TileFirstPixel(int i) {
        // Starting from zero keeps the uncopied high bytes clear at depth 1, where a byte 7 reads
        // as 7 on a little-endian machine. At depth 4, tile 1 reads as 0x02020202.
        uint32_t v = 0;
        memcpy(&v, vsp.TilePixels(i), vsp.Bpp());
        return v;
    }
};

// Built in the format of ScriptedOwner::Ask without the cancel suffix, so a match also proves that
// no Cancel was offered.
const std::string kWoah = std::string(TileEditor::kWoahCaption) + "|" + TileEditor::kWoahText;

TEST(TileEditorTest, PictureIsTheTileWithItsPalette) {
    Fixture f(1, 1);
    f.vsp.palette[5] = 42;
    Image pic = f.tile.Picture(1);
    EXPECT_EQ(pic.width, 4);
    EXPECT_EQ(pic.bpp, 1u);
    EXPECT_EQ(pic.GetPixel(3, 3), 2u);
    EXPECT_EQ(pic.palette[5], 42);
    // An index outside the tileset shows tile 0.
    EXPECT_EQ(f.tile.Picture(7).GetPixel(0, 0), 1u);
}

TEST(TileEditorTest, MovingWithChangesAsksOnceAndKeepsOrDropsThem) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Yes" : "No");
        Fixture f(1);
        f.ed.leftColour = 0xFFABCDEFu;
        f.Paint();
        // There is one reply, so a second question in this round would find the list empty and
        // fail.
        f.owner.replies = {keep ? PixEdOwner::Reply::Yes : PixEdOwner::Reply::No};
        ASSERT_TRUE(f.tile.Next(f.ed, f.owner));
        EXPECT_EQ(f.owner.asked, std::vector<std::string>{kWoah});
        EXPECT_EQ(f.TileFirstPixel(1), keep ? 0xFFABCDEFu : 0x02020202u);
        EXPECT_EQ(f.tile.writtenTiles, keep ? std::vector<int>{1} : std::vector<int>{});
        // The next tile is loaded fresh.
        EXPECT_EQ(f.tile.tileIndex, 2);
        EXPECT_EQ(f.ed.image.GetPixel(0, 0), 0x03030303u);
        EXPECT_TRUE(f.ed.undo.empty());
        EXPECT_TRUE(f.ed.redo.empty());
        EXPECT_FALSE(f.ed.modified);
        // Unchanged now: back without a question, and the pixel (0, 0) of
        // this tile takes paint though it was the last one painted.
        ASSERT_TRUE(f.tile.Previous(f.ed, f.owner));
        EXPECT_EQ(f.owner.asked.size(), 1u);
        EXPECT_EQ(f.ed.image.GetPixel(0, 0), keep ? 0xFFABCDEFu : 0x02020202u);
        f.ed.leftColour = 0xFF000001u;
        f.Paint();
        EXPECT_EQ(f.ed.image.GetPixel(0, 0), 0xFF000001u);
    }
}

TEST(TileEditorTest, EndsOfTheTilesetDoNothing) {
    Fixture first(0);
    first.Paint();
    EXPECT_FALSE(first.tile.Previous(first.ed, first.owner));
    EXPECT_EQ(first.tile.tileIndex, 0);
    EXPECT_TRUE(first.ed.modified);
    EXPECT_TRUE(first.owner.asked.empty());

    Fixture last(2);
    last.Paint();
    EXPECT_FALSE(last.tile.Next(last.ed, last.owner));
    EXPECT_EQ(last.tile.tileIndex, 2);
    EXPECT_TRUE(last.owner.asked.empty());
    // The undo step of the paint survives, so the refused move did not reload the picture.
    EXPECT_EQ(last.ed.undo.size(), 1u);
}

TEST(TileEditorTest, WriteBackStoresTheTileOnceAndClearsModified) {
    Fixture f(2, 1);
    f.ed.leftColour = 7;
    f.Paint();
    f.tile.WriteBack(f.ed);
    // The second call must neither list tile 2 again nor alter what the first stored.
    f.tile.WriteBack(f.ed);
    EXPECT_FALSE(f.ed.modified);
    EXPECT_EQ(f.TileFirstPixel(2), 7u);
    // Pixel 1 keeps its fill byte 2 + 1 = 3, although pixel 0 was painted.
    EXPECT_EQ(f.vsp.TilePixels(2)[1], 3);
    EXPECT_EQ(f.tile.writtenTiles, std::vector<int>{2});
    EXPECT_EQ(f.vsp.TilePixels(1)[0], 2);  // neighbours untouched

    // An index outside the tileset writes tile 0.
    Fixture out(9, 1);
    out.ed.leftColour = 7;
    out.Paint();
    out.tile.WriteBack(out.ed);
    EXPECT_EQ(out.TileFirstPixel(0), 7u);
    EXPECT_EQ(out.tile.writtenTiles, std::vector<int>{0});

    // A picture that no longer fits the tiles is not written.
    Fixture odd(1);
    odd.ed.image = Image(5, 4, 4);
    odd.tile.WriteBack(odd.ed);
    EXPECT_EQ(odd.TileFirstPixel(1), 0x02020202u);
    EXPECT_TRUE(odd.tile.writtenTiles.empty());
}

}  // namespace
