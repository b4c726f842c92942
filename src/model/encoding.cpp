/*
 * Turns a line's bytes into characters and characters into cells, for UTF-8 and Windows-1251, and
 * converts text between the two. DecodeUtf8 is the one place where a multi-byte sequence is
 * judged: validation, CharacterAt and PreviousCharacter all rest on the length it returns. The
 * functions that measure cells walk from the start of the text through CharacterAt, because a
 * tab's width depends on the cells before it; short cuts answer without a walk where bytes and
 * cells coincide. A broken UTF-8 byte counts as one character, so a walk always moves on by at
 * least one byte.
 */
#include "model/encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace quillet {

Encoding textEncoding = Encoding::Utf8;

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Both ends of a range belong to it. CellWidth searches this table by halving, so the ranges must
// stay in ascending order and must not overlap.
constexpr CodeRange wideCharacters[] = {
#include "model/wide_characters.inc"
};

// Bytes 0x80 to 0xFF of Windows-1251; 0 where the code page has no character.
constexpr std::array<char16_t, 128> upperHalf1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts `bytes` (`available` of them), with its
// character in `code`; 0 when it is not valid. The ranges of the second byte rule out
// overlong forms, surrogates and values above U+10FFFF.
int DecodeUtf8(const unsigned char* bytes, std::size_t available, char32_t& code)
{
    // The first byte is read unchecked, so `available` must be at least 1. `code` may hold a
    // half-built value when 0 is returned; callers look at the length first.
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    int length = 0;
    // The second byte's range is narrowed for four leads: E0 9F BF would spell U+07FF, which fits
    // in two bytes, and ED A0 80 would spell the surrogate U+D800.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < static_cast<std::size_t>(length) || bytes[1] < low || bytes[1] > high)
        return 0;
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
    code = code << 6 | (bytes[1] & 0x3F);
    for (int i = 2; i < length; ++i) {
        if (!IsContinuation(bytes[i]))
            return 0;
        code = code << 6 | (bytes[i] & 0x3F);
    }
    return length;
}

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Encodes without testing the code, so the caller must keep out surrogates and values above
// U+10FFFF. U+0416 gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
void AppendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

const char* EncodingName(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? "UTF-8" : "Windows-1251";
}

bool IsAscii(std::string_view text)
{
    // Eight bytes at a time: a file of a quarter of a million lines is looked at whole.
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        // memcpy reads the word whatever its alignment; the mask tests the top bit of each byte,
        // so byte order does not matter.
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080u) != 0)
            return false;
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
    }
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    const unsigned char* data = Bytes(bytes);
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    while (at < size) {
        if (data[at] < 0x80) {
            // Runs of ASCII, the most of any source file, a word at a time.
            while (at + 8 <= size) {
                std::uint64_t word = 0;
                std::memcpy(&word, data + at, 8);
                if ((word & 0x8080808080808080u) != 0)
                    break;
                at += 8;
            }
            // Finishes the ASCII bytes ahead of a non-ASCII one in the word that stopped the loop,
            // or a tail shorter than a word.
            while (at < size && data[at] < 0x80)
                ++at;
            continue;
        }
        char32_t code = 0;
        const int length = DecodeUtf8(data + at, size - at, code);
        if (length == 0)
            return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

Encoding EncodingOfBytes(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1251;
}

Character CharacterAt(Encoding encoding, std::string_view text, std::size_t at)
{
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return {byte, 1};
    if (encoding == Encoding::Windows1251)
        return {UnicodeFrom1251(byte), 1};
    char32_t code = 0;
    const int length = DecodeUtf8(Bytes(text) + at, text.size() - at, code);
    if (length == 0)
        return {ReplacementCharacter, 1};
    return {code, length};
}

bool IsCharacterBoundary(Encoding encoding, std::string_view text, std::size_t at)
{
    if (encoding == Encoding::Windows1251 || at >= text.size() ||
        !IsContinuation(static_cast<unsigned char>(text[at])))
        return true;
    // A continuation byte is inside the character whose lead byte lies up to three bytes
    // back, unless that sequence is broken; then it is a character of its own.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const std::size_t start = at - back;
        // In E2 82 AC, byte 2 finds the lead two back with a length of 3, so it is inside. In 41
        // 82, byte 1 finds a length of 1 that ends before it, so it is a character of its own.
        if (!IsContinuation(static_cast<unsigned char>(text[start])))
            return static_cast<std::size_t>(CharacterAt(encoding, text, start).bytes) <= back;
    }
    return true;
}

std::size_t PreviousCharacter(Encoding encoding, std::string_view text, std::size_t at)
{
    if (encoding == Encoding::Windows1251 || static_cast<unsigned char>(text[at - 1]) < 0x80)
        return at - 1;
    // The lead byte is at most three continuation bytes back; the sequence it starts must end
    // exactly here, or the last byte is a character of its own.
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    // Decoding sees the text beyond `at` too, so a sequence that runs past `at` has the wrong
    // length and is refused. For 61 E2 82 AC and `at` 4, `start` has gone back to 1, where a
    // length of 3 ends at 4. For a cut E2 82 and `at` 2, nothing decodes and the result is 1.
    while (start < at - 1) {
        char32_t code = 0;
        const int length = DecodeUtf8(Bytes(text) + start, text.size() - start, code);
        if (length != 0 && start + static_cast<std::size_t>(length) == at)
            return start;
        ++start;
    }
    return at - 1;
}

