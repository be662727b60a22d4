/*
 * Builds the status bar texts from the map view's state without changing it. MakeStatusText turns
 * the pointer into a tile cell, except in entity mode, and then fills parts 1 and 2 by edit mode;
 * a part the mode does not set stays as StatusText made it. ToolStatusText supplies the tool part
 * in every mode.
 */
#include "app/status_text.h"

#include <cstdint>

#include "core/format_text.h"
#include "core/map.h"
#include "mapview/map_view_logic.h"

StatusText MakeStatusText(const MapViewLogic& view, int x, int y) {
    StatusText s;
    const Map& map = view.map;
    const int mode = view.activeLayer;
    // Entities sit on map pixels, everything else on the map's own grid
    // (no parallax, whatever the active layer's).
    if (mode != EDIT_ENTITIES) view.ScreenToTile(x, y, -1);
    s.part[0] = FormatText("(%i,%i)", x, y);
    s.part[StatusText::kToolPart] = ToolStatusText(view);

    if (mode == EDIT_OBSTRUCTIONS) {
        s.part[1] = "Obstruction layer";
    } else if (mode == EDIT_ZONES) {
        Zone under, current;
        const uint32_t z = map.GetZone(x, y);
        map.GetZoneInfo(under, static_cast<int>(z));
        s.part[1] = FormatText("Zone under cursor #%i: %s", static_cast<int>(z), under.name.text);
        map.GetZoneInfo(current, view.currentZone);
        s.part[2] = FormatText("#%i: %s", view.currentZone, current.name.text);
    } else if (mode == EDIT_ENTITIES) {
        // The scroll offset turns the view pixel into a map pixel: x 30 at scrollX 200 is 230.
        // Adding in 64 bits keeps the sum itself from overflowing an int.
        const int e = map.EntityAt(static_cast<int>(static_cast<int64_t>(x) + view.state.scrollX),
                                   static_cast<int>(static_cast<int64_t>(y) + view.state.scrollY));
        if (e != -1) {
            Entity entity;
            map.GetEntity(entity, e);
            s.part[1] = FormatText("Entity #%i: %s", e, entity.name.text);
        }
    } else {
        s.part[1] = FormatText("Left tile: %i  Right tile: %i", view.leftTile, view.rightTile);
        // In this branch the mode is the index of a tile layer, so it can be passed to GetTile as
        // it is.
        s.part[2] = FormatText("Tile under cursor: %i", static_cast<int>(map.GetTile(x, y, mode)));
    }
    return s;
}

const char* ToolStatusText(const MapViewLogic& view) {
    switch (view.tool) {
    case MapTool::Fill: return "Tool: Fill";
    case MapTool::Rectangle: return "Tool: Rectangle";
    case MapTool::Brush: break;
    }
    // Brush shares this return with any value outside the enum, so the function never ends without
    // a text.
    return "Tool: Brush";
}
