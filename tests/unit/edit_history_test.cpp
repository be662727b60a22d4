// Undo and redo of map edits: every recorded change taken back and made
// again to the exact earlier map, the redo list, the memory budget and the
// modified state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/map.h"
#include "mapview/edit_history.h"
#include "unit/map_compare.h"

namespace {

// A 20 x 12 map with two layers, some tiles, zones and entities, so that
// every kind of record has something to replace.
Map SampleMap() {
    Map m;
    m.New();
    // Later tests count on these ranges: x runs from 0 to 19 and y from 0 to 11, which makes 240
    // cells a grid.
    m.Resize(20, 12);
    m.AddLayer();
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Layer 0 holds x + y, so its values run from 0 to 30, and layer 1 stays below 7.
            // Tests that write 99, 98, 55 or 1000 and up therefore change the cell they hit.
            m.SetTile(x, y, 0, static_cast<uint32_t>(x + y));
            m.SetTile(x, y, 1, static_cast<uint32_t>(x * y % 7));
        }
    // One blocked cell gives the tests both a write that changes nothing (1 again) and a write
    // that clears something (0).
    m.SetObstruction(3, 3, 1);
    m.SetZone(4, 4, 1);
    Zone z;
    z.name = "Entrance";
    z.chance = 40;
    // Zone 1 has to exist after this: ZoneReplaced overwrites that index, while ZoneAppended
    // writes at ZoneCount() to make the list longer.
    m.SetZoneInfo(z, 1);
    for (int i = 0; i < 3; ++i) {
        // With three entities, deleting index 1 leaves a neighbour on each side, so undo must put
        // the record back in the middle and not at the end.
        int e = m.AddEntity(16 * i, 32);
        Entity ent;
        m.GetEntity(ent, e);
        ent.name = ("guard " + std::to_string(i)).c_str();
        m.SetEntity(ent, e);
    }
    m.SetRenderString("1E2R");
    return m;
}

// Cell (5, 2) starts as 5 + 2 = 7, becomes 99 in the loop and 98 after it. Undo has to end at 7;
// giving back what the second write replaced would leave 99. The stroke also mixes both tile
// layers, obstruction and zones, which must all come back with the one step.
TEST(EditHistory, StrokeIsOneStepAndUndoesToTheExactEarlierMap) {
    Map m = SampleMap();
    const Map before = m;
    EditHistory h;
    h.BeginStep();
    for (int x = 0; x < 10; ++x) h.SetTile(m, x, 2, 0, 99);
    h.SetTile(m, 5, 2, 0, 98);  // the same cell twice in one stroke
    h.SetObstruction(m, 7, 7, 1);
    h.SetZone(m, 8, 8, 3);
    h.SetTile(m, 1, 1, 1, 55);
    h.EndStep();
    const Map after = m;
    ASSERT_EQ(h.StepCount(), 1u);

    std::vector<bool> visible;
    ASSERT_TRUE(h.Undo(m, visible));
    ExpectSameMap(m, before);
    ASSERT_TRUE(h.Redo(m, visible));
    ExpectSameMap(m, after);
    // A second undo shows that the redo left the step usable. The call after it fails because the
    // history's one step is already taken back.
    ASSERT_TRUE(h.Undo(m, visible));
    ExpectSameMap(m, before);
    EXPECT_FALSE(h.Undo(m, visible));
}

// Bounds the reported size from both sides: 100 changed cells must come to at least 800 bytes and
// to less than 4096, however large the map is.
TEST(EditHistory, StrokeCostsWhatItChangedNotTheMap) {
    Map m;
    m.New();
    ASSERT_TRUE(m.Resize(1000, 1000));
    EditHistory h;
    h.BeginStep();
    for (int x = 0; x < 100; ++x) h.SetTile(m, x, 0, 0, 1);
    for (int x = 0; x < 100; ++x) h.SetTile(m, x, 0, 0, 1);  // unchanged writes are not kept
    h.EndStep();
    // A million-cell layer takes 4 MB; a hundred cells must take a few KB.
    EXPECT_LT(h.BytesUsed(), 4096u);
    // The lower bound matters because the memory budget is measured with this number. A count that
    // left out the cells would let the history outgrow its limit unnoticed.
    EXPECT_GE(h.BytesUsed(), 100u * 8);
}

