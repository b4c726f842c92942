/*
 * Checks the functions that work on one source line: its class, its tabs, its indentation, and
 * whether it leaves a comment or literal open. Most tests run a table whose rows get a fresh line
 * each, because several of the functions change the text in place. Indentation takes three steps
 * in a fixed order: tabs are expanded, leading spaces counted, then removed. The last test holds
 * the one-step function to the result of those three.
 */
#include "model/source_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace quillet {
namespace {

// A line that is in no list yet is a ring of one, so its links hold its own address and not null.
TEST(StringOfNode, NewLineIsEmptyAndLinkedToItself)
{
    const auto ownedLine = std::make_unique<StringOfNode>();
    StringOfNode& line = *ownedLine;
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(line.prev, &line);
    EXPECT_EQ(line.next, &line);
}

struct ClassifyCase {
    std::string text;
    int expected;
};

TEST(ClassifyLine, ClassifiesByWhatTheLineBeginsWith)
{
    const ClassifyCase cases[] = {
        // Nothing, or labels only.
        {"", LineClass::Blank},
        {"   ", LineClass::Blank},
        {"\t\x01 ", LineClass::Blank},
        {"public:", LineClass::LabelOnly},
        {"default :", LineClass::LabelOnly},
        {"a: b:", LineClass::LabelOnly},
        {"_x9:", LineClass::LabelOnly},
        {"A1 :  ", LineClass::LabelOnly},
        // Directives and comments, also after labels.
        {"#include <x>", LineClass::Preprocessor},
        {"   # define X", LineClass::Preprocessor},
        {"#", LineClass::Preprocessor},
        {"lbl: #if", LineClass::Preprocessor},
        {"// x", LineClass::LineComment},
        {"//", LineClass::LineComment},
        {"lbl: // x", LineClass::LineComment},
        {"/* x", LineClass::BlockComment},
        {"/**/", LineClass::BlockComment},
        {"a: b: /* c", LineClass::BlockComment},
        // Keywords: the whole word, case included.
        {"for (;;)", LineClass::For},
        {"for(", LineClass::For},
        {"lbl: for (;;)", LineClass::For},
        {"if", LineClass::If},
        {"\t if (a)", LineClass::If},
        {"else if (a)", LineClass::Else},
        {"while (x)", LineClass::While},
        {"do{", LineClass::Do},
        {"try", LineClass::Try},
        {"catch (...)", LineClass::Catch},
        {"switch (k)", LineClass::Switch},
        {"case 1:", LineClass::Case},
        {"case X:", LineClass::Case},
        {"enum E {", LineClass::Enum},
        {"class A", LineClass::Class},
        {"struct S {", LineClass::Struct},
        {"For (;;)", LineClass::Other},
        {"iffy", LineClass::Other},
        {"if1", LineClass::Other},
        {"format(x);", LineClass::Other},
        {"for_each(a, b);", LineClass::Other},
        // What is not a label.
        {"9abc:", LineClass::Other},
        {"std::cout << x;", LineClass::Other},
        {"std::string s;", LineClass::Other},
        {"x ? a : b;", LineClass::Other},
        {"a:b", LineClass::Other},
        {"::f();", LineClass::Other},
        {"/", LineClass::Other},
        {"x = 1;", LineClass::Other},
        // Characters from 128 up are neither blanks nor identifier characters.
        {"\xE9x:", LineClass::Other},
        {"x\xE9:", LineClass::Other},
    };
    for (const ClassifyCase& c : cases) {
        const auto ownedLine = std::make_unique<StringOfNode>(c.text);
        StringOfNode& line = *ownedLine;
        EXPECT_EQ(ClassifyLine(line), c.expected) << "text: \"" << c.text << "\"";
        EXPECT_EQ(line.text, c.text) << "the line must not change";
    }
}

struct TextCase {
    std::string before;
    std::string after;
};

// Tab stops lie 8 columns apart. In "ab\tc" the tab stands at column 2 and becomes 6 spaces; after
// 8 characters it is already on a stop and gives a full 8. A byte from 128 up takes one column.
// Control characters at the end count as blanks and go too.
TEST(ExpandTabs, PutsTheNextCharacterOnTheNextTabStopAndDropsTrailingBlanks)
{
    const TextCase cases[] = {
        {"", ""},
        {"\t", ""},
        {"\tx", "        x"},
        {"ab\tc", "ab      c"},
        {"\t\tx", std::string(16, ' ') + "x"},
        {"1234567\tx", "1234567 x"},
        {"12345678\tx", "12345678        x"},
        {"a\tb\tc", "a       b       c"},
        {"x \t", "x"},
        {"x\x01\x1F \r", "x"},
        {"  x  ", "  x"},
        {"\xE9\tx", "\xE9       x"},
    };
    for (const TextCase& c : cases) {
        const auto ownedLine = std::make_unique<StringOfNode>(c.before);
        StringOfNode& line = *ownedLine;
        ExpandTabs(line);
        EXPECT_EQ(line.text, c.after) << "text: \"" << c.before << "\"";
    }
}

// A tab inside a string or character literal is a character of the program's data: it stays
// a tab, and the tabs after it stop where they stopped with it on screen.
TEST(ExpandTabs, KeepsTheTabsOfLiterals)
{
    // A kept tab still moves the column. In the third row the quote is at 8, the inner tab at 10
    // reaches 16, and the tab at 18, behind the closing quote, becomes 6 spaces to reach 24.
    // Quotes in a comment open nothing, so tabs there are expanded. A literal left open keeps its
    // trailing tab but loses the spaces after it.
    const TextCase cases[] = {
        {"\"\t\"", "\"\t\""},
        {"'\t'", "'\t'"},
        {"\t\"a\tb\"\tc", "        \"a\tb\"      c"},
        {"\"\\\"\t\"\t;", "\"\\\"\t\"       ;"},
        {"\"\\\\\"\t;", "\"\\\\\"    ;"},
        {"R\"x(\t\")x\"\t;", "R\"x(\t\")x\"    ;"},
        {"u8R\"(\t)\"", "u8R\"(\t)\""},
        {"xR\"(\t)\"", "xR\"(\t)\""},
        {"\"open\t", "\"open\t"},
        {"\"open\t  ", "\"open\t"},
        {"\"closed\"\t", "\"closed\""},
        {"\"open\tx", "\"open\tx"},
        {"// \"\t\"", "// \"    \""},
        {"/* '\t' */\t'\t'", "/* '    ' */    '\t'"},
        {"a /\t\"\t\"", "a /     \"\t\""},
    };
    for (const TextCase& c : cases) {
        const auto ownedLine = std::make_unique<StringOfNode>(c.before);
        StringOfNode& line = *ownedLine;
        ExpandTabs(line);
        EXPECT_EQ(line.text, c.after) << "text: \"" << c.before << "\"";
    }
    // A line that begins inside a block comment has no literal before the comment ends.
    const auto ownedComment = std::make_unique<StringOfNode>("it's\tso */ s = \"\t\";");
    StringOfNode& comment = *ownedComment;
    // The second argument says that the line starts inside a comment. Without it the apostrophe in
    // "it's" would open a character literal, and the tab at column 4 would be kept instead of
    // becoming 4 spaces.
    ExpandTabs(comment, true);
    EXPECT_EQ(comment.text, "it's    so */ s = \"\t\";");
    EXPECT_TRUE(EndsInsideComment("a /* b", false));
    EXPECT_FALSE(EndsInsideComment("a /* b */ c", false));
    EXPECT_TRUE(EndsInsideComment("b", true));
    EXPECT_FALSE(EndsInsideComment("\"/*\" // /*", false));
    EXPECT_FALSE(EndsInsideComment("*/ '\"' x", true));
}

// A comment can be carried in from the line before, but an open literal cannot be passed in. So
// cd"; is read as fresh text and its quote counts as an opening one.
TEST(EndsInsideLiteral, OnlyALiteralLeftOpenReachesTheEnd)
{
    struct Case {
        const char* text;
        bool startsInComment;
        bool inside;
    };
    const Case cases[] = {
        {"s = \"ab", false, true},
        {"cd\";", false, true},          // the closing quote, read from the line's start
        {"c = 'x", false, true},
        {"s = \"ab\";", false, false},
        {"s = \"ab\"", false, false},    // closed on the last character
        {"s = \"a\\\"", false, true},  // an escaped quote closes nothing
        {"f(); // \"x", false, false},
        {"/* \" */ x", false, false},
        {"\" */ s = \"ab", true, true},  // the first quote is in the comment
        {"\" */ s = 1;", true, false},
        {"x = 1;", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndsInsideLiteral(c.text, c.startsInComment), c.inside) << c.text;
}

// A tab ends the count, so " \t x" gives 1, and the full width of an indentation is known only
// once its tabs are expanded.
TEST(LeadingSpaces, CountsOnlySpacesBeforeTheFirstOtherCharacter)
{
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {"   ", 3}, {"  x ", 2}, {"\tx", 0}, {" \t x", 1}, {"x  ", 0},
    };
    for (const auto& [text, expected] : cases) {
        const auto ownedLine = std::make_unique<StringOfNode>(text);
        StringOfNode& line = *ownedLine;
        EXPECT_EQ(LeadingSpaces(line), expected) << "text: \"" << text << "\"";
    }
}

// The number is an upper limit: 5 taken from two spaces just uses them up, and zero or less
// changes nothing. A tab stops the removal.
TEST(RemoveLeadingSpaces, RemovesAtMostTheGivenNumberOfSpaces)
{
    struct Case {
        std::string before;
        int n;
        std::string after;
    };
    const Case cases[] = {
        {"   x", 2, " x"},
        {"  x", 5, "x"},
        {"   ", 5, ""},
        {"   ", 3, ""},
        {"   ", 2, " "},
        {" \t x", 5, "\t x"},
        {"\t x", 3, "\t x"},
        {"  x", 0, "  x"},
        {"  x", -3, "  x"},
        {"", 3, ""},
        {"x  ", 2, "x  "},
    };
    for (const Case& c : cases) {
        const auto ownedLine = std::make_unique<StringOfNode>(c.before);
        StringOfNode& line = *ownedLine;
        RemoveLeadingSpaces(line, c.n);
        EXPECT_EQ(line.text, c.after) << "text: \"" << c.before << "\", n " << c.n;
    }
}

// The quick way for lines indented by tabs gives what expanding and then removing give, for
// every mix of spaces, tabs, other blanks and text, and every indentation.
TEST(ExpandTabsAndRemove, GivesWhatExpandingThenRemovingGive)
{
    // Space and tab are listed twice, so about two characters in three are one of them and mixed
    // indentations come up often.
    const char pieces[] = {' ', '\t', 'a', '\x01', ' ', '\t'};
    // The fixed seed gives the same lines and indentations on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % sizeof pieces];
        // The range is -2 to 17. The cast comes before the subtraction because an unsigned 0 or 1
        // would wrap round instead of turning negative.
        const int indent = static_cast<int>(random() % 20) - 2;
        const auto ownedExpected = std::make_unique<StringOfNode>(text);
        StringOfNode& expected = *ownedExpected;
        ExpandTabs(expected);
        // A negative indentation means to remove whatever leading spaces there are and report how
        // many: "\ta" with -1 reports 8. Otherwise the number is reported as given, even if the
        // line has fewer spaces: the same line with 17 reports 17.
        const int removed = indent < 0 ? LeadingSpaces(expected) : indent;
        RemoveLeadingSpaces(expected, removed);
        const auto ownedActual = std::make_unique<StringOfNode>(text);
        StringOfNode& actual = *ownedActual;
        EXPECT_EQ(ExpandTabsAndRemove(actual, indent), removed) << "\"" << text << "\" " << indent;
        EXPECT_EQ(actual.text, expected.text.view()) << "\"" << text << "\" " << indent;
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace quillet
