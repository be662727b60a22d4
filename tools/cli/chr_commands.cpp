// Sprite sets in gridlark-cli: recognised by loading (the version byte 2, 4
// or 5 alone says little), printed by info, converted to version 5.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "core/file.h"
#include "sprite/chr.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// Returns 0 when the file cannot be opened, has no first byte, or starts with another number, so a
// nonzero result is one of the three versions.
int ChrVersion(const std::string& file) {
    File f;
    uint8_t version = 0;
    if (f.OpenRead(file.c_str(), true)) f.ReadValue(version);
    return version == 2 || version == 4 || version == 5 ? version : 0;
}

// The loader alone decides whether the file is accepted. The version byte is looked at only after
// a failure, to choose between "damaged" and "not a sprite file"; exitCode is left untouched on
// success.
bool LoadChr(const std::string& file, Chr& c, int& exitCode) {
    if (c.Load(file.c_str())) return true;
    exitCode = ChrVersion(file)
                   ? FileError(file, "refused: a damaged or truncated sprite file, or one with impossible sizes")
                   : FileError(file, "not a sprite file (the version must be 2, 4 or 5)");
    return false;
}

// The version is passed in because the callers read it from the file separately. Keys appear in
// the output in the order they are set here.
Json ChrJson(const Chr& c, int version, bool cells) {
    Json j;
    j["kind"] = "chr";
    j["version"] = version;
    j["bpp"] = c.bpp;
    j["frameWidth"] = c.frameWidth;
    j["frameHeight"] = c.frameHeight;
    j["hotspotX"] = c.hotspotX;
    j["hotspotY"] = c.hotspotY;
    j["hotspotWidth"] = c.hotspotWidth;
    j["hotspotHeight"] = c.hotspotHeight;
    j["description"] = JsonText(c.description.text);
    Json scripts = Json::array();
    for (const FixedString& s : c.scripts) scripts.push_back(JsonText(s.text));
    j["scripts"] = std::move(scripts);
    Json frames = Json::array();
    for (const Image& f : c.frames) {
        Json fj{{"width", f.width}, {"height", f.height}};
        // Pixels are bulk data, so they are added only on request; width and height are listed for
        // each frame either way.
        if (cells) {
            fj["pixels"] = HexBytes(f.pixels.data(), f.ByteCount());
            // The test is on the frame's own depth, not the set's: a palette is printed only for
            // frames of one byte per pixel.
            if (f.bpp == 1) fj["palette"] = HexBytes(f.palette, sizeof f.palette);
        }
        frames.push_back(std::move(fj));
    }
    j["frames"] = std::move(frames);
    return j;
}

// The size the frames have: every frame carries its own, which the set's
// stored frame size need not match. Without frames, the stored size.
std::string FrameSizeText(const Chr& c) {
    auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    if (c.frames.empty()) return "frame size " + size(c.frameWidth, c.frameHeight);
    std::vector<std::pair<int, int>> sizes;
    // Collects the distinct sizes in order of first appearance, so the text follows the order of
    // the frames.
    for (const Image& f : c.frames)
        if (std::find(sizes.begin(), sizes.end(), std::make_pair(f.width, f.height)) == sizes.end())
            sizes.emplace_back(f.width, f.height);
    if (sizes.size() == 1) return "frame size " + size(sizes[0].first, sizes[0].second);
    std::string text = "frames of " + std::to_string(sizes.size()) + " sizes: ";
    // At most four sizes are named: six different ones give "frames of 6 sizes: ", the first four,
    // then ", ...".
    for (size_t i = 0; i < sizes.size() && i < 4; ++i) text += (i ? ", " : "") + size(sizes[i].first, sizes[i].second);
    return text + (sizes.size() > 4 ? ", ..." : "");
}

// Texts are printed here as their raw bytes, whereas ChrJson converts them to valid UTF-8. Scripts
// and frames are numbered from 0.
void PrintSummary(const std::string& file, const Chr& c, int version, bool cells) {
    printf("%s: sprite set, version %d\n", file.c_str(), version);
    printf("frames: %d, %d byte%s per pixel, %s\n", c.FrameCount(), c.bpp, c.bpp == 1 ? "" : "s",
           FrameSizeText(c).c_str());
    printf("hotspot: (%d, %d) %d x %d\n", c.hotspotX, c.hotspotY, c.hotspotWidth, c.hotspotHeight);
    printf("description: %s\n", c.description.text);
    printf("scripts: %zu\n", c.scripts.size());
    for (size_t i = 0; i < c.scripts.size(); ++i) printf("  %zu: %s\n", i, c.scripts[i].text);
    for (int i = 0; i < c.FrameCount(); ++i) {
        const Image& f = c.frames[static_cast<size_t>(i)];
        printf("frame %d: %d x %d\n", i, f.width, f.height);
        if (cells) {
            printf("  pixels: %s\n", HexBytes(f.pixels.data(), f.ByteCount()).c_str());
            if (f.bpp == 1) printf("  palette: %s\n", HexBytes(f.palette, sizeof f.palette).c_str());
        }
    }
}

int ChrInfo(const std::string& file, const InfoOptions& options) {
    Chr c;
    int rc = kExitOk;
    if (!LoadChr(file, c, rc)) return rc;
    // Read only after a successful load, by opening the file a second time.
    int version = ChrVersion(file);
    if (options.json)
        PrintJson(ChrJson(c, version, options.cells));
    else
        PrintSummary(file, c, version, options.cells);
    return kExitOk;
}

int ChrConvert(const std::string& in, const std::string& out) {
    Chr c;
    int rc = kExitOk;
    // Returning here means the output is not touched when the input is refused.
    if (!LoadChr(in, c, rc)) return rc;
    // FileProblem reports the last file operation, so it has to be asked right after the failed
    // save, before any other file call.
    if (!c.Save(out.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    return kExitOk;
}

}  // namespace

// The extern declaration in cli.h gives this constant external linkage; a const at namespace scope
// would otherwise be private to its file and main.cpp could not link to it. The two functions stay
// local and are reached only through these pointers.
const Kind kChrKind = {"chr", "sprite sets (.chr), versions 2, 4 and 5", FileKind::SpriteSet, ChrInfo, ChrConvert};

}  // namespace cli
