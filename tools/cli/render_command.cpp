// gridlark-cli render: composes a map picture with the editor's own
// renderer, block by block, and streams it to a PNG one band of blocks at a
// time, so memory follows the picture's width, not its area.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <cxxopts.hpp>

#include "app/file_names.h"
#include "cli.h"
#include "core/file.h"
#include "core/map.h"
#include "image/block_painter.h"
#include "image/png_stream_writer.h"
#include "mapview/map_renderer.h"
#include "tileset/vsp.h"

namespace cli {
namespace {

constexpr int kBlock = BlockPainter::kBlockSize;

// Collects the blocks of one band (one row of blocks) as RGBA rows.
class BandSink : public BlockSink {
public:
    // The buffer has room for a full band even when the picture is lower than one block, and it is
    // reused for every band. A picture 640 pixels wide needs 640 * 128 * 4 = 327680 bytes,
    // whatever its height.
    BandSink(int width_, int height_) : width(width_), height(height_), band(static_cast<size_t>(width_) * kBlock * 4) {}

    // Copies one block into the band, cut off at the picture's right and bottom edges. Here x and
    // y are picture pixels; x also places the block within the band, while y only decides how many
    // rows remain, because each band starts at the top of the buffer. In a picture 300 wide, the
    // block at x 256 gives 300 - 256 = 44 columns.
    void ShowBlock(const uint32_t* pixels, int x, int y) override {
        const int columns = std::min(kBlock, width - x);
        const int rows = std::min(kBlock, height - y);
        for (int i = 0; i < rows; ++i) {
            uint8_t* out = band.data() + (static_cast<size_t>(i) * width + x) * 4;
            // Source rows are always kBlock pixels apart, even when fewer columns are copied,
            // while output rows are one picture width apart.
            const uint32_t* in = pixels + i * kBlock;
            for (int j = 0; j < columns; ++j) {
                // Surface 0xXXRRGGBB to the bytes red, green, blue; the view
                // is opaque, whatever the undisplayed byte holds.
                const uint32_t p = SwapRedBlue(in[j]) | 0xFF000000u;
                // The byte order relies on a little-endian machine. The surface pixel 0x00112233
                // becomes 0xFF332211, which lies in memory as 11 22 33 FF: red, green, blue,
                // alpha.
                std::memcpy(out + 4 * j, &p, 4);
            }
        }
    }
    // Reports the size of the whole picture, not of the band, so the view is that of the full
    // picture although only one row of blocks is held at a time.
    void GetClientSize(int& w, int& h) override {
        w = width;
        h = height;
    }

