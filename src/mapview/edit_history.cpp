#include "mapview/edit_history.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <variant>

namespace {

// One changed cell and the value it does not hold now (before the change
// while applied, after it while undone).
struct Cell {
    int32_t grid;
    uint32_t index;
    uint32_t other;
};

// Consecutive cell changes of a step; undone in reverse order so that a
// cell changed twice in one stroke gets its first value back.
struct Cells {
    std::vector<Cell> cells;
};

// A bulk change: each run's cells hold `after` while applied and the run's
// earlier value while undone.
struct Runs {
    int32_t grid;
    uint32_t after;
    std::vector<EditHistory::CellRun> runs;
};

struct ZoneRecord {
    int index;
    Zone other;
};

// A zone record that a store appended; held here while undone.
struct ZoneAppend {
    Zone zone;
    bool applied = true;
};

struct EntityRecord {
    int index;
    Entity other;
};

// An entity inserted (`inserted` true) or erased at `index`; the record is
// held here while it is not in the map.
struct EntityPresence {
    int index;
    bool inserted;
    Entity entity;
    bool applied = true;
};

struct LayerRecord {
    int layer;
    LayerInfo other;
};

// The names a step changed, by the NAME_ bits of `which`; the others are
// left alone, so undoing a music change never brings back another tileset
// name than the one in use.
enum : unsigned { NAME_VSP = 1, NAME_MUSIC = 2, NAME_RENDER = 4 };
struct Names {
    unsigned which = 0;
    FixedString vsp;
    FixedString music;
    FixedString render;
};

// Every grid and size of the map: the other shape around a resize.
struct Shape {
    std::vector<LayerInfo> layerInfo;
    std::vector<std::vector<uint32_t>> layers;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> obstruction;
    std::vector<uint32_t> zoneMap;
};

// One appended layer, held here while undone, and the visibility flag its
// index had before (a new layer starts hidden).
struct LayerAppend {
    std::vector<uint32_t> grid;
    LayerInfo info;
    bool applied = true;
    size_t visibleSize = 0;
    bool visibleFlag = false;
};

// A whole list of records swapped, when a dialog changed how many there are.
struct ZoneList {
    std::vector<Zone> other;
};
struct EntityList {
    std::vector<Entity> other;
};

// The pixels of one tile, the other way round.
struct TilePixels {
    int index;
    std::vector<uint8_t> other;
};

// A tile inserted (`inserted` true) or deleted at `index`; its pixels are
// held here while it is not in the tileset.
struct TilePresence {
    int index;
    bool inserted;
    std::vector<uint8_t> pixels;
};

struct Strands {
    VspAnim other[Vsp::kAnimCount];
};

// A whole tileset swapped (import, conversion, Load VSP); Load VSP also
// swaps the map's tileset name and whether that tileset was loaded.
struct TilesetSwap {
    std::unique_ptr<Vsp> other;
    bool withName = false;
    FixedString vspName;
    bool loaded = false;
    FixedString file;
};

using Action = std::variant<Cells, Runs, ZoneRecord, ZoneAppend, EntityRecord, EntityPresence, LayerRecord, Names, Shape,
                            LayerAppend, ZoneList, EntityList, TilePixels, TilePresence, Strands, TilesetSwap>;

// What undo and redo change besides the map.
struct Targets {
    Vsp* vsp;
    bool* tilesetLoaded;
    FixedString* tilesetFile;
    std::vector<bool>& visible;
    bool tilesetTouched = false;
};

Names ChangedNames(const Map& before, const Map& after) {
    Names n;
    if (!(before.vspName == after.vspName)) n.which |= NAME_VSP, n.vsp = before.vspName;
    if (!(before.musicName == after.musicName)) n.which |= NAME_MUSIC, n.music = before.musicName;
    if (!(before.renderString == after.renderString)) n.which |= NAME_RENDER, n.render = before.renderString;
    return n;
}

size_t TilesetBytes(const Vsp& v) {
    return sizeof(Vsp) + (v.pixels ? static_cast<size_t>(v.tileCount) * static_cast<size_t>(v.TileBytes()) : 0);
}

// Swaps the tile's pixels with `other` when the tile is there and of that
// size (it always is when the steps are replayed in order).
void SwapTilePixels(Vsp& vsp, int index, std::vector<uint8_t>& other) {
    if (index < 0 || index >= vsp.TileCount() || other.size() != static_cast<size_t>(vsp.TileBytes())) return;
    std::swap_ranges(other.begin(), other.end(), vsp.TilePixels(index));
}

bool CopyTilePixels(const Vsp& vsp, int index, std::vector<uint8_t>& out) {
    if (index < 0 || index >= vsp.TileCount()) return false;
    try {
        const uint8_t* p = vsp.TilePixels(index);
        out.assign(p, p + vsp.TileBytes());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Hides the layer an AddLayer appended, making room for its flag.
void HideNewLayer(std::vector<bool>& visible, size_t layer) {
    if (visible.size() <= layer) visible.resize(layer + 1, false);
    visible[layer] = false;
}

void SwapCell(Map& map, Cell& c) {
    if (c.grid == EDIT_OBSTRUCTIONS) {
        if (c.index >= map.obstruction.size()) return;
        uint32_t now = map.obstruction[c.index];
        map.obstruction[c.index] = static_cast<uint8_t>(c.other);
        c.other = now;
    } else if (c.grid == EDIT_ZONES) {
        if (c.index >= map.zoneMap.size()) return;
        std::swap(map.zoneMap[c.index], c.other);
    } else {
        if (c.grid < 0 || static_cast<size_t>(c.grid) >= map.layers.size()) return;
        auto& grid = map.layers[static_cast<size_t>(c.grid)];
        if (c.index >= grid.size()) return;
        std::swap(grid[c.index], c.other);
    }
}

template <typename T>
void FillRuns(std::vector<T>& grid, const Runs& r, bool forward) {
    for (const EditHistory::CellRun& run : r.runs) {
        if (run.start > grid.size() || run.length > grid.size() - run.start) continue;
        const T value = static_cast<T>(forward ? r.after : run.before);
        std::fill_n(grid.begin() + run.start, run.length, value);
    }
}

void RunRuns(Map& map, const Runs& r, bool forward) {
    if (r.grid == EDIT_OBSTRUCTIONS) FillRuns(map.obstruction, r, forward);
    else if (r.grid == EDIT_ZONES) FillRuns(map.zoneMap, r, forward);
    else if (r.grid >= 0 && static_cast<size_t>(r.grid) < map.layers.size())
        FillRuns(map.layers[static_cast<size_t>(r.grid)], r, forward);
}

void SwapShape(Map& map, Shape& s) {
    std::swap(map.layerInfo, s.layerInfo);
    std::swap(map.layers, s.layers);
    std::swap(map.width, s.width);
    std::swap(map.height, s.height);
    std::swap(map.obstruction, s.obstruction);
    std::swap(map.zoneMap, s.zoneMap);
}

// Applies (forward) or takes back (!forward) one action.
void Run(Action& action, Map& map, Targets& t, bool forward) {
    std::vector<bool>& visible = t.visible;
    if (auto* a = std::get_if<Cells>(&action)) {
        if (forward) {
            for (Cell& c : a->cells) SwapCell(map, c);
        } else {
            for (auto it = a->cells.rbegin(); it != a->cells.rend(); ++it) SwapCell(map, *it);
        }
    } else if (auto* a = std::get_if<Runs>(&action)) {
        // Runs never overlap within one record, so their order is free.
        RunRuns(map, *a, forward);
    } else if (auto* a = std::get_if<ZoneRecord>(&action)) {
        if (a->index >= 0 && a->index < map.ZoneCount()) std::swap(map.zones[static_cast<size_t>(a->index)], a->other);
    } else if (auto* a = std::get_if<ZoneAppend>(&action)) {
        if (forward && !a->applied) {
            map.zones.push_back(a->zone);
        } else if (!forward && a->applied && !map.zones.empty()) {
            a->zone = map.zones.back();
            map.zones.pop_back();
        }
        a->applied = forward;
    } else if (auto* a = std::get_if<EntityRecord>(&action)) {
        if (a->index >= 0 && static_cast<size_t>(a->index) < map.entities.size()) {
            std::swap(map.entities[static_cast<size_t>(a->index)], a->other);
        }
    } else if (auto* a = std::get_if<EntityPresence>(&action)) {
        // Present after this action when inserted and applied, or erased and
        // taken back.
        bool present = a->inserted == forward;
        size_t at = static_cast<size_t>(a->index);
        if (present && at <= map.entities.size()) {
            map.entities.insert(map.entities.begin() + a->index, a->entity);
        } else if (!present && at < map.entities.size()) {
            a->entity = map.entities[at];
            map.entities.erase(map.entities.begin() + a->index);
        }
        a->applied = forward;
    } else if (auto* a = std::get_if<LayerRecord>(&action)) {
        if (a->layer >= 0 && static_cast<size_t>(a->layer) < map.layerInfo.size()) {
            std::swap(map.layerInfo[static_cast<size_t>(a->layer)], a->other);
        }
    } else if (auto* a = std::get_if<ZoneList>(&action)) {
        std::swap(map.zones, a->other);
    } else if (auto* a = std::get_if<EntityList>(&action)) {
        std::swap(map.entities, a->other);
    } else if (auto* a = std::get_if<Names>(&action)) {
        if (a->which & NAME_VSP) std::swap(map.vspName, a->vsp);
        if (a->which & NAME_MUSIC) std::swap(map.musicName, a->music);
        if (a->which & NAME_RENDER) std::swap(map.renderString, a->render);
    } else if (auto* a = std::get_if<TilePixels>(&action)) {
        if (t.vsp) SwapTilePixels(*t.vsp, a->index, a->other), t.tilesetTouched = true;
    } else if (auto* a = std::get_if<TilePresence>(&action)) {
        if (!t.vsp) return;
        Vsp& vsp = *t.vsp;
        t.tilesetTouched = true;
        const bool present = a->inserted == forward;
        if (present && a->index >= 0 && a->index <= vsp.TileCount()) {
            if (!vsp.InsertTiles(a->index, 1)) return;
            SwapTilePixels(vsp, a->index, a->pixels);
        } else if (!present && a->index >= 0 && a->index < vsp.TileCount()) {
            if (a->pixels.size() != static_cast<size_t>(vsp.TileBytes())) a->pixels.assign(vsp.TileBytes(), 0);
            SwapTilePixels(vsp, a->index, a->pixels);
            vsp.DeleteTile(a->index);
        }
    } else if (auto* a = std::get_if<Strands>(&action)) {
        if (t.vsp) std::swap(t.vsp->anims, a->other), t.tilesetTouched = true;
    } else if (auto* a = std::get_if<TilesetSwap>(&action)) {
        if (!t.vsp || !a->other) return;
        t.vsp->Swap(*a->other);
        t.tilesetTouched = true;
        if (a->withName) {
            std::swap(map.vspName, a->vspName);
            if (t.tilesetLoaded) std::swap(*t.tilesetLoaded, a->loaded);
            if (t.tilesetFile) std::swap(*t.tilesetFile, a->file);
        }
    } else if (auto* a = std::get_if<Shape>(&action)) {
        SwapShape(map, *a);
    } else if (auto* a = std::get_if<LayerAppend>(&action)) {
        if (forward && !a->applied) {
            map.layers.push_back(std::move(a->grid));
            map.layerInfo.push_back(a->info);
            HideNewLayer(visible, map.layers.size() - 1);
        } else if (!forward && a->applied && !map.layers.empty()) {
            size_t layer = map.layers.size() - 1;
            if (a->visibleSize <= layer) {
                visible.resize(a->visibleSize);
            } else {
                visible[layer] = a->visibleFlag;
            }
            a->grid = std::move(map.layers.back());
            a->info = map.layerInfo.back();
            map.layers.pop_back();
            map.layerInfo.pop_back();
        }
        a->applied = forward;
    }
}

size_t ShapeBytes(const Shape& s) {
    size_t bytes = sizeof(Shape) + s.layerInfo.size() * sizeof(LayerInfo) + s.obstruction.size() +
                   s.zoneMap.size() * sizeof(uint32_t);
    for (const auto& grid : s.layers) bytes += grid.size() * sizeof(uint32_t) + sizeof(grid);
    return bytes;
}

// The obstruction grid, the zone grid, then the tile layers.
size_t TouchedSlot(int32_t grid) {
    return grid >= 0 ? static_cast<size_t>(grid) + 2 : static_cast<size_t>(grid - EDIT_OBSTRUCTIONS);
}

}  // namespace

struct EditHistory::Step {
    std::vector<Action> actions;
    // What the step's records take, cell lists counted at their final size.
    size_t bytes = 0;
    // While the step is open: one bit per cell of each grid it changed
    // (see TouchedSlot), so a cell crossed again by the same stroke is not
    // recorded again. Dropped when the step closes.
    std::vector<std::vector<uint64_t>> touched;

    void Add(Action action, size_t size) {
        actions.push_back(std::move(action));
        bytes += size;
        // The grids may have changed shape: cell numbers start afresh.
        touched.clear();
    }
    // Appends a cell change to the last action when that is a cell list,
    // unless this step already holds the cell's earlier value. `cells` is
    // the grid's cell count.
    void AddCell(int32_t grid, uint32_t index, uint32_t before, size_t cells) {
        const size_t slot = TouchedSlot(grid);
        if (touched.size() <= slot) touched.resize(slot + 1);
        std::vector<uint64_t>& bits = touched[slot];
        if (bits.empty()) bits.assign((cells + 63) / 64, 0);
        if (index / 64 < bits.size()) {
            uint64_t& word = bits[index / 64];
            const uint64_t bit = uint64_t{1} << (index % 64);
            if (word & bit) return;
            word |= bit;
        }
        if (actions.empty() || !std::holds_alternative<Cells>(actions.back())) actions.emplace_back(Cells{});
        std::get<Cells>(actions.back()).cells.push_back({grid, index, before});
        bytes += sizeof(Cell);
    }
};

EditHistory::EditHistory(size_t budget) : budget_(budget) {}
EditHistory::~EditHistory() = default;

void EditHistory::AttachTileset(Vsp* vsp, bool* tilesetLoaded, FixedString* tilesetFile) {
    vsp_ = vsp;
    tilesetLoaded_ = tilesetLoaded;
    tilesetFile_ = tilesetFile;
}

void EditHistory::Clear() {
    steps_.clear();
    open_.reset();
    depth_ = 0;
    implicit_ = false;
    position_ = 0;
    saved_ = 0;
    bytes_ = 0;
}

void EditHistory::BeginStep() {
    if (depth_++ == 0) open_ = std::make_unique<Step>();
}

void EditHistory::EndStep() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    std::unique_ptr<Step> step = std::move(open_);
    if (!step || step->actions.empty()) return;
    step->touched.clear();
    step->touched.shrink_to_fit();
    // A new edit makes the undone steps unreachable, the saved one among them.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back()->bytes;
        steps_.pop_back();
    }
    if (saved_ > static_cast<std::ptrdiff_t>(position_)) saved_ = -1;
    bytes_ += step->bytes;
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    Trim();
}

