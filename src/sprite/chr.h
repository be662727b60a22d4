#pragma once
// Chr: a sprite set (the engine's .chr file): frame images, one hotspot
// rectangle for the whole set, a description and animation scripts.
// Versions 2, 4 and 5 are read; version 5 is written.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "image/image.h"

struct Diagnostics;

class Chr {
public:
    static constexpr int kDescriptionBytes = 64;
    // Sides given to Reset are bounded to 1..kMaxFrameSide.
    static constexpr int kMaxFrameSide = 4096;
    // Most scripts a file may hold (far beyond any real set).
    static constexpr int kMaxScripts = 65536;
    // Most frames a file may hold: 64 MiB of frame records (each carries
    // its palette), far beyond any real set.
    static constexpr int kMaxFrames = static_cast<int>((int64_t{64} << 20) / sizeof(Image));
    // Script slots after a version 2 or 4 load.
    static constexpr int kOldScriptSlots = 16;

    std::vector<Image> frames;
    int32_t bpp = 4;  // 1 or 4; every frame is written at this depth
    int32_t frameWidth = 16;
    int32_t frameHeight = 16;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int32_t hotspotWidth = 16;
    int32_t hotspotHeight = 16;
    std::vector<FixedString> scripts;
    FixedString description;  // files keep its first 64 characters

    // One blank 16 x 16 frame at 4 bytes per pixel, hotspot (0, 0, 16, 16).
    Chr();

    // Replaces the set with a file of version 2, 4 or 5. A file that cannot
    // be opened, has another version, ends early, holds impossible counts or
    // sizes (more than kMaxFrames frames included), a version 2/4 script
    // longer than 99 bytes, or needs more memory than can be had is refused:
    // false, and the set stays exactly as it was. Frames of width or height
    // 0 load as frames without pixels. `why` receives the reason of a
    // refusal; given a sink, every problem is also reported there with its
    // byte offset, and reading goes on past a damaged frame block where the
    // file allows (the result is the same; see Diagnostics).
    bool Load(const char* name, std::string* why = nullptr, Diagnostics* sink = nullptr);
    // Writes version 5. False when the file could not be written (an
    // existing file is then left as it was).
    bool Save(const char* name) const;

    int FrameCount() const { return static_cast<int>(frames.size()); }
    // Appends a blank frame of frameWidth x frameHeight at bpp.
    void AppendFrame();
    // Inserts a copy of image at index (negative: 0; past the end: appended).
    void InsertFrame(int index, const Image& image);
    // Frame size width x height (each bounded to 1..kMaxFrameSide), bpp 4,
    // hotspot (0, 0, width, height), no frames. Scripts and description stay.
    void Reset(int width, int height);
    // Frame index, or for any other index the shared blank frame (16 x 16,
    // 4 bytes per pixel, all 0; cleared again on every such call).
    Image& Frame(int index);
    const Image& Frame(int index) const;
    // Sets frame index from image (size, depth, pixels, palette at depth 1);
    // other indices: nothing.
    void SetFrame(const Image& image, int index);

private:
    bool Read(const char* name, std::string& why, Diagnostics* sink);
};

// The fixed palette of version 2 files: 256 entries of 6-bit (r, g, b).
extern const uint8_t kChrBuiltInPalette[768];

// The idle script of a version 2 or 4 file: "F", the frame number, "W10".
FixedString ChrIdleScript(int32_t frame);
