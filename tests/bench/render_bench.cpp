// Speed of the editor's hot paths against the plain work they cannot beat,
// measured in the same run and printed as ratios:
//   composing a 1920 x 1080 view of a 6-layer map vs 6 memcpy passes,
//   loading and saving a 1024 x 1024 x 6 map vs raw zlib on its grids,
//   one paint step (SetTile plus the dirty blocks around the cell).
// `gridlark_bench --write-maps DIR` writes the maps for the tmxrasterizer
// comparison instead (tests/bench/compare-tmxrasterizer).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_fixtures.h"
#include "core/map.h"
#include "image/block_painter.h"
#include "mapview/map_renderer.h"
#include "tileset/vsp.h"

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kBlock = BlockPainter::kBlockSize;

// Stands for the window: each finished block is copied into a frame of the
// view's size, clipped as BitBlt clips it.
struct FrameSink : BlockSink {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kViewWidth) * kViewHeight);
    void ShowBlock(const uint32_t* pixels, int x, int y) override {
        const int columns = std::min(kBlock, kViewWidth - x), rows = std::min(kBlock, kViewHeight - y);
        if (x < 0 || y < 0 || columns <= 0 || rows <= 0) return;
        for (int i = 0; i < rows; ++i)
            std::memcpy(&frame[static_cast<size_t>(y + i) * kViewWidth + x], pixels + i * kBlock, columns * 4);
    }
    void GetClientSize(int& w, int& h) override {
        w = kViewWidth;
        h = kViewHeight;
    }
};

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

void BM_Compose1080p(benchmark::State& state) {
    View view(256);
    for (auto _ : state) {
        view.painter.PaintAll();
        benchmark::DoNotOptimize(view.sink.frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Compose1080p)->Unit(benchmark::kMillisecond);

// The view zoomed 2x, 3x and 4x (fewer map pixels, each spread out), with
// one layer (a new map's) and with six.
void BM_ComposeZoomed1080p(benchmark::State& state) {
    View view(256, static_cast<int>(state.range(1)));
    view.renderer.view.zoom = static_cast<int>(state.range(0));
    for (auto _ : state) {
        view.painter.PaintAll();
        benchmark::DoNotOptimize(view.sink.frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeZoomed1080p)->ArgsProduct({{1, 2, 3, 4}, {1, 6}})->Unit(benchmark::kMillisecond);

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

void BM_Memcpy6Passes1080p(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(kViewWidth) * kViewHeight * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        for (int pass = 0; pass < 6; ++pass) {
            from[pass] = static_cast<uint8_t>(pass);
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_Memcpy6Passes1080p)->Unit(benchmark::kMillisecond);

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
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.benchmark_name()] = r.cpu_accumulated_time * 1000.0 / static_cast<double>(r.iterations);
    }
};

void PrintRatio(const RatioReporter& rep, const char* label, const char* a, const char* b, double target) {
    auto ia = rep.ms.find(a), ib = rep.ms.find(b);
    if (ia == rep.ms.end() || ib == rep.ms.end() || ib->second <= 0) return;
    const double ratio = ia->second / ib->second;
    printf("%s: %.2fx (%.2f ms / %.2f ms CPU; target <= %.2fx) %s\n", label, ratio, ia->second, ib->second, target,
           ratio <= target ? "ok" : "MISSED");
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    PrintRatio(reporter, "compose 1920x1080, 6 layers / 6 memcpy passes", "BM_Compose1080p", "BM_Memcpy6Passes1080p", 3.0);
    for (int zoom = 2; zoom <= 4; ++zoom) {
        const std::string z = std::to_string(zoom);
        const std::string one = "BM_ComposeZoomed1080p/" + z + "/1", six = "BM_ComposeZoomed1080p/" + z + "/6";
        PrintRatio(reporter, ("compose 1920x1080 at zoom " + z + ", 1 layer / 1 memcpy pass").c_str(), one.c_str(),
                   "BM_Memcpy1080p", 3.0);
        PrintRatio(reporter, ("compose 1920x1080 at zoom " + z + ", 6 layers / 6 memcpy passes").c_str(), six.c_str(),
                   "BM_Memcpy6Passes1080p", 3.0);
        PrintRatio(reporter, ("compose 1920x1080 at zoom " + z + " / at zoom 1, 1 layer").c_str(), one.c_str(),
                   "BM_ComposeZoomed1080p/1/1", 1.5);
    }
    PrintRatio(reporter, "map load 1024x1024x6 / raw zlib inflate", "BM_MapLoad", "BM_RawInflate", 1.15);
    PrintRatio(reporter, "map save 1024x1024x6 / raw zlib deflate", "BM_MapSave", "BM_RawDeflate", 1.15);
    PrintRatio(reporter, "Obstruction Thingie, all layers of 4096x4096x6 / one read of every tile",
               "BM_ObstructionThingieAllLayers", "BM_ReadEveryTile", 2.0);
    auto step = reporter.ms.find("BM_PaintStep");
    if (step != reporter.ms.end())
        printf("paint step (SetTile + dirty blocks around a 16x16 cell): %.3f ms CPU (target < 0.5 ms) %s\n", step->second,
               step->second < 0.5 ? "ok" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
