// The TMX reader's layers: <layer> elements become the map's tile layers
// (numbered, with visibility and parallax) or, when they draw from the
// marker tileset, its obstruction and zone grids with the zone records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace {

// How closely a stored factor must match: Tiled saves factors with six
// significant digits (1/3 as 0.333333).
bool CloseFactors(double a, double b, double tolerance) {
    // The tolerance is absolute for factors up to 1 and relative to b beyond that, as six
    // significant digits leave larger errors in larger numbers.
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

// A parallax factor as the map holds it, mult / div: the smallest divisor
// that gives the factor to Tiled's precision, else thousandths.
bool Fraction(double v, int32_t& mult, int32_t& div) {
    // This bound keeps v * 1000 within 32 bits. In the loop too the multiplier stays small,
    // because a large factor has a wide tolerance and matches at a small divisor.
    if (std::fabs(v) > 1e6) return false;
    // For 0.333333, divisor 1 gives 0 and divisor 2 gives 0.5, both too far off; divisor 3 gives
    // 1/3, which is off by about 3.3e-7 and is taken.
    for (int d = 1; d <= 10000; ++d) {
        const double m = std::round(v * d);
        if (CloseFactors(m / d, v, 1e-6)) {
            mult = static_cast<int32_t>(m);
            div = d;
            return true;
        }
    }
    // Reached by factors such as 0.00005, which no divisor up to 10000 comes close enough to; that
    // one ends up as 0 / 1000.
    mult = static_cast<int32_t>(std::round(v * 1000));
    div = 1000;
    return true;
}

}  // namespace

// Every child of <map> that is a layer: tile layers are read, image and
// other object layers skipped with a warning, groups refused.
bool TmxReader::ReadLayers(pugi::xml_node map) {
    // Depends on the tilesets having been read already. Without a marker tileset, layers with the
    // grids' names are ordinary tile layers.
    const bool haveMarkers = std::any_of(tilesets.begin(), tilesets.end(), [](auto& t) { return t.markers; });
    // Tile layers are collected in document order, which is the stacking order that NumberLayers
    // and the render string start from.
    for (pugi::xml_node node : map.children()) {
        const std::string kind = node.name();
        const char* name = node.attribute("name").value();
        // Only direct children of <map> are visited, so skipping a group would silently lose the
        // layers inside it.
        if (kind == "group") return Refuse("group layer " + Quote(name) + ": maps have no layer groups");
        if (kind == "imagelayer") {
            out.warnings.push_back("image layer " + Quote(name) + " skipped: maps have no image layers");
        } else if (kind == "objectgroup") {
            // The first group of this name is remembered for ReadEntities, which runs once the map
            // has its size; a second one is skipped like other object layers.
            if (!entities && strcmp(name, kTmxEntityGroup) == 0) entities = node;
            else out.warnings.push_back("object layer " + Quote(name) + " skipped: only \"Entities\" becomes entities");
        } else if (kind == "layer" && !ReadTileLayer(node, haveMarkers)) {
            return false;
        }
    }
    // The obstruction and zone grids are kept elsewhere and do not count, so a map with nothing
    // but those is refused.
    if (layers.empty()) return Refuse("<map> has no tile layer");
    return true;
}

// Reads and checks one <layer>, then files it as the obstruction grid, the zone grid or the next
// tile layer. Nothing goes into the map yet: that waits until the tilesets are merged and the
// layers numbered.
bool TmxReader::ReadTileLayer(pugi::xml_node node, bool haveMarkers) {
    TmxTileLayer layer;
    layer.name = node.attribute("name").value();
    layer.where = "layer " + Quote(layer.name.c_str());
    // A layer without the attribute is visible.
    layer.visible = node.attribute("visible").as_int(1) != 0;
    if (node.attribute("parallaxx") && !ParseNumber(node.attribute("parallaxx").value(), layer.parallaxX))
        return Refuse(layer.where + " has an invalid parallaxx");
    if (node.attribute("parallaxy") && !ParseNumber(node.attribute("parallaxy").value(), layer.parallaxY))
        return Refuse(layer.where + " has an invalid parallaxy");
    // A handle into the parsed document, not a copy: ReadParallax and PutZones read through it
    // later, so doc has to stay loaded until then.
    layer.properties = node.child("properties");
    int64_t w = 0, h = 0;
    // Equal sizes let a single cell index serve every layer and grid of the map.
    if (!ParseInt(node.attribute("width").value(), 1, INT32_MAX, w) ||
        !ParseInt(node.attribute("height").value(), 1, INT32_MAX, h) || w != width || h != height)
        return Refuse(layer.where + " is not the size of the map");
    if (!ReadGids(node, layer.where, cells, layer.gids, why)) return false;
    // Both the name and a marker tileset are needed to make a grid. A layer of another name that
    // draws markers is refused by CheckLayerTiles.
    const bool marker = haveMarkers && (layer.name == kTmxObstructionLayer || layer.name == kTmxZoneLayer);
    if (!CheckLayerTiles(layer, marker)) return false;
    if (!marker) WarnLayerLooks(node, layer.where);
    if (marker && layer.name == kTmxObstructionLayer) {
        obstructions = std::move(layer);
        haveObstructions = true;
    } else if (marker) {
        zones = std::move(layer);
        haveZones = true;
    } else {
        // Checked only here, so the two grids do not use up any of the allowed layers.
        if (static_cast<int>(layers.size()) == kTmxMaxLayers)
            return Refuse(layer.where + ": more than " + std::to_string(kTmxMaxLayers) +
                          " tile layers; the editor shows layers 1 to " + std::to_string(kTmxMaxLayers));
        layers.push_back(std::move(layer));
    }
    return true;
}

