#pragma once
// What a file is, told the same way by gridlark-cli and the editor (a file
// named on the command line or dropped on the window): by its first bytes,
// and by its extension only when no signature fits. A tileset or sprite
// set has no signature of its own beyond a version number, so its content
// counts only when the file loads; a file that fits nothing but its name
// still goes to that kind's loader, which then says what is wrong with it.
#include <string>

enum class FileKind { Unknown, Map, Tileset, SpriteSet, Png, Tiled };

// How well a file fits its kind: its content, or only its name.
enum class KindMatch { No = 0, ByExtension = 1, BySignature = 2 };

struct FileKindResult {
    FileKind kind = FileKind::Unknown;
    KindMatch match = KindMatch::No;
    int mapVersion = 0;  // a map by its signature: 6 (current) or 5 (legacy)
};

// How many leading bytes decide a signature.
constexpr size_t kKindProbeBytes = 64;

// The kind of `fileName`. False, with the reason in `why`, when the file
// cannot be opened or read; an unknown kind is a result, not a failure.
bool IdentifyFile(const std::string& fileName, FileKindResult& result, std::string& why);

// The extension of a file name in lower case, without the dot ("" when
// there is none).
std::string LowerExtension(const std::string& fileName);
