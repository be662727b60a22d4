#pragma once
// Undo and redo of map edits. Every change of the map document goes through
// an EditHistory, which makes the change and remembers what it replaced: the
// old values of the cells a stroke touched, the records a dialog replaced,
// the grids a resize cut. A step is everything between BeginStep and EndStep
// (one stroke, one dialog store); Undo and Redo swap a whole step back and
// forth, so each action keeps only "the other value" and costs what it
// changed, never a copy of the map.
//
// The tileset's changes (tiles inserted, deleted or repainted, strands, an
// import, a conversion, Load VSP) are steps of the same history, so Ctrl+Z
// and Ctrl+Y walk one timeline; they act on the tileset attached with
// AttachTileset.
//
// A step keeps each cell's first value only, however often a stroke
// crosses it, so a step never holds more than the map. The newest step is
// kept even when it alone passes the budget; older ones go first.
//
// The history also knows whether the map differs from what was last saved:
// a save marks the current position, and undoing back to it makes the map
// unmodified again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/map.h"
#include "tileset/tileset_recorder.h"

// What the view edits besides the tile layers 0, 1, 2, ...: its edit modes,
// the overlays FlipLayer shows and hides, and the grid a recorded cell
// change belongs to all use these numbers.
enum MapGrid : int {
    EDIT_OBSTRUCTIONS = -1000,
    EDIT_ZONES = -999,
    EDIT_ENTITIES = -998,
};

class EditHistory : public TilesetRecorder {
public:
    // The memory the kept steps may take; the oldest steps go beyond it.
    static constexpr size_t kDefaultBudget = size_t{256} << 20;

    explicit EditHistory(size_t budget = kDefaultBudget);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Forgets every step; the map counts as saved (New Map, Open Map).
    void Clear();

    // The tileset the tileset steps change, the flag that says whether it
    // is the one the map names (a save writes it only then) and the file it
    // was loaded from or last written to; all outlive the history's use.
    void AttachTileset(Vsp* vsp, bool* tilesetLoaded, FixedString* tilesetFile);

    // Opens a step; the changes below join it until EndStep. Nested calls
    // join the outer step. A change made with no step open is a step of its
    // own.
    void BeginStep();
    // Closes the step. A step that changed nothing is dropped; any other
    // clears the redo list.
    void EndStep();
    bool StepOpen() const { return depth_ > 0; }

    // The map operations, recorded. Writes that change nothing are not.
    void SetTile(Map& map, int x, int y, int layer, uint32_t tile);
    void SetObstruction(Map& map, int x, int y, uint8_t flag);
    void SetZone(Map& map, int x, int y, uint32_t zone);
    void SetZoneInfo(Map& map, const Zone& zone, int index);
    void SetEntity(Map& map, const Entity& entity, int index);
    int AddEntity(Map& map, int x, int y);
    void DeleteEntity(Map& map, int index);
    void SetLayerInfo(Map& map, const LayerInfo& info, int layer);
    void SetNames(Map& map, const char* vsp, const char* music, const char* render);
    // Cells [start, start + length) of one grid that all held `before`.
    struct CellRun {
        uint32_t start;
        uint32_t length;
        uint32_t before;
    };
    // Records a bulk change already made to `grid` (a tile layer,
    // EDIT_OBSTRUCTIONS or EDIT_ZONES): every cell of `runs` now holds
    // `after`. A fill, rectangle or replace changes regions of equal cells,
    // so a run per row segment keeps 12 bytes for a whole segment where a
    // cell record keeps 12 bytes for each cell.
    void RecordRuns(int grid, uint32_t after, std::vector<CellRun> runs);
    // File > Load VSP has put another tileset in place: `before` is the one
    // it replaced, `beforeName` the map's tileset name, `beforeLoaded` and
    // `beforeFile` the attached flag and file from before. Undo brings all
    // of them back.
    void RecordTilesetLoaded(std::unique_ptr<Vsp> before, const FixedString& beforeName, bool beforeLoaded,
                             const FixedString& beforeFile);

