// The Obstruction Thingie on all layers of a 4096 x 4096 map with 6 layers,
// against one plain pass that reads every tile of every layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/map.h"
#include "dialogs/obstruction_thingie.h"

namespace {

// Six layers of 4096 x 4096 hold more tile cells than Map::AddLayer builds
// (2^26), so the grids are laid out here directly.
Map& BigLayeredMap() {
    static Map map = [] {
        Map m;
        m.layers.clear();
        m.layerInfo.clear();
        m.width = m.height = 4096;
        const size_t cells = size_t{4096} * 4096;
        m.obstruction.assign(cells, 0);
        m.zoneMap.assign(cells, 0);
        uint32_t state = 2463534242u;
        for (int l = 0; l < 6; ++l) {
            std::vector<uint32_t>& grid = m.layers.emplace_back(cells);
            for (uint32_t& t : grid) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Ground on layer 0, mostly empty upper layers.
                t = l == 0 ? state % 50 : (state % 4 == 0 ? 50 + state % 50 : 0);
            }
            m.layerInfo.push_back(LayerInfo{});
        }
        m.layerCount = 6;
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
