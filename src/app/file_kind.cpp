/*
 * Tells a file's kind by trying a table of probes on its first bytes and its extension.
 * IdentifyFile reads the head once and hands it to each probe; the tileset and sprite set probes
 * also load the file by name, because their few leading bytes prove little. The best match wins,
 * and the table's order settles equal ones.
 */
#include "app/file_kind.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/file.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"

namespace {

struct Probe {
    FileKind kind;
    const char* extension;
    bool (*signature)(const unsigned char* head, size_t size, const std::string& fileName);
};

bool MapSignature(const unsigned char* head, size_t size, const std::string&) {
    return size >= 6 && memcmp(head, "MAP\xF9", 4) == 0 && (head[4] == '6' || head[4] == '5') && head[5] == 0;
}

// The byte tests come first, so that a file is loaded in full only when it begins with a possible
// version number.
bool TilesetSignature(const unsigned char* head, size_t size, const std::string& fileName) {
    if (size < 2 || head[1] != 0 || head[0] < 2 || head[0] > 6) return false;
    Vsp v;
    return v.Load(fileName.c_str());
}

bool SpriteSetSignature(const unsigned char* head, size_t size, const std::string& fileName) {
    if (size < 1 || (head[0] != 2 && head[0] != 4 && head[0] != 5)) return false;
    Chr c;
    return c.Load(fileName.c_str());
}

bool PngSignature(const unsigned char* head, size_t size, const std::string&) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && memcmp(head, kPng, 8) == 0;
}

// An XML file whose first element is a map: Tiled's own map files.
bool TiledSignature(const unsigned char* head, size_t size, const std::string&) {
    const std::string text(reinterpret_cast<const char*>(head), size);
    // Steps over a UTF-8 byte order mark, which takes 3 bytes.
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    at = text.find_first_not_of(" \t\r\n", at);
    // The test for npos has to come first, because compare throws when its position is beyond the
    // text.
    if (at == std::string::npos || text.compare(at, 1, "<") != 0) return false;
    if (text.compare(at, 5, "<?xml") == 0) {
        // The end of the declaration must lie within the probed bytes; otherwise the file does not
        // count as Tiled's.
        at = text.find("?>", at);
        if (at == std::string::npos) return false;
        at = text.find_first_not_of(" \t\r\n", at + 2);
        if (at == std::string::npos) return false;
    }
    // The character after the name is part of the test, so that an element such as "<mapper>" does
    // not pass.
    return text.compare(at, 5, "<map ") == 0 || text.compare(at, 5, "<map>") == 0;
}

// In the order a tie is settled.
const Probe kProbes[] = {
    {FileKind::Map, "map", MapSignature},
    {FileKind::Tileset, "vsp", TilesetSignature},
    {FileKind::SpriteSet, "chr", SpriteSetSignature},
    {FileKind::Png, "png", PngSignature},
    {FileKind::Tiled, "tmx", TiledSignature},
};

}  // namespace

std::string LowerExtension(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of("/\\");
    // A dot in a folder's name is no extension: "maps.old/town" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool IdentifyFile(const std::string& fileName, FileKindResult& result, std::string& why) {
    result = {};
    File f;
    if (!f.OpenRead(fileName.c_str(), true)) {
        why = std::string("cannot open the file: ") + f.Problem();
        return false;
    }
    unsigned char head[kKindProbeBytes] = {};
    // A file shorter than the probe is read to its end, which is no error. The probes get the true
    // size and test it before they look at a byte.
    const size_t size = static_cast<size_t>(std::min<int64_t>(f.BytesLeft(), kKindProbeBytes));
    f.Read(head, static_cast<int>(size));
    if (!f.Good()) {
        why = std::string("cannot read the file: ") + f.Problem();
        return false;
    }
    // Closed before the probes run, since two of them open the file again by its name.
    f.Close();
    const std::string extension = LowerExtension(fileName);
    for (const Probe& p : kProbes) {
        KindMatch m = p.signature(head, size, fileName) ? KindMatch::BySignature
                      : extension == p.extension        ? KindMatch::ByExtension
                                                        : KindMatch::No;
        // Only a better match replaces the earlier one. A PNG named "town.map" is first a map by
        // its extension, then a PNG by its signature.
        if (m > result.match) result = {p.kind, m};
    }
    // The signature allows only '5' or '6' here, so '6' - '0' gives 6.
    if (result.kind == FileKind::Map && result.match == KindMatch::BySignature) result.mapVersion = head[4] - '0';
    return true;
}
