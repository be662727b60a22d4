/*
 * Turns values into text through a shared static buffer, and text into an int without failing on
 * bad input.
 */
#include "core/format_text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

const char* FormatText(const char* format, ...) {
    static char buffer[1024];
    va_list args;
    va_start(args, format);
    // A null format gives an empty text.
    int n = format ? vsnprintf(buffer, sizeof buffer, format, args) : 0;
    va_end(args);
    if (n < 0 || !format) buffer[0] = 0;
    return buffer;
}

int ParseNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits past the limit are skipped, not added, so value stays far below overflow. It can
        // still reach 2147483648, which lets "-2147483648" come out exact.
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
