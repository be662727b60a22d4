#pragma once
// Opening and saving a map together with its tileset, as File > Open Map,
// Save Map and Save Map As do it, without the file dialogs and message
// boxes: what went wrong comes back as texts for the user.
//
// The map is kept by its full path; the tileset it names (a bare name in
// the file) is found and written next to it, never relative to whatever the
// current directory happens to be.
#include <memory>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "tileset/vsp.h"

class Map;
class MapViewLogic;
struct NewMapFields;

// The files behind the open map.
struct MapFiles {
    // Full path of the map last opened or saved; empty for a new map.
    FixedString mapFileName;
    // False while the tileset in memory is not the one the map names (it
    // could not be loaded, or the name was refused): saving then leaves
    // that tileset file alone.
    bool tilesetLoaded = true;
    // Full path of the file the tileset in memory was loaded from or last
    // written to; empty while it has none (the new tileset of a new map).
    // A save replaces no other file without asking.
    FixedString tilesetFile;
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

// The map view once File > Open Map has read a map: every layer shown, the
// tile images rebuilt for the new tileset, then layer 1 made the edited one
// (which repaints, so the images come first) and the scroll position kept
// but re-clamped to the new map's size.
void ShowOpenedMap(MapViewLogic& view);

struct NewMapResult {
    // False: the tileset named in the dialog could not be read; the one in
    // memory stays.
    bool tilesetLoaded = false;
    // To be told once the editor shows the new map.
    std::vector<std::string> messages;
};

// File > New Map after its dialog was accepted: `map` becomes a new map of
// the dialog's size (which the dialog has checked), the tileset is loaded
// from the dialog's file name or created with its tile size, and the map
// has no file yet, so Save asks for a name instead of overwriting the map
// opened before. The tileset in memory is the new map's own and is written
// with it: a loaded one under its file's bare name, a new one (or the one
// kept when the load failed) under the map's own name at the first save.
NewMapResult NewMapFiles(Map& map, Vsp& vsp, MapFiles& files, const NewMapFields& fields);

// The map view once File > New Map has made the map: layers the map gained
// hidden (the others keep their state), the tile images rebuilt (the new
// tileset may have as many tiles as the old one), scrolled to the top left,
// then layer 1 made the edited one, which repaints.
void ShowNewMap(MapViewLogic& view);

struct LoadVspResult {
    // False: the file was refused; map, tileset and files are as they were.
    bool loaded = false;
    std::vector<std::string> messages;
    // When loaded: the tileset it replaced, the map's tileset name and
    // files.tilesetLoaded from before, so that the change can be undone.
    std::unique_ptr<Vsp> previous;
    FixedString previousName;
    bool previousLoaded = false;
    FixedString previousFile;
};

// File > Load VSP: the tileset at `path` replaces the one in memory and
// becomes the map's (its bare name is stored in the map), so the next Save
// Map writes it next to the map under that name. A file that cannot be
// opened or is not a tileset changes nothing and is told. The replaced
// tileset is handed back, not copied.
LoadVspResult LoadVspFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path);

// The file Save Map As writes for the name chosen in its dialog (".map"
// appended as WithMapExtension says), and whether to ask before replacing
// it: the dialog asked about the name as chosen, so the question is due
// only when ".map" was appended and that file exists.
struct SaveAsTarget {
    FixedString path;
    bool askToReplace = false;
};
SaveAsTarget SaveAsTargetFor(const char* chosen);
// The question asked then, naming the file by its bare name.
const char* ReplaceQuestion(const char* path);

// Where a save of the map to `mapPath` writes the tileset. A tileset that
// has no file yet and still bears the new map's name (kNewVspName) takes
// the map's own name ("b.map": "b.vsp"); any other keeps the map's tileset
// name. `path` is empty when the tileset is not written (not loaded, or a
// name refused); `askToReplace` is set when that file exists and is not
// the one the tileset was loaded from or last written to.
struct TilesetTarget {
    FixedString name;
    FixedString path;
    bool askToReplace = false;
};
TilesetTarget TilesetTargetFor(const Map& map, const MapFiles& files, const char* mapPath);
// The question asked then, naming the file by its full path.
const char* ReplaceTilesetQuestion(const char* path);

struct SaveResult {
    bool mapSaved = false;
    bool tilesetSaved = false;
    std::vector<std::string> messages;
};

// Writes the map to `path` and the tileset where TilesetTargetFor says
// (the map takes the name it gives): in the old format when
// `oldTilesetFormat` is set and the tiles are 16 x 16, else in the current
// one. A tileset file that needs asking is replaced only when
// `replaceOtherTileset` says the user agreed; otherwise nothing is written
// and that is told. Each failure is reported; the map file name is
// remembered only when the map was written.
SaveResult SaveMapFiles(Map& map, const Vsp& vsp, MapFiles& files, const char* path, bool oldTilesetFormat,
                        bool replaceOtherTileset = false);