// The three writes change nothing for different reasons: the tile already has that value, x = -1
// lies outside the map, and (3, 3) is already blocked. EndStep must then drop the empty step, or
// Undo would be offered without any effect and the map would count as modified.
TEST(EditHistory, WritesThatChangeNothingMakeNoStep) {
    Map m = SampleMap();
    EditHistory h;
    h.BeginStep();
    h.SetTile(m, 0, 0, 0, m.GetTile(0, 0, 0));
    h.SetTile(m, -1, 0, 0, 5);  // outside the map
    h.SetObstruction(m, 3, 3, 1);
    h.EndStep();
    EXPECT_EQ(h.StepCount(), 0u);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.Modified());
}

// One way to edit a map, which must leave exactly one step behind. The name becomes part of the
// test's name, where GoogleTest accepts letters, digits and underscores and refuses duplicates.
struct RecordCase {
    const char* name;
    // The visibility flags are passed along because adding a layer changes them together with the
    // map. A failed ASSERT inside such a function returns from that function alone; the test body
    // still runs on to its own checks.
    std::function<void(EditHistory&, Map&, std::vector<bool>&)> edit;
};

class EditHistoryRecords : public testing::TestWithParam<RecordCase> {};

// Runs one edit, keeps full copies of the map and flags from before and after it, then moves
// between the two states. Comparing whole maps also catches an undo that disturbs a part the edit
// had nothing to do with.
TEST_P(EditHistoryRecords, UndoAndRedoGiveTheExactMapsAndFlags) {
    Map m = SampleMap();
    std::vector<bool> visible = {true, false};
    const Map before = m;
    const std::vector<bool> visibleBefore = visible;
    EditHistory h;
    GetParam().edit(h, m, visible);
    ASSERT_EQ(h.StepCount(), 1u) << "one dialog action, one step";
    const Map after = m;
    const std::vector<bool> visibleAfter = visible;

    // The second round fails if undo or redo uses up its record, for example by moving the stored
    // data into the map without keeping what it replaced.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(h.Undo(m, visible));
        ExpectSameMap(m, before);
        EXPECT_EQ(visible, visibleBefore);
        ASSERT_TRUE(h.Redo(m, visible));
        ExpectSameMap(m, after);
        EXPECT_EQ(visible, visibleAfter);
    }
}

// Differs from the sample's "Entrance" in name, script and delay, so a record restored in part
// shows up in the comparison.
Zone NamedZone(const char* name) {
    Zone z;
    z.name = name;
    z.script = "OnEnter";
    z.delay = 7;
    return z;
}

