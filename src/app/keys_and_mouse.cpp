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
    {"Main window", "Ctrl+H", "Replace Tiles: one tile for another on the active layer or on all layers"},
    {"Main window", "1, 2, 3, 4, 5, 6", "Edit that layer (shown, the overlays hidden)"},
    {"Main window", "O", "Edit the obstructions (shown, the other overlays hidden)"},
    {"Main window", "N", "Edit the zones (shown, the other overlays hidden)"},
    {"Main window", "E", "Edit the entities (shown, the other overlays hidden)"},
    {"Main window", "Shift+1, Shift+2, Shift+3, Shift+4, Shift+5, Shift+6", "Show or hide that layer"},
    {"Main window", "Shift+O, Shift+N, Shift+E", "Show or hide the obstructions, zones or entities"},
    {"Main window", "F1, F2, F3, F4", "Zoom 1x, 2x, 3x, 4x"},
    {"Main window", "B", "Brush tool: the buttons paint where the pointer goes"},
    {"Main window", "G", "Fill tool: a click fills the 4-connected region of equal cells"},
    {"Main window", "R", "Rectangle tool: a drag sets every cell of the rectangle on release"},
    {"Main window", "Esc", "Drop the rectangle being dragged (nothing changes)"},
    {"Main window", "Alt+F4", "Exit"},
    {"Main window", "Drop a file", "Open it by what it holds (map, tileset, sprite set or Tiled map)"},
    {"Map, all but zones", "Wheel", "Forward: the next left tile, back: the previous one"},
    {"Map, layer 1-6", "Left button", "Brush: paint the left tile; Fill and Rectangle: set the left tile"},
    {"Map, layer 1-6", "Right button",
     "Brush: paste the block copied last, its top left corner at the pointer (nothing before a copy); Fill and "
     "Rectangle: set tile 0"},
    {"Map, layer 1-6", "Shift+left click", "Pick the tile under the pointer as the left tile (every tool)"},
    {"Map, layer 1-6", "Ctrl+left drag", "Copy the dragged rectangle of the active layer (every tool)"},
    {"Map, layer 1-6", "Ctrl+right drag",
     "Copy the dragged rectangle of every layer; pasting it keeps the cells where it holds tile 0 (every tool)"},
    {"Map, obstructions (O)", "Left button", "Set obstructions (by the tool: brush, fill or rectangle)"},
    {"Map, obstructions (O)", "Right button", "Clear obstructions (by the tool)"},
    {"Map, zones (N)", "Left button", "Paint the current zone (by the tool)"},
    {"Map, zones (N)", "Right button", "Paint zone 0 (by the tool)"},
    {"Map, zones (N)", "Wheel", "Forward: the next zone to paint (up to one past the last zone), back: the previous one"},
    {"Map, entities (E)", "Left click on an entity", "Open its properties"},
    {"Map, entities (E)", "Left click elsewhere", "Ask \"Do you wish to create a new entity here?\"; Yes places one and opens it"},
    {"Tileset window", "Left click on a tile", "Make it the left tile"},
    {"Tileset window", "Right click on a tile",
     "Menu: insert, delete, copy, paste (also transparently), insert and paste, edit the tile"},
    {"Tileset window", "Wheel", "Scroll the tiles"},
    {"Tile and sprite editors", "Left button, right button", "Paint pixels in the left or right colour"},
    {"Tile and sprite editors", "Shift+left click, Shift+right click", "Pick the pixel's colour as the left or right colour"},
    {"Tile and sprite editors", "Left click, right click on the colour field", "Choose the left or right colour"},
    {"Tile and sprite editors", "The < and > buttons",
     "Previous or next tile or frame; when the picture was changed, first ask whether to keep the changes"},
};

}  // namespace

std::span<const KeysAndMouseRow> KeysAndMouseRows() { return kRows; }

std::string KeysAndMouseMarkdown() {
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
