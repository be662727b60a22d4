// POSIX: names are bytes, used as given.
#include "core/file_platform.h"

#include <filesystem>
#include <system_error>

FILE* CreateTemporaryFile(const char* name, bool binary) { return fopen(name, binary ? "wb" : "w"); }

bool MoveTemporaryOver(const char* temporary, const char* target) { return rename(temporary, target) == 0; }

void RemoveTemporaryFile(const char* name) { remove(name); }

FixedString FollowLinks(const char* name) {
    namespace fs = std::filesystem;
    fs::path p = name;
    // As many hops as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return FixedString(p.string().c_str());
}
