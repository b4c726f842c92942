// How bytes are characters and cells: UTF-8 validity, decoding, cell widths, the conversions
// between cells and bytes, Windows-1251, and tab stops counted in cells.

#include "model/encoding.h"
#include "model/source_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

struct ValidityCase {
    const char* name;
    std::string bytes;
    bool valid;
};

TEST(Utf8, ValidityFollowsTheStandardsTableOfWellFormedSequences)
{
    const ValidityCase cases[] = {
        {"nothing", "", true},
        {"ascii", "int main() { return 0; }\t\r", true},
        {"two bytes", "\xC2\xA3 \xD0\x96", true},
        {"three bytes", "\xE2\x82\xAC \xE4\xB8\xAD \xEF\xBF\xBD", true},
        {"four bytes", "\xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF", true},
        {"a long ascii run around one character", std::string(100, 'a') + "\xC3\xA9" +
                                                      std::string(13, 'b'), true},
        {"a byte of Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", false},
        {"a lone continuation byte", "a\x80", false},
        {"cut short at the end", "ab\xE2\x82", false},
        {"cut short by ascii", "\xE2\x82x", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong two bytes, C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"no such lead byte", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
        {"a valid text with one invalid byte at its end", "// \xC2\xA9 J\xC3\xBCrgen\n\xFF",
         false},
    };
    for (const ValidityCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(IsValidUtf8(test.bytes), test.valid);
        EXPECT_EQ(EncodingOfBytes(test.bytes),
                  test.valid ? Encoding::Utf8 : Encoding::Windows1251);
    }
    EXPECT_STREQ(EncodingName(Encoding::Utf8), "UTF-8");
    EXPECT_STREQ(EncodingName(Encoding::Windows1251), "Windows-1251");
}

TEST(Utf8, CharactersAreDecodedWholeAndABadByteIsACharacterOfItsOwn)
{
    const std::string text = "a\xC2\xA3\xE2\x82\xAC\xF0\x9D\x84\x9E\x80z";
    struct Expected {
        size_t at;
        char32_t code;
        int bytes;
    };
    const Expected expected[] = {
        {0, U'a', 1}, {1, 0xA3, 2}, {3, 0x20AC, 3}, {6, 0x1D11E, 4},
        {10, ReplacementCharacter, 1}, {11, U'z', 1},
    };
    for (const Expected& e : expected) {
        const Character character = CharacterAt(Encoding::Utf8, text, e.at);
        EXPECT_EQ(character.code, e.code) << e.at;
        EXPECT_EQ(character.bytes, e.bytes) << e.at;
    }
    // Back from each character's end to its start.
    const std::pair<size_t, size_t> back[] = {{1, 0}, {3, 1}, {6, 3}, {10, 6}, {11, 10},
                                              {12, 11}};
    for (const auto& [at, start] : back)
        EXPECT_EQ(PreviousCharacter(Encoding::Utf8, text, at), start) << at;
    // A continuation byte that no lead byte begins is one character.
    EXPECT_EQ(PreviousCharacter(Encoding::Utf8, "\x82\xAC", 2), 1u);

    // Boundaries: where each character starts, and the end; in Windows-1251 every byte.
    std::string boundaries;
    for (size_t at = 0; at <= text.size(); ++at)
        boundaries += IsCharacterBoundary(Encoding::Utf8, text, at) ? '|' : '.';
    EXPECT_EQ(boundaries, "||.|..|...|||");
    EXPECT_TRUE(IsCharacterBoundary(Encoding::Windows1251, text, 2));

    // In Windows-1251 every byte is a character.
    EXPECT_EQ(CharacterAt(Encoding::Windows1251, "\xC6", 0).code, 0x0416u);
    EXPECT_EQ(CharacterAt(Encoding::Windows1251, "\xC6", 0).bytes, 1);
    EXPECT_EQ(PreviousCharacter(Encoding::Windows1251, text, 4), 3u);
}

TEST(Cells, WideCharactersTakeTwoAndEveryOtherCharacterOne)
{
    const std::pair<char32_t, int> cases[] = {
        {U'a', 1},     {0xE9, 1},  {0x416, 1},  {0x3A9, 1},    {0x2014, 1},
        {0x0301, 1},   // a combining mark has a cell of its own
        {0x200B, 1},   {0x1D11E, 1}, {0x10FFFF, 1},
        {0x1100, 2},   // Hangul choseong
        {0x115F, 2},   {0x1160, 1},  {0x2E80, 2}, {0x3000, 2},    {0x4E2D, 2},
        {0xAC00, 2},   {0xFF21, 2},  // full-width Latin
        {0xFF61, 1},   // half-width katakana
        {0x1F600, 2},  {0x20000, 2}, {0x3FFFD, 2},
    };
    for (const auto& [code, width] : cases)
        EXPECT_EQ(CellWidth(code), width) << std::hex << static_cast<unsigned>(code);
}

struct PlaceCase {
    const char* name;
    std::string text;
    // For each cell from 0 on, past the end: the byte of the character there.
    std::vector<size_t> byteOfCell;
    int cells;
};

TEST(Cells, CellsAndBytesConvertBothWaysAlsoBeyondTheEnd)
{
    const PlaceCase cases[] = {
        {"ascii", "abc", {0, 1, 2, 3, 4, 5}, 3},
        // a, pound (2 bytes), euro (3), clef (4), z
        {"two, three and four bytes", "a\xC2\xA3\xE2\x82\xAC\xF0\x9D\x84\x9Ez",
         {0, 1, 3, 6, 10, 11, 12}, 5},
        // Two wide characters: a cell inside one gives its start.
        {"wide", "\xE4\xB8\xAD\xE6\x96\x87x", {0, 0, 3, 3, 6, 7, 8}, 5},
        // e and a combining acute: two cells.
        {"combining mark", "e\xCC\x81", {0, 1, 3, 4}, 2},
        {"empty", "", {0, 1, 2}, 0},
    };
    for (const PlaceCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Cells(Encoding::Utf8, test.text), test.cells);
        for (size_t cell = 0; cell < test.byteOfCell.size(); ++cell) {
            const size_t at = ByteOfCell(Encoding::Utf8, test.text, static_cast<int>(cell));
            EXPECT_EQ(at, test.byteOfCell[cell]) << "cell " << cell;
            // Back to the cell where that character starts.
            const int start = CellOfByte(Encoding::Utf8, test.text, at);
            EXPECT_LE(start, static_cast<int>(cell));
            EXPECT_EQ(CharacterStartCell(Encoding::Utf8, test.text, static_cast<int>(cell)),
                      start);
            EXPECT_EQ(ByteOfCell(Encoding::Utf8, test.text, start), at);
        }
        EXPECT_EQ(ByteOfCell(Encoding::Utf8, test.text, -3), 0u);
        EXPECT_EQ(CharacterStartCell(Encoding::Utf8, test.text, -3), -3);
    }
    // Windows-1251: a byte is a cell.
    const std::string cp1251 = "\xCF\xF0\xE8";
    EXPECT_EQ(Cells(Encoding::Windows1251, cp1251), 3);
    EXPECT_EQ(ByteOfCell(Encoding::Windows1251, cp1251, 2), 2u);
    EXPECT_EQ(ByteOfCell(Encoding::Windows1251, cp1251, 7), 7u);
    EXPECT_EQ(CellOfByte(Encoding::Windows1251, cp1251, 5), 5);
}

