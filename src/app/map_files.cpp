/*
 * Opens, creates and saves a map together with its tileset, keeping the two and the record of
 * their files in step. The functions change the documents and return messages instead of showing
 * them, so the caller decides what to ask and display. MapFiles carries the state between calls:
 * which file the tileset came from, and whether it was loaded at all. Saving relies on both to
 * choose the tileset's path, to ask before another file is replaced and to leave an unread tileset
 * file alone.
 */
#include "app/map_files.h"

#include "app/file_names.h"
#include "core/file.h"
#include "core/file_platform.h"
#include "core/format_text.h"
#include "core/map.h"
#include "dialogs/new_map_fields.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"

namespace {

// "Error loading vsp" alone leaves the user guessing: the file and why.
std::string TilesetLoadError(const char* path, const std::string& why) {
    return FormatText("Error loading vsp %s: %s", path, why.empty() ? "damaged, or not a tileset" : why.c_str());
}

}  // namespace

// The map goes first because it names its tileset. When the map is refused, the tileset and
// `files` stay untouched; when only the tileset fails, the map is still opened.
OpenResult OpenMapFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path) {
    OpenResult r;
    std::string why;
    // Map::Load leaves the map as it was when it refuses the file.
    if (!map.Load(path, &why)) {
        r.messages.push_back(FormatText("Could not open the map %s%s%s", path, why.empty() ? "" : ": ", why.c_str()));
        return r;
    }
    r.mapLoaded = true;
    files.mapFileName = path;

    FixedString vspPath;
    if (!TilesetPathFor(path, map.VspName(), vspPath)) {
        r.messages.push_back(FormatText(
            "The tileset name \"%s\" in this map does not name a file next to the map. It was not opened and "
            "will not be written; the map uses a blank tileset.",
            map.VspName()));
    } else if (std::string whyNot; vsp.Load(vspPath.text, &whyNot)) {
        r.tilesetLoaded = true;
    } else {
        r.messages.push_back(TilesetLoadError(vspPath.text, whyNot));
    }
    // A blank tileset takes the place of the one from the map before. tilesetLoaded stays false
    // with it, which keeps SaveMapFiles from writing the blank over a file that could not be read.
    if (!r.tilesetLoaded) vsp.Reset();
    files.tilesetLoaded = r.tilesetLoaded;
    files.tilesetFile = r.tilesetLoaded ? vspPath : FixedString();
    return r;
}

void ShowOpenedMap(MapViewLogic& view) {
    // Every layer starts visible, and old flags are dropped because the new map may have another
    // number of layers.
    view.state.layerVisible.assign(static_cast<size_t>(view.map.LayerCount()), true);
    view.RefreshTileImages(-1);
    view.SetScroll(view.state.scrollX, view.state.scrollY);
    view.SetActiveLayer(0);
}

NewMapResult NewMapFiles(Map& map, Vsp& vsp, MapFiles& files, const NewMapFields& fields) {
    NewMapResult r;
    map.New();
    map.Resize(fields.mapWidth, fields.mapHeight);
    files.tilesetFile.Clear();
    if (fields.loadVsp) {
        std::string whyNot;
        r.tilesetLoaded = vsp.Load(fields.vspFileName.text, &whyNot);
        if (!r.tilesetLoaded) r.messages.push_back(TilesetLoadError(fields.vspFileName.text, whyNot));
    } else {
        vsp.Create(fields.tileWidth, fields.tileHeight);
        r.tilesetLoaded = true;
    }
    // The user named the tileset by choosing its file.
    if (fields.loadVsp && r.tilesetLoaded) {
        // The full path is kept in the record, but the map gets only the bare name:
        // "C:\art\town.vsp" is stored as "town.vsp". A name that is not allowed leaves the map's
        // own.
        files.tilesetFile = fields.vspFileName;
        if (TilesetNameAllowed(BareName(fields.vspFileName.text))) map.SetVspName(BareName(fields.vspFileName.text));
    }
    files.mapFileName.Clear();
    files.tilesetLoaded = true;
    return r;
}

void ShowNewMap(MapViewLogic& view) {
    // Unlike the opening of a map, this keeps the flags of layers that were there before; layers
    // added to the list start hidden.
    view.state.layerVisible.resize(static_cast<size_t>(view.map.LayerCount()), false);
    view.RefreshTileImages(-1);
    view.SetScroll(0, 0);
    view.SetActiveLayer(0);
}

