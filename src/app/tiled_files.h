#pragma once
// Tiled maps in the editor: File > Import Tiled Map (and a .tmx named on
// the command line or dropped on the window) and File > Export to Tiled, as
// the CLI's import-tmx and export-tmx do them, without the file dialogs and
// message boxes; and the writing of an export's files, shared with the CLI.
#include <string>
#include <vector>

#include "tmx/tmx_export.h"
#include "tmx/tmx_files.h"

class Map;
class Vsp;
struct MapFiles;

// The files a TMX names, read from the disk: regular files only, with the
// system's reason when one cannot be read.
class DiskTmxFiles : public TmxFiles {
public:
    bool Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) override;
};

struct ImportTiledResult {
    // False: the file was refused; map, tileset and files are as they were.
    bool imported = false;
    std::vector<std::string> messages;  // the refusal, or what the import skipped
};

// The TMX at `path` becomes the map and its tileset. Like a new map it has
// no file yet, so the first Save asks for a name and writes the tileset
// beside the map; nothing is written until then.
ImportTiledResult ImportTiledFiles(Map& map, Vsp& vsp, MapFiles& files, const char* path);

// The files an export to `tmxFile` writes: the TMX and, beside it under its
// stem, the tileset (.tsx), its sheet (.png) and the markers
// (-markers.png).
struct TiledExportNames {
    std::string tmx, tsx, sheet, markers;
    explicit TiledExportNames(const std::string& tmxFile);
    std::string Stem() const;
    // The three besides the TMX that exist already.
    std::vector<std::string> ExistingCompanions() const;
};

// Writes the export's four files, all or none (each through a temporary
// file). False, with the file at fault in `failed` and the reason in `why`.
bool WriteTiledExport(const TmxExport& exported, const TiledExportNames& names, std::string& failed, std::string& why);

struct ExportTiledResult {
    bool exported = false;
    std::vector<std::string> messages;  // why nothing was written
};

// File > Export to Tiled: the map and the tileset as they are in memory
// (unsaved changes included) as the TMX `tmxFile` and its companions.
ExportTiledResult ExportTiledFiles(const Map& map, const Vsp& vsp, const std::string& tmxFile);
