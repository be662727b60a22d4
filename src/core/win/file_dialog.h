#pragma once
// The system's Open and Save dialogs, set up the way every file question of
// the editor asks them.
#include <windows.h>
#include <commdlg.h>

#include "core/fixed_string.h"

// The flags of an Open dialog (an existing file) and of a Save dialog (it
// asks before replacing a file).
constexpr DWORD kOpenFileFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFileFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

// A dialog owned by `owner`, titled `title`, listing `filter` (pairs of
// texts ending in an empty one) with its first entry chosen, the name going
// into `name` (`size` bytes, which must hold a text, "" at first). Flags are
// kOpenFileFlags; callers change what they need before passing it to
// GetOpenFileNameA or GetSaveFileNameA.
OPENFILENAMEA FileDialogRequest(HWND owner, const char* title, const char* filter, char* name, DWORD size);

// Asks for a file to open (`save` false: kOpenFileFlags, and not a read-only
// one) or to save as (kSaveFileFlags). False when the user cancelled;
// otherwise `path` holds the name.
bool AskFileName(HWND owner, bool save, const char* title, const char* filter, FixedString& path);
