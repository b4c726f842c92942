#pragma once

// How a line's bytes are characters, and how characters take the cells of the view. The
// drawing, the keys and the status bar ask here; nothing else decodes bytes.
//
// A line holds bytes. In a UTF-8 document a character is one to four of them; in a
// Windows-1251 document every byte is a character. Columns of the view are cells: a
// character takes one cell, or two when it is East Asian wide or full-width. Combining marks
// and control characters take a cell of their own, so that the cursor can stand on them and
// Delete can take them away one by one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

enum class Encoding : std::uint8_t {
    Utf8,         // one to four bytes a character; also every file of ASCII only
    Windows1251,  // one byte a character: the code page of the files that are not UTF-8
};

// "UTF-8" or "Windows-1251", as the status bar shows it.
const char* EncodingName(Encoding encoding);

// The encoding of the document that is being read or edited: tab stops are counted in its
// cells, and the re-analysis keeps the cursor on its characters. The loader sets it for the
// file it reads and the window for its document. A global because the tab stops of every
// line that is normalised depend on it, and there is one document at a time.
extern Encoding textEncoding;

// The mark that may open a UTF-8 file. It is not part of the text: a document keeps whether
// its file had one.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether `bytes` is valid UTF-8: no stray continuation bytes, no cut sequences, no overlong
// forms, no surrogates and nothing above U+10FFFF. ASCII is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The encoding of a file's bytes (after a byte-order mark, if any): UTF-8 when they are valid
// UTF-8, else Windows-1251.
Encoding EncodingOfBytes(std::string_view bytes);

// Whether every byte is below 128: then bytes, characters and cells are the same.
bool IsAscii(std::string_view text);

// The character that a byte sequence holds, and how many bytes it takes.
struct Character {
    char32_t code;
    int bytes;
};

// What stands for a byte that is no character: U+FFFD. A Windows-1251 byte with no character
// (0x98) is the code 0 instead, which shows as a box like the control characters.
constexpr char32_t ReplacementCharacter = 0xFFFD;

// The character that starts at byte `at` of `text` (at < text.size()). In UTF-8 a byte that
// does not start a valid sequence is a character of one byte, ReplacementCharacter.
Character CharacterAt(Encoding encoding, std::string_view text, std::size_t at);

// Whether a character starts at byte `at` of `text`, or the text ends there: in UTF-8, any
// byte but one that continues a character (a stray continuation byte is a character).
bool IsCharacterBoundary(Encoding encoding, std::string_view text, std::size_t at);

// Where the character that ends at byte `at` starts (0 < at <= text.size()).
std::size_t PreviousCharacter(Encoding encoding, std::string_view text, std::size_t at);

// The cells that a character takes: 2 for East Asian wide and full-width characters, else 1.
int CellWidth(char32_t code);

// The cells that the character `code` takes when it begins in cell `cell` of its line's text
// (counted from 0): a tab, which stays a tab only inside a literal, reaches to the next tab
// stop, every 8 cells; anything else takes CellWidth(code).
inline int CellWidthAt(char32_t code, int cell)
{
    return code == U'\t' ? 8 - cell % 8 : CellWidth(code);
}

// The cells that `text` takes.
int Cells(Encoding encoding, std::string_view text);

// Cells and bytes of a text's places (the text is a whole line's, or its start: tab stops
// count from its first cell). A cell beyond the end of the text stands for a blank that
// typing there would add, so beyond the end one cell is one byte both ways.
//
// The byte where the character in cell `cell` starts: a cell inside a wide character gives
// that character's start; a cell of 0 or less gives 0.
std::size_t ByteOfCell(Encoding encoding, std::string_view text, int cell);
// The cell where the character that starts at byte `at` stands (at a character's start).
int CellOfByte(Encoding encoding, std::string_view text, std::size_t at);
// `cell`, moved left to the start of the character that covers it.
int CharacterStartCell(Encoding encoding, std::string_view text, int cell);

// The Windows-1251 table, byte to character and back.
// The character of `byte`, or 0 for the one byte (0x98) that has none. Bytes below 128 are
// ASCII.
char32_t UnicodeFrom1251(unsigned char byte);
// The byte for `code` into `byte`; false when the code page has none.
bool Cp1251FromUnicode(char32_t code, unsigned char& byte);

// Appends the bytes of `code` in `encoding` to `out`; false, and nothing appended, when the
// encoding has no bytes for it (Windows-1251 holds 255 characters; surrogates and values
// beyond Unicode are no characters).
bool AppendCharacter(Encoding encoding, char32_t code, std::string& out);

// `text` as UTF-8, for showing it where the program's own texts go (the status bar) and for
// other programs (the clipboard). What is no character becomes U+FFFD.
std::string Utf8FromText(Encoding encoding, std::string_view text);

// UTF-8 text from outside (the clipboard) in `encoding`, into `converted`; false, with nothing
// converted, when it is no valid UTF-8 or holds a character that the encoding cannot hold.
bool TextFromUtf8(Encoding encoding, std::string_view utf8, std::string& converted);

}  // namespace quillet
