/*
 * Turns pointer, wheel and scroll input into edits of a map, and queues the screen blocks those
 * edits touch. A button press only sets flags; the pointer event that follows does the work, going
 * to a brush stroke, a fill, a dragged rectangle, a selection or the entity dialog according to
 * the active mode and the modifier keys. Cells are found through the edited layer's parallax,
 * changed directly or through the undo history, and turned back into blocks by the same parallax.
 * Queued blocks are sorted, stripped of repeats and painted together when the event ends. A stroke
 * stays open as one undo step until both drawing buttons are up.
 */
#include "mapview/map_view_logic.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cstdint>

#include "core/format_text.h"
#include "core/log.h"
#include "core/map.h"
#include "tileset/vsp.h"

namespace {

// Saturates instead of wrapping: positions are worked out in 64 bits because a parallax multiplier
// can carry them past the int range, and a wrapped value could land on a real cell.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// `state` refers to the renderer's own view, so a change made through it is what the next block is
// drawn with; there is no second copy to keep in step.
MapViewLogic::MapViewLogic(MapViewOwner& owner_, Map& map_, Vsp& vsp_)
    : owner(owner_), map(map_), vsp(vsp_), renderer(map_, vsp_), state(renderer.view) {}

// At least 1, because ScreenToTile divides by it. The map's pixel size uses the raw tile width
// instead.
int MapViewLogic::TileWidth() const { return std::max(vsp.tileWidth, 1); }
int MapViewLogic::TileHeight() const { return std::max(vsp.tileHeight, 1); }

// The product is taken in 64 bits and then saturated. A zero or negative tile width or map width
// gives 0, and so no scroll range.
int MapViewLogic::MapPixelWidth() const {
    return ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(vsp.tileWidth) * map.width));
}

int MapViewLogic::MapPixelHeight() const {
    return ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(vsp.tileHeight) * map.height));
}

// A map narrower than the client area gives 0, which pins it to the left edge. A map 640 pixels
// wide in a client 200 wide can scroll to 440.
int MapViewLogic::MaxScrollX() const { return std::max(MapPixelWidth() - std::max(clientWidth, 0), 0); }

int MapViewLogic::MaxScrollY() const { return std::max(MapPixelHeight() - std::max(clientHeight, 0), 0); }

// Stores the position only; nothing is repainted here.
void MapViewLogic::SetScroll(int x, int y) {
    state.scrollX = std::min(std::max(x, 0), MaxScrollX());
    state.scrollY = std::min(std::max(y, 0), MaxScrollY());
}

// The position a scroll request asks for, not yet limited to the map: LineBack at position 0 gives
// -1. SetScroll does the limiting.
int MapViewLogic::ScrollTarget(ScrollRequest request, bool horizontal, int thumb) const {
    const int64_t now = horizontal ? state.scrollX : state.scrollY;
    const int64_t page = horizontal ? clientWidth : clientHeight;
    int64_t to = now;
    switch (request) {
    case ScrollRequest::LineBack: to = now - 1; break;
    case ScrollRequest::LineForward: to = now + 1; break;
    case ScrollRequest::PageBack: to = now - page; break;
    case ScrollRequest::PageForward: to = now + page; break;
    case ScrollRequest::Thumb: to = thumb; break;
    case ScrollRequest::Start: to = 0; break;
    case ScrollRequest::End: to = horizontal ? MaxScrollX() : MaxScrollY(); break;
    }
    return ClampToInt(to);
}

// Overlay modes are negative and so pass this test untouched; only a tile layer that the map does
// not have falls back to layer 0.
void MapViewLogic::KeepActiveLayerInMap() {
    if (activeLayer >= map.LayerCount()) SetActiveLayer(0);
}

// Stores the new zoom but not the new scroll position: that is handed back in scrollX and scrollY
// for the caller to apply, limited to 0 and up but not to the map's far edge. When the zoom stays
// the same both are left as they were.
bool MapViewLogic::SetZoom(int zoom, int width, int height, int& scrollX, int& scrollY) {
    zoom = std::clamp(zoom, 1, MapViewState::kMaxZoom);
    const int old = std::clamp(state.zoom, 1, MapViewState::kMaxZoom);
    // Compared with the stored zoom and not with `old`, so a stored value outside the range is
    // still replaced by a valid one.
    if (zoom == state.zoom) return false;
    // The centre in map pixels, before and after.
    auto keep = [&](int scroll, int size) {
        // Half the client size is in screen pixels, so each zoom divides it into map pixels. From
        // zoom 1 to 2 at scroll 100 with a size of 640, the centre is 100 + 320 = 420 and the new
        // scroll is 420 - 160 = 260.
        const int64_t centre = int64_t{scroll} + size / 2 / old;
        return static_cast<int>(std::clamp<int64_t>(centre - size / 2 / zoom, 0, INT_MAX));
    };
    scrollX = keep(state.scrollX, width);
    scrollY = keep(state.scrollY, height);
    state.zoom = zoom;
    return true;
}

