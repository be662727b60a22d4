// ImportTmx: the <map> element, its exported properties, and the order in
// which the reader's parts (tmx_reader.h) read the rest.
#include "tmx/tmx_import.h"

#include <cstring>

#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace {

// The render string for the layers as the file stacks them: the exported
// one when the stacking is still the one it gives; otherwise its layer
// characters replaced, in order, by the layers now shown.
std::string RenderStringFor(const std::string& stored, bool haveStored, int layerCount,
                            const std::vector<int>& order, const std::vector<bool>& visible) {
    // Layer indices count from 0 and render characters from 1, so a visible layer with order 2
    // adds '3'. Hidden layers add nothing.
    std::string digits;
    for (size_t k = 0; k < order.size(); ++k)
        if (visible[k]) digits += static_cast<char>('1' + order[k]);
    // Without a stored string the visible layers come first: two visible layers in order 0, 1 give
    // "12ER".
    if (!haveStored) return digits + "ER";
    // The stored string is kept verbatim only if both the stacking and the visibility still agree
    // with it; a change to either rebuilds it below.
    const TmxLayerOrder expected = LayerOrderOf(stored.c_str(), layerCount);
    if (expected.order == order && expected.visible == visible) return stored;
    std::string out;
    // With "1E2R" stored, digits "21" give "2E1R", and digits "213" give "2E13R": the surplus goes
    // in after the last replaced character. With digits "3" the second slot is dropped, giving
    // "3ER". If no slot was filled, insertAt stays 0 and the digits go in front.
    size_t used = 0, insertAt = 0;
    for (char c : stored) {
        if (c < '1' || c > '6') {
            out += c;
            continue;
        }
        if (used < digits.size()) {
            out += digits[used++];
            insertAt = out.size();
        }
    }
    out.insert(insertAt, digits.substr(used));
    return out;
}

}  // namespace

// Here why is bound to out.refusal, so a helper that is handed why and fails has already set the
// import's refusal.
TmxReader::TmxReader(const std::string& tmxName, TmxFiles& files_, TmxImport& out_)
    : files(files_), out(out_), folder(std::filesystem::path(tmxName).parent_path()), why(out_.refusal) {}

// Returns false so that a failing step can store its reason and leave in one statement.
bool TmxReader::Refuse(const std::string& reason) {
    why = reason;
    return false;
}

// The order matters: the header gives the cell count that layers are checked against, the tilesets
// must be known before a layer's gids can be looked up, and the layers mark which tilesets are
// used before ReadMapTileset runs.
bool TmxReader::Read(const std::string& text) {
    if (!ParseXml(doc, text, "TMX", why)) return false;
    pugi::xml_node map = doc.child("map");
    if (!map) return Refuse("not a TMX file: no <map> element");
    if (!ReadHeader(map)) return false;
    for (pugi::xml_node ts : map.children("tileset"))
        if (!ReadTileset(ts)) return false;
    if (!ReadLayers(map) || !ReadMapTileset()) return false;

    const int layerCount = static_cast<int>(layers.size());
    // ReadHeader could check the size for one layer only; now that the layer count is known, the
    // total is checked before any grid is allocated.
    if (!Map::SizeAllowed(width, height, layerCount)) return Refuse("<map> holds more tile cells than a map may");
    // Fills order and visible, which PutLayers and ReadMapProperties index by the layer's position
    // in the file.
    NumberLayers();
    Map m;
    m.width = static_cast<int32_t>(width);
    m.height = static_cast<int32_t>(height);
    // All grids start at 0, and the Put methods rely on that for the cells they skip.
    m.layers.assign(static_cast<size_t>(layerCount), std::vector<uint32_t>(cells));
    m.layerInfo.assign(static_cast<size_t>(layerCount), LayerInfo{});
    m.obstruction.assign(cells, 0);
    m.zoneMap.assign(cells, 0);
    // These fill the local map, so out.map is replaced only once every step has succeeded.
    if (!PutLayers(m) || !PutObstructions(m) || !PutZones(m) || !ReadEntities(m) || !ReadMapProperties(map, m))
        return false;
    out.map = std::move(m);
    return true;
}