// Single calls on the history make a step by themselves; several calls need BeginStep and EndStep
// around them to count as one. The dialog cases instead change the map directly and hand over a
// snapshot taken beforehand.
INSTANTIATE_TEST_SUITE_P(
    Actions, EditHistoryRecords,
    testing::Values(
        RecordCase{"ZoneReplaced", [](EditHistory& h, Map& m, std::vector<bool>&) { h.SetZoneInfo(m, NamedZone("Cave"), 1); }},
        RecordCase{"ZoneAppended",
                   [](EditHistory& h, Map& m, std::vector<bool>&) { h.SetZoneInfo(m, NamedZone("New"), m.ZoneCount()); }},
        RecordCase{"EntityStored",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       Entity e;
                       m.GetEntity(e, 1);
                       e.name = "captain";
                       e.speed = 3;
                       e.movementScript = "L1R1";
                       h.SetEntity(m, e, 1);
                   }},
        RecordCase{"EntityCreated", [](EditHistory& h, Map& m, std::vector<bool>&) { h.AddEntity(m, 80, 96); }},
        RecordCase{"EntityDeleted", [](EditHistory& h, Map& m, std::vector<bool>&) { h.DeleteEntity(m, 1); }},
        RecordCase{"LayerStored",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       LayerInfo l{2, 3, 4, 5, 1};
                       h.SetLayerInfo(m, l, 1);
                   }},
        RecordCase{"MapProperties",
                   [](EditHistory& h, Map& m, std::vector<bool>&) { h.SetNames(m, "other.vsp", "song.it", "2e1"); }},
        RecordCase{"ResizeSmaller", [](EditHistory& h, Map& m, std::vector<bool>&) { ASSERT_TRUE(h.Resize(m, 5, 4)); }},
        RecordCase{"ResizeLarger", [](EditHistory& h, Map& m, std::vector<bool>&) { ASSERT_TRUE(h.Resize(m, 33, 40)); }},
        RecordCase{"AddLayer", [](EditHistory& h, Map& m, std::vector<bool>& v) { ASSERT_TRUE(h.AddLayer(m, v)); }},
        RecordCase{"MapDialogNamesAndResizeInOneStep",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       // Without the open step, the names, the resize and the tile would each
                       // become a step of their own and fail the count of one.
                       h.BeginStep();
                       h.SetNames(m, "a.vsp", "b.it", "1");
                       ASSERT_TRUE(h.Resize(m, 8, 30));
                       // Cell (7, 29) is the last one of the 8 x 30 map and does not exist in the
                       // 20 x 12 one. The step must therefore redo the resize before this tile,
                       // and undo must not write the tile into the smaller height.
                       h.SetTile(m, 7, 29, 0, 4);
                       h.EndStep();
                   }},
        // Dialogs change the map directly; what they changed is recorded
        // afterwards from a snapshot of the parts they may touch.
        RecordCase{"DialogEditsAndDeletesEntities",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       // The snapshot has to be taken before the first direct change, since the
                       // difference between it and the map is all that RecordChanges has to go by.
                       Map before = EditHistory::SnapshotParts(m, EditHistory::PART_ENTITIES);
                       m.entities[0].speed = 9;
                       // One record differs and the list shrinks from three to two, so the step
                       // has to cover both a changed entity and a missing one.
                       m.DeleteEntity(2);
                       h.RecordChanges(m, std::move(before), EditHistory::PART_ENTITIES);
                   }},
        RecordCase{"DialogEditsOneEntity",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       Map before = EditHistory::SnapshotParts(m, EditHistory::PART_ENTITIES);
                       m.entities[1].chaseTarget = "player";
                       h.RecordChanges(m, std::move(before), EditHistory::PART_ENTITIES);
                       ASSERT_LT(h.BytesUsed(), 2 * sizeof(Entity)) << "one record, not the list";
                   }},
        RecordCase{"DialogStoresAndAppendsZones",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       Map before = EditHistory::SnapshotParts(m, EditHistory::PART_ZONES);
                       m.SetZoneInfo(NamedZone("Changed"), 0);
                       // Index 0 is overwritten and the list grows by one; undo has to restore the
                       // old zone and shorten the list again.
                       m.SetZoneInfo(NamedZone("Appended"), m.ZoneCount());
                       h.RecordChanges(m, std::move(before), EditHistory::PART_ZONES);
                   }},
        RecordCase{"MapDialogResizeAndNames",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       // The same mask goes to the snapshot and to the comparison, so that just
                       // the parts that were copied are compared.
                       const unsigned parts = EditHistory::PART_NAMES | EditHistory::PART_SHAPE;
                       Map before = EditHistory::SnapshotParts(m, parts);
                       m.SetMusicName("theme.s3m");
                       // Going from 20 x 12 to 6 x 50 cuts columns 6 to 19 and adds rows 12 to 49,
                       // so undo must bring back lost cells and remove new ones at once.
                       ASSERT_TRUE(m.Resize(6, 50));
                       h.RecordChanges(m, std::move(before), parts);
                   }},
        RecordCase{"LayerDialogSteppingThroughLayers",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       // One snapshot covers both layers, so changes made while stepping from
                       // layer to layer end up in a single step.
                       Map before = EditHistory::SnapshotParts(m, EditHistory::PART_LAYER_INFO);
                       m.SetLayerInfo(LayerInfo{1, 2, 1, 2, 0}, 0);
                       m.SetLayerInfo(LayerInfo{3, 1, 3, 1, 4}, 1);
                       h.RecordChanges(m, std::move(before), EditHistory::PART_LAYER_INFO);
                   }},
        RecordCase{"ObstructionThingieDialog",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       Map before = EditHistory::SnapshotParts(m, EditHistory::PART_OBSTRUCTION);
                       for (int x = 0; x < m.width; ++x) m.SetObstruction(x, 5, 1);
                       // Cell (3, 3) goes from 1 to 0 while row 5 goes from 0 to 1, so the
                       // recorded difference holds changes in both directions.
                       m.SetObstruction(3, 3, 0);
                       h.RecordChanges(m, std::move(before), EditHistory::PART_OBSTRUCTION);
                   }},
        RecordCase{"ObstructionOverARange",
                   [](EditHistory& h, Map& m, std::vector<bool>&) {
                       h.BeginStep();
                       // Layer 0 holds x + y, so the test below 10 picks a triangle of 10 + 9 +
                       // ... + 1 = 55 cells. Cell (3, 3) is among them but already blocked, which
                       // leaves 54 real changes.
                       for (int y = 0; y < m.height; ++y)
                           for (int x = 0; x < m.width; ++x)
                               if (m.GetTile(x, y, 0) < 10) h.SetObstruction(m, x, y, 1);
                       h.EndStep();
                   }}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(EditHistory, AddLayerStartsHiddenAndUndoRemovesTheLayer) {
    Map m = SampleMap();
    std::vector<bool> visible = {true, true};
    EditHistory h;
    ASSERT_TRUE(h.AddLayer(m, visible));
    EXPECT_EQ(m.LayerCount(), 3);
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_FALSE(visible[2]);
    ASSERT_TRUE(h.Undo(m, visible));
    EXPECT_EQ(m.LayerCount(), 2);
    // LayerCount() and the vector are checked separately, so that a lowered count with the layer's
    // data left behind would not pass.
    EXPECT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(visible, (std::vector<bool>{true, true}));
}

