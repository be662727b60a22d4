// The tileset's changes in the editor's history: every change the tileset
// window and the tile editor make is one step that undo takes back to the
// exact earlier tileset and redo makes again, in one timeline with the
// map's edits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/map.h"
#include "mapview/edit_history.h"
#include "tileset/tile_editor.h"
#include "tileset/vsp.h"

namespace {

// Six 8 x 8 tiles, each filled with its own number, and a strand.
void Fill(Vsp& v) {
    v.Create(8, 8);
    while (v.TileCount() > 6) v.DeleteTile(0);
    for (int t = 0; t < v.TileCount(); ++t)
        std::memset(v.TilePixels(t), 10 + t, static_cast<size_t>(v.TileBytes()));
    v.anims[3] = VspAnim{1, 4, 10, 0, 2};
}

void ExpectSameTileset(const Vsp& a, const Vsp& b, const std::string& what) {
    ASSERT_EQ(a.TileCount(), b.TileCount()) << what;
    ASSERT_EQ(a.tileWidth, b.tileWidth) << what;
    ASSERT_EQ(a.tileHeight, b.tileHeight) << what;
    ASSERT_EQ(a.Bpp(), b.Bpp()) << what;
    EXPECT_EQ(std::memcmp(a.pixels.get(), b.pixels.get(), static_cast<size_t>(a.TileCount()) * a.TileBytes()), 0) << what;
    EXPECT_EQ(std::memcmp(a.anims, b.anims, sizeof a.anims), 0) << what;
    EXPECT_EQ(std::memcmp(a.palette, b.palette, sizeof a.palette), 0) << what;
}

std::unique_ptr<Vsp> CopyOf(const Vsp& v) {
    auto c = std::make_unique<Vsp>();
    EXPECT_TRUE(c->CopyFrom(v));
    return c;
}

// Each change as the tileset window makes it: the record, then the change
// (or the change, then the record of what it replaced).
struct Change {
    const char* name;
    std::function<void(Vsp&, EditHistory&)> make;
    bool eightBit = false;  // the tileset has 1 byte per pixel before the change
};

class TilesetHistory : public testing::TestWithParam<Change> {};

TEST_P(TilesetHistory, UndoAndRedoGiveTheExactTilesets) {
    Map map;
    map.New();
    Vsp vsp;
    Fill(vsp);
    if (GetParam().eightBit) {
        vsp.bpp = 1;  // the buffer is larger than 1 byte per pixel needs
        for (int i = 0; i < 768; ++i) vsp.palette[i] = static_cast<uint8_t>(i % 64);
    }
    bool loaded = true;
    EditHistory h;
    h.AttachTileset(&vsp, &loaded, nullptr);
    const std::unique_ptr<Vsp> before = CopyOf(vsp);
    GetParam().make(vsp, h);
    const std::unique_ptr<Vsp> after = CopyOf(vsp);
    ASSERT_EQ(h.StepCount(), 1u);
    EXPECT_TRUE(h.Modified());
    std::vector<bool> visible;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(h.Undo(map, visible));
        EXPECT_TRUE(h.TilesetTouched());
        ExpectSameTileset(vsp, *before, "undone");
        EXPECT_FALSE(h.Modified());
        ASSERT_TRUE(h.Redo(map, visible));
        ExpectSameTileset(vsp, *after, "redone");
    }
}

