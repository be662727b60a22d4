/*
 * Turns a render string into a stacking order of layers and converts texts between Latin-1 and
 * UTF-8. LayerOrderOf and FirstDrawnLayer read the string by the same rule, digits 1 to 6 with
 * everything else skipped. The two text functions mirror each other through IsXmlControl and
 * kControlPictures, so a change to the mapping in one needs its counterpart in the other.
 */
#include "tmx/tmx_common.h"

#include <algorithm>
#include <cstdio>

TmxLayerOrder LayerOrderOf(const char* renderString, int layerCount) {
    TmxLayerOrder result;
    std::vector<bool> placed(static_cast<size_t>(std::max(layerCount, 0)), false);
    // With three layers, "3E1,3" places layers 2 and 0 as visible and skips the second 3; the loop
    // below then adds layer 1 as hidden.
    for (const char* p = renderString; *p; ++p) {
        if (*p < '1' || *p > '6') continue;
        const int layer = *p - '1';
        // The range test comes first, so placed is not indexed past its end.
        if (layer >= layerCount || placed[static_cast<size_t>(layer)]) continue;
        placed[static_cast<size_t>(layer)] = true;
        result.order.push_back(layer);
        result.visible.push_back(true);
    }
    for (int layer = 0; layer < layerCount; ++layer) {
        if (placed[static_cast<size_t>(layer)]) continue;
        result.order.push_back(layer);
        result.visible.push_back(false);
    }
    return result;
}

int FirstDrawnLayer(const char* renderString) {
    for (const char* p = renderString; *p; ++p)
        if (*p >= '1' && *p <= '6') return *p - '1';
    return -1;
}

namespace {

// XML 1.0 cannot carry the control characters besides tab, line feed and
// carriage return, not even as references: they travel as their control
// pictures U+2401 to U+241F.
bool IsXmlControl(uint32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }
constexpr uint32_t kControlPictures = 0x2400;

}  // namespace

std::string Latin1ToUtf8(const char* text) {
    std::string utf8;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (IsXmlControl(*p)) {
            // Byte 0x01 becomes U+2401, written as the three bytes E2 90 81.
            const uint32_t c = kControlPictures + *p;
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (*p < 0x80) {
            utf8 += static_cast<char>(*p);
        } else {
            // Two bytes are enough up to 0xFF: E9 becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (*p >> 6));
            utf8 += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return utf8;
}

bool Utf8ToLatin1(const char* text, int maxLength, std::string& out, std::string& why) {
    out.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0) { c &= 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { c &= 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { c &= 0x07; extra = 3; }
        else { why = "is not UTF-8 text"; return false; }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            // The terminating zero is no continuation byte either, so a sequence cut off at the
            // end of the text stops here and is not read past.
            if ((*p & 0xC0) != 0x80) { why = "is not UTF-8 text"; return false; }
            c = c << 6 | (*p & 0x3F);
        }
        // Overlong forms (C0 AF for "/"), surrogates and code points past
        // U+10FFFF are not UTF-8 either.
        static const uint32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kShortest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            why = "is not UTF-8 text";
            return false;
        }
        // U+2400 itself and the pictures of tab, line feed and carriage return are not mapped
        // back; they fall through to the refusal below.
        if (c > kControlPictures && IsXmlControl(c - kControlPictures)) c -= kControlPictures;
        if (c == 0 || c > 0xFF) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            why = std::string("holds the character ") + code + ", which the map's Latin-1 texts cannot hold";
            return false;
        }
        out += static_cast<char>(c);
    }
    // The limit counts Latin-1 characters, not the UTF-8 bytes read. On this failure out still
    // holds the whole converted text.
    if (static_cast<int>(out.size()) > maxLength) {
        why = "is " + std::to_string(out.size()) + " characters long; the map holds at most " +
              std::to_string(maxLength);
        return false;
    }
    return true;
}