// Choosing what to edit also makes it visible, and at most one overlay stays on afterwards.
// FlipLayer, in contrast, changes visibility and leaves the edited layer alone.
bool MapViewLogic::SetActiveLayer(int i) {
    state.showObstructions = state.showZones = state.showEntities = false;
    if (i == EDIT_OBSTRUCTIONS) {
        state.showObstructions = true;
    } else if (i == EDIT_ZONES) {
        state.showZones = true;
    } else if (i == EDIT_ENTITIES) {
        state.showEntities = true;
    } else if (i >= 0 && i < map.LayerCount()) {
        // The visibility list may be shorter than the layer count; it grows on demand, with the
        // layers in between hidden.
        if (state.layerVisible.size() <= static_cast<size_t>(i)) state.layerVisible.resize(static_cast<size_t>(i) + 1, false);
        state.layerVisible[static_cast<size_t>(i)] = true;
    } else {
        Log("SetActiveLayer: layer index out of bounds!!!");
        return false;
    }
    // A rectangle being dragged belongs to the mode it was started in.
    if (i != activeLayer) {
        // Dropped without EndSelection, so nothing reaches the clipboard. Choosing the mode that
        // is already active leaves a drag in progress alone.
        state.selection = SELECTION_NONE;
        CancelRectangle();
    }
    activeLayer = i;
    owner.UpdateToolbar();
    PaintAll();
    return true;
}

bool MapViewLogic::FlipLayer(int i) {
    if (i == EDIT_OBSTRUCTIONS) {
        state.showObstructions = !state.showObstructions;
    } else if (i == EDIT_ZONES) {
        state.showZones = !state.showZones;
    } else if (i == EDIT_ENTITIES) {
        state.showEntities = !state.showEntities;
    } else if (i >= 0 && i < map.LayerCount()) {
        if (state.layerVisible.size() <= static_cast<size_t>(i)) state.layerVisible.resize(static_cast<size_t>(i) + 1, false);
        state.layerVisible[static_cast<size_t>(i)] = !state.layerVisible[static_cast<size_t>(i)];
    } else {
        Log("FlipLayer: layer index out of bounds!!!");
        return false;
    }
    owner.UpdateToolbar();
    PaintAll();
    return true;
}

void MapViewLogic::StepForward() {
    if (activeLayer == EDIT_ZONES) {
        // One past the last record, so a new zone can be painted.
        if (currentZone <= map.ZoneCount()) ++currentZone;
        return;
    }
    // The modulo needs a count above 0. With 10 tiles, tile 9 steps to 0 and a stray -5 becomes
    // -4, then 6. The 64-bit sum keeps the largest int from overflowing.
    const int64_t count = vsp.TileCount();
    if (count <= 0) {
        leftTile = 0;
        return;
    }
    // A tile set from outside may be negative: wrap into 0..count-1.
    leftTile = static_cast<int>(((static_cast<int64_t>(leftTile) + 1) % count + count) % count);
}

void MapViewLogic::StepBack() {
    if (activeLayer == EDIT_ZONES) {
        if (currentZone > 0) --currentZone;
        return;
    }
    const int count = vsp.TileCount();
    if (count <= 0) {
        leftTile = 0;
        return;
    }
    // A tile number of 0 or below wraps to the last tile.
    if (leftTile > 0) --leftTile;
    else leftTile = count - 1;
}

// Takes at most one step per event, however many notches it reports, and none for less than a
// notch since the division truncates. Passing no buttons to OnPointer clears the down flags, so
// turning the wheel also ends a stroke or rectangle in progress.
void MapViewLogic::OnWheel(int delta, int x, int y) {
    const int notches = delta / WHEEL_NOTCH;
    if (notches > 0) StepForward();
    else if (notches < 0) StepBack();
    OnPointer(x, y, 0);
}

