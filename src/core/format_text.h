#pragma once
// printf-style formatting into one program-wide 1024-character buffer that the
// next call overwrites. Callers hand the result on before formatting again.
// Output longer than 1023 characters is cut.
#if defined(__GNUC__)
#define GLK_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define GLK_PRINTF(f, a)
#endif

const char* FormatText(const char* format, ...) GLK_PRINTF(1, 2);

// "As a number": leading white space skipped, an optional sign, then decimal
// digits up to the first other character; no digits gives 0. Values beyond
// 32 bits saturate instead of overflowing.
int ParseNumber(const char* text);
