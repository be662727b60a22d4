// The TMX fuzz target's check: gridlark-cli's import-tmx on the input, in a
// scratch folder that also holds a small tile sheet (sheet.png) and a PNG
// header claiming 16384 x 16384 pixels (huge.png) for the input to name. The
// command must end with 0 or 1, never crash or ask for memory beyond its
// limits, and what it accepts must load back.
#include <filesystem>
#include <string>
#include <vector>

#include "core/map.h"
#include "fuzz/round_trip.h"
#include "image/png_io.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace cli {
int RunImportTmx(int argc, char** argv);
}

namespace {

void PutSheets(const std::string& scratch) {
    namespace fs = std::filesystem;
    const std::string sheet = scratch + "/sheet.png", huge = scratch + "/huge.png";
    if (!fs::exists(sheet)) {
        std::vector<uint8_t> rgba(8 * 8 * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
        WritePng(rgba.data(), 8, 8, sheet.c_str());
    }
    if (!fs::exists(huge)) WriteBytes(huge, PngHeaderOnly(16384, 16384));
}

}  // namespace

std::string CheckTmx(const uint8_t* data, size_t size, const std::string& scratch) {
    PutSheets(scratch);
    const std::string in = scratch + "/in.tmx", out = scratch + "/out.map", vsp = scratch + "/out.vsp";
    WriteBytes(in, std::vector<uint8_t>(data, data + size));
    std::filesystem::remove(out);
    std::filesystem::remove(vsp);
    std::string args[] = {"import-tmx", in, out, "--vsp", vsp};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data()};
    const int rc = cli::RunImportTmx(5, argv);
    if (rc == 1) return "";
    if (rc != 0) return "import-tmx ended with " + std::to_string(rc);
    Map m;
    std::string why;
    if (!m.Load(out.c_str(), &why)) return "the imported map does not load: " + why;
    Vsp v;
    if (!v.Load(vsp.c_str())) return "the imported tileset does not load";
    return "";
}
