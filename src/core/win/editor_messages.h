#pragma once
// The editor's own window messages: what the tileset window (and a test
// standing in for it) tells the main window. Both sides include this header.
#include <windows.h>

// wParam: the tile the left button paints from now on (sent on a click on a
// tile of the tileset window).
constexpr UINT MSG_LEFT_TILE = WM_USER;
// wParam: the tile the right button paints from now on.
constexpr UINT MSG_RIGHT_TILE = WM_USER + 1;
// Posted after tiles changed. wParam: the tile, or -1 for all; lParam: one
// of the TILES_* values below.
constexpr UINT MSG_TILES_CHANGED = WM_USER + 2;

// lParam of MSG_TILES_CHANGED: the tileset changed; only the images were
// rebuilt (the window was shown); only the animation strands changed.
constexpr LPARAM TILES_CHANGED = 0;
constexpr LPARAM TILES_IMAGES_ONLY = 1;
constexpr LPARAM TILES_STRANDS_ONLY = 2;
