#pragma once
// TileEditor: the tile editor's binding of a PixelEditor to one tile of a
// tileset: where the picture comes from, writing it back, and moving to the
// previous or next tile with the "Woah there!" question when the picture
// was changed and not yet written back.
#include <cstdint>
#include <vector>

#include "image/pixel_editor.h"
#include "tileset/tileset_recorder.h"
#include "tileset/vsp.h"

class TileEditor {
public:
    static constexpr const char* kWoahText =
        "Your changes haven't been copied to the VSP yet.\nDo you wish to do so now?\n"
        "Selecting 'no' will discard any changes you have made.";
    static constexpr const char* kWoahCaption = "Woah there!";

    Vsp* vsp = nullptr;     // not owned
    // Told before each write-back, so it can be undone; none: not recorded.
    TilesetRecorder* recorder = nullptr;
    int32_t tileIndex = 0;  // the tile being edited
    // Every tile written back, in order, each once: the tileset window and
    // the map view refresh these after the editor closed.
    std::vector<int> writtenTiles;

    // The tile's picture: its size, depth and (at depth 1) the palette; an
    // index outside the tileset gives tile 0.
    Image Picture(int index) const;
    // Writes the editor's image into tile tileIndex (outside the tileset:
    // tile 0) and clears modified. An image that no longer has the tiles'
    // size and depth is not written, nor one whose undo record cannot be
    // kept (the picture then stays modified).
    void WriteBack(PixelEditor& editor);
    // "<" and ">": nothing at the first (last) tile. Otherwise, when the
    // picture was changed, the question; Yes writes it back, No drops it.
    // Then the neighbouring tile is loaded. True when the tile changed.
    bool Previous(PixelEditor& editor, PixEdOwner& owner);
    bool Next(PixelEditor& editor, PixEdOwner& owner);

private:
    bool MoveTo(int index, PixelEditor& editor, PixEdOwner& owner);
};
