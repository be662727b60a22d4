// Tileset files: versions 2 to 6 read, 3 and 5 (old style) and 6 written.
// Versions 2 to 5 hold 16 x 16 tiles: 8-bit raw (2), 8-bit byte-coded (3),
// 16-bit 5-5-5 raw (4), 16-bit 5-6-5 word-coded (5). Version 6 holds the tile
// size, depth and description and one compressed block. Every version ends
// with the 1200-byte strand table.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/diagnostics.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/log.h"
#include "core/rle.h"
#include "tileset/vsp.h"

namespace {

constexpr int kOldSide = 16;
constexpr int kOldTilePixels = kOldSide * kOldSide;
constexpr int kAnimBytes = Vsp::kAnimCount * static_cast<int>(sizeof(VspAnim));
// Deflate never expands data by more than this factor on decompression.
constexpr int64_t kMaxInflateRatio = 1032;

// Everything a load produces, filled before the tileset is touched.
struct VspData {
    std::unique_ptr<uint8_t[]> pixels;
    uint8_t bpp = 4;
    int32_t tileWidth = kOldSide, tileHeight = kOldSide, tileCount = 0;
    char description[Vsp::kDescriptionBytes + 1] = {};
    uint8_t palette[768] = {};
    VspAnim anims[Vsp::kAnimCount];
    // The read position is past the tile data, even if the tiles were
    // refused: the strands can still be read (for a sink).
    bool pastTiles = false;

    bool Allocate(int64_t bytes) {
        if (bytes < 0 || bytes > Vsp::kMaxBytes) return false;
        pixels.reset(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]());
        return pixels != nullptr;
    }
};

// The most elements coded data can produce (three bytes per byte run of
// 255, two words per word run of 255): checked before the tiles are
// allocated, so a few bytes cannot make the loader clear megabytes.
int64_t MaxDecoded8(int64_t bytes) { return bytes / 3 * 255 + bytes % 3; }
int64_t MaxDecoded16(int64_t words) { return words / 2 * 255 + words % 2; }

void PutRgba(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// 5-5-5 (version 4): bit 15 ignored; transparent when all fields are 0.
void From555(uint16_t w, uint8_t* p) {
    uint8_t r = ((w >> 10) & 31) * 8, g = ((w >> 5) & 31) * 8, b = (w & 31) * 8;
    PutRgba(p, r, g, b, (w & 0x7FFF) ? 255 : 0);
}

// 5-6-5 (version 5): transparent exactly when the word is 0.
void From565(uint16_t w, uint8_t* p) {
    PutRgba(p, static_cast<uint8_t>((w >> 11) * 8), ((w >> 5) & 63) * 4, (w & 31) * 8, w ? 255 : 0);
}

uint16_t To565(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] & 0xF8) * 256 + (p[1] & 0xFC) * 8 + p[2] / 8);
}

// Why a file was refused, for the user.
constexpr const char* kEndsEarly = "the file ends early";
constexpr const char* kNoMemory = "not enough memory to load the tileset";
constexpr const char* kBadRuns = "the run-length coded tiles are damaged";
bool Refuse(std::string& why, const std::string& text) {
    why = text;
    return false;
}
// As Refuse, telling a sink (if any) `detail` at `at` as well.
bool Refuse(std::string& why, Diagnostics* sink, int64_t at, const std::string& text, const std::string& detail) {
    if (sink) sink->Error(at, detail);
    return Refuse(why, text);
}
bool EndsEarly(const File& f, std::string& why, Diagnostics* sink) {
    return Refuse(why, sink, f.FailedAt(), kEndsEarly, kEndsEarly);
}
// A coded length that does not fit: the file ends in the length itself or
// the length claims more than is left.
bool CodedLengthRefused(const File& f, int64_t at, uint32_t c, std::string& why, Diagnostics* sink) {
    if (!f.Good()) return EndsEarly(f, why, sink);
    return Refuse(why, sink, at, kEndsEarly,
                  "the coded tiles claim " + std::to_string(c) + " bytes, more than the file holds");
}
std::string CountTooLarge(uint32_t n, const char* than) {
    return "the tile count " + std::to_string(n) + " is larger than " + than;
}
std::string Tiles(uint32_t n) { return std::to_string(n) + (n == 1 ? " tile" : " tiles"); }
std::string TilesPastTheEnd(uint32_t n) { return Tiles(n) + (n == 1 ? " does" : " do") + " not fit in the file"; }
std::string CodesTooShort(uint32_t n) { return "the run-length coded data is too short for " + Tiles(n); }

