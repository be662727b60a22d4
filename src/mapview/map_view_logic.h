#pragma once
// MapViewLogic: what the map view does that needs no window. The edit mode
// and the visibility switches, scrolling limits and scroll-bar requests, the
// wheel steps, the conversion from view pixels to tile cells and the pointer
// handler live here and are tested natively; the map view window (MapView,
// in win/) derives from this class and adds its window, scroll bars and
// block painter.
#include <cstdint>
#include <vector>

#include "image/block_painter.h"
#include "mapview/edit_history.h"
#include "mapview/map_renderer.h"
#include "mapview/map_tools.h"
#include "mapview/tile_clipboard.h"

class Map;
class Vsp;

// Button and key flags of a pointer event, as mouse messages carry them.
constexpr unsigned POINTER_LEFT = 0x01;
constexpr unsigned POINTER_RIGHT = 0x02;
constexpr unsigned POINTER_SHIFT = 0x04;
constexpr unsigned POINTER_CONTROL = 0x08;
constexpr unsigned POINTER_MIDDLE = 0x10;

// One notch of a mouse wheel.
constexpr int WHEEL_NOTCH = 120;

// What the view asks of its owner (the main window): two notifications, the
// entity tool's two modal questions, which the window asks over the view,
// and what the tool has to tell the user.
class MapViewOwner {
public:
    // After every change of edit mode or visibility.
    virtual void UpdateToolbar() = 0;
    // On every pointer event, with the position in view client pixels.
    virtual void UpdateStatus(int x, int y) = 0;
    // "Do you wish to create a new entity here?": true for Yes.
    virtual bool AskNewEntity() = 0;
    // The entity properties dialog on entity `index`, run modally; the map
    // may hold anything afterwards (the entity moved, deleted, ...).
    virtual void EditEntity(int index) = 0;
    // A message for the user (why a tool did nothing), shown modally.
    virtual void Tell(const char* text) = 0;
    // After a stroke or an entity placement changed the map.
    virtual void MapEdited() {}

protected:
    ~MapViewOwner() = default;
};

// What a press of the left or right button does on a tile layer or the
// obstruction or zone grid: paint a stroke (the brush), fill the region
// under the pointer, or set a rectangle dragged out from press to release.
enum class MapTool { Brush, Fill, Rectangle };

// What a scroll bar asks for.
enum class ScrollRequest { LineBack, LineForward, PageBack, PageForward, Thumb, Start, End };

class MapViewLogic {
public:
    MapViewLogic(MapViewOwner& owner, Map& map, Vsp& vsp);
    ~MapViewLogic() = default;
    MapViewLogic(const MapViewLogic&) = delete;
    MapViewLogic& operator=(const MapViewLogic&) = delete;

    MapViewOwner& owner;
    Map& map;
    Vsp& vsp;
    TileClipboard clipboard;
    // Composes the view's blocks; owns the tile images and the view state
    // (scroll position, visibility, selection) it draws from.
    MapRenderer renderer;
    MapViewState& state;

    // A layer index 0, 1, ..., or EDIT_OBSTRUCTIONS, EDIT_ZONES, EDIT_ENTITIES.
    // Kept in the view state, as the grid and the highlight are drawn for it.
    int& activeLayer = state.editLayer;
    int leftTile = 0;
    int rightTile = 0;
    int currentZone = 0;
    bool leftDown = false;
    bool rightDown = false;
    bool middleDown = false;
    // The client area as of the last scroll.
    int clientWidth = 0;
    int clientHeight = 0;

    // The map's size in pixels (at most INT_MAX: huge tiles on a huge map
    // must not wrap around).
    int MapPixelWidth() const;
    int MapPixelHeight() const;
    // The largest scroll positions: the map's right and bottom edges at the
    // view's (the client area of the last scroll), and 0 for a map smaller
    // than the view, which is therefore always drawn from its top left.
    int MaxScrollX() const;
    int MaxScrollY() const;
    // Stores the scroll position, raised to 0 and lowered to the maxima.
    void SetScroll(int x, int y);
    // Where a scroll-bar request moves the view, horizontally or
    // vertically: one pixel per line, the client size per page; `thumb` is
    // the thumb's position for ScrollRequest::Thumb. Not yet clamped.
    int ScrollTarget(ScrollRequest request, bool horizontal, int thumb) const;

    // Makes layer i (or an overlay mode) the one the tools edit and shows
    // it; the other overlays are switched off. False, with a log line and
    // nothing else changed but the overlays, for an index naming nothing.
    bool SetActiveLayer(int i);
    // After an undo or redo: a layer may have gone, so a tile layer edited
    // beyond the map's layers gives way to layer 0.
    void KeepActiveLayerInMap();
    // Sets the zoom (clamped to 1..kMaxZoom) so that the map pixel at the
    // centre of a view of `width` x `height` screen pixels stays there, and
    // gives the scroll position that keeps it (at least 0; the window then
    // scrolls there, clamped to the map). False when the zoom stays.
    bool SetZoom(int zoom, int width, int height, int& scrollX, int& scrollY);
    // Toggles the visibility of layer i or an overlay. False, with a log
    // line and nothing changed, for an index naming nothing.
    bool FlipLayer(int i);
    // The wheel steps: the zone painted in zone mode, else the left tile.
    void StepForward();
    void StepBack();
    // One wheel turn of `delta` units at view position (x, y): a step per
    // turn of at least one notch, then the pointer handler with no buttons.
    void OnWheel(int delta, int x, int y);
    // View pixels to the tile cell under them, through the parallax of
    // `layer` when it is a layer of the map, else on the map's own grid.
    void ScreenToTile(int& x, int& y, int layer) const;
    // The pointer handler: every mouse event of the view ends here. It runs
    // one left and one right step, by the button flags, the edit mode, the
    // keys and the selection being dragged.
    void OnPointer(int x, int y, unsigned buttons);
    // A button-down or -up message for POINTER_LEFT, POINTER_RIGHT or
    // POINTER_MIDDLE (before OnPointer): sets the down flag; a press starts
    // a new stroke, so no line joins it to the last press.
    void OnButton(unsigned button, bool down);
    // Rebuilds tile image `index`, or all for -1.
    void RefreshTileImages(int index) { renderer.RefreshTileImages(index); }
    // Repaints the whole view (nothing without a painter).
    void PaintAll();

