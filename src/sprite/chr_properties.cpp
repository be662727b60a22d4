/*
 * Copies the hotspot and description out of a set for editing and back again, reporting on the way
 * back whether anything differed.
 */
#include "sprite/chr_properties.h"

void ChrProperties::Show(const Chr& chr) {
    hotspotX = chr.hotspotX;
    hotspotY = chr.hotspotY;
    hotspotWidth = chr.hotspotWidth;
    hotspotHeight = chr.hotspotHeight;
    description = chr.description;
}

bool ChrProperties::Store(Chr& chr) const {
    const FixedString text = description.Left(Chr::kDescriptionBytes);
    // Compared before the assignments below, and against the cut text, so a difference beyond the
    // limit does not count.
    const bool changed = chr.hotspotX != hotspotX || chr.hotspotY != hotspotY || chr.hotspotWidth != hotspotWidth ||
                         chr.hotspotHeight != hotspotHeight || !(chr.description == text);
    chr.hotspotX = hotspotX;
    chr.hotspotY = hotspotY;
    chr.hotspotWidth = hotspotWidth;
    chr.hotspotHeight = hotspotHeight;
    chr.description = text;
    return changed;
}
