#pragma once
// The tile commands of the tileset window's context menu and its
// conversion, each with the reason it did nothing: the tileset at its size
// limit, memory refused, or a clip that does not fit. A refused command
// leaves the tileset exactly as it was and sets `why` to the text the
// window shows the user.
#include <string>

#include "tileset/tileset_recorder.h"
#include "tileset/vsp.h"

namespace TileCommands {

// Inserts a blank tile at index.
bool Insert(Vsp& vsp, int index, std::string& why);
// Inserts a tile at index holding the clip. Nothing is inserted when the
// clip cannot be pasted, nothing pasted when the insert fails.
bool InsertAndPaste(Vsp& vsp, const TileClip& clip, int index, std::string& why);
// Pastes the clip over tile index (keyed: only its non-zero pixels).
bool Paste(Vsp& vsp, const TileClip& clip, int index, bool keyed, std::string& why);
bool Delete(Vsp& vsp, int index, std::string& why);
bool Copy(const Vsp& vsp, TileClip& clip, int index, std::string& why);
// 1 -> 4 bytes per pixel (Vsp::ConvertTo32); a tileset already at 4 is
// left alone and succeeds.
bool ConvertTo32(Vsp& vsp, std::string& why);

// The context menu's commands as the tileset window runs them on tile
// `index`: each change is recorded with `recorder` (when given) for undo,
// and the result says what the window shows.
enum class Command { Insert, Delete, Copy, Paste, PasteKeyed, InsertAndPaste };
struct Result {
    static constexpr int kNone = -2;
    // Whether the tileset differs from before; a paste of the same pixels
    // changes nothing and records nothing.
    bool changed = false;
    // The tile image to rebuild, -1 for all, kNone for none.
    int refresh = kNone;
    // The refusal to tell (empty when the command ran) and its caption.
    std::string why;
    const char* caption = "Tileset";
};
Result Run(Command command, Vsp& vsp, TileClip& clip, int index, TilesetRecorder* recorder);

}  // namespace TileCommands
