// ExportTmx: the TMX map and its external tileset as XML, the tile sheet
// and the marker sheet as PNG, all in memory.
#include "tmx/tmx_export.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <pugixml.hpp>

#include "core/base64.h"
#include "image/image.h"
#include "tileset/tile_sheet.h"
#include "tmx/tmx_common.h"

namespace {

// Digits 0 to 9 in a 3 x 5 pixel font, one row of three bits per entry.
const uint8_t kDigitFont[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

constexpr uint32_t kMarkerBack = 0xA0000000u;  // black at alpha 160 (0xAABBGGRR)
constexpr uint32_t kMarkerInk = 0xFFFFFFFFu;   // opaque white

// Marker tiles 0 to `last` (32 per row, the tiles of the map's size): tile
// v shows the number v in white on dark glass where the tile has room for
// it; tile 0 stays clear (an empty cell never uses it).
Image MarkerSheet(uint32_t last, int tileWidth, int tileHeight) {
    // Values run from 0 to last inclusive, hence one more tile than last. The division rounds up:
    // for last = 40 there are 41 tiles, and (41 + 31) / 32 gives 2 rows.
    const int count = static_cast<int>(last) + 1;
    const int rows = (count + kTileSheetColumns - 1) / kTileSheetColumns;
    Image sheet(kTileSheetColumns * tileWidth, rows * tileHeight, 4);
    for (int v = 1; v < count; ++v) {
        // Value 33 lands in column 1 of row 1.
        const int x0 = v % kTileSheetColumns * tileWidth, y0 = v / kTileSheetColumns * tileHeight;
        for (int y = 0; y < tileHeight; ++y)
            for (int x = 0; x < tileWidth; ++x) sheet.SetPixel(x0 + x, y0 + y, kMarkerBack);
        const std::string digits = std::to_string(v);
        // Each digit takes 3 pixels and a gap of 1, with no gap after the last: "255" is 11 wide.
        // With a pixel of margin on both sides a 16-pixel tile has room for 14, so "4095" at 15 is
        // left out and that tile shows only its background.
        const int textWidth = 4 * static_cast<int>(digits.size()) - 1;
        if (textWidth > tileWidth - 2 || 5 > tileHeight - 2) continue;
        const int tx = x0 + (tileWidth - textWidth) / 2, ty = y0 + (tileHeight - 5) / 2;
        // Bit 4 of a font row is the left column and bit 1 the right, so a row value of 6 lights
        // the left and middle pixels.
        for (size_t d = 0; d < digits.size(); ++d)
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (kDigitFont[digits[d] - '0'][row] & (4 >> col))
                        sheet.SetPixel(tx + 4 * static_cast<int>(d) + col, ty + row, kMarkerInk);
    }
    return sheet;
}

// Without a type attribute TMX takes the property as a string. The text goes through Latin1ToUtf8,
// so control characters in a map's text still give valid XML.
void AddProperty(pugi::xml_node properties, const char* name, const char* latin1Text) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("value") = Latin1ToUtf8(latin1Text).c_str();
}

// Byte fields widen to int64_t on the way in, so they are written as decimal numbers and not as
// characters.
void AddProperty(pugi::xml_node properties, const char* name, int64_t value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("type") = "int";
    p.append_attribute("value") = static_cast<long long>(value);
}

// Layer data as Tiled writes it by default: little-endian 32-bit gids,
// zlib-compressed, base64.
bool AddLayerData(pugi::xml_node layer, const std::vector<uint32_t>& gids) {
    // The bytes are split by shifts, so the order is the same on every machine: gid 258 becomes 02
    // 01 00 00.
    std::vector<uint8_t> raw(gids.size() * 4);
    for (size_t i = 0; i < gids.size(); ++i)
        for (int b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<uint8_t>(gids[i] >> (8 * b));
    // compressBound gives the largest size the result can have, so one call to compress2 has room
    // enough. The call then lowers packedSize to the bytes really written, which is why the
    // encoding below uses it and not packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return false;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "base64";
    data.append_attribute("compression") = "zlib";
    data.text() = EncodeBase64(packed.data(), packedSize).c_str();
    return true;
}

// nextId is shared by all layers and the object group, so each gets its own id. The visible
// attribute is written just for hidden layers, since TMX takes a layer as visible by default.
pugi::xml_node AddTileLayer(pugi::xml_node map, int& nextId, const char* name, const Map& m, bool visible) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = nextId++;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = m.width;
    layer.append_attribute("height") = m.height;
    if (!visible) layer.append_attribute("visible") = 0;
    return layer;
}

// Nine significant digits round the ratio, 1/3 becoming 0.333333333. The exact pair travels in the
// layer's multX, divX, multY and divY properties.
std::string Parallax(int32_t mult, int32_t div) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", static_cast<double>(mult) / div);
    return text;
}

