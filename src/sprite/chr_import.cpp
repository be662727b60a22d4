#include "sprite/chr_import.h"

#include <algorithm>

bool ImportChrFrames(Chr& chr, const ChrImportRequest& request, std::string& error) {
    Image source;
    if (!source.LoadPng(request.fileName.c_str())) {
        error = "Could not read the image " + request.fileName + ": it is missing or not a readable PNG file.";
        return false;
    }
    int w = 1, h = 1;
    if (request.append) {
        if (chr.FrameCount() > 0) {
            w = chr.frames[0].width;
            h = chr.frames[0].height;
        } else {
            w = chr.frameWidth;
            h = chr.frameHeight;
        }
        // The set keeps one depth: 4-byte frames go into a 4-byte set.
        if (chr.bpp != 4) {
            for (Image& frame : chr.frames) frame.ConvertDepth(4);
            chr.bpp = 4;
        }
    } else {
        if (request.width > Chr::kMaxFrameSide || request.height > Chr::kMaxFrameSide) {
            error = "Frames can be at most " + std::to_string(Chr::kMaxFrameSide) + " pixels wide and high.";
            return false;
        }
        w = static_cast<int>(request.width);
        h = static_cast<int>(request.height);
        chr.Reset(std::max(w, 1), std::max(h, 1));
    }
    w = std::max(w, 1);
    h = std::max(h, 1);

    const int e = request.padding ? 1 : 0;
    int perRow = source.width / (w + e);
    if (request.perRow < static_cast<uint32_t>(perRow)) perRow = static_cast<int>(request.perRow);
    perRow = std::max(perRow, 1);

    // Rows that fit: the first always, later ones while (r + 1)(h + e) fits.
    const int64_t rows = std::max<int64_t>(1, source.height / (h + e));
    const int64_t total = std::min<int64_t>(request.count, rows * perRow);
    chr.frames.reserve(chr.frames.size() + static_cast<size_t>(total));
    for (int64_t k = 0; k < total; ++k) {
        const int c = static_cast<int>(k % perRow), r = static_cast<int>(k / perRow);
        Image piece(w, h, 4);
        source.CopyTo(piece, -(e + c * (w + e)), -(e + r * (h + e)));
        chr.frames.push_back(std::move(piece));
    }
    return true;
}
