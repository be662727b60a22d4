/*
 * Holds the descriptions of the editor's keys and mouse buttons in one constant table and gives
 * them out in two forms, as the rows themselves and as Markdown. Both forms use the same array, so
 * their order and wording agree. Nothing here reacts to input: a changed row changes only what the
 * user is told, and the code that handles the key has to be changed along with it.
 */
#include "app/keys_and_mouse.h"

namespace {

// Every row was read off the code that does it: the accelerator table and
// menus of src/res/gridlark.rc, MapViewLogic's pointer handler and wheel
// steps, the tileset window's clicks and the pixel editor's mouse.
constexpr KeysAndMouseRow kRows[] = {
    // The main window's accelerators work wherever the focus is in the
    // editor (the map or the tileset window).
    {"Main window", "Ctrl+O", "Open a map"},
    {"Main window", "Ctrl+S, F10", "Save the map"},
    {"Main window", "Ctrl+Z", "Undo"},
    {"Main window", "Ctrl+Y, Ctrl+Shift+Z", "Redo"},
    {"Main window", "Ctrl+H", "Replace Tiles: one tile for another, on one layer or all"},
    {"Main window", "1 to 6", "Edit that layer (shown, the overlays hidden)"},
    {"Main window", "O", "Edit the obstructions (shown, the other overlays hidden)"},
    {"Main window", "N", "Edit the zones (shown, the other overlays hidden)"},
    {"Main window", "E", "Edit the entities (shown, the other overlays hidden)"},
    {"Main window", "Shift+1 to Shift+6", "Show or hide that layer"},
    {"Main window", "Shift+O, Shift+N, Shift+E", "Show or hide the obstructions, zones or entities"},
    {"Main window", "F1 to F4", "Zoom 1x to 4x"},
    {"Main window", "B", "Brush tool: the buttons paint where the pointer goes"},
    {"Main window", "G", "Fill tool: a click fills the region of equal cells"},
    {"Main window", "R", "Rectangle tool: a drag sets a rectangle on release"},
    {"Main window", "Esc", "Drop the rectangle being dragged (nothing changes)"},
    {"Main window", "Alt+F4", "Exit"},
    {"Main window", "Drop a file", "Open it: a map, tileset, sprite set or Tiled map"},
    // The view's buttons (MapViewLogic::OnPointer). Shift and Ctrl do the
    // same in every tool; the tools act on tiles, obstructions and zones.
    {"Map, all but zones", "Wheel", "Forward: the next left tile, back: the previous one"},
    {"Map, layer 1-6", "Left button", "Brush: paint the left tile; Fill, Rectangle: set it"},
    {"Map, layer 1-6", "Right button", "Brush: paste the last copied block; Fill, Rectangle: tile 0"},
    {"Map, layer 1-6", "Shift+left click", "Pick the tile under the pointer as the left tile"},
    {"Map, layer 1-6", "Ctrl+left drag", "Copy a rectangle of the active layer"},
    {"Map, layer 1-6", "Ctrl+right drag", "Copy a rectangle of all layers; a paste skips its tile 0"},
    {"Map, obstructions (O)", "Left button", "Set obstructions (by the tool: brush, fill or rectangle)"},
    {"Map, obstructions (O)", "Right button", "Clear obstructions (by the tool)"},
    {"Map, zones (N)", "Left button", "Paint the current zone (by the tool)"},
    {"Map, zones (N)", "Right button", "Paint zone 0 (by the tool)"},
    {"Map, zones (N)", "Wheel", "Forward: the next zone (up to a new one), back: the previous"},
    {"Map, entities (E)", "Left click on an entity", "Open its properties"},
    {"Map, entities (E)", "Left click elsewhere", "Ask whether to place a new entity there; Yes opens it"},
    {"Tileset window", "Left click on a tile", "Make it the left tile"},
    {"Tileset window", "Right click on a tile", "Its menu: insert, delete, copy, paste or edit tiles"},
    {"Tileset window", "Wheel", "Scroll the tiles"},
    {"Tile, sprite editors", "Left button, right button", "Paint pixels in the left or right colour"},
    {"Tile, sprite editors", "Shift+left, Shift+right click", "Pick the pixel's colour for that button"},
    {"Tile, sprite editors", "Click on the colour field", "Choose the colour for the button clicked"},
    {"Tile, sprite editors", "< and > buttons", "Previous or next tile or frame (asks to keep changes)"},
};

}  // namespace

// The span points straight into the constant array, which lasts as long as the program, so callers
// may keep it and the pointers in its rows. Its length comes from the array, so a new row needs no
// count to be changed.
std::span<const KeysAndMouseRow> KeysAndMouseRows() { return kRows; }

// Each row becomes one line, so the first gives "| Main window | Ctrl+O | Open a map |". The texts
// are put in as they stand, so a '|' or a line break within a row would break the table.
std::string KeysAndMouseMarkdown() {
    // The header and the rule have three columns, one for each field of a row. A new field needs a
    // column here and its own piece in the loop below.
    std::string text = "| Where | Keys and mouse | What it does |\n|---|---|---|\n";
    for (const KeysAndMouseRow& row : kRows) {
        text += "| ";
        text += row.where;
        text += " | ";
        text += row.input;
        text += " | ";
        text += row.does;
        text += " |\n";
    }
    return text;
}