// Replaces a view position with the cell under it on the grid of `layer`, or on the map's own grid
// for an index that is not a layer. The result may lie outside the map; SetCell and the fill tools
// turn such cells away.
void MapViewLogic::ScreenToTile(int& x, int& y, int layer) const {
    int64_t px = static_cast<int64_t>(state.scrollX) + x;
    int64_t py = static_cast<int64_t>(state.scrollY) + y;
    if (layer >= 0 && layer < map.LayerCount()) {
        LayerInfo info;
        map.GetLayerInfo(info, layer);
        // As the renderer: a zero divisor (never stored by the setter) is a
        // layer that does not scroll.
        if (info.divX == 0) info.divX = 1, info.multX = 0;
        if (info.divY == 0) info.divY = 1, info.multY = 0;
        // Multiplying before dividing keeps fractions of the parallax. At scroll 100 with parallax
        // 1/2, x = 30 is pixel 80, which is cell 5 for 16-pixel tiles; on the map's own grid it
        // would be pixel 130 and cell 8. This has to agree with LayerScroll, or edits land beside
        // the tile that is shown.
        px = static_cast<int64_t>(state.scrollX) * info.multX / info.divX + x;
        py = static_cast<int64_t>(state.scrollY) * info.multY / info.divY + y;
    }
    x = ClampToInt(px / TileWidth());
    y = ClampToInt(py / TileHeight());
}

// Only notes the press; OnPointer acts on it. Clearing the trail keeps a new stroke from being
// joined by a line to where the last one ended, and a fresh press makes UsesTool decide again.
void MapViewLogic::OnButton(unsigned button, bool down) {
    if (button == POINTER_LEFT) {
        leftDown = down;
        if (down) leftTrail.valid = false;
        if (down) leftPress = Press{true, false, false};
    } else if (button == POINTER_RIGHT) {
        rightDown = down;
        if (down) rightTrail.valid = false;
        if (down) rightPress = Press{true, false, false};
    } else if (button == POINTER_MIDDLE) {
        middleDown = down;
    }
}

// The order matters: flags first, then the held or released handlers, then the rectangle, then the
// stroke, and painting last. A button missing from `buttons` counts as released even if no release
// was reported, while a button in the mask that OnButton never saw does nothing.
void MapViewLogic::OnPointer(int x, int y, unsigned buttons) {
    // The down flags are set only by the button-down messages.
    if (!(buttons & POINTER_LEFT)) leftDown = false;
    if (!(buttons & POINTER_RIGHT)) rightDown = false;
    if (!(buttons & POINTER_MIDDLE)) middleDown = false;
    owner.UpdateStatus(x, y);
    if (leftDown) LeftHeld(x, y, buttons);
    else LeftReleased();
    if (rightDown) RightHeld(x, y, buttons);
    else RightReleased();
    // A cancelled rectangle keeps its button but is no longer active, so its release changes no
    // cells and just frees the slot for the next one.
    if (rectangle.button != 0 && !(rectangle.button == POINTER_LEFT ? leftDown : rightDown)) {
        if (rectangle.active) FinishRectangle(x, y);
        rectangle = DraggedRectangle{};
    }
    // Both buttons must be up, so strokes that overlap in time form one undo step. This comes
    // after FinishRectangle, whose fill therefore joins a stroke that is still open.
    if (strokeOpen && !leftDown && !rightDown) EndStroke();
    if (!leftDown && !rightDown) strokeHalted = false;
    PaintRefresh();
}

// Runs for every pointer event while the button is held, so each branch must tolerate being
// repeated on the same cell.
void MapViewLogic::LeftHeld(int x, int y, unsigned buttons) {
    if (UsesTool(leftPress, buttons)) {
        const uint32_t value = activeLayer == EDIT_OBSTRUCTIONS ? 1u
                               : activeLayer == EDIT_ZONES      ? static_cast<uint32_t>(currentZone)
                                                                : static_cast<uint32_t>(leftTile);
        ToolHeld(leftPress, POINTER_LEFT, x, y, value);
        return;
    }
    if (activeLayer == EDIT_ENTITIES) {
        leftTrail.valid = false;
        EntityTool(x, y);
        return;
    }
    const bool tiles = activeLayer >= 0;
    int tx = x, ty = y;
    ScreenToTile(tx, ty, tiles ? activeLayer : -1);
    if (activeLayer == EDIT_OBSTRUCTIONS) {
        Stroke(leftTrail, tx, ty, EDIT_OBSTRUCTIONS, 1, false);
    } else if (activeLayer == EDIT_ZONES) {
        Stroke(leftTrail, tx, ty, EDIT_ZONES, static_cast<uint32_t>(currentZone), false);
    } else if (!tiles) {
        return;
    } else if (state.selection != SELECTION_NONE || (buttons & (POINTER_SHIFT | POINTER_CONTROL))) {
        // Breaking the trail keeps later painting from drawing a line back to a cell painted
        // before the selection. A selection that has begun goes on even if the modifier key is let
        // go, because the test above looks at the selection as well as the keys.
        leftTrail.valid = false;
        if (state.selection == SELECTION_LAYER) DragSelection(tx, ty);
        else if (state.selection == SELECTION_ALL_LAYERS) return;  // the right button drags this one
        else if (buttons & POINTER_SHIFT) leftTile = static_cast<int>(map.GetTile(tx, ty, activeLayer));
        else StartSelection(SELECTION_LAYER, tx, ty);
    } else {
        Stroke(leftTrail, tx, ty, activeLayer, static_cast<uint32_t>(leftTile), false);
    }
}

