// The TMX reader's tilesets: <tileset> elements, embedded or external
// (.tsx, read through TmxFiles), and the one tileset a map draws from, cut
// from its image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/png_io.h"
#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace fs = std::filesystem;

// Reads one <tileset> of the map. Only firstgid comes from the map's own element; with a source
// attribute everything else comes from the external file's root. The entry joins tilesets after
// every check has passed, so a refused tileset never shows up in TilesetOf.
bool TmxReader::ReadTileset(pugi::xml_node ref) {
    TmxTileset ts;
    int64_t firstGid = 0;
    // A missing attribute reads as an empty text, which ParseInt rejects, so firstgid is required.
    if (!ParseInt(ref.attribute("firstgid").value(), 1, kTmxMaxGid, firstGid))
        return Refuse("a <tileset> has no valid firstgid");
    ts.firstGid = static_cast<uint32_t>(firstGid);
    pugi::xml_node node = ref;
    // Image names are relative to the file that states them: the map's folder for an embedded
    // tileset, the .tsx file's folder for an external one.
    fs::path base = folder;
    if (ref.attribute("source")) {
        // Names with "/" on every system, so that a file set in memory is
        // keyed alike everywhere (Windows opens them as well).
        const std::string source = (folder / fs::path(ref.attribute("source").value())).generic_string();
        // The document must outlive this call, because ts.properties is a handle into its tree and
        // is read later by ReadTilesetRecords. Holding it by pointer keeps its address when the
        // vector grows.
        tsxDocs.push_back(std::make_unique<pugi::xml_document>());
        pugi::xml_document& tsx = *tsxDocs.back();
        std::string text, problem;
        if (!files.Read(source, kTmxMaxFileBytes, text, problem) || !ParseXml(tsx, text, "TSX", problem))
            return Refuse("tileset file " + source + ": " + problem);
        out.inputs.push_back(source);
        node = tsx.child("tileset");
        if (!node) return Refuse("tileset file " + source + " holds no <tileset>");
        // With the map in "maps", source "sets/a.tsx" and image "a.png", the image is looked for
        // as "maps/sets/a.png".
        base = fs::path(source).parent_path();
    }
    if (!ReadTilesetAttributes(node, ts) || !ReadTilesetImage(node, base, ts)) return false;
    tilesets.push_back(ts);
    return true;
}

bool TmxReader::ReadTilesetAttributes(pugi::xml_node node, TmxTileset& ts) {
    ts.where = "tileset " + Quote(node.attribute("name").value());
    ts.properties = node.child("properties");
    // ReadMapTileset passes over a marker tileset when no layer draws tiles and it has to pick one
    // itself.
    ts.markers = strcmp(node.attribute("name").value(), kTmxMarkerTileset) == 0;
    // Both sides are required and at least 1, so ReadTiles can divide by them.
    if (!ParseInt(node.attribute("tilewidth").value(), 1, Vsp::kMaxTileSide, ts.tileWidth) ||
        !ParseInt(node.attribute("tileheight").value(), 1, Vsp::kMaxTileSide, ts.tileHeight))
        return Refuse(ts.where + " has no valid tile size");
    // Optional: when absent, the field keeps its initial value. ReadTiles works out a count below
    // 0 from the image, while a stated 0 means no tiles.
    if (node.attribute("tilecount") && !ParseInt(node.attribute("tilecount").value(), 0, INT32_MAX, ts.tileCount))
        return Refuse(ts.where + " has an invalid tilecount");
    // Here a stated 0 is no different from an unstated count: ReadTiles derives the columns for
    // both.
    if (node.attribute("columns") && !ParseInt(node.attribute("columns").value(), 0, INT32_MAX, ts.columns))
        return Refuse(ts.where + " has an invalid columns count");
    if ((node.attribute("margin") && !ParseInt(node.attribute("margin").value(), 0, INT32_MAX, ts.margin)) ||
        (node.attribute("spacing") && !ParseInt(node.attribute("spacing").value(), 0, INT32_MAX, ts.spacing)))
        return Refuse(ts.where + " has an invalid margin or spacing");
    return true;
}

// The image's name (read only when the map draws from this tileset) and
// its transparent colour.
bool TmxReader::ReadTilesetImage(pugi::xml_node node, const fs::path& base, TmxTileset& ts) {
    pugi::xml_node image = node.child("image");
    // No image is not an error yet. ts.image stays empty, and ReadMapTileset refuses the tileset
    // only if a layer draws from it.
    if (!image) return true;
    ts.image = (base / fs::path(image.attribute("source").value())).generic_string();
    out.inputs.push_back(ts.image);
    std::string trans = image.attribute("trans").value();
    // The colour may be written with or without "#"; an empty one means no key colour.
    if (!trans.empty() && trans[0] == '#') trans.erase(0, 1);
    if (trans.empty()) return true;
    char* end = nullptr;
    const unsigned long rgb = strtoul(trans.c_str(), &end, 16);
    if (trans.size() != 6 || *end) return Refuse(ts.where + " has an invalid transparent colour");
    ts.keyed = true;
    // The digits are rrggbb: "FF8000" gives the key 255, 128, 0.
    ts.key[0] = static_cast<uint8_t>(rgb >> 16);
    ts.key[1] = static_cast<uint8_t>(rgb >> 8);
    ts.key[2] = static_cast<uint8_t>(rgb);
    return true;
}

