// Speed of the editor's hot paths against the plain work they cannot beat,
// measured in the same run and printed as ratios:
//   composing a 1920 x 1080 view of a 6-layer map vs memcpy of the bytes
//   that composition must write,
//   loading and saving a 1024 x 1024 x 6 map vs raw zlib on its grids,
//   the same view painted with View > Grid and Highlight Active Layer on vs
//   off (BM_PaintViewOptions1080p/1 against /0),
//   one paint step (SetTile plus the dirty blocks around the cell),
//   one drag step of the tile tool filling a 64-cell line vs the same cells
//   set and the blocks they cover repainted directly.
// `gridlark_bench --write-maps DIR` writes the maps for the tmxrasterizer
// comparison instead, and `--libpng-default IN OUT` rewrites a PNG as libpng
// writes it by default (tests/bench/compare-tmxrasterizer).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_fixtures.h"
#include "core/map.h"
#include "image/block_painter.h"
#include "mapview/map_renderer.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"

namespace {

constexpr int kBlock = BlockPainter::kBlockSize;

struct View {
    Map map;
    Vsp vsp;
    MapRenderer renderer{map, vsp};
    FrameSink sink;
    BlockPainter painter{MapRenderer::RenderCallback, &renderer, &sink};
    explicit View(int cells, int layers = 6) {
        MakeBenchTileset(vsp);
        if (!MakeBenchMap(map, cells, cells, layers)) std::abort();
        renderer.painter = &painter;
        renderer.view.layerVisible.assign(10, true);
        renderer.view.scrollX = 1000;
        renderer.view.scrollY = 600;
        renderer.RefreshTileImages(-1);
    }
};

// The view zoomed 2x, 3x and 4x (fewer map pixels, each spread out), with
// one layer (a new map's) and with six; the blocks composed alone (0) or
// also copied into the frame as the window shows them (1).
void BM_ComposeZoomed1080p(benchmark::State& state) {
    View view(256, static_cast<int>(state.range(1)));
    view.renderer.view.zoom = static_cast<int>(state.range(0));
    view.sink.copy = state.range(2) != 0;
    for (auto _ : state) {
        view.painter.PaintAll();
        benchmark::DoNotOptimize(view.sink.frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeZoomed1080p)->ArgsProduct({{1, 2, 3, 4}, {1, 6}, {0, 1}})->Unit(benchmark::kMillisecond);

// The whole 1920 x 1080 view of the 6-layer map painted into the frame as
// the window shows it, with the grid and the highlight (layer 3 edited, the
// other five dimmed) on (1) or off (0).
void BM_PaintViewOptions1080p(benchmark::State& state) {
    View view(256);
    view.sink.copy = true;
    const bool on = state.range(0) != 0;
    view.renderer.view.showGrid = on;
    view.renderer.view.highlightActiveLayer = on;
    view.renderer.view.editLayer = 2;
    for (auto _ : state) {
        view.painter.PaintAll();
        benchmark::DoNotOptimize(view.sink.frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintViewOptions1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Memcpy1080p(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(kViewWidth) * kViewHeight * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        from[0] = static_cast<uint8_t>(from[0] + 1);
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);

// The bytes composing the view must write, counted from the map and the
// tiles rather than from the renderer: every map pixel the view shows once
// for the first layer, once more for each opaque pixel a later layer puts
// over it, and at zoom 2 to 4 every view pixel once more for the
// enlargement. The view's own pixels only: not the parts of edge blocks that
// lie past the window.
size_t FrameBytesWritten(const View& view, int zoom) {
    const Map& map = view.map;
    const Vsp& vsp = view.vsp;
    const int shownWidth = (kViewWidth + zoom - 1) / zoom, shownHeight = (kViewHeight + zoom - 1) / zoom;
    size_t pixels = zoom > 1 ? size_t{kViewWidth} * kViewHeight : 0;
    bool first = true;
    for (const char* c = map.RenderString(); *c; ++c) {
        const int layer = *c - '1';
        if (layer < 0 || layer >= map.LayerCount()) continue;
        LayerInfo info;
        map.GetLayerInfo(info, layer);
        const uint32_t* grid = map.GetLayer(layer);
        for (int y = 0; y < shownHeight; ++y)
            for (int x = 0; x < shownWidth; ++x) {
                const int64_t px = int64_t{view.renderer.view.scrollX} * info.multX / info.divX + x;
                const int64_t py = int64_t{view.renderer.view.scrollY} * info.multY / info.divY + y;
                if (px / 16 >= map.width || py / 16 >= map.height) continue;
                const uint32_t t = grid[py / 16 * map.width + px / 16];
                if (first) {
                    ++pixels;
                } else if (t != 0 && vsp.TilePixels(static_cast<int>(t))[(py % 16 * 16 + px % 16) * 4 + 3] != 0) {
                    ++pixels;
                }
            }
        first = false;
    }
    return pixels * 4;
}

// memcpy of as many bytes as composing the view at zoom range(0) with
// range(1) layers writes, a frame at a time.
void BM_MemcpyFrameBytes(benchmark::State& state) {
    const View view(256, static_cast<int>(state.range(1)));
    const size_t total = FrameBytesWritten(view, static_cast<int>(state.range(0)));
    const size_t frame = static_cast<size_t>(kViewWidth) * kViewHeight * 4;
    std::vector<uint8_t> from(frame, 1), to(frame, 2);
    state.counters["bytes"] = static_cast<double>(total);
    for (auto _ : state) {
        for (size_t done = 0; done < total; done += frame) {
            from[0] = static_cast<uint8_t>(from[0] + 1);
            std::memcpy(to.data(), from.data(), std::min(frame, total - done));
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_MemcpyFrameBytes)->ArgsProduct({{1, 2, 3, 4}, {6}})->Unit(benchmark::kMillisecond);

void BM_PaintStep(benchmark::State& state) {
    View view(256);
    view.painter.PaintAll();
    int step = 0;
    for (auto _ : state) {
        // A cell under the pointer somewhere in the view, as a drag paints.
        const int x = 16 * (step % 100) + 5, y = 16 * (step / 100 % 60) + 3;
        const int cellX = (view.renderer.view.scrollX + x) / 16, cellY = (view.renderer.view.scrollY + y) / 16;
        view.map.SetTile(cellX, cellY, step % 6, static_cast<uint32_t>(50 + step % 50));
        view.painter.InvalidateAndPaint(x, y, x + 16, y + 16);
        benchmark::ClobberMemory();
        ++step;
    }
}
BENCHMARK(BM_PaintStep)->Unit(benchmark::kMicrosecond);

// The map view's tools on the 6-layer map in a 1920 x 1080 view.
struct ToolView {
    struct QuietOwner : MapViewOwner {
        void UpdateToolbar() override {}
        void UpdateStatus(int, int) override {}
        bool AskNewEntity() override { return false; }
        void EditEntity(int) override {}
        void Tell(const char*) override {}
    };
    Map map;
    Vsp vsp;
    QuietOwner owner;
    MapViewLogic view{owner, map, vsp};
    FrameSink sink;
    BlockPainter painter{MapRenderer::RenderCallback, &view.renderer, &sink};
    ToolView() {
        MakeBenchTileset(vsp);
        if (!MakeBenchMap(map, 256, 256, 6)) std::abort();
        view.renderer.painter = &painter;
        view.state.layerVisible.assign(10, true);
        view.state.scrollX = 1000;
        view.state.scrollY = 600;
        view.RefreshTileImages(-1);
        painter.PaintAll();
    }
    // Where a drag step starts and ends (view pixels): 63 cells to the right
    // (a row), or 63 down and to the right.
    static void Line(int step, bool diagonal, int& x0, int& y0, int& x1, int& y1) {
        x0 = 40 + step % 3 * 16;
        y0 = diagonal ? 8 : 40 + step % 8 * 16;
        x1 = x0 + 63 * 16;
        y1 = diagonal ? y0 + 63 * 16 : y0;
    }
};

// One pointer event of a fast drag: the pointer is 63 cells away from the
// cell the press painted, so the tool fills the 64-cell line between and
// repaints the blocks showing it.
void BM_DragStep64(benchmark::State& state) {
    ToolView t;
    const bool diagonal = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        int x0, y0, x1, y1;
        ToolView::Line(step, diagonal, x0, y0, x1, y1);
        state.PauseTiming();
        t.view.leftTile = 50 + step % 50;  // every cell of the line changes
        t.view.OnButton(POINTER_LEFT, true);
        t.view.OnPointer(x0, y0, POINTER_LEFT);
        state.ResumeTiming();
        t.view.OnPointer(x1, y1, POINTER_LEFT);
        benchmark::ClobberMemory();
        state.PauseTiming();
        t.view.OnButton(POINTER_LEFT, false);
        t.view.OnPointer(x1, y1, 0);
        state.ResumeTiming();
        ++step;
    }
}
BENCHMARK(BM_DragStep64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The least the same step can cost: the 63 cells set straight into the map
// and every block those cells cover painted once. The blocks come from the
// cells' own rectangles in the view, not from the tool, so a tool that
// repaints more than its cells cover shows up against this.
std::vector<std::pair<int, int>> BlocksCovering(const ToolView& t, int x0, int y0, bool diagonal) {
    std::vector<std::pair<int, int>> blocks;
    const int cellX = (t.view.state.scrollX + x0) / 16, cellY = (t.view.state.scrollY + y0) / 16;
    for (int i = 1; i < 64; ++i) {
        const int left = (cellX + i) * 16 - t.view.state.scrollX;
        const int top = (cellY + (diagonal ? i : 0)) * 16 - t.view.state.scrollY;
        for (int by = top / kBlock; by <= (top + 15) / kBlock; ++by)
            for (int bx = left / kBlock; bx <= (left + 15) / kBlock; ++bx) blocks.emplace_back(bx, by);
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

void BM_DragStep64Baseline(benchmark::State& state) {
    ToolView t;
    const bool diagonal = state.range(0) != 0;
    std::vector<std::vector<std::pair<int, int>>> blocks;
    for (int step = 0; step < 24; ++step) {
        int x0, y0, x1, y1;
        ToolView::Line(step, diagonal, x0, y0, x1, y1);
        blocks.push_back(BlocksCovering(t, x0, y0, diagonal));
    }
    int step = 0;
    for (auto _ : state) {
        int x0, y0, x1, y1;
        ToolView::Line(step, diagonal, x0, y0, x1, y1);
        const uint32_t tile = static_cast<uint32_t>(50 + (step + 7) % 50);
        for (int i = 1; i < 64; ++i) {
            const int x = (t.view.state.scrollX + x0) / 16 + i, y = (t.view.state.scrollY + y0) / 16 + (diagonal ? i : 0);
            t.map.SetTile(x, y, 0, tile);
        }
        for (const auto& b : blocks[static_cast<size_t>(step % 24)]) t.painter.PaintBlock(b.first, b.second);
        benchmark::ClobberMemory();
        ++step;
    }
}
BENCHMARK(BM_DragStep64Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The 1024 x 1024 x 6 map, saved once, and its grids as zlib sees them.
struct BigMap {
    std::string file;
    std::vector<std::vector<uint8_t>> grids;   // raw bytes of every grid the file holds
    std::vector<std::vector<uint8_t>> packed;  // each grid deflated as the file holds it
    BigMap() {
        file = (std::filesystem::temp_directory_path() / "gridlark-bench-1024x6.map").string();
        Map map;
        if (!MakeBenchMap(map, 1024, 1024, 6) || !map.Save(file.c_str())) std::abort();
        const size_t cells = 1024 * 1024;
        for (int l = 0; l < 6; ++l) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(map.GetLayer(l));
            grids.emplace_back(p, p + cells * 4);
        }
        grids.emplace_back(map.obstruction.begin(), map.obstruction.end());
        const uint8_t* z = reinterpret_cast<const uint8_t*>(map.zoneMap.data());
        grids.emplace_back(z, z + cells * 4);
        for (const auto& g : grids) packed.push_back(Deflate(g));
    }
    ~BigMap() { std::filesystem::remove(file); }

    // The map format's settings: default level, one call, sync flush.
    static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
        std::vector<uint8_t> out(deflateBound(nullptr, static_cast<uLong>(raw.size())) + 16);
        z_stream z{};
        z.next_in = const_cast<Bytef*>(raw.data());
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        deflate(&z, Z_SYNC_FLUSH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
};

BigMap& TheBigMap() {
    static BigMap big;
    return big;
}

void BM_MapLoad(benchmark::State& state) {
    BigMap& big = TheBigMap();
    for (auto _ : state) {
        Map map;
        if (!map.Load(big.file.c_str())) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(map.GetLayer(5));
    }
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

void BM_RawInflate(benchmark::State& state) {
    BigMap& big = TheBigMap();
    for (auto _ : state) {
        // Every grid stays alive to the end, as in a loaded map.
        std::vector<std::vector<uint8_t>> grids;
        for (size_t i = 0; i < big.packed.size(); ++i) {
            std::vector<uint8_t>& out = grids.emplace_back(big.grids[i].size());
            z_stream z{};
            z.next_in = const_cast<Bytef*>(big.packed[i].data());
            z.avail_in = static_cast<uInt>(big.packed[i].size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            inflateInit(&z);
            inflate(&z, Z_SYNC_FLUSH);
            inflateEnd(&z);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);

void BM_MapSave(benchmark::State& state) {
    BigMap& big = TheBigMap();
    Map map;
    if (!map.Load(big.file.c_str())) std::abort();
    const std::string out = big.file + ".out";
    for (auto _ : state)
        if (!map.Save(out.c_str())) state.SkipWithError("save failed");
    std::filesystem::remove(out);
}
BENCHMARK(BM_MapSave)->Unit(benchmark::kMillisecond);

void BM_RawDeflate(benchmark::State& state) {
    BigMap& big = TheBigMap();
    for (auto _ : state)
        for (const auto& g : big.grids) benchmark::DoNotOptimize(BigMap::Deflate(g).data());
}
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration (ms) besides printing the
// table. CPU time, not wall time: every benchmark runs on one thread, and
// other work on a shared machine then changes both sides of a ratio alike.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, double> bytes;  // the "bytes" counter, where a benchmark sets one
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                ms[r.benchmark_name()] = r.cpu_accumulated_time * 1000.0 / static_cast<double>(r.iterations);
                auto b = r.counters.find("bytes");
                if (b != r.counters.end()) bytes[r.benchmark_name()] = b->second.value;
            }
    }
};

void PrintRatio(const RatioReporter& rep, const char* label, const char* a, const char* b, double target) {
    auto ia = rep.ms.find(a), ib = rep.ms.find(b);
    if (ia == rep.ms.end() || ib == rep.ms.end() || ib->second <= 0) return;
    const double ratio = ia->second / ib->second;
    printf("%s: %.2fx (%.2f ms / %.2f ms CPU; target <= %.2fx) %s\n", label, ratio, ia->second, ib->second, target,
           ratio <= target ? "ok" : "MISSED");
}

// A ratio shown for information, without a target.
void PrintInfo(const RatioReporter& rep, const char* label, const char* a, const char* b) {
    auto ia = rep.ms.find(a), ib = rep.ms.find(b);
    if (ia == rep.ms.end() || ib == rep.ms.end() || ib->second <= 0) return;
    printf("%s: %.2fx (%.2f ms / %.2f ms CPU)\n", label, ia->second / ib->second, ia->second, ib->second);
}

}  // namespace

int main(int argc, char** argv) {
    // --write-maps DIR [CELLS]: the comparison maps, CELLS x CELLS (1024).
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write-maps") == 0) {
        const int cells = argc == 4 ? std::atoi(argv[3]) : 1024;
        if (cells < 1 || !WriteBenchMaps(argv[2], cells, cells, 3)) {
            fprintf(stderr, "gridlark_bench: cannot write the maps into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // --libpng-default IN OUT: IN's picture written by libpng at its defaults.
    if (argc == 4 && std::strcmp(argv[1], "--libpng-default") == 0) {
        if (!RewriteWithLibpngDefaults(argv[2], argv[3])) {
            fprintf(stderr, "gridlark_bench: cannot rewrite %s as %s\n", argv[2], argv[3]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // Composition against memcpy of the bytes it must write (counted from
    // the map), the blocks composed but not copied into the frame (that
    // copy stands for the window's blit, which costs the same at every
    // zoom); then, for information, with the copy.
    for (int zoom = 1; zoom <= 4; ++zoom) {
        const std::string z = "BM_ComposeZoomed1080p/" + std::to_string(zoom);
        const std::string at = zoom == 1 ? "" : " at zoom " + std::to_string(zoom);
        const std::string written = "BM_MemcpyFrameBytes/" + std::to_string(zoom) + "/6";
        auto b = reporter.bytes.find(written);
        const double mb = b == reporter.bytes.end() ? 0 : b->second / 1e6;
        char label[160];
        snprintf(label, sizeof label, "compose 1920x1080%s, 6 layers / memcpy of the %.2f MB it writes", at.c_str(), mb);
        PrintRatio(reporter, label, (z + "/6/0").c_str(), written.c_str(), 3.0);
        if (zoom == 1) continue;
        PrintRatio(reporter, ("compose 1920x1080" + at + ", 1 layer / 1 memcpy pass").c_str(), (z + "/1/0").c_str(),
                   "BM_Memcpy1080p", 3.0);
        PrintRatio(reporter, ("compose 1920x1080" + at + " / at zoom 1, 1 layer").c_str(), (z + "/1/0").c_str(),
                   "BM_ComposeZoomed1080p/1/1/0", 1.5);
        PrintInfo(reporter, ("compose 1920x1080" + at + ", 1 layer, copied into the frame / 1 memcpy pass").c_str(),
                  (z + "/1/1").c_str(), "BM_Memcpy1080p");
    }
    PrintRatio(reporter, "map load 1024x1024x6 / raw zlib inflate", "BM_MapLoad", "BM_RawInflate", 1.15);
    PrintRatio(reporter, "map save 1024x1024x6 / raw zlib deflate", "BM_MapSave", "BM_RawDeflate", 1.15);
    const std::string largest = "Obstruction Thingie, all layers of 4096x4096x" +
                                std::to_string(Map::kMaxTileCells / Map::kMaxCells) +
                                " (the largest map the editor holds) / one read of every tile";
    PrintRatio(reporter, largest.c_str(), "BM_ObstructionThingieAllLayers", "BM_ReadEveryTile", 2.0);
    PrintRatio(reporter, "fill of a region covering a whole 4096x4096 layer / one read of every cell of it",
               "BM_FillWholeLayer4096", "BM_ReadWholeLayer4096", 3.0);
    auto fillBytes = reporter.bytes.find("BM_FillWholeLayer4096");
    if (fillBytes != reporter.bytes.end()) {
        const double perCell = fillBytes->second / (4096.0 * 4096.0);
        printf("fill's undo step: %.0f bytes, %.6f bytes per changed cell (target <= 12) %s\n", fillBytes->second,
               perCell, perCell <= 12 ? "ok" : "MISSED");
    }
    const std::string replace = "Replace Tiles, all layers of 4096x4096x" +
                                std::to_string(Map::kMaxTileCells / Map::kMaxCells) +
                                " (the largest map the editor holds) / one read of every tile";
    PrintRatio(reporter, replace.c_str(), "BM_ReplaceAllLayers", "BM_ReadEveryTile", 2.0);
    PrintRatio(reporter, "paint 1920x1080, 6 layers, with grid and highlight / without", "BM_PaintViewOptions1080p/1",
               "BM_PaintViewOptions1080p/0", 1.5);
    PrintRatio(reporter, "tile import 2048x2048 sheet of 16x16 (append) / reading the PNG alone", "BM_ImportSheet2048",
               "BM_ReadPng2048", 3.0);
    // The window thread's share of a recovery copy may take 50 ms, or twice
    // a plain copy of the grids on a machine where that alone takes longer.
    for (const char* arg : {"/1", "/0"}) {
        auto snap = reporter.ms.find(std::string("BM_RecoverySnapshot") + arg);
        auto copy = reporter.ms.find(std::string("BM_MemcpyMapGrids") + arg);
        if (snap == reporter.ms.end() || copy == reporter.ms.end() || copy->second <= 0) continue;
        const double ratio = snap->second / copy->second;
        printf("recovery snapshot of a 4096x2730 map of 6 layers%s / one memcpy of its grids: %.2fx (%.2f ms / %.2f "
               "ms CPU; target <= 50 ms or <= 2.00x) %s\n",
               *(arg + 1) == '1' ? "" : ", first copy into fresh memory", ratio, snap->second, copy->second,
               snap->second <= 50 || ratio <= 2 ? "ok" : "MISSED");
    }
    // As for the zoomed view: the blocks as the editor composes them, then,
    // for information, with the copy that stands for the window's blit.
    PrintRatio(reporter, "tileset window 1920x1080 of 16x16 tiles / 1 memcpy pass", "BM_PaintTileWindow1080p/0",
               "BM_Memcpy1080p", 3.0);
    PrintInfo(reporter, "tileset window 1920x1080 of 16x16 tiles, copied into the frame / 1 memcpy pass",
              "BM_PaintTileWindow1080p/1", "BM_Memcpy1080p");
    auto step = reporter.ms.find("BM_PaintStep");
    if (step != reporter.ms.end())
        printf("paint step (SetTile + dirty blocks around a 16x16 cell): %.3f ms CPU (target < 0.5 ms) %s\n", step->second,
               step->second < 0.5 ? "ok" : "MISSED");
    for (const char* arg : {"0", "1"}) {
        const std::string name = std::string("BM_DragStep64/") + arg, base = std::string("BM_DragStep64Baseline/") + arg;
        auto step64 = reporter.ms.find(name), plain = reporter.ms.find(base);
        if (step64 == reporter.ms.end() || plain == reporter.ms.end() || plain->second <= 0) continue;
        printf("drag step filling a 64-cell %s line and repainting its blocks: %.3f ms CPU (target < 2 ms) %s; "
               "%.2fx the cells set and blocks painted directly (%.3f ms)\n",
               arg[0] == '0' ? "horizontal" : "diagonal", step64->second, step64->second < 2.0 ? "ok" : "MISSED",
               step64->second / plain->second, plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