// Called for every pointer event with the button up, not just at the release, so it must do
// nothing the second time. The selection test also leaves the right button's selection alone.
void MapViewLogic::LeftReleased() {
    leftTrail.valid = false;
    if (activeLayer >= 0 && state.selection == SELECTION_LAYER) EndSelection();
}

void MapViewLogic::RightHeld(int x, int y, unsigned buttons) {
    // The right brush pastes on a tile layer; a region or rectangle of the
    // clipboard's pattern is not what a designer clearing an area wants, so
    // Fill and Rectangle set tile 0 there, as they set obstruction 0 and
    // zone 0 elsewhere.
    if (UsesTool(rightPress, buttons)) {
        ToolHeld(rightPress, POINTER_RIGHT, x, y, 0);
        return;
    }
    if (activeLayer == EDIT_ENTITIES) return;
    const bool tiles = activeLayer >= 0;
    int tx = x, ty = y;
    ScreenToTile(tx, ty, tiles ? activeLayer : -1);
    if (activeLayer == EDIT_OBSTRUCTIONS) {
        Stroke(rightTrail, tx, ty, EDIT_OBSTRUCTIONS, 0, false);
    } else if (activeLayer == EDIT_ZONES) {
        Stroke(rightTrail, tx, ty, EDIT_ZONES, 0, false);
    } else if (!tiles) {
        return;
    } else if (state.selection != SELECTION_NONE || (buttons & POINTER_CONTROL)) {
        // Shift means nothing to the right button.
        rightTrail.valid = false;
        if (state.selection == SELECTION_ALL_LAYERS) DragSelection(tx, ty);
        else if (state.selection == SELECTION_NONE) StartSelection(SELECTION_ALL_LAYERS, tx, ty);
    } else {
        // The value is ignored when pasting; the tiles come from the clipboard.
        Stroke(rightTrail, tx, ty, activeLayer, 0, true);
    }
}

void MapViewLogic::RightReleased() {
    rightTrail.valid = false;
    if (activeLayer >= 0 && state.selection == SELECTION_ALL_LAYERS) EndSelection();
}

void MapViewLogic::EntityTool(int x, int y) {
    // Entities sit on map pixels, whatever the layers' parallax.
    const int px = ClampToInt(static_cast<int64_t>(x) + state.scrollX);
    const int py = ClampToInt(static_cast<int64_t>(y) + state.scrollY);
    int e = map.EntityAt(px, py);
    // One question or dialog per press, however long the button is held.
    leftDown = false;
    if (e == -1) {
        // Asking would be pointless: the map cannot take another one.
        if (map.EntityCount() >= Map::kMaxEntities) {
            owner.Tell(FormatText("This map holds %d entities, the most a map can hold. Delete one before placing "
                                  "another.",
                                  Map::kMaxEntities));
            return;
        }
        if (!owner.AskNewEntity()) return;
        e = AddEntity(px, py);
        // AddEntity has a negative result for a refused entity, which must not become lastEntity.
        if (e < 0) return;  // refused all the same: there is no entity to open
    }
    lastEntity = e;
    owner.EditEntity(e);
    // The dialog may have moved, changed or deleted any entity.
    PaintAll();
}

// Settled at the first event of a press and then kept, so pressing or releasing Shift or Control
// halfway does not switch between tool and brush. On a tile layer an open selection also rules the
// tool out.
bool MapViewLogic::UsesTool(Press& press, unsigned buttons) {
    if (press.fresh) {
        press.fresh = false;
        press.useTool = tool != MapTool::Brush && activeLayer != EDIT_ENTITIES &&
                        (activeLayer < 0 || state.selection == SELECTION_NONE) &&
                        !(buttons & (POINTER_SHIFT | POINTER_CONTROL));
    }
    return press.useTool;
}