// Collects what pugixml saves; write appends because one save may hand over its output in several
// pieces.
class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string XmlText(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, " ", pugi::format_default, pugi::encoding_utf8);
    return w.text;
}

// Must be called before the root element is appended, as an XML declaration has to stand first in
// the document.
pugi::xml_node AddDeclaration(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    return decl;
}

// What the TMX cannot carry. Empty when the map exports.
std::string WhyNotExportable(const Map& m, const Vsp& vsp) {
    if (m.LayerCount() > kTmxMaxLayers)
        return "the map has " + std::to_string(m.LayerCount()) + " layers; a TMX export holds at most " +
               std::to_string(kTmxMaxLayers) + ", the layers the editor shows";
    if (vsp.tileCount < 1) return "the tileset has no tiles";
    // Leaves room for the markers above the tiles. Tile t has gid t + 1, so markers may start at t
    // + 2, and the highest marker then has gid t + 2 + kTmxMaxMarker, which for the largest t
    // allowed is exactly kTmxMaxGid.
    const uint32_t maxTile = kTmxMaxGid - kTmxMaxMarker - 2;
    // Messages count layers from 1 and cells from 0: in a map 10 wide, index 23 is reported as
    // cell (3, 2).
    for (int l = 0; l < m.LayerCount(); ++l)
        for (size_t i = 0; i < m.layers[static_cast<size_t>(l)].size(); ++i)
            if (m.layers[static_cast<size_t>(l)][i] > maxTile)
                return "layer " + std::to_string(l + 1) + ", cell (" + std::to_string(i % m.width) + ", " +
                       std::to_string(i / m.width) + ") holds tile " +
                       std::to_string(m.layers[static_cast<size_t>(l)][i]) + "; TMX holds tile numbers up to " +
                       std::to_string(maxTile);
    static_assert(kTmxMaxMarker >= 255, "every obstruction byte has a marker");
    for (size_t i = 0; i < m.zoneMap.size(); ++i)
        if (m.zoneMap[i] > kTmxMaxMarker)
            return "zone grid cell (" + std::to_string(i % m.width) + ", " + std::to_string(i / m.width) +
                   ") holds zone " + std::to_string(m.zoneMap[i]) + "; the export takes zone numbers up to " +
                   std::to_string(kTmxMaxMarker);
    // Zones are numbered from 0, so kTmxMaxMarker + 1 of them still leave the last one with a
    // marker of its own.
    if (m.ZoneCount() > static_cast<int>(kTmxMaxMarker) + 1)
        return "the map has " + std::to_string(m.ZoneCount()) + " zones; the export takes at most " +
               std::to_string(kTmxMaxMarker + 1);
    return "";
}

