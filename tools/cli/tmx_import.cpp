// gridlark-cli import-tmx: an orthogonal, finite TMX map (as Tiled saves it,
// or as export-tmx wrote it) becomes a map in the current format and its
// tileset a version 6 tileset cut from the tileset's image. A map exported
// by export-tmx comes back whole from its custom properties; a map made in
// Tiled brings its tile layers, their visibility and parallax. Whatever a
// map cannot hold is refused, naming the first element at fault, before
// anything is written.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <cxxopts.hpp>
#include <pugixml.hpp>

#include "cli.h"
#include "core/base64.h"
#include "core/file.h"
#include "core/map.h"
#include "image/png_io.h"
#include "tileset/vsp.h"
#include "tmx_common.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

struct TmxTileset {
    uint32_t firstGid = 0;
    std::string where;  // "tileset "name"", for messages
    bool markers = false;
    int64_t tileWidth = 0, tileHeight = 0, tileCount = -1, columns = -1, margin = 0, spacing = 0;
    std::string image;  // the image file; empty for a collection of images
    pugi::xml_node properties;  // the description and strands export-tmx wrote
    bool keyed = false;  // `trans`: pixels of this colour are transparent
    uint8_t key[3] = {};
};

struct TmxTileLayer {
    std::string name;  // UTF-8, as in the file
    std::string where;
    bool visible = true;
    double parallaxX = 1, parallaxY = 1;
    pugi::xml_node properties;
    std::vector<uint32_t> gids;
    int tileset = -1;  // index into the tilesets, -1 while empty
};

std::string Quote(const char* utf8) { return std::string("\"") + utf8 + "\""; }

// The largest TMX or TSX file read: far beyond what a map's layers as text
// take, and a bound on the memory a hostile file can claim.
constexpr int64_t kMaxXmlBytes = int64_t{1} << 30;
// Tiles an imported sheet may make: a sheet of more is refused before its
// pixels are read (a small PNG can describe a huge sheet).
constexpr int64_t kMaxSheetTiles = int64_t{1} << 18;

// Where a character reference to U+0000 lies in XML text, or npos. XML
// cannot hold NUL; a parser would end the text there without a word.
size_t NulReference(const std::string& text) {
    for (size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        size_t p = at + 2;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        if (hex) ++p;
        const size_t digits = p;
        while (p < text.size() && text[p] == '0') ++p;
        if (p > digits && p < text.size() && text[p] == ';') return at;
    }
    return std::string::npos;
}

// The element whose text or attributes hold byte `offset` of the file:
// the last element that starts before it.
std::string ElementAt(const pugi::xml_document& doc, size_t offset) {
    std::string found = "the document";
    struct Finder : pugi::xml_tree_walker {
        size_t offset;
        std::string* found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            if (static_cast<size_t>(node.offset_debug()) > offset) return false;
            *found = "<" + std::string(node.name()) + ">";
            if (node.attribute("name")) *found += " " + Quote(node.attribute("name").value());
            return true;
        }
    } finder;
    finder.offset = offset;
    finder.found = &found;
    const_cast<pugi::xml_document&>(doc).traverse(finder);
    return found;
}

// Reads an XML file through File (a regular file, the system's reason when
// it cannot be read) into `doc`. False with `why` on refusal.
bool LoadXml(pugi::xml_document& doc, const std::string& name, const char* kind, std::string& why) {
    File f;
    if (!f.OpenRead(name.c_str(), true)) return why = std::string("cannot open the file: ") + f.Problem(), false;
    const int64_t size = f.BytesLeft();
    if (size > kMaxXmlBytes)
        return why = "is " + std::to_string(size) + " bytes; a TMX or TSX file is read up to " +
                     std::to_string(kMaxXmlBytes),
               false;
    std::string text(static_cast<size_t>(size), '\0');
    f.Read(text.data(), static_cast<int>(size));
    if (!f.Good()) return why = std::string("cannot read the file: ") + f.Problem(), false;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r)
        return why = std::string("not a ") + kind + " file: " + r.description() + " at byte " + std::to_string(r.offset),
               false;
    const size_t raw = text.find('\0');
    if (raw != std::string::npos) return why = "holds a NUL byte at byte " + std::to_string(raw) + "; XML cannot", false;
    const size_t nul = NulReference(text);
    if (nul != std::string::npos)
        return why = ElementAt(doc, nul) + " holds the character U+0000 (at byte " + std::to_string(nul) +
                     "), which XML and the map's texts cannot hold",
               false;
    return true;
}

