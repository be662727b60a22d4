#pragma once
// What the animation strand dialog edits, free of any window: the strand
// shown, its working copy, reading the dialog's fields into it, stepping to
// the previous and next strand, and the frames of the preview.
//
// The dialog shows one strand of the tileset's 100 at a time. Storing reads
// the three number fields into the working copy and writes the whole copy
// (its mode and reserved bytes included) into the tileset; "<" and ">"
// store, then move with wrap-around. Nothing is validated: tile numbers are
// not compared with the tile count and first may exceed last.
#include <cstdint>

#include "tileset/vsp.h"

// A strand field as the dialog reads it: an unsigned decimal number after
// optional white space, up to the first other character, kept modulo 65536.
// Text that does not start with a digit (a minus sign included) reads as 0.
uint16_t ReadStrandNumber(const char* text);

struct VspAnimFields {
    static constexpr int kModeCount = 4;

    Vsp* vsp = nullptr;  // the tileset (not owned)
    VspAnim strand;      // working copy of the strand shown
    int strandIndex = 0; // 0..99

    // Takes the working copy from the tileset.
    void LoadStrand();
    // Reads the three field texts into the working copy and stores it.
    void StoreStrand(const char* firstText, const char* lastText, const char* delayText);
    // The strand before and after the one shown, wrapping at 0 and 99.
    void StepBack();
    void StepForward();
};

// The tiles an animation strand plays, for the preview. Frames count from 0
// at the start of playing; the engine moves one frame every `delay` ticks of
// 1/100 s (a delay of 0 counts as 1).
//   Forward: first, first + 1, ..., last, first, ...
//   Backwards: last, last - 1, ..., first, last, ...
//   Back and Forth: first, ..., last, last - 1, ..., first + 1, first, ...
//   Random: any tile from first to last, chosen by `seed`.
// A strand whose first exceeds its last runs the other way round; a mode
// outside 0..3 shows its first tile only.
int StrandFrameTile(const VspAnim& strand, uint32_t frame, uint32_t seed);
// Milliseconds one frame of the strand stays on screen.
int StrandFrameMilliseconds(const VspAnim& strand);
