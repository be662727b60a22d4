// Maps in gridlark-cli: recognised by their signature ("MAP", F9, then "6"
// or "5" and a zero byte), printed by info, converted to the current format.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "core/file.h"
#include "core/map.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// The format version of a map signature: 6 (current), 5 (legacy) or 0.
int MapVersion(const unsigned char* head, size_t size) {
    // The length is tested first, so a shorter buffer returns 0 before any byte of it is read. For
    // example, the bytes "MAP", F9, "5", 00 give 5, while the same bytes with "7" in fifth place
    // give 0.
    if (size < 6 || memcmp(head, "MAP\xF9", 4) != 0 || head[5] != 0) return 0;
    return head[4] == '6' ? 6 : head[4] == '5' ? 5 : 0;
}

// Loads a map; on failure prints why and returns false.
bool LoadMap(const std::string& file, Map& map, int& version, int& exitCode) {
    std::string why;
    if (!map.Load(file.c_str(), &why)) {
        // The exit code is set on this failure path only. On success the caller's value stays as
        // it was, and the callers here start it at kExitOk.
        exitCode = FileError(file, why);
        return false;
    }
    File f;
    // The zeroed buffer matters when the file cannot be opened a second time: MapVersion then sees
    // no signature and returns 0, and the map that has already loaded is still used.
    unsigned char head[6] = {};
    if (f.OpenRead(file.c_str(), true)) f.Read(head, 6);
    version = MapVersion(head, 6);
    return true;
}

// An ordered_json object keeps its keys in insertion order, so the order written here is the order
// in the output. A list made up only of pairs that start with a string becomes an object, not an
// array.
Json LayerJson(const LayerInfo& l) {
    return Json{{"multX", l.multX}, {"divX", l.divX}, {"multY", l.multY}, {"divY", l.divY},
                {"transparency", l.transparency}};
}

Json ZoneJson(const Zone& z) {
    // Map text is Latin-1, and nlohmann's dump throws by default on strings that are not UTF-8.
    // Text fields therefore go through JsonText instead of being stored raw; a new text field
    // needs the same.
    return Json{{"name", JsonText(z.name)},
                {"description", JsonText(z.description)},
                {"script", JsonText(z.script)},
                {"chance", z.chance},
                {"delay", z.delay},
                {"adjacentActivation", z.adjacentActivation},
                {"entityScript", JsonText(z.entityScript)}};
}

Json EntityJson(const Entity& e) {
    return Json{{"name", JsonText(e.name)},
                {"x", e.x},
                {"y", e.y},
                {"extra", e.extra},
                {"speed", e.speed},
                {"obstructedByMap", e.obstructedByMap},
                {"obstructedByEntities", e.obstructedByEntities},
                {"obstructsEntities", e.obstructsEntities},
                {"sprite", JsonText(e.sprite)},
                {"adjacentActivation", e.adjacentActivation},
                {"activationScript", JsonText(e.activationScript)},
                {"movement", e.movement},
                {"movementScript", JsonText(e.movementScript)},
                {"steps", e.steps},
                {"delay", e.delay},
                {"x1", e.x1},
                {"y1", e.y1},
                {"x2", e.x2},
                {"y2", e.y2},
                {"wanderZone", JsonText(e.wanderZone)},
                {"chaseTarget", JsonText(e.chaseTarget)},
                {"chaseDistance", e.chaseDistance}};
}

// Builds the whole document in memory: header fields first, then one array each for layers, zones
// and entities. The grids come last and only when asked for, since they hold a number for every
// cell.
Json MapJson(const Map& m, int version, bool cells) {
    Json j;
    j["kind"] = "map";
    j["version"] = version;
    j["vspName"] = JsonText(m.vspName);
    j["musicName"] = JsonText(m.musicName);
    j["renderString"] = JsonText(m.renderString);
    j["width"] = m.width;
    j["height"] = m.height;
    j["headerValue1"] = m.headerValue1;
    j["headerValue2"] = m.headerValue2;
    j["headerFlag"] = m.headerFlag;
    Json layers = Json::array();
    for (const LayerInfo& l : m.layerInfo) layers.push_back(LayerJson(l));
    j["layers"] = std::move(layers);
    Json zones = Json::array();
    for (const Zone& z : m.zones) zones.push_back(ZoneJson(z));
    j["zones"] = std::move(zones);
    Json entities = Json::array();
    for (const Entity& e : m.entities) entities.push_back(EntityJson(e));
    j["entities"] = std::move(entities);
    if (cells) {
        Json tiles = Json::array();
        // Each grid becomes one flat array, row after row, without row breaks. A reader needs
        // "width" to find a cell: with width 20, the cell at x 3, y 2 is element 2 * 20 + 3 = 43.
        for (const auto& grid : m.layers) tiles.push_back(grid);
        j["tiles"] = std::move(tiles);
        j["obstruction"] = m.obstruction;
        j["zoneMap"] = m.zoneMap;
    }
    return j;
}

