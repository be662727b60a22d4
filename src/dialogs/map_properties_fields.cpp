/*
 * Passes the dialog's names and new size to the map, sorting a size by its effect before Resize is
 * called.
 */
#include "dialogs/map_properties_fields.h"

#include <algorithm>

#include "core/format_text.h"
#include "core/map.h"

void MapPropertiesFields::StoreNames(const char* music, const char* render, const char* vsp) const {
    map->SetMusicName(music);
    map->SetRenderString(render);
    map->SetVspName(vsp);
}

MapResize MapPropertiesFields::CheckResize(int32_t w, int32_t h) const {
    if (w < 1 || h < 1) return MapResize::TooSmall;
    // A map without layers is checked as if it had one.
    if (!Map::SizeAllowed(w, h, std::max(map->LayerCount(), 1))) return MapResize::TooLarge;
    // One shrinking side is enough for Shrinks: on a 100 x 100 map, 200 x 50 shrinks, while 100 x
    // 100 counts as Grows.
    return w >= map->width && h >= map->height ? MapResize::Grows : MapResize::Shrinks;
}

const char* MapPropertiesFields::TooLargeMessage(int32_t w, int32_t h) const {
    // At least 1, which also keeps the division below from dividing by zero.
    const int layers = std::max(map->LayerCount(), 1);
    // At most 2^24: fits an int.
    const int most = static_cast<int>(std::min(Map::kMaxCells, Map::kMaxTileCells / layers));
    if (layers == 1)
        return FormatText("A map of %i x %i tiles is too large.\r\nA map can have at most %i tiles.",
                          static_cast<int>(w), static_cast<int>(h), most);
    return FormatText("A map of %i x %i tiles is too large.\r\nA map of %i layers can have at most %i tiles per layer.",
                      static_cast<int>(w), static_cast<int>(h), layers, most);
}

bool MapPropertiesFields::Resize(int32_t w, int32_t h) const { return map->Resize(w, h); }
