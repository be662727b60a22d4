#pragma once
// Cutting sprite frames out of a PNG sheet (the sprite editor's "Import from
// Image"). The sheet is a grid of cells (w + e) x (h + e) pixels offset by e
// from its corner, e = 1 with padding (a one-pixel border left and top and
// a one-pixel gap between frames), else 0. Frames are taken left to right,
// n per row, rows top to bottom, until `count` frames are cut or a row
// below the first does not fit the sheet; the first row is always cut, and
// parts of a frame outside the sheet stay transparent.
#include <cstdint>
#include <string>

#include "sprite/chr.h"

struct ChrImportRequest {
    uint32_t count = 0;       // frames to cut
    uint32_t width = 0;       // frame size; 0 counts as 1 (replace only)
    uint32_t height = 0;
    uint32_t perRow = 0;      // frames per row; n = min(what fits, perRow), at least 1
    bool padding = false;
    bool append = false;      // append at frame 0's size instead of replacing
    std::string fileName;     // the PNG sheet
};

// Replace mode resets the set to frames of w x h at 4 bytes per pixel with
// the hotspot (0, 0, w, h), keeping scripts and description, then appends
// the cut frames. Append mode cuts at the size of frame 0 (frameWidth x
// frameHeight when the set has no frames) and first converts a set at 1
// byte per pixel to 4, so every frame keeps the set's depth.
//
// Refused, with `error` set and the set unchanged: a sheet that cannot be
// read as a PNG, in replace mode a frame side above Chr::kMaxFrameSide, a
// set that would pass what Chr::Load accepts (more than Chr::kMaxFrames
// frames or Image::kMaxBytes of pixels), and memory refused on the way.
bool ImportChrFrames(Chr& chr, const ChrImportRequest& request, std::string& error);
