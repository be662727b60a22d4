#pragma once
// Edit > Replace Tiles...: the dialog's two tile numbers and its layer
// choice, read from the fields as typed. Whether the tiles exist and what
// the replacement did are the caller's (ReplaceTiles), which shows its
// message and, when the numbers were refused, opens the dialog again with
// what the user typed.
#include <cstdint>
#include <string>

struct ReplaceTilesFields {
    static constexpr const char* kNotANumber = "Type a tile number (0, 1, 2, ...) in both fields.";

    std::string fromText;   // the fields as last shown or typed
    std::string toText;
    bool allLayers = false;
    // The numbers Read found.
    uint32_t from = 0;
    uint32_t to = 0;

    // Takes the fields' texts; true when both are tile numbers (decimal
    // digits with blanks around them, at most 4294967295), else false with
    // `problem` set to kNotANumber.
    bool Read(const char* fromField, const char* toField, bool all, std::string& problem);
};
