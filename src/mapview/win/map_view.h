#pragma once
// MapView: the map view child window of the main window. The behaviour
// lives in MapViewLogic; this class owns the window and its block painter,
// keeps the scroll bars in step with the scroll position and turns the
// window's messages into calls on the logic.
#include <windows.h>

#include <memory>

#include "image/win/window_block_painter.h"
#include "mapview/map_view_logic.h"

class MapView : public MapViewLogic {
public:
    static constexpr const char* kClassName = "GLK map view";

    // Creates the window as a child of `parent`, 100 x 100 at (0, 0) until
    // the owner lays it out. Every layer starts hidden.
    MapView(HWND parent, HINSTANCE instance, MapViewOwner& owner, Map& map, Vsp& vsp);
    // Destroys the window with the painter, so no message can reach a
    // deleted view.
    ~MapView();

    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    std::unique_ptr<WindowBlockPainter> painter;

    // Places the window on `rect` (parent client coordinates) and re-clamps
    // the scroll position.
    void SetRect(const RECT& rect);
    // Sets the scroll position (clamped), updates both scroll bars and posts
    // a repaint.
    void ScrollTo(int x, int y);
    // Repaints every block.
    void Paint();

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    RECT placed{};
    // False for requests left to the default processing.
    bool OnScroll(bool horizontal, WPARAM wParam);
};
