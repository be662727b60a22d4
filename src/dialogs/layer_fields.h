#pragma once
// The layer properties dialog's logic: one layer's record shown at a time,
// stored through Map::SetLayerInfo before the dialog steps or closes.
//
//   LayerFields f;
//   f.Start(map, view.activeLayer);          // a negative mode opens layer 1
//   show f.info, f.TransparencyButton(), f.Label()
//   on "<" / ">": f.Read(...); f.StepBack() / f.StepForward(); show again
//   on OK (and Esc): f.Read(...); f.Store();
#include <cstdint>

#include "core/map.h"

struct LayerFields {
    // The transparency modes of the four radio buttons, in template order
    // (Opaque, Normal, Additive, Subtractive): mode 2 has no button.
    static constexpr int kTransparencyButtons = 4;
    static constexpr int32_t kTransparencyModes[kTransparencyButtons] = {0, 1, 3, 4};

    Map* map = nullptr;  // the edited map, not owned
    LayerInfo info;      // working copy of the shown layer's record
    int32_t layer = 0;   // the shown layer, 0-based

    // Shows `startLayer` when the map has it, else layer 0.
    void Start(Map& edited, int startLayer);
    // The four parallax numbers as the fields hold them, read as unsigned
    // decimal numbers (no number reads as 0).
    void Read(const char* multX, const char* divX, const char* multY, const char* divY);
    // The radio button (0 to 3) of info's mode, or -1 for a mode without
    // one (the buttons are then left as they are).
    int TransparencyButton() const;
    // Radio button 0 to 3 chosen; other numbers change nothing.
    void ChooseTransparency(int button);
    // Writes info to the shown layer (a 0 divisor becomes 1 with
    // multiplier 0).
    void Store() const;
    // Store, then show the previous / next layer; no wrap at either end.
    void StepBack();
    void StepForward();
    // "Layer 1" for layer 0 (formatted with FormatText).
    const char* Label() const;

private:
    void StepTo(int32_t next);
};