void EditHistory::Trim() {
    // The newest step stays whatever it takes: it is the one the user may
    // want back at once.
    size_t drop = 0;
    size_t bytes = bytes_;
    while (drop + 1 < steps_.size() && bytes > budget_) bytes -= steps_[drop++]->bytes;
    if (drop == 0) return;
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
    bytes_ = bytes;
    position_ -= drop;
    saved_ = saved_ >= static_cast<std::ptrdiff_t>(drop) ? saved_ - static_cast<std::ptrdiff_t>(drop) : -1;
}

EditHistory::Step& EditHistory::Open() {
    if (depth_ == 0) {
        BeginStep();
        implicit_ = true;
    }
    return *open_;
}

bool EditHistory::OpenStepChanged() const { return open_ && !open_->actions.empty(); }

void EditHistory::CloseImplicit() {
    if (implicit_) {
        implicit_ = false;
        EndStep();
    }
}

void EditHistory::SetTile(Map& map, int x, int y, int layer, uint32_t tile) {
    if (layer < 0 || layer >= map.LayerCount() || x < 0 || y < 0 || x >= map.width || y >= map.height) return;
    uint32_t before = map.GetTile(x, y, layer);
    if (before == tile) return;
    Open().AddCell(layer, static_cast<uint32_t>(y) * static_cast<uint32_t>(map.width) + static_cast<uint32_t>(x),
                   before, map.layers[static_cast<size_t>(layer)].size());
    map.SetTile(x, y, layer, tile);
    CloseImplicit();
}

