#include "mapview/map_tools.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/format_text.h"
#include "core/map.h"
#include "mapview/edit_history.h"

namespace {

using CellRun = EditHistory::CellRun;

// A tile layer's or the zone grid's cells match one value exactly.
struct SameValue {
    uint32_t value;
    static constexpr bool kExact = true;
    bool operator()(uint32_t cell) const { return cell == value; }
};

// The obstruction grid has two values: obstructed (any non-zero byte, as
// IsObstructed reads it) and free.
struct SameObstruction {
    bool obstructed;
    static constexpr bool kExact = false;
    bool operator()(uint8_t cell) const { return (cell != 0) == obstructed; }
};

// SkipValue for 32-bit cells: four vector compares per 16 cells, written
// out because the compiler does not vectorise the search loop by itself.
template <bool want>
int SkipValue(const uint32_t* row, int from, int to, uint32_t value) {
#if defined(__GNUC__)
    typedef uint32_t Lanes __attribute__((vector_size(16)));
    const Lanes v = {value, value, value, value};
    while (to - from >= 16) {
        Lanes a, b, c, d;
        std::memcpy(&a, row + from, 16);
        std::memcpy(&b, row + from + 4, 16);
        std::memcpy(&c, row + from + 8, 16);
        std::memcpy(&d, row + from + 12, 16);
        // The lanes that end the skip.
        auto stop = want ? ((a != v) | (b != v) | (c != v) | (d != v)) : ((a == v) | (b == v) | (c == v) | (d == v));
        uint64_t halves[2];
        std::memcpy(halves, &stop, 16);
        if (halves[0] | halves[1]) break;
        from += 16;
    }
#endif
    while (from < to && (row[from] == value) == want) ++from;
    return from;
}

// The first index in [from, to) whose cell does not match (`want` true) or
// does match (`want` false), else `to`. A cache line of cells is tested at
// a time without a branch per cell, which the compiler turns into vector
// compares: the regions a designer fills have long rows, and Replace Tiles
// reads every cell of the map.
template <bool want, typename T, typename Match>
int Skip(const T* row, int from, int to, const Match& match) {
    if constexpr (std::is_same_v<Match, SameValue>) {
        return SkipValue<want>(row, from, to, match.value);
    } else {
        constexpr int kBlock = 64 / static_cast<int>(sizeof(T));
        while (to - from >= kBlock) {
            unsigned stop = 0;
            for (int k = 0; k < kBlock; ++k) stop |= static_cast<unsigned>(match(row[from + k]) != want);
            if (stop) break;
            from += kBlock;
        }
        while (from < to && match(row[from]) == want) ++from;
        return from;
    }
}

// Collects the runs of a change, joining a run to the one before when it
// continues it (the rows of a region spanning the grid's width become one).
// The runs gather in a buffer kept between changes, then go to the history
// in a vector of their exact size: growing each record anew, and shrinking
// it afterwards, costs more fresh memory (page faults) than the scan itself.
struct RunList {
    std::vector<CellRun>& runs = Scratch();
    int64_t cells = 0;
    RunList() { runs.clear(); }
    ~RunList() {
        // A huge one-off change does not keep its buffer for good.
        constexpr size_t kKept = (size_t{16} << 20) / sizeof(CellRun);
        if (runs.capacity() > kKept) std::vector<CellRun>().swap(runs);
    }
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;
    static std::vector<CellRun>& Scratch() {
        static thread_local std::vector<CellRun> buffer;
        return buffer;
    }
    void Add(uint32_t start, uint32_t length, uint32_t before) {
        cells += length;
        if (!runs.empty()) {
            CellRun& last = runs.back();
            if (last.before == before && last.start + last.length == start) {
                last.length += length;
                return;
            }
        }
        runs.push_back({start, length, before});
    }
};

// Records cells [l, r] of `row` (cell `base` of the grid is row[0]) before
// they change: one run when the match is exact, else a run per stretch of
// equal bytes, so undo gives back each cell's own earlier value.
template <typename T, typename Match>
void RecordSpan(RunList& list, const T* row, uint32_t base, int l, int r) {
    if constexpr (Match::kExact) {
        list.Add(base + static_cast<uint32_t>(l), static_cast<uint32_t>(r - l + 1), row[l]);
    } else {
        for (int i = l; i <= r;) {
            int j = i + 1;
            while (j <= r && row[j] == row[i]) ++j;
            list.Add(base + static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), row[i]);
            i = j;
        }
    }
}

