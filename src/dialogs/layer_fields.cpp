/*
 * Holds a working copy of one layer's record between the dialog and the map. Start comes first,
 * since storing and stepping go through the map pointer it sets. Read and ChooseTransparency
 * change only the copy, which reaches the map through Store or a step.
 */
#include "dialogs/layer_fields.h"

#include "core/dialog_fields.h"
#include "core/format_text.h"

void LayerFields::Start(Map& edited, int startLayer) {
    map = &edited;
    layer = startLayer >= 0 && startLayer < map->LayerCount() ? startLayer : 0;
    info = LayerInfo{};
    map->GetLayerInfo(info, layer);
}

void LayerFields::Read(const char* multX, const char* divX, const char* multY, const char* divY) {
    info.multX = ReadUnsignedField(multX);
    info.divX = ReadUnsignedField(divX);
    info.multY = ReadUnsignedField(multY);
    info.divY = ReadUnsignedField(divY);
}

int LayerFields::TransparencyButton() const {
    for (int i = 0; i < kTransparencyButtons; ++i)
        if (kTransparencyModes[i] == info.transparency) return i;
    return -1;
}

void LayerFields::ChooseTransparency(int button) {
    if (button >= 0 && button < kTransparencyButtons) info.transparency = kTransparencyModes[button];
}

void LayerFields::Store() const { map->SetLayerInfo(info, layer); }

void LayerFields::StepBack() { StepTo(layer > 0 ? layer - 1 : layer); }

void LayerFields::StepForward() { StepTo(layer < map->LayerCount() - 1 ? layer + 1 : layer); }

void LayerFields::StepTo(int32_t next) {
    // Must come before the load below, which overwrites info. At either end next equals layer, so
    // the record is stored and loaded again.
    Store();
    layer = next;
    map->GetLayerInfo(info, layer);
}

const char* LayerFields::Label() const { return FormatText("Layer %i", static_cast<int>(layer + 1)); }