    const int width;
    const int height;
    std::vector<uint8_t> band;
};

// A whole number and nothing else.
bool ParseNumber(const std::string& text, int64_t& n) {
    // stoll throws when there are no digits or the value does not fit, and both cases end as
    // false. It stops quietly at the first foreign character, so "12x" is caught by comparing the
    // used length; n already holds 12 by then, and callers must not use it after false.
    try {
        size_t used = 0;
        n = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool ParsePair(const std::string& text, char separator, int64_t& a, int64_t& b) {
    // Splits at the first separator only. "640x480" gives 640 and 480, while "1,2,3" fails because
    // the second part, "2,3", is not wholly a number.
    const size_t at = text.find(separator);
    return at != std::string::npos && ParseNumber(text.substr(0, at), a) && ParseNumber(text.substr(at + 1), b);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test includes the end position so that an empty last item is kept: "2," gives "2" and
    // "", and an empty text gives one empty item. The callers then reject such items as usage
    // errors instead of silently skipping them.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Counts cells, not distinct tiles, in at most the first six layers, whether or not they are
// hidden. With 40 tiles the valid numbers are 0 to 39, so a cell holding 40 counts. A negative
// tile count is treated as 0 before the unsigned comparison, where it would otherwise become a
// huge limit.
int64_t CountTilesPastTheTileset(const Map& map, int tileCount) {
    int64_t bad = 0;
    for (int l = 0; l < std::min(map.LayerCount(), 6); ++l)
        for (uint32_t t : map.layers[l]) bad += t >= static_cast<uint32_t>(std::max(tileCount, 0));
    return bad;
}

}  // namespace

// Fills path on success and why on failure. The map export uses it too, so both commands find a
// map's tileset by the same rule.
bool TilesetBesideMap(const std::string& mapFile, const char* vspName, std::string& path, std::string& why) {
    FixedString found;
    if (!TilesetPathFor(mapFile.c_str(), vspName, found)) {
        why = std::string("the map's tileset name \"") + vspName +
              "\" does not name a file next to the map (a map may not reach into other folders); "
              "give the tileset with --tileset";
        return false;
    }
    path = HostPath(found.text).text;
    return true;
}

int RunRender(int argc, char** argv) {
    cxxopts::Options options(
        "gridlark-cli render",
        "Draws a map as the editor's map view shows it (layers in render-string order with their parallax, "
        "optional overlays) and writes the picture as a PNG. The picture is composed and written in bands "
        "of 128-pixel blocks, so any map size renders in little memory.");
    options.positional_help("MAP OUT.png");
    options.add_options()
        ("tileset", "the tileset to draw with (default: the map's tileset, next to the map file)",
         cxxopts::value<std::string>())
        ("scroll", "view scroll position X,Y in map pixels (default 0,0)", cxxopts::value<std::string>())
        ("size", "picture size WxH in pixels (default: the whole map)", cxxopts::value<std::string>())
        ("hide", "layers to hide, e.g. 2,3 (layers count from 1)", cxxopts::value<std::string>())
        ("overlays", "overlays to draw: any of obstructions,zones,entities", cxxopts::value<std::string>())
        ("fast", "compress quickly (zlib level 1, one filter for every row): several times faster, "
                 "a larger file")
        ("threads", "threads that compress the picture (default: one per processor core)", cxxopts::value<std::string>())
        ("map", "the map file", cxxopts::value<std::string>())
        ("out", "the PNG file to write", cxxopts::value<std::string>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"map", "out"}, result);
    // A result of zero or more is the exit code to leave with; a negative one means the command
    // goes on.
    if (rc >= 0) return rc;
    const std::string mapFile = result["map"].as<std::string>();
    const std::string outFile = result["out"].as<std::string>();
    if (!OutputsPlaceable({outFile}, rc)) return rc;

    int64_t scrollX = 0, scrollY = 0;
    if (result.count("scroll")) {
        // The upper limit is what lets the 64-bit values be narrowed to int for the renderer's
        // view further down.
        if (!ParsePair(result["scroll"].as<std::string>(), ',', scrollX, scrollY) || scrollX < 0 || scrollY < 0 ||
            scrollX > INT32_MAX || scrollY > INT32_MAX)
            return UsageError("--scroll takes X,Y with 0 <= X, Y <= 2147483647");
    }
    // The value -1 marks a size that was not given. It passes the larger-than-map test below and
    // is then replaced by the map's own size.
    int64_t width = -1, height = -1;
    if (result.count("size")) {
        if (!ParsePair(result["size"].as<std::string>(), 'x', width, height) || width < 1 || height < 1 ||
            width > PngStreamWriter::kMaxSide || height > PngStreamWriter::kMaxSide)
            return UsageError("--size takes WxH with 1 <= W, H <= " + std::to_string(PngStreamWriter::kMaxSide));
    }
    std::vector<int> hidden;
    if (result.count("hide")) {
        for (const std::string& item : SplitList(result["hide"].as<std::string>())) {
            int64_t n = 0;
            // A failed parse may leave a number in n, as "3x" leaves 3, so it is reset to 0 for
            // the range check to refuse.
            if (!ParseNumber(item, n)) n = 0;
            if (n < 1 || n > 6) return UsageError("--hide takes layer numbers 1 to 6, e.g. 2,3");
            hidden.push_back(static_cast<int>(n) - 1);
        }
    }
    bool obstructions = false, zones = false, entities = false;
    if (result.count("overlays")) {
        for (const std::string& item : SplitList(result["overlays"].as<std::string>())) {
            if (item == "obstructions") obstructions = true;
            else if (item == "zones") zones = true;
            else if (item == "entities") entities = true;
            else return UsageError("--overlays takes obstructions, zones and entities, not '" + item + "'");
        }
    }

    constexpr int kMaxThreads = PngStreamWriter::kMaxThreads;
    // hardware_concurrency may return 0 when the number of cores is unknown; the clamp turns that
    // into one thread.
    int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    if (result.count("threads")) {
        int64_t n = 0;
        if (!ParseNumber(result["threads"].as<std::string>(), n)) n = 0;
        if (n < 1 || n > kMaxThreads)
            return UsageError("--threads takes a number from 1 to " + std::to_string(kMaxThreads));
        threads = static_cast<int>(n);
    }
    PngStreamWriter::Options compression =
        result.count("fast") ? PngStreamWriter::Fast(threads) : PngStreamWriter::Small(threads);
    compression.opaque = true;  // the view is opaque: no alpha channel to store

    Map map;
    std::string why;
    if (!map.Load(mapFile.c_str(), &why)) return FileError(mapFile, why.empty() ? "cannot load the map" : why);
    std::string tilesetFile;
    if (result.count("tileset")) tilesetFile = result["tileset"].as<std::string>();
    else if (!TilesetBesideMap(mapFile, map.VspName(), tilesetFile, why)) return FileError(mapFile, why);
    // This check has to wait until the tileset's path is known, and it must come before the output
    // is opened, so that the picture cannot overwrite the map or tileset it is drawn from.
    if (!OutputsApart({mapFile, tilesetFile}, {outFile}, rc)) return rc;
    Vsp vsp;
    if (!vsp.Load(tilesetFile.c_str()))
        return FileError(tilesetFile, std::string("cannot load the tileset: ") +
                                          (*LastFileProblem() ? LastFileProblem() : "damaged, or not a tileset"));

    // Widening before the multiplication keeps a large map from overflowing int, so the size
    // checks below compare true values.
    const int64_t mapWidth = static_cast<int64_t>(map.width) * vsp.tileWidth;
    const int64_t mapHeight = static_cast<int64_t>(map.height) * vsp.tileHeight;
    // A picture larger than the whole map shows only background: hours of
    // work for nothing, so it is refused.
    if (width > mapWidth || height > mapHeight)
        return UsageError("--size " + std::to_string(width) + "x" + std::to_string(height) +
                          " is larger than the whole map, " + std::to_string(mapWidth) + "x" +
                          std::to_string(mapHeight) + " pixels; a picture is at most the map's size");
    if (width < 0) {
        width = mapWidth;
        height = mapHeight;
        if (width > PngStreamWriter::kMaxSide || height > PngStreamWriter::kMaxSide)
            return UsageError("the whole map is " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels, more than a PNG side of " + std::to_string(PngStreamWriter::kMaxSide) +
                              "; choose a part with --scroll and --size");
    }

    if (const int64_t bad = CountTilesPastTheTileset(map, vsp.TileCount()))
        fprintf(stderr, "gridlark-cli: %s: warning: %lld cells hold tiles beyond the tileset's %d; they are left empty\n",
                mapFile.c_str(), static_cast<long long>(bad), vsp.TileCount());

    // As the editor opens a map: every layer shown.
    MapRenderer renderer(map, vsp);
    // The list has at least ten entries, so the indices 0 to 5 that --hide can produce are in
    // range even when the map has fewer layers.
    renderer.view.layerVisible.assign(std::max<size_t>(10, static_cast<size_t>(map.LayerCount())), true);
    for (int l : hidden) renderer.view.layerVisible[l] = false;
    renderer.view.showObstructions = obstructions;
    renderer.view.showZones = zones;
    renderer.view.showEntities = entities;
    renderer.view.scrollX = static_cast<int>(scrollX);
    renderer.view.scrollY = static_cast<int>(scrollY);
    renderer.RefreshTileImages(-1);

    BandSink sink(static_cast<int>(width), static_cast<int>(height));
    // The painter and renderer point at each other, and the painter also at the sink. All three
    // are locals of this function, so they stay alive through the whole loop.
    BlockPainter painter(MapRenderer::RenderCallback, &renderer, &sink);
    renderer.painter = &painter;

    PngStreamWriter png;
    if (!png.Open(outFile.c_str(), sink.width, sink.height, compression))
        return FileError(outFile, "cannot create the file: " + FileProblem());
    // Rounds up so that a partly filled block at the edge is still painted: a width of 300 gives
    // (300 + 127) / 128 = 3 columns.
    const int columns = (sink.width + kBlock - 1) / kBlock;
    const int bands = (sink.height + kBlock - 1) / kBlock;
    for (int by = 0; by < bands; ++by) {
        // The whole row of blocks has to be painted before the band is written, because the next
        // band overwrites the same buffer.
        for (int bx = 0; bx < columns; ++bx) painter.PaintBlock(bx, by);
        // The last band may be lower than a block: with height 300 the third band has 300 - 256 =
        // 44 rows, and rows left over from the band before are not written.
        const int rows = std::min(kBlock, sink.height - by * kBlock);
        if (!png.WriteRows(sink.band.data(), rows, static_cast<int64_t>(sink.width) * 4))
            return FileError(outFile, "cannot write the file: " + FileProblem());
    }
    if (!png.Finish()) return FileError(outFile, "cannot write the file: " + FileProblem());
    return kExitOk;
}

}  // namespace cli