// Called for each event of the press. `value` serves the fill only: the rectangle works out its
// own value when it is finished.
void MapViewLogic::ToolHeld(Press& press, unsigned button, int x, int y, uint32_t value) {
    const int mode = activeLayer;
    int tx = x, ty = y;
    ScreenToTile(tx, ty, mode >= 0 ? mode : -1);
    if (tool == MapTool::Fill) {
        // A fill is a click: the rest of the drag does nothing.
        if (press.done || strokeHalted) return;
        // Set before filling, so a click that changes nothing is used up too and dragging on does
        // not fill elsewhere.
        press.done = true;
        // One record, so one undo step of its own (or part of a stroke the
        // other button holds open).
        const ToolChange change = FillRegion(map, mode, tx, ty, value, history);
        if (change.cells == 0) return;
        RefreshChange(mode, change);
        owner.MapEdited();
        return;
    }
    if (!rectangle.active) {
        // The first event of the press starts the rectangle; a press of the
        // other button meanwhile, or the rest of a drag after Esc, does
        // nothing.
        if (press.done || strokeHalted || rectangle.button != 0) return;
        press.done = true;
        // Both corners start at the pressed cell, so a click without a drag sets one cell.
        rectangle = DraggedRectangle{true, button, mode, tx, ty, tx, ty};
        RefreshRectangle();
        return;
    }
    if (rectangle.button != button || (rectangle.bx == tx && rectangle.by == ty)) return;
    // RefreshRectangle reads the current corners: the first call queues the old outline to be
    // erased, the second queues the new one.
    RefreshRectangle();
    rectangle.bx = tx;
    rectangle.by = ty;
    RefreshRectangle();
}

// The far corner is the cell at the release, which may differ from the last one dragged to.
void MapViewLogic::FinishRectangle(int x, int y) {
    int tx = x, ty = y;
    ScreenToTile(tx, ty, rectangle.mode >= 0 ? rectangle.mode : -1);
    // Must come before `active` is cleared, since RectangleCells reports nothing for an inactive
    // rectangle and the outline would stay on screen.
    RefreshRectangle();
    const DraggedRectangle r = rectangle;
    rectangle.active = false;
    // As the brushes set a cell; the right button sets tile 0 (see RightHeld).
    const bool left = r.button == POINTER_LEFT;
    // Read at the release, so a tile or zone number changed during the drag is the one that is
    // set.
    const uint32_t value = !left                          ? 0u
                           : r.mode == EDIT_OBSTRUCTIONS ? 1u
                           : r.mode == EDIT_ZONES        ? static_cast<uint32_t>(currentZone)
                                                         : static_cast<uint32_t>(leftTile);
    const ToolChange change = FillRectangle(map, r.mode, r.ax, r.ay, tx, ty, value, history);
    if (change.cells == 0) return;
    RefreshChange(r.mode, change);
    owner.MapEdited();
}

void MapViewLogic::CancelRectangle() {
    if (!rectangle.active) return;
    RefreshRectangle();
    // The button stays taken until released: the drag goes on doing nothing.
    rectangle.active = false;
    PaintRefresh();
}

// Orders the corners, clips them to the map and makes the far edges exclusive; false when nothing
// is left. Corners 5 and 2 give [2, 6), or [2, 4) on a map 4 cells wide. The + 1 is done in 64
// bits because a saturated cell can be the largest int.
bool MapViewLogic::RectangleCells(int& layer, int& x0, int& y0, int& x1, int& y1) const {
    if (!rectangle.active) return false;
    layer = rectangle.mode;
    x0 = std::max(std::min(rectangle.ax, rectangle.bx), 0);
    y0 = std::max(std::min(rectangle.ay, rectangle.by), 0);
    x1 = static_cast<int>(std::min<int64_t>(int64_t{std::max(rectangle.ax, rectangle.bx)} + 1, map.width));
    y1 = static_cast<int>(std::min<int64_t>(int64_t{std::max(rectangle.ay, rectangle.by)} + 1, map.height));
    return x0 < x1 && y0 < y1;
}

