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

#include "core/diagnostics.h"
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

// A read of one file: the reason of a refusal goes to `why` and, with a
// sink, to it as well with its offset.
struct Reader {
    File& f;
    std::string& why;
    Diagnostics* sink;
    // A refusal ended the read before the end of the data.
    bool stopped = false;

    bool Refuse(int64_t at, const std::string& text) {
        stopped = true;
        if (sink) sink->Error(at, text);
        why = text;
        return false;
    }
    bool EndsEarly() { return Refuse(f.FailedAt(), "the file ends early"); }
};

// The six 16-bit header values of versions 2 and 4.
bool ReadOldHeader(Reader& r, Chr& c) {
    uint16_t v[6] = {};
    for (uint16_t& x : v) r.f.ReadValue(x);
    c.frameWidth = v[0];
    c.frameHeight = v[1];
    c.hotspotX = v[2];
    c.hotspotY = v[3];
    c.hotspotWidth = v[4];
    c.hotspotHeight = v[5];
    return r.f.Good() || r.EndsEarly();
}

// The four movement scripts, each a 32-bit length of at most 99 and text.
bool ReadMoveScripts(Reader& r, Chr& c) {
    for (int k = 0; k < 4; ++k) {
        const int64_t at = r.f.Position();
        int32_t n = r.f.ReadInt();
        if (!r.f.Good()) return r.EndsEarly();
        if (n < 0 || n > kMaxOldScript)
            return r.Refuse(at, "movement script " + std::to_string(k + 1) + " has the impossible length " +
                                    std::to_string(n) + " (0 to 99)");
        char text[kMaxOldScript + 1] = {};
        r.f.Read(text, n);
        if (!r.f.Good()) return r.EndsEarly();
        c.scripts[kMoveSlots[k]] = text;
    }
    c.scripts[4] = c.scripts[6] = c.scripts[2];
    c.scripts[5] = c.scripts[7] = c.scripts[3];
    return true;
}

// Frame count n of w x h pixels: a checked pixel total, or -1 (refused at
// `countAt`, or at the coded data's `site`). A side of 0 is a frame without
// pixels, which is sound; the frame records themselves are held to the
// memory budget.
int64_t OldPixelCount(Reader& r, const Chr& c, int64_t n, int64_t countAt, int64_t codedBytes, int64_t ratio,
                      const RleSite& site) {
    int64_t total = n * c.frameWidth * c.frameHeight;
    if (r.sink && n > 0 && total == 0)
        r.sink->Warning(countAt, DiagnosticText("%lld frames of %d x %d pixels", static_cast<long long>(n),
                                                c.frameWidth, c.frameHeight));
    if (n > Chr::kMaxFrames)
        return r.Refuse(countAt, DiagnosticText("the frame count %lld is more than a sprite set may hold (%d)",
                                                static_cast<long long>(n), Chr::kMaxFrames)),
               -1;
    if (total * 4 > Image::kMaxBytes)
        return r.Refuse(countAt, DiagnosticText("impossible size: %lld frames of %d x %d", static_cast<long long>(n),
                                                c.frameWidth, c.frameHeight)),
               -1;
    if (total > codedBytes * ratio + 255) {
        RleRunsOut(site, -1, total);
        r.stopped = true;
        r.why = "the run-length coded frames are too short for their pixels";
        return -1;
    }
    return total;
}

// In versions 2 and 4 a frame is at least a byte of the file after its
// count: without that bound, a few coded bytes (or frames of no pixels)
// would give tens of thousands of frames, each saved with its own blocks.
bool FrameCountFits(Reader& r, uint16_t n, int64_t at) {
    if (!r.f.Good()) return r.EndsEarly();
    return n <= r.f.BytesLeft() || r.Refuse(at, "the frame count " + std::to_string(n) + " is larger than the file");
}

// The coded frames' 32-bit length; -1 when refused.
int32_t ReadCodedLength(Reader& r) {
    const int64_t at = r.f.Position();
    int32_t length = r.f.ReadInt();
    if (!r.f.Good()) return r.EndsEarly(), -1;
    if (length < 0 || length > r.f.BytesLeft())
        return r.Refuse(at, "the coded frames claim " + std::to_string(length) + " bytes, more than the file holds"),
               -1;
    return length;
}

constexpr const char* kFramesRunOut = "the run-length coded frames are damaged";