TEST(EditHistory, DialogThatChangedNothingMakesNoStep) {
    Map m = SampleMap();
    EditHistory h;
    const unsigned all = EditHistory::PART_NAMES | EditHistory::PART_SHAPE | EditHistory::PART_ZONES |
                         EditHistory::PART_ENTITIES | EditHistory::PART_LAYER_INFO;
    // The snapshot is taken within the call itself, so map and snapshot are equal in each part
    // named and there is nothing to record.
    h.RecordChanges(m, EditHistory::SnapshotParts(m, all), all);
    EXPECT_EQ(h.StepCount(), 0u);
    EXPECT_FALSE(h.Modified());
}

TEST(EditHistory, RefusedResizeRecordsNothing) {
    Map m = SampleMap();
    const Map before = m;
    EditHistory h;
    EXPECT_FALSE(h.Resize(m, 0, 5));
    // 100000 x 100000 is 10,000,000,000 cells. Multiplied in 32 bits this would wrap to
    // 1,410,065,408, so the size check must not rely on such a product.
    EXPECT_FALSE(h.Resize(m, 100000, 100000));
    EXPECT_EQ(h.StepCount(), 0u);
    ExpectSameMap(m, before);
}

TEST(EditHistory, AnEntityTheFullMapRefusesRecordsNothing) {
    Map m = SampleMap();
    while (m.EntityCount() < Map::kMaxEntities) m.AddEntity(0, 0);
    // The map was filled directly, not through the history, so a step counted below could only
    // come from the refused call.
    EditHistory h;
    EXPECT_EQ(h.AddEntity(m, 5, 5), -1);
    EXPECT_EQ(h.StepCount(), 0u);
    EXPECT_EQ(m.EntityCount(), Map::kMaxEntities);
}

TEST(EditHistory, NewEditClearsRedo) {
    Map m = SampleMap();
    EditHistory h;
    std::vector<bool> v;
    h.SetTile(m, 0, 0, 0, 50);
    h.SetTile(m, 1, 0, 0, 51);
    ASSERT_TRUE(h.Undo(m, v));
    EXPECT_TRUE(h.CanRedo());
    h.SetTile(m, 2, 0, 0, 52);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(h.Redo(m, v));
    EXPECT_EQ(m.GetTile(1, 0, 0), 1u);  // the undone change stays undone
    // The two steps are the first edit and the new one. The undone edit of cell (1, 0) is gone,
    // and the cell has its sample value 1 + 0 = 1.
    EXPECT_EQ(h.StepCount(), 2u);
}

