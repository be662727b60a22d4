// gridlark-cli export-tmx: the arguments, the files read and written, and
// the messages; the export itself is ExportTmx (src/tmx).
#include <cstdio>
#include <string>
#include <vector>

#include <cxxopts.hpp>

#include "app/tiled_files.h"
#include "cli.h"
#include "core/file.h"
#include "core/map.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"

namespace cli {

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
    // The names of all four output files are derived from the one OUT argument. The references
    // below point into this object, so it has to outlive them.
    const TiledExportNames names(outFile);
    const std::string &tsxFile = names.tsx, &sheetFile = names.sheet, &markerFile = names.markers;
    const std::vector<std::string> outputs = {outFile, tsxFile, sheetFile, markerFile};
    // All four outputs are checked before the map is read, so an unusable destination ends the
    // command before any loading or conversion.
    if (!OutputsPlaceable(outputs, rc)) return rc;

    Map m;
    std::string why;
    if (!m.Load(mapFile.c_str(), &why)) return FileError(mapFile, why.empty() ? "cannot load the map" : why);
    std::string tilesetFile;
    // A tileset given on the command line is taken as it stands; the rule that it must lie next to
    // the map applies only to the name stored in the map.
    if (result.count("tileset")) tilesetFile = result["tileset"].as<std::string>();
    else if (!TilesetBesideMap(mapFile, m.VspName(), tilesetFile, why)) return FileError(mapFile, why);
    // None of the four outputs may be one of the two inputs. This comes after the tileset has been
    // found and before anything is written.
    if (!OutputsApart({mapFile, tilesetFile}, outputs, rc)) return rc;
    Vsp vsp;
    if (!vsp.Load(tilesetFile.c_str()))
        return FileError(tilesetFile, std::string("cannot load the tileset: ") +
                                          (*LastFileProblem() ? LastFileProblem() : "damaged, or not a tileset"));
    TmxExport exported;
    if (!ExportTmx(m, vsp, names.Stem(), exported)) {
        // The export reports which part it could not handle, and the switch turns that into the
        // file the message should name: an input for a fault in the map or tileset, otherwise the
        // output concerned. Faults without a case of their own are reported against the TMX file.
        switch (exported.fault) {
        case TmxExportFault::Map: return FileError(mapFile, exported.refusal);
        case TmxExportFault::Tileset: return FileError(tilesetFile, exported.refusal);
        case TmxExportFault::Sheet: return FileError(sheetFile, exported.refusal);
        case TmxExportFault::Markers: return FileError(markerFile, exported.refusal);
        default: return FileError(outFile, exported.refusal);
        }
    }

    std::string failed;
    // Writing starts only after the export has succeeded, so a refused map or tileset leaves no
    // output behind. The call sets failed to the file at fault, since any of the four may be the
    // one that cannot be written.
    if (!WriteTiledExport(exported, names, failed, why))
        return FileError(failed, "cannot write the file: " + why);
    return kExitOk;
}

}  // namespace cli