int CellWidth(char32_t code)
{
    if (code < wideCharacters[0].first)
        return 1;
    // upper_bound finds the first range that starts after `code`, so only the range before it can
    // hold `code`.
    const auto* found = std::upper_bound(
        std::begin(wideCharacters), std::end(wideCharacters), code,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    if (found == std::begin(wideCharacters))
        return 1;
    return code <= std::prev(found)->last ? 2 : 1;
}

namespace {

// Whether each byte of `text` takes one cell: no tab, and one byte a character.
bool BytesAreCells(Encoding encoding, std::string_view text)
{
    return text.find('\t') == std::string_view::npos &&
           (encoding == Encoding::Windows1251 || IsAscii(text));
}

}  // namespace

int Cells(Encoding encoding, std::string_view text)
{
    if (BytesAreCells(encoding, text))
        return static_cast<int>(text.size());
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Character character = CharacterAt(encoding, text, at);
        // A tab needs the cells counted so far: in "ab\tc" it begins in cell 2 and takes 6, so the
        // text takes 9.
        cells += CellWidthAt(character.code, cells);
        at += static_cast<std::size_t>(character.bytes);
    }
    return cells;
}

std::size_t ByteOfCell(Encoding encoding, std::string_view text, int cell)
{
    if (cell <= 0)
        return 0;
    if (encoding == Encoding::Windows1251 && text.find('\t') == std::string_view::npos)
        return static_cast<std::size_t>(cell);
    int reached = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (reached == cell)
            return at;
        const Character character = CharacterAt(encoding, text, at);
        reached += CellWidthAt(character.code, reached);
        if (reached > cell)
            return at;  // inside a wide character or a tab
        at += static_cast<std::size_t>(character.bytes);
    }
    // The walk ended with `reached` at most `cell`; the missing cells count as one byte each. "ab"
    // with cell 5 gives 2 + 3 = 5, so the result can lie past the text, and a caller must test it
    // before indexing.
    return text.size() + static_cast<std::size_t>(cell - reached);
}

int CellOfByte(Encoding encoding, std::string_view text, std::size_t at)
{
    // Only a tab before `at` can shift the cell, so later ones do not rule out the short cut.
    if (encoding == Encoding::Windows1251 &&
        text.substr(0, std::min(at, text.size())).find('\t') == std::string_view::npos)
        return static_cast<int>(at);
    int cells = 0;
    std::size_t passed = 0;
    while (passed < at && passed < text.size()) {
        const Character character = CharacterAt(encoding, text, passed);
        cells += CellWidthAt(character.code, cells);
        passed += static_cast<std::size_t>(character.bytes);
    }
    // `passed` can overshoot an `at` inside a character, which then counts whole; the test keeps
    // the unsigned difference from wrapping. Past the end each byte adds a cell, the reverse of
    // ByteOfCell.
    if (at > passed)
        cells += static_cast<int>(at - passed);
    return cells;
}

int CharacterStartCell(Encoding encoding, std::string_view text, int cell)
{
    if (cell <= 0 ||
        (encoding == Encoding::Windows1251 && text.find('\t') == std::string_view::npos))
        return cell;
    // Going to the byte and back drops the offset within a character: cell 5 of a leading tab
    // gives byte 0 and so cell 0. A cell past the end comes back unchanged.
    return CellOfByte(encoding, text, ByteOfCell(encoding, text, cell));
}

char32_t UnicodeFrom1251(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    return upperHalf1251[byte - 0x80];
}

bool Cp1251FromUnicode(char32_t code, unsigned char& byte)
{
    if (code < 0x80) {
        byte = static_cast<unsigned char>(code);
        return true;
    }
    for (std::size_t i = 0; i < upperHalf1251.size(); ++i) {
        if (upperHalf1251[i] != 0 && upperHalf1251[i] == code) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

bool AppendCharacter(Encoding encoding, char32_t code, std::string& out)
{
    if (encoding == Encoding::Windows1251) {
        unsigned char byte = 0;
        if (!Cp1251FromUnicode(code, byte))
            return false;
        out += static_cast<char>(byte);
        return true;
    }
    // AppendUtf8 would encode these without complaint, so they are refused before `out` is
    // touched.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    AppendUtf8(code, out);
    return true;
}

std::string Utf8FromText(Encoding encoding, std::string_view text)
{
    if (IsAscii(text) || (encoding == Encoding::Utf8 && IsValidUtf8(text)))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t at = 0; at < text.size();) {
        const Character character = CharacterAt(encoding, text, at);
        // UnicodeFrom1251 gives 0 for a byte without a character, but a real zero byte is 0 too;
        // looking at the byte itself keeps the real one and replaces the other.
        AppendUtf8(character.code == 0 && text[at] != '\0' ? ReplacementCharacter
                                                           : character.code,
                   out);
        at += static_cast<std::size_t>(character.bytes);
    }
    return out;
}

bool TextFromUtf8(Encoding encoding, std::string_view utf8, std::string& converted)
{
    if (!IsValidUtf8(utf8))
        return false;
    if (encoding == Encoding::Utf8 || IsAscii(utf8)) {
        converted = std::string(utf8);
        return true;
    }
    // Collected apart, so that `converted` keeps its old content when a character late in the text
    // has no byte in `encoding`.
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = CharacterAt(Encoding::Utf8, utf8, at);
        if (!AppendCharacter(encoding, character.code, result))
            return false;
        at += static_cast<std::size_t>(character.bytes);
    }
    converted = std::move(result);
    return true;
}

}  // namespace quillet
