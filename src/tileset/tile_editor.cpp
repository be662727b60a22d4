/*
 * Loads one tile at a time into a pixel editor and copies the edited picture back. Previous and
 * Next stop at the ends and otherwise go through MoveTo, which must call WriteBack before it
 * changes tileIndex, or the picture would land in the neighbouring tile.
 */
#include "tileset/tile_editor.h"

#include <algorithm>
#include <cstring>

Image TileEditor::Picture(int index) const { return vsp->TileImage(index); }

void TileEditor::WriteBack(PixelEditor& editor) {
    const Image& image = editor.image;
    if (!vsp || vsp->TileCount() == 0) return;
    // The compare and copy below take TileBytes() bytes from the image, so its size and depth must
    // match.
    if (image.width != vsp->tileWidth || image.height != vsp->tileHeight || image.bpp != vsp->Bpp()) return;
    const int index = tileIndex >= 0 && tileIndex < vsp->TileCount() ? tileIndex : 0;
    const size_t bytes = static_cast<size_t>(vsp->TileBytes());
    const bool same = memcmp(vsp->TilePixels(index), image.pixels.data(), bytes) == 0;
    // Must come before the copy, while the tile still holds its old pixels. An unchanged picture
    // needs no record but still clears modified.
    if (!same && recorder && !recorder->RecordTilePixels(*vsp, index)) return;
    memcpy(vsp->TilePixels(index), image.pixels.data(), bytes);
    if (std::find(writtenTiles.begin(), writtenTiles.end(), index) == writtenTiles.end())
        writtenTiles.push_back(index);
    editor.modified = false;
}

bool TileEditor::MoveTo(int index, PixelEditor& editor, PixEdOwner& owner) {
    if (editor.modified && owner.Ask(kWoahText, kWoahCaption, false) == PixEdOwner::Reply::Yes)
        WriteBack(editor);
    tileIndex = index;
    editor.Load(Picture(tileIndex));
    return true;
}

bool TileEditor::Previous(PixelEditor& editor, PixEdOwner& owner) {
    if (tileIndex <= 0) return false;
    return MoveTo(tileIndex - 1, editor, owner);
}

bool TileEditor::Next(PixelEditor& editor, PixEdOwner& owner) {
    if (tileIndex >= vsp->TileCount() - 1) return false;
    return MoveTo(tileIndex + 1, editor, owner);
}
