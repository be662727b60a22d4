#include "mapview/map_view_logic.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/log.h"
#include "core/map.h"
#include "tileset/vsp.h"

namespace {

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

MapViewLogic::MapViewLogic(MapViewOwner& owner_, Map& map_, Vsp& vsp_)
    : owner(owner_), map(map_), vsp(vsp_), renderer(map_, vsp_), state(renderer.view) {}

int MapViewLogic::TileWidth() const { return std::max(vsp.tileWidth, 1); }
int MapViewLogic::TileHeight() const { return std::max(vsp.tileHeight, 1); }

int MapViewLogic::MaxScrollX() const {
    return ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(vsp.tileWidth) * map.width));
}

int MapViewLogic::MaxScrollY() const {
    return ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(vsp.tileHeight) * map.height));
}

void MapViewLogic::SetScroll(int x, int y) {
    state.scrollX = std::min(std::max(x, 0), MaxScrollX());
    state.scrollY = std::min(std::max(y, 0), MaxScrollY());
}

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

bool MapViewLogic::SetActiveLayer(int i) {
    state.showObstructions = state.showZones = state.showEntities = false;
    if (i == EDIT_OBSTRUCTIONS) {
        state.showObstructions = true;
    } else if (i == EDIT_ZONES) {
        state.showZones = true;
    } else if (i == EDIT_ENTITIES) {
        state.showEntities = true;
    } else if (i >= 0 && i < map.layerCount) {
        if (state.layerVisible.size() <= static_cast<size_t>(i)) state.layerVisible.resize(static_cast<size_t>(i) + 1, false);
        state.layerVisible[static_cast<size_t>(i)] = true;
    } else {
        Log("SetActiveLayer: layer index out of bounds!!!");
        return false;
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
    } else if (i >= 0 && i < map.layerCount) {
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
    if (leftTile > 0) --leftTile;
    else leftTile = count - 1;
}

void MapViewLogic::OnWheel(int delta, int x, int y) {
    const int notches = delta / WHEEL_NOTCH;
    if (notches > 0) StepForward();
    else if (notches < 0) StepBack();
    OnPointer(x, y, 0);
}

void MapViewLogic::ScreenToTile(int& x, int& y, int layer) const {
    int64_t px = static_cast<int64_t>(state.scrollX) + x;
    int64_t py = static_cast<int64_t>(state.scrollY) + y;
    if (layer >= 0 && layer < map.layerCount) {
        LayerInfo info;
        map.GetLayerInfo(info, layer);
        // As the renderer: a zero divisor (never stored by the setter) is a
        // layer that does not scroll.
        if (info.divX == 0) info.divX = 1, info.multX = 0;
        if (info.divY == 0) info.divY = 1, info.multY = 0;
        px = static_cast<int64_t>(state.scrollX) * info.multX / info.divX + x;
        py = static_cast<int64_t>(state.scrollY) * info.multY / info.divY + y;
    }
    x = ClampToInt(px / TileWidth());
    y = ClampToInt(py / TileHeight());
}

void MapViewLogic::OnPointer(int x, int y, unsigned buttons) {
    // The down flags are set only by the button-down messages.
    if (!(buttons & POINTER_LEFT)) leftDown = false;
    if (!(buttons & POINTER_RIGHT)) rightDown = false;
    if (!(buttons & POINTER_MIDDLE)) middleDown = false;
    owner.UpdateStatus(x, y);
}

void MapViewLogic::PaintAll() {
    if (renderer.painter) renderer.painter->PaintAll();
}