template <typename T>
void PrintGrid(const char* title, const std::vector<T>& grid, int width) {
    printf("%s:\n", title);
    const size_t w = static_cast<size_t>(width);
    for (size_t i = 0; i < grid.size(); ++i) {
        // The cast gives every element type the same printf format. With width 3, the values 1 to
        // 6 print as two indented lines, "1 2 3" and "4 5 6". A grid with cells needs a width
        // above zero because of the modulo; an empty one prints its title alone.
        printf("%s%lu", i % w == 0 ? "  " : " ", static_cast<unsigned long>(grid[i]));
        if (i % w == w - 1) printf("\n");
    }
}

void PrintSummary(const std::string& file, const Map& m, int version, bool cells) {
    printf("%s: map, version %d%s\n", file.c_str(), version, version == 5 ? " (legacy)" : "");
    printf("size: %d x %d tiles, %d layer%s\n", m.width, m.height, m.LayerCount(), m.LayerCount() == 1 ? "" : "s");
    printf("tileset: %s\n", m.VspName());
    printf("music: %s\n", m.MusicName());
    printf("render string: %s\n", m.RenderString());
    printf("header: %d %d %d\n", m.headerValue1, m.headerValue2, m.headerFlag);
    for (size_t i = 0; i < m.layerInfo.size(); ++i) {
        const LayerInfo& l = m.layerInfo[i];
        // Layers are numbered from 1, as the render command's --hide counts them; zones and
        // entities below are listed by their index from 0.
        printf("layer %zu: parallax x %d/%d, y %d/%d, transparency %d\n", i + 1, l.multX, l.divX, l.multY, l.divY,
               l.transparency);
    }
    printf("zones: %d\n", m.ZoneCount());
    for (size_t i = 0; i < m.zones.size(); ++i) printf("  %zu: %s\n", i, m.zones[i].name.text);
    printf("entities: %d\n", m.EntityCount());
    for (size_t i = 0; i < m.entities.size(); ++i) {
        const Entity& e = m.entities[i];
        printf("  %zu: %s at (%d, %d), sprite %s\n", i, e.name.text, e.x, e.y, e.sprite.text);
    }
    if (cells) {
        for (size_t i = 0; i < m.layers.size(); ++i) {
            std::string title = "tiles of layer " + std::to_string(i + 1);
            PrintGrid(title.c_str(), m.layers[i], m.width);
        }
        PrintGrid("obstruction", m.obstruction, m.width);
        PrintGrid("zones", m.zoneMap, m.width);
    }
}

int MapInfo(const std::string& file, const InfoOptions& options) {
    Map map;
    int version = 0, rc = kExitOk;
    if (!LoadMap(file, map, version, rc)) return rc;
    if (options.json)
        PrintJson(MapJson(map, version, options.cells));
    else
        PrintSummary(file, map, version, options.cells);
    return kExitOk;
}

int MapConvert(const std::string& in, const std::string& out) {
    Map map;
    int version = 0, rc = kExitOk;
    // The version is filled in because LoadMap reports it, but nothing here depends on it: both
    // formats load into the same Map, and Save is called the same way for either.
    if (!LoadMap(in, map, version, rc)) return rc;
    if (!map.Save(out.c_str())) return FileError(out, "cannot write the file: " + FileProblem());
    return kExitOk;
}

}  // namespace

// MapInfo and MapConvert sit in the unnamed namespace, so code elsewhere reaches them through the
// function pointers in this entry.
const Kind kMapKind = {"map", "maps (.map), current and legacy versions", FileKind::Map, MapInfo, MapConvert};

}  // namespace cli
