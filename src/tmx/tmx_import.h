#pragma once
// ImportTmx: an orthogonal, finite TMX map (as Tiled saves it, or as
// ExportTmx wrote it) becomes a map, and the tilesets its layers draw from
// one 32-bit tileset: their tiles in the map's order, then one tile for
// each flipped or rotated tile the layers use, drawn as Tiled draws it. A
// map exported by ExportTmx comes back whole from its custom properties; a
// map made in Tiled brings its tile layers, their visibility and parallax.
// What the map cannot show as Tiled does (opacity, offsets, tints, foreign
// properties) is named in a warning; what it cannot hold at all is
// refused, naming the first element at fault.
#include <string>
#include <vector>

#include "core/map.h"
#include "tileset/vsp.h"
#include "tmx/tmx_files.h"

struct TmxImport {
    Map map;
    Vsp vsp;
    // The tileset name the map stores: the exported one when the TMX
    // carries it, else the name the caller proposed.
    std::string vspName;
    // Whether the tileset came with the description and strands ExportTmx
    // writes.
    bool tilesetRecords = false;
    // Every file read through TmxFiles: external tilesets and the images of
    // the tilesets, as named to the reader.
    std::vector<std::string> inputs;
    // What was skipped or is doubtful, one line each, naming the layer,
    // tileset or map it concerns.
    std::vector<std::string> warnings;
    // The tilesets merged into the one tileset, and the tiles baked for
    // the flipped and rotated tiles the layers use and for tile 0 on the
    // layers that do not draw it (included in the tileset's count).
    int tilesetsMerged = 0;
    int tilesBaked = 0;
    // Why the map was refused, naming the element at fault; empty on success.
    std::string refusal;
};

// Reads `text`, the TMX file `tmxName` (whose folder the files it names are
// relative to), reading what it names through `files`. `vspName` is the
// tileset name the map stores unless the TMX carries one. False, with
// `result.refusal` set and the map and tileset left to be discarded, when
// the file cannot become a map.
bool ImportTmx(const std::string& text, const std::string& tmxName, TmxFiles& files, const std::string& vspName,
               TmxImport& result);

// Whether the tileset `existing` (converted to 32 bits here) holds the
// imported tiles as the sheet shows them and, when the TMX carried them,
// its description and strands.
bool TmxTilesetMatches(Vsp& existing, const TmxImport& imported);
