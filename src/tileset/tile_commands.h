#pragma once
// The tile commands of the tileset window's context menu and its
// conversion, each with the reason it did nothing: the tileset at its size
// limit, memory refused, or a clip that does not fit. A refused command
// leaves the tileset exactly as it was and sets `why` to the text the
// window shows the user.
#include <string>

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

}  // namespace TileCommands
