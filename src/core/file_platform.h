#pragma once
// Where File meets the platform's file names. A save writes a temporary file
// beside its target, moves it over the target and, when anything failed,
// removes it. The three steps go through one API so that they all read a
// name the same way: on Windows the ANSI functions throughout (the C
// library's narrow fopen is one of them), so a name that opened can also be
// renamed and removed whatever the code page; on POSIX the bytes as given.
#include <cstdio>

#include "core/fixed_string.h"

// Creates (or truncates) the temporary file `name` for writing.
FILE* CreateTemporaryFile(const char* name, bool binary);
// Moves `temporary` over `target`, replacing it. False when it could not.
bool MoveTemporaryOver(const char* temporary, const char* target);
// Removes the temporary file `name`; nothing happens when it is not there.
void RemoveTemporaryFile(const char* name);

// The file a save to `name` must replace: when `name` is a symbolic link,
// the file it points to (through chains of links, also when that file does
// not exist yet), so that the link stays a link. Any other name comes back
// as given.
FixedString FollowLinks(const char* name);
