#pragma once
// Opening and saving a map together with its tileset, as File > Open Map,
// Save Map and Save Map As do it, without the file dialogs and message
// boxes: what went wrong comes back as texts for the user.
//
// The map is kept by its full path; the tileset it names (a bare name in
// the file) is found and written next to it, never relative to whatever the
// current directory happens to be.
#include <string>
#include <vector>

#include "core/fixed_string.h"

class Map;
class Vsp;

// The files behind the open map.
struct MapFiles {
    // Full path of the map last opened or saved; empty for a new map.
    FixedString mapFileName;
    // False while the tileset in memory is not the one the map names (it
    // could not be loaded, or the name was refused): saving then leaves
    // that tileset file alone.
    bool tilesetLoaded = true;
};

struct OpenResult {
    // False: the map could not be read; map, tileset and files are as they were.
    bool mapLoaded = false;
    // False: the map is open with a blank tileset.
    bool tilesetLoaded = false;
    std::vector<std::string> messages;
};

// Reads `path` into `map` and the tileset it names into `vsp`. A map that
// cannot be read changes nothing. A tileset that cannot be read, or whose
// name is refused, leaves the map open with the blank default tileset.
OpenResult OpenMapFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path);

struct SaveResult {
    bool mapSaved = false;
    bool tilesetSaved = false;
    std::vector<std::string> messages;
};

// Writes the map to `path` and the tileset under the map's tileset name next
// to it: in the old format when `oldTilesetFormat` is set and the tiles are
// 16 x 16, else in the current one. Each failure is reported; the map file
// name is remembered only when the map was written.
SaveResult SaveMapFiles(const Map& map, const Vsp& vsp, MapFiles& files, const char* path, bool oldTilesetFormat);
