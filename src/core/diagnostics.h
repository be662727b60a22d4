#pragma once
// Diagnostics: where a loader given one tells every problem it meets, each
// with the byte offset it lies at, and goes on past it where the format
// still says where the next part starts. A loader given none stops at the
// first problem as it always did; `gridlark-cli check` gives one, so that
// what it lists is exactly what the loaders refuse or lose.
//
// A loader that refuses a file always reports at least one error; an error
// may also name data a loader takes but drops (bytes after the end, a block
// holding more than its grid). Warnings are questionable but harmless.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

struct Diagnostic {
    enum Severity { Warning, Error };
    int64_t offset = -1;  // -1: no single place in the file
    Severity severity = Error;
    std::string message;
    // Findings of one kind share a group: the plural text a list of them
    // is summed up with ("zone records are not used in the zone grid") and
    // each one's number (the zone record's). Empty for a finding of its own.
    std::string group;
    int64_t number = -1;
};

struct Diagnostics {
    std::vector<Diagnostic> entries;
    // Where parts of the file lie ("entity", "tile grid", "zone grid"), in
    // the order read, for checks made on the loaded document.
    struct Place {
        std::string part;
        int64_t offset;
    };
    std::vector<Place> places;

    void Error(int64_t offset, std::string message) {
        entries.push_back({offset, Diagnostic::Error, std::move(message), {}, -1});
    }
    void Warning(int64_t offset, std::string message) {
        entries.push_back({offset, Diagnostic::Warning, std::move(message), {}, -1});
    }
    void Add(Diagnostic d) { entries.push_back(std::move(d)); }
    bool HasErrors() const;
    void Mark(const char* part, int64_t offset) { places.push_back({part, offset}); }
    // The offset of the index-th place of that part, or -1.
    int64_t Where(const char* part, size_t index) const;
};

// printf into a std::string, for diagnostic messages.
std::string DiagnosticText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string DiagnosticTextV(const char* format, va_list args);

class File;

// Reads one compressed block that must yield exactly `size` bytes into
// `destination` (`what` names it: "the zone grid"). Without a sink this is
// File::ReadCompressed giving all `size` bytes. With one, each way the block
// fails is reported at its offset; a block that does not inflate or yields
// too few bytes leaves the file readable past it (Good() set), and one
// holding bytes beyond `size` is reported though it is taken, since they
// are lost. True when `destination` holds the block's `size` bytes.
bool ReadExactBlock(File& f, void* destination, size_t size, Diagnostics* sink, const char* what);