// Writes every field as a property, zeros and empty texts included. The names are the ones
// ReadEntity looks up, so renaming one here means renaming it there too.
void AddEntity(pugi::xml_node group, int id, const Entity& e) {
    pugi::xml_node o = group.append_child("object");
    o.append_attribute("id") = id;
    o.append_attribute("name") = Latin1ToUtf8(e.name.text).c_str();
    o.append_attribute("x") = e.x;
    o.append_attribute("y") = e.y;
    pugi::xml_node p = o.append_child("properties");
    AddProperty(p, "extra", e.extra);
    AddProperty(p, "speed", e.speed);
    AddProperty(p, "obstructedByMap", e.obstructedByMap);
    AddProperty(p, "obstructedByEntities", e.obstructedByEntities);
    AddProperty(p, "obstructsEntities", e.obstructsEntities);
    AddProperty(p, "sprite", e.sprite.text);
    AddProperty(p, "adjacentActivation", e.adjacentActivation);
    AddProperty(p, "activationScript", e.activationScript.text);
    AddProperty(p, "movement", e.movement);
    AddProperty(p, "movementScript", e.movementScript.text);
    AddProperty(p, "steps", e.steps);
    AddProperty(p, "delay", e.delay);
    AddProperty(p, "x1", e.x1);
    AddProperty(p, "y1", e.y1);
    AddProperty(p, "x2", e.x2);
    AddProperty(p, "y2", e.y2);
    AddProperty(p, "wanderZone", e.wanderZone.text);
    AddProperty(p, "chaseTarget", e.chaseTarget.text);
    AddProperty(p, "chaseDistance", e.chaseDistance);
    // The empty child makes this a point object, which has a position but no size.
    o.append_child("point");
}

// The records sit on the zone layer under names such as "zone 3 chance", with the zone's index
// from 0. zoneCount is written even when it is 0, and zones that no cell uses are recorded as
// well.
void AddZoneRecords(pugi::xml_node properties, const Map& m) {
    AddProperty(properties, "zoneCount", m.ZoneCount());
    for (int z = 0; z < m.ZoneCount(); ++z) {
        const Zone& zone = m.zones[static_cast<size_t>(z)];
        const std::string prefix = "zone " + std::to_string(z) + " ";
        AddProperty(properties, (prefix + "name").c_str(), zone.name.text);
        AddProperty(properties, (prefix + "description").c_str(), zone.description.text);
        AddProperty(properties, (prefix + "script").c_str(), zone.script.text);
        AddProperty(properties, (prefix + "entityScript").c_str(), zone.entityScript.text);
        AddProperty(properties, (prefix + "chance").c_str(), zone.chance);
        AddProperty(properties, (prefix + "delay").c_str(), zone.delay);
        AddProperty(properties, (prefix + "adjacentActivation").c_str(), zone.adjacentActivation);
    }
}

// The tileset's description and the strands in use (all fields zero is
// an unused strand), so that an import rebuilds the same tileset.
void AddTilesetRecords(pugi::xml_node properties, const Vsp& vsp) {
    AddProperty(properties, "description", vsp.description);
    for (int s = 0; s < Vsp::kAnimCount; ++s) {
        const VspAnim& a = vsp.anims[s];
        // The index is part of each name, so skipping unused strands does not shift the others:
        // strand 7 stays "strand 7" even when it is the only one written.
        if (!(a.first || a.last || a.delay || a.reserved || a.mode)) continue;
        const std::string prefix = "strand " + std::to_string(s) + " ";
        AddProperty(properties, (prefix + "first").c_str(), a.first);
        AddProperty(properties, (prefix + "last").c_str(), a.last);
        AddProperty(properties, (prefix + "delay").c_str(), a.delay);
        AddProperty(properties, (prefix + "mode").c_str(), a.mode);
        if (a.reserved) AddProperty(properties, (prefix + "reserved").c_str(), a.reserved);
    }
}

