// Sprite files. The first byte is the version: 2 (8-bit frames, byte code,
// built-in palette), 4 (16-bit 5-6-5 frames, word code) or 5 (the current
// format: depth, description, scripts, then per frame its size, the
// hotspot, a compressed pixel block and, at 1 byte per pixel, a compressed
// palette block). Versions 2 and 4 carry four idle frame numbers and four
// movement scripts, spread over 16 script slots.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/file.h"
#include "core/rle.h"
#include "sprite/chr.h"

namespace {

constexpr int kMaxOldScript = 99;
// Deflate never expands data by more than this factor on decompression.
constexpr int64_t kMaxInflateRatio = 1032;
// The byte code turns 3 bytes into at most 255; the word code 2 words into
// at most 255 words.
constexpr int64_t kMaxRle8Ratio = 85;
constexpr int64_t kMaxRle16Ratio = 128;
// Slots of the file's idle frame numbers 1 to 4 and movement scripts 1 to 4.
constexpr int kIdleSlots[4] = {10, 11, 8, 9};
constexpr int kMoveSlots[4] = {2, 3, 0, 1};

bool ReadFullBlock(File& f, void* destination, int size) {
    int produced = 0;
    return f.ReadCompressed(destination, size, &produced) && produced == size;
}

// The six 16-bit header values of versions 2 and 4.
bool ReadOldHeader(File& f, Chr& c) {
    uint16_t v[6] = {};
    for (uint16_t& x : v) f.ReadValue(x);
    c.frameWidth = v[0];
    c.frameHeight = v[1];
    c.hotspotX = v[2];
    c.hotspotY = v[3];
    c.hotspotWidth = v[4];
    c.hotspotHeight = v[5];
    return f.Good();
}

// The four movement scripts, each a 32-bit length of at most 99 and text.
bool ReadMoveScripts(File& f, Chr& c) {
    for (int k = 0; k < 4; ++k) {
        int32_t n = f.ReadInt();
        if (!f.Good() || n < 0 || n > kMaxOldScript) return false;
        char text[kMaxOldScript + 1] = {};
        f.Read(text, n);
        if (!f.Good()) return false;
        c.scripts[kMoveSlots[k]] = text;
    }
    c.scripts[4] = c.scripts[6] = c.scripts[2];
    c.scripts[5] = c.scripts[7] = c.scripts[3];
    return true;
}

// Frame count n of w x h pixels: a checked pixel total, or -1. A side of 0
// is a frame without pixels, which is sound; the frame records themselves
// are held to the memory budget.
int64_t OldPixelCount(const Chr& c, int64_t n, int64_t codedBytes, int64_t ratio) {
    int64_t total = n * c.frameWidth * c.frameHeight;
    if (n > Chr::kMaxFrames) return -1;
    if (total * 4 > Image::kMaxBytes || total > codedBytes * ratio + 255) return -1;
    return total;
}

// In versions 2 and 4 a frame is at least a byte of the file after its
// count: without that bound, a few coded bytes (or frames of no pixels)
// would give tens of thousands of frames, each saved with its own blocks.
bool FrameCountFits(const File& f, uint16_t n) { return f.Good() && n <= f.BytesLeft(); }

bool ReadVersion2(File& f, Chr& c) {
    if (!ReadOldHeader(f, c)) return false;
    uint16_t n = 0;
    f.ReadValue(n);
    if (!FrameCountFits(f, n)) return false;
    int32_t length = f.ReadInt();
    if (!f.Good() || length < 0 || length > f.BytesLeft()) return false;
    const int64_t total = OldPixelCount(c, n, length, kMaxRle8Ratio);
    if (total < 0) return false;
    std::vector<uint8_t> coded(static_cast<size_t>(length));
    f.Read(coded.data(), length);
    std::vector<uint8_t> pixels(static_cast<size_t>(total));
    if (!f.Good() || !RleDecode8(pixels.data(), static_cast<int>(total), coded.data(), coded.size())) return false;
    const size_t frameBytes = static_cast<size_t>(c.frameWidth) * c.frameHeight;
    c.frames.assign(n, Image(0, 0, 1));
    for (size_t i = 0; i < n; ++i)
        c.frames[i].SetData(pixels.data() + i * frameBytes, c.frameWidth, c.frameHeight, 1, kChrBuiltInPalette);
    c.bpp = 1;
    c.scripts.assign(Chr::kOldScriptSlots, FixedString());
    for (int k = 0; k < 4; ++k) c.scripts[kIdleSlots[k]] = ChrIdleScript(f.ReadInt());
    return f.Good() && ReadMoveScripts(f, c);
}

bool ReadVersion4(File& f, Chr& c) {
    if (!ReadOldHeader(f, c)) return false;
    c.scripts.assign(Chr::kOldScriptSlots, FixedString());
    for (int k = 0; k < 4; ++k) {
        uint16_t idle = 0;
        f.ReadValue(idle);
        c.scripts[kIdleSlots[k]] = ChrIdleScript(idle);
    }
    uint16_t n = 0;
    f.ReadValue(n);
    if (!FrameCountFits(f, n) || !ReadMoveScripts(f, c)) return false;
    int32_t length = f.ReadInt();
    if (!f.Good() || length < 0 || length > f.BytesLeft()) return false;
    const int64_t total = OldPixelCount(c, n, length, kMaxRle16Ratio);
    if (total < 0) return false;
    std::vector<uint16_t> coded((static_cast<size_t>(length) + 1) / 2);
    f.Read(coded.data(), length);
    std::vector<uint16_t> words(static_cast<size_t>(total));
    if (!f.Good() || !RleDecode16(words.data(), static_cast<int>(total), coded.data(), static_cast<size_t>(length) / 2))
        return false;
    const size_t framePixels = static_cast<size_t>(c.frameWidth) * c.frameHeight;
    c.frames.assign(n, Image(0, 0, 4));
    // Sized only when there are frames: a set of 0 frames may name any size.
    std::vector<uint8_t> rgba(n ? framePixels * 4 : 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t p = 0; p < framePixels; ++p) {
            uint16_t m = words[i * framePixels + p];
            uint8_t* o = rgba.data() + p * 4;
            if (!m) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            o[0] = static_cast<uint8_t>((m >> 11) * 8);
            o[1] = static_cast<uint8_t>(((m >> 5) & 63) * 4);
            o[2] = static_cast<uint8_t>((m & 31) * 8);
            o[3] = 255;
        }
        c.frames[i].SetData(rgba.data(), c.frameWidth, c.frameHeight, 4);
    }
    c.bpp = 4;
    return true;
}

