#pragma once
// The sprite properties dialog's fields: the hotspot rectangle and the
// description, as the dialog shows and stores them.
#include <cstdint>

#include "sprite/chr.h"

struct ChrProperties {
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int32_t hotspotWidth = 0;
    int32_t hotspotHeight = 0;
    FixedString description;

    void Show(const Chr& chr);
    // Writes the fields into the set; the description keeps its first 64
    // characters, as many as the file holds. True when the set changed.
    bool Store(Chr& chr) const;
};