// A copy of `from`'s tiles at 4 bytes per pixel as Tiled draws them:
// palette index 0 transparent. An 8-bit tileset too large to convert stays
// 8-bit.
void CopyTiles32(const Vsp& from, Vsp& to) {
    // Takes just what drawing needs. The file name, description and strands are not copied here;
    // ExportTmx adds them afterwards, before BuildTsx reads them.
    to.Release();
    to.bpp = from.bpp;
    to.tileWidth = from.tileWidth;
    to.tileHeight = from.tileHeight;
    to.tileCount = from.tileCount;
    memcpy(to.palette, from.palette, sizeof to.palette);
    // Both factors are widened before the multiplication, so a large tileset does not overflow
    // int.
    const size_t bytes = static_cast<size_t>(from.tileCount) * static_cast<size_t>(from.TileBytes());
    // The array is allocated even for zero bytes and starts zeroed, so a source without pixels
    // yields tiles of zeros.
    to.pixels = std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1));
    if (from.pixels) memcpy(to.pixels.get(), from.pixels.get(), bytes);
    to.ConvertTo32();
}

// The external tileset over the tile sheet.
void BuildTsx(const Vsp& vsp, const Image& sheet, const std::string& sheetName, pugi::xml_document& tsx) {
    AddDeclaration(tsx);
    pugi::xml_node ts = tsx.append_child("tileset");
    ts.append_attribute("version") = "1.8";
    // The tileset is named after its file without folder or extension: "town.vsp" gives "town".
    ts.append_attribute("name") = Latin1ToUtf8(std::filesystem::path(vsp.fileName).stem().string().c_str()).c_str();
    ts.append_attribute("tilewidth") = vsp.tileWidth;
    ts.append_attribute("tileheight") = vsp.tileHeight;
    ts.append_attribute("tilecount") = vsp.tileCount;
    ts.append_attribute("columns") = kTileSheetColumns;
    AddTilesetRecords(ts.append_child("properties"), vsp);
    pugi::xml_node image = ts.append_child("image");
    image.append_attribute("source") = sheetName.c_str();
    image.append_attribute("width") = sheet.width;
    image.append_attribute("height") = sheet.height;
}

// <map> with the map's own fields as properties; returns the map node.
pugi::xml_node AddMapHeader(pugi::xml_document& tmx, const Map& m, const Vsp& vsp) {
    AddDeclaration(tmx);
    pugi::xml_node map = tmx.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = m.width;
    map.append_attribute("height") = m.height;
    map.append_attribute("tilewidth") = vsp.tileWidth;
    map.append_attribute("tileheight") = vsp.tileHeight;
    map.append_attribute("infinite") = 0;
    map.append_attribute("backgroundcolor") = "#000000";  // the map view's background
    // Left without a value to keep its place among the attributes; ExportTmx fills it in once
    // every layer and the object group have taken their ids.
    map.append_attribute("nextlayerid");
    // Objects are numbered from 1 to the entity count, so the next free id is one more.
    map.append_attribute("nextobjectid") = m.EntityCount() + 1;
    pugi::xml_node props = map.append_child("properties");
    AddProperty(props, "vspName", m.vspName.text);
    AddProperty(props, "musicName", m.musicName.text);
    AddProperty(props, "renderString", m.renderString.text);
    AddProperty(props, "headerValue1", m.headerValue1);
    AddProperty(props, "headerValue2", m.headerValue2);
    AddProperty(props, "headerFlag", m.headerFlag);
    return map;
}

// The reference to the external tileset and the embedded marker tileset.
void AddTilesets(pugi::xml_node map, const Vsp& vsp, const TmxExport& r, uint32_t markerFirstGid, uint32_t lastMarker,
                 const Image& markers) {
    pugi::xml_node tsRef = map.append_child("tileset");
    // Starting at 1 leaves gid 0 for empty cells and makes tile t gid t + 1, the shift AddLayers
    // applies.
    tsRef.append_attribute("firstgid") = 1;
    tsRef.append_attribute("source") = r.tsxName.c_str();
    pugi::xml_node mts = map.append_child("tileset");
    // Marker v has gid markerFirstGid + v. Tile 0 of the sheet takes up the first of these gids
    // though no cell uses it, which keeps the sum free of a further offset.
    mts.append_attribute("firstgid") = markerFirstGid;
    mts.append_attribute("name") = kTmxMarkerTileset;
    mts.append_attribute("tilewidth") = vsp.tileWidth;
    mts.append_attribute("tileheight") = vsp.tileHeight;
    mts.append_attribute("tilecount") = lastMarker + 1;
    mts.append_attribute("columns") = kTileSheetColumns;
    pugi::xml_node mimage = mts.append_child("image");
    mimage.append_attribute("source") = r.markerName.c_str();
    mimage.append_attribute("width") = markers.width;
    mimage.append_attribute("height") = markers.height;
}

