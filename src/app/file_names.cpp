#include "app/file_names.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Windows treats these as devices in any folder, with any extension and
// trailing spaces or dots: "con", "nul.vsp", "com1 .txt".
bool IsDeviceName(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* d : kDevices)
        if (base == d) return true;
    // COM1..COM9, LPT1..LPT9, and the superscript digits Windows also takes
    // (bytes of the usual code pages and of UTF-8).
    if (base.size() >= 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
        const std::string digit = base.substr(3);
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
        if (digit == "\xB9" || digit == "\xB2" || digit == "\xB3") return true;
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
    }
    return false;
}

// A part made of dots and spaces only, other than ".", is a way up
// (Windows drops trailing dots and spaces, so "... " is "..").
bool ClimbsUp(const std::string& part) {
    if (part == ".") return false;
    if (part.empty()) return false;
    for (char c : part)
        if (c != '.' && c != ' ') return false;
    return true;
}

}  // namespace

FixedString FolderOf(const char* path) {
    if (!path) return FixedString("");
    const char* name = BareName(path);
    return FixedString(path).Left(static_cast<int>(name - path));
}

const char* BareName(const char* path) {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p) || *p == ':') name = p + 1;
    return name;
}

bool TilesetNameAllowed(const char* name) {
    if (!name || !*name) return false;
    if (IsSeparator(name[0])) return false;      // rooted, UNC, \\?\ and \\.\ forms
    if (std::strchr(name, ':')) return false;    // drive letters, streams
    std::string part;
    for (const char* p = name;; ++p) {
        if (!*p || IsSeparator(*p)) {
            if (ClimbsUp(part) || IsDeviceName(part)) return false;
            part.clear();
            if (!*p) break;
        } else {
            if (static_cast<unsigned char>(*p) < 32) return false;
            part += *p;
        }
    }
    // A name ending in a separator names a folder, not a file.
    return !IsSeparator(name[std::strlen(name) - 1]);
}

bool TilesetPathFor(const char* mapPath, const char* vspName, FixedString& out) {
    out.Clear();
    if (!TilesetNameAllowed(vspName)) return false;
    FixedString full = FolderOf(mapPath);
    if (full.Length() + static_cast<int>(std::strlen(vspName)) > FixedString::kMaxLength) return false;
    full.Append(vspName);
    out = full;
    return true;
}

FixedString HostPath(const char* path) {
    FixedString out(path ? path : "");
#ifndef _WIN32
    for (char* p = out.text; *p; ++p)
        if (*p == '\\') *p = '/';
#endif
    return out;
}

FixedString TilesetNameFor(const char* mapPath) {
    FixedString name(BareName(mapPath));
    const char* dot = std::strrchr(name.text, '.');
    if (dot) name = name.Left(static_cast<int>(dot - name.text));
    name.Append(".vsp");
    return name;
}

bool SameFileName(const char* a, const char* b) {
    if (!a || !b || !*a || !*b) return false;
    for (; *a && *b; ++a, ++b) {
        if (IsSeparator(*a) && IsSeparator(*b)) continue;
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return !*a && !*b;
}

FixedString WithMapExtension(const char* path) {
    FixedString out(path ? path : "");
    const char* name = BareName(out.text);
    const size_t n = std::strlen(name);
    if (n < 4 || name[n - 4] != '.') out.Append(".map");
    return out;
}