// A tab that a literal keeps takes the cells up to the next tab stop, and the cursor stands
// on it or after it, never inside it.
TEST(Cells, ATabReachesTheNextTabStop)
{
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Windows1251}) {
        SCOPED_TRACE(EncodingName(encoding));
        const std::string text = "ab\tc\t";
        EXPECT_EQ(Cells(encoding, text), 16);
        const size_t byteOfCell[] = {0, 1, 2, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 5, 6};
        for (size_t cell = 0; cell < std::size(byteOfCell); ++cell)
            EXPECT_EQ(ByteOfCell(encoding, text, static_cast<int>(cell)), byteOfCell[cell])
                << "cell " << cell;
        const int cellOfByte[] = {0, 1, 2, 8, 9, 16, 17};
        for (size_t at = 0; at < std::size(cellOfByte); ++at)
            EXPECT_EQ(CellOfByte(encoding, text, at), cellOfByte[at]) << "byte " << at;
        EXPECT_EQ(CharacterStartCell(encoding, text, 5), 2);
        EXPECT_EQ(CharacterStartCell(encoding, text, 9), 9);
    }
    EXPECT_EQ(CellWidthAt(U'\t', 0), 8);
    EXPECT_EQ(CellWidthAt(U'\t', 7), 1);
    EXPECT_EQ(CellWidthAt(U'x', 7), 1);
    // After a wide character the tab stop is counted in cells.
    EXPECT_EQ(Cells(Encoding::Utf8, "\xE4\xB8\xAD\tx"), 9);
}

