#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding), as TMX layer data
// carries tile grids. Debian offers no maintained C++ base64 library; this is
// the small codec the TMX import and export share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line of base64 text for `size` bytes, padded with '='.
std::string EncodeBase64(const uint8_t* data, size_t size);

// Decodes `text`, skipping ASCII whitespace anywhere (TMX files indent the
// data). Padding may be left out. Returns false, `out` unspecified, on any
// other character outside the alphabet, on data after the padding, or on a
// length that cannot be base64 (one character left over).
bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& out);