// The map's layers in the order the render string draws them, then the
// hidden obstruction and zone grids. False when zlib fails.
bool AddLayers(pugi::xml_node map, int& nextId, const Map& m, uint32_t markerFirstGid) {
    const size_t cells = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
    // One buffer serves every layer; each pass overwrites all its cells before AddLayerData packs
    // them.
    std::vector<uint32_t> gids(cells);
    const TmxLayerOrder order = LayerOrderOf(m.RenderString(), m.LayerCount());
    const int first = FirstDrawnLayer(m.RenderString());
    for (size_t k = 0; k < order.order.size(); ++k) {
        const int l = order.order[k];
        const std::string name = "Layer " + std::to_string(l + 1);
        pugi::xml_node layer = AddTileLayer(map, nextId, name.c_str(), m, order.visible[k]);
        const LayerInfo& info = m.layerInfo[static_cast<size_t>(l)];
        // The factor is written where it differs from 1, the TMX default. The properties below
        // keep the numbers themselves, since 1/2 and 2/4 would give the same factor.
        if (info.multX != info.divX) layer.append_attribute("parallaxx") = Parallax(info.multX, info.divX).c_str();
        if (info.multY != info.divY) layer.append_attribute("parallaxy") = Parallax(info.multY, info.divY).c_str();
        pugi::xml_node lp = layer.append_child("properties");
        AddProperty(lp, "multX", info.multX);
        AddProperty(lp, "divX", info.divX);
        AddProperty(lp, "multY", info.multY);
        AddProperty(lp, "divY", info.divY);
        // Only the first layer drawn shows tile 0; on the others it is an
        // empty cell, as gid 0 is in Tiled.
        const std::vector<uint32_t>& grid = m.layers[static_cast<size_t>(l)];
        // Tile 5 becomes gid 6. Tile 0 becomes gid 1 on the layer drawn first and gid 0 elsewhere.
        // When the render string names no layer, first is -1 and tile 0 is empty on all of them.
        for (size_t i = 0; i < cells; ++i) gids[i] = grid[i] == 0 && l != first ? 0 : grid[i] + 1;
        if (!AddLayerData(layer, gids)) return false;
    }
    pugi::xml_node obs = AddTileLayer(map, nextId, kTmxObstructionLayer, m, false);
    // A value of 0 is an empty cell; value 3 with markers starting at 122 becomes gid 125.
    for (size_t i = 0; i < cells; ++i) gids[i] = m.obstruction[i] ? markerFirstGid + m.obstruction[i] : 0;
    if (!AddLayerData(obs, gids)) return false;
    pugi::xml_node zones = AddTileLayer(map, nextId, kTmxZoneLayer, m, false);
    AddZoneRecords(zones.append_child("properties"), m);
    for (size_t i = 0; i < cells; ++i) gids[i] = m.zoneMap[i] ? markerFirstGid + m.zoneMap[i] : 0;
    return AddLayerData(zones, gids);
}

// Returns false so that a caller can record the fault with its reason and leave in one statement.
bool Refuse(TmxExport& r, TmxExportFault fault, const std::string& why) {
    r.fault = fault;
    r.refusal = why;
    return false;
}

}  // namespace