void EditHistory::SetObstruction(Map& map, int x, int y, uint8_t flag) {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
    uint8_t before = map.obstruction[at];
    uint8_t after = flag == 1 ? 1 : 0;
    if (before == after) return;
    Open().AddCell(EDIT_OBSTRUCTIONS, static_cast<uint32_t>(at), before, map.obstruction.size());
    map.SetObstruction(x, y, flag);
    CloseImplicit();
}

void EditHistory::SetZone(Map& map, int x, int y, uint32_t zone) {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return;
    uint32_t before = map.GetZone(x, y);
    if (before == zone) return;
    Open().AddCell(EDIT_ZONES, static_cast<uint32_t>(y) * static_cast<uint32_t>(map.width) + static_cast<uint32_t>(x),
                   before, map.zoneMap.size());
    map.SetZone(x, y, zone);
    CloseImplicit();
}

void EditHistory::SetZoneInfo(Map& map, const Zone& zone, int index) {
    int count = map.ZoneCount();
    if (index >= 0 && index < count) {
        Open().Add(ZoneRecord{index, map.zones[static_cast<size_t>(index)]}, sizeof(ZoneRecord));
        map.SetZoneInfo(zone, index);
    } else {
        map.SetZoneInfo(zone, index);
        if (map.ZoneCount() == count) return;  // an empty record past the end is not stored
        Open().Add(ZoneAppend{}, sizeof(ZoneAppend));
    }
    CloseImplicit();
}

