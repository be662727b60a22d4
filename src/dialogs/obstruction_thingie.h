#pragma once
// The bulk obstruction tool: sets or clears the obstruction of every cell
// whose tile, on one layer or on all layers, lies in (or, with "except",
// outside) a range of tile indices.
//
//   ObstructionThingieFields f{&map};
//   on a layer button: f.layerChoice = 0..5, or kAllLayers (after a warning)
//   on Okay!: f.Read(obstructChecked, exceptChecked, lowText, highText);
//             f.ApplyChoice();
#include <cstdint>

class Map;

struct ObstructionThingieFields {
    static constexpr int32_t kAllLayers = 1337;
    // No layer button chosen yet: Okay! changes nothing.
    static constexpr int32_t kNoLayer = -1;
    static constexpr const char* kAllLayersWarning = "This can seriously mess up your map!\r\nBe careful!";
    static constexpr const char* kAllLayersCaption = "Watch it, dude";

    Map* map = nullptr;             // the edited map, not owned
    uint8_t obstruct = 0;           // 1 obstruct, 0 unobstruct
    uint8_t between = 1;            // 1 tiles in the range, 0 tiles outside it
    int32_t low = 0;                // the range, both ends included
    int32_t high = 0;
    int32_t layerChoice = kNoLayer; // 0..5, kAllLayers or kNoLayer

    // The choices as the dialog holds them on Okay!: obstruct only when
    // "Obstruct" is chosen (neither clears); "except" only when chosen
    // (neither is "between"); the ends as unsigned decimal numbers (no
    // number reads as 0). layerChoice is not touched.
    void Read(bool obstructChecked, bool exceptChecked, const char* lowText, const char* highText);
    // Apply with the fields; returns the number of cells changed.
    int ApplyChoice() const;

    // The bulk operation. For layerChoice 0..LayerCount()-1: every cell whose
    // tile on that layer lies in low..high (as signed 32-bit numbers; empty
    // when low > high), or with between 0 outside it, gets obstruction
    // `obstruct` (1 sets, anything else clears). For kAllLayers: a cell
    // changes when any layer shows a tile in the range, or with between 0
    // when no layer does. Any other layerChoice changes nothing. Cells that
    // do not match keep their state. Returns the number of cells whose
    // obstruction changed.
    static int Apply(Map& map, uint8_t obstruct, uint8_t between, int32_t low, int32_t high, int32_t layerChoice);
};