bool ReadVersion2(Reader& r, Chr& c) {
    File& f = r.f;
    if (!ReadOldHeader(r, c)) return false;
    const int64_t countAt = f.Position();
    uint16_t n = 0;
    f.ReadValue(n);
    if (!FrameCountFits(r, n, countAt)) return false;
    int32_t length = ReadCodedLength(r);
    if (length < 0) return false;
    const RleSite site = {r.sink, f.Position(), "the frames"};
    const int64_t total = OldPixelCount(r, c, n, countAt, length, kMaxRle8Ratio, site);
    if (total < 0) return false;
    std::vector<uint8_t> coded(static_cast<size_t>(length));
    f.Read(coded.data(), length);
    if (!f.Good()) return r.EndsEarly();
    std::vector<uint8_t> pixels(static_cast<size_t>(total));
    // With a sink, frames whose code runs out are told and the rest read.
    bool ok = RleDecode8(pixels.data(), static_cast<int>(total), coded.data(), coded.size(), r.sink ? &site : nullptr);
    if (!ok) {
        r.why = kFramesRunOut;
        if (!r.sink) return false;
    }
    const size_t frameBytes = static_cast<size_t>(c.frameWidth) * c.frameHeight;
    c.frames.assign(n, Image(0, 0, 1));
    for (size_t i = 0; i < n; ++i)
        c.frames[i].SetData(pixels.data() + i * frameBytes, c.frameWidth, c.frameHeight, 1, kChrBuiltInPalette);
    c.bpp = 1;
    c.scripts.assign(Chr::kOldScriptSlots, FixedString());
    for (int k = 0; k < 4; ++k) c.scripts[kIdleSlots[k]] = ChrIdleScript(f.ReadInt());
    if (!f.Good()) return r.EndsEarly();
    return ReadMoveScripts(r, c) && ok;
}

