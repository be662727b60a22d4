// The TMX reader's tilesets: <tileset> elements, embedded or external
// (.tsx, read through TmxFiles), cut from one image or a collection of
// images, and the records ExportTmx keeps in a tileset's properties.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/png_io.h"
#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace fs = std::filesystem;
namespace {

// An <image>'s transparent colour (`trans`, "#rrggbb" or "rrggbb"), if any.
bool ReadKey(pugi::xml_node image, bool& keyed, uint8_t key[3]) {
    std::string trans = image.attribute("trans").value();
    if (!trans.empty() && trans[0] == '#') trans.erase(0, 1);
    if (trans.empty()) return true;
    char* end = nullptr;
    const unsigned long rgb = strtoul(trans.c_str(), &end, 16);
    if (trans.size() != 6 || *end) return false;
    keyed = true;
    key[0] = static_cast<uint8_t>(rgb >> 16);
    key[1] = static_cast<uint8_t>(rgb >> 8);
    key[2] = static_cast<uint8_t>(rgb);
    return true;
}

}  // namespace

bool TmxReader::ReadTileset(pugi::xml_node ref) {
    TmxTileset ts;
    int64_t firstGid = 0;
    if (!ParseInt(ref.attribute("firstgid").value(), 1, kTmxMaxGid, firstGid))
        return Refuse("a <tileset> has no valid firstgid");
    ts.firstGid = static_cast<uint32_t>(firstGid);
    pugi::xml_node node = ref;
    fs::path base = folder;
    if (ref.attribute("source")) {
        // Names with "/" on every system, so that a file set in memory is
        // keyed alike everywhere (Windows opens them as well).
        const std::string source = (folder / fs::path(ref.attribute("source").value())).generic_string();
        tsxDocs.push_back(std::make_unique<pugi::xml_document>());
        pugi::xml_document& tsx = *tsxDocs.back();
        std::string text, problem;
        if (!files.Read(source, kTmxMaxFileBytes, text, problem) || !ParseXml(tsx, text, "TSX", problem))
            return Refuse("tileset file " + source + ": " + problem);
        out.inputs.push_back(source);
        node = tsx.child("tileset");
        if (!node) return Refuse("tileset file " + source + " holds no <tileset>");
        base = fs::path(source).parent_path();
    }
    if (!ReadTilesetAttributes(node, ts) || !ReadTilesetImage(node, base, ts)) return false;
    tilesets.push_back(ts);
    return true;
}

bool TmxReader::ReadTilesetAttributes(pugi::xml_node node, TmxTileset& ts) {
    ts.where = "tileset " + Quote(node.attribute("name").value());
    ts.properties = node.child("properties");
    ts.markers = strcmp(node.attribute("name").value(), kTmxMarkerTileset) == 0;
    if (!ParseInt(node.attribute("tilewidth").value(), 1, Vsp::kMaxTileSide, ts.tileWidth) ||
        !ParseInt(node.attribute("tileheight").value(), 1, Vsp::kMaxTileSide, ts.tileHeight))
        return Refuse(ts.where + " has no valid tile size");
    if (node.attribute("tilecount") && !ParseInt(node.attribute("tilecount").value(), 0, INT32_MAX, ts.tileCount))
        return Refuse(ts.where + " has an invalid tilecount");
    if (node.attribute("columns") && !ParseInt(node.attribute("columns").value(), 0, INT32_MAX, ts.columns))
        return Refuse(ts.where + " has an invalid columns count");
    if ((node.attribute("margin") && !ParseInt(node.attribute("margin").value(), 0, INT32_MAX, ts.margin)) ||
        (node.attribute("spacing") && !ParseInt(node.attribute("spacing").value(), 0, INT32_MAX, ts.spacing)))
        return Refuse(ts.where + " has an invalid margin or spacing");
    return true;
}

// The image's name (read only when the map draws from this tileset) and
// its transparent colour; without one, a collection of images.
bool TmxReader::ReadTilesetImage(pugi::xml_node node, const fs::path& base, TmxTileset& ts) {
    pugi::xml_node image = node.child("image");
    if (!image) return ReadImageCollection(node, base, ts);
    ts.image = (base / fs::path(image.attribute("source").value())).generic_string();
    out.inputs.push_back(ts.image);
    if (!ReadKey(image, ts.keyed, ts.key)) return Refuse(ts.where + " has an invalid transparent colour");
    return true;
}

