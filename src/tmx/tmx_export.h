#pragma once
// ExportTmx: a map as an orthogonal TMX map for Tiled 1.8 and later, with
// its tileset as an external .tsx over a PNG tile sheet and a generated
// tileset of numbered markers for the obstruction and zone grids.
// Everything the map file stores goes into the TMX (the fields TMX has no
// place for as custom properties), so ImportTmx gives the same map back.
#include <cstdint>
#include <string>
#include <vector>

#include "core/map.h"
#include "tileset/vsp.h"

// The document a refused export is about.
enum class TmxExportFault { None, Map, Tileset, Tmx, Sheet, Markers };

// The four files of an export, all beside the TMX, in memory.
struct TmxExport {
    std::string tmx, tsx;               // the TMX and the external tileset, UTF-8 XML
    std::vector<uint8_t> sheet;         // the tile sheet, 32 tiles per row (PNG)
    std::vector<uint8_t> markers;       // the marker tiles (PNG)
    std::string tsxName, sheetName, markerName;  // as the TMX and TSX name them
    TmxExportFault fault = TmxExportFault::None;
    std::string refusal;  // why nothing can be written; empty on success
};

// Exports `m` drawn with `vsp` (left as it is) under the file names
// STEM.tsx, STEM.png and STEM-markers.png. False, with `result.fault` and
// `result.refusal` set, when the map or tileset cannot be carried.
bool ExportTmx(const Map& m, const Vsp& vsp, const std::string& stem, TmxExport& result);
