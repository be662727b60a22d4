// Windows: every step through the ANSI functions, as the C library's fopen
// does, so the temporary is renamed and removed under the name it was
// created with, whatever the code page.
#include "core/file_platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The system's own text for an error code, without its line break.
FixedString SystemText(DWORD code) {
    char text[512] = "";
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    if (n == 0) snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(code));
    for (size_t len = strlen(text); len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r' || text[len - 1] == ' ');)
        text[--len] = 0;
    return FixedString(text);
}

// A FILE over a handle; the handle is closed when that fails.
FILE* StreamOf(HANDLE h, bool write, bool binary, FixedString& why) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (write ? _O_WRONLY : _O_RDONLY) |
                                                                       (binary ? _O_BINARY : _O_TEXT));
    if (fd < 0) {
        why = "cannot use the file";
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, write ? (binary ? "wb" : "w") : (binary ? "rb" : "r"));
    if (!f) {
        why = "cannot use the file";
        _close(fd);
    }
    return f;
}

BOOL WINAPI Interrupted(DWORD) {
    RemoveNotedTemporaries();
    return FALSE;  // and let the default handler end the process
}

// The name for the wide functions, which take names longer than MAX_PATH
// (the ANSI ones do not).
std::wstring WideName(const char* name) {
    const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
    if (wide.size() < MAX_PATH) return wide;
    // The "\\?\" form is taken literally: make the name whole first.
    const DWORD full = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (full == 0) return wide;
    std::wstring whole(full, L'\0');
    whole.resize(GetFullPathNameW(wide.c_str(), full, whole.data(), nullptr));
    const bool onDrive = whole.size() > 2 && whole[1] == L':' && whole[2] == L'\\';
    return onDrive ? L"\\\\?\\" + whole : wide;
}

}  // namespace

FILE* OpenRegularFile(const char* name, bool binary, FixedString& why) {
    const std::wstring wide = WideName(name);
    if (wide.empty()) {
        why = "the file name cannot be read";
        return nullptr;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "is a folder, not a file";
        return nullptr;
    }
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = SystemText(GetLastError());
        return nullptr;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        why = "is a device or pipe, not a regular file";
        CloseHandle(h);
        return nullptr;
    }
    return StreamOf(h, false, binary, why);
}

FILE* CreateTemporaryFile(const char* target, bool binary, FixedString& temporary, FixedString& why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        // CREATE_NEW never opens what is there. Delete sharing lets an
        // interrupt remove the file while it is being written.
        HANDLE h = CreateFileA(temporary.text, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            why = SystemText(error);
            return nullptr;
        }
        FILE* f = StreamOf(h, true, binary, why);
        if (!f) DeleteFileA(temporary.text);
        return f;
    }
    why = "cannot find a free name for the temporary file";
    return nullptr;
}

bool MoveTemporaryOver(const char* temporary, const char* target, FixedString& why) {
    // A folder that appeared meanwhile is never replaced (ReplaceFile
    // would, under some systems).
    const DWORD attributes = GetFileAttributesA(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "is a folder, not a file";
        return false;
    }
    // Replacing keeps the old file's attributes and access rights.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileA(target, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    if (MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING)) return true;
    why = SystemText(GetLastError());
    return false;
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

bool IsSpecialFile(const char* name, FixedString& what) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        what = "is a folder, not a file";
        return true;
    }
    // Device names (NUL, CON, COM1) open as character devices.
    HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool special = GetFileType(h) != FILE_TYPE_DISK;
    CloseHandle(h);
    if (special) what = "is a device or pipe, not a regular file";
    return special;
}

bool SameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    const auto info = [](const char* name, BY_HANDLE_FILE_INFORMATION& out) {
        HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, &out) != 0;
        CloseHandle(h);
        return ok;
    };
    return info(a, ia) && info(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

namespace {

// FILETIME counts 100 ns steps from 1601; ours, seconds from 1970.
int64_t UnixTime(const FILETIME& t) {
    const int64_t ticks = (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return (ticks - 116444736000000000LL) / 10000000;
}

}  // namespace

bool ListFolder(const char* folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::string pattern = folder;
    pattern += "\\*";
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        out.push_back({found.cFileName, UnixTime(found.ftLastWriteTime)});
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return true;
}

bool MakeFolders(const char* folder, FixedString& why) {
    const std::string path = folder;
    // Each folder from the top down. Only the last one's state counts: the
    // first parts of a share's name, or a drive, are not folders to make.
    DWORD error = 0;
    for (size_t at = path.find_first_of("\\/", 1);; at = path.find_first_of("\\/", at + 1)) {
        const std::string part = path.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr)) error = GetLastError();
        if (at == std::string::npos) break;
    }
    const DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    why = attributes != INVALID_FILE_ATTRIBUTES ? FixedString("is a file, not a folder") : SystemText(error);
    return false;
}

bool RemoveFile(const char* name) {
    return DeleteFileA(name) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

int64_t FileModifiedTime(const char* name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return -1;
    return UnixTime(data.ftLastWriteTime);
}

void InstallInterruptCleanup() { SetConsoleCtrlHandler(Interrupted, TRUE); }
