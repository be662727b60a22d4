#pragma once
// The checks every fuzz target runs on one input, shared with the unit test
// that replays the kept crashers. Each reader's check loads the input and,
// when the load succeeds, saves what it got, loads that again and compares:
// a reader that accepts a file its own writer cannot reproduce is a fault
// as much as a crash is.
#include <cstddef>
#include <cstdint>
#include <string>

// Returns an empty text when the input was refused or survived the round
// trip, otherwise what went wrong. `scratch` is a folder for the files the
// check writes; it is reused from call to call.
using FuzzCheck = std::string (*)(const uint8_t* data, size_t size, const std::string& scratch);

struct FuzzReader {
    const char* name;  // the fuzz target's name and its folder under tests/crashers/
    FuzzCheck check;
};

// map, legacy_map, vsp, chr, png, user_cfg, rle, tmx.
extern const FuzzReader kFuzzReaders[];
extern const size_t kFuzzReaderCount;
// The reader of that name, or null.
const FuzzReader* FindFuzzReader(const std::string& name);
