/*
 * Converts text between Windows-1251 and UTF-8, going through single Unicode characters. One table
 * of the upper 128 bytes serves both directions: it is indexed to read a byte and searched to find
 * one. The conversions from UTF-8 decode one sequence at a time and then look for its byte, and
 * they differ in what they do on failure: one substitutes or keeps bytes, the other gives up. The
 * way back looks up each byte and encodes the result. Nothing here keeps state between calls.
 */
#include "platform/cp1251.h"

#include <array>

namespace quillet {

namespace {

// Bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> upperHalf = {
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

}  // namespace

// The table starts at byte 0x80, so 0xC0 reads entry 0x40, which is 0x0410. Entry 0x18 is zero,
// and that is how byte 0x98 comes out as 0.
char32_t UnicodeFrom1251(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    return upperHalf[byte - 0x80];
}

// ASCII is answered directly and the rest by a linear search, where the index gives the byte:
// 0x20AC stands at index 8, so the result is 0x88. `byte` is left untouched when the answer is
// false.
bool Cp1251FromUnicode(char32_t character, unsigned char& byte)
{
    if (character < 0x80) {
        byte = static_cast<unsigned char>(character);
        return true;
    }
    for (unsigned i = 0; i < upperHalf.size(); ++i) {
        // The zero entry marks a hole, not a character, so it must not match.
        if (upperHalf[i] != 0 && upperHalf[i] == character) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace quillet

namespace quillet {

namespace {

// The length of the UTF-8 sequence at `at` and its character, or 0 when it is not valid.
int DecodeUtf8(const std::string& text, std::size_t at, char32_t& character)
{
    // Going through unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed, which would upset the comparisons and masks below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    // The least value that needs this many bytes. C0 80 decodes to 0, which is below 0x80, so it
    // is refused as overlong.
    char32_t smallest = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot start a sequence, and neither can 0xF8 or
        // above.
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (at + static_cast<std::size_t>(length) > text.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: D0 90 starts as 0x10, and 0x10 << 6 | 0x10 gives
        // 0x410.
        value = value << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    character = value;
    return length;
}

}  // namespace

std::string Cp1251FromUtf8(const std::string& text)
{
    std::string result;
    // Enough for the whole result, since each step takes at least one byte and adds exactly one.
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t character = 0;
        const int length = DecodeUtf8(text, at, character);
        if (length == 0) {
            // Only one byte is passed over, so decoding resumes at the very next one and a valid
            // sequence there is still recognised.
            result += text[at];
            ++at;
            continue;
        }
        unsigned char byte = 0;
        result += Cp1251FromUnicode(character, byte) ? static_cast<char>(byte) : '?';
        at += static_cast<std::size_t>(length);
    }
    return result;
}

}  // namespace quillet

namespace quillet {

namespace {

// Picks the shortest form that holds the character; 0x20AC becomes E2 82 AC. The range is not
// checked here, so the caller must pass a valid character.
void AppendUtf8(std::string& out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

}  // namespace

std::string Utf8FromCp1251(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char byte : text) {
        const char32_t character = UnicodeFrom1251(static_cast<unsigned char>(byte));
        // A zero character from a nonzero byte means the hole in the table, while a real zero byte
        // stays U+0000.
        AppendUtf8(result, character == 0 && byte != 0 ? char32_t{0xFFFD} : character);
    }
    return result;
}

// Builds the answer aside and moves it into `converted` only at the end, so a failure halfway
// leaves the caller's string as it was.
bool Cp1251FromUtf8Exactly(const std::string& text, std::string& converted)
{
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t character = 0;
        const int length = DecodeUtf8(text, at, character);
        unsigned char byte = 0;
        if (length == 0 || !Cp1251FromUnicode(character, byte))
            return false;
        result += static_cast<char>(byte);
        at += static_cast<std::size_t>(length);
    }
    converted = std::move(result);
    return true;
}

}  // namespace quillet