// A coded length must fit the rest of the file and File::Read's int count.
bool CodedLengthFits(const File& f, uint32_t c) { return c <= INT32_MAX && c <= f.BytesLeft(); }

// Versions 2 and 3 start alike: palette, u16 tile count.
bool ReadOld8(File& f, VspData& d, bool coded, std::string& why, Diagnostics* sink) {
    d.bpp = 1;
    f.Read(d.palette, sizeof d.palette);
    const int64_t countAt = f.Position();
    uint16_t n = 0;
    f.ReadValue(n);
    if (!f.Good()) return EndsEarly(f, why, sink);
    d.tileCount = n;
    const int bytes = n * kOldTilePixels;
    if (!coded) {
        if (bytes > f.BytesLeft()) return Refuse(why, sink, countAt, TilesPastTheEnd(n), CountTooLarge(n, "the file"));
        if (!d.Allocate(bytes)) return Refuse(why, sink, -1, kNoMemory, kNoMemory);
        f.Read(d.pixels.get(), bytes);
        return f.Good() || EndsEarly(f, why, sink);
    }
    const int64_t lengthAt = f.Position();
    uint32_t c = 0;
    f.ReadValue(c);
    if (!f.Good() || !CodedLengthFits(f, c)) return CodedLengthRefused(f, lengthAt, c, why, sink);
    const RleSite site = {sink, f.Position(), "the tiles"};
    if (bytes > MaxDecoded8(c)) {
        RleRunsOut(site, -1, bytes);
        return Refuse(why, CodesTooShort(n));
    }
    std::vector<uint8_t> packed(c);
    f.Read(packed.data(), static_cast<int>(c));
    if (!f.Good()) return EndsEarly(f, why, sink);
    d.pastTiles = true;
    if (!d.Allocate(bytes)) return Refuse(why, sink, -1, kNoMemory, kNoMemory);
    return RleDecode8(d.pixels.get(), bytes, packed.data(), packed.size(), sink ? &site : nullptr) ||
           Refuse(why, kBadRuns);
}

// Versions 4 and 5: u16 tile count, then 16-bit colour words.
bool ReadOld16(File& f, VspData& d, bool coded, std::string& why, Diagnostics* sink) {
    d.bpp = 4;
    const int64_t countAt = f.Position();
    uint16_t n = 0;
    f.ReadValue(n);
    if (!f.Good()) return EndsEarly(f, why, sink);
    d.tileCount = n;
    const int count = n * kOldTilePixels;
    if (!coded && count * 2 > f.BytesLeft())
        return Refuse(why, sink, countAt, TilesPastTheEnd(n), CountTooLarge(n, "the file"));
    std::vector<uint16_t> words;
    if (!coded) {
        words.resize(count);
        f.Read(words.data(), count * 2);
        if (!f.Good()) return EndsEarly(f, why, sink);
    } else {
        const int64_t lengthAt = f.Position();
        uint32_t c = 0;
        f.ReadValue(c);
        if (!f.Good() || !CodedLengthFits(f, c)) return CodedLengthRefused(f, lengthAt, c, why, sink);
        const RleSite site = {sink, f.Position(), "the tiles"};
        if (count > MaxDecoded16(c / 2)) {
            RleRunsOut(site, -1, count);
            return Refuse(why, CodesTooShort(n));
        }
        words.resize(count);
        std::vector<uint16_t> packed((c + 1) / 2);
        f.Read(packed.data(), static_cast<int>(c));
        if (!f.Good()) return EndsEarly(f, why, sink);
        d.pastTiles = true;
        if (!RleDecode16(words.data(), count, packed.data(), c / 2, sink ? &site : nullptr))
            return Refuse(why, kBadRuns);
    }
    if (!d.Allocate(int64_t(count) * 4)) return Refuse(why, sink, -1, kNoMemory, kNoMemory);
    for (int i = 0; i < count; ++i) {
        if (coded) From565(words[i], d.pixels.get() + i * 4);
        else From555(words[i], d.pixels.get() + i * 4);
    }
    return true;
}

