#pragma once
// TilesetRecorder: told of each change the tileset window and the tile
// editor make to the tileset, so that the change joins the editor's undo
// history beside the map's edits (one timeline for Ctrl+Z and Ctrl+Y). The
// history implements it; the tileset code knows only this interface.
//
// The Record calls that take a "before" state are made after the change,
// with what the change replaced; the others as their comments say. A
// caller that cannot make the copy a record needs (memory) does not make
// the change.
#include <cstdint>
#include <memory>
#include <vector>

#include "tileset/vsp.h"

// Told when the copy a change needs for undo cannot be kept.
constexpr char kNoMemoryForUndoText[] =
    "There is not enough memory to keep this change for undo. Nothing was changed.";

class TilesetRecorder {
public:
    // Tile `index`'s pixels are about to be replaced (paste, tile editor):
    // false when their copy cannot be kept, and the caller then leaves the
    // tile alone.
    virtual bool RecordTilePixels(const Vsp& vsp, int index) = 0;
    // A blank tile was inserted at `index`.
    virtual void RecordTileInserted(int index) = 0;
    // Tile `index`, whose pixels were `pixels`, was deleted.
    virtual void RecordTileDeleted(int index, std::vector<uint8_t> pixels) = 0;
    // The strands changed; `before` is what they were.
    virtual void RecordStrands(const VspAnim (&before)[Vsp::kAnimCount]) = 0;
    // The whole tileset changed (import, conversion); `before` is the
    // tileset it replaced.
    virtual void RecordTileset(std::unique_ptr<Vsp> before) = 0;
    // Several records that make one step.
    virtual void BeginTilesetStep() = 0;
    virtual void EndTilesetStep() = 0;

protected:
    ~TilesetRecorder() = default;
};
