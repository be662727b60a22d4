#pragma once
// Grids run-length coded as the older map format stores them, for tests
// and fuzz seeds that build such files byte by byte.
#include <cstdint>
#include <vector>

#include "core/rle.h"
#include "unit/test_util.h"

inline std::vector<uint8_t> Coded8(const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> out(RleEncode8MaxBytes(cells.size()));
    int n = 0;
    RleEncode8(out.data(), static_cast<int>(cells.size()), n, cells.data());
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::vector<uint8_t> Coded16(const std::vector<uint16_t>& cells) {
    std::vector<uint16_t> words(RleEncode16MaxWords(cells.size()));
    int n = 0;
    RleEncode16(words.data(), static_cast<int>(cells.size()), n, cells.data());
    ByteWriter b;
    for (int i = 0; i < n / 2; ++i) b.U16(words[static_cast<size_t>(i)]);
    return b.bytes;
}
