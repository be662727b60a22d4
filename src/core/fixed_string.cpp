/*
 * Implements a bounded text buffer in which each operation clamps its arguments and cuts what does
 * not fit, without reporting it. Storing and appending text go through CopyText, which sets the
 * limit and the terminator; the slicing calls meet in Mid. Lengths are counted afresh from the
 * terminator, so the text must stay terminated.
 */
#include "core/fixed_string.h"

#include <cstring>

void CopyText(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    // memmove, since src may lie inside dst, as when a text is set to its own tail.
    memmove(dst, src, n);
    dst[n] = 0;
}

void FixedString::Set(const char* s) {
    CopyText(text, kCapacity, s ? s : "<NULL>");
}

int FixedString::Length() const { return static_cast<int>(strlen(text)); }

char FixedString::At(int i) const {
    if (i < 0 || i >= Length()) return 0;
    return text[i];
}

FixedString FixedString::Left(int count) const {
    return Mid(0, count);
}

FixedString FixedString::Right(int count) const {
    int len = Length();
    if (count > len) count = len;
    if (count < 0) count = 0;
    return Mid(len - count, count);
}

FixedString FixedString::Mid(int start, int count) const {
    FixedString r;
    int len = Length();
    if (start < 0) start = 0;
    if (start > len) start = len;
    if (count < 0) count = 0;
    // Needs start clamped first: "hello" from 3 for 10 gives count 2, "lo".
    if (count > len - start) count = len - start;
    memcpy(r.text, text + start, static_cast<size_t>(count));
    r.text[count] = 0;
    return r;
}

void FixedString::Append(char c) {
    int len = Length();
    if (len >= kMaxLength || c == 0) return;
    text[len] = c;
    text[len + 1] = 0;
}

void FixedString::Append(const char* s) {
    if (!s) return;
    int len = Length();
    CopyText(text + len, static_cast<size_t>(kCapacity - len), s);
}

void FixedString::Insert(int position, const char* s) {
    if (!s) return;
    int len = Length();
    if (position < 0) position = 0;
    if (position > len) position = len;
    // Built in a copy, so s may point into this text; on overflow the old tail is cut first.
    FixedString result = Left(position);
    result.Append(s);
    result.Append(text + position);
    *this = result;
}

FixedString FixedString::Upper() const {
    FixedString r(*this);
    for (char* p = r.text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return r;
}

FixedString FixedString::Lower() const {
    FixedString r(*this);
    for (char* p = r.text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return r;
}

bool FixedString::operator==(const char* s) const {
    return s && strcmp(text, s) == 0;
}
