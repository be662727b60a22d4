#include "dialogs/obstruction_thingie.h"

#include <algorithm>
#include <vector>

#include "core/dialog_fields.h"
#include "core/map.h"

void ObstructionThingieFields::Read(bool obstructChecked, bool exceptChecked, const char* lowText,
                                    const char* highText) {
    obstruct = obstructChecked ? 1 : 0;
    between = exceptChecked ? 0 : 1;
    low = ReadUnsignedField(lowText);
    high = ReadUnsignedField(highText);
}

int ObstructionThingieFields::ApplyChoice() const {
    return map ? Apply(*map, obstruct, between, low, high, layerChoice) : 0;
}

int ObstructionThingieFields::Apply(Map& map, uint8_t obstruct, uint8_t between, int32_t low, int32_t high,
                                    int32_t layerChoice) {
    int first = layerChoice, last = layerChoice;
    if (layerChoice == kAllLayers) {
        first = 0;
        last = map.LayerCount() - 1;
    } else if (layerChoice < 0 || layerChoice >= map.LayerCount()) {
        return 0;
    }
    if (map.width < 1 || map.height < 1) return 0;
    const size_t width = static_cast<size_t>(map.width), cells = width * static_cast<size_t>(map.height);
    if (map.obstruction.size() < cells) return 0;
    std::vector<const uint32_t*> grids;
    for (int l = first; l <= last; ++l) {
        const uint32_t* grid = map.GetLayer(l);
        if (!grid || map.layers[static_cast<size_t>(l)].size() < cells) return 0;
        grids.push_back(grid);
    }

    // t lies in low..high exactly when t - low, taken unsigned, is at most
    // high - low: one compare per tile, no branch.
    const bool empty = low > high;
    const uint32_t base = static_cast<uint32_t>(low);
    const uint32_t span = empty ? 0 : static_cast<uint32_t>(high) - base;
    const uint8_t value = obstruct == 1 ? 1 : 0;
    const uint8_t wanted = between ? 1 : 0;  // the "in range" answer that changes a cell

    // A run of cells at a time, small enough that its answers stay in the
    // cache while every layer is read, long enough that each layer is read
    // in one long stretch.
    constexpr size_t kRun = 32768;
    std::vector<uint8_t> inRange(std::min(cells, kRun));
    uint8_t* obstruction = map.obstruction.data();
    int changed = 0;
    for (size_t start = 0; start < cells; start += kRun) {
        const size_t n = std::min(kRun, cells - start);
        std::fill(inRange.begin(), inRange.begin() + static_cast<ptrdiff_t>(n), uint8_t{0});
        if (!empty) {
            for (const uint32_t* grid : grids) {
                const uint32_t* tiles = grid + start;
                for (size_t i = 0; i < n; ++i) inRange[i] |= static_cast<uint8_t>(tiles[i] - base <= span);
            }
        }
        uint8_t* cell = obstruction + start;
        for (size_t i = 0; i < n; ++i) {
            const bool change = inRange[i] == wanted;
            changed += change && cell[i] != value;
            cell[i] = change ? value : cell[i];
        }
    }
    return changed;
}
