#include "app/tiled_files.h"

#include <filesystem>

#include "app/map_files.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/map.h"
#include "tileset/vsp.h"
#include "tmx/tmx_import.h"

bool DiskTmxFiles::Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) {
    File f;
    if (!f.OpenRead(name.c_str(), true)) return why = std::string("cannot open the file: ") + f.Problem(), false;
    const int64_t size = f.BytesLeft();
    if (size > limit) return why = TmxFileTooLarge(size, limit), false;
    bytes.assign(static_cast<size_t>(size), '\0');
    f.Read(bytes.data(), static_cast<int>(size));
    if (!f.Good()) return why = std::string("cannot read the file: ") + f.Problem(), false;
    return true;
}

ImportTiledResult ImportTiledFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path) {
    ImportTiledResult r;
    DiskTmxFiles disk;
    std::string text, why;
    TmxImport imported;
    // The tileset takes the map's name unless the TMX carries one.
    const std::string vspName = std::filesystem::path(path).stem().string() + ".vsp";
    if (!disk.Read(path, kTmxMaxFileBytes, text, why) || !ImportTmx(text, path, disk, vspName, imported)) {
        if (why.empty()) why = imported.refusal;
        r.messages.push_back(FormatText("%s could not be imported: %s. The map was not changed.", path, why.c_str()));
        return r;
    }
    map = std::move(imported.map);
    vsp.Swap(imported.vsp);
    files.mapFileName.Clear();
    files.tilesetFile.Clear();
    files.tilesetLoaded = true;
    r.imported = true;
    if (!imported.warnings.empty()) {
        std::string list = FormatText("%s was imported; some of it was left out:", path);
        for (const std::string& w : imported.warnings) list.append("\r\n").append(w);
        r.messages.push_back(list);
    }
    return r;
}
