#pragma once
// The map view's state that the renderer reads: where the view is scrolled,
// what is shown, and the rectangle selection being dragged. The map view
// window owns one (inside its MapRenderer) and changes it; the renderer and
// `gridlark-cli render` compose from it.
#include <vector>

// Selection states while a rectangle is dragged.
constexpr int SELECTION_NONE = 0;
constexpr int SELECTION_LAYER = 1;       // Ctrl + left: one layer
constexpr int SELECTION_ALL_LAYERS = 2;  // Ctrl + right: every layer

struct MapViewState {
    static constexpr int kMaxZoom = 4;
    // Screen pixels per map pixel, 1 to kMaxZoom. Everything the view keeps
    // below (scroll position, selection) is in map pixels and tiles.
    int zoom = 1;
    // Map pixel (before parallax) at the view's top-left corner; never
    // negative (the renderer raises a negative value to 0).
    int scrollX = 0;
    int scrollY = 0;
    // One flag per layer; layers without a flag are hidden.
    std::vector<bool> layerVisible = std::vector<bool>(10, false);
    bool showObstructions = false;
    bool showZones = false;
    bool showEntities = false;
    // The layer or overlay the tools edit (a layer index, or EDIT_OBSTRUCTIONS,
    // EDIT_ZONES, EDIT_ENTITIES); MapViewLogic::activeLayer refers to it.
    int editLayer = 0;
    // View > Grid: cell lines over the map, on the cells the tools edit.
    bool showGrid = false;
    // View > Highlight Active Layer: while a tile layer is edited, every
    // other layer is drawn dimmed. Neither option is part of the map, and
    // the command-line renderer leaves both off.
    bool highlightActiveLayer = false;
    // SELECTION_NONE, SELECTION_LAYER or SELECTION_ALL_LAYERS, and the
    // selection's corners in tiles (outline drawn from (min x, min y) to
    // (max x, max y) on the map's own grid).
    int selection = SELECTION_NONE;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool LayerVisible(int layer) const {
        return layer >= 0 && static_cast<size_t>(layer) < layerVisible.size() && layerVisible[layer];
    }
};
