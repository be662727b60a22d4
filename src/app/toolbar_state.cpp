/*
 * Holds the toolbar's fixed layout and derives button states from the map view. kToolbar gives the
 * order and the starting pictures, while the two functions compute fresh states on each call and
 * keep nothing, so a caller asks again after the view changes. Buttons are matched by command id,
 * as the states contain no separators and their indexes differ from those of the table.
 */
#include "app/toolbar_state.h"

#include "core/map.h"
#include "mapview/map_view_logic.h"
#include "res/resource.h"

// Must have exactly kToolbarEntries rows: too many do not compile, but missing ones would silently
// become {0, 0}, which is not the separator {-1, 0}.
const std::array<ToolbarEntry, kToolbarEntries> kToolbar = {{
    {TBIMG_NEW, ID_FILE_NEWMAP},
    {TBIMG_OPEN, ID_FILE_OPENMAP},
    {TBIMG_SAVE, ID_FILE_SAVEMAP},
    {-1, 0},
    {TBIMG_LAYER1 + 0, ID_LAYERVIEW_LAYER1},
    {TBIMG_LAYER1 + 1, ID_LAYERVIEW_LAYER2},
    {TBIMG_LAYER1 + 2, ID_LAYERVIEW_LAYER3},
    {TBIMG_LAYER1 + 3, ID_LAYERVIEW_LAYER4},
    {TBIMG_LAYER1 + 4, ID_LAYERVIEW_LAYER5},
    {TBIMG_LAYER1 + 5, ID_LAYERVIEW_LAYER6},
    {-1, 0},
    {TBIMG_OBSTRUCTIONS, ID_LAYERVIEW_OBSTRUCTIONS},
    {TBIMG_ZONES, ID_LAYERVIEW_ZONES},
    {TBIMG_ENTITIES, ID_LAYERVIEW_ENTITIES},
    {-1, 0},
    {TBIMG_BRUSH, ID_TOOLS_BRUSH},
    {TBIMG_FILL, ID_TOOLS_FILL},
    {TBIMG_RECTANGLE, ID_TOOLS_RECTANGLE},
}};

std::array<ToolbarButtonState, kToolbarLayerButtons> ToolbarLayerStates(const MapViewLogic& view) {
    std::array<ToolbarButtonState, kToolbarLayerButtons> b;
    const int layers = view.map.LayerCount();
    for (int i = 0; i < 6; ++i) {
        ToolbarButtonState& s = b[static_cast<size_t>(i)];
        // Relies on the six layer commands, and both runs of layer pictures, being numbered
        // consecutively.
        s.command = ID_LAYERVIEW_LAYER1 + i;
        // Layers the map lacks keep the defaults, disabled with image -1. With two layers, slots 2
        // to 5 stay that way.
        if (i < layers) {
            s.enabled = true;
            s.pressed = view.state.LayerVisible(i);
            // Pressed means visible and the picture means active; the two are independent, so a
            // hidden layer can still show the active picture.
            s.image = view.activeLayer == i ? TBIMG_LAYER1_ACTIVE + i : TBIMG_LAYER1 + i;
        }
    }
    struct Overlay {
        int command;
        bool shown;
        int mode;
        int image;
        int activeImage;
    };
    const Overlay overlays[3] = {
        {ID_LAYERVIEW_OBSTRUCTIONS, view.state.showObstructions, EDIT_OBSTRUCTIONS, TBIMG_OBSTRUCTIONS,
         TBIMG_OBSTRUCTIONS_ACTIVE},
        {ID_LAYERVIEW_ZONES, view.state.showZones, EDIT_ZONES, TBIMG_ZONES, TBIMG_ZONES_ACTIVE},
        {ID_LAYERVIEW_ENTITIES, view.state.showEntities, EDIT_ENTITIES, TBIMG_ENTITIES, TBIMG_ENTITIES_ACTIVE},
    };
    for (int k = 0; k < 3; ++k) {
        // The overlays follow the six layer slots, filling 6 to 8 of the nine.
        ToolbarButtonState& s = b[static_cast<size_t>(6 + k)];
        s.command = overlays[k].command;
        s.enabled = true;
        s.pressed = overlays[k].shown;
        s.image = view.activeLayer == overlays[k].mode ? overlays[k].activeImage : overlays[k].image;
    }
    return b;
}

std::array<ToolbarToolState, kToolbarToolButtons> ToolbarToolStates(const MapViewLogic& view) {
    return {{
        {ID_TOOLS_BRUSH, view.tool == MapTool::Brush},
        {ID_TOOLS_FILL, view.tool == MapTool::Fill},
        {ID_TOOLS_RECTANGLE, view.tool == MapTool::Rectangle},
    }};
}