void Grow(ToolChange& c, int x0, int y0, int x1, int y1) {
    if (c.x0 >= c.x1) {
        c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
        return;
    }
    c.x0 = std::min(c.x0, x0), c.y0 = std::min(c.y0, y0);
    c.x1 = std::max(c.x1, x1), c.y1 = std::max(c.y1, y1);
}

// The scanline fill. Every filled cell stops matching (the caller checked
// that the value differs from the region's), so no cell is visited twice;
// the stack holds row segments found next to a filled one.
template <typename T, typename Match>
ToolChange Flood(T* cells, int width, int height, int x, int y, T value, const Match& match, RunList& list) {
    // Cells [a, b] of row y matched when found next to the span [pl, pr]
    // filled in row py.
    struct Segment {
        int y, a, b, py, pl, pr;
    };
    ToolChange change;
    std::vector<Segment> stack{{y, x, x, -1, 0, -1}};
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        T* row = cells + static_cast<size_t>(s.y) * static_cast<size_t>(width);
        // A segment is a stretch of one row's matching run; a fill that
        // reached any of it filled the whole run.
        if (!match(row[s.a])) continue;
        int l = s.a;
        while (l > 0 && match(row[l - 1])) --l;
        const int r = Skip<true>(row, s.b, width, match) - 1;
        RecordSpan<T, Match>(list, row, static_cast<uint32_t>(s.y) * static_cast<uint32_t>(width), l, r);
        std::fill(row + l, row + r + 1, value);
        Grow(change, l, s.y, r + 1, s.y + 1);
        // The neighbour rows: new segments under or over the span. In the
        // row the segment was found from, the span filled there is known
        // filled and is not read again.
        auto scan = [&](int ny, int from, int to) {
            const T* next = cells + static_cast<size_t>(ny) * static_cast<size_t>(width);
            for (int i = from; i <= to;) {
                i = Skip<false>(next, i, to + 1, match);
                if (i > to) break;
                const int j = Skip<true>(next, i, to + 1, match);
                stack.push_back({ny, i, j - 1, s.y, l, r});
                i = j;
            }
        };
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= height) continue;
            if (ny != s.py) {
                scan(ny, l, r);
            } else {
                scan(ny, l, std::min(r, s.pl - 1));
                scan(ny, std::max(l, s.pr + 1), r);
            }
        }
    }
    change.cells = list.cells;
    return change;
}

// Sets the cells of [x0, x1) x [y0, y1) that `differs` from `value`.
template <typename T, typename Differs>
ToolChange SetBox(T* cells, int width, int x0, int y0, int x1, int y1, T value, const Differs& differs, RunList& list) {
    ToolChange change;
    for (int y = y0; y < y1; ++y) {
        T* row = cells + static_cast<size_t>(y) * static_cast<size_t>(width);
        const uint32_t base = static_cast<uint32_t>(y) * static_cast<uint32_t>(width);
        for (int i = x0; i < x1;) {
            if (!differs(row[i])) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < x1 && row[j] == row[i]) ++j;
            list.Add(base + static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), row[i]);
            std::fill(row + i, row + j, value);
            Grow(change, i, y, j, y + 1);
            i = j;
        }
    }
    change.cells = list.cells;
    return change;
}

void Record(EditHistory* history, int grid, uint32_t after, RunList& list) {
    if (history && !list.runs.empty()) history->RecordRuns(grid, after, {list.runs.begin(), list.runs.end()});
}

// The value a cell of `grid` stores for `value`: the obstruction grid keeps
// 1 for exactly 1 and 0 for anything else, as Map::SetObstruction does.
uint32_t Stored(int grid, uint32_t value) { return grid == EDIT_OBSTRUCTIONS ? (value == 1 ? 1u : 0u) : value; }

bool InMap(const Map& map, int x, int y) { return x >= 0 && y >= 0 && x < map.width && y < map.height; }

}  // namespace

bool FillChanges(const Map& map, int grid, int x, int y, uint32_t value) {
    if (!InMap(map, x, y)) return false;
    if (grid == EDIT_OBSTRUCTIONS) return map.IsObstructed(x, y) != (value == 1);
    if (grid == EDIT_ZONES) return map.GetZone(x, y) != value;
    return map.GetLayer(grid) && map.GetTile(x, y, grid) != value;
}

