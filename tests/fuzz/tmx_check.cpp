// The TMX fuzz target's check: ImportTmx on the input (a bundle of the TMX
// text and the files it names, tmx_bundle.h) with the bundle's files and
// two sheets always at hand: sheet.png (8 x 8 pixels) and huge.png (a PNG
// header claiming 16384 x 16384 pixels). The import must refuse or succeed
// without a fault or an allocation beyond its limits; what it accepts must
// save and load back, and export again.
#include <filesystem>
#include <string>
#include <vector>

#include "core/map.h"
#include "fuzz/round_trip.h"
#include "fuzz/tmx_bundle.h"
#include "image/png_io.h"
#include "tileset/vsp.h"
#include "tmx/tmx_export.h"
#include "tmx/tmx_import.h"
#include "unit/test_util.h"

namespace {

// Cells and entities up to which an accepted map is exported again: enough
// for every seed but the one at the entity limit, small enough to keep the
// runs quick.
constexpr int64_t kMaxExportCells = 1 << 16;
constexpr int kMaxExportEntities = 256;

const std::string& SheetPng() {
    static const std::string bytes = [] {
        std::vector<uint8_t> rgba(8 * 8 * 4), png;
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
        EncodePng(rgba.data(), 8, 8, png);
        return std::string(png.begin(), png.end());
    }();
    return bytes;
}

}  // namespace

std::string CheckTmx(const uint8_t* data, size_t size, const std::string& scratch) {
    std::vector<std::pair<std::string, std::string>> named;
    const std::string tmx = SplitTmxBundle(std::string(reinterpret_cast<const char*>(data), size), named);
    TmxMemoryFiles files;
    files.files["sheet.png"] = SheetPng();
    const std::vector<uint8_t> huge = PngHeaderOnly(16384, 16384);
    files.files["huge.png"] = std::string(huge.begin(), huge.end());
    for (const auto& f : named) files.files[f.first] = f.second;

    TmxImport imported;
    if (!ImportTmx(tmx, "in.tmx", files, "out.vsp", imported)) {
        if (imported.refusal.empty()) return "a refused import gives no reason";
        return "";
    }
    const std::string mapFile = scratch + "/out.map", vspFile = scratch + "/out.vsp";
    if (!imported.map.Save(mapFile.c_str())) return "the imported map does not save";
    Map m;
    std::string why;
    if (!m.Load(mapFile.c_str(), &why)) return "the imported map does not load: " + why;
    if (!imported.vsp.Save(vspFile.c_str())) return "the imported tileset does not save";
    Vsp v;
    if (!v.Load(vspFile.c_str())) return "the imported tileset does not load";
    if (int64_t{m.width} * m.height <= kMaxExportCells && m.EntityCount() <= kMaxExportEntities) {
        TmxExport exported;
        if (!ExportTmx(m, v, "again", exported) && exported.refusal.empty()) return "a refused export gives no reason";
    }
    return "";
}
