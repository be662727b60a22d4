/*
 * Moves strand values between text fields and the tileset, and works out which tile a strand shows
 * at a given frame and for how long. LoadStrand and StoreStrand use the strand at strandIndex, so
 * stepping alone neither loads nor stores.
 */
#include "tileset/vsp_anim_fields.h"

#include <algorithm>
#include <cstdlib>

// Reading stops at the first character that is no digit, so "12x" gives 12 and empty text 0.
// Larger numbers wrap: "65537" gives 1.
uint16_t ReadStrandNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    uint32_t value = 0;
    // Only the low 16 bits are kept, so they are all that is computed.
    for (; *text >= '0' && *text <= '9'; ++text) value = (value * 10 + static_cast<uint32_t>(*text - '0')) & 0xFFFF;
    return static_cast<uint16_t>(value);
}

void VspAnimFields::LoadStrand() {
    if (vsp) vsp->GetAnim(strand, strandIndex);
}

void VspAnimFields::StoreStrand(const char* firstText, const char* lastText, const char* delayText) {
    strand.first = ReadStrandNumber(firstText);
    strand.last = ReadStrandNumber(lastText);
    strand.delay = ReadStrandNumber(delayText);
    if (vsp) vsp->SetAnim(strand, strandIndex);
}

void VspAnimFields::StepBack() { strandIndex = strandIndex <= 0 ? Vsp::kAnimCount - 1 : strandIndex - 1; }

void VspAnimFields::StepForward() { strandIndex = strandIndex >= Vsp::kAnimCount - 1 ? 0 : strandIndex + 1; }

int StrandFrameTile(const VspAnim& strand, uint32_t frame, uint32_t seed) {
    const int first = strand.first, last = strand.last;
    // A strand may run downwards: first 10 and last 7 give step -1 and n 4, so frame 5 shows tile
    // 9 in mode 0 and tile 8 in mode 1.
    const int step = first <= last ? 1 : -1;
    const uint32_t n = static_cast<uint32_t>(std::abs(last - first)) + 1;
    switch (strand.mode) {
    case 0: return first + step * static_cast<int>(frame % n);
    case 1: return last - step * static_cast<int>(frame % n);
    case 2: {
        // A small integer hash of (seed, frame): the same frame shows the
        // same tile, neighbouring frames look unrelated.
        uint32_t x = seed * 0x9E3779B9u ^ frame * 0x85EBCA6Bu;
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        return first + step * static_cast<int>(x % n);
    }
    case 3: {
        // With one tile the period below would be 0, and the remainder a division by zero.
        if (n == 1) return first;
        // The end tiles are not repeated: n = 4 has period 6, with offsets 0 1 2 3 2 1.
        const uint32_t p = frame % (2 * n - 2);
        return first + step * static_cast<int>(p < n ? p : 2 * n - 2 - p);
    }
    }
    return first;
}

// A delay of 0 counts as 1, so a frame lasts at least 10 ms.
int StrandFrameMilliseconds(const VspAnim& strand) { return std::max<int>(strand.delay, 1) * 10; }