void EditHistory::SetEntity(Map& map, const Entity& entity, int index) {
    if (index < 0 || index >= map.EntityCount()) return;
    Open().Add(EntityRecord{index, map.entities[static_cast<size_t>(index)]}, sizeof(EntityRecord));
    map.SetEntity(entity, index);
    CloseImplicit();
}

int EditHistory::AddEntity(Map& map, int x, int y) {
    int index = map.AddEntity(x, y);
    if (index < 0) return index;  // the map holds the most entities it may
    Open().Add(EntityPresence{index, true, Entity{}}, sizeof(EntityPresence));
    CloseImplicit();
    return index;
}

void EditHistory::DeleteEntity(Map& map, int index) {
    if (index < 0 || static_cast<size_t>(index) >= map.entities.size()) return;
    Open().Add(EntityPresence{index, false, map.entities[static_cast<size_t>(index)]}, sizeof(EntityPresence));
    map.DeleteEntity(index);
    CloseImplicit();
}

void EditHistory::SetLayerInfo(Map& map, const LayerInfo& info, int layer) {
    if (layer < 0 || static_cast<size_t>(layer) >= map.layerInfo.size()) return;
    Open().Add(LayerRecord{layer, map.layerInfo[static_cast<size_t>(layer)]}, sizeof(LayerRecord));
    map.SetLayerInfo(info, layer);
    CloseImplicit();
}