LoadVspResult LoadVspFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path) {
    LoadVspResult r;
    if (!path || !*path) return r;
    // Read beside the tileset in use, which stays as it was when the file is
    // refused and is handed back for undo when it is not.
    auto loaded = std::make_unique<Vsp>();
    if (std::string whyNot; !loaded->Load(path, &whyNot)) {
        r.messages.push_back(FileExists(path)
                                 ? FormatText("%s is not a tileset this editor can read (%s). The tileset was not "
                                              "changed.",
                                              path, whyNot.c_str())
                                 : FormatText("Could not open %s. The tileset was not changed.", path));
        return r;
    }
    // The contents change places, so references to `vsp` stay valid and `loaded` now holds the old
    // tileset.
    vsp.Swap(*loaded);
    r.previous = std::move(loaded);
    // The old name, flag and file have to be taken before they are overwritten below, since an
    // undo needs them along with the old tileset.
    r.previousName = map.vspName;
    r.previousLoaded = files.tilesetLoaded;
    r.previousFile = files.tilesetFile;
    map.SetVspName(BareName(path));
    files.tilesetLoaded = true;
    files.tilesetFile = path;
    r.loaded = true;
    return r;
}

SaveAsTarget SaveAsTargetFor(const char* chosen) {
    SaveAsTarget t;
    t.path = WithMapExtension(chosen);
    // Asks only when the extension was added here: "level" becomes "level.map", a file the user
    // did not name. A chosen "level.map" comes back unchanged and is not asked about.
    t.askToReplace = !(t.path == (chosen ? chosen : "")) && FileExists(t.path.text);
    return t;
}

const char* ReplaceQuestion(const char* path) {
    return FormatText("%s already exists.\r\nDo you want to replace it?", BareName(path));
}

TilesetTarget TilesetTargetFor(const Map& map, const MapFiles& files, const char* mapPath) {
    TilesetTarget t;
    t.name = map.VspName();
    // A tileset that has no file yet and still bears the default name is named after the map:
    // saving to "town.map" gives "town.vsp".
    if (files.tilesetLoaded && files.tilesetFile.Length() == 0 && t.name == Map::kNewVspName) {
        const FixedString own = TilesetNameFor(mapPath);
        if (TilesetNameAllowed(own.text)) t.name = own;
    }
    // Returns without a usable path, which SaveMapFiles takes as nothing to write.
    if (!files.tilesetLoaded || !TilesetPathFor(mapPath, t.name.text, t.path)) return t;
    // Writing back to the tileset's own file needs no question. The names are compared first, then
    // the files themselves, because two different paths can lead to one file.
    t.askToReplace = !SameFileName(t.path.text, files.tilesetFile.text) &&
                     !SameFile(t.path.text, files.tilesetFile.text) && FileExists(t.path.text);
    return t;
}

const char* ReplaceTilesetQuestion(const char* path) {
    return FormatText(
        "The tileset file %s already exists, and this map's tileset was not loaded from it.\r\nDo you want to "
        "replace it with this map's tileset?",
        path);
}

SaveResult SaveMapFiles(Map& map, const Vsp& vsp, MapFiles& files, const char* path, bool oldTilesetFormat,
                        bool replaceOtherTileset) {
    SaveResult r;
    // Worked out before anything is written or renamed, so that a refusal below leaves both the
    // files and the map as they were.
    const TilesetTarget target = TilesetTargetFor(map, files, path);
    if (target.askToReplace && !replaceOtherTileset) {
        r.messages.push_back(FormatText("%s was not replaced. Nothing was saved.", target.path.text));
        return r;
    }
    const FixedString oldName(map.VspName());
    // The map file stores the tileset's name, so the name has to be set before Save.
    map.SetVspName(target.name.text);
    r.mapSaved = map.Save(path);
    if (r.mapSaved) files.mapFileName = path;
    else r.messages.push_back(FormatText("Could not write the map file %s", path));

    // The tileset is tried even when the map could not be written; the two results are reported
    // separately.
    if (!files.tilesetLoaded) {
        r.messages.push_back(FormatText(
            "The tileset %s was not written: it could not be loaded when the map was opened.", map.VspName()));
    } else if (target.path.Length() == 0) {
        r.messages.push_back(FormatText(
            "The tileset name \"%s\" does not name a file next to the map. The tileset was not written.",
            map.VspName()));
    } else {
        // The old format is used only for tiles of 16 x 16. Other sizes are written in the current
        // format even when the old one is asked for.
        const bool old = oldTilesetFormat && vsp.tileWidth == 16 && vsp.tileHeight == 16;
        r.tilesetSaved = old ? vsp.SaveV2(target.path.text) : vsp.Save(target.path.text);
        // From now on this is the tileset's own file, so the next save to it does not ask.
        if (r.tilesetSaved) files.tilesetFile = target.path;
        else r.messages.push_back("Error writing VSP");
    }
    // A name nothing was written under is not the map's.
    if (!r.mapSaved && !r.tilesetSaved) map.SetVspName(oldName.text);
    return r;
}
