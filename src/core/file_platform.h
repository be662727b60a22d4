#pragma once
// Where File meets the platform's file names. A save writes a temporary file
// beside its target, moves it over the target and, when anything failed,
// removes it. The steps go through one API so that they all read a name the
// same way: on Windows the ANSI functions throughout, so a name that opened
// can also be renamed and removed whatever the code page; on POSIX the bytes
// as given.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fixed_string.h"

// Opens an existing regular file for reading. Null, with the reason in
// `why`, when it cannot be opened or is not a regular file (a folder, a
// device or a pipe, which would block or never end).
FILE* OpenRegularFile(const char* name, bool binary, FixedString& why);

// Creates a new file beside `target` under an unpredictable name
// (TemporaryName), exclusively: never through a link and never over a name
// that exists, so nothing planted beside the target can divert the bytes.
// When the target exists the new file takes its permissions. Null, with the
// reason in `why`, when it cannot be created.
FILE* CreateTemporaryFile(const char* target, bool binary, FixedString& temporary, FixedString& why);
// Moves `temporary` over `target`, replacing it. False, with the reason in
// `why`, when it could not.
bool MoveTemporaryOver(const char* temporary, const char* target, FixedString& why);
// Removes the temporary file `name`; nothing happens when it is not there.
// Safe to call from a signal handler.
void RemoveTemporaryFile(const char* name);

// The file a save to `name` must replace: when `name` is a symbolic link,
// the file it points to (through chains of links, also when that file does
// not exist yet), so that the link stays a link. Any other name comes back
// as given.
FixedString FollowLinks(const char* name);
// True when `name` exists and is not a regular file; `what` then says what
// it is ("is a folder", ...).
bool IsSpecialFile(const char* name, FixedString& what);
// Whether `a` and `b` name the same existing file (by identity, not by
// spelling: links, "./", case on Windows).
bool SameFile(const char* a, const char* b);

// A regular file directly inside a folder, with when it was last written
// (seconds since 1970, UTC).
struct FolderEntry {
    std::string name;
    int64_t modified = 0;
};
// The regular files directly inside `folder` (no sub-folders, no links'
// targets followed into other folders). False when the folder cannot be read.
bool ListFolder(const char* folder, std::vector<FolderEntry>& out);
// Makes `folder` and every missing folder above it. False, with the reason
// in `why`, when it is not a folder afterwards.
bool MakeFolders(const char* folder, FixedString& why);
// Removes the file `name`. False when it is still there.
bool RemoveFile(const char* name);
// When the file `name` was last written (seconds since 1970, UTC), or -1
// when it cannot be found.
int64_t FileModifiedTime(const char* name);

// Installs handlers that remove the temporary files of unfinished saves
// when the process is interrupted (Ctrl+C, a terminal closing, a kill).
void InstallInterruptCleanup();

// Shared by both platforms (file.cpp). A temporary name for `target`:
// `target` + ".gltmp-" + random letters, or, when the file part would grow
// too long, ".gltmp-" + random letters in the same folder.
FixedString TemporaryName(const char* target);
// The names of temporaries being written, removed on an interrupt.
void NoteTemporary(const char* name);
void ForgetTemporary(const char* name);
// Removes every noted temporary; safe to call from a signal handler.
void RemoveNotedTemporaries();
