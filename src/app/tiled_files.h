#pragma once
// Tiled maps in the editor: File > Import Tiled Map (and a .tmx named on
// the command line or dropped on the window) as the CLI's import-tmx reads
// them, without the file dialogs and message boxes.
#include <string>
#include <vector>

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