bool ReadCurrent(File& f, VspData& d, std::string& why, Diagnostics* sink) {
    uint8_t b = 0;
    uint16_t w = 0, h = 0;
    uint32_t n = 0;
    f.ReadValue(b);
    f.ReadValue(w);
    f.ReadValue(h);
    const int64_t countAt = f.Position();
    f.ReadValue(n);
    f.Read(d.description, Vsp::kDescriptionBytes);
    if (!f.Good()) return EndsEarly(f, why, sink);
    if (b != 1 && b != 4) {
        const std::string text = "impossible depth of " + std::to_string(b) + " bytes per pixel";
        return Refuse(why, sink, 2, text, text);
    }
    if (w == 0 || h == 0 || int64_t(w) * h * b > Vsp::kMaxTileBytes) {
        const std::string text = "impossible tile size " + std::to_string(w) + " x " + std::to_string(h);
        return Refuse(why, sink, 3, text, text);
    }
    if (b == 1) {
        f.Read(d.palette, sizeof d.palette);
        f.ReadByte();  // reserved
    }
    // The block must be able to hold the tiles: deflate's ratio bounds what
    // the rest of the file can expand to.
    const int64_t bytes = int64_t(n) * w * h * b;
    if (!f.Good()) return EndsEarly(f, why, sink);
    if (bytes > Vsp::kMaxBytes)
        return Refuse(why, sink, countAt, Tiles(n) + " of this size are more than a tileset may hold",
                      CountTooLarge(n, "a tileset may hold at this tile size"));
    if (bytes > f.BytesLeft() * kMaxInflateRatio + 64)
        return Refuse(why, sink, countAt, TilesPastTheEnd(n), CountTooLarge(n, "the file could hold"));
    d.bpp = b;
    d.tileWidth = w;
    d.tileHeight = h;
    d.tileCount = static_cast<int32_t>(n);
    if (!d.Allocate(bytes)) return Refuse(why, sink, -1, kNoMemory, kNoMemory);
    // A block yielding fewer bytes than the tiles need is damage, as a file
    // that ends early is.
    if (ReadExactBlock(f, d.pixels.get(), static_cast<size_t>(bytes), sink, "the tiles")) return true;
    d.pastTiles = f.Good();
    return Refuse(why, *LastFileProblem() ? std::string(LastFileProblem()) : "the compressed tiles are damaged");
}

// Strands over tiles the set does not have: the engine would show garbage.
void ReportStrands(const VspData& d, int64_t at, Diagnostics& sink) {
    for (int i = 0; i < Vsp::kAnimCount; ++i) {
        const VspAnim& a = d.anims[i];
        if (!(a.first || a.last) || (a.first < d.tileCount && a.last < d.tileCount)) continue;
        sink.Add({at + 12 * i, Diagnostic::Warning,
                  DiagnosticText("animation strand %d runs over tiles %u to %u, beyond the %d tiles", i, a.first,
                                 a.last, d.tileCount),
                  "animation strands run beyond the tiles", i});
    }
}

}  // namespace

bool Vsp::Load(const char* name, std::string* whyNot, Diagnostics* sink) {
    Log("Loading VSP, %s", name ? name : "");
    std::string why;
    const bool ok = Read(name, why, sink);
    if (whyNot) *whyNot = why;
    return ok;
}

bool Vsp::Read(const char* name, std::string& why, Diagnostics* sink) {
    File f;
    if (!f.OpenRead(name, true)) {
        Log("Error opening %s", name ? name : "");
        const std::string text = std::string("cannot open the file: ") + f.Problem();
        return Refuse(why, sink, -1, text, text);
    }
    uint16_t version = 0;
    f.ReadValue(version);
    if (!f.Good()) {
        // Fewer than two bytes: there is no version to name.
        Log("Error reading %s", name);
        return EndsEarly(f, why, sink);
    }
    if (version < 2 || version > 6) {
        Log("Fatal error: unknown VSP version (%d)", version);
        const std::string text = "unknown tileset version " + std::to_string(version);
        return Refuse(why, sink, 0, text, text);
    }
    // Fields a version does not carry keep their values.
    VspData d;
    memcpy(d.description, description, sizeof d.description);
    memcpy(d.palette, palette, sizeof d.palette);
    bool ok = false;
    // The sizes are checked before anything is allocated, but what they
    // allow may still not be had: that too is a refused file.
    try {
        switch (version) {
        case 2: ok = ReadOld8(f, d, false, why, sink); break;
        case 3: ok = ReadOld8(f, d, true, why, sink); break;
        case 4: ok = ReadOld16(f, d, false, why, sink); break;
        case 5: ok = ReadOld16(f, d, true, why, sink); break;
        default: ok = ReadCurrent(f, d, why, sink); break;
        }
    } catch (const std::bad_alloc&) {
        SetFileProblem(kNoMemory);
        why = kNoMemory;
        if (sink) sink->Error(-1, kNoMemory);
        ok = false;
    }
    // Tiles refused where the file still reads on (coded data that runs
    // out, a damaged block) leave the strands to check, for a sink.
    if (ok || (sink && f.Good() && d.pastTiles)) {
        const int64_t strandsAt = f.Position();
        f.Read(d.anims, kAnimBytes);
        const std::string text = "the file ends early, in the animation strands";
        if (!f.Good()) {
            std::string strandsWhy;
            Refuse(ok ? why : strandsWhy, sink, f.FailedAt(), text, text);
            ok = false;
        } else if (sink) {
            ReportStrands(d, strandsAt, *sink);
            if (f.BytesLeft() > 0)
                sink->Error(f.Position(), std::to_string(f.BytesLeft()) + " bytes after the end of the data");
        }
    }
    if (!ok) {
        Log("Error reading %s", name);
        return false;
    }
    Release();
    pixels = std::move(d.pixels);
    bpp = d.bpp;
    tileWidth = d.tileWidth;
    tileHeight = d.tileHeight;
    tileCount = d.tileCount;
    d.description[kDescriptionBytes] = 0;
    memcpy(description, d.description, sizeof description);
    memcpy(palette, d.palette, sizeof palette);
    memcpy(anims, d.anims, sizeof anims);
    CopyText(fileName, sizeof fileName, name);
    LogOK();
    return true;
}

