/*
 * Formats each event into a fixed buffer and appends it to the file whose name OpenLog stored in
 * the shared logState; until then that name is empty and Log writes nothing.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdio>

#include "core/fixed_string.h"

LogState logState;

void OpenLog(const char* fileName) {
    if (logState.logOpened) {
        Log("Wtf?!?!");
        return;
    }
    CopyText(logState.logFileName, sizeof logState.logFileName, fileName);
    logState.logOpened = true;
    logState.logEnabled = true;
    remove(logState.logFileName);
    remove("callback.log");
}

void Log(const char* format, ...) {
    if (!logState.logEnabled || !logState.logFileName[0]) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // A null format gives an empty text.
    int n = format ? vsnprintf(text, sizeof text, format, args) : 0;
    va_end(args);
    // vsnprintf does not run for a null format, so the buffer must be ended here.
    if (n < 0 || !format) text[0] = 0;
    FILE* f = fopen(logState.logFileName, "a");
    if (!f) return;
    fprintf(f, "%s\n", text);
    fflush(f);
    fclose(f);
}

void LogOK() { Log("OK."); }