void EditHistory::SetNames(Map& map, const char* vsp, const char* music, const char* render) {
    Map before;
    before.vspName = map.vspName;
    before.musicName = map.musicName;
    before.renderString = map.renderString;
    map.SetVspName(vsp);
    map.SetMusicName(music);
    map.SetRenderString(render);
    Names changed = ChangedNames(before, map);
    if (!changed.which) return;
    Open().Add(std::move(changed), sizeof(Names));
    CloseImplicit();
}

void EditHistory::RecordRuns(int grid, uint32_t after, std::vector<CellRun> runs) {
    if (runs.empty()) return;
    // Kept for as long as the step: no room to spare beyond the runs.
    runs.shrink_to_fit();
    const size_t bytes = sizeof(Runs) + runs.capacity() * sizeof(CellRun);
    Open().Add(Runs{grid, after, std::move(runs)}, bytes);
    CloseImplicit();
}

void EditHistory::RecordTilesetLoaded(std::unique_ptr<Vsp> before, const FixedString& beforeName, bool beforeLoaded,
                                      const FixedString& beforeFile) {
    if (!before) return;
    const size_t bytes = TilesetBytes(*before);
    Open().Add(TilesetSwap{std::move(before), true, beforeName, beforeLoaded, beforeFile}, bytes);
    CloseImplicit();
}

