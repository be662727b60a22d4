// Tilesets in gridlark-cli: recognised by loading (the 16-bit version
// number 2 to 6 alone says little), printed by info, converted to version 6
// or, with --v2, to version 3 or 5, and exported as the PNG tile sheet.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <cxxopts.hpp>

#include "cli.h"
#include "core/file.h"
#include "tileset/tile_sheet.h"
#include "tileset/vsp.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// Indexed by an animation's mode, so the order must follow the mode numbers 0 to 3; PrintSummary
// checks the range before it looks a name up.
const char* const kModeNames[] = {"Forward", "Backwards", "Random", "Back and Forth"};

// The version number at the start of a tileset file, or 0.
int VspVersion(const std::string& file) {
    // version starts at 0, so a file that cannot be opened gives 0, the same answer as a number
    // outside 2 to 6. LoadVsp relies on that and uses the result as a yes or no.
    File f;
    uint16_t version = 0;
    if (f.OpenRead(file.c_str(), true)) f.ReadValue(version);
    return version >= 2 && version <= 6 ? version : 0;
}

// On true, v is filled and exitCode is left as it was. On false the error has already been
// reported through FileError and exitCode holds its result, so callers return it without printing
// anything more.
bool LoadVsp(const std::string& file, Vsp& v, int& exitCode) {
    if (v.Load(file.c_str())) return true;
    // A file that could not be opened or memory that ran short is not a
    // damaged file: say what it was.
    if (*LastFileProblem()) {
        // This text is used before VspVersion opens the file a second time, so that second open
        // cannot replace the problem the load met.
        exitCode = FileError(file, std::string("cannot load the tileset: ") + LastFileProblem());
        return false;
    }
    // The load failed with no file problem, so the version number picks the message: a file
    // starting with 4 is called damaged, one starting with 9 is not a tileset at all.
    exitCode = VspVersion(file)
                   ? FileError(file, "refused: a damaged or truncated tileset, or one with impossible sizes")
                   : FileError(file, "not a tileset file (the version must be 2 to 6)");
    return false;
}

Json AnimJson(const VspAnim& a) {
    return Json{{"first", a.first}, {"last", a.last}, {"delay", a.delay}, {"reserved", a.reserved}, {"mode", a.mode}};
}

// version is passed in because VspInfo takes it from the file itself, not from the loaded Vsp.
// With cells set, all tiles go into one hex string, where the text form prints a line per tile.
Json VspJson(const Vsp& v, int version, bool cells) {
    Json j;
    j["kind"] = "vsp";
    j["version"] = version;
    j["bpp"] = v.Bpp();
    j["tileWidth"] = v.tileWidth;
    j["tileHeight"] = v.tileHeight;
    j["tileCount"] = v.tileCount;
    j["description"] = JsonText(v.description);
    Json anims = Json::array();
    for (const VspAnim& a : v.anims) anims.push_back(AnimJson(a));
    j["anims"] = std::move(anims);
    if (cells) {
        j["palette"] = HexBytes(v.palette, sizeof v.palette);
        // The cast makes the product a size_t, so a large tile count is not multiplied as an int.
        j["pixels"] = HexBytes(v.pixels.get(), static_cast<size_t>(v.tileCount) * v.TileBytes());
    }
    return j;
}

