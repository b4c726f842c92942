#pragma once

namespace quillet {

// Lines hold Windows-1251 bytes. The screen and the keyboard speak Unicode; these translate
// one character each way.

// The Unicode character for `byte`, or 0 for the one byte (0x98) that has none. Bytes below
// 128 are ASCII.
char32_t UnicodeFrom1251(unsigned char byte);

// The Windows-1251 byte for `character` into `byte`; false when the code page has none.
bool Cp1251FromUnicode(char32_t character, unsigned char& byte);

}  // namespace quillet
