// gridlark-cli import-tmx: the arguments, the files read and written, and
// the messages; the reading itself is ImportTmx (src/tmx).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <cxxopts.hpp>

#include "app/tiled_files.h"
#include "cli.h"
#include "core/file.h"
#include "core/staged_outputs.h"
#include "tileset/vsp.h"
#include "tmx/tmx_import.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The file part of a stored tileset name, which may hold either separator.
std::string BareName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Whether the tileset file `name` holds what the import made of the TMX.
bool ExistingTilesetMatches(const std::string& name, const TmxImport& imported) {
    Vsp v;
    return v.Load(name.c_str()) && TmxTilesetMatches(v, imported);
}

std::string Count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "imported in.tmx: 40 tiles, 2 tilesets merged, 3 transformed tiles
// baked, 1 warning"
std::string ImportSummary(const std::string& in, const TmxImport& imported) {
    std::string s = "imported ";
    s += in;
    s += ": " + Count(imported.vsp.TileCount(), "tile", "tiles");
    s += ", " + Count(imported.tilesetsMerged, "tileset", "tilesets") + " merged";
    s += ", " + Count(imported.tilesBaked, "transformed tile", "transformed tiles") + " baked";
    s += ", " + Count(static_cast<int64_t>(imported.warnings.size()), "warning", "warnings");
    return s;
}

}  // namespace

int RunImportTmx(int argc, char** argv) {
    cxxopts::Options options(
        "gridlark-cli import-tmx",
        "Reads an orthogonal, finite TMX map (CSV or base64 layer data, raw, zlib or gzip; embedded or external "
        "tilesets cut from one image, with margin and spacing, or collections of images) whose tile layers draw "
        "from tilesets of the map's tile size, and writes it as a map in the current format with one version 6 "
        "tileset: the tiles of the tilesets the layers use, in the map's order, then one tile for each flipped "
        "or rotated tile the layers use, drawn as Tiled draws it. A map written by export-tmx comes back whole; "
        "a map made in Tiled brings its tile layers (at most 6, numbered in stacking order), their visibility "
        "and parallax. Layer opacity, offsets and tints, parallax origins and foreign properties are left out "
        "with a warning (a refusal with --strict). Isometric, hexagonal and infinite maps and tilesets of "
        "another tile size are refused, naming the first element at fault, and nothing is written. On success "
        "a summary line is printed.");
    options.positional_help("IN.tmx OUT.map");
    options.add_options()
        ("vsp", "where to write the tileset (default: beside OUT.map, under the name the map stores)",
         cxxopts::value<std::string>())
        ("strict", "refuse the map instead of warning of what it cannot show as Tiled does")
        ("in", "the TMX file to read", cxxopts::value<std::string>())
        ("out", "the map file to write", cxxopts::value<std::string>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"in", "out"}, result);
    if (rc >= 0) return rc;
    const std::string in = result["in"].as<std::string>();
    const std::string out = result["out"].as<std::string>();
    const bool vspGiven = result.count("vsp") > 0;
    // Where the outputs go is checked before anything is read.
    std::vector<std::string> outputs = {out};
    if (vspGiven) outputs.push_back(result["vsp"].as<std::string>());
    if (!OutputsPlaceable(outputs, rc)) return rc;

    // The map names its tileset: the exported name, else the --vsp file's
    // name, else the map's own with .vsp.
    std::string vspName = vspGiven ? BareName(result["vsp"].as<std::string>()) : fs::path(out).stem().string() + ".vsp";
    std::string why, text;
    File probe;
    if (!probe.OpenRead(in.c_str(), true)) return FileError(in, std::string("cannot open the file: ") + probe.Problem());
    probe.Close();
    DiskTmxFiles files;
    TmxImport imported;
    if (!files.Read(in, kTmxMaxFileBytes, text, why)) return FileError(in, "refused: " + why);
    if (!ImportTmx(text, in, files, vspName, imported)) return FileError(in, "refused: " + imported.refusal);
    const bool strict = result.count("strict") > 0;
    for (const std::string& w : imported.warnings)
        fprintf(stderr, "gridlark-cli: %s: %s: %s\n", in.c_str(), strict ? "refused (--strict)" : "warning", w.c_str());
    if (strict && !imported.warnings.empty()) return kExitFile;
    std::vector<std::string> inputs = {in};
    inputs.insert(inputs.end(), imported.inputs.begin(), imported.inputs.end());

    // Without --vsp the tileset goes beside the map, under the file part of
    // its stored name only: a name from the file never leads elsewhere.
    std::string bare = BareName(imported.vspName);
    if (bare.empty()) bare = fs::path(out).stem().string() + ".vsp";
    const std::string vspFile = vspGiven ? outputs[1] : (fs::path(out).parent_path() / bare).string();
    if (!vspGiven) outputs.push_back(vspFile);
    if (!OutputsPlaceable(outputs, rc) || !OutputsApart(inputs, outputs, rc)) return rc;
    // A tileset the command was not given is never replaced: one that holds
    // these tiles is used as it is, any other is left alone and the import
    // refused.
    bool writeVsp = true;
    if (!vspGiven && fs::exists(vspFile)) {
        if (!ExistingTilesetMatches(vspFile, imported))
            return FileError(vspFile, "refused: this tileset exists and does not hold the imported tiles; give --vsp "
                                      "to name where the imported tileset goes (this file itself to replace it)");
        writeVsp = false;
    }
    StagedOutputs staged;
    std::string mapTemp, vspTemp;
    if (!staged.Stage(out, mapTemp, why)) return FileError(out, "cannot write the file: " + why);
    if (writeVsp && !staged.Stage(vspFile, vspTemp, why)) return FileError(vspFile, "cannot write the file: " + why);
    if (!imported.map.Save(mapTemp.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    if (writeVsp && !imported.vsp.Save(vspTemp.c_str())) return FileError(vspFile, "cannot write the file: " + FileProblem());
    std::string failed;
    if (!staged.Commit(failed, why)) return FileError(failed, "cannot write the file: " + why);
    printf("%s\n", ImportSummary(in, imported).c_str());
    return kExitOk;
}

}  // namespace cli