// Picks the tileset with the highest firstGid not above gid, whatever order they were read in.
// With firstGids 1 and 101, gid 100 gives index 0 and gid 101 gives index 1. Gid 0 gives -1, since
// firstGid is at least 1. The tileset's tile count is not looked at.
int TmxReader::TilesetOf(uint32_t gid) const {
    int found = -1;
    for (size_t i = 0; i < tilesets.size(); ++i)
        if (tilesets[i].firstGid <= gid &&
            (found < 0 || tilesets[i].firstGid > tilesets[static_cast<size_t>(found)].firstGid))
            found = static_cast<int>(i);
    return found;
}

// One tileset for the whole map, of the map's tile size: the one its
// layers draw from, else the first with an image, else blank tiles.
bool TmxReader::ReadMapTileset() {
    int used = -1;
    for (const TmxTileLayer& l : layers) {
        // A negative index marks a layer that draws from no tileset, so it has no say in the
        // choice.
        if (l.tileset < 0) continue;
        if (used >= 0 && l.tileset != used)
            return Refuse(l.where + " draws from " + tilesets[static_cast<size_t>(l.tileset)].where +
                          ", other layers from " + tilesets[static_cast<size_t>(used)].where +
                          "; a map draws from one tileset");
        used = l.tileset;
    }
    if (used < 0)
        for (size_t i = 0; i < tilesets.size() && used < 0; ++i)
            if (!tilesets[i].markers && !tilesets[i].image.empty()) used = static_cast<int>(i);
    if (used < 0) {
        out.vsp.Create(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
        return true;
    }
    const TmxTileset& ts = tilesets[static_cast<size_t>(used)];
    // Only a tileset chosen by a layer can get here without an image; the search above skips
    // those.
    if (ts.image.empty()) return Refuse(ts.where + " is a collection of images; a tileset is cut from one image");
    if (ts.tileWidth != tileWidth || ts.tileHeight != tileHeight)
        return Refuse(ts.where + " has tiles of " + std::to_string(ts.tileWidth) + " x " +
                      std::to_string(ts.tileHeight) + ", the map's are " + std::to_string(tileWidth) + " x " +
                      std::to_string(tileHeight));
    // The tiles come first: ReadTiles releases out.vsp and fills it anew, and the records are then
    // written into it.
    return ReadTiles(ts) && ReadTilesetRecords(ts);
}

namespace {

// The size a PNG file's header states, read before any pixel is.
bool PngSize(const std::string& bytes, int64_t& width, int64_t& height) {
    const auto* head = reinterpret_cast<const uint8_t*>(bytes.data());
    // 24 bytes reach just past the two sizes: 8 of signature, 4 of chunk length, 4 of chunk name,
    // 4 each of width and height. The length is tested first, so the comparisons stay inside the
    // text.
    if (bytes.size() < 24 || memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // Big-endian. The top byte is widened before its shift, so a value of 128 or more there cannot
    // turn the size negative.
    const auto big = [](const uint8_t* p) { return int64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
    width = big(head + 16);
    height = big(head + 20);
    return true;
}

// Copies tile `i` of the sheet into `tile`; pixels of the key colour
// become transparent.
void CutTile(const TmxTileset& ts, const PngPixels& png, int64_t x0, int64_t y0, uint8_t* tile) {
    const int64_t tw = ts.tileWidth, th = ts.tileHeight;
    for (int64_t y = 0; y < th; ++y) {
        // The caller has checked that the whole tile lies inside the sheet; nothing is clipped
        // here.
        const uint8_t* in = png.pixels.data() + ((y0 + y) * png.width + x0) * 4;
        std::memcpy(tile + y * tw * 4, in, static_cast<size_t>(tw * 4));
        if (!ts.keyed) continue;
        for (int64_t x = 0; x < tw; ++x) {
            uint8_t* p = tile + (y * tw + x) * 4;
            // The sheet's alpha plays no part in the match. The colour bytes are cleared along
            // with the alpha.
            if (p[0] == ts.key[0] && p[1] == ts.key[1] && p[2] == ts.key[2]) std::memset(p, 0, 4);
        }
    }
}

}  // namespace

// Fills out.vsp with tiles cut from the sheet left to right, then top to bottom. A tile outside
// the sheet is found only after out.vsp has been replaced, so its contents count only when this
// returns true.
bool TmxReader::ReadTiles(const TmxTileset& ts) {
    // The counts come from the header and the tileset's attributes, checked
    // before the sheet is decoded or a tile allocated.
    std::string bytes, problem;
    int64_t sheetWidth = 0, sheetHeight = 0;
    if (!files.Read(ts.image, kTmxMaxFileBytes, bytes, problem))
        return Refuse(ts.where + ": its image " + ts.image + ": " + problem);
    if (!PngSize(bytes, sheetWidth, sheetHeight)) return Refuse(ts.where + ": its image " + ts.image + ": not a PNG file");
    const int64_t tw = ts.tileWidth, th = ts.tileHeight;
    int64_t columns = ts.columns;
    // The last column has no spacing after it, so one is added before dividing. A 69-pixel sheet
    // with margin 1, spacing 1 and 16-pixel tiles gives (69 - 2 + 1) / 17 = 4; without the
    // addition it would give 3. Margins wider than the sheet give 0.
    if (columns <= 0) columns = std::max<int64_t>(0, (sheetWidth - 2 * ts.margin + ts.spacing) / (tw + ts.spacing));
    int64_t count = ts.tileCount;
    if (count < 0) {
        const int64_t rows = std::max<int64_t>(0, (sheetHeight - 2 * ts.margin + ts.spacing) / (th + ts.spacing));
        count = columns * rows;
    }
    // Happens when the tileset states a tilecount but no columns fit. It also keeps the divisions
    // by columns in the loop below from dividing by zero.
    if (count > 0 && columns == 0) return Refuse(ts.where + ": its image is narrower than one tile");
    if (count > kMaxSheetTiles)
        return Refuse(ts.where + " makes " + std::to_string(count) + " tiles; an import takes at most " +
                      std::to_string(kMaxSheetTiles));
    if (tw * th * 4 > Vsp::kMaxTileBytes || count * tw * th * 4 > Vsp::kMaxBytes)
        return Refuse(ts.where + " needs " + std::to_string(count * tw * th * 4) + " bytes; a tileset holds at most " +
                      std::to_string(Vsp::kMaxBytes));
    std::unique_ptr<PngPixels> png = ReadPngBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!png) return Refuse(ts.where + ": cannot read its image " + ts.image + " (a PNG file)");
    Vsp& vsp = out.vsp;
    vsp.Release();
    vsp.bpp = 4;
    vsp.tileWidth = static_cast<int32_t>(tw);
    vsp.tileHeight = static_cast<int32_t>(th);
    vsp.tileCount = static_cast<int32_t>(count);
    // Room for one tile is allocated even when count is 0, so pixels never points to an empty
    // array.
    vsp.pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max<int64_t>(count, 1) * tw * th * 4));
    for (int64_t i = 0; i < count; ++i) {
        // With margin 1, spacing 1, 16-pixel tiles and 4 columns, tile 5 is in column 1 of row 1
        // and starts at 18, 18.
        const int64_t x0 = ts.margin + i % columns * (tw + ts.spacing);
        const int64_t y0 = ts.margin + i / columns * (th + ts.spacing);
        // Stated columns and tilecount need not fit the image. With 8 columns of 16 pixels on a
        // sheet 64 wide and no margin or spacing, tile 4 would start at 64 and is refused.
        if (x0 + tw > png->width || y0 + th > png->height)
            return Refuse(ts.where + ": tile " + std::to_string(i) + " lies outside its image");
        CutTile(ts, *png, x0, y0, vsp.TilePixels(static_cast<int>(i)));
    }
    return true;
}

