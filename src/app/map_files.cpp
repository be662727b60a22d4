#include "app/map_files.h"

#include "app/file_names.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/map.h"
#include "dialogs/new_map_fields.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"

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
    } else if (vsp.Load(vspPath.text)) {
        r.tilesetLoaded = true;
    } else {
        r.messages.push_back("Error loading vsp");
    }
    if (!r.tilesetLoaded) vsp.Reset();
    files.tilesetLoaded = r.tilesetLoaded;
    return r;
}

void ShowOpenedMap(MapViewLogic& view) {
    view.state.layerVisible.assign(static_cast<size_t>(view.map.layerCount), true);
    view.RefreshTileImages(-1);
    view.SetScroll(view.state.scrollX, view.state.scrollY);
    view.SetActiveLayer(0);
}

NewMapResult NewMapFiles(Map& map, Vsp& vsp, MapFiles& files, const NewMapFields& fields) {
    NewMapResult r;
    map.New();
    map.Resize(fields.mapWidth, fields.mapHeight);
    if (fields.loadVsp) {
        r.tilesetLoaded = vsp.Load(fields.vspFileName.text);
        if (!r.tilesetLoaded) r.messages.push_back("Error loading vsp");
    } else {
        vsp.Create(fields.tileWidth, fields.tileHeight);
        r.tilesetLoaded = true;
    }
    files.mapFileName.Clear();
    files.tilesetLoaded = true;
    return r;
}

void ShowNewMap(MapViewLogic& view) {
    view.state.layerVisible.resize(static_cast<size_t>(view.map.layerCount), false);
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
    if (!loaded->Load(path)) {
        r.messages.push_back(FileExists(path)
                                 ? FormatText("%s is not a tileset this editor can read (unknown version or damaged "
                                              "file). The tileset was not changed.",
                                              path)
                                 : FormatText("Could not open %s. The tileset was not changed.", path));
        return r;
    }
    vsp.Swap(*loaded);
    r.previous = std::move(loaded);
    r.previousName = map.vspName;
    r.previousLoaded = files.tilesetLoaded;
    map.SetVspName(BareName(path));
    files.tilesetLoaded = true;
    r.loaded = true;
    return r;
}

SaveAsTarget SaveAsTargetFor(const char* chosen) {
    SaveAsTarget t;
    t.path = WithMapExtension(chosen);
    t.askToReplace = !(t.path == (chosen ? chosen : "")) && FileExists(t.path.text);
    return t;
}

const char* ReplaceQuestion(const char* path) {
    return FormatText("%s already exists.\r\nDo you want to replace it?", BareName(path));
}

SaveResult SaveMapFiles(const Map& map, const Vsp& vsp, MapFiles& files, const char* path, bool oldTilesetFormat) {
    SaveResult r;
    r.mapSaved = map.Save(path);
    if (r.mapSaved) files.mapFileName = path;
    else r.messages.push_back(FormatText("Could not write the map file %s", path));

    FixedString vspPath;
    if (!files.tilesetLoaded) {
        r.messages.push_back(FormatText(
            "The tileset %s was not written: it could not be loaded when the map was opened.", map.VspName()));
    } else if (!TilesetPathFor(path, map.VspName(), vspPath)) {
        r.messages.push_back(FormatText(
            "The tileset name \"%s\" does not name a file next to the map. The tileset was not written.",
            map.VspName()));
    } else {
        const bool old = oldTilesetFormat && vsp.tileWidth == 16 && vsp.tileHeight == 16;
        r.tilesetSaved = old ? vsp.SaveV2(vspPath.text) : vsp.Save(vspPath.text);
        if (!r.tilesetSaved) r.messages.push_back("Error writing VSP");
    }
    return r;
}