void PrintSummary(const std::string& file, const Vsp& v, int version, bool cells) {
    printf("%s: tileset, version %d\n", file.c_str(), version);
    printf("tiles: %d of %d x %d, %u byte%s per pixel\n", v.tileCount, v.tileWidth, v.tileHeight, v.Bpp(),
           v.Bpp() == 1 ? "" : "s");
    printf("description: %s\n", v.description);
    // A strand counts as in use when any of its five fields is non-zero, even if only reserved is
    // set. The loop below repeats the same test, so the count agrees with the strands listed;
    // change both together.
    int used = 0;
    for (const VspAnim& a : v.anims)
        if (a.first || a.last || a.delay || a.reserved || a.mode) ++used;
    printf("animation strands in use: %d\n", used);
    for (int s = 0; s < Vsp::kAnimCount; ++s) {
        const VspAnim& a = v.anims[s];
        if (!(a.first || a.last || a.delay || a.reserved || a.mode)) continue;
        // A mode outside the table, such as 7, is printed as "7 (unknown)" instead of indexing
        // past the four names.
        const char* mode = a.mode >= 0 && a.mode <= 3 ? kModeNames[a.mode] : "unknown";
        printf("  %d: tiles %u to %u, delay %u, mode %d (%s)\n", s, a.first, a.last, a.delay, a.mode, mode);
    }
    if (cells) {
        printf("palette: %s\n", HexBytes(v.palette, sizeof v.palette).c_str());
        for (int i = 0; i < v.tileCount; ++i)
            printf("tile %d: %s\n", i, HexBytes(v.TilePixels(i), static_cast<size_t>(v.TileBytes())).c_str());
    }
}

int VspInfo(const std::string& file, const InfoOptions& options) {
    Vsp v;
    int rc = kExitOk;
    // The whole tileset must load before anything is printed, so a damaged file gives an error and
    // no partial summary.
    if (!LoadVsp(file, v, rc)) return rc;
    int version = VspVersion(file);
    if (options.json)
        PrintJson(VspJson(v, version, options.cells));
    else
        PrintSummary(file, v, version, options.cells);
    return kExitOk;
}

int VspConvert(const std::string& in, const std::string& out) {
    Vsp v;
    int rc = kExitOk;
    // Loading and saving is the whole conversion: Save does not depend on which version the input
    // had.
    if (!LoadVsp(in, v, rc)) return rc;
    if (!v.Save(out.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    return kExitOk;
}

}  // namespace

int ConvertVspV2(const std::string& in, const std::string& out) {
    Vsp v;
    int rc = kExitOk;
    if (!LoadVsp(in, v, rc)) return rc;
    // Both limits are tested before SaveV2 is called, so a tileset that does not fit is refused
    // without touching the output file.
    if (v.tileWidth != 16 || v.tileHeight != 16)
        return FileError(in, "the old tileset format holds only 16 x 16 tiles (these are " +
                                 std::to_string(v.tileWidth) + " x " + std::to_string(v.tileHeight) + ")");
    if (v.tileCount > 0xFFFF) return FileError(in, "the old tileset format holds at most 65535 tiles");
    if (!v.SaveV2(out.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    return kExitOk;
}

int RunExportPng(int argc, char** argv) {
    cxxopts::Options options("gridlark-cli export-png",
                             "Writes a tileset as one PNG sheet, 32 tiles per row, as the tileset window's "
                             "export does; the cells after the last tile are opaque green.");
    options.positional_help("VSP OUT.png");
    options.add_options()
        ("vsp", "the tileset to read", cxxopts::value<std::string>())
        ("out", "the PNG file to write", cxxopts::value<std::string>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"vsp", "out"}, result);
    // A result of 0 or more is a finished exit code; a negative one means the arguments were read
    // and the command goes on.
    if (rc >= 0) return rc;

    std::string in = result["vsp"].as<std::string>();
    std::string out = result["out"].as<std::string>();
    // The output path is checked before the tileset is loaded. Whichever check refuses leaves its
    // exit code in rc, and the second runs only if the first passed.
    if (!OutputsPlaceable({out}, rc) || !OutputsApart({in}, {out}, rc)) return rc;
    Vsp v;
    if (!LoadVsp(in, v, rc)) return rc;
    if (v.tileCount == 0) return FileError(in, "the tileset has no tiles to export");
    if (!ExportTileSheet(v, out.c_str()))
        return FileError(out, *LastFileProblem() ? "cannot write the file: " + FileProblem()
                                                 : std::string("cannot export: the sheet would be too large or memory is short"));
    return kExitOk;
}

const Kind kVspKind = {"vsp", "tilesets (.vsp), versions 2 to 6", FileKind::Tileset, VspInfo, VspConvert};

}  // namespace cli
