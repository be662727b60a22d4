#include "core/dialog_fields.h"

#include <cstring>

int32_t ReadUnsignedField(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    if (*p < '0' || *p > '9') return 0;  // a sign too: the number is unsigned
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX) return 0;  // out of range reads as no number
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

void ReadTextField(FixedString& out, const char* text) {
    char cut[kFieldTextMax + 1];
    CopyText(cut, sizeof cut, text);
    out.Set(cut);
}