// The description and strands ExportTmx keeps in the tileset's properties.
bool TmxReader::ReadTilesetRecords(const TmxTileset& ts) {
    if (!ts.properties) return true;
    // Set for any <properties> element, even one that holds none of the names read below.
    out.tilesetRecords = true;
    FixedString description;
    if (!PropertyText(ts.properties, "description", ts.where, description, why)) return false;
    // A text of exactly kDescriptionBytes characters is accepted, and the copy below brings no
    // terminating zero with it.
    if (description.Length() > Vsp::kDescriptionBytes)
        return Refuse(ts.where + ", property \"description\" is longer than a tileset's " +
                      std::to_string(Vsp::kDescriptionBytes) + " characters");
    Vsp& vsp = out.vsp;
    memset(vsp.description, 0, sizeof vsp.description);
    memcpy(vsp.description, description.text, static_cast<size_t>(description.Length()));
    for (int s = 0; s < Vsp::kAnimCount; ++s) {
        const std::string prefix = "strand " + std::to_string(s) + " ";
        // PropertyNumber leaves its output alone when the property is missing, so a strand without
        // properties becomes all zeros.
        int64_t first = 0, last = 0, delay = 0, mode = 0, reserved = 0;
        // The limits are those of the fields, so the casts below lose nothing.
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
