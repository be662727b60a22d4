/*
 * Runs one input at a time through a reader and returns the first disagreement found as text, with
 * empty text meaning nothing to report. The map, tileset and sprite set checks write the bytes to
 * a fixed name in the scratch folder, load them, compare that load with a diagnosed load and with
 * CheckFile, then save a copy, reload it and compare. PNG input goes straight to the round trip,
 * configuration input gets range checks only, and run-length data stays in memory. The table at
 * the end gives these checks their names. Since the scratch names are fixed, two runs of one check
 * must not share a folder at the same time.
 */
#include "fuzz/round_trip.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/engine_config.h"
#include "app/file_check.h"
#include "core/diagnostics.h"
#include "core/file.h"
#include "core/map.h"
#include "core/rle.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"

namespace {

// Both signatures are exactly the six bytes CheckMapWithSignature copies over the input, and they
// differ only in the fifth byte, 0x36 against 0x35.
const uint8_t kCurrentMapSignature[6] = {0x4D, 0x41, 0x50, 0xF9, 0x36, 0x00};
const uint8_t kLegacyMapSignature[6] = {0x4D, 0x41, 0x50, 0xF9, 0x35, 0x00};

// Opening with "wb" truncates, so a longer input from an earlier call leaves no tail behind. A
// size of 0 succeeds and gives an empty file, since fwrite then returns 0.
bool WriteFileBytes(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only at this point.
    return fclose(f) == 0 && ok;
}

// `gridlark-cli check` reads with the loaders; it must agree with them: a
// file it calls clean loads, and a refused file has at least one problem.
// The load with a sink (`loadedWithSink`, `sink`) must give what the plain
// load gave, and report an error whenever it refuses. (Its reason may name a
// later problem: it reads on past the first.) Check reads a file as the
// kind its content shows, as the editor opens it: a sprite set named .vsp
// is judged as a sprite set, by that kind's own target. `kind` is what
// check calls a file of this document's kind ("map" also covers "legacy map").
template <typename Document>
std::string Agreement(const std::string& input, bool loaded, const std::string& why, const char* kind) {
    // A fresh document, so that nothing the plain load set can influence this second load.
    Document checked;
    Diagnostics sink;
    const bool loadedWithSink = checked.Load(input.c_str(), nullptr, &sink);
    if (loadedWithSink != loaded) return "the load with a diagnostics sink gives another result";
    if (!loaded && !sink.HasErrors()) return "a refused file reported no error to the sink: " + why;
    const CheckResult r = CheckFile(input);
    // When the content is recognised as another kind, the verdict belongs to another loader and
    // there is nothing to compare.
    if (r.kind.find(kind) == std::string::npos) return "";
    // Only this direction is a disagreement: a file that loads although check lists problems in it
    // passes.
    if (r.Clean() && !loaded) return "check calls a file clean that the loader refuses: " + why;
    return "";
}

// Collects the first few differences as text.
class Diff {
public:
    // Needs nothing but operator== on T, so whole vectors of grids can be compared in one call.
    template <typename T>
    void Same(const char* what, const T& a, const T& b) {
        if (!(a == b)) Note(what);
    }
    void SameText(const char* what, const char* a, const char* b) {
        if (strcmp(a, b) != 0) Note(what);
    }
    void SameBytes(const char* what, const void* a, const void* b, size_t n) {
        // The n test comes first because an empty buffer may have a null pointer, which memcmp
        // must not be given even for zero bytes.
        if (n && memcmp(a, b, n) != 0) Note(what);
    }
    void Note(const std::string& what) {
        // The limit is tested before appending, so the last note may run past it: a text of 398
        // characters still takes ", zone 7" and becomes 406, and later notes are dropped. The text
        // stays non-empty, so the verdict is unaffected.
        if (text.size() < 400) text += (text.empty() ? "" : ", ") + what;
    }
    // The prefix is added only when there is a difference; callers return this text directly, and
    // empty must keep meaning equal.
    std::string Result(const char* prefix) const { return text.empty() ? text : prefix + text; }

private:
    std::string text;
};

// Everything the current format stores (layer transparency is not stored).
std::string CompareMaps(const Map& a, const Map& b) {
    Diff d;
    d.Same("width", a.width, b.width);
    d.Same("height", a.height, b.height);
    d.Same("layer count", a.LayerCount(), b.LayerCount());
    // Differing sizes are noted without entering the loop, which indexes both lists by the length
    // of the first. The zone and entity lists below are guarded the same way.
    if (a.layerInfo.size() != b.layerInfo.size()) {
        d.Note("layer records");
    } else {
        for (size_t i = 0; i < a.layerInfo.size(); ++i) {
            const LayerInfo &x = a.layerInfo[i], &y = b.layerInfo[i];
            // The four values are compared as stored, not as ratios, so 1/2 turning into 2/4
            // counts as a difference. Layers are numbered from 1 in the message, zones and
            // entities from 0.
            if (x.multX != y.multX || x.divX != y.divX || x.multY != y.multY || x.divY != y.divY)
                d.Note("parallax of layer " + std::to_string(i + 1));
        }
    }
    // Vector equality covers the lengths too, so a grid of another size shows up here without a
    // separate test.
    d.Same("tile grids", a.layers, b.layers);
    d.Same("obstruction grid", a.obstruction, b.obstruction);
    d.Same("zone grid", a.zoneMap, b.zoneMap);
    d.SameText("vsp name", a.vspName.text, b.vspName.text);
    d.SameText("music name", a.musicName.text, b.musicName.text);
    d.SameText("render string", a.renderString.text, b.renderString.text);
    d.Same("header value 1", a.headerValue1, b.headerValue1);
    d.Same("header value 2", a.headerValue2, b.headerValue2);
    d.Same("header flag", a.headerFlag, b.headerFlag);
    if (a.zones.size() != b.zones.size()) {
        d.Note("zone count");
    } else {
        for (size_t i = 0; i < a.zones.size(); ++i) {
            if (a.zones[i] != b.zones[i])
                d.Note("zone " + std::to_string(i));
        }
    }
    d.Same("entity count", a.EntityCount(), b.EntityCount());
    if (a.entities.size() != b.entities.size()) {
        d.Note("entity list");
    } else {
        for (size_t i = 0; i < a.entities.size(); ++i) {
            if (a.entities[i] != b.entities[i]) d.Note("entity " + std::to_string(i));
        }
    }
    return d.Result("the reloaded map differs in: ");
}

// A map whose grids and lists do not fit its sizes would crash the editor
// later, even if it saves.
std::string MapShape(const Map& m) {
    // Computed before the range test below, but harmless for negative sizes: the product is
    // unsigned, so it wraps, and the next line returns before it is used.
    const size_t cells = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
    if (m.width < 1 || m.height < 1 || m.LayerCount() < 1) return "loaded a map of impossible size";
    // The layer records and the tile grids are parallel lists, so their lengths must agree before
    // one index can serve both.
    if (m.layerInfo.size() != m.layers.size())
        return "layer lists do not match the layer count";
    for (const auto& grid : m.layers)
        if (grid.size() != cells) return "a tile grid does not fit the map size";
    if (m.obstruction.size() != cells || m.zoneMap.size() != cells) return "a grid does not fit the map size";
    for (const LayerInfo& l : m.layerInfo)
        if (l.divX == 0 || l.divY == 0) return "a layer has a parallax divisor of 0";
    return "";
}

// Forces the signature onto the input, so its own first six bytes have no effect and the rest is
// read as map content. Inputs under six bytes have no room for it and pass untested. The shape is
// checked before saving, so that Save and CompareMaps work on grids that fit the map size.
std::string CheckMapWithSignature(const uint8_t* data, size_t size, const std::string& scratch,
                                  const uint8_t* signature) {
    if (size < 6) return "";
    // The caller's data is const, so the signature goes into a copy.
    std::vector<uint8_t> bytes(data, data + size);
    memcpy(bytes.data(), signature, 6);
    const std::string input = scratch + "/input.map", copy = scratch + "/copy.map";
    if (!WriteFileBytes(input, bytes.data(), bytes.size())) return "cannot write the scratch file";
    Map first;
    std::string why;
    const bool loaded = first.Load(input.c_str(), &why);
    if (!loaded && why.empty()) return "a refused map gave no reason";
    if (std::string agreement = Agreement<Map>(input, loaded, why, "map"); !agreement.empty()) return agreement;
    if (!loaded) return "";
    std::string shape = MapShape(first);
    if (!shape.empty()) return shape;
    if (!first.Save(copy.c_str())) return "a loaded map could not be saved";
    Map second;
    if (!second.Load(copy.c_str(), &why)) return "the saved map was refused: " + why;
    // Compares two loaded maps, not file bytes: the copy may be laid out differently from the
    // input as long as it loads to the same content.
    return CompareMaps(first, second);
}

std::string CheckMap(const uint8_t* data, size_t size, const std::string& scratch) {
    return CheckMapWithSignature(data, size, scratch, kCurrentMapSignature);
}

// Differs from CheckMap only in the signature, so one body of bytes can exercise both.
std::string CheckLegacyMap(const uint8_t* data, size_t size, const std::string& scratch) {
    return CheckMapWithSignature(data, size, scratch, kLegacyMapSignature);
}

// The old format stores no description (`description` false).
std::string CompareVsps(const Vsp& a, const Vsp& b, bool description = true) {
    Diff d;
    d.Same("bpp", a.bpp, b.bpp);
    d.Same("tile width", a.tileWidth, b.tileWidth);
    d.Same("tile height", a.tileHeight, b.tileHeight);
    d.Same("tile count", a.tileCount, b.tileCount);
    // One byte count is used for both pixel buffers, so it is valid only when depth, bytes per
    // tile and tile count all agree. If they do not, the notes above already report the
    // difference.
    if (a.bpp == b.bpp && a.TileBytes() == b.TileBytes() && a.tileCount == b.tileCount)
        d.SameBytes("pixels", a.pixels.get(), b.pixels.get(), static_cast<size_t>(a.tileCount) * a.TileBytes());
    if (description) d.SameBytes("description", a.description, b.description, sizeof a.description);
    d.SameBytes("palette", a.palette, b.palette, sizeof a.palette);
    // Compared as raw memory over the whole array, so every byte must come back, including those
    // of entries not in use.
    d.SameBytes("strands", a.anims, b.anims, sizeof a.anims);
    return d.Result("the reloaded tileset differs in: ");
}

// Makes up to three round trips: one through Save for every tileset that loads, then one or two
// through SaveV2 for those that fit the old format. All saves reuse the same copy file, so each
// result is loaded before the next save replaces it.
std::string CheckVsp(const uint8_t* data, size_t size, const std::string& scratch) {
    const std::string input = scratch + "/input.vsp", copy = scratch + "/copy.vsp";
    if (!WriteFileBytes(input, data, size)) return "cannot write the scratch file";
    Vsp first;
    std::string why;
    const bool loaded = first.Load(input.c_str(), &why);
    if (std::string agreement = Agreement<Vsp>(input, loaded, why, "tileset"); !agreement.empty()) return agreement;
    if (!loaded) return "";
    if (first.bpp != 1 && first.bpp != 4) return "loaded a tileset of depth " + std::to_string(first.bpp);
    if (!first.Save(copy.c_str())) return "a loaded tileset could not be saved";
    Vsp second;
    if (!second.Load(copy.c_str())) return "the saved tileset was refused";
    std::string diff = CompareVsps(first, second);
    if (!diff.empty()) return diff;

    // The old format: exact at 1 byte per pixel; at 4 the 5-6-5 colours lose
    // bits once, after which a second round trip must change nothing.
    if (first.tileWidth != 16 || first.tileHeight != 16 || first.tileCount > 0xFFFF) return "";
    if (!first.SaveV2(copy.c_str())) return "a 16 x 16 tileset could not be saved in the old format";
    Vsp old1;
    if (!old1.Load(copy.c_str())) return "the tileset saved in the old format was refused";
    // With 1 byte per pixel nothing may be lost, so the reloaded set is held against the original,
    // leaving out only the description.
    if (first.bpp == 1) return CompareVsps(first, old1, false);
    if (!old1.SaveV2(copy.c_str())) return "a reloaded old-format tileset could not be saved again";
    Vsp old2;
    if (!old2.Load(copy.c_str())) return "the second old-format save was refused";
    // The reference is old1, not first: 5-6-5 has just 32 levels of red and blue and 64 of green,
    // so comparing with first would report the expected loss. Colours already reduced once must
    // stay the same.
    return CompareVsps(old1, old2, false);
}

std::string CompareChrs(const Chr& a, const Chr& b) {
    Diff d;
    d.Same("bpp", a.bpp, b.bpp);
    d.Same("frame count", a.FrameCount(), b.FrameCount());
    // Frames are compared only when the counts agree, since the loop indexes both sets.
    if (a.FrameCount() == b.FrameCount()) {
        for (int i = 0; i < a.FrameCount(); ++i) {
            const Image &x = a.frames[static_cast<size_t>(i)], &y = b.frames[static_cast<size_t>(i)];
            // The order matters: size and depth are compared first, so that by the time memcmp
            // runs the byte count of x also fits y. The palette counts only at 1 byte per pixel.
            bool same = x.width == y.width && x.height == y.height && x.bpp == y.bpp &&
                        memcmp(x.pixels.data(), y.pixels.data(), x.ByteCount()) == 0 &&
                        (x.bpp != 1 || memcmp(x.palette, y.palette, sizeof x.palette) == 0);
            if (!same) d.Note("frame " + std::to_string(i));
        }
        // The hotspot is stored in the frame records, so only a set with
        // frames carries it.
        if (a.FrameCount() > 0) {
            d.Same("hotspot x", a.hotspotX, b.hotspotX);
            d.Same("hotspot y", a.hotspotY, b.hotspotY);
            d.Same("hotspot width", a.hotspotWidth, b.hotspotWidth);
            d.Same("hotspot height", a.hotspotHeight, b.hotspotHeight);
        }
    }
    if (a.scripts.size() != b.scripts.size()) {
        d.Note("script count");
    } else {
        for (size_t i = 0; i < a.scripts.size(); ++i)
            if (strcmp(a.scripts[i].text, b.scripts[i].text) != 0) d.Note("script " + std::to_string(i));
    }
    // Files keep the first 64 characters.
    if (strncmp(a.description.text, b.description.text, Chr::kDescriptionBytes) != 0) d.Note("description");
    return d.Result("the reloaded sprite set differs in: ");
}

std::string CheckChr(const uint8_t* data, size_t size, const std::string& scratch) {
    const std::string input = scratch + "/input.chr", copy = scratch + "/copy.chr";
    if (!WriteFileBytes(input, data, size)) return "cannot write the scratch file";
    Chr first;
    std::string why;
    const bool loaded = first.Load(input.c_str(), &why);
    if (!loaded && why.empty()) return "a refused sprite set gave no reason";
    if (std::string agreement = Agreement<Chr>(input, loaded, why, "sprite set"); !agreement.empty()) return agreement;
    if (!loaded) return "";
    // Each frame carries its own depth beside the one of the set, and the two must agree before
    // the set is saved.
    for (const Image& frame : first.frames)
        if (frame.bpp != static_cast<uint32_t>(first.bpp)) return "a loaded frame has another depth than the set";
    if (!first.Save(copy.c_str())) return "a loaded sprite set could not be saved";
    Chr second;
    if (!second.Load(copy.c_str())) return "the saved sprite set was refused";
    return CompareChrs(first, second);
}

// Has no Agreement step: ReadPng reports a refusal only by returning null, which ends the check
// without a complaint.
std::string CheckPng(const uint8_t* data, size_t size, const std::string& scratch) {
    const std::string input = scratch + "/input.png", copy = scratch + "/copy.png";
    if (!WriteFileBytes(input, data, size)) return "cannot write the scratch file";
    std::unique_ptr<PngPixels> first = ReadPng(input.c_str());
    if (!first) return "";
    // Pixels take 4 bytes each, so a 3 x 2 image must hold exactly 24. The sizes are tested first,
    // so the casts below see only positive values.
    if (first->width < 1 || first->height < 1 ||
        first->pixels.size() != static_cast<size_t>(first->width) * static_cast<size_t>(first->height) * 4)
        return "the pixels read do not fit the image size";
    if (!WritePng(*first, copy.c_str())) return "a PNG read could not be written";
    std::unique_ptr<PngPixels> second = ReadPng(copy.c_str());
    if (!second) return "the written PNG was refused";
    if (second->width != first->width || second->height != first->height || second->pixels != first->pixels)
        return "the written PNG reads back differently";
    return "";
}

// The configuration has no writer: the record must come out sane.
std::string CheckUserCfg(const uint8_t* data, size_t size, const std::string& scratch) {
    const std::string input = scratch + "/user.cfg";
    if (!WriteFileBytes(input, data, size)) return "cannot write the scratch file";
    // File aliases live outside the record, so they are cleared on both sides of Read: earlier
    // entries cannot affect this input, and entries from this input do not last into the next. The
    // second call stands before any return.
    ClearFileAliases();
    EngineConfig config;
    bool read = config.Read(input.c_str());
    ClearFileAliases();
    // The file was written just above, so Read must succeed whatever the bytes are, even for an
    // empty file.
    if (!read) return "an existing configuration file was not read";
    if (config.width < 1 || config.height < 1 || config.frameSkip < 1) return "a size or frame skip below 1";
    if (config.bitDepth != 15 && config.bitDepth != 16 && config.bitDepth != 24 && config.bitDepth != 32)
        return "bit depth " + std::to_string(config.bitDepth);
    // Looks for a zero within the array itself; without one, code that treats the name as a C
    // string would run past its end.
    if (!memchr(config.graphDriver, 0, sizeof config.graphDriver) ||
        !memchr(config.soundDriver, 0, sizeof config.soundDriver))
        return "a driver name is not terminated";
    return "";
}

// Input: one byte choosing the code and the word variant, two bytes of
// element count, then the coded data. Each decoder's output must code and
// decode back to itself, and the data read as plain elements must survive
// encoding.
std::string CheckRle(const uint8_t* data, size_t size, const std::string&) {
    if (size < 3) return "";
    // Remainder 0 picks the byte code. Remainders 1 and 2 both go to the word code, where the
    // 16-bit and the 32-bit output are checked together.
    const int mode = data[0] % 3;
    // The low byte comes first: 0x2C then 0x01 gives 44 + 256 = 300 elements. The range is 0 to
    // 65535, which bounds the buffers below.
    const int count = data[1] | (data[2] << 8);
    const uint8_t* source = data + 3;
    const size_t sourceBytes = size - 3;
    if (mode == 0) {
        // Exact sizes: any write past `count` is caught by the sanitizer.
        std::vector<uint8_t> out(static_cast<size_t>(count), 0xA5);
        const bool decoded = RleDecode8(out.data(), count, source, sourceBytes);
        // Filled with the same value as `out`, so places a failed decode left untouched compare
        // equal and partial output can be compared too.
        std::vector<uint8_t> told(static_cast<size_t>(count), 0xA5);
        Diagnostics sink;
        const RleSite site = {&sink, 3, "the data"};
        if (RleDecode8(told.data(), count, source, sourceBytes, &site) != decoded || told != out)
            return "the byte decoder gives another result with a site";
        // The two flags must be opposite: equality means either a success that reported errors or
        // a failure that reported none.
        if (decoded == sink.HasErrors()) return "the byte decoder's report does not match its result";
        if (!decoded) return "";
        std::vector<uint8_t> coded(RleEncode8MaxBytes(out.size()));
        int bytes = 0;
        uint8_t* end = RleEncode8(coded.data(), count, bytes, out.data());
        // The encoder gives its length twice, as `bytes` and as the end pointer. Both must agree
        // and stay within the promised maximum before the length is used for decoding.
        if (bytes < 0 || static_cast<size_t>(bytes) > coded.size() || end != coded.data() + bytes)
            return "the byte encoder's size is wrong";
        // The fill differs from 0xA5, so an element left unwritten by both decodes shows up as a
        // difference.
        std::vector<uint8_t> again(out.size(), 0x5A);
        if (!RleDecode8(again.data(), count, coded.data(), static_cast<size_t>(bytes)) || again != out)
            return "byte code does not decode to what was encoded";
        return "";
    }
    // An odd last byte is dropped: 7 bytes give 3 words. The bytes are copied because the source
    // starts 3 bytes into the input and may not be aligned for 16-bit reads.
    std::vector<uint16_t> words(sourceBytes / 2);
    if (!words.empty()) memcpy(words.data(), source, words.size() * 2);
    std::vector<uint16_t> out(static_cast<size_t>(count), 0xA5A5);
    bool ok = RleDecode16(out.data(), count, words.data(), words.size());
    // The fill is the 16-bit value widened, matching `out`, so the element comparison further down
    // starts from equal contents.
    std::vector<uint32_t> wide(static_cast<size_t>(count), 0xA5A5);
    bool wideOk = RleDecode16To32(wide.data(), count, words.data(), words.size());
    if (ok != wideOk) return "the 16- and 32-bit word decoders disagree on success";
    {
        std::vector<uint16_t> told(static_cast<size_t>(count), 0xA5A5);
        Diagnostics sink;
        const RleSite site = {&sink, 3, "the data"};
        if (RleDecode16(told.data(), count, words.data(), words.size(), &site) != ok || told != out)
            return "the word decoder gives another result with a site";
        if (ok == sink.HasErrors()) return "the word decoder's report does not match its result";
    }
    if (!ok) return "";
    // Runs only after both decoders succeeded; each 32-bit element must be the 16-bit one with its
    // upper half zero.
    for (size_t i = 0; i < out.size(); ++i)
        if (wide[i] != out[i]) return "the 32-bit word decoder gives other values";
    std::vector<uint16_t> coded(RleEncode16MaxWords(out.size()));
    int bytes = 0;
    // Unlike the byte encoder, this one returns the element count, while `bytes` receives the
    // coded length.
    if (RleEncode16(coded.data(), count, bytes, out.data()) != count) return "the word encoder's count is wrong";
    // The length is in bytes but the buffer in words, hence the doubling here and the halving for
    // the decoder: 10 bytes are 5 words. An odd length could not be whole words.
    if (bytes < 0 || bytes % 2 || static_cast<size_t>(bytes) > coded.size() * 2) return "the word encoder's size is wrong";
    std::vector<uint16_t> again(out.size(), 0x5A5A);
    if (!RleDecode16(again.data(), count, coded.data(), static_cast<size_t>(bytes / 2)) || again != out)
        return "word code does not decode to what was encoded";
    return "";
}

}  // namespace

// Declared after the unnamed namespace closes; inside it the name would get internal linkage and
// could not refer to a definition elsewhere.
std::string CheckTmx(const uint8_t* data, size_t size, const std::string& scratch);  // tmx_check.cpp

// A const array has internal linkage by default; the extern declaration in the included header is
// what makes it visible to other sources. It has no end marker, so users need the count.
const FuzzReader kFuzzReaders[] = {
    {"map", CheckMap},   {"legacy_map", CheckLegacyMap}, {"vsp", CheckVsp}, {"chr", CheckChr},
    {"png", CheckPng},   {"user_cfg", CheckUserCfg},     {"rle", CheckRle},  {"tmx", CheckTmx},
};
// Must stay in this file, where the initializer gives the array its size; the header declares it
// without one, and sizeof would not compile there.
const size_t kFuzzReaderCount = sizeof kFuzzReaders / sizeof kFuzzReaders[0];

// The match is exact, including case. The pointer refers to the static table, so callers neither
// free it nor need to copy the entry.
const FuzzReader* FindFuzzReader(const std::string& name) {
    for (const FuzzReader& r : kFuzzReaders)
        if (name == r.name) return &r;
    return nullptr;
}
