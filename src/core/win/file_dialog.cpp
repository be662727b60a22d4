/*
 * Fills in the request for the system's file dialogs and runs one for a single name.
 */
#include "core/win/file_dialog.h"

OPENFILENAMEA FileDialogRequest(HWND owner, const char* title, const char* filter, char* name, DWORD size) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    // Only the pointer is kept, so the caller's buffer must outlive the returned structure.
    ofn.lpstrFile = name;
    ofn.nMaxFile = size;
    ofn.lpstrTitle = title;
    ofn.Flags = kOpenFileFlags;
    return ofn;
}

bool AskFileName(HWND owner, bool save, const char* title, const char* filter, FixedString& path) {
    char buffer[FixedString::kCapacity] = "";
    OPENFILENAMEA ofn = FileDialogRequest(owner, title, filter, buffer, sizeof buffer);
    if (save) {
        ofn.Flags = kSaveFileFlags;
        if (!GetSaveFileNameA(&ofn)) return false;
    } else {
        ofn.Flags = kOpenFileFlags | OFN_NOREADONLYRETURN;
        if (!GetOpenFileNameA(&ofn)) return false;
    }
    // Reached only after a choice; on cancel `path` keeps its old value.
    path = buffer;
    return true;
}
