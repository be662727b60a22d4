#include "dialogs/replace_tiles_fields.h"

#include <cctype>

namespace {

// Decimal digits with optional blanks around them, within 32 bits. Unlike
// the other dialogs' fields an empty or odd field is not read as 0: tile 0
// is a real tile, and replacing it by mistake would touch most of a map.
bool ReadTile(const char* text, uint32_t& tile) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    uint64_t value = 0;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text, ++digits) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > UINT32_MAX) return false;
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (digits == 0 || *text) return false;
    tile = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool ReplaceTilesFields::Read(const char* fromField, const char* toField, bool all, std::string& problem) {
    fromText = fromField ? fromField : "";
    toText = toField ? toField : "";
    allLayers = all;
    if (!ReadTile(fromField, from) || !ReadTile(toField, to)) {
        problem = kNotANumber;
        return false;
    }
    return true;
}