TEST(EditHistory, BudgetDropsTheOldestSteps) {
    Map m;
    m.New();
    // Room for about three strokes of 50 cells.
    EditHistory h(2000);
    std::vector<bool> v;
    for (int stroke = 0; stroke < 10; ++stroke) {
        h.BeginStep();
        for (int x = 0; x < 50; ++x) h.SetTile(m, x, stroke, 0, 7);
        h.EndStep();
        // The limit must hold after each closed step, not just at the end, so dropping old steps
        // has to happen as part of closing a new one.
        EXPECT_LE(h.BytesUsed(), 2000u);
    }
    EXPECT_GE(h.StepCount(), 2u);
    EXPECT_LT(h.StepCount(), 10u);
    // Undo returns false once no step is left, which ends the loop.
    while (h.Undo(m, v)) {
    }
    // The newest strokes are gone; the oldest stay, their steps dropped.
    EXPECT_EQ(m.GetTile(0, 0, 0), 7u);
    EXPECT_EQ(m.GetTile(0, 9, 0), 0u);
}

TEST(EditHistory, StepLargerThanTheBudgetIsKeptAsTheOnlyStep) {
    Map m;
    m.New();
    EditHistory h(1000);
    std::vector<bool> v;
    h.SetTile(m, 0, 5, 0, 1);  // two small steps first
    h.SetTile(m, 1, 5, 0, 1);
    // Includes the two small edits in row 5. Their steps are dropped to make room, but their tiles
    // stay in the map, so undoing the big step leads back here and no further.
    const Map beforeBig = m;
    h.BeginStep();
    for (int x = 0; x < 100; ++x) h.SetTile(m, x, 0, 0, 3);
    h.EndStep();
    // The older steps make room; the big one can still be undone.
    EXPECT_EQ(h.StepCount(), 1u);
    EXPECT_TRUE(h.Modified());
    ASSERT_TRUE(h.Undo(m, v));
    ExpectSameMap(m, beforeBig);
    EXPECT_FALSE(h.Undo(m, v));
}

// However often a stroke crosses a cell, the step keeps its first value
// once: a step is bounded by the map, and undo still gives the first value.
TEST(EditHistory, CellCrossedManyTimesIsRecordedOnce) {
    Map m = SampleMap();
    const Map before = m;
    EditHistory h;
    h.BeginStep();
    for (uint32_t pass = 1; pass <= 40; ++pass)
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                h.SetTile(m, x, y, 0, 1000 + pass);
                // Pass 40 is even, so each cell ends at 0, where nearly all of them began. Cell
                // (3, 3) starts at 1, so pass 1 leaves it alone and pass 2 is its first real
                // change.
                h.SetObstruction(m, x, y, static_cast<uint8_t>(pass & 1));
                h.SetZone(m, x, y, pass);
            }
    h.EndStep();
    const size_t cells = static_cast<size_t>(m.width) * m.height;
    // Three grids, each cell once (12 bytes a cell), plus bookkeeping.
    EXPECT_LE(h.BytesUsed(), 3 * cells * 12 + 4096);
    std::vector<bool> v;
    ASSERT_TRUE(h.Undo(m, v));
    ExpectSameMap(m, before);
}