// What Tiled draws of a tile layer that the map cannot: it draws every
// layer opaque, in place and untinted.
void TmxReader::WarnLayerLooks(pugi::xml_node node, const std::string& where) {
    double opacity = 1, x = 0, y = 0;
    const char* text = node.attribute("opacity").value();
    // Text that is not a number gets the warning too; a missing opacity or one of 1 and above does
    // not.
    if (*text && (!ParseNumber(text, opacity) || opacity < 1))
        out.warnings.push_back(where + ": opacity " + text + " left out; the map draws its layers opaque");
    // An offset written out as 0 changes nothing and is passed over, while an unreadable one is
    // reported.
    if ((node.attribute("offsetx") && (!ParseNumber(node.attribute("offsetx").value(), x) || x != 0)) ||
        (node.attribute("offsety") && (!ParseNumber(node.attribute("offsety").value(), y) || y != 0)))
        out.warnings.push_back(where + ": offset (" + node.attribute("offsetx").as_string("0") + ", " +
                               node.attribute("offsety").as_string("0") +
                               ") left out; the map's layers lie on its tile grid");
    if (node.attribute("tintcolor"))
        out.warnings.push_back(where + ": tint colour " + node.attribute("tintcolor").value() +
                               " left out; the map draws tiles as they are");
    // These are the names ReadParallax reads; the two lists have to stay in step.
    WarnForeignProperties(node.child("properties"), where, {"multX", "divX", "multY", "divY"});
}

// Adds a warning for each property that matches no name in `own`; the import goes on either way.
void TmxReader::WarnForeignProperties(pugi::xml_node properties, const std::string& where,
                                      std::initializer_list<const char*> own) {
    for (pugi::xml_node p : properties.children("property")) {
        const char* name = p.attribute("name").value();
        // An own name ending in "*" stands for all that start so.
        const auto ours = [&](const char* o) {
            // An own name "zone *" is compared over its first 5 characters, so "zone 3 name"
            // matches it. Testing n first keeps an empty own name from being indexed before its
            // start.
            const size_t n = strlen(o);
            return n && o[n - 1] == '*' ? strncmp(o, name, n - 1) == 0 : strcmp(o, name) == 0;
        };
        if (std::none_of(own.begin(), own.end(), ours))
            out.warnings.push_back(where + ": property " + Quote(name) + " left out; a map keeps no such property");
    }
}

