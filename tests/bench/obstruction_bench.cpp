// The Obstruction Thingie on all layers of the largest map the editor
// holds (4096 x 4096, as many layers as that size allows), against one plain
// pass that reads every tile of every layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/map.h"
#include "dialogs/obstruction_thingie.h"

namespace {

// Built as the editor grows a map: the largest grid, then layers until the
// map refuses another.
Map& BigLayeredMap() {
    static Map map = [] {
        Map m;
        if (!m.Resize(4096, 4096)) std::abort();
        while (m.AddLayer()) {
        }
        uint32_t state = 2463534242u;
        for (int l = 0; l < m.layerCount; ++l) {
            uint32_t* grid = m.GetLayer(l);
            for (size_t i = 0; i < size_t{4096} * 4096; ++i) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Ground on layer 0, mostly empty upper layers.
                grid[i] = l == 0 ? state % 50 : (state % 4 == 0 ? 50 + state % 50 : 0);
            }
        }
        return m;
    }();
    return map;
}

void BM_ObstructionThingieAllLayers(benchmark::State& state) {
    Map& map = BigLayeredMap();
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
    Map& map = BigLayeredMap();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int l = 0; l < map.layerCount; ++l)
            for (uint32_t t : map.layers[static_cast<size_t>(l)]) sum += t;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadEveryTile)->Unit(benchmark::kMillisecond);

}  // namespace