const Change kChanges[] = {
    {"insert",
     [](Vsp& v, EditHistory& h) {
         ASSERT_TRUE(v.InsertTiles(2, 1));
         h.RecordTileInserted(2);
     }},
    {"delete",
     [](Vsp& v, EditHistory& h) {
         std::vector<uint8_t> pixels(v.TilePixels(1), v.TilePixels(1) + v.TileBytes());
         v.DeleteTile(1);
         h.RecordTileDeleted(1, std::move(pixels));
     }},
    {"delete_last",
     [](Vsp& v, EditHistory& h) {
         std::vector<uint8_t> pixels(v.TilePixels(5), v.TilePixels(5) + v.TileBytes());
         v.DeleteTile(5);
         h.RecordTileDeleted(5, std::move(pixels));
     }},
    {"paste",
     [](Vsp& v, EditHistory& h) {
         ASSERT_TRUE(h.RecordTilePixels(v, 4));
         std::memset(v.TilePixels(4), 0x55, 16);
     }},
    {"insert_and_paste",
     [](Vsp& v, EditHistory& h) {
         ASSERT_TRUE(v.InsertTiles(0, 1));
         std::memset(v.TilePixels(0), 0x66, static_cast<size_t>(v.TileBytes()));
         h.RecordTileInserted(0);
     }},
    {"strands",
     [](Vsp& v, EditHistory& h) {
         VspAnim was[Vsp::kAnimCount];
         std::memcpy(was, v.anims, sizeof was);
         v.anims[3].delay = 99;
         v.anims[50] = VspAnim{0, 5, 1, 0, 1};
         h.RecordStrands(was);
     }},
    {"whole_tileset",
     [](Vsp& v, EditHistory& h) {
         std::unique_ptr<Vsp> was = CopyOf(v);
         ASSERT_TRUE(v.AppendTiles(40));
         std::memset(v.TilePixels(30), 0x12, 64);
         h.RecordTileset(std::move(was));
     }},
    {"convert_to_32",
     [](Vsp& v, EditHistory& h) {
         std::unique_ptr<Vsp> was = CopyOf(v);
         ASSERT_TRUE(v.ConvertTo32());
         h.RecordTileset(std::move(was));
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, TilesetHistory, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// Ctrl+Z and Ctrl+Y walk one timeline: a tileset step between two map
// steps is undone in its turn, not skipped for the older map edit.
TEST(TilesetHistoryTimeline, MapAndTilesetStepsUndoInTheOrderTheyWereMade) {
    Map map;
    map.New();
    Vsp vsp;
    Fill(vsp);
    bool loaded = true;
    EditHistory h;
    h.AttachTileset(&vsp, &loaded, nullptr);
    std::vector<bool> visible;
    h.SetTile(map, 0, 0, 0, 5);
    std::vector<uint8_t> pixels(vsp.TilePixels(0), vsp.TilePixels(0) + vsp.TileBytes());
    vsp.DeleteTile(0);
    h.RecordTileDeleted(0, std::move(pixels));
    h.SetTile(map, 1, 0, 0, 6);
    ASSERT_TRUE(h.Undo(map, visible));
    EXPECT_FALSE(h.TilesetTouched());
    EXPECT_EQ(map.GetTile(1, 0, 0), 0u);
    EXPECT_EQ(vsp.TileCount(), 5);
    ASSERT_TRUE(h.Undo(map, visible));
    EXPECT_TRUE(h.TilesetTouched());
    EXPECT_EQ(vsp.TileCount(), 6);
    EXPECT_EQ(map.GetTile(0, 0, 0), 5u) << "the older map edit is not undone yet";
}

// The tile editor's "Update tile" is a step; writing back an unchanged
// picture is none.
TEST(TilesetHistoryTimeline, TileEditorWriteBackIsAStep) {
    Map map;
    map.New();
    Vsp vsp;
    Fill(vsp);
    bool loaded = true;
    EditHistory h;
    h.AttachTileset(&vsp, &loaded, nullptr);
    TileEditor te;
    te.vsp = &vsp;
    te.recorder = &h;
    te.tileIndex = 2;
    PixelEditor pe;
    pe.Load(te.Picture(2));
    te.WriteBack(pe);
    EXPECT_EQ(h.StepCount(), 0u);
    std::memset(pe.image.pixels.data(), 0x44, 8);
    te.WriteBack(pe);
    EXPECT_EQ(h.StepCount(), 1u);
    EXPECT_EQ(vsp.TilePixels(2)[0], 0x44);
    std::vector<bool> visible;
    ASSERT_TRUE(h.Undo(map, visible));
    EXPECT_EQ(vsp.TilePixels(2)[0], 12);
}

}  // namespace
