#pragma once
// The main window's toolbar: its 18 entries, and the state and picture of
// the layer buttons for the map view's current mode and visibility.
#include <array>

class MapViewLogic;

// One entry of the toolbar, left to right; a separator has image -1 and
// command 0.
struct ToolbarEntry {
    int image;
    int command;
};
constexpr int kToolbarEntries = 18;
extern const std::array<ToolbarEntry, kToolbarEntries> kToolbar;

// State of one layer button: Show Layer 1 to 6, then Show Obstructions,
// Zones and Entities.
struct ToolbarButtonState {
    int command = 0;
    bool enabled = false;
    bool pressed = false;
    // Image to show, or -1 to keep the one it has (buttons of layers the
    // map does not have).
    int image = -1;
};
constexpr int kToolbarLayerButtons = 9;

std::array<ToolbarButtonState, kToolbarLayerButtons> ToolbarLayerStates(const MapViewLogic& view);

// The tool buttons (Brush, Fill, Rectangle), one of them pressed: the
// view's tool.
struct ToolbarToolState {
    int command = 0;
    bool pressed = false;
};
constexpr int kToolbarToolButtons = 3;
std::array<ToolbarToolState, kToolbarToolButtons> ToolbarToolStates(const MapViewLogic& view);
