// Which braces stay text because of conditional compilation (the loader asks only for a file
// whose braces do not pair up by themselves), and how the scanner reads the marks that stand
// for them while a file is analysed.

#include "model/conditionals.h"
#include "model/scanner.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

// The braces that stay text, as "line brace" pairs: "4{ 7}".
std::string Inert(const std::string& text)
{
    // Lists the braces in the order InertBraces returns their offsets, so the expected strings
    // depend on that order as well. An empty result means that every brace counts.
    std::string shown;
    for (size_t offset : InertBraces(text)) {
        // The line number is one more than the count of line feeds before the brace; a brace on
        // the first line has none before it and gets 1.
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(),
                                                               text.begin() +
                                                                   static_cast<long>(offset),
                                                               '\n'));
        if (!shown.empty())
            shown += ' ';
        shown += std::to_string(line) + text[offset];
    }
    return shown;
}

// Here the name is free text that only appears in a failure message, unlike the names in a
// parameterised suite, so spaces and quotes are fine.
struct InertCase {
    const char* name;
    const char* text;
    const char* inert;
};

const InertCase inertCases[] = {
    {"a function head per branch, one body: the first branch's head opens it",
     "#if defined(USE_WIDE_MAIN)\n"
     "int wmain(int argc, wchar_t* argv[]) {\n"
     "#else\n"
     "int main(int argc, char* argv[]) {\n"
     "#endif\n"
     "    return run(argc, argv);\n"
     "}\n",
     "4{"},
    {"try and catch under the same condition pair up by themselves",
     "void f() {\n#ifndef NO_EXCEPTIONS\n    try {\n#endif\n        work();\n"
     "#ifndef NO_EXCEPTIONS\n    } catch (...) {\n        report();\n    }\n#endif\n}\n",
     ""},
    {"an unbalanced #if 0 block at the end of a body",
     "void f() {\n    x();\n#if 0\n    if (old_path) {\n        legacy();\n#endif\n}\nint g();\n",
     "4{"},
    {"the same with a condition that is not 0",
     "void f() {\n#ifdef OLD\n    if (old_path) {\n        legacy();\n#endif\n}\nint g();\n",
     "3{"},
    {"a namespace opened and closed under the same condition",
     "#ifdef LIB_NAMESPACE\nnamespace lib {\n#endif\nint f();\n#ifdef LIB_NAMESPACE\n}\n#endif\n",
     ""},
    {"extern \"C\" guards in a header guard",
     "#ifndef H\n#define H\n#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void);\n"
     "#ifdef __cplusplus\n}\n#endif\n#endif\n",
     ""},
    {"an #elif chain of heads: the first branch's opens the body",
     "#if A\nint f() {\n#elif B\nint g() {\n#else\nint h() {\n#endif\n    x();\n}\n", "4{ 6{"},
    {"a branch with #error does not count",
     "#if A\nint f() {\n#elif B\nint g() {\n#else\n#error no way\n#endif\n    x();\n}\n", "4{"},
    {"under #if 0 the #else branch counts",
     "#if 0\nvoid f() {\n#else\nvoid f(int) {\n#endif\n}\n", "2{"},
    {"conditionals nested in a transparent one",
     "void f() {\n#ifdef A\n#  ifdef B\n    if (b) {\n#  else\n    if (!b) {\n#  endif\n#else\n"
     "    {\n#endif\n        x();\n    }\n}\n",
     "6{ 9{"},
    {"directives inside a statement of several lines",
     "if (a\n#ifdef X\n    && b) {\n#else\n    ) {\n#endif\n    y();\n}\n", "5{"},
    {"branches that close the body each: the first one's brace closes it",
     "void f() {\n#ifdef A\n    a();\n}\n#else\n    b();\n}\n#endif\n", "7}"},
    {"\"} else {\" per branch",
     "if (a) {\n#ifdef A\n} else {\n#else\n} else if (b) {\n#endif\n    x;\n}\n#if 0\n{\n#endif\n",
     "5} 5{ 10{"},
    {"nothing stays text where the saved text would pair up by itself",
     "if (a) {\n#ifdef A\n} else {\n#else\n} else if (b) {\n#endif\n    x;\n}\n", ""},
    {"braces in comments, literals and directives are no braces",
     "#if A\n// {\nf() {\n#else\n/* { */ s = \"{\"; g() {\n#define B {\n#endif\n}\n", "5{"},
    {"initializers in branches are no blocks",
     "#if A\nint v[] = {\n#else\nint v[] = { 0,\n#endif\n1 };\n", ""},
    {"a closing brace under a conditional that closes nothing stays",
     "#ifdef A\n}\n#endif\nx;\n", "2}"},
    {"a conditional left open at the end counts as none",
     "void f() {\n#ifdef A\n    if (x) {\n}\n", ""},
    {"without conditionals nothing stays text, however the braces stand",
     "f() {\n  x;\n}\n}\n{\n", ""},
    {"a \"#\" after labels begins no conditional",
     "void f() {\nlbl: #if A\n    if (x) {\n}\n", ""},
};