bool ReadVersion4(Reader& r, Chr& c) {
    File& f = r.f;
    if (!ReadOldHeader(r, c)) return false;
    c.scripts.assign(Chr::kOldScriptSlots, FixedString());
    for (int k = 0; k < 4; ++k) {
        uint16_t idle = 0;
        f.ReadValue(idle);
        c.scripts[kIdleSlots[k]] = ChrIdleScript(idle);
    }
    const int64_t countAt = f.Position();
    uint16_t n = 0;
    f.ReadValue(n);
    if (!FrameCountFits(r, n, countAt) || !ReadMoveScripts(r, c)) return false;
    int32_t length = ReadCodedLength(r);
    if (length < 0) return false;
    const RleSite site = {r.sink, f.Position(), "the frames"};
    const int64_t total = OldPixelCount(r, c, n, countAt, length, kMaxRle16Ratio, site);
    if (total < 0) return false;
    std::vector<uint16_t> coded((static_cast<size_t>(length) + 1) / 2);
    f.Read(coded.data(), length);
    if (!f.Good()) return r.EndsEarly();
    std::vector<uint16_t> words(static_cast<size_t>(total));
    if (!RleDecode16(words.data(), static_cast<int>(total), coded.data(), static_cast<size_t>(length) / 2,
                     r.sink ? &site : nullptr)) {
        r.why = kFramesRunOut;
        return false;
    }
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

bool ReadVersion5(Reader& r, Chr& c) {
    File& f = r.f;
    c.bpp = f.ReadInt();
    char text[Chr::kDescriptionBytes + 1] = {};
    f.Read(text, Chr::kDescriptionBytes);
    c.description = text;
    const int64_t scriptsAt = f.Position();
    int32_t count = f.ReadInt();
    if (!f.Good()) return r.EndsEarly();
    if (c.bpp != 1 && c.bpp != 4) return r.Refuse(1, "impossible depth " + std::to_string(c.bpp) + " (1 or 4)");
    // Every script takes at least its 4-byte length in the file; in memory
    // a script takes a whole text buffer, hence the cap as well.
    if (count < 0 || count > Chr::kMaxScripts || int64_t(count) * 4 > f.BytesLeft())
        return r.Refuse(scriptsAt, "the script count " + std::to_string(count) + " is larger than the file");
    c.scripts.assign(static_cast<size_t>(count), FixedString());
    for (FixedString& s : c.scripts) {
        f.ReadString(s);
        if (!f.Good()) return r.EndsEarly();
    }
    const int64_t framesAt = f.Position();
    int32_t n = f.ReadInt();
    // A frame record is at least six values and one block size, 28 bytes of
    // file, but some 800 bytes of memory: both bound the count.
    if (!f.Good()) return r.EndsEarly();
    if (n < 0 || int64_t(n) * 28 > f.BytesLeft())
        return r.Refuse(framesAt, "the frame count " + std::to_string(n) + " is larger than the file");
    if (n > Chr::kMaxFrames)
        return r.Refuse(framesAt, "the frame count " + std::to_string(n) + " is more than a sprite set may hold (" +
                                      std::to_string(Chr::kMaxFrames) + ")");
    c.frames.clear();
    c.frames.reserve(static_cast<size_t>(n));
    int64_t totalBytes = 0;
    // With a sink, a damaged block is told and the next frame read.
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t at = f.Position();
        int32_t w = f.ReadInt(), h = f.ReadInt();
        c.hotspotX = f.ReadInt();
        c.hotspotY = f.ReadInt();
        c.hotspotWidth = f.ReadInt();
        c.hotspotHeight = f.ReadInt();
        if (!f.Good()) return r.EndsEarly();
        // A side of 0 is a frame without pixels, as Save writes it.
        if (w < 0 || h < 0 || !Image::SizeFits(w, h, static_cast<uint32_t>(c.bpp)))
            return r.Refuse(at, DiagnosticText("frame %d has the impossible size %d x %d", i, w, h));
        const int64_t bytes = int64_t(w) * h * c.bpp;
        totalBytes += bytes;
        if (totalBytes > Image::kMaxBytes)
            return r.Refuse(at, DiagnosticText("frame %d takes the frames past what a sprite set may hold", i));
        if (bytes > f.BytesLeft() * kMaxInflateRatio + 64)
            return r.Refuse(at, DiagnosticText("frame %d of %d x %d is larger than the rest of the file could hold",
                                               i, w, h));
        Image frame(w, h, static_cast<uint32_t>(c.bpp));
        // Blocks yielding fewer bytes than promised are damage, as a file
        // that ends early is.
        const std::string what = "frame " + std::to_string(i);
        bool sound = ReadExactBlock(f, frame.pixels.data(), static_cast<size_t>(bytes), r.sink, what.c_str());
        if (sound && c.bpp == 1)
            sound = ReadExactBlock(f, frame.palette, sizeof frame.palette, r.sink, (what + "'s palette").c_str());
        else if (!sound && c.bpp == 1 && r.sink && f.Good())
            ReadExactBlock(f, frame.palette, sizeof frame.palette, r.sink, (what + "'s palette").c_str());
        if (!sound) {
            r.why = *LastFileProblem() ? std::string("the block of ") + what + " is damaged: " + LastFileProblem()
                                       : "the block of " + what + " is damaged or holds too few bytes";
            if (!r.sink || !f.Good()) return false;
            ok = false;
        }
        c.frames.push_back(std::move(frame));
    }
    return ok;
}

}  // namespace

bool Chr::Load(const char* name, std::string* whyNot, Diagnostics* sink) {
    std::string why;
    const bool ok = Read(name, why, sink);
    if (whyNot) *whyNot = ok ? std::string() : why;
    return ok;
}

bool Chr::Read(const char* name, std::string& why, Diagnostics* sink) {
    File f;
    Reader r{f, why, sink};
    if (!f.OpenRead(name, true)) return r.Refuse(-1, std::string("cannot open the file: ") + f.Problem());
    const uint8_t version = f.ReadByte();
    if (!f.Good()) return r.EndsEarly();
    if (version != 2 && version != 4 && version != 5)
        return r.Refuse(0, "unknown sprite set version " + std::to_string(version));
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
        case 2: ok = ReadVersion2(r, loaded); break;
        case 4: ok = ReadVersion4(r, loaded); break;
        default: ok = ReadVersion5(r, loaded); break;
        }
        if (ok && !f.Good()) ok = r.EndsEarly();
        if (sink && !r.stopped && f.Good() && f.BytesLeft() > 0)
            sink->Error(f.Position(), std::to_string(f.BytesLeft()) + " bytes after the end of the data");
        if (!ok) return false;
        *this = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        return r.Refuse(-1, "not enough memory to load the sprite set");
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
        f.WriteCompressed(out->pixels.data(), static_cast<int>(out->ByteCount()));
        if (depth == 1) f.WriteCompressed(out->palette, sizeof out->palette);
    }
    return f.Close();
}
