/*
 * Looks up in-memory files by exact name and checks the size limit before copying, so a missing or
 * oversized file leaves the caller's bytes untouched and only sets the reason.
 */
#include "tmx/tmx_files.h"

std::string TmxFileTooLarge(int64_t size, int64_t limit) {
    return "is " + std::to_string(size) + " bytes; a TMX or TSX file is read up to " + std::to_string(limit);
}

bool TmxMemoryFiles::Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) {
    const auto found = files.find(name);
    if (found == files.end()) return why = "cannot open the file: No such file or directory", false;
    const int64_t size = static_cast<int64_t>(found->second.size());
    if (size > limit) return why = TmxFileTooLarge(size, limit), false;
    bytes = found->second;
    return true;
}