// Every cell's gid names a tile of a tileset: of the marker tileset, not
// flipped, for the grids; of others for tile layers, whose tilesets are
// then merged.
bool TmxReader::CheckLayerTiles(TmxTileLayer& layer, bool marker) {
    // ReadGids has made sure that there is a gid for every cell.
    for (size_t i = 0; i < cells; ++i) {
        const uint32_t gid = layer.gids[i];
        if (!gid) continue;
        // Builds the text only when a refusal needs it. In a map 10 tiles wide, index 23 is cell
        // (3, 2).
        const auto cell = [&] {
            return layer.where + ", cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
        };
        // A gid above the mask has flag bits set. This comes before the next test, so a grid cell
        // holding flags alone is refused, while in a tile layer it counts as empty.
        if (marker && gid > kTmxMaxGid) return Refuse(cell() + ": flipped or rotated markers cannot be imported");
        if (!(gid & kTmxMaxGid)) continue;  // empty, whatever its flags say
        if (gid & kRotateHexagonal)
            return Refuse(cell() + ": a tile rotated by 120 degrees, which only hexagonal maps have");
        // The flags are masked off first, since tilesets are found by plain tile number.
        const int ts = TilesetOf(gid & kTmxMaxGid);
        if (ts < 0) return Refuse(cell() + ": tile " + std::to_string(gid & kTmxMaxGid) + " belongs to no tileset");
        TmxTileset& set = tilesets[static_cast<size_t>(ts)];
        if (set.markers != marker)
            return Refuse(layer.where + (marker ? " holds tiles besides markers" : " draws from the marker tileset"));
        // A tile layer may mix tilesets, but a grid may not: PutObstructions and PutZones subtract
        // the first gid of one tileset from all its cells.
        if (marker && layer.tileset >= 0 && ts != layer.tileset)
            return Refuse(layer.where + " draws from several marker tilesets");
        // Keeps the first tileset met; it stays negative for a layer with no tiles, which the Put
        // methods allow for.
        if (layer.tileset < 0) layer.tileset = ts;
        if (!marker) set.used = true;
    }
    return true;
}

// Layers named "Layer N" (as exported) keep their number; otherwise they
// are numbered in the order the file stacks them.
void TmxReader::NumberLayers() {
    // Sets order[k] to the map index of the k-th layer in the file. The names count only if
    // together they use each number from 1 to layerCount once: "Layer 2", "Layer 1" gives 1, 0,
    // while "Layer 1", "Ground" falls back to 0, 1.
    const int layerCount = static_cast<int>(layers.size());
    order.assign(static_cast<size_t>(layerCount), 0);
    visible.assign(static_cast<size_t>(layerCount), false);
    std::vector<bool> taken(static_cast<size_t>(layerCount));
    bool numbered = true;
    for (int k = 0; k < layerCount; ++k) {
        int64_t n = 0;
        const std::string& name = layers[static_cast<size_t>(k)].name;
        // ParseInt has to come before the lookup in taken: until it succeeds n is 0, and n - 1
        // would lie outside the vector.
        if (name.rfind("Layer ", 0) != 0 || !ParseInt(name.c_str() + 6, 1, layerCount, n) ||
            taken[static_cast<size_t>(n - 1)]) {
            numbered = false;
            break;
        }
        taken[static_cast<size_t>(n - 1)] = true;
        order[static_cast<size_t>(k)] = static_cast<int>(n - 1);
    }
    // A separate pass, because the first may stop halfway; it overwrites any numbers already
    // assigned and sets the visibility of all layers.
    for (int k = 0; k < layerCount; ++k) {
        if (!numbered) order[static_cast<size_t>(k)] = k;
        visible[static_cast<size_t>(k)] = layers[static_cast<size_t>(k)].visible;
    }
}

// The tile layers' grids (numbered into the merged tileset) and parallax.
bool TmxReader::PutLayers(Map& m) {
    const int layerCount = static_cast<int>(layers.size());
    for (int k = 0; k < layerCount; ++k) {
        const TmxTileLayer& l = layers[static_cast<size_t>(k)];
        const int index = order[static_cast<size_t>(k)];
        std::vector<uint32_t>& grid = m.layers[static_cast<size_t>(index)];
        // Here l.tiles holds the cells renumbered for the merged tileset; if it is empty, the grid
        // keeps the zeros it was created with.
        if (!l.tiles.empty()) grid = l.tiles;
        // Only cells that hold a tile in the file are counted. They keep their numbers, and the
        // layer gets one warning with the total instead of one per cell.
        int64_t beyond = 0;
        for (size_t i = 0; i < cells; ++i)
            beyond += (l.gids[i] & kTmxMaxGid) && grid[i] >= static_cast<uint32_t>(out.vsp.tileCount);
        if (beyond)
            out.warnings.push_back(l.where + ": " + std::to_string(beyond) + " cells hold tiles beyond the tileset's " +
                                   std::to_string(out.vsp.tileCount));
        LayerInfo info;
        if (!ReadParallax(l, info)) return false;
        m.SetLayerInfo(info, index);
    }
    return true;
}

