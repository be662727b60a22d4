#pragma once
// The TMX reader's parts, one file for each element it reads: the XML and
// its values (tmx_xml.cpp), the map header and its exported properties
// (tmx_import.cpp), tilesets (tmx_tilesets.cpp), tile layers and their
// data (tmx_layers.cpp, tmx_layer_data.cpp) and the entity object layer
// (tmx_entities.cpp). Not for use outside src/tmx.
#include <cstdint>
#include <filesystem>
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

struct TmxTileset {
    uint32_t firstGid = 0;
    std::string where;  // "tileset "name"", for messages
    bool markers = false;
    int64_t tileWidth = 0, tileHeight = 0, tileCount = -1, columns = -1, margin = 0, spacing = 0;
    std::string image;          // the image file; empty for a collection of images
    pugi::xml_node properties;  // the description and strands ExportTmx wrote
    bool keyed = false;         // `trans`: pixels of this colour are transparent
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
    int TilesetOf(uint32_t gid) const;
    bool ReadMapTileset();
    bool ReadTiles(const TmxTileset& ts);
    bool ReadTilesetRecords(const TmxTileset& ts);

    // tmx_layers.cpp: <layer> elements and the map's grids.
    bool ReadLayers(pugi::xml_node map);
    bool ReadTileLayer(pugi::xml_node node, bool haveMarkers);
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
