// gridlark-cli export-tmx: the arguments, the files read and written, and
// the messages; the export itself is ExportTmx (src/tmx).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <cxxopts.hpp>

#include "cli.h"
#include "core/file.h"
#include "core/map.h"
#include "staged_outputs.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"

namespace cli {
namespace {

// Writes `size` bytes through File (temporary file, then rename).
bool WriteWhole(const std::string& name, const void* bytes, size_t size) {
    File f;
    if (!f.OpenWrite(name.c_str(), true)) return false;
    f.Write(bytes, static_cast<int>(size));
    return f.Close();
}

}  // namespace

int RunExportTmx(int argc, char** argv) {
    cxxopts::Options options(
        "gridlark-cli export-tmx",
        "Writes a map as an orthogonal TMX map (Tiled 1.8 and later). Beside OUT.tmx it writes OUT.tsx, the "
        "tileset as an external Tiled tileset, over OUT.png, the tile sheet (32 tiles per row), and "
        "OUT-markers.png, the numbered markers of the hidden \"Obstructions\" and \"Zones\" layers. The layers "
        "come in the order of the render string; layers it does not name are hidden. Entities are point "
        "objects in \"Entities\"; everything else the map holds is kept in custom properties, so import-tmx "
        "gives the same map back.");
    options.positional_help("MAP OUT.tmx");
    options.add_options()
        ("tileset", "the tileset to draw with (default: the map's tileset, next to the map file)",
         cxxopts::value<std::string>())
        ("map", "the map file", cxxopts::value<std::string>())
        ("out", "the TMX file to write", cxxopts::value<std::string>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"map", "out"}, result);
    if (rc >= 0) return rc;
    const std::string mapFile = result["map"].as<std::string>();
    const std::string outFile = result["out"].as<std::string>();
    const std::filesystem::path outPath(outFile);
    const std::string stem = outPath.stem().string();
    const std::filesystem::path folder = outPath.parent_path();
    // The names ExportTmx gives the files beside the TMX.
    const std::string tsxName = stem + ".tsx", sheetName = stem + ".png", markerName = stem + "-markers.png";
    const std::string sheetFile = (folder / sheetName).string(), markerFile = (folder / markerName).string(),
                      tsxFile = (folder / tsxName).string();
    const std::vector<std::string> outputs = {outFile, tsxFile, sheetFile, markerFile};
    if (!OutputsPlaceable(outputs, rc)) return rc;

    Map m;
    std::string why;
    if (!m.Load(mapFile.c_str(), &why)) return FileError(mapFile, why.empty() ? "cannot load the map" : why);
    std::string tilesetFile;
    if (result.count("tileset")) tilesetFile = result["tileset"].as<std::string>();
    else if (!TilesetBesideMap(mapFile, m.VspName(), tilesetFile, why)) return FileError(mapFile, why);
    if (!OutputsApart({mapFile, tilesetFile}, outputs, rc)) return rc;
    Vsp vsp;
    if (!vsp.Load(tilesetFile.c_str()))
        return FileError(tilesetFile, std::string("cannot load the tileset: ") +
                                          (*LastFileProblem() ? LastFileProblem() : "damaged, or not a tileset"));
    TmxExport exported;
    if (!ExportTmx(m, vsp, stem, exported)) {
        switch (exported.fault) {
        case TmxExportFault::Map: return FileError(mapFile, exported.refusal);
        case TmxExportFault::Tileset: return FileError(tilesetFile, exported.refusal);
        case TmxExportFault::Sheet: return FileError(sheetFile, exported.refusal);
        case TmxExportFault::Markers: return FileError(markerFile, exported.refusal);
        default: return FileError(outFile, exported.refusal);
        }
    }

    StagedOutputs staged;
    std::string sheetTemp, markerTemp, tsxTemp, tmxTemp;
    if (!staged.Stage(sheetFile, sheetTemp, why)) return FileError(sheetFile, "cannot write the file: " + why);
    if (!staged.Stage(markerFile, markerTemp, why)) return FileError(markerFile, "cannot write the file: " + why);
    if (!staged.Stage(tsxFile, tsxTemp, why)) return FileError(tsxFile, "cannot write the file: " + why);
    if (!staged.Stage(outFile, tmxTemp, why)) return FileError(outFile, "cannot write the file: " + why);
    if (!WriteWhole(sheetTemp, exported.sheet.data(), exported.sheet.size()))
        return FileError(sheetFile, "cannot write the file: " + FileProblem());
    if (!WriteWhole(markerTemp, exported.markers.data(), exported.markers.size()))
        return FileError(markerFile, "cannot write the file: " + FileProblem());
    if (!WriteWhole(tsxTemp, exported.tsx.data(), exported.tsx.size()))
        return FileError(tsxFile, "cannot write the file: " + FileProblem());
    if (!WriteWhole(tmxTemp, exported.tmx.data(), exported.tmx.size()))
        return FileError(outFile, "cannot write the file: " + FileProblem());
    std::string failed;
    if (!staged.Commit(failed, why)) return FileError(failed, "cannot write the file: " + why);
    return kExitOk;
}

}  // namespace cli