    // The tileset's tile size, at least 1 (for divisions).
    int TileWidth() const;
    int TileHeight() const;

    // The tool the buttons use. A press with Shift or Ctrl, or while a
    // selection is dragged, does what it does with the brush in every tool;
    // so does every press in entity mode.
    MapTool tool = MapTool::Brush;
    // The rectangle being dragged, for the window's outline: cells
    // [x0, x1) x [y0, y1) of `layer`'s grid (through its parallax for a tile
    // layer), cut to the map. False when none is dragged or it lies wholly
    // outside the map.
    bool RectangleCells(int& layer, int& x0, int& y0, int& x1, int& y1) const;
    bool RectangleDragged() const { return rectangle.active; }
    // Esc during a rectangle drag: the rectangle goes, nothing changes and
    // the rest of the drag does nothing.
    void CancelRectangle();
    // The outline of the rectangle being dragged, drawn into the renderer's
    // painter over block `rect` (client pixels): a white ring along the
    // edge cells' outer pixels with a black ring inside it, so it shows on
    // any tile. Nothing when no rectangle is dragged.
    void DrawRectangleOutline(const BlockRect& rect);
    // A BlockRenderFn for the view's painter (user data: the MapViewLogic):
    // the renderer's block, then the rectangle's outline.
    static void RenderCallback(void* logic, const BlockRect& rect);

    // The entity the entity tool opened last, -1 before the first.
    int lastEntity = -1;
    // Where the tools' changes are recorded for undo (none: not recorded).
    EditHistory* history = nullptr;

    // Every change the mouse tools make to the map passes through these
    // four: a stroke begins with the first change of a press and ends when
    // no button is held any more; each cell changed (painted, erased or
    // pasted) and each entity placed is one call in between. An edit
    // history hooks in here.
    void BeginStroke();
    // Sets cell (x, y) of tile layer `mode`, or of the obstruction or zone
    // grid (EDIT_OBSTRUCTIONS, EDIT_ZONES). True when the cell changed.
    bool SetCell(int mode, int x, int y, uint32_t value);
    int AddEntity(int px, int py);
    void EndStroke();
    bool strokeOpen = false;
    // Undo or redo while a button is held: the open stroke ends there, and
    // the rest of that drag paints nothing until every button is up, so
    // one drag is never more than one step.
    void HaltStroke();
    bool strokeHalted = false;

private:
    // The cell a held button changed last in this press, so that the next
    // event fills the line between (fast drags leave no gaps).
    struct Trail {
        bool valid = false;
        int mode = 0;
        int x = 0;
        int y = 0;
    };
    Trail leftTrail, rightTrail;
    // How the current press of a button is handled, decided by its first
    // event: `fresh` until then, `useTool` when Fill or Rectangle acts,
    // `done` once the fill of this press is made.
    struct Press {
        bool fresh = false;
        bool useTool = false;
        bool done = false;
    };
    Press leftPress, rightPress;
    // A rectangle from the press cell to the pointer's cell, in grid `mode`.
    // `button` holds the press that started it until that button is up, even
    // after a cancel.
    struct DraggedRectangle {
        bool active = false;
        unsigned button = 0;
        int mode = 0;
        int ax = 0, ay = 0, bx = 0, by = 0;
    };
    DraggedRectangle rectangle;
    // The cell where the rectangle selection was started.
    int anchorX = 0;
    int anchorY = 0;
    // Blocks to repaint at the end of the pointer event.
    std::vector<BlockPainter::BlockPos> refresh;

    void LeftHeld(int x, int y, unsigned buttons);
    void LeftReleased();
    void RightHeld(int x, int y, unsigned buttons);
    void RightReleased();
    void EntityTool(int x, int y);
    // Fill or Rectangle for a held button: `value` is what it sets.
    bool UsesTool(Press& press, unsigned buttons);
    void ToolHeld(Press& press, unsigned button, int x, int y, uint32_t value);
    // The release of the rectangle's button at view pixel (x, y).
    void FinishRectangle(int x, int y);
    void RefreshRectangle();
    // Repaints what a tool changed.
    void RefreshChange(int mode, const ToolChange& change);
    // Changes every cell from the trail's cell (excluded) to (tx, ty) in
    // `mode` with `value`, or pastes at each of them when `paste` is set.
    void Stroke(Trail& trail, int tx, int ty, int mode, uint32_t value, bool paste);
    // The clipboard's block with its top-left corner at cell (x, y).
    void Paste(int x, int y);
    void StartSelection(int kind, int tx, int ty);
    void DragSelection(int tx, int ty);
    void EndSelection();
    // Adds the blocks showing cells [x0, x1) x [y0, y1) of `layer` (a tile
    // layer's grid with its parallax, or the map's own grid for any other
    // value), or the selection outline, to the blocks to repaint.
    void RefreshCells(int layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    void RefreshOutline();
    void RefreshView(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // Paints each block to repaint once.
    void PaintRefresh();
};

// The entity Edit > Entity Properties opens: the one the entity tool opened
// last while it exists, else entity 0; -1 when the map has none.
int EntityToEdit(const Map& map, int lastOpened);