bool ReadVersion5(File& f, Chr& c) {
    c.bpp = f.ReadInt();
    char text[Chr::kDescriptionBytes + 1] = {};
    f.Read(text, Chr::kDescriptionBytes);
    c.description = text;
    int32_t count = f.ReadInt();
    // Every script takes at least its 4-byte length in the file; in memory
    // a script takes a whole text buffer, hence the cap as well.
    if (!f.Good() || (c.bpp != 1 && c.bpp != 4) || count < 0 || count > Chr::kMaxScripts ||
        int64_t(count) * 4 > f.BytesLeft())
        return false;
    c.scripts.assign(static_cast<size_t>(count), FixedString());
    for (FixedString& s : c.scripts) {
        f.ReadString(s);
        if (!f.Good()) return false;
    }
    int32_t n = f.ReadInt();
    // A frame record is at least six values and one block size, 28 bytes of
    // file, but some 800 bytes of memory: both bound the count.
    if (!f.Good() || n < 0 || int64_t(n) * 28 > f.BytesLeft() || n > Chr::kMaxFrames) return false;
    c.frames.clear();
    c.frames.reserve(static_cast<size_t>(n));
    int64_t totalBytes = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t w = f.ReadInt(), h = f.ReadInt();
        c.hotspotX = f.ReadInt();
        c.hotspotY = f.ReadInt();
        c.hotspotWidth = f.ReadInt();
        c.hotspotHeight = f.ReadInt();
        // A side of 0 is a frame without pixels, as Save writes it.
        if (!f.Good() || w < 0 || h < 0 || !Image::SizeFits(w, h, static_cast<uint32_t>(c.bpp))) return false;
        const int64_t bytes = int64_t(w) * h * c.bpp;
        totalBytes += bytes;
        if (totalBytes > Image::kMaxBytes || bytes > f.BytesLeft() * kMaxInflateRatio + 64) return false;
        Image frame(w, h, static_cast<uint32_t>(c.bpp));
        // Blocks yielding fewer bytes than promised are damage, as a file
        // that ends early is.
        if (!ReadFullBlock(f, frame.pixels, static_cast<int>(bytes))) return false;
        if (c.bpp == 1 && !ReadFullBlock(f, frame.palette, sizeof frame.palette)) return false;
        c.frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace

bool Chr::Load(const char* name) {
    File f;
    if (!f.OpenRead(name, true)) return false;
    const uint8_t version = f.ReadByte();
    if (!f.Good() || (version != 2 && version != 4 && version != 5)) return false;
    // The sizes are checked before anything is allocated, but what they
    // allow may still not be had: that too is a refused file.
    try {
        // Read into a copy; the set changes only when the whole file was sound.
        Chr loaded;
        loaded.frames.clear();
        loaded.frameWidth = frameWidth;
        loaded.frameHeight = frameHeight;
        loaded.hotspotX = hotspotX;
        loaded.hotspotY = hotspotY;
        loaded.hotspotWidth = hotspotWidth;
        loaded.hotspotHeight = hotspotHeight;
        loaded.description = description;
        bool ok = false;
        switch (version) {
        case 2: ok = ReadVersion2(f, loaded); break;
        case 4: ok = ReadVersion4(f, loaded); break;
        default: ok = ReadVersion5(f, loaded); break;
        }
        if (!ok || !f.Good()) return false;
        *this = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Chr::Save(const char* name) const {
    File f;
    if (!f.OpenWrite(name, true)) return false;
    const uint8_t version = 5;
    const uint32_t depth = bpp == 1 ? 1 : 4;
    const int32_t storedBpp = static_cast<int32_t>(depth);
    f.WriteValue(version);
    f.WriteValue(storedBpp);
    char text[kDescriptionBytes] = {};  // 64 characters, no terminator when full
    memcpy(text, description.text, strnlen(description.text, sizeof text));
    f.Write(text, sizeof text);
    const int32_t scriptCount = static_cast<int32_t>(scripts.size());
    f.WriteValue(scriptCount);
    for (const FixedString& s : scripts) f.WriteString(s.text);
    const int32_t frameCount = FrameCount();
    f.WriteValue(frameCount);
    for (const Image& frame : frames) {
        // A frame set at another depth is written at the set's depth, so
        // the record never reads past the frame's pixels.
        const Image* out = &frame;
        Image converted(0, 0, depth);
        if (frame.bpp != depth) {
            converted = frame;
            converted.ConvertDepth(depth);
            out = &converted;
        }
        const int32_t values[6] = {out->width, out->height, hotspotX, hotspotY, hotspotWidth, hotspotHeight};
        f.Write(values, sizeof values);
        f.WriteCompressed(out->pixels, static_cast<int>(out->ByteCount()));
        if (depth == 1) f.WriteCompressed(out->palette, sizeof out->palette);
    }
    return f.Close();
}