// Checks the map, builds both XML trees, then encodes the images and texts into r. Clearing r
// first drops the results of an earlier call. The names are set even when the export is refused,
// and an image may be filled by then, so the output is complete just when true is returned.
bool ExportTmx(const Map& m, const Vsp& source, const std::string& stem, TmxExport& r) {
    r = TmxExport{};
    r.tsxName = stem + ".tsx";
    r.sheetName = stem + ".png";
    r.markerName = stem + "-markers.png";
    // Comes before any image is built, so a map that cannot be exported costs little. The limits
    // it checks also keep the gid sums below within range.
    std::string why = WhyNotExportable(m, source);
    if (!why.empty()) return Refuse(r, TmxExportFault::Map, "cannot export: " + why);

    // Tiled draws what the editor shows: palette index 0 transparent.
    Vsp vsp;
    CopyTiles32(source, vsp);
    memcpy(vsp.fileName, source.fileName, sizeof vsp.fileName);
    memcpy(vsp.description, source.description, sizeof vsp.description);
    memcpy(vsp.anims, source.anims, sizeof vsp.anims);
    Image sheet(0, 0, 4);
    if (!BuildTileSheet(vsp, sheet))
        return Refuse(r, TmxExportFault::Tileset, "cannot export: the tile sheet would be too large");

    // lastMarker starts at 1, so the sheet has a numbered marker even when both grids are empty.
    uint32_t maxTile = 0, lastMarker = 1;
    for (const auto& grid : m.layers)
        for (uint32_t t : grid) maxTile = std::max(maxTile, t);
    for (uint8_t v : m.obstruction) lastMarker = std::max<uint32_t>(lastMarker, v);
    for (uint32_t z : m.zoneMap) lastMarker = std::max(lastMarker, z);
    // Zones that no cell uses get a marker too, so that they can be painted: 5 zones need markers
    // up to 4. The inner max keeps a map without zones from turning -1 into a huge unsigned
    // number.
    lastMarker = std::max<uint32_t>(lastMarker, static_cast<uint32_t>(std::max(m.ZoneCount() - 1, 0)));
    const Image markers = MarkerSheet(lastMarker, vsp.tileWidth, vsp.tileHeight);
    // Markers come after every gid a tile layer uses, tiles past the
    // tileset's end included, so no layer cell can fall into their range.
    const uint32_t markerFirstGid = std::max<uint32_t>(static_cast<uint32_t>(vsp.tileCount), maxTile + 1) + 1;

    pugi::xml_document tsx, tmx;
    BuildTsx(vsp, sheet, r.sheetName, tsx);
    pugi::xml_node map = AddMapHeader(tmx, m, vsp);
    // With 100 tiles and 120 as the highest tile in use, markers start at max(100, 121) + 1 = 122,
    // just after gid 121 of tile 120.
    AddTilesets(map, vsp, r, markerFirstGid, lastMarker, markers);
    int nextId = 1;
    if (!AddLayers(map, nextId, m, markerFirstGid))
        return Refuse(r, TmxExportFault::Tmx, "cannot compress the layer data");
    // Added after the layers, so the entities are stacked above them, and takes the id that
    // follows theirs.
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = nextId++;
    group.append_attribute("name") = kTmxEntityGroup;
    for (int e = 0; e < m.EntityCount(); ++e) AddEntity(group, e + 1, m.entities[static_cast<size_t>(e)]);
    // nextId is now one past the last id given out. Setting it any earlier would let the next
    // layer added in an editor repeat an id.
    map.attribute("nextlayerid").set_value(nextId);

    if (!sheet.EncodePng(r.sheet))
        return Refuse(r, TmxExportFault::Sheet, "cannot write the file: the image could not be encoded");
    if (!markers.EncodePng(r.markers))
        return Refuse(r, TmxExportFault::Markers, "cannot write the file: the image could not be encoded");
    // The trees become text last, when the ids are final and both images have been encoded.
    r.tsx = XmlText(tsx);
    r.tmx = XmlText(tmx);
    return true;
}