// Map Properties may shrink the map and grow it back in one visit: the
// size is as before but every cell outside the smaller map is gone. That
// is one step that gives every cell back, and the map counts as changed.
TEST(EditHistory, ShrinkAndGrowInOneDialogIsOneStepThatGivesEveryCellBack) {
    Map m;
    m.New();
    ASSERT_TRUE(m.Resize(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Gives each cell its own number, 0 to 9999, so a cell restored to the wrong place is
            // noticed.
            m.SetTile(x, y, 0, static_cast<uint32_t>(x * 100 + y));
            m.SetZone(x, y, static_cast<uint32_t>(x % 5));
            m.SetObstruction(x, y, static_cast<uint8_t>(y & 1));
        }
    const Map before = m;
    EditHistory h;
    const unsigned parts = EditHistory::PART_NAMES | EditHistory::PART_SHAPE;
    Map snapshot = EditHistory::SnapshotParts(m, parts);
    // Keeps 2,500 of the 10,000 cells. After growing back, the size equals the snapshot's, so
    // comparing sizes alone would find no change.
    ASSERT_TRUE(m.Resize(50, 50));
    ASSERT_TRUE(m.Resize(100, 100));
    const Map after = m;
    h.RecordChanges(m, std::move(snapshot), parts);
    EXPECT_EQ(h.StepCount(), 1u);
    EXPECT_TRUE(h.Modified());
    std::vector<bool> v;
    ASSERT_TRUE(h.Undo(m, v));
    ExpectSameMap(m, before);
    ASSERT_TRUE(h.Redo(m, v));
    ExpectSameMap(m, after);
}

// A dialog's step gives back only the names it changed: undoing a music
// change leaves a tileset name set since (by Load VSP) alone.
TEST(EditHistory, NamesStepRestoresOnlyTheNamesItChanged) {
    Map m = SampleMap();
    m.SetVspName("a.vsp");
    EditHistory h;
    Map snapshot = EditHistory::SnapshotParts(m, EditHistory::PART_NAMES);
    m.SetMusicName("song.s3m");
    h.RecordChanges(m, std::move(snapshot), EditHistory::PART_NAMES);
    // The snapshot was taken while the name was still "a.vsp". An undo that copied all its names
    // back would overwrite "b.vsp" here.
    m.SetVspName("b.vsp");  // changed outside this step
    std::vector<bool> v;
    ASSERT_TRUE(h.Undo(m, v));
    EXPECT_STREQ(m.musicName.text, "");
    EXPECT_STREQ(m.vspName.text, "b.vsp");
    ASSERT_TRUE(h.Redo(m, v));
    EXPECT_STREQ(m.musicName.text, "song.s3m");
    EXPECT_STREQ(m.vspName.text, "b.vsp");
}

// The saved state is a place in the step list: after MarkSaved it lies behind the first step.
// Moving away from it in either direction counts as modified, and coming back to it does not.
TEST(EditHistory, ModifiedFollowsSaveUndoAndRedo) {
    Map m = SampleMap();
    EditHistory h;
    std::vector<bool> v;
    EXPECT_FALSE(h.Modified());
    h.SetTile(m, 0, 0, 0, 9);
    EXPECT_TRUE(h.Modified());
    h.MarkSaved();
    EXPECT_FALSE(h.Modified());
    h.SetTile(m, 1, 0, 0, 9);
    EXPECT_TRUE(h.Modified());
    h.Undo(m, v);
    EXPECT_FALSE(h.Modified()) << "back at the saved state";
    h.Undo(m, v);
    EXPECT_TRUE(h.Modified());
    h.Redo(m, v);
    EXPECT_FALSE(h.Modified());

    // The saved state on the redo list is lost by a new edit.
    h.Undo(m, v);
    // One step is applied again, as when the map was saved, but it is a different step. Comparing
    // step counts alone would wrongly report the map as saved.
    h.SetTile(m, 2, 0, 0, 9);
    EXPECT_TRUE(h.Modified());
    h.Undo(m, v);
    EXPECT_TRUE(h.Modified());

    // Forgets the steps and takes the map as it stands for the unmodified state, even though the
    // saved state could no longer be reached.
    h.Clear();
    EXPECT_FALSE(h.Modified());
    EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, OpenStrokeCountsAsModifiedAndUndoClosesIt) {
    Map m = SampleMap();
    const Map before = m;
    EditHistory h;
    std::vector<bool> v;
    // EndStep is deliberately not called: Undo itself has to close the open step before taking it
    // back.
    h.BeginStep();
    h.SetTile(m, 0, 0, 0, 77);
    EXPECT_TRUE(h.Modified());
    EXPECT_TRUE(h.CanUndo()) << "the Undo item (and Ctrl+Z) is greyed during a drag";
    // Ctrl+Z while the button is still down takes back the stroke so far.
    ASSERT_TRUE(h.Undo(m, v));
    EXPECT_FALSE(h.StepOpen());
    ExpectSameMap(m, before);
}

TEST(EditHistory, DroppedSavedStateCannotBeReachedAgain) {
    Map m;
    m.New();
    EditHistory h(1000);
    std::vector<bool> v;
    // The saved state is the empty map before any step. Six strokes of 20 cells at 12 bytes need
    // 1,440 bytes, over the budget of 1,000, so the oldest are dropped. Undoing all that remains
    // leaves their tiles in place, and an empty undo list must not be mistaken for the saved
    // state.
    h.MarkSaved();
    for (int stroke = 0; stroke < 6; ++stroke) {
        h.BeginStep();
        for (int x = 0; x < 20; ++x) h.SetTile(m, x, stroke, 0, 5);
        h.EndStep();
    }
    while (h.Undo(m, v)) {
    }
    EXPECT_TRUE(h.Modified());
}

}  // namespace
