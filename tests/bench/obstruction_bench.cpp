// The Obstruction Thingie on all layers of the largest map the editor
// holds (4096 x 4096, as many layers as that size allows), against one plain
// pass that reads every tile of every layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_fixtures.h"
#include "core/map.h"
#include "dialogs/obstruction_thingie.h"

namespace {

void BM_ObstructionThingieAllLayers(benchmark::State& state) {
    Map& map = LargestLayeredMap();
    uint8_t obstruct = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ObstructionThingieFields::Apply(map, obstruct, 1, 60, 79,
                                                                 ObstructionThingieFields::kAllLayers));
        benchmark::ClobberMemory();
        obstruct ^= 1;
    }
}
BENCHMARK(BM_ObstructionThingieAllLayers)->Unit(benchmark::kMillisecond);

void BM_ReadEveryTile(benchmark::State& state) {
    Map& map = LargestLayeredMap();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int l = 0; l < map.LayerCount(); ++l)
            for (uint32_t t : map.layers[static_cast<size_t>(l)]) sum += t;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadEveryTile)->Unit(benchmark::kMillisecond);

}  // namespace
