#pragma once
// The TMX reader's parts, one file for each element it reads: the XML and
// its values (tmx_xml.cpp), the map header and its exported properties
// (tmx_import.cpp), tilesets (tmx_tilesets.cpp), tile layers and their
// data (tmx_layers.cpp, tmx_layer_data.cpp), the merged tileset with its
// baked flipped and rotated tiles (tmx_merge.cpp) and the entity object
// layer (tmx_entities.cpp). Not for use outside src/tmx.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/fixed_string.h"
#include "tmx/tmx_import.h"

namespace tmx_reader {

// Tiles an imported sheet may make: a sheet of more is refused before its
// pixels are read (a small PNG can describe a huge sheet).
constexpr int64_t kMaxSheetTiles = int64_t{1} << 18;

std::string Quote(const char* utf8);
// Parses `text`, a TMX or TSX file (`kind`): false with `why` when it is
// not XML or holds a NUL, which XML cannot.
bool ParseXml(pugi::xml_document& doc, const std::string& text, const char* kind, std::string& why);
// A whole number between lo and hi, nothing else in the text.
bool ParseInt(const char* text, int64_t lo, int64_t hi, int64_t& out);
// A finite number, nothing else in the text.
bool ParseNumber(const char* text, double& out);
pugi::xml_node Property(pugi::xml_node properties, const char* name);
// A text property as Latin-1 into `out` (left as it is when absent).
bool PropertyText(pugi::xml_node properties, const char* name, const std::string& where, FixedString& out,
                  std::string& why);
// A whole-number property from lo to hi into `out` (left when absent).
bool PropertyNumber(pugi::xml_node properties, const char* name, const std::string& where, int64_t lo, int64_t hi,
                    int64_t& out, std::string& why);

// Reads the data of a layer node: CSV, base64 (raw, zlib or gzip) or the
// old one-element-per-tile form. Exactly `cells` gids or a refusal.
bool ReadGids(pugi::xml_node layer, const std::string& where, size_t cells, std::vector<uint32_t>& gids,
              std::string& why);

// A gid's high bits: Tiled's flips and rotations of the tile.
constexpr uint32_t kFlipHorizontal = 0x80000000u;
constexpr uint32_t kFlipVertical = 0x40000000u;
constexpr uint32_t kFlipDiagonal = 0x20000000u;
constexpr uint32_t kRotateHexagonal = 0x10000000u;  // hexagonal maps only
constexpr uint32_t kFlipBits = kFlipHorizontal | kFlipVertical | kFlipDiagonal;

// Draws the w x h tile `in` (RGBA) into `out` as Tiled draws it with
// `flips` (kFlip* bits): the diagonal flip (swapping x and y) first, then
// the horizontal, then the vertical. A diagonal flip needs w == h.
void BakeTile(const uint8_t* in, int w, int h, uint32_t flips, uint8_t* out);

// One tile of a collection of images.
struct TmxImageTile {
    uint32_t id = 0;
    std::string image;
    bool keyed = false;  // as for TmxTileset
    uint8_t key[3] = {};
};

struct TmxTileset {
    uint32_t firstGid = 0;
    std::string where;  // "tileset "name"", for messages
    bool markers = false;
    int64_t tileWidth = 0, tileHeight = 0, tileCount = -1, columns = -1, margin = 0, spacing = 0;
    std::string image;          // the image file; empty for a collection of images
    std::vector<TmxImageTile> images;  // a collection's tiles, by id
    pugi::xml_node properties;  // the description and strands ExportTmx wrote
    bool keyed = false;         // `trans`: pixels of this colour are transparent
    uint8_t key[3] = {};
    // Set while merging: whether a tile layer draws from it, its first
    // tile's number in the merged tileset and its tile count there.
    bool used = false;
    int64_t first = 0, count = 0;
};

struct TmxTileLayer {
    std::string name;  // UTF-8, as in the file
    std::string where;
    bool visible = true;
    double parallaxX = 1, parallaxY = 1;
    pugi::xml_node properties;
    std::vector<uint32_t> gids;
    int tileset = -1;  // index into the tilesets of the first tile, -1 while empty
    std::vector<uint32_t> tiles;  // the merged tileset's numbers, per cell
};

class TmxReader {
public:
    TmxReader(const std::string& tmxName, TmxFiles& files, TmxImport& out);
    // Reads the whole file; false with out.refusal set on refusal.
    bool Read(const std::string& text);

private:
    TmxFiles& files;
    TmxImport& out;
    std::filesystem::path folder;
    std::string& why;  // out.refusal
    pugi::xml_document doc;
    std::vector<std::unique_ptr<pugi::xml_document>> tsxDocs;  // external tilesets, kept while read
    std::vector<TmxTileset> tilesets;                          // in the file's order
    int64_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    size_t cells = 0;
    std::vector<TmxTileLayer> layers;  // the map's tile layers, bottom first
    TmxTileLayer obstructions, zones;
    bool haveObstructions = false, haveZones = false;
    pugi::xml_node entities;
    std::vector<int> order;  // per entry of layers: the map's layer index
    std::vector<bool> visible;

