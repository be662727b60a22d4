/*
 * Moves maps between Tiled's files and the editor's memory. An import reads the TMX, converts it
 * into a separate TmxImport and replaces the caller's map and tileset only when that succeeded. An
 * export is built wholly in memory by ExportTmx, then WriteTiledExport puts its four files on disk
 * through staged names. Both report refusals as messages in their result rather than showing them.
 */
#include "app/tiled_files.h"

#include <filesystem>

#include "app/map_files.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/map.h"
#include "core/staged_outputs.h"
#include "tileset/vsp.h"
#include "tmx/tmx_import.h"

bool DiskTmxFiles::Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) {
    File f;
    // The comma sets `why` first and then returns false. The other refusals here use the same
    // form.
    if (!f.OpenRead(name.c_str(), true)) return why = std::string("cannot open the file: ") + f.Problem(), false;
    const int64_t size = f.BytesLeft();
    // Tested before the buffer is allocated, so an oversized file costs no memory. The limit must
    // itself fit in an int, because the size is passed to Read as one.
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
    // ImportTmx runs only when the read succeeded, and uses `disk` for the files the TMX names.
    if (!disk.Read(path, kTmxMaxFileBytes, text, why) || !ImportTmx(text, path, disk, vspName, imported)) {
        // Read gives a reason whenever it fails, so an empty `why` here means that ImportTmx
        // refused.
        if (why.empty()) why = imported.refusal;
        r.messages.push_back(FormatText("%s could not be imported: %s. The map was not changed.", path, why.c_str()));
        return r;
    }
    // From here on nothing can refuse, so the caller's map, tileset and file names change
    // together. Clearing the names keeps the previous map's files from being taken as this map's
    // own.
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

TiledExportNames::TiledExportNames(const std::string& tmxFile) : tmx(tmxFile) {
    const std::filesystem::path path(tmxFile);
    const std::filesystem::path folder = path.parent_path();
    const std::string stem = path.stem().string();
    // For "town.tmx" the companions are "town.tsx", "town.png" and "town-markers.png". Only the
    // last extension is dropped: "town.v2.tmx" gives "town.v2.tsx".
    tsx = (folder / (stem + ".tsx")).string();
    sheet = (folder / (stem + ".png")).string();
    markers = (folder / (stem + "-markers.png")).string();
}

std::string TiledExportNames::Stem() const { return std::filesystem::path(tmx).stem().string(); }

std::vector<std::string> TiledExportNames::ExistingCompanions() const {
    std::vector<std::string> found;
    for (const std::string* name : {&tsx, &sheet, &markers}) {
        std::error_code ec;
        // With an error code exists() does not throw for a failed lookup; it returns false, and
        // the file is left out of the list.
        if (std::filesystem::exists(*name, ec)) found.push_back(*name);
    }
    return found;
}

namespace {

// Writes `size` bytes through File (temporary file, then rename).
bool WriteWhole(const std::string& name, const void* bytes, size_t size) {
    File f;
    if (!f.OpenWrite(name.c_str(), true)) return false;
    f.Write(bytes, static_cast<int>(size));
    return f.Close();
}

}  // namespace

bool WriteTiledExport(const TmxExport& exported, const TiledExportNames& names, std::string& failed, std::string& why) {
    struct Output {
        const std::string& name;
        const void* bytes;
        size_t size;
        std::string staged;
    } outputs[] = {
        {names.sheet, exported.sheet.data(), exported.sheet.size(), {}},
        {names.markers, exported.markers.data(), exported.markers.size(), {}},
        {names.tsx, exported.tsx.data(), exported.tsx.size(), {}},
        {names.tmx, exported.tmx.data(), exported.tmx.size(), {}},
    };
    StagedOutputs staged;
    // All four names are staged before any bytes are written, and Commit is reached only after all
    // four writes succeeded. An early return leaves without committing.
    for (Output& o : outputs)
        if (!staged.Stage(o.name, o.staged, why)) return failed = o.name, false;
    for (const Output& o : outputs)
        if (!WriteWhole(o.staged, o.bytes, o.size)) {
            // The final name is reported, not the staged one, since that is the name the user
            // knows.
            failed = o.name;
            why = *LastFileProblem() ? LastFileProblem() : "the system gave no reason";
            return false;
        }
    return staged.Commit(failed, why);
}

ExportTiledResult ExportTiledFiles(const Map& map, const Vsp& vsp, const std::string& tmxFile) {
    ExportTiledResult r;
    const TiledExportNames names(tmxFile);
    TmxExport exported;
    // Only the stem is passed on, not the folder. A refusal comes before any disk access, which is
    // why the message can say that nothing was written.
    if (!ExportTmx(map, vsp, names.Stem(), exported)) {
        r.messages.push_back(FormatText("The map cannot be exported to Tiled: %s. Nothing was written.",
                                        exported.refusal.c_str()));
        return r;
    }
    std::string failed, why;
    if (!WriteTiledExport(exported, names, failed, why)) {
        r.messages.push_back(
            FormatText("Could not write %s: %s. Nothing was exported.", failed.c_str(), why.c_str()));
        return r;
    }
    r.exported = true;
    return r;
}
