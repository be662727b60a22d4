#pragma once
// File names of the documents. The editor keeps the full path of the map it
// opened or saved; the tileset a map names is a bare name stored in the map
// and lives next to it. These helpers work on Windows paths as text (both
// '\' and '/' separate folders), on every platform.
#include "core/fixed_string.h"

// The folder part of a path with its trailing separator; "" for a bare name.
FixedString FolderOf(const char* path);
// The part after the last separator (or drive colon).
const char* BareName(const char* path);

// Whether a tileset name read from a map may be opened and written next to
// the map: not empty, not absolute, drive- or UNC-qualified, no device name
// (CON, NUL, COM1, ...) and no ".." leading out of the map's folder. A map
// is outside input; its tileset name must not choose an arbitrary file to
// overwrite on save.
bool TilesetNameAllowed(const char* name);
// The tileset file of the map at `mapPath`: its folder plus `vspName`.
// False (out emptied) when the name is not allowed.
bool TilesetPathFor(const char* mapPath, const char* vspName, FixedString& out);
// A path as this system's file functions take it: on Windows as it is,
// elsewhere with '\' turned to '/' (names stored by the Windows editor).
FixedString HostPath(const char* path);

// The tileset name that goes with the map at `mapPath`: its bare name with
// the extension (from the last '.') replaced by ".vsp", so "b.map" gives
// "b.vsp" and "town" gives "town.vsp".
FixedString TilesetNameFor(const char* mapPath);
// Whether two paths are the same name as Windows compares names: letters
// in either case, '\' and '/' alike. False when either is empty. (SameFile
// compares existing files by identity.)
bool SameFileName(const char* a, const char* b);

// The name Save As writes: ".map" is appended unless the file name's fourth
// character from the end is '.', so "level" becomes "level.map" while
// "level.map" and "level.txt" stay; a file name shorter than four characters
// always gets ".map".
FixedString WithMapExtension(const char* path);