bool EditHistory::RecordTilePixels(const Vsp& vsp, int index) {
    TilePixels record{index, {}};
    if (!CopyTilePixels(vsp, index, record.other)) return false;
    const size_t bytes = sizeof(TilePixels) + record.other.size();
    Open().Add(std::move(record), bytes);
    CloseImplicit();
    return true;
}

void EditHistory::RecordTileInserted(int index) {
    Open().Add(TilePresence{index, true, {}}, sizeof(TilePresence));
    CloseImplicit();
}

void EditHistory::RecordTileDeleted(int index, std::vector<uint8_t> pixels) {
    const size_t bytes = sizeof(TilePresence) + pixels.size();
    Open().Add(TilePresence{index, false, std::move(pixels)}, bytes);
    CloseImplicit();
}

void EditHistory::RecordStrands(const VspAnim (&before)[Vsp::kAnimCount]) {
    Strands record;
    std::copy(std::begin(before), std::end(before), record.other);
    Open().Add(std::move(record), sizeof(Strands));
    CloseImplicit();
}

void EditHistory::RecordTileset(std::unique_ptr<Vsp> before) {
    if (!before) return;
    const size_t bytes = TilesetBytes(*before);
    Open().Add(TilesetSwap{std::move(before), false, {}, false, {}}, bytes);
    CloseImplicit();
}

bool EditHistory::Resize(Map& map, int32_t width, int32_t height) {
    if (width == map.width && height == map.height) return true;
    Shape before{map.layerInfo, map.layers, map.width, map.height, map.obstruction, map.zoneMap};
    if (!map.Resize(width, height)) return false;
    size_t bytes = ShapeBytes(before);
    Open().Add(std::move(before), bytes);
    CloseImplicit();
    return true;
}

bool EditHistory::AddLayer(Map& map, std::vector<bool>& visible) {
    if (!map.AddLayer()) return false;
    size_t layer = map.layers.size() - 1;
    LayerAppend added;
    added.visibleSize = visible.size();
    added.visibleFlag = layer < visible.size() && visible[layer];
    HideNewLayer(visible, layer);
    Open().Add(std::move(added), sizeof(LayerAppend) + map.layers[layer].size() * sizeof(uint32_t));
    CloseImplicit();
    return true;
}

Map EditHistory::SnapshotParts(const Map& map, unsigned parts) {
    Map copy;
    copy.Clear();
    copy.width = map.width;
    copy.height = map.height;
    if (parts & PART_NAMES) {
        copy.vspName = map.vspName;
        copy.musicName = map.musicName;
        copy.renderString = map.renderString;
    }
    if (parts & (PART_SHAPE | PART_LAYER_INFO)) copy.layerInfo = map.layerInfo;
    if (parts & PART_SHAPE) {
        copy.layers = map.layers;
        copy.zoneMap = map.zoneMap;
    }
    if (parts & (PART_SHAPE | PART_OBSTRUCTION)) copy.obstruction = map.obstruction;
    if (parts & PART_ZONES) copy.zones = map.zones;
    if (parts & PART_ENTITIES) {
        copy.entities = map.entities;
    }
    return copy;
}

