#pragma once

#include <string>

namespace quillet {

// Lines hold Windows-1251 bytes. The screen and the keyboard speak Unicode; these translate
// one character each way.

// The Unicode character for `byte`, or 0 for the one byte (0x98) that has none. Bytes below
// 128 are ASCII.
char32_t UnicodeFrom1251(unsigned char byte);

// The Windows-1251 byte for `character` into `byte`; false when the code page has none.
bool Cp1251FromUnicode(char32_t character, unsigned char& byte);

// Text that the outside world spells in UTF-8 (file paths, messages written in the source) as
// Windows-1251: a character with no byte becomes '?', and a byte that is not part of valid
// UTF-8 is kept as it is, since such a name most likely was Windows-1251 already.
std::string Cp1251FromUtf8(const std::string& text);

// Windows-1251 text as UTF-8, for other programs; the one byte without a character (0x98)
// becomes U+FFFD.
std::string Utf8FromCp1251(const std::string& text);

// UTF-8 text as Windows-1251 into `converted`; false, with nothing converted, when the text
// holds a character that the code page has no byte for, or is not valid UTF-8.
bool Cp1251FromUtf8Exactly(const std::string& text, std::string& converted);

}  // namespace quillet
