/*
 * Packs and unpacks runs of equal cells in two forms, one on bytes and one on 16-bit words. A cell
 * stands for itself unless the whole byte, or the upper half of the word, is 0xFF; that marks a
 * run with a count and a value. Decoding stops once `count` cells are written and ignores source
 * left over. A source that ends sooner makes it return false, with a report if the site has a
 * sink.
 */
#include "core/rle.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"

void RleRunsOut(const RleSite& site, int64_t produced, int64_t count) {
    if (!site.sink) return;
    std::string text = DiagnosticText("the run-length data of %s runs out before its %lld cells", site.what,
                                      static_cast<long long>(count));
    // A negative `produced` leaves the number of cells out of the message.
    if (produced >= 0) text += DiagnosticText(" (it gives %lld)", static_cast<long long>(produced));
    site.sink->Error(site.offset, text);
}

namespace {

// A decoder's answer when the data ran out after `produced` elements.
bool RanOut(const RleSite* site, int produced, int count) {
    if (site) RleRunsOut(*site, produced, count);
    return false;
}

}  // namespace

// On failure the cells decoded so far stay in the destination and the rest are untouched.
bool RleDecode8(uint8_t* destination, int count, const uint8_t* source, size_t sourceBytes, const RleSite* site) {
    if (count <= 0) return true;
    if (!destination || !source) return RanOut(site, 0, count);
    size_t s = 0;
    int p = 0;
    while (p < count) {
        if (s >= sourceBytes) return RanOut(site, p, count);
        uint8_t b = source[s++];
        if (b != 0xFF) {
            destination[p++] = b;
            continue;
        }
        if (sourceBytes - s < 2) return RanOut(site, p, count);
        int n = source[s];
        uint8_t v = source[s + 1];
        s += 2;
        // A run longer than the space left is cut: a run of 10 with 4 cells to go writes 4.
        n = std::min(n, count - p);
        memset(destination + p, v, static_cast<size_t>(n));
        p += n;
    }
    return true;
}

// The destination needs room for up to 2 * count + 1 bytes: FF 00 FF takes 3 + 1 + 3 = 7.
uint8_t* RleEncode8(uint8_t* destination, int count, int& byteCount, const uint8_t* source) {
    uint8_t* out = destination;
    int i = 0;
    while (i < count) {
        uint8_t v = source[i++];
        int run = 1;
        // The cap keeps the count byte below 0xFF; 300 equal cells become runs of 254 and 46.
        while (i < count && source[i] == v && run < 254) {
            ++run;
            ++i;
        }
        // A run costs three bytes, so 7 7 7 stays as it is and 7 7 7 7 becomes FF 04 07. A single
        // 0xFF must still become FF 01 FF, or the decoder would take it for a marker.
        if (v == 0xFF || run >= 4) {
            *out++ = 0xFF;
            *out++ = static_cast<uint8_t>(run);
            *out++ = v;
        } else {
            for (int k = 0; k < run; ++k) *out++ = v;
        }
    }
    byteCount = static_cast<int>(out - destination);
    return out;
}

namespace {

// Shared by both word decoders: `store(p, n, v)` writes n copies of v at p.
template <typename T>
bool DecodeWords(T* destination, int count, const uint16_t* source, size_t sourceWords, const RleSite* site) {
    if (count <= 0) return true;
    if (!destination || !source) return RanOut(site, 0, count);
    size_t s = 0;
    int p = 0;
    while (p < count) {
        if (s >= sourceWords) return RanOut(site, p, count);
        uint16_t w = source[s++];
        if ((w & 0xFF00) != 0xFF00) {
            destination[p++] = w;
            continue;
        }
        if (s >= sourceWords) return RanOut(site, p, count);
        // The count is the low byte: FF05 followed by 0007 gives five cells of 7.
        int n = std::min<int>(w & 0xFF, count - p);
        T v = source[s++];
        std::fill_n(destination + p, n, v);
        p += n;
    }
    return true;
}

}  // namespace

bool RleDecode16(uint16_t* destination, int count, const uint16_t* source, size_t sourceWords,
                 const RleSite* site) {
    return DecodeWords(destination, count, source, sourceWords, site);
}

bool RleDecode16To32(uint32_t* destination, int count, const uint16_t* source, size_t sourceWords,
                     const RleSite* site) {
    // Decoding straight into the 32-bit cells gives the same values as
    // decoding to words and widening, without a temporary buffer.
    return DecodeWords(destination, count, source, sourceWords, site);
}

int RleEncode16(uint16_t* destination, int count, int& byteCount, const uint16_t* source) {
    uint16_t* out = destination;
    int i = 0;
    while (i < count) {
        uint16_t v = source[i++];
        int run = 1;
        while (i < count && source[i] == v && run < 255) {
            ++run;
            ++i;
        }
        // Two equal words already break even. A lone word from 0xFF00 up needs the marker too, so
        // the output can reach 2 * count words.
        if (run > 1 || (v & 0xFF00) == 0xFF00) {
            *out++ = static_cast<uint16_t>(0xFF00 + run);
            *out++ = v;
        } else {
            *out++ = v;
        }
    }
    byteCount = static_cast<int>(out - destination) * 2;
    return count;
}
