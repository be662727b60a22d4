// The level designers' bulk tools at their largest: a fill of one region
// covering a whole 4096 x 4096 layer against one read of every cell of that
// layer, and Replace Tiles over all layers of the largest map the editor
// holds against one read of every tile (BM_ReadEveryTile). Each records
// its undo step, as in the editor; the fill's step size is counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bench/bench_fixtures.h"
#include "core/map.h"
#include "mapview/edit_history.h"
#include "mapview/map_tools.h"

namespace {

Map& WholeLayerMap() {
    static Map map = [] {
        Map m;
        if (!m.Resize(4096, 4096)) std::abort();
        return m;
    }();
    return map;
}

void BM_FillWholeLayer4096(benchmark::State& state) {
    Map& map = WholeLayerMap();
    EditHistory history;
    size_t stepBytes = 0;
    bool missed = false;
    for (auto _ : state) {
        // The other value than the layer holds (the warm-up filled it too).
        const uint32_t tile = map.GetTile(0, 0, 0) ^ 1;
        const ToolChange change = FillRegion(map, 0, 2048, 2048, tile, &history);
        missed |= change.cells != int64_t{4096} * 4096;
        benchmark::ClobberMemory();
        state.PauseTiming();
        stepBytes = history.BytesUsed();
        history.Clear();
        state.ResumeTiming();
    }
    if (missed) state.SkipWithError("the fill missed cells");
    // The undo step's bytes, for the bytes per changed cell.
    state.counters["bytes"] = static_cast<double>(stepBytes);
}
BENCHMARK(BM_FillWholeLayer4096)->Unit(benchmark::kMillisecond);

void BM_ReadWholeLayer4096(benchmark::State& state) {
    const Map& map = WholeLayerMap();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t t : map.layers[0]) sum += t;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadWholeLayer4096)->Unit(benchmark::kMillisecond);

// Tile 7, about one ground cell in fifty, back and forth with tile 200.
void BM_ReplaceAllLayers(benchmark::State& state) {
    Map& map = LargestLayeredMap();
    EditHistory history;
    // Kept between runs: the warm-up replaces too.
    static uint32_t from = 7, to = 200;
    bool missed = false;
    for (auto _ : state) {
        const ReplaceResult r = ReplaceTiles(map, kReplaceAllLayers, from, to, 256, &history);
        missed |= r.replaced == 0;
        benchmark::ClobberMemory();
        state.PauseTiming();
        history.Clear();
        std::swap(from, to);
        state.ResumeTiming();
    }
    if (missed) state.SkipWithError("nothing replaced");
}
BENCHMARK(BM_ReplaceAllLayers)->Unit(benchmark::kMillisecond);

}  // namespace