bool Vsp::SaveV2(const char* name, std::string* why) const {
    // The old formats hold only 16 x 16 tiles and a 16-bit tile count.
    if (tileWidth != kOldSide || tileHeight != kOldSide) {
        if (why)
            *why = FormatText("The v2 VSP format holds only 16x16 tiles; these tiles are %dx%d. Nothing was written.",
                              tileWidth, tileHeight);
        return false;
    }
    if (tileCount > 0xFFFF) {
        if (why) *why = "The v2 VSP format holds at most 65535 tiles. Nothing was written.";
        return false;
    }
    if (!pixels) return false;
    const int count = tileCount * kOldTilePixels;
    std::vector<uint8_t> coded;
    int codedBytes = 0;
    if (bpp == 1) {
        coded.resize(RleEncode8MaxBytes(count));
        RleEncode8(coded.data(), count, codedBytes, pixels.get());
    } else {
        std::vector<uint16_t> words(count);
        for (int i = 0; i < count; ++i) words[i] = To565(pixels.get() + i * 4);
        std::vector<uint16_t> out(RleEncode16MaxWords(count));
        RleEncode16(out.data(), count, codedBytes, words.data());
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out.data());
        coded.assign(bytes, bytes + codedBytes);  // (a tileset of no tiles codes to nothing)
    }

    File f;
    if (!f.OpenWrite(name, true)) {
        Log("Error writing to %s", name ? name : "");
        return false;
    }
    const uint16_t version = bpp == 1 ? 3 : 5;
    const uint16_t n = static_cast<uint16_t>(tileCount);
    const uint32_t c = static_cast<uint32_t>(codedBytes);
    f.WriteValue(version);
    if (bpp == 1) f.Write(palette, sizeof palette);
    f.WriteValue(n);
    f.WriteValue(c);
    f.Write(coded.data(), codedBytes);
    f.Write(anims, kAnimBytes);
    if (!f.Close()) {
        Log("Error writing to %s", name);
        return false;
    }
    return true;
}

bool Vsp::Save(const char* name) const {
    File f;
    if (!pixels || !f.OpenWrite(name, true)) {
        Log("Error writing to %s", name ? name : "");
        return false;
    }
    const uint16_t version = 6;
    const uint16_t w = static_cast<uint16_t>(tileWidth), h = static_cast<uint16_t>(tileHeight);
    const uint32_t n = static_cast<uint32_t>(tileCount);
    f.WriteValue(version);
    f.WriteValue(bpp);
    f.WriteValue(w);
    f.WriteValue(h);
    f.WriteValue(n);
    f.Write(description, kDescriptionBytes);
    if (bpp == 1) {
        f.Write(palette, sizeof palette);
        f.WriteValue(uint8_t(0));
    }
    f.WriteCompressed(pixels.get(), tileCount * TileBytes());
    f.Write(anims, kAnimBytes);
    if (!f.Close()) {
        Log("Error writing to %s", name);
        return false;
    }
    return true;
}