ToolChange FillRegion(Map& map, int grid, int x, int y, uint32_t value, EditHistory* history) {
    if (!FillChanges(map, grid, x, y, value)) return {};
    RunList list;
    ToolChange change;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
    if (grid == EDIT_OBSTRUCTIONS) {
        const SameObstruction match{map.obstruction[at] != 0};
        change = Flood(map.obstruction.data(), map.width, map.height, x, y, static_cast<uint8_t>(Stored(grid, value)),
                       match, list);
    } else {
        std::vector<uint32_t>& cells = grid == EDIT_ZONES ? map.zoneMap : map.layers[static_cast<size_t>(grid)];
        change = Flood(cells.data(), map.width, map.height, x, y, value, SameValue{cells[at]}, list);
    }
    Record(history, grid, Stored(grid, value), list);
    return change;
}

ToolChange FillRectangle(Map& map, int grid, int ax, int ay, int bx, int by, uint32_t value, EditHistory* history) {
    const int x0 = std::max(std::min(ax, bx), 0), y0 = std::max(std::min(ay, by), 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{std::max(ax, bx)} + 1, map.width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{std::max(ay, by)} + 1, map.height));
    if (x0 >= x1 || y0 >= y1) return {};
    RunList list;
    ToolChange change;
    if (grid == EDIT_OBSTRUCTIONS) {
        // As the brush: a cell whose obstructedness is already right stays.
        const bool obstruct = value == 1;
        change = SetBox(map.obstruction.data(), map.width, x0, y0, x1, y1, static_cast<uint8_t>(obstruct),
                        [&](uint8_t c) { return (c != 0) != obstruct; }, list);
    } else {
        if (grid != EDIT_ZONES && !map.GetLayer(grid)) return {};
        std::vector<uint32_t>& cells = grid == EDIT_ZONES ? map.zoneMap : map.layers[static_cast<size_t>(grid)];
        change = SetBox(cells.data(), map.width, x0, y0, x1, y1, value, [&](uint32_t c) { return c != value; }, list);
    }
    Record(history, grid, Stored(grid, value), list);
    return change;
}

ReplaceResult ReplaceTiles(Map& map, int layer, uint32_t from, uint32_t to, int tileCount, EditHistory* history) {
    ReplaceResult result;
    for (uint32_t tile : {from, to}) {
        if (tileCount > 0 && tile < static_cast<uint32_t>(tileCount)) continue;
        result.message = tileCount > 0 ? FormatText("There is no tile %u: the tileset's tiles are 0 to %d.", tile,
                                                    tileCount - 1)
                                       : FormatText("There is no tile %u: the tileset holds no tiles.", tile);
        return result;
    }
    const bool all = layer == kReplaceAllLayers;
    if (!all && !map.GetLayer(layer)) {
        result.message = "Tiles are replaced on a tile layer: choose one first.";
        return result;
    }
    if (from == to) {
        result.message = FormatText("Tile %u would be replaced with itself: nothing to do.", from);
        return result;
    }
    result.ok = true;
    const bool step = history != nullptr;
    if (step) history->BeginStep();
    const int first = all ? 0 : layer, last = all ? map.LayerCount() - 1 : layer;
    const SameValue match{from};
    for (int l = first; l <= last; ++l) {
        std::vector<uint32_t>& grid = map.layers[static_cast<size_t>(l)];
        uint32_t* cells = grid.data();
        // Grids hold at most Map::kMaxCells cells: int indices suffice.
        const int n = static_cast<int>(grid.size());
        RunList list;
        for (int i = 0;;) {
            i = Skip<false>(cells, i, n, match);
            if (i >= n) break;
            const int j = Skip<true>(cells, i, n, match);
            list.Add(static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), from);
            std::fill(cells + i, cells + j, to);
            i = j;
        }
        result.replaced += list.cells;
        Record(history, l, to, list);
    }
    if (step) history->EndStep();
    if (result.replaced == 0)
        result.message = all ? FormatText("No tile %u was found on any layer.", from)
                             : FormatText("No tile %u was found on this layer.", from);
    else if (result.replaced == 1)
        result.message = "Replaced 1 tile.";
    else
        result.message = FormatText("Replaced %lld tiles.", static_cast<long long>(result.replaced));
    return result;
}
