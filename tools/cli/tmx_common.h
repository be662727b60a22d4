#pragma once
// What gridlark-cli's TMX export and import share: how a map's layers are
// laid out in a TMX file, the names of the properties that carry what TMX
// has no place for, the text conversion between the maps' Latin-1 and XML's
// UTF-8, and the staging of several output files.
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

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

// Output files written under temporary names and put in place together:
// either every file appears or none does (an existing file is replaced only
// by a complete new one). Staged files are removed on failure and on an
// interrupt.
class StagedOutputs {
public:
    StagedOutputs() = default;
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;
    // Removes every staged file not committed.
    ~StagedOutputs();
    // Creates the temporary file to write the final file `target` under
    // and names it in `staged`. False, with `why`, when the target is not a
    // regular file or nothing can be created beside it.
    bool Stage(const std::string& target, std::string& staged, std::string& why);
    // Renames every staged file over its target. False, with `failed` set
    // to the target that could not be put in place and `why`.
    bool Commit(std::string& failed, std::string& why);

private:
    std::vector<std::pair<std::string, std::string>> files;  // staged, target
};

}  // namespace cli