void EditHistory::RecordChanges(Map& map, Map&& before, unsigned parts) {
    BeginStep();
    Step& step = *open_;
    if (parts & PART_NAMES) {
        Names changed = ChangedNames(before, map);
        if (changed.which) step.Add(std::move(changed), sizeof(Names));
    }
    // Only a snapshot with PART_SHAPE holds the layers, and with them the
    // layer count; without it the count is the map's.
    const int layersBefore = (parts & PART_SHAPE) ? before.LayerCount() : map.LayerCount();
    const bool reshaped =
        before.width != map.width || before.height != map.height || layersBefore != map.LayerCount();
    if ((parts & PART_SHAPE) && reshaped) {
        Shape shape{std::move(before.layerInfo), std::move(before.layers), before.width,
                    before.height, std::move(before.obstruction), std::move(before.zoneMap)};
        const size_t bytes = ShapeBytes(shape);
        step.Add(std::move(shape), bytes);
    } else if (!reshaped) {
        if (parts & (PART_SHAPE | PART_LAYER_INFO))
            for (size_t i = 0; i < map.layerInfo.size() && i < before.layerInfo.size(); ++i)
                if (map.layerInfo[i] != before.layerInfo[i])
                    step.Add(LayerRecord{static_cast<int>(i), before.layerInfo[i]}, sizeof(LayerRecord));
        if ((parts & (PART_SHAPE | PART_OBSTRUCTION)) && before.obstruction.size() == map.obstruction.size())
            for (size_t i = 0; i < map.obstruction.size(); ++i)
                if (map.obstruction[i] != before.obstruction[i])
                    step.AddCell(EDIT_OBSTRUCTIONS, static_cast<uint32_t>(i), before.obstruction[i],
                                 map.obstruction.size());
        // The same size as before is no proof the grids are as they were: a
        // dialog may have shrunk the map and grown it back, losing cells.
        if (parts & PART_SHAPE) {
            for (size_t layer = 0; layer < map.layers.size() && layer < before.layers.size(); ++layer) {
                const auto& now = map.layers[layer];
                const auto& was = before.layers[layer];
                if (now.size() != was.size()) continue;
                for (size_t i = 0; i < now.size(); ++i)
                    if (now[i] != was[i])
                        step.AddCell(static_cast<int32_t>(layer), static_cast<uint32_t>(i), was[i], now.size());
            }
            if (before.zoneMap.size() == map.zoneMap.size())
                for (size_t i = 0; i < map.zoneMap.size(); ++i)
                    if (map.zoneMap[i] != before.zoneMap[i])
                        step.AddCell(EDIT_ZONES, static_cast<uint32_t>(i), before.zoneMap[i], map.zoneMap.size());
        }
    }
    if (parts & PART_ZONES) {
        if (before.zones.size() == map.zones.size()) {
            for (size_t i = 0; i < map.zones.size(); ++i)
                if (map.zones[i] != before.zones[i])
                    step.Add(ZoneRecord{static_cast<int>(i), before.zones[i]}, sizeof(ZoneRecord));
        } else {
            const size_t bytes = sizeof(ZoneList) + before.zones.size() * sizeof(Zone);
            step.Add(ZoneList{std::move(before.zones)}, bytes);
        }
    }
    if (parts & PART_ENTITIES) {
        if (before.entities.size() == map.entities.size()) {
            for (size_t i = 0; i < map.entities.size(); ++i)
                if (map.entities[i] != before.entities[i])
                    step.Add(EntityRecord{static_cast<int>(i), before.entities[i]}, sizeof(EntityRecord));
        } else {
            const size_t bytes = sizeof(EntityList) + before.entities.size() * sizeof(Entity);
            step.Add(EntityList{std::move(before.entities)}, bytes);
        }
    }
    EndStep();
}

void EditHistory::Apply(Step& step, Map& map, std::vector<bool>& visible, bool forward) {
    Targets targets{vsp_, tilesetLoaded_, tilesetFile_, visible};
    if (forward) {
        for (Action& action : step.actions) Run(action, map, targets, true);
    } else {
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) Run(*it, map, targets, false);
    }
    tilesetTouched_ = targets.tilesetTouched;
}

bool EditHistory::Undo(Map& map, std::vector<bool>& visible) {
    if (depth_ > 0) {
        depth_ = 1;
        EndStep();
    }
    implicit_ = false;
    tilesetTouched_ = false;
    if (position_ == 0) return false;
    Apply(*steps_[--position_], map, visible, false);
    return true;
}

bool EditHistory::Redo(Map& map, std::vector<bool>& visible) {
    if (depth_ > 0) {
        depth_ = 1;
        EndStep();
    }
    implicit_ = false;
    tilesetTouched_ = false;
    if (position_ >= steps_.size()) return false;
    Apply(*steps_[position_++], map, visible, true);
    return true;
}

void EditHistory::MarkSaved() {
    saved_ = static_cast<std::ptrdiff_t>(position_);
}

bool EditHistory::Modified() const {
    if (OpenStepChanged()) return true;
    return saved_ != static_cast<std::ptrdiff_t>(position_);
}
