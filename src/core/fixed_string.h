#pragma once
// The 1024-character text buffer every document and dialog text field uses.
// Held by value; storing a text keeps at most 1023 characters and always
// terminates, so a FixedString can be handed to any C API as is.
#include <cstddef>

class FixedString {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMaxLength = kCapacity - 1;

    char text[kCapacity];

    FixedString() { text[0] = 0; }
    FixedString(const char* s) { Set(s); }
    FixedString(const FixedString& other) { Set(other.text); }
    FixedString& operator=(const FixedString& other) { if (this != &other) Set(other.text); return *this; }
    FixedString& operator=(const char* s) { Set(s); return *this; }

    // Stores at most 1023 characters; a null text stores "<NULL>".
    void Set(const char* s);
    void Clear() { text[0] = 0; }
    int Length() const;
    // The character at i, or 0 outside the text.
    char At(int i) const;

    FixedString Left(int count) const;
    FixedString Right(int count) const;
    FixedString Mid(int start, int count) const;

    // Appending and inserting cut the result at 1023 characters.
    void Append(char c);
    void Append(const char* s);
    void Insert(int position, const char* s);
    FixedString operator+(const char* s) const { FixedString r(*this); r.Append(s); return r; }
    FixedString& operator+=(const char* s) { Append(s); return *this; }
    FixedString& operator+=(char c) { Append(c); return *this; }

    FixedString Upper() const;
    FixedString Lower() const;

    bool operator==(const char* s) const;
    bool operator==(const FixedString& o) const { return *this == o.text; }
    bool operator!=(const char* s) const { return !(*this == s); }

    const char* c_str() const { return text; }
    operator const char*() const { return text; }
};

// Copies at most size - 1 characters of src into dst and terminates it; a
// null src gives "". The one bounded copy used for C arrays in the core.
void CopyText(char* dst, size_t size, const char* src);