// Exact multipliers and divisors from the properties, unless Tiled changed
// the factor.
bool TmxReader::ReadParallax(const TmxTileLayer& l, LayerInfo& info) {
    // Holds a multiplier and divisor for each axis, x first, in the order of the names below.
    int64_t v[4] = {1, 1, 1, 1};
    const char* names[4] = {"multX", "divX", "multY", "divY"};
    for (int i = 0; i < 4; ++i)
        if (!PropertyNumber(l.properties, names[i], l.where, INT32_MIN, INT32_MAX, v[i], why)) return false;
    const double factors[2] = {l.parallaxX, l.parallaxY};
    int32_t* mults[2] = {&info.multX, &info.multY};
    int32_t* divs[2] = {&info.divX, &info.divY};
    for (int axis = 0; axis < 2; ++axis) {
        const int64_t mult = v[2 * axis], div = v[2 * axis + 1];
        const double f = factors[axis];
        // With 1 and 3 stored and 0.333333 in the file, the difference is within 1e-5 and 1 / 3 is
        // kept exactly. If the factor was changed to 0.5, Fraction makes it 1 / 2. A zero divisor
        // is ruled out before dividing and also goes to Fraction.
        if (div != 0 && CloseFactors(static_cast<double>(mult) / div, f, 1e-5)) {
            *mults[axis] = static_cast<int32_t>(mult);
            *divs[axis] = static_cast<int32_t>(div);
        } else if (!Fraction(f, *mults[axis], *divs[axis])) {
            return Refuse(l.where + " has a parallax factor beyond what a map holds");
        }
    }
    return true;
}

bool TmxReader::PutObstructions(Map& m) {
    if (!haveObstructions) return true;
    // An empty grid has a negative tileset, which max turns into 0. That element exists, because a
    // layer becomes a grid only if some tileset holds markers.
    const uint32_t first = tilesets[static_cast<size_t>(std::max(obstructions.tileset, 0))].firstGid;
    for (size_t i = 0; i < cells; ++i) {
        if (!obstructions.gids[i]) continue;
        // The map stores obstructions in one byte, so the difference must not pass 255. With a
        // first gid of 101, gid 105 is stored as 4.
        if (obstructions.tileset < 0 || obstructions.gids[i] - first > 255)
            return Refuse(obstructions.where + ", cell (" + std::to_string(i % width) + ", " +
                          std::to_string(i / width) + ") holds a marker beyond 255");
        m.obstruction[i] = static_cast<uint8_t>(obstructions.gids[i] - first);
    }
    return true;
}

// The zone grid and the zone records kept in its properties.
bool TmxReader::PutZones(Map& m) {
    if (!haveZones) return true;
    const uint32_t first = tilesets[static_cast<size_t>(std::max(zones.tileset, 0))].firstGid;
    // Zone numbers are stored in 32 bits and need no such limit; empty cells stay in zone 0.
    for (size_t i = 0; i < cells; ++i)
        if (zones.gids[i]) m.zoneMap[i] = zones.gids[i] - first;
    int64_t count = 0;
    // The upper bound is checked before the resize, so the count in the file cannot ask for an
    // arbitrary number of records.
    if (!PropertyNumber(zones.properties, "zoneCount", zones.where, 0, kTmxMaxMarker + 1, count, why)) return false;
    m.zones.resize(static_cast<size_t>(count));
    for (int64_t z = 0; z < count; ++z) {
        Zone& zone = m.zones[static_cast<size_t>(z)];
        // Each record's fields are separate properties under a numbered prefix, such as "zone 0
        // name" and "zone 0 chance".
        const std::string p = "zone " + std::to_string(z) + " ";
        const pugi::xml_node props = zones.properties;
        // Read as 64-bit numbers within the range of each field, so the casts below keep the
        // value.
        int64_t chance = 0, delay = 0, adjacent = 0;
        if (!PropertyText(props, (p + "name").c_str(), zones.where, zone.name, why) ||
            !PropertyText(props, (p + "description").c_str(), zones.where, zone.description, why) ||
            !PropertyText(props, (p + "script").c_str(), zones.where, zone.script, why) ||
            !PropertyText(props, (p + "entityScript").c_str(), zones.where, zone.entityScript, why) ||
            !PropertyNumber(props, (p + "chance").c_str(), zones.where, INT32_MIN, INT32_MAX, chance, why) ||
            !PropertyNumber(props, (p + "delay").c_str(), zones.where, INT32_MIN, INT32_MAX, delay, why) ||
            !PropertyNumber(props, (p + "adjacentActivation").c_str(), zones.where, 0, 255, adjacent, why))
            return false;
        zone.chance = static_cast<int32_t>(chance);
        zone.delay = static_cast<int32_t>(delay);
        zone.adjacentActivation = static_cast<uint8_t>(adjacent);
    }
    return true;
}

}  // namespace tmx_reader
