// The window thread's share of a recovery copy: the snapshot of the largest
// map the editor holds with 6 layers, against one memcpy of its grids, both
// into fresh memory (the first copy) and into memory in use (the later ones). Compressing and writing run on
// the writer's thread and are not measured here (see BM_MapSave).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/map_files.h"
#include "app/recovery.h"
#include "bench/bench_fixtures.h"
#include "core/map.h"
#include "tileset/vsp.h"

namespace {

// 6 layers of 4096 x 2730 cells: as many cells as the editor allows a map
// of 6 layers, with the widest grid.
Map& LargestSixLayerMap() {
    static Map map = [] {
        Map m;
        if (!MakeBenchMap(m, 4096, static_cast<int>(Map::kMaxTileCells / 6 / 4096), 6)) std::abort();
        return m;
    }();
    return map;
}

// Arg 0: the first copy, into fresh memory; arg 1: the copies after it,
// into the snapshot the writer has finished with (RecoveryWriter::Spare).
void BM_RecoverySnapshot(benchmark::State& state) {
    const Map& map = LargestSixLayerMap();
    Vsp vsp;
    MakeBenchTileset(vsp);
    MapFiles files;
    const bool reuse = state.range(0) == 1;
    auto snapshot = std::make_unique<RecoverySnapshot>();
    if (reuse && !TakeSnapshot(map, vsp, files, *snapshot)) state.SkipWithError("out of memory");
    for (auto _ : state) {
        if (!TakeSnapshot(map, vsp, files, *snapshot)) state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(snapshot->map.layers.data());
        benchmark::ClobberMemory();
        if (reuse) continue;
        // Freed on the writer's thread in the editor.
        state.PauseTiming();
        snapshot = std::make_unique<RecoverySnapshot>();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecoverySnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same two cases for one memcpy of every grid.
void BM_MemcpyMapGrids(benchmark::State& state) {
    const Map& map = LargestSixLayerMap();
    std::vector<std::pair<const void*, size_t>> grids;
    for (const auto& layer : map.layers) grids.emplace_back(layer.data(), layer.size() * sizeof(uint32_t));
    grids.emplace_back(map.obstruction.data(), map.obstruction.size());
    grids.emplace_back(map.zoneMap.data(), map.zoneMap.size() * sizeof(uint32_t));
    const bool reuse = state.range(0) == 1;
    std::vector<void*> copies;
    const auto allocate = [&] {
        for (const auto& grid : grids) {
            void* to = std::malloc(grid.second);
            if (!to) state.SkipWithError("out of memory");
            copies.push_back(to);
        }
    };
    const auto release = [&] {
        for (void* p : copies) std::free(p);
        copies.clear();
    };
    if (reuse) {
        allocate();
        for (size_t i = 0; i < grids.size(); ++i) std::memcpy(copies[i], grids[i].first, grids[i].second);
    }
    for (auto _ : state) {
        if (!reuse) allocate();
        for (size_t i = 0; i < grids.size(); ++i) std::memcpy(copies[i], grids[i].first, grids[i].second);
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
        if (reuse) continue;
        state.PauseTiming();
        release();
        state.ResumeTiming();
    }
    release();
}
BENCHMARK(BM_MemcpyMapGrids)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
