#pragma once
// What the new-map dialog collects, and how it reads its fields.
//
// The caller (File > New Map) uses the record after an accepted dialog:
//   Map::New(), then Map::Resize(mapWidth, mapHeight);
//   loadVsp ? Vsp::Load(vspFileName) : Vsp::Create(tileWidth, tileHeight).
// Only the pair that loadVsp selects is meaningful. The map size is always at
// least 1 x 1 and, once the dialog accepted it, within Map's limits
// (MapSizeAllowed), so the resize succeeds. vspFileName is the text as typed
// (possibly empty); whether it loads is the caller's to check and report.
#include <cstdint>

#include "core/fixed_string.h"

struct NewMapFields {
    static constexpr int32_t kDefaultMapSide = 100;
    static constexpr int32_t kDefaultTileSide = 16;

    bool accepted = false;    // closed with OK
    bool loadVsp = false;     // load vspFileName instead of a new tileset
    FixedString vspFileName;  // at most 254 characters
    int32_t tileWidth = kDefaultTileSide;   // as typed; not corrected
    int32_t tileHeight = kDefaultTileSide;
    int32_t mapWidth = kDefaultMapSide;     // at least 1
    int32_t mapHeight = kDefaultMapSide;

    // Reads the texts of the five edit fields: the four numbers as unsigned
    // decimal numbers (no number reads as 0), a map side below 1 raised to
    // 1, the file name cut to 254 characters. accepted and loadVsp are not
    // touched.
    void ReadFields(const char* tileWidthText, const char* tileHeightText, const char* mapWidthText,
                    const char* mapHeightText, const char* vspFileNameText);

    // Whether a one-layer map of mapWidth x mapHeight can be built.
    bool MapSizeAllowed() const;
    // The message shown when it cannot (formatted with FormatText).
    const char* MapSizeMessage() const;
};