// The <tile> elements with an image each, sorted by id (Tiled keeps the
// ids of removed tiles unused). A tile showing only a part of its image
// (x, y, width, height) is refused: the merge takes whole images.
bool TmxReader::ReadImageCollection(pugi::xml_node node, const fs::path& base, TmxTileset& ts) {
    for (pugi::xml_node tile : node.children("tile")) {
        pugi::xml_node image = tile.child("image");
        if (!image) continue;
        int64_t id = 0;
        if (!ParseInt(tile.attribute("id").value(), 0, kTmxMaxGid, id))
            return Refuse(ts.where + " has a <tile> without a valid id");
        const std::string where = ts.where + ", tile " + std::to_string(id);
        if (tile.attribute("x") || tile.attribute("y") || tile.attribute("width") || tile.attribute("height"))
            return Refuse(where + " shows a part of its image; only whole images can be imported");
        if (static_cast<int64_t>(ts.images.size()) == kMaxSheetTiles)
            return Refuse(ts.where + " has more than " + std::to_string(kMaxSheetTiles) +
                          " tiles; an import takes at most " + std::to_string(kMaxSheetTiles));
        const std::string source = (base / fs::path(image.attribute("source").value())).generic_string();
        out.inputs.push_back(source);
        TmxImageTile t;
        t.id = static_cast<uint32_t>(id);
        t.image = source;
        if (!ReadKey(image, t.keyed, t.key)) return Refuse(where + " has an invalid transparent colour");
        ts.images.push_back(t);
    }
    std::sort(ts.images.begin(), ts.images.end(),
              [](const TmxImageTile& a, const TmxImageTile& b) { return a.id < b.id; });
    for (size_t i = 1; i < ts.images.size(); ++i)
        if (ts.images[i].id == ts.images[i - 1].id)
            return Refuse(ts.where + " has two tiles " + std::to_string(ts.images[i].id));
    return true;
}

int TmxReader::TilesetOf(uint32_t gid) const {
    int found = -1;
    for (size_t i = 0; i < tilesets.size(); ++i)
        if (tilesets[i].firstGid <= gid &&
            (found < 0 || tilesets[i].firstGid > tilesets[static_cast<size_t>(found)].firstGid))
            found = static_cast<int>(i);
    return found;
}

// The description and strands ExportTmx keeps in the tileset's properties.
bool TmxReader::ReadTilesetRecords(const TmxTileset& ts) {
    if (!ts.properties) return true;
    out.tilesetRecords = true;
    FixedString description;
    if (!PropertyText(ts.properties, "description", ts.where, description, why)) return false;
    if (description.Length() > Vsp::kDescriptionBytes)
        return Refuse(ts.where + ", property \"description\" is longer than a tileset's " +
                      std::to_string(Vsp::kDescriptionBytes) + " characters");
    Vsp& vsp = out.vsp;
    memset(vsp.description, 0, sizeof vsp.description);
    memcpy(vsp.description, description.text, static_cast<size_t>(description.Length()));
    for (int s = 0; s < Vsp::kAnimCount; ++s) {
        const std::string prefix = "strand " + std::to_string(s) + " ";
        int64_t first = 0, last = 0, delay = 0, mode = 0, reserved = 0;
        if (!PropertyNumber(ts.properties, (prefix + "first").c_str(), ts.where, 0, UINT16_MAX, first, why) ||
            !PropertyNumber(ts.properties, (prefix + "last").c_str(), ts.where, 0, UINT16_MAX, last, why) ||
            !PropertyNumber(ts.properties, (prefix + "delay").c_str(), ts.where, 0, UINT16_MAX, delay, why) ||
            !PropertyNumber(ts.properties, (prefix + "reserved").c_str(), ts.where, 0, UINT16_MAX, reserved, why) ||
            !PropertyNumber(ts.properties, (prefix + "mode").c_str(), ts.where, INT32_MIN, INT32_MAX, mode, why))
            return false;
        VspAnim& a = vsp.anims[s];
        a.first = static_cast<uint16_t>(first);
        a.last = static_cast<uint16_t>(last);
        a.delay = static_cast<uint16_t>(delay);
        a.reserved = static_cast<uint16_t>(reserved);
        a.mode = static_cast<int32_t>(mode);
    }
    return true;
}

}  // namespace tmx_reader
