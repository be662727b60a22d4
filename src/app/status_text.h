#pragma once
// The three texts of the main window's status bar for a pointer position
// over the map view: where the pointer is, and what the current edit mode
// has to say about that place.
#include "core/fixed_string.h"

class MapViewLogic;

struct StatusText {
    static constexpr int kParts = 4;
    // The part that names the tool the buttons use.
    static constexpr int kToolPart = 3;
    // The part a passing notice (a recovery copy that cannot be written)
    // takes for a while, in place of the tile under the pointer.
    static constexpr int kNoticePart = 2;
    // The widest text part 0 can hold: a pixel position on the largest map.
    static constexpr const char* kWidestPosition = "(8888888888,8888888888)";
    // Part 0: the tile cell (in entity mode the view pixel); parts 1 and 2
    // depend on the edit mode; part 3 is ToolStatusText.
    FixedString part[kParts];
};

// (x, y) are view client pixels.
StatusText MakeStatusText(const MapViewLogic& view, int x, int y);

// "Tool: Brush", "Tool: Fill" or "Tool: Rectangle": the view's tool.
const char* ToolStatusText(const MapViewLogic& view);
