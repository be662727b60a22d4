/*
 * Maps a file-type entry to a format and writes the tileset in it; the writer's own reason for a
 * failure, if there is one, goes before the general text.
 */
#include "tileset/tileset_save.h"

#include "core/format_text.h"
#include "tileset/tile_sheet.h"

TilesetFormat TilesetFormatAt(unsigned entry) {
    switch (entry) {
    case static_cast<unsigned>(TilesetFormat::Old): return TilesetFormat::Old;
    case static_cast<unsigned>(TilesetFormat::PngSheet): return TilesetFormat::PngSheet;
    default: return TilesetFormat::Current;
    }
}

bool SaveTilesetAs(const Vsp& vsp, TilesetFormat format, const char* name, std::string& why) {
    why.clear();
    bool ok = false;
    switch (format) {
    case TilesetFormat::Old: ok = vsp.SaveV2(name, &why); break;
    case TilesetFormat::PngSheet:
        // Tested here because ExportTileSheet returns only a bool, which would leave the user with
        // the general text below.
        if (vsp.TileCount() < 1) {
            why = "The tileset has no tiles to export.";
            return false;
        }
        ok = ExportTileSheet(vsp, name);
        break;
    case TilesetFormat::Current: ok = vsp.Save(name); break;
    }
    if (ok) return true;
    if (why.empty()) why = FormatText("Could not write %s.", name ? name : "");
    return false;
}
