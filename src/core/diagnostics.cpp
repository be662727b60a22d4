/*
 * Looks up collected findings and noted places, formats messages, and reads compressed blocks
 * whose unpacked size is known beforehand. ReadExactBlock turns the outcome flags of
 * File::ReadCompressed into one error per failed block, worded through DiagnosticText.
 */
#include "core/diagnostics.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/file.h"

bool Diagnostics::HasErrors() const {
    for (const Diagnostic& d : entries)
        if (d.severity == Diagnostic::Error) return true;
    return false;
}

int64_t Diagnostics::Where(const char* part, size_t index) const {
    // The index counts down only on places whose part matches, because && skips the decrement for
    // the others.
    for (const Place& p : places)
        if (p.part == part && index-- == 0) return p.offset;
    return -1;
}

std::string DiagnosticTextV(const char* format, va_list args) {
    // Longer messages are cut to 511 characters.
    char buffer[512];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

std::string DiagnosticText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = DiagnosticTextV(format, args);
    va_end(args);
    return text;
}

bool ReadExactBlock(File& f, void* destination, size_t size, Diagnostics* sink, const char* what) {
    int produced = 0;
    // The size is tested first, so the cast to int cannot overflow.
    if (!sink) return size <= INT32_MAX && f.ReadCompressed(destination, static_cast<int>(size), &produced) &&
                      static_cast<size_t>(produced) == size;
    // Taken before the read moves on, so that errors point at the block's length field.
    const int64_t at = f.Position();
    if (size > INT32_MAX) {
        sink->Error(at, DiagnosticText("%s is too large for one block", what));
        return false;
    }
    // Not even the 4-byte length is left. The read is still made, as its failure clears Good() and
    // sets FailedAt().
    if (f.BytesLeft() < 4) {
        f.ReadCompressed(destination, static_cast<int>(size));
        sink->Error(at, "the file ends early: " + std::string(what) + " is missing");
        return false;
    }
    bool more = false, notDeflate = false;
    // Passing notDeflate keeps Good() set for a block that does not inflate, so the caller can
    // read on behind it.
    const bool read = f.ReadCompressed(destination, static_cast<int>(size), &produced, &more, &notDeflate);
    if (notDeflate) {
        sink->Error(at, DiagnosticText("the compressed block of %s does not inflate", what));
        return false;
    }
    if (!read) {
        sink->Error(at, DiagnosticText("the compressed block of %s claims more bytes than the file holds", what));
        return false;
    }
    const unsigned long long expected = size;
    if (static_cast<size_t>(produced) < size) {
        sink->Error(at, DiagnosticText("the compressed block of %s holds %d bytes instead of %llu", what, produced,
                                       expected));
        return false;
    }
    // The destination is full at this point, so the surplus is an error in the sink but the result
    // stays true.
    if (more)
        sink->Error(at, DiagnosticText("the compressed block of %s holds more than %llu bytes instead of %llu", what,
                                       expected, expected));
    return true;
}