// One test runs through the whole table with EXPECT, so a failing case does not hide those after
// it.
TEST(InertBraces, FollowTheConditionals)
{
    for (const InertCase& c : inertCases)
        EXPECT_EQ(Inert(c.text), c.inert) << c.name;
}

// The marks stand for braces inside the analysed text, so they must be two different bytes that do
// not occur in it. The search prefers high values: an ordinary line yields 0xFF and 0xFE.
TEST(InertBraces, MarksAreBytesTheTextDoesNotHold)
{
    int open = 0;
    int close = 0;
    ASSERT_TRUE(FindInertBraceMarks("int x = 1;\n", open, close));
    EXPECT_EQ(open, 0xFF);
    EXPECT_EQ(close, 0xFE);

    // Holds each byte from 0x7F to 0xFF once. Lower bytes are missing from it and yet are not
    // accepted as marks, as the failing call below shows.
    std::string crowded;
    for (int c = 0x7F; c <= 0xFF; ++c)
        crowded += static_cast<char>(c);
    crowded.erase(crowded.find('\xC0'), 1);
    // Only 0xC0 is free now, and one byte is not enough for two marks.
    ASSERT_FALSE(FindInertBraceMarks(crowded, open, close));
    crowded.erase(crowded.find('\x90'), 1);
    // With 0x90 free as well there are two, and the higher one becomes the opening mark.
    ASSERT_TRUE(FindInertBraceMarks(crowded, open, close));
    EXPECT_EQ(open, 0xC0);
    EXPECT_EQ(close, 0x90);
}

// A mark ends a statement only where a brace would open or close a block. After "=", inside an
// initializer or in an enumeration it is plain text, and the scan goes on to the semicolon.
TEST(InertBraces, TheScannerEndsAStatementAtAMarkAsAtABlocksBrace)
{
    struct Case {
        const char* name;
        // A hex escape in a literal swallows each hex digit that follows, so the space after a
        // mark is needed: without it, the "e" of "else" would be read as part of the number.
        std::string line;
        int result;
        // Counted from 1, at the character that ended the scan. In "if (a) \xFF x;" seven
        // characters precede the mark, which gives 8.
        int column;
    };
    const Case cases[] = {
        {"an opening mark", "if (a) \xFF x;", ScanInertBrace, 8},
        {"a closing mark", "\xFE else x;", ScanInertBrace, 1},
        {"an opening mark after \"=\" is text", "v = \xFF 1;", ScanSemicolon, 8},
        {"a mark inside an initializer is text", "v = { \xFE };", ScanSemicolon, 10},
        {"an opening mark in an enumeration is text", "enum E \xFF A;", ScanSemicolon, 11},
    };
    // As the loader tells the analysis.
    ScanContext marks;
    // Without the two values below, the scanner has no way to tell the marks from other bytes of
    // the text.
    marks.loadingMode = true;
    marks.inertOpenBrace = 0xFF;
    marks.inertCloseBrace = 0xFE;
    for (const Case& c : cases) {
        // A new set of lines for each case, so the scan starts from a fresh position.
        StringsOfNode lines;
        testing::SetLines(lines, {c.line});
        const ScanResult scan = ScanStatement(lines, marks);
        EXPECT_EQ(scan.code, c.result) << c.name;
        EXPECT_EQ(scan.scanCol, c.column) << c.name;
    }
}

}  // namespace
}  // namespace quillet