    // The tileset window's changes (TilesetRecorder), each a step of its own
    // unless a step is open.
    bool RecordTilePixels(const Vsp& vsp, int index) override;
    void RecordTileInserted(int index) override;
    void RecordTileDeleted(int index, std::vector<uint8_t> pixels) override;
    void RecordStrands(const VspAnim (&before)[Vsp::kAnimCount]) override;
    void RecordTileset(std::unique_ptr<Vsp> before) override;
    void BeginTilesetStep() override { BeginStep(); }
    void EndTilesetStep() override { EndStep(); }
    // Keeps the grids from before, so that an undo restores them exactly.
    // Returns false, recording nothing, when the map refuses the size.
    bool Resize(Map& map, int32_t width, int32_t height);
    // The new layer starts hidden in `visible`; undo gives its flag back.
    bool AddLayer(Map& map, std::vector<bool>& visible);

    // Parts of the map a dialog may change, for SnapshotParts and
    // RecordChanges.
    enum Parts : unsigned {
        PART_NAMES = 1,        // tileset, music and render string
        PART_SHAPE = 2,        // sizes, layers and every grid (Resize)
        PART_LAYER_INFO = 4,   // parallax and transparency of each layer
        PART_ZONES = 8,        // zone records
        PART_ENTITIES = 16,    // entities
        PART_OBSTRUCTION = 32, // the obstruction grid
    };
    // A copy of just those parts of `map` (the rest left empty).
    static Map SnapshotParts(const Map& map, unsigned parts);
    // Records, as part of the open step (or as a step of its own), what
    // changed in `parts` of `map` since `before` was taken with
    // SnapshotParts: the replaced records and cells, not the whole map.
    // A change of size or layer count keeps the grids of `before`.
    void RecordChanges(Map& map, Map&& before, unsigned parts);

    // An open step with changes (a drag still held) can be undone too: the
    // menu item, and with it Ctrl+Z, must not be greyed then.
    bool CanUndo() const { return position_ > 0 || (open_ && OpenStepChanged()); }
    bool CanRedo() const { return position_ < steps_.size(); }
    // Take back or make again one step. `visible` gets the layer flags a
    // resize or added layer had. Return false when there is nothing to do.
    bool Undo(Map& map, std::vector<bool>& visible);
    bool Redo(Map& map, std::vector<bool>& visible);
    // Whether the last Undo or Redo changed the tileset (its tile images
    // must then be rebuilt).
    bool TilesetTouched() const { return tilesetTouched_; }

    // The map as it is now is what the file holds.
    void MarkSaved();
    // No state of the history is what the file holds (a recovered map: its
    // changes are in no file of the user's until a save).
    void MarkUnsaved() { saved_ = -1; }
    // Whether the map differs from the last saved (or new, or opened) state.
    bool Modified() const;

    size_t StepCount() const { return steps_.size(); }
    size_t BytesUsed() const { return bytes_; }

    struct Step;

private:
    Step& Open();
    bool OpenStepChanged() const;
    void CloseImplicit();
    void Trim();
    void Apply(Step& step, Map& map, std::vector<bool>& visible, bool forward);

    size_t budget_;
    size_t bytes_ = 0;
    std::vector<std::unique_ptr<Step>> steps_;
    // Steps 0..position_-1 are applied; the rest can be redone.
    size_t position_ = 0;
    // The position that was saved, or -1 when no reachable state was.
    std::ptrdiff_t saved_ = 0;
    std::unique_ptr<Step> open_;
    int depth_ = 0;
    bool implicit_ = false;
    Vsp* vsp_ = nullptr;
    bool* tilesetLoaded_ = nullptr;
    FixedString* tilesetFile_ = nullptr;
    bool tilesetTouched_ = false;
};
