#pragma once
// The tileset window's Save As: which format each entry of its list writes,
// and what the user is told when nothing could be written.
#include <string>

#include "tileset/vsp.h"

// The entries of Save As's list of file types, numbered as the list.
enum class TilesetFormat { Old = 1, Current = 2, PngSheet = 3 };
// The format of list entry `entry` as the file dialog reports it; an entry
// the list does not have means the current format.
TilesetFormat TilesetFormatAt(unsigned entry);

// Writes `vsp` to `name` as `format`: the old format (16 x 16 tiles, at
// most 65535), the current one, or a PNG sheet of 32 tiles per row. False
// when nothing was written, with the text to tell the user in `why`.
bool SaveTilesetAs(const Vsp& vsp, TilesetFormat format, const char* name, std::string& why);