// A whole number between lo and hi, nothing else in the text.
bool ParseInt(const char* text, int64_t lo, int64_t hi, int64_t& out) {
    while (*text == ' ') ++text;
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    while (*end == ' ') ++end;
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseNumber(const char* text, double& out) {
    if (!*text) return false;
    char* end = nullptr;
    out = strtod(text, &end);
    return *end == 0 && std::isfinite(out);
}

// How closely a stored factor must match: Tiled saves factors with six
// significant digits (1/3 as 0.333333).
bool CloseFactors(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

// A parallax factor as the map holds it, mult / div: the smallest divisor
// that gives the factor to Tiled's precision, else thousandths.
bool Fraction(double v, int32_t& mult, int32_t& div) {
    if (std::fabs(v) > 1e6) return false;
    for (int d = 1; d <= 10000; ++d) {
        const double m = std::round(v * d);
        if (CloseFactors(m / d, v, 1e-6)) {
            mult = static_cast<int32_t>(m);
            div = d;
            return true;
        }
    }
    mult = static_cast<int32_t>(std::round(v * 1000));
    div = 1000;
    return true;
}

// Reads the data of layer nodes: CSV, base64 (raw, zlib or gzip) or the
// old one-element-per-tile form. Exactly `cells` gids or a refusal.
bool ReadGids(pugi::xml_node layer, const std::string& where, size_t cells, std::vector<uint32_t>& gids,
              std::string& why) {
    pugi::xml_node data = layer.child("data");
    if (!data) return why = where + " has no data", false;
    if (data.child("chunk")) return why = where + " is made of chunks (an infinite map)", false;
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    gids.clear();
    gids.reserve(cells);
    if (encoding.empty()) {
        for (pugi::xml_node t : data.children("tile")) {
            int64_t gid = 0;
            if (!ParseInt(t.attribute("gid").as_string("0"), 0, UINT32_MAX, gid))
                return why = where + " has a <tile> whose gid is not a tile number", false;
            gids.push_back(static_cast<uint32_t>(gid));
        }
    } else if (encoding == "csv") {
        const char* p = data.text().get();
        while (*p) {
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
            if (!*p) break;
            errno = 0;
            char* end = nullptr;
            const unsigned long long v = strtoull(p, &end, 10);
            if (end == p || *p == '-' || errno || v > UINT32_MAX)
                return why = where + " has CSV data that is not a list of tile numbers", false;
            gids.push_back(static_cast<uint32_t>(v));
            p = end;
        }
    } else if (encoding == "base64") {
        const char* text = data.text().get();
        std::vector<uint8_t> packed, raw;
        if (!DecodeBase64(text, strlen(text), packed)) return why = where + " has damaged base64 data", false;
        if (compression.empty()) {
            raw = std::move(packed);
        } else if (compression == "zlib" || compression == "gzip") {
            // One byte of room beyond the grid tells a stream that is too long.
            raw.resize(cells * 4 + 1);
            z_stream z = {};
            if (inflateInit2(&z, compression == "gzip" ? 15 + 16 : 15) != Z_OK)
                return why = "cannot start zlib", false;
            z.next_in = packed.data();
            z.avail_in = static_cast<uInt>(packed.size());
            z.next_out = raw.data();
            z.avail_out = static_cast<uInt>(raw.size());
            const int r = inflate(&z, Z_FINISH);
            const size_t produced = z.total_out, left = z.avail_in;
            inflateEnd(&z);
            if (produced == raw.size())
                return why = where + " holds more " + compression + " data than the map's " + std::to_string(cells) +
                             " cells",
                       false;
            if (r != Z_STREAM_END) return why = where + " has damaged " + compression + " data", false;
            if (left) return why = where + " has " + std::to_string(left) + " bytes after its " + compression + " data", false;
            raw.resize(produced);
        } else {
            return why = where + " uses " + compression + " compression; only zlib and gzip are read", false;
        }
        if (raw.size() % 4) return why = where + " has data that is not whole 32-bit tile numbers", false;
        for (size_t i = 0; i + 4 <= raw.size(); i += 4)
            gids.push_back(uint32_t(raw[i]) | uint32_t(raw[i + 1]) << 8 | uint32_t(raw[i + 2]) << 16 |
                           uint32_t(raw[i + 3]) << 24);
    } else {
        return why = where + " uses the encoding \"" + encoding + "\"; TMX data is csv or base64", false;
    }
    if (gids.size() != cells)
        return why = where + " holds " + std::to_string(gids.size()) + " cells, not the map's " + std::to_string(cells),
               false;
    return true;
}

class TmxReader {
public:
    explicit TmxReader(const std::string& file_) : file(file_), folder(fs::path(file_).parent_path()) {}

    // Reads the whole file into `m` and `vsp`; false with `why` on refusal.
    bool Read(Map& m, Vsp& vsp, std::string& vspName, std::string& why);
    std::vector<std::string> warnings;
    // Every file read: the TMX, its external tilesets and their images.
    std::vector<std::string> inputs;
    // Whether the tileset came with the description and strands export-tmx
    // writes.
    bool tilesetRecords = false;

private:
    std::string file;
    fs::path folder;
    pugi::xml_document doc;
    std::vector<std::unique_ptr<pugi::xml_document>> tsxDocs;  // external tilesets, kept while read
    std::vector<TmxTileset> tilesets;  // by first gid
    int64_t width = 0, height = 0;

    bool ReadTileset(pugi::xml_node ref, std::string& why);
    int TilesetOf(uint32_t gid) const;
    bool ReadTiles(const TmxTileset& ts, Vsp& vsp, std::string& why);
    bool ReadTilesetRecords(const TmxTileset& ts, Vsp& vsp, std::string& why);
    bool Text(pugi::xml_node properties, const char* name, const std::string& where, FixedString& out,
              std::string& why);
    bool Number(pugi::xml_node properties, const char* name, const std::string& where, int64_t lo, int64_t hi,
                int64_t& out, std::string& why);
};

pugi::xml_node Property(pugi::xml_node properties, const char* name) {
    return properties.find_child_by_attribute("property", "name", name);
}

// A property's value: its `value` attribute, or its text (Tiled writes
// texts with line breaks as element text).
const char* PropertyValue(pugi::xml_node p) {
    pugi::xml_attribute value = p.attribute("value");
    return value ? value.value() : p.text().get();
}

bool TmxReader::Text(pugi::xml_node properties, const char* name, const std::string& where, FixedString& out,
                     std::string& why) {
    pugi::xml_node p = Property(properties, name);
    if (!p) return true;
    std::string text, problem;
    if (!Utf8ToLatin1(PropertyValue(p), FixedString::kMaxLength, text, problem))
        return why = where + ", property \"" + name + "\" " + problem, false;
    out = text.c_str();
    return true;
}

bool TmxReader::Number(pugi::xml_node properties, const char* name, const std::string& where, int64_t lo,
                       int64_t hi, int64_t& out, std::string& why) {
    pugi::xml_node p = Property(properties, name);
    if (!p) return true;
    if (!ParseInt(PropertyValue(p), lo, hi, out))
        return why = where + ", property \"" + name + "\" is not a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi),
               false;
    return true;
}

bool TmxReader::ReadTileset(pugi::xml_node ref, std::string& why) {
    TmxTileset ts;
    int64_t firstGid = 0;
    if (!ParseInt(ref.attribute("firstgid").value(), 1, kTmxMaxGid, firstGid))
        return why = "a <tileset> has no valid firstgid", false;
    ts.firstGid = static_cast<uint32_t>(firstGid);
    pugi::xml_node node = ref;
    fs::path base = folder;
    if (ref.attribute("source")) {
        const fs::path source = folder / fs::path(ref.attribute("source").value());
        tsxDocs.push_back(std::make_unique<pugi::xml_document>());
        pugi::xml_document& tsx = *tsxDocs.back();
        std::string problem;
        if (!LoadXml(tsx, source.string(), "TSX", problem)) return why = "tileset file " + source.string() + ": " + problem, false;
        inputs.push_back(source.string());
        node = tsx.child("tileset");
        if (!node) return why = "tileset file " + source.string() + " holds no <tileset>", false;
        base = source.parent_path();
    }
    ts.where = "tileset " + Quote(node.attribute("name").value());
    ts.properties = node.child("properties");
    ts.markers = strcmp(node.attribute("name").value(), kTmxMarkerTileset) == 0;
    if (!ParseInt(node.attribute("tilewidth").value(), 1, Vsp::kMaxTileSide, ts.tileWidth) ||
        !ParseInt(node.attribute("tileheight").value(), 1, Vsp::kMaxTileSide, ts.tileHeight))
        return why = ts.where + " has no valid tile size", false;
    if (node.attribute("tilecount") && !ParseInt(node.attribute("tilecount").value(), 0, INT32_MAX, ts.tileCount))
        return why = ts.where + " has an invalid tilecount", false;
    if (node.attribute("columns") && !ParseInt(node.attribute("columns").value(), 0, INT32_MAX, ts.columns))
        return why = ts.where + " has an invalid columns count", false;
    if ((node.attribute("margin") && !ParseInt(node.attribute("margin").value(), 0, INT32_MAX, ts.margin)) ||
        (node.attribute("spacing") && !ParseInt(node.attribute("spacing").value(), 0, INT32_MAX, ts.spacing)))
        return why = ts.where + " has an invalid margin or spacing", false;
    if (pugi::xml_node image = node.child("image")) {
        ts.image = (base / fs::path(image.attribute("source").value())).string();
        inputs.push_back(ts.image);
        std::string trans = image.attribute("trans").value();
        if (!trans.empty() && trans[0] == '#') trans.erase(0, 1);
        if (!trans.empty()) {
            char* end = nullptr;
            const unsigned long rgb = strtoul(trans.c_str(), &end, 16);
            if (trans.size() != 6 || *end) return why = ts.where + " has an invalid transparent colour", false;
            ts.keyed = true;
            ts.key[0] = static_cast<uint8_t>(rgb >> 16);
            ts.key[1] = static_cast<uint8_t>(rgb >> 8);
            ts.key[2] = static_cast<uint8_t>(rgb);
        }
    }
    tilesets.push_back(ts);
    return true;
}

int TmxReader::TilesetOf(uint32_t gid) const {
    int found = -1;
    for (size_t i = 0; i < tilesets.size(); ++i)
        if (tilesets[i].firstGid <= gid && (found < 0 || tilesets[i].firstGid > tilesets[static_cast<size_t>(found)].firstGid))
            found = static_cast<int>(i);
    return found;
}

// The size a PNG file's header states, read before any pixel is.
bool PngSize(const std::string& name, int64_t& width, int64_t& height, std::string& why) {
    File f;
    if (!f.OpenRead(name.c_str(), true)) return why = std::string("cannot open the file: ") + f.Problem(), false;
    uint8_t head[24] = {};
    f.Read(head, sizeof head);
    if (!f.Good() || memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0)
        return why = "not a PNG file", false;
    const auto big = [](const uint8_t* p) { return int64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
    width = big(head + 16);
    height = big(head + 20);
    return true;
}

bool TmxReader::ReadTiles(const TmxTileset& ts, Vsp& vsp, std::string& why) {
    // The counts come from the header and the tileset's attributes, checked
    // before the sheet is decoded or a tile allocated.
    int64_t sheetWidth = 0, sheetHeight = 0;
    if (!PngSize(ts.image, sheetWidth, sheetHeight, why))
        return why = ts.where + ": its image " + ts.image + ": " + why, false;
    const int64_t tw = ts.tileWidth, th = ts.tileHeight;
    int64_t columns = ts.columns;
    if (columns <= 0) columns = std::max<int64_t>(0, (sheetWidth - 2 * ts.margin + ts.spacing) / (tw + ts.spacing));
    int64_t count = ts.tileCount;
    if (count < 0) {
        const int64_t rows = std::max<int64_t>(0, (sheetHeight - 2 * ts.margin + ts.spacing) / (th + ts.spacing));
        count = columns * rows;
    }
    if (count > 0 && columns == 0) return why = ts.where + ": its image is narrower than one tile", false;
    if (count > kMaxSheetTiles)
        return why = ts.where + " makes " + std::to_string(count) + " tiles; an import takes at most " +
                     std::to_string(kMaxSheetTiles),
               false;
    if (tw * th * 4 > Vsp::kMaxTileBytes || count * tw * th * 4 > Vsp::kMaxBytes)
        return why = ts.where + " needs " + std::to_string(count * tw * th * 4) + " bytes; a tileset holds at most " +
                     std::to_string(Vsp::kMaxBytes),
               false;
    std::unique_ptr<PngPixels> png = ReadPng(ts.image.c_str());
    if (!png) return why = ts.where + ": cannot read its image " + ts.image + " (a PNG file)", false;
    vsp.Release();
    vsp.bpp = 4;
    vsp.tileWidth = static_cast<int32_t>(tw);
    vsp.tileHeight = static_cast<int32_t>(th);
    vsp.tileCount = static_cast<int32_t>(count);
    vsp.pixels = new uint8_t[static_cast<size_t>(std::max<int64_t>(count, 1) * tw * th * 4)]();
    for (int64_t i = 0; i < count; ++i) {
        const int64_t x0 = ts.margin + i % columns * (tw + ts.spacing);
        const int64_t y0 = ts.margin + i / columns * (th + ts.spacing);
        if (x0 + tw > png->width || y0 + th > png->height)
            return why = ts.where + ": tile " + std::to_string(i) + " lies outside its image", false;
        uint8_t* out = vsp.TilePixels(static_cast<int>(i));
        for (int64_t y = 0; y < th; ++y) {
            const uint8_t* in = png->pixels.data() + ((y0 + y) * png->width + x0) * 4;
            std::memcpy(out + y * tw * 4, in, static_cast<size_t>(tw * 4));
            if (!ts.keyed) continue;
            for (int64_t x = 0; x < tw; ++x) {
                uint8_t* p = out + (y * tw + x) * 4;
                if (p[0] == ts.key[0] && p[1] == ts.key[1] && p[2] == ts.key[2]) std::memset(p, 0, 4);
            }
        }
    }
    return true;
}

bool TmxReader::ReadTilesetRecords(const TmxTileset& ts, Vsp& vsp, std::string& why) {
    if (!ts.properties) return true;
    tilesetRecords = true;
    FixedString description;
    if (!Text(ts.properties, "description", ts.where, description, why)) return false;
    if (description.Length() > Vsp::kDescriptionBytes)
        return why = ts.where + ", property \"description\" is longer than a tileset's " +
                     std::to_string(Vsp::kDescriptionBytes) + " characters",
               false;
    memset(vsp.description, 0, sizeof vsp.description);
    memcpy(vsp.description, description.text, static_cast<size_t>(description.Length()));
    for (int s = 0; s < Vsp::kAnimCount; ++s) {
        const std::string prefix = "strand " + std::to_string(s) + " ";
        int64_t first = 0, last = 0, delay = 0, mode = 0, reserved = 0;
        if (!Number(ts.properties, (prefix + "first").c_str(), ts.where, 0, UINT16_MAX, first, why) ||
            !Number(ts.properties, (prefix + "last").c_str(), ts.where, 0, UINT16_MAX, last, why) ||
            !Number(ts.properties, (prefix + "delay").c_str(), ts.where, 0, UINT16_MAX, delay, why) ||
            !Number(ts.properties, (prefix + "reserved").c_str(), ts.where, 0, UINT16_MAX, reserved, why) ||
            !Number(ts.properties, (prefix + "mode").c_str(), ts.where, INT32_MIN, INT32_MAX, mode, why))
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

// The render string for the layers as the file stacks them: the exported
// one when the stacking is still the one it gives; otherwise its layer
// characters replaced, in order, by the layers now shown.
std::string RenderStringFor(const std::string& stored, bool haveStored, int layerCount,
                            const std::vector<int>& order, const std::vector<bool>& visible) {
    std::string digits;
    for (size_t k = 0; k < order.size(); ++k)
        if (visible[k]) digits += static_cast<char>('1' + order[k]);
    if (!haveStored) return digits + "ER";
    const TmxLayerOrder expected = LayerOrderOf(stored.c_str(), layerCount);
    if (expected.order == order && expected.visible == visible) return stored;
    std::string out;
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

bool TmxReader::Read(Map& m, Vsp& vsp, std::string& vspName, std::string& why) {
    inputs.push_back(file);
    if (!LoadXml(doc, file, "TMX", why)) return false;
    pugi::xml_node map = doc.child("map");
    if (!map) return why = "not a TMX file: no <map> element", false;
    const std::string orientation = map.attribute("orientation").value();
    if (orientation != "orthogonal")
        return why = "<map orientation=\"" + orientation + "\">: only orthogonal maps can be imported", false;
    if (map.attribute("infinite") && strcmp(map.attribute("infinite").value(), "0") != 0)
        return why = std::string("<map infinite=\"") + map.attribute("infinite").value() +
                     "\">: infinite maps cannot be imported; make the map finite in Tiled",
               false;
    int64_t tileWidth = 0, tileHeight = 0;
    if (!ParseInt(map.attribute("width").value(), 1, INT32_MAX, width) ||
        !ParseInt(map.attribute("height").value(), 1, INT32_MAX, height) ||
        !ParseInt(map.attribute("tilewidth").value(), 1, Vsp::kMaxTileSide, tileWidth) ||
        !ParseInt(map.attribute("tileheight").value(), 1, Vsp::kMaxTileSide, tileHeight))
        return why = "<map> has no valid size or tile size", false;
    if (!Map::SizeAllowed(width, height, 1))
        return why = "<map> is " + std::to_string(width) + " x " + std::to_string(height) +
                     " tiles, larger than a map may be",
               false;
    for (pugi::xml_node ts : map.children("tileset"))
        if (!ReadTileset(ts, why)) return false;
    const bool haveMarkers = std::any_of(tilesets.begin(), tilesets.end(), [](auto& t) { return t.markers; });
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);

    std::vector<TmxTileLayer> layers;
    TmxTileLayer obstructions, zones;
    bool haveObstructions = false, haveZones = false;
    pugi::xml_node entities;
    for (pugi::xml_node node : map.children()) {
        const std::string kind = node.name();
        const char* name = node.attribute("name").value();
        if (kind == "group") return why = "group layer " + Quote(name) + ": maps have no layer groups", false;
        if (kind == "imagelayer") {
            warnings.push_back("image layer " + Quote(name) + " skipped: maps have no image layers");
            continue;
        }
        if (kind == "objectgroup") {
            if (!entities && strcmp(name, kTmxEntityGroup) == 0) entities = node;
            else warnings.push_back("object layer " + Quote(name) + " skipped: only \"Entities\" becomes entities");
            continue;
        }
        if (kind != "layer") continue;
        TmxTileLayer layer;
        layer.name = name;
        layer.where = "layer " + Quote(name);
        layer.visible = node.attribute("visible").as_int(1) != 0;
        if (node.attribute("parallaxx") && !ParseNumber(node.attribute("parallaxx").value(), layer.parallaxX))
            return why = layer.where + " has an invalid parallaxx", false;
        if (node.attribute("parallaxy") && !ParseNumber(node.attribute("parallaxy").value(), layer.parallaxY))
            return why = layer.where + " has an invalid parallaxy", false;
        layer.properties = node.child("properties");
        int64_t w = 0, h = 0;
        if (!ParseInt(node.attribute("width").value(), 1, INT32_MAX, w) ||
            !ParseInt(node.attribute("height").value(), 1, INT32_MAX, h) || w != width || h != height)
            return why = layer.where + " is not the size of the map", false;
        if (!ReadGids(node, layer.where, cells, layer.gids, why)) return false;
        const bool marker = haveMarkers && (layer.name == kTmxObstructionLayer || layer.name == kTmxZoneLayer);
        for (size_t i = 0; i < cells; ++i) {
            const uint32_t gid = layer.gids[i];
            if (!gid) continue;
            const auto cell = [&] {
                return layer.where + ", cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
            };
            if (gid > kTmxMaxGid) return why = cell() + ": flipped or rotated tiles cannot be imported", false;
            const int ts = TilesetOf(gid);
            if (ts < 0) return why = cell() + ": tile " + std::to_string(gid) + " belongs to no tileset", false;
            if (layer.tileset >= 0 && ts != layer.tileset)
                return why = layer.where + " draws from several tilesets (" +
                             tilesets[static_cast<size_t>(layer.tileset)].where + " and " +
                             tilesets[static_cast<size_t>(ts)].where + "); a layer draws from one",
                       false;
            layer.tileset = ts;
        }
        if (layer.tileset >= 0 && tilesets[static_cast<size_t>(layer.tileset)].markers != marker)
            return why = layer.where + (marker ? " holds tiles besides markers" : " draws from the marker tileset"),
                   false;
        if (marker && layer.name == kTmxObstructionLayer) {
            obstructions = std::move(layer);
            haveObstructions = true;
        } else if (marker) {
            zones = std::move(layer);
            haveZones = true;
        } else {
            if (static_cast<int>(layers.size()) == kTmxMaxLayers)
                return why = layer.where + ": more than " + std::to_string(kTmxMaxLayers) +
                             " tile layers; the editor shows layers 1 to " + std::to_string(kTmxMaxLayers),
                       false;
            layers.push_back(std::move(layer));
        }
    }
    if (layers.empty()) return why = "<map> has no tile layer", false;

    // One tileset for the whole map, of the map's tile size.
    int used = -1;
    for (const TmxTileLayer& l : layers) {
        if (l.tileset < 0) continue;
        if (used >= 0 && l.tileset != used)
            return why = l.where + " draws from " + tilesets[static_cast<size_t>(l.tileset)].where +
                         ", other layers from " + tilesets[static_cast<size_t>(used)].where +
                         "; a map draws from one tileset",
                   false;
        used = l.tileset;
    }
    if (used < 0)
        for (size_t i = 0; i < tilesets.size() && used < 0; ++i)
            if (!tilesets[i].markers && !tilesets[i].image.empty()) used = static_cast<int>(i);
    if (used >= 0) {
        const TmxTileset& ts = tilesets[static_cast<size_t>(used)];
        if (ts.image.empty())
            return why = ts.where + " is a collection of images; a tileset is cut from one image", false;
        if (ts.tileWidth != tileWidth || ts.tileHeight != tileHeight)
            return why = ts.where + " has tiles of " + std::to_string(ts.tileWidth) + " x " +
                         std::to_string(ts.tileHeight) + ", the map's are " + std::to_string(tileWidth) + " x " +
                         std::to_string(tileHeight),
                   false;
        if (!ReadTiles(ts, vsp, why) || !ReadTilesetRecords(ts, vsp, why)) return false;
    } else {
        vsp.Create(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
    }

    const int layerCount = static_cast<int>(layers.size());
    if (!Map::SizeAllowed(width, height, layerCount))
        return why = "<map> holds more tile cells than a map may", false;
    // Layers named "Layer N" (as exported) keep their number; otherwise
    // they are numbered in the order the file stacks them.
    std::vector<int> order(static_cast<size_t>(layerCount));
    std::vector<bool> visible(static_cast<size_t>(layerCount)), taken(static_cast<size_t>(layerCount));
    bool numbered = true;
    for (int k = 0; k < layerCount; ++k) {
        int64_t n = 0;
        const std::string& name = layers[static_cast<size_t>(k)].name;
        if (name.rfind("Layer ", 0) != 0 || !ParseInt(name.c_str() + 6, 1, layerCount, n) ||
            taken[static_cast<size_t>(n - 1)]) {
            numbered = false;
            break;
        }
        taken[static_cast<size_t>(n - 1)] = true;
        order[static_cast<size_t>(k)] = static_cast<int>(n - 1);
    }
    for (int k = 0; k < layerCount; ++k) {
        if (!numbered) order[static_cast<size_t>(k)] = k;
        visible[static_cast<size_t>(k)] = layers[static_cast<size_t>(k)].visible;
    }

    Map result;
    result.width = static_cast<int32_t>(width);
    result.height = static_cast<int32_t>(height);
    result.layerCount = layerCount;
    result.layers.assign(static_cast<size_t>(layerCount), std::vector<uint32_t>(cells));
    result.layerInfo.assign(static_cast<size_t>(layerCount), LayerInfo{});
    result.obstruction.assign(cells, 0);
    result.zoneMap.assign(cells, 0);
    for (int k = 0; k < layerCount; ++k) {
        const TmxTileLayer& l = layers[static_cast<size_t>(k)];
        const int index = order[static_cast<size_t>(k)];
        const uint32_t firstGid = l.tileset >= 0 ? tilesets[static_cast<size_t>(l.tileset)].firstGid : 1;
        std::vector<uint32_t>& grid = result.layers[static_cast<size_t>(index)];
        for (size_t i = 0; i < cells; ++i) grid[i] = l.gids[i] ? l.gids[i] - firstGid : 0;
        int64_t beyond = 0;
        for (size_t i = 0; i < cells; ++i) beyond += l.gids[i] && grid[i] >= static_cast<uint32_t>(vsp.tileCount);
        if (beyond)
            warnings.push_back(l.where + ": " + std::to_string(beyond) + " cells hold tiles beyond the tileset's " +
                               std::to_string(vsp.tileCount));
        // Exact multipliers and divisors, unless Tiled changed the factor.
        LayerInfo info;
        int64_t v[4] = {1, 1, 1, 1};
        const char* names[4] = {"multX", "divX", "multY", "divY"};
        for (int i = 0; i < 4; ++i)
            if (!Number(l.properties, names[i], l.where, INT32_MIN, INT32_MAX, v[i], why)) return false;
        const double factors[2] = {l.parallaxX, l.parallaxY};
        int32_t* mults[2] = {&info.multX, &info.multY};
        int32_t* divs[2] = {&info.divX, &info.divY};
        for (int axis = 0; axis < 2; ++axis) {
            const int64_t mult = v[2 * axis], div = v[2 * axis + 1];
            const double f = factors[axis];
            if (div != 0 && CloseFactors(static_cast<double>(mult) / div, f, 1e-5)) {
                *mults[axis] = static_cast<int32_t>(mult);
                *divs[axis] = static_cast<int32_t>(div);
            } else if (!Fraction(f, *mults[axis], *divs[axis])) {
                return why = l.where + " has a parallax factor beyond what a map holds", false;
            }
        }
        result.SetLayerInfo(info, index);
    }
    if (haveObstructions) {
        const uint32_t first = tilesets[static_cast<size_t>(std::max(obstructions.tileset, 0))].firstGid;
        for (size_t i = 0; i < cells; ++i) {
            if (!obstructions.gids[i]) continue;
            if (obstructions.tileset < 0 || obstructions.gids[i] - first > 255)
                return why = obstructions.where + ", cell (" + std::to_string(i % width) + ", " +
                             std::to_string(i / width) + ") holds a marker beyond 255",
                       false;
            result.obstruction[i] = static_cast<uint8_t>(obstructions.gids[i] - first);
        }
    }
    if (haveZones) {
        const uint32_t first = tilesets[static_cast<size_t>(std::max(zones.tileset, 0))].firstGid;
        for (size_t i = 0; i < cells; ++i)
            if (zones.gids[i]) result.zoneMap[i] = zones.gids[i] - first;
        int64_t count = 0;
        if (!Number(zones.properties, "zoneCount", zones.where, 0, kTmxMaxMarker + 1, count, why)) return false;
        result.zones.resize(static_cast<size_t>(count));
        for (int64_t z = 0; z < count; ++z) {
            Zone& zone = result.zones[static_cast<size_t>(z)];
            const std::string p = "zone " + std::to_string(z) + " ";
            int64_t chance = 0, delay = 0, adjacent = 0;
            if (!Text(zones.properties, (p + "name").c_str(), zones.where, zone.name, why) ||
                !Text(zones.properties, (p + "description").c_str(), zones.where, zone.description, why) ||
                !Text(zones.properties, (p + "script").c_str(), zones.where, zone.script, why) ||
                !Text(zones.properties, (p + "entityScript").c_str(), zones.where, zone.entityScript, why) ||
                !Number(zones.properties, (p + "chance").c_str(), zones.where, INT32_MIN, INT32_MAX, chance, why) ||
                !Number(zones.properties, (p + "delay").c_str(), zones.where, INT32_MIN, INT32_MAX, delay, why) ||
                !Number(zones.properties, (p + "adjacentActivation").c_str(), zones.where, 0, 255, adjacent, why))
                return false;
            zone.chance = static_cast<int32_t>(chance);
            zone.delay = static_cast<int32_t>(delay);
            zone.adjacentActivation = static_cast<uint8_t>(adjacent);
        }
    }

    if (entities) {
        const auto objects = entities.children("object");
        const int64_t count = std::distance(objects.begin(), objects.end());
        if (count > Map::kMaxEntities)
            return why = "\"Entities\" holds " + std::to_string(count) + " objects; a map holds at most " +
                         std::to_string(Map::kMaxEntities) + " entities",
                   false;
        result.entities.reserve(static_cast<size_t>(count));
        int n = 0;
        for (pugi::xml_node o : entities.children("object")) {
            ++n;
            Entity e;
            const std::string where = "object " + std::to_string(n) + " (" + Quote(o.attribute("name").value()) +
                                      ") of \"Entities\"";
            double x = 0, y = 0;
            if (!ParseNumber(o.attribute("x").as_string("0"), x) || !ParseNumber(o.attribute("y").as_string("0"), y) ||
                std::round(x) < INT32_MIN || std::round(x) > INT32_MAX || std::round(y) < INT32_MIN ||
                std::round(y) > INT32_MAX)
                return why = where + " has an invalid position", false;
            e.x = static_cast<int32_t>(std::llround(x));
            e.y = static_cast<int32_t>(std::llround(y));
            std::string name, problem;
            if (!Utf8ToLatin1(o.attribute("name").value(), FixedString::kMaxLength, name, problem))
                return why = where + ": its name " + problem, false;
            e.name = name.c_str();
            pugi::xml_node p = o.child("properties");
            struct NumberField {
                const char* name;
                int64_t lo, hi;
                int32_t* i32;
                uint8_t* u8;
            };
            const NumberField numbers[] = {
                {"extra", INT32_MIN, INT32_MAX, &e.extra, nullptr},
                {"speed", INT32_MIN, INT32_MAX, &e.speed, nullptr},
                {"obstructedByMap", 0, 255, nullptr, &e.obstructedByMap},
                {"obstructedByEntities", 0, 255, nullptr, &e.obstructedByEntities},
                {"obstructsEntities", 0, 255, nullptr, &e.obstructsEntities},
                {"adjacentActivation", 0, 255, nullptr, &e.adjacentActivation},
                {"movement", INT32_MIN, INT32_MAX, &e.movement, nullptr},
                {"steps", INT32_MIN, INT32_MAX, &e.steps, nullptr},
                {"delay", INT32_MIN, INT32_MAX, &e.delay, nullptr},
                {"x1", INT32_MIN, INT32_MAX, &e.x1, nullptr},
                {"y1", INT32_MIN, INT32_MAX, &e.y1, nullptr},
                {"x2", INT32_MIN, INT32_MAX, &e.x2, nullptr},
                {"y2", INT32_MIN, INT32_MAX, &e.y2, nullptr},
                {"chaseDistance", INT32_MIN, INT32_MAX, &e.chaseDistance, nullptr},
            };
            for (const NumberField& f : numbers) {
                int64_t v = f.i32 ? *f.i32 : *f.u8;
                if (!Number(p, f.name, where, f.lo, f.hi, v, why)) return false;
                if (f.i32) *f.i32 = static_cast<int32_t>(v);
                else *f.u8 = static_cast<uint8_t>(v);
            }
            const std::pair<const char*, FixedString*> texts[] = {
                {"sprite", &e.sprite},         {"activationScript", &e.activationScript},
                {"movementScript", &e.movementScript}, {"wanderZone", &e.wanderZone},
                {"chaseTarget", &e.chaseTarget},
            };
            for (const auto& t : texts)
                if (!Text(p, t.first, where, *t.second, why)) return false;
            result.entities.push_back(e);
        }
        result.entityCount = static_cast<int32_t>(result.entities.size());
    }

    pugi::xml_node props = map.child("properties");
    FixedString renderString, vspProperty;
    int64_t header1 = 0, header2 = 0, flag = 0;
    if (!Text(props, "musicName", "<map>", result.musicName, why) ||
        !Text(props, "vspName", "<map>", vspProperty, why) ||
        !Text(props, "renderString", "<map>", renderString, why) ||
        !Number(props, "headerValue1", "<map>", INT32_MIN, INT32_MAX, header1, why) ||
        !Number(props, "headerValue2", "<map>", INT32_MIN, INT32_MAX, header2, why) ||
        !Number(props, "headerFlag", "<map>", 0, 255, flag, why))
        return false;
    result.headerValue1 = static_cast<int32_t>(header1);
    result.headerValue2 = static_cast<int32_t>(header2);
    result.headerFlag = static_cast<uint8_t>(flag);
    result.renderString = RenderStringFor(renderString.text, static_cast<bool>(Property(props, "renderString")),
                                          layerCount, order, visible)
                              .c_str();
    if (Property(props, "vspName")) vspName = vspProperty.text;
    result.vspName = vspName.c_str();
    m = std::move(result);
    return true;
}

// The file part of a stored tileset name, which may hold either separator.
std::string BareName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Whether the tileset file `name` holds the tiles of `imported` (as the
// sheet shows them: 8-bit tiles with index 0 transparent) and, when the TMX
// carried them, its description and strands.
bool SameTileset(const std::string& name, const Vsp& imported, bool records) {
    Vsp v;
    if (!v.Load(name.c_str())) return false;
    v.ConvertTo32();
    if (v.tileWidth != imported.tileWidth || v.tileHeight != imported.tileHeight || v.tileCount != imported.tileCount ||
        memcmp(v.pixels, imported.pixels, static_cast<size_t>(v.tileCount) * v.TileBytes()) != 0)
        return false;
    return !records || (memcmp(v.description, imported.description, sizeof v.description) == 0 &&
                        memcmp(v.anims, imported.anims, sizeof v.anims) == 0);
}

}  // namespace

int RunImportTmx(int argc, char** argv) {
    cxxopts::Options options(
        "gridlark-cli import-tmx",
        "Reads an orthogonal, finite TMX map (CSV or base64 layer data, raw, zlib or gzip; embedded or external "
        "tilesets with one image, margin and spacing) whose tile layers draw from one tileset of the map's "
        "tile size, and writes it as a map in the current format with its tileset, cut from the tileset's "
        "image, as a version 6 tileset. A map written by export-tmx comes back whole; a map made in Tiled "
        "brings its tile layers (at most 6, numbered in stacking order), their visibility and parallax. "
        "Isometric, hexagonal and infinite maps, flipped or rotated tiles and layers drawing from several "
        "tilesets are refused, naming the first element at fault, and nothing is written.");
    options.positional_help("IN.tmx OUT.map");
    options.add_options()
        ("vsp", "where to write the tileset (default: beside OUT.map, under the name the map stores)",
         cxxopts::value<std::string>())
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
    TmxReader reader(in);
    Map m;
    Vsp vsp;
    std::string why;
    File probe;
    if (!probe.OpenRead(in.c_str(), true)) return FileError(in, std::string("cannot open the file: ") + probe.Problem());
    probe.Close();
    if (!reader.Read(m, vsp, vspName, why)) return FileError(in, "refused: " + why);
    for (const std::string& w : reader.warnings) fprintf(stderr, "gridlark-cli: %s: warning: %s\n", in.c_str(), w.c_str());

    // Without --vsp the tileset goes beside the map, under the file part of
    // its stored name only: a name from the file never leads elsewhere.
    std::string bare = BareName(vspName);
    if (bare.empty()) bare = fs::path(out).stem().string() + ".vsp";
    const std::string vspFile = vspGiven ? outputs[1] : (fs::path(out).parent_path() / bare).string();
    if (!vspGiven) outputs.push_back(vspFile);
    if (!OutputsPlaceable(outputs, rc) || !OutputsApart(reader.inputs, outputs, rc)) return rc;
    // A tileset the command was not given is never replaced: one that holds
    // these tiles is used as it is, any other is left alone and the import
    // refused.
    bool writeVsp = true;
    if (!vspGiven && fs::exists(vspFile)) {
        if (!SameTileset(vspFile, vsp, reader.tilesetRecords))
            return FileError(vspFile, "refused: this tileset exists and does not hold the imported tiles; give --vsp "
                                      "to name where the imported tileset goes (this file itself to replace it)");
        writeVsp = false;
    }
    StagedOutputs staged;
    std::string mapTemp, vspTemp;
    if (!staged.Stage(out, mapTemp, why)) return FileError(out, "cannot write the file: " + why);
    if (writeVsp && !staged.Stage(vspFile, vspTemp, why)) return FileError(vspFile, "cannot write the file: " + why);
    if (!m.Save(mapTemp.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    if (writeVsp && !vsp.Save(vspTemp.c_str())) return FileError(vspFile, "cannot write the file: " + FileProblem());
    std::string failed;
    if (!staged.Commit(failed, why)) return FileError(failed, "cannot write the file: " + why);
    return kExitOk;
}

}  // namespace cli
