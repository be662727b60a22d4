#pragma once
// What the TMX export and import share: how a map's layers are laid out in
// a TMX file, the names of the layers and tilesets that carry what TMX has
// no place for, and the text conversion between the maps' Latin-1 and XML's
// UTF-8.
#include <cstdint>
#include <string>
#include <vector>

// Tile layers a TMX file may hold: the layers the editor shows (1 to 6).
constexpr int kTmxMaxLayers = 6;
// The largest gid a layer may hold: the four high bits flip and rotate.
constexpr uint32_t kTmxMaxGid = 0x0FFFFFFFu;
// Marker tiles for the obstruction and zone grids: values 0 to this.
constexpr uint32_t kTmxMaxMarker = 4095;
// The generated tileset of numbered markers, recognised again by its name.
constexpr const char* kTmxMarkerTileset = "Gridlark markers";
constexpr const char* kTmxObstructionLayer = "Obstructions";
constexpr const char* kTmxZoneLayer = "Zones";
constexpr const char* kTmxEntityGroup = "Entities";

// The layers as a TMX file stacks them, bottom first: the layers of the
// render string in order of first appearance, then the others (hidden).
struct TmxLayerOrder {
    std::vector<int> order;       // layer indices, each once
    std::vector<bool> visible;    // per entry of order: named in the render string
};
TmxLayerOrder LayerOrderOf(const char* renderString, int layerCount);

// The layer the renderer draws first, opaque (its tile 0 is drawn; later
// layers skip tile 0), or -1 when the render string names none.
int FirstDrawnLayer(const char* renderString);

// Each byte as the code point of the same number (ISO 8859-1), except the
// control characters XML cannot hold (all below 0x20 but tab, line feed and
// carriage return), which become their control pictures U+2401 to U+241F.
std::string Latin1ToUtf8(const char* text);
// The reverse. False, with `why` set, on a character beyond U+00FF, on text
// that is not UTF-8, or on a result longer than `maxLength` bytes.
bool Utf8ToLatin1(const char* text, int maxLength, std::string& out, std::string& why);