    bool Refuse(const std::string& reason);

    // tmx_import.cpp: the <map> element and its properties.
    bool ReadHeader(pugi::xml_node map);
    bool ReadMapProperties(pugi::xml_node map, Map& m);

    // tmx_tilesets.cpp: <tileset> elements and the tileset's tiles.
    bool ReadTileset(pugi::xml_node ref);
    bool ReadTilesetAttributes(pugi::xml_node node, TmxTileset& ts);
    bool ReadTilesetImage(pugi::xml_node node, const std::filesystem::path& base, TmxTileset& ts);
    bool ReadImageCollection(pugi::xml_node node, const std::filesystem::path& base, TmxTileset& ts);
    int TilesetOf(uint32_t gid) const;
    bool ReadTilesetRecords(const TmxTileset& ts);

    // tmx_merge.cpp: the one tileset the map draws from, merged from the
    // tilesets its layers use, with the flipped and rotated tiles baked.
    std::vector<std::string> sheets;  // per tileset: its image's bytes while merging
    std::map<uint64_t, uint32_t> baked;  // (tile, flips) -> the baked tile's number (flips 0: a copy)
    int64_t mergedCount = 0;             // tiles of the merged tilesets, before the baked ones
    std::string beyondCell;              // the first cell holding a tile past its tileset, if any
    bool ReadMapTileset();
    bool CountTiles(TmxTileset& ts, size_t index);
    bool CountSheet(TmxTileset& ts, size_t index);
    bool CountCollection(TmxTileset& ts);
    const TmxTileLayer* FirstDrawn() const;
    bool NumberCells(TmxTileLayer& layer, bool drawnFirst);
    bool NumberCell(const TmxTileLayer& layer, size_t i, bool drawnFirst, uint32_t& tile);
    bool CheckTileLimit();
    bool AllocateTiles();
    bool CutSheet(const TmxTileset& ts, size_t index);
    bool CutCollection(const TmxTileset& ts);
    void BakeTiles();

    // tmx_layers.cpp: <layer> elements and the map's grids.
    bool ReadLayers(pugi::xml_node map);
    bool ReadTileLayer(pugi::xml_node node, bool haveMarkers);
    void WarnLayerLooks(pugi::xml_node node, const std::string& where);
    // A warning for each property but the `own` ones (a trailing "*"
    // matches any rest).
    void WarnForeignProperties(pugi::xml_node properties, const std::string& where,
                               std::initializer_list<const char*> own);
    bool CheckLayerTiles(TmxTileLayer& layer, bool marker);
    void NumberLayers();
    bool PutLayers(Map& m);
    bool ReadParallax(const TmxTileLayer& l, LayerInfo& info);
    bool PutObstructions(Map& m);
    bool PutZones(Map& m);

    // tmx_entities.cpp: the "Entities" object layer.
    bool ReadEntities(Map& m);
    bool ReadEntity(pugi::xml_node o, int n, Entity& e);
};

}  // namespace tmx_reader