void MapViewLogic::DrawRectangleOutline(const BlockRect& rect) {
    BlockPainter* painter = renderer.painter;
    int layer = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!painter || !RectangleCells(layer, x0, y0, x1, y1)) return;
    // The cells' place in client pixels, as RefreshCells finds it.
    const int64_t tw = TileWidth(), th = TileHeight();
    int64_t ox = 0, oy = 0;
    renderer.LayerScroll(layer, ox, oy);
    const int64_t zoom = std::clamp(state.zoom, 1, MapViewState::kMaxZoom);
    // Edges relative to this block, in screen pixels. Cells 2 to 6 of 16 pixels at zoom 2,
    // unscrolled, span 64 to 192; in the block starting at 128 that is -64 to 64, so only the
    // right side shows there.
    const int64_t left = (x0 * tw - ox) * zoom - rect.left, right = (x1 * tw - ox) * zoom - rect.left;
    const int64_t top = (y0 * th - oy) * zoom - rect.top, bottom = (y1 * th - oy) * zoom - rect.top;
    constexpr int64_t kSize = BlockPainter::kBlockSize;
    uint32_t* pixels = painter->Pixels();
    auto put = [&](int64_t x, int64_t y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) pixels[y * kSize + x] = colour;
    };
    const uint32_t colours[2] = {MapRenderer::kWhite, MapRenderer::kBlack};
    for (int64_t k = 0; k < 2; ++k) {
        // A white ring with a black one inside it, so one of them stands out on any tile. If the
        // rectangle is too thin for the inner ring, the loop stops.
        const int64_t l = left + k, r = right - 1 - k, t = top + k, b = bottom - 1 - k;
        if (l > r || t > b) break;
        // The loop bounds are cut to the block, so a huge rectangle costs no more than the block's
        // width; `put` then drops a side that lies outside it.
        for (int64_t x = std::max<int64_t>(l, 0); x <= std::min(r, kSize - 1); ++x) {
            put(x, t, colours[k]);
            put(x, b, colours[k]);
        }
        for (int64_t y = std::max<int64_t>(t, 0); y <= std::min(b, kSize - 1); ++y) {
            put(l, y, colours[k]);
            put(r, y, colours[k]);
        }
    }
}

void MapViewLogic::RenderCallback(void* logic, const BlockRect& rect) {
    auto* self = static_cast<MapViewLogic*>(logic);
    // The outline goes over the finished block; in the other order the layers would cover it.
    self->renderer.RenderBlock(rect);
    self->DrawRectangleOutline(rect);
}

// Queues the four edge strips and not the inside, which the outline does not touch. Blocks shared
// by two strips are queued twice, and PaintRefresh removes the repeats.
void MapViewLogic::RefreshRectangle() {
    int layer = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!RectangleCells(layer, x0, y0, x1, y1)) return;
    // The outline runs along the edge cells.
    RefreshCells(layer, x0, y0, x1, y0 + 1);
    RefreshCells(layer, x0, y1 - 1, x1, y1);
    RefreshCells(layer, x0, y0, x0 + 1, y1);
    RefreshCells(layer, x1 - 1, y0, x1, y1);
}

void MapViewLogic::RefreshChange(int mode, const ToolChange& change) {
    if (change.cells > 0) RefreshCells(mode, change.x0, change.y0, change.x1, change.y1);
}

// Changes the cells from the last event's cell to this one, so a fast drag leaves no gaps. The
// trail remembers its mode: after a mode change the next event starts afresh at its own cell.
void MapViewLogic::Stroke(Trail& trail, int tx, int ty, int mode, uint32_t value, bool paste) {
    if (strokeHalted) {
        trail.valid = false;
        return;
    }
    // The line of cells from the trail's cell to this one (Bresenham), in 64
    // bits: parallax can put cells anywhere in the 32-bit range. A jump too
    // long to be a drag (a huge multiplier) changes only the end cell.
    constexpr int64_t kLongestLine = int64_t{1} << 16;
    int64_t x = tx, y = ty;
    const int64_t dx = static_cast<int64_t>(tx) - trail.x, dy = static_cast<int64_t>(ty) - trail.y;
    const bool line = trail.valid && trail.mode == mode && std::max(std::abs(dx), std::abs(dy)) <= kLongestLine;
    if (line) {
        // The trail's cell was changed by the last event.
        x = trail.x;
        y = trail.y;
    }
    // Without a line both distances are 0 and x, y is already the target, so the loop handles one
    // cell and stops.
    const int64_t ax = line ? std::abs(dx) : 0, ay = line ? std::abs(dy) : 0;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t err = ax - ay;
    for (bool first = true;; first = false) {
        // The line's first cell was done by the previous event. If the pointer has not left its
        // cell, that cell is handled again, and SetCell refuses it when the value is already
        // there.
        if (!(first && line && (ax || ay))) {
            if (!strokeOpen) BeginStroke();
            if (paste) Paste(static_cast<int>(x), static_cast<int>(y));
            else if (SetCell(mode, static_cast<int>(x), static_cast<int>(y), value)) RefreshCells(mode, x, y, x + 1, y + 1);
        }
        if (x == tx && y == ty) break;
        const int64_t e2 = 2 * err;
        // Both tests use the same e2, so one step may move diagonally. From (0, 0) to (3, 1), err
        // starts at 2 and the cells visited are (1, 0), (2, 1) and (3, 1).
        if (e2 > -ay) err -= ay, x += sx;
        if (e2 < ax) err += ax, y += sy;
    }
    trail = Trail{true, mode, tx, ty};
}