// Orientation, finiteness, the map's size and its tiles' size.
bool TmxReader::ReadHeader(pugi::xml_node map) {
    // A missing attribute reads as an empty string and is refused as well.
    const std::string orientation = map.attribute("orientation").value();
    if (orientation != "orthogonal")
        return Refuse("<map orientation=\"" + orientation + "\">: only orthogonal maps can be imported");
    // A map without the attribute counts as finite.
    if (map.attribute("infinite") && strcmp(map.attribute("infinite").value(), "0") != 0)
        return Refuse(std::string("<map infinite=\"") + map.attribute("infinite").value() +
                      "\">: infinite maps cannot be imported; make the map finite in Tiled");
    // The lower bound of 1 also keeps the later divisions by width, which turn a cell index into
    // coordinates, from dividing by zero.
    if (!ParseInt(map.attribute("width").value(), 1, INT32_MAX, width) ||
        !ParseInt(map.attribute("height").value(), 1, INT32_MAX, height) ||
        !ParseInt(map.attribute("tilewidth").value(), 1, Vsp::kMaxTileSide, tileWidth) ||
        !ParseInt(map.attribute("tileheight").value(), 1, Vsp::kMaxTileSide, tileHeight))
        return Refuse("<map> has no valid size or tile size");
    if (!Map::SizeAllowed(width, height, 1))
        return Refuse("<map> is " + std::to_string(width) + " x " + std::to_string(height) +
                      " tiles, larger than a map may be");
    // Both factors are widened before multiplying, so the product is not computed in a narrower
    // type.
    cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (map.attribute("parallaxoriginx") || map.attribute("parallaxoriginy"))
        out.warnings.push_back(std::string("<map>: parallax origin (") + map.attribute("parallaxoriginx").as_string("0") +
                               ", " + map.attribute("parallaxoriginy").as_string("0") +
                               ") left out; the map's parallax layers scroll from its top left corner");
    // This list has to match the names ReadMapProperties reads; a name missing here would be
    // reported as left out although it is imported.
    WarnForeignProperties(map.child("properties"), "<map>",
                          {"musicName", "vspName", "renderString", "headerValue1", "headerValue2", "headerFlag"});
    return true;
}

// The map's own fields ExportTmx keeps in <map>'s properties, and the
// render string for the layers as the file shows them.
bool TmxReader::ReadMapProperties(pugi::xml_node map, Map& m) {
    pugi::xml_node props = map.child("properties");
    FixedString renderString, vspProperty;
    int64_t header1 = 0, header2 = 0, flag = 0;
    // The ranges passed here are those of the target fields, so the narrowing casts below lose
    // nothing.
    if (!PropertyText(props, "musicName", "<map>", m.musicName, why) ||
        !PropertyText(props, "vspName", "<map>", vspProperty, why) ||
        !PropertyText(props, "renderString", "<map>", renderString, why) ||
        !PropertyNumber(props, "headerValue1", "<map>", INT32_MIN, INT32_MAX, header1, why) ||
        !PropertyNumber(props, "headerValue2", "<map>", INT32_MIN, INT32_MAX, header2, why) ||
        !PropertyNumber(props, "headerFlag", "<map>", 0, 255, flag, why))
        return false;
    m.headerValue1 = static_cast<int32_t>(header1);
    m.headerValue2 = static_cast<int32_t>(header2);
    m.headerFlag = static_cast<uint8_t>(flag);
    // Whether the property exists is passed separately from its text, so a stored empty string is
    // not mistaken for a missing one.
    m.renderString = RenderStringFor(renderString.text, static_cast<bool>(Property(props, "renderString")),
                                     m.LayerCount(), order, visible)
                         .c_str();
    // ImportTmx has put the caller's name in out.vspName beforehand; it stays unless the TMX
    // carries its own, and the map gets whichever won.
    if (Property(props, "vspName")) out.vspName = vspProperty.text;
    m.vspName = out.vspName.c_str();
    return true;
}

}  // namespace tmx_reader

// Clears the lists, counts and refusal so that a result can be reused. The map is not cleared:
// after a refusal it may still hold an earlier import's, so check the return value first.
bool ImportTmx(const std::string& text, const std::string& tmxName, TmxFiles& files, const std::string& vspName,
               TmxImport& result) {
    result.vspName = vspName;
    result.tilesetRecords = false;
    result.inputs.clear();
    result.warnings.clear();
    result.refusal.clear();
    result.tilesetsMerged = 0;
    result.tilesBaked = 0;
    tmx_reader::TmxReader reader(tmxName, files, result);
    return reader.Read(text);
}

// Compares the tile size, count and pixels, and then the records. The existing tileset stays
// converted to 32 bits even when the answer is false.
bool TmxTilesetMatches(Vsp& existing, const TmxImport& imported) {
    const Vsp& v = imported.vsp;
    existing.ConvertTo32();
    // The sizes and count are compared first because memcmp runs over the length computed from the
    // existing tileset, which fits the imported pixels only when these agree.
    if (existing.tileWidth != v.tileWidth || existing.tileHeight != v.tileHeight || existing.tileCount != v.tileCount ||
        memcmp(existing.pixels.get(), v.pixels.get(), static_cast<size_t>(existing.tileCount) * existing.TileBytes()) != 0)
        return false;
    // Without records in the TMX, equal pixels are enough; differing descriptions or strands are
    // then not held against the tileset.
    return !imported.tilesetRecords || (memcmp(existing.description, v.description, sizeof v.description) == 0 &&
                                        memcmp(existing.anims, v.anims, sizeof v.anims) == 0);
}