TEST(Windows1251, MapsTheUpperHalfBothWays)
{
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},    {0xC0, 0x0410}, {0xFF, 0x044F}, {0xA8, 0x0401}, {0xB8, 0x0451},
        {0xB9, 0x2116}, {0x88, 0x20AC}, {0x96, 0x2013}, {0xA0, 0x00A0}, {0x98, 0},
    };
    for (const auto& [byte, character] : cases)
        EXPECT_EQ(UnicodeFrom1251(byte), character) << int(byte);
    for (int byte = 0; byte < 256; ++byte) {
        char32_t character = UnicodeFrom1251(static_cast<unsigned char>(byte));
        if (byte != 0 && character == 0)
            continue;
        unsigned char back = 0;
        ASSERT_TRUE(Cp1251FromUnicode(character, back)) << byte;
        EXPECT_EQ(back, byte);
    }
    unsigned char none = 0;
    EXPECT_FALSE(Cp1251FromUnicode(0x4E2D, none));  // a Chinese character
}

TEST(Encoding, CharactersBecomeTheBytesOfTheEncodingOrAreRefused)
{
    struct Case {
        Encoding encoding;
        char32_t code;
        bool held;
        std::string bytes;
    };
    const Case cases[] = {
        {Encoding::Utf8, U'x', true, "x"},
        {Encoding::Utf8, 0xE9, true, "\xC3\xA9"},
        {Encoding::Utf8, 0x4E2D, true, "\xE4\xB8\xAD"},
        {Encoding::Utf8, 0x1F600, true, "\xF0\x9F\x98\x80"},
        {Encoding::Utf8, 0xD800, false, ""},
        {Encoding::Utf8, 0x110000, false, ""},
        {Encoding::Windows1251, 0x0436, true, "\xE6"},
        {Encoding::Windows1251, 0x2116, true, "\xB9"},
        {Encoding::Windows1251, 0xE9, false, ""},
        {Encoding::Windows1251, 0x4E2D, false, ""},
    };
    for (const Case& test : cases) {
        std::string out = "<";
        EXPECT_EQ(AppendCharacter(test.encoding, test.code, out), test.held);
        EXPECT_EQ(out, "<" + test.bytes) << static_cast<unsigned>(test.code);
    }
    // Shown as UTF-8 where the program's texts go.
    EXPECT_EQ(Utf8FromText(Encoding::Windows1251, "\xCF\xF0\xE8 \x98!"),
              "\xD0\x9F\xD1\x80\xD0\xB8 \xEF\xBF\xBD!");
    EXPECT_EQ(Utf8FromText(Encoding::Utf8, "\xD0\x9F x"), "\xD0\x9F x");
    EXPECT_EQ(Utf8FromText(Encoding::Utf8, "a\xFF"), "a\xEF\xBF\xBD");
}

struct TabCase {
    const char* name;
    Encoding encoding;
    std::string text;
    std::string expanded;
};

TEST(ExpandTabs, TabStopsCountTheCellsOfTheDocumentsCharacters)
{
    const TabCase cases[] = {
        // The micro sign is two bytes but one cell: the x stands in cell 8 either way.
        {"two-byte character", Encoding::Utf8, "\xC2\xB5\tx", "\xC2\xB5       x"},
        {"wide character", Encoding::Utf8, "\xE4\xB8\xAD\tx", "\xE4\xB8\xAD      x"},
        {"four-byte character", Encoding::Utf8, "\xF0\x9D\x84\x9E\tx",
         "\xF0\x9D\x84\x9E       x"},
        {"combining mark", Encoding::Utf8, "e\xCC\x81\tx", "e\xCC\x81      x"},
        {"ascii", Encoding::Utf8, "ab\tc", "ab      c"},
        // In Windows-1251 a byte is a character and a cell.
        {"Windows-1251", Encoding::Windows1251, "\xC2\xB5\tx", "\xC2\xB5      x"},
    };
    const Encoding saved = textEncoding;
    for (const TabCase& test : cases) {
        SCOPED_TRACE(test.name);
        textEncoding = test.encoding;
        const auto ownedLine = std::make_unique<StringOfNode>(test.text);
        StringOfNode& line = *ownedLine;
        ExpandTabs(line);
        EXPECT_EQ(line.text, test.expanded);
    }
    textEncoding = saved;
}

}  // namespace
}  // namespace quillet
