/*
 * Turns the new-map dialog's texts into numbers and a file name, then checks the map size they
 * give; ReadFields has to run before the check and its message, which both use the stored sides.
 */
#include "dialogs/new_map_fields.h"

#include "core/dialog_fields.h"
#include "core/format_text.h"
#include "core/map.h"

void NewMapFields::ReadFields(const char* tileWidthText, const char* tileHeightText, const char* mapWidthText,
                              const char* mapHeightText, const char* vspFileNameText) {
    tileWidth = ReadUnsignedField(tileWidthText);
    tileHeight = ReadUnsignedField(tileHeightText);
    mapWidth = ReadUnsignedField(mapWidthText);
    mapHeight = ReadUnsignedField(mapHeightText);
    // An empty width reads as 0 and becomes 1 here; the tile sides above can stay 0.
    if (mapWidth < 1) mapWidth = 1;
    if (mapHeight < 1) mapHeight = 1;
    ReadTextField(vspFileName, vspFileNameText);
}

bool NewMapFields::MapSizeAllowed() const { return Map::SizeAllowed(mapWidth, mapHeight, 1); }

const char* NewMapFields::MapSizeMessage() const {
    return FormatText("A map of %i x %i tiles is too large.\r\nA map can have at most %i tiles.",
                      static_cast<int>(mapWidth), static_cast<int>(mapHeight), static_cast<int>(Map::kMaxCells));
}
