// POSIX: names are bytes, used as given.
#include "core/file_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Callers pass the mode only after ruling out a regular file, and take it from stat or fstat,
// which follow links, so the last line is left with character and block devices.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is a device, not a regular file";
}

// Restoring the default action and raising the signal again makes the process end by that same
// signal, so its parent sees an interrupt and not a normal exit. The signal is blocked while its
// handler runs, so the raised one is delivered on return.
void Interrupted(int sig) {
    RemoveNotedTemporaries();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

FILE* OpenRegularFile(const char* name, bool binary, FixedString& why) {
    (void)binary;  // POSIX reads text and binary alike
    // Non-blocking, so that opening a pipe with no writer cannot hang; the
    // mode is put back once it is known to be a plain file.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return nullptr;
    }
    struct stat st;
    // Asks about the open descriptor, not the name, so the check holds for the very file that will
    // be read even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        why = strerror(errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    // Once fdopen succeeds, fclose on the stream closes the descriptor too; until then it must be
    // closed here. The reason is taken before close, which may change errno.
    if (!f) {
        why = strerror(errno);
        close(fd);
    }
    return f;
}

FILE* CreateTemporaryFile(const char* target, bool binary, FixedString& temporary, FixedString& why) {
    (void)binary;
    struct stat old;
    const bool exists = stat(target, &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        // O_EXCL never opens what is there, a link included.
        const int fd = open(temporary.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a name already taken is worth another try; an error such as a missing folder
            // would come back each time.
            if (errno == EEXIST) continue;
            why = strerror(errno);
            return nullptr;
        }
        // Owner before mode, because changing the owner may clear the set-user-ID and set-group-ID
        // bits. The mask drops the file type and keeps the permission bits.
        if (exists) {
            // The owner only where the system allows it (a group the user is
            // in); the mode always.
            if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            (void)!fchmod(fd, old.st_mode & 07777);
        }
        FILE* f = fdopen(fd, "wb");
        if (!f) {
            why = strerror(errno);
            close(fd);
            unlink(temporary.text);
        }
        return f;
    }
    why = "cannot find a free name for the temporary file";
    return nullptr;
}

// rename swaps the name in one step, so a reader finds either the old file or the new one. It
// cannot cross file systems, which is why the temporary sits in the target's folder.
bool MoveTemporaryOver(const char* temporary, const char* target, FixedString& why) {
    if (rename(temporary, target) == 0) return true;
    why = strerror(errno);
    return false;
}

void RemoveTemporaryFile(const char* name) { unlink(name); }

FixedString FollowLinks(const char* name) {
    namespace fs = std::filesystem;
    fs::path p = name;
    // As many hops as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A name that does not exist is not a link either, so a dangling link ends here with the
        // name it points to.
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link counts from the folder holding it: "/a/b/link" pointing to "../c"
        // becomes "/a/b/../c".
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return FixedString(p.string().c_str());
}

bool IsSpecialFile(const char* name, FixedString& what) {
    struct stat st;
    if (stat(name, &st) != 0 || S_ISREG(st.st_mode)) return false;
    what = KindOf(st.st_mode);
    return true;
}

bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    // An inode number is unique only within its device, so both must match. A name that cannot be
    // examined equals nothing, not even itself.
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ListFolder(const char* folder, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* e = readdir(dir)) {
        const std::string path = std::string(folder) + "/" + e->d_name;
        struct stat st;
        // lstat looks at the entry itself, so links are skipped even when they lead to a regular
        // file; "." and ".." drop out as folders.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({e->d_name, static_cast<int64_t>(st.st_mtime)});
    }
    closedir(dir);
    return true;
}

bool MakeFolders(const char* folder, FixedString& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // What exists afterwards decides, not the error code, so a folder that was already there
    // counts as success.
    if (std::filesystem::is_directory(folder)) return true;
    why = ec ? ec.message().c_str() : "is not a folder";
    return false;
}

// A file that was already gone counts as removed.
bool RemoveFile(const char* name) { return unlink(name) == 0 || errno == ENOENT; }

int64_t FileModifiedTime(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

void InstallInterruptCleanup() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = Interrupted;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}