void MapViewLogic::StartSelection(int kind, int tx, int ty) {
    state.selection = kind;
    // The anchor is kept apart from the rectangle because DragSelection reorders the rectangle's
    // corners.
    anchorX = tx;
    anchorY = ty;
    // Empty until the pointer moves: a press and release without a move
    // copies nothing.
    state.x0 = state.x1 = tx;
    state.y0 = state.y1 = ty;
}

void MapViewLogic::DragSelection(int tx, int ty) {
    // The outline is queued before and after the change, to erase the old one and draw the new.
    // Dragging from cell 5 to cell 3 gives x0 = 3 and x1 = 6.
    RefreshOutline();
    // The rectangle always holds both the cell where the drag started and
    // the cell under the pointer, whichever way the drag goes.
    state.x0 = std::min(anchorX, tx);
    state.y0 = std::min(anchorY, ty);
    state.x1 = ClampToInt(static_cast<int64_t>(std::max(anchorX, tx)) + 1);
    state.y1 = ClampToInt(static_cast<int64_t>(std::max(anchorY, ty)) + 1);
    RefreshOutline();
}

void MapViewLogic::EndSelection() {
    if (state.selection == SELECTION_LAYER) clipboard.CopyLayer(map, state.x0, state.y0, state.x1, state.y1, activeLayer);
    else clipboard.CopyAllLayers(map, state.x0, state.y0, state.x1, state.y1);
    // Queued while the selection is still set, as RefreshOutline does nothing without one. The
    // painting happens later, when the selection is gone, and so the outline disappears.
    RefreshOutline();
    state.selection = SELECTION_NONE;
}

// Opened just before a stroke's first cell; the cell changes up to EndStroke then undo together.
void MapViewLogic::BeginStroke() {
    strokeOpen = true;
    if (history) history->BeginStep();
}

void MapViewLogic::HaltStroke() {
    // The open undo step is closed first, so it cannot swallow later changes.
    if (strokeOpen) EndStroke();
    // The map the rectangle was started on is gone.
    CancelRectangle();
    // Buttons still held stay without effect until OnPointer sees both released.
    strokeHalted = leftDown || rightDown;
    leftTrail.valid = rightTrail.valid = false;
}

void MapViewLogic::EndStroke() {
    strokeOpen = false;
    if (history) history->EndStep();
    owner.MapEdited();
}

// True only if the cell changed, which callers use to decide what to repaint. The history, when
// there is one, makes the change itself, so just one of the two calls is made.
bool MapViewLogic::SetCell(int mode, int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return false;
    if (mode == EDIT_OBSTRUCTIONS) {
        // Compares blocked against free and not the bytes, so a cell holding another non-zero
        // value counts as already obstructed and is left alone.
        if (map.IsObstructed(x, y) == (value == 1)) return false;
        if (history) history->SetObstruction(map, x, y, static_cast<uint8_t>(value));
        else map.SetObstruction(x, y, static_cast<uint8_t>(value));
    } else if (mode == EDIT_ZONES) {
        if (map.GetZone(x, y) == value) return false;
        if (history) history->SetZone(map, x, y, value);
        else map.SetZone(x, y, value);
    } else {
        if (!map.GetLayer(mode) || map.GetTile(x, y, mode) == value) return false;
        if (history) history->SetTile(map, x, y, mode, value);
        else map.SetTile(x, y, mode, value);
    }
    return true;
}

void MapViewLogic::Paste(int x, int y) {
    // Which layers changed: each is shown with its own parallax.
    std::vector<bool> changed(static_cast<size_t>(std::max(map.LayerCount(), 0)), false);
    clipboard.ForEachPastedCell(map, x, y, activeLayer, [&](int layer, int cx, int cy, uint32_t tile) {
        if (SetCell(layer, cx, cy, tile)) changed[static_cast<size_t>(layer)] = true;
    });
    // The whole pasted area is refreshed for each layer that changed, since parallax can put the
    // same cells at different places on screen.
    const int64_t x1 = int64_t{x} + clipboard.width, y1 = int64_t{y} + clipboard.height;
    for (size_t layer = 0; layer < changed.size(); ++layer)
        if (changed[layer]) RefreshCells(static_cast<int>(layer), x, y, x1, y1);
}

