#pragma once
// The two run-length codes of the engine's older formats (legacy maps, old
// tilesets and sprite files).
//
// Byte code: a byte other than 0xFF is one literal byte; 0xFF, n, v is n
// copies of v. Word code (16-bit little-endian words): a word whose high byte
// is not 0xFF is one literal word; a word 0xFFnn followed by a word v is nn
// copies of v.
//
// The encoders' choices are part of the formats: the byte encoder writes runs
// of at most 254 bytes and keeps runs of one to three bytes as literals
// (0xFF always as a run); the word encoder writes every run of two or more
// words as a run, at most 255 long (a word with high byte 0xFF always as a
// run).
//
// The decoders take the length of the coded data and never read past it nor
// write past `count` elements (a run that would pass the end is cut). They
// return false when the data ran out before `count` elements were produced;
// the elements not produced are left as they were.
#include <cstddef>
#include <cstdint>

struct Diagnostics;

// Where coded data lies, for a decoder that reports (see Diagnostics): the
// file offset of its first byte and what it codes ("the zone grid").
struct RleSite {
    Diagnostics* sink;
    int64_t offset;
    const char* what;
};
// Reports that the coded data at `site` ran out: after `produced` of its
// `count` elements, or (produced < 0) before decoding, when its length
// alone cannot give them.
void RleRunsOut(const RleSite& site, int64_t produced, int64_t count);

// Room an encoder may need for `count` elements: a lone 0xFF costs three
// bytes, a lone 0xFFxx word two words.
constexpr size_t RleEncode8MaxBytes(size_t count) { return 2 * count + 1; }
constexpr size_t RleEncode16MaxWords(size_t count) { return 2 * count; }

// Given a site, data that runs out is reported there.
bool RleDecode8(uint8_t* destination, int count, const uint8_t* source, size_t sourceBytes,
                const RleSite* site = nullptr);

// Encodes `count` bytes; `destination` needs RleEncode8MaxBytes(count) bytes.
// byteCount receives the number of bytes written. Returns the position after
// the last byte written.
uint8_t* RleEncode8(uint8_t* destination, int count, int& byteCount, const uint8_t* source);

// Words are in host order, i.e. the raw little-endian words of the files.
bool RleDecode16(uint16_t* destination, int count, const uint16_t* source, size_t sourceWords,
                 const RleSite* site = nullptr);

// As RleDecode16, with each produced word stored zero-extended to 32 bits.
bool RleDecode16To32(uint32_t* destination, int count, const uint16_t* source, size_t sourceWords,
                     const RleSite* site = nullptr);

// Encodes `count` words; `destination` needs RleEncode16MaxWords(count)
// words. byteCount receives the number of BYTES written (2 per word).
// Returns count.
int RleEncode16(uint16_t* destination, int count, int& byteCount, const uint16_t* source);
