/*
 * Converts bytes to base64 text and back, three bytes to four characters at a time through a
 * 24-bit integer. The encoder looks characters up in kAlphabet while the decoder inverts that
 * table by arithmetic in Sextet, so the two must agree. Decoding is one pass that counts
 * characters and padding per group and judges the last group after the loop.
 */
#include "core/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, -1 for anything else.
int Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string EncodeBase64(const uint8_t* data, size_t size) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        // No mask is needed here, as v holds at most 24 bits.
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (size - i == 1) {
        const uint32_t v = uint32_t(data[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3);
    uint32_t bits = 0;
    int count = 0;    // characters in the current group of four
    int padding = 0;  // '=' seen; only whitespace and '=' may follow
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSpace(c)) continue;
        // A '=' right after a full group is refused too, since count is back at 0.
        if (c == '=') {
            // Padding only after two or three characters of a group.
            if (count + padding < 2 || count + padding >= 4) return false;
            ++padding;
            continue;
        }
        const int v = Sextet(c);
        if (v < 0 || padding) return false;
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Padding, once begun, must complete the group: "TQ=" gives 2 + 1 and is refused, while "TQ"
    // without any passes.
    if (padding && count + padding != 4) return false;
    if (count == 1) return false;
    // Two characters carry 12 bits, of which the low 4 are dropped unchecked: "TQ" is 19 << 6 | 16
    // = 1232, and 1232 >> 4 = 77, 'M'.
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}
