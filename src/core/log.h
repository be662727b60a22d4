#pragma once
// The editor's plain text log: one line per event, appended, flushed and
// closed at once, so the file is complete even after an abrupt end.
#include "core/format_text.h"

struct LogState {
    bool logEnabled = true;
    char logFileName[256] = "";
    bool logOpened = false;
};
extern LogState logState;

// Starts the log: remembers the name, deletes the old log and "callback.log".
// A second call writes "Wtf?!?!" and keeps the first log.
void OpenLog(const char* fileName);
// Appends one printf-style line, cut at 1023 characters.
void Log(const char* format, ...) GLK_PRINTF(1, 2);
void LogOK();
