#pragma once
// Small helpers shared by the unit tests: a scratch folder that is removed
// afterwards, and whole-file byte access.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path = base / ("glk-test-" + std::to_string(std::rand()) + "-" + std::to_string(++counter));
            if (std::filesystem::create_directory(path)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends little-endian values to a byte vector: fixtures built byte by byte.
class ByteWriter {
public:
    std::vector<uint8_t> bytes;
    ByteWriter& U8(uint8_t v) { bytes.push_back(v); return *this; }
    ByteWriter& U16(uint16_t v) { U8(v & 0xFF); return U8(v >> 8); }
    ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    ByteWriter& U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF); return *this; }
    ByteWriter& Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
    ByteWriter& Text(const std::string& s) { return Raw(s.data(), s.size()); }
    // A length-prefixed string.
    ByteWriter& Str(const std::string& s) { U32(static_cast<uint32_t>(s.size())); return Text(s); }
    ByteWriter& Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); return *this; }
    // A text in a fixed field of n bytes: cut to n, the rest zeros.
    ByteWriter& Field(const std::string& s, size_t n) {
        const std::string field = s.substr(0, n);
        return Text(field).Zeros(n - field.size());
    }
    // A compressed block as another writer might make it: the 32-bit size,
    // then a finished zlib stream of the data.
    ByteWriter& Block(const void* data, size_t size) {
        uLongf room = compressBound(static_cast<uLong>(size));
        std::vector<uint8_t> packed(room);
        compress(packed.data(), &room, static_cast<const Bytef*>(data), static_cast<uLong>(size));
        return U32(static_cast<uint32_t>(room)).Raw(packed.data(), room);
    }
    ByteWriter& Block(const std::vector<uint8_t>& raw) { return Block(raw.data(), raw.size()); }
};

// The signature and header chunk of an RGBA PNG of that size, nothing more:
// what a reader sees before it decides to decode.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    uint8_t ihdr[17] = {'I', 'H', 'D', 'R'};
    for (int b = 0; b < 4; ++b) {
        ihdr[4 + b] = static_cast<uint8_t>(width >> (24 - 8 * b));
        ihdr[8 + b] = static_cast<uint8_t>(height >> (24 - 8 * b));
    }
    ihdr[12] = 8;  // bits per sample
    ihdr[13] = 6;  // RGBA
    const uint32_t crc = static_cast<uint32_t>(crc32(0, ihdr, sizeof ihdr));
    ByteWriter png;
    png.Raw("\x89PNG\r\n\x1a\n", 8).U8(0).U8(0).U8(0).U8(13).Raw(ihdr, sizeof ihdr);
    for (int b = 3; b >= 0; --b) png.U8(static_cast<uint8_t>(crc >> (8 * b)));
    return png.bytes;
}
