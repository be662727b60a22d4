#pragma once
// How the dialogs read their edit fields, kept free of any window so that it
// can be tested natively.
#include <cstdint>

#include "core/fixed_string.h"

// Edit fields are read with at most this many characters.
constexpr int kFieldTextMax = 254;
// The map dialogs read their texts whole, so that pressing OK never cuts a
// long name or script the user did not touch; their edits are limited to it.
constexpr int kFullFieldTextMax = FixedString::kMaxLength;

// The number in a field, read as an unsigned 32-bit decimal number and taken
// as a signed 32-bit value: leading white space is skipped, then decimal
// digits up to the first other character ("4294967291" gives -5). Text that
// does not start with a digit (a sign included: "-5" and "+5" are no
// numbers), and a number beyond 32 bits, read as 0.
int32_t ReadUnsignedField(const char* text);

// The text of a field as the dialogs keep it: at most kFieldTextMax
// characters; a null text gives "".
void ReadTextField(FixedString& out, const char* text);
