#include "sprite/chr_import.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

bool Cut(Chr& chr, const ChrImportRequest& request, const Image& source, std::string& error) {
    int w = 1, h = 1;
    if (request.append) {
        if (chr.FrameCount() > 0) {
            w = chr.frames[0].width;
            h = chr.frames[0].height;
        } else {
            w = chr.frameWidth;
            h = chr.frameHeight;
        }
    } else {
        if (request.width > Chr::kMaxFrameSide || request.height > Chr::kMaxFrameSide) {
            error = "Frames can be at most " + std::to_string(Chr::kMaxFrameSide) + " pixels wide and high.";
            return false;
        }
        w = static_cast<int>(request.width);
        h = static_cast<int>(request.height);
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

    // The set must stay one the loader takes back: at most kMaxFrames
    // frames and Image::kMaxBytes of pixels.
    int64_t frames = total, bytes = total * w * h * 4;
    if (request.append) {
        frames += chr.FrameCount();
        for (const Image& frame : chr.frames) bytes += int64_t(frame.width) * frame.height * 4;
    }
    if (frames > Chr::kMaxFrames || bytes > Image::kMaxBytes) {
        error = "These frames would make the sprite set larger than a sprite set file can hold (" +
                std::to_string(Chr::kMaxFrames) + " frames, " + std::to_string(Image::kMaxBytes >> 20) +
                " MiB of pixels). Nothing was imported.";
        return false;
    }

    // Everything is built beside the set, which changes only at the end.
    std::vector<Image> cut;
    cut.reserve(static_cast<size_t>(total));
    for (int64_t k = 0; k < total; ++k) {
        const int c = static_cast<int>(k % perRow), r = static_cast<int>(k / perRow);
        Image piece(w, h, 4);
        source.CopyTo(piece, -(e + c * (w + e)), -(e + r * (h + e)));
        cut.push_back(std::move(piece));
    }
    if (!request.append) {
        chr.Reset(w, h);
        chr.frames = std::move(cut);
        return true;
    }
    // The set keeps one depth: 4-byte frames go into a 4-byte set. Room
    // for every frame is had before the set is touched.
    std::vector<Image> converted;
    if (chr.bpp != 4) {
        converted.reserve(chr.frames.size() + cut.size());
        for (const Image& frame : chr.frames) {
            converted.push_back(frame);
            converted.back().ConvertDepth(4);
        }
        chr.frames = std::move(converted);
        chr.bpp = 4;
    } else {
        chr.frames.reserve(chr.frames.size() + cut.size());
    }
    for (Image& piece : cut) chr.frames.push_back(std::move(piece));
    return true;
}

}  // namespace

bool ImportChrFrames(Chr& chr, const ChrImportRequest& request, std::string& error) {
    Image source;
    if (!source.LoadPng(request.fileName.c_str())) {
        error = "Could not read the image " + request.fileName + ": it is missing or not a readable PNG file.";
        return false;
    }
    try {
        return Cut(chr, request, source, error);
    } catch (const std::bad_alloc&) {
        error = "There is not enough memory to import these frames. Nothing was imported.";
        return false;
    }
}
