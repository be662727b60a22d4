// Windows: every step through the ANSI functions, as the C library's fopen
// does, so the temporary is renamed and removed under the name it was
// created with, whatever the code page.
#include "core/file_platform.h"

#include <windows.h>

#include <cstring>

FILE* CreateTemporaryFile(const char* name, bool binary) { return fopen(name, binary ? "wb" : "w"); }

bool MoveTemporaryOver(const char* temporary, const char* target) {
    return MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemoveTemporaryFile(const char* name) { DeleteFileA(name); }

FixedString FollowLinks(const char* name) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FixedString(name);
    // Opening follows the link; the handle then names the final file.
    HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FixedString(name);
    char path[FixedString::kCapacity] = "";
    const DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= sizeof path) return FixedString(name);
    // "\\?\C:\..." and "\\?\UNC\server\...": the plain forms.
    if (strncmp(path, "\\\\?\\UNC\\", 8) == 0) return FixedString("\\\\") + (path + 8);
    if (strncmp(path, "\\\\?\\", 4) == 0) return FixedString(path + 4);
    return FixedString(path);
}