int MapViewLogic::AddEntity(int px, int py) {
    const int e = history ? history->AddEntity(map, px, py) : map.AddEntity(px, py);
    owner.MapEdited();
    return e;
}

// Takes a half-open box of cells to unzoomed view pixels; RefreshView applies the zoom. With
// 16-pixel tiles and a layer scroll of 50, cell 5 covers pixels 30 to 46.
void MapViewLogic::RefreshCells(int layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t tw = TileWidth(), th = TileHeight();
    int64_t ox = 0, oy = 0;
    renderer.LayerScroll(layer, ox, oy);
    RefreshView(x0 * tw - ox, y0 * th - oy, x1 * tw - ox, y1 * th - oy);
}

void MapViewLogic::RefreshOutline() {
    if (state.selection == SELECTION_NONE) return;
    // The renderer's outline: one pixel around the rectangle's edges on the
    // map's own grid. Only the blocks its four sides cross.
    const int64_t tw = TileWidth(), th = TileHeight();
    const int64_t l = static_cast<int64_t>(std::min(state.x0, state.x1)) * tw - state.scrollX;
    const int64_t r = static_cast<int64_t>(std::max(state.x0, state.x1)) * tw - state.scrollX;
    const int64_t t = static_cast<int64_t>(std::min(state.y0, state.y1)) * th - state.scrollY;
    const int64_t b = static_cast<int64_t>(std::max(state.y0, state.y1)) * th - state.scrollY;
    // Top, bottom, left and right strips, each three pixels thick around its edge.
    RefreshView(l - 1, t - 1, r + 2, t + 2);
    RefreshView(l - 1, b - 1, r + 2, b + 2);
    RefreshView(l - 1, t - 1, l + 2, b + 2);
    RefreshView(r - 1, t - 1, r + 2, b + 2);
}

void MapViewLogic::RefreshView(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    BlockPainter* painter = renderer.painter;
    if (!painter || !painter->sink) return;
    int width = 0, height = 0;
    painter->sink->GetClientSize(width, height);
    // The view pixels [x0, x1) x [y0, y1) on the screen, cut to the client area.
    const int64_t zoom = std::clamp(state.zoom, 1, MapViewState::kMaxZoom);
    // Zooming first makes these screen pixels, which the client size and the blocks are measured
    // in. Pixels 100 to 140 at zoom 2 become 200 to 280 and touch blocks 1 and 2.
    x0 *= zoom, y0 *= zoom, x1 *= zoom, y1 *= zoom;
    // Clipping comes before the division: it bounds the number of blocks queued and keeps negative
    // positions, which would round towards 0, out of block 0.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, width);
    y1 = std::min<int64_t>(y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    constexpr int kSize = BlockPainter::kBlockSize;
    for (int64_t by = y0 / kSize; by <= (y1 - 1) / kSize; ++by)
        for (int64_t bx = x0 / kSize; bx <= (x1 - 1) / kSize; ++bx)
            refresh.push_back({static_cast<int>(bx), static_cast<int>(by)});
}

void MapViewLogic::PaintRefresh() {
    if (refresh.empty()) return;
    std::vector<BlockPainter::BlockPos> list;
    // Emptied before painting, so blocks queued meanwhile wait for the next call. Without a
    // painter the list is simply dropped.
    list.swap(refresh);
    // std::unique removes only neighbouring repeats, so equal blocks must first be sorted next to
    // each other.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.by != b.by ? a.by < b.by : a.bx < b.bx; });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // One paint pass: the blocks show one state of the map.
    if (renderer.painter) {
        renderer.painter->dirty.insert(renderer.painter->dirty.end(), list.begin(), list.end());
        renderer.painter->PaintDirty();
    }
}

// Falls back to entity 0 when the last opened index is negative or past the end, as it can be
// after deletions; -1 means that the map has no entities.
int EntityToEdit(const Map& map, int lastOpened) {
    if (map.EntityCount() <= 0) return -1;
    return lastOpened >= 0 && lastOpened < map.EntityCount() ? lastOpened : 0;
}

void MapViewLogic::PaintAll() {
    if (renderer.painter) renderer.painter->PaintAll();
}
