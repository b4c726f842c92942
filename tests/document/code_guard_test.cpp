// The comparison of two texts' code: what saving may change (blanks, line ends, comments)
// leaves it alone, and every change of a token is found, with its line.

#include "document/code_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace quillet {
namespace {

using namespace std::string_literals;

// "" when both texts have the same code, else "line N: what"; `after` is handed over in
// pieces of `pieceSize` bytes.
std::string Compare(const std::string& before, const std::string& after, size_t pieceSize)
{
    // The comparison takes the first text whole and the second in order. Finish is called even
    // after Add returned false, and Line and What are read only once Finish has reported a
    // difference.
    CodeComparison comparison(before);
    for (size_t at = 0; at < after.size(); at += pieceSize) {
        // A false from Add settles the verdict, so the remaining pieces are not handed over.
        // substr cuts the last piece short when fewer than `pieceSize` bytes are left.
        if (!comparison.Add(std::string_view(after).substr(at, pieceSize)))
            break;
    }
    if (comparison.Finish())
        return "";
    return "line " + std::to_string(comparison.Line()) + ": " + comparison.What();
}

// One pair of texts and the exact string Compare must return for it; an empty `difference` means
// that both have the same code.
struct GuardCase {
    const char* name;
    std::string before;
    std::string after;
    std::string difference;
};

const GuardCase guardCases[] = {
    {"indentation and blanks", "int  x =\t1;\n", "    int x = 1;   \n", ""},
    {"comments", "a /* c { */ b; // d }\n", "a\nb;\n", ""},
    {"a comment between words still parts them", "a/**/b;", "ab;", "line 1: \"a\" becomes \"ab\""},
    {"line ends", "a;\r\nb;\r\n", "a;\nb;\n", ""},
    {"a CR alone ends a line comment and a directive", "// a\rint x;\r#define A 1\rA;",
     "// a\nint x;\n#define A 1\nA;\n", ""},
    {"a line comment that a CR alone ended takes in the next line", "// a\rint x;\n",
     "// a int x;\n", "line 1: \"int\" is removed"},
    {"a line end where there was none around braces and semicolons", "f(){x;;}y;",
     "f()\n{\n    x;\n    ;\n}\ny;\n", ""},
    {"a semicolon after a brace", "struct S {\n} ;\n", "struct S\n{\n};\n", ""},
    {"a semicolon that was not there", "f() {\n}\n", "f()\n{\n};\n", "line 2: \";\" is added"},
    {"operators that run together", "x = a - -b;", "x = a --b;", "line 1: \"-\" becomes \"--\""},
    {"a splice in a directive, indented anew", "#define A 1 \\\n  + 2\nx;\n",
     "    #define A 1 \\\n          + 2\nx;\n", ""},
    {"a splice inside a word, indented", "ab\\\ncd;\n", "ab\\\n    cd;\n",
     "line 2: \"abcd\" becomes \"ab\""},
    {"a splice with blanks after its backslash", "#define A 1 \\  \n+ 2\n",
     "#define A 1 \\\n+ 2\n", ""},
    {"a line comment continued by a splice", "// a \\\nb;\nc;\n", "// a \\\n    b;\nc;\n", ""},
    {"a tab inside a literal", "s = \"a\tb\";\n", "s = \"a       b\";\n",
     "line 1: \"\"a\\tb\"\" becomes \"\"a       b\"\""},
    {"blanks in a literal continued on the next line", "s = \"a\\\n  b\";\n",
     "s = \"a\\\n    b\";\n", "line 2: \"\"a  b\"\" becomes \"\"a    b\"\""},
    {"a \"#\" that comes to start a line begins a directive", "x; #if A\ny;\n#endif\n",
     "x;\n#if A\ny;\n#endif\n", "line 2: the end of a directive line is added"},
    {"a directive at the end without a line end", "#endif", "#endif\n", ""},
    {"a raw string keeps its blanks", "s = R\"x(a  )\" b)x\";\n", "s = R\"x(a  )\" b)x\";\n",
     ""},
    {"a raw string whose blanks change", "s = R\"(a\n  b)\";\n", "s = R\"(a\n      b)\";\n",
     "line 2: \"\"(a\\n  b)\"\" becomes \"\"(a\\n      b)\"\""},
    {"a prefix apart from its literal", "s = u8 \"x\";", "s = u8\"x\";",
     "line 1: the blank before \"\"x\"\" is removed"},
    {"a brace removed", "f() {\n    x;\n}\n}\ny;\n", "f()\n{\n    x;\n}\n\ny;\n",
     "line 4: \"}\" is removed"},
    {"a brace added at the end", "f() {\n    x;\n", "f()\n{\n    x;\n}\n",
     "line 2: \"}\" is added"},
    {"lines of a block comment indented anew", "/* a\n   * b\n */\nx;\n",
     "/* a\n       * b\n     */\nx;\n", ""},
    {"indented lines with CR LF line ends", "f()\r\n{\r\n\tx = 1;\r\n}\r\n",
     "f()\r\n{\r\n    x = 1;\r\n}\r\n", ""},
    {"a change after many lines that are the same but for indentation",
     "#if A\n  a;\n  b; // c\n  d = \"e\";\n  f;\n#endif\n",
     "#if A\n    a;\n    b; // c\n    d = \"e\";\n    g;\n#endif\n",
     "line 5: \"f\" becomes \"g\""},
    {"a raw string that lines the same but for indentation lead into",
     "x;\n  y;\ns = R\"(a\n  b)\";\n", "x;\n    y;\ns = R\"(a\n      b)\";\n",
     "line 4: \"\"(a\\n  b)\"\" becomes \"\"(a\\n      b)\"\""},
    {"a spliced literal that lines the same but for indentation lead into",
     "x;\n  y;\ns = \"a\\ \n  b\";\n", "x;\n    y;\ns = \"a\\ \n      b\";\n",
     "line 4: \"\"a  b\"\" becomes \"\"a      b\"\""},
    {"a raw string whose third line is indented anew, after a line that only looks different",
     "s = R\"(a\n  b\n  c)\";\n", "s =R\"(a\n  b\n      c)\";\n",
     "line 3: \"\"(a\\n  b\\n  c)\"\" becomes \"\"(a\\n  b\\n      c)\"\""},
    {"a comment closed across a splice, before a literal that holds a comment's end",
     "a = 1; /* x *\\\n/ s = \" /* y */ \"; t;\n", "a = 1; /* x *\\\n/ s = \" /* y */ \";  t;\n",
     ""},
    {"comments after code moved to lines of their own", "a;\nx = 1;  /* c */\ny; // d\nz;\n",
     "a;\nx = 1;\n/* c */\ny;\n// d\nz;\n", ""},
    {"a comment moved to a line of its own before a \"#\"", "a;\nx; /* c */ # y\n",
     "a;\nx;\n/* c */ # y\n", "line 2: the end of a directive line is added"},
    {"a NUL and control characters are blanks", "a\0b;\x01"s, "a b;"s, ""},
    {"a difference after a splice that ends the text",
     "class C : public B {\n\t#define M(a) \\\n",
     "class C : public B\n{\n    #define M(a) \\\n\n};\n", "line 2: \"}\" is added"},
};

TEST(CodeComparison, FindsEveryChangeOfATokenAndNothingElse)
{
    // A piece one byte longer than the text hands it over in a single Add.
    for (const GuardCase& c : guardCases)
        EXPECT_EQ(Compare(c.before, c.after, c.after.size() + 1), c.difference) << c.name;
}

TEST(CodeComparison, TokensMayRunAcrossPieces)
{
    // The expected messages are the same as for whole texts, so neither the verdict nor the
    // reported line and tokens may depend on where the pieces are cut.
    for (const GuardCase& c : guardCases) {
        for (size_t pieceSize = 1; pieceSize <= 5; ++pieceSize)
            EXPECT_EQ(Compare(c.before, c.after, pieceSize), c.difference)
                << c.name << ", pieces of " << pieceSize;
    }
}

TEST(CodeComparison, StopsAtTheFirstDifferenceOfALargeText)
{
    std::string before;
    for (int i = 0; i < 100000; ++i)
        before += "x" + std::to_string(i) + " = f(a, \"s\") + 'c'; // note\n";
    std::string after = before;
    const size_t line = 76543;
    const size_t at = [&] {
        size_t position = 0;
        for (size_t k = 1; k < line; ++k)
            position = after.find('\n', position) + 1;
        return position;
    }();
    // Four blanks at the start of a line are only indentation, so the texts must still compare as
    // equal.
    after.insert(at, "    ");
    EXPECT_EQ(Compare(before, after, 1 << 20), "");
    // The search starts at the changed line, whose only "+" is the operator before 'c'. One byte
    // replaces one byte, and nothing else moves.
    after.replace(after.find('+', at), 1, "-");
    EXPECT_EQ(Compare(before, after, 1 << 20),
              "line " + std::to_string(line) + ": \"+\" becomes \"-\"");
    // 4093 is no multiple of the 34 bytes a line has here, so the cuts fall at changing places
    // within the lines.
    EXPECT_EQ(Compare(before, after, 4093),
              "line " + std::to_string(line) + ": \"+\" becomes \"-\"");
}

// Far into a large text, where the comparison has long dropped the code it found the same,
// what is said of a difference still starts at the token that holds it.
TEST(CodeComparison, NamesTheWholeTokenFarIntoALargeText)
{
    std::string before;
    for (int i = 0; i < 20000; ++i)
        before += "counterName = value_" + std::to_string(i) + ";\n";
    for (size_t line = 5000; line < 20000; line += 1499) {
        size_t at = 0;
        for (size_t k = 1; k < line; ++k)
            at = before.find('\n', at) + 1;
        // Eight bytes into the line the blank splits "counterName" into "counterN" and "ame". The
        // first eight bytes still agree, yet the message must name both words from their first
        // letter. The insertion works on a copy, as `before` is needed again.
        const std::string after = std::string(before).insert(at + 8, " ");
        EXPECT_EQ(Compare(before, after, 1 << 20),
                  "line " + std::to_string(line) + ": \"counterName\" becomes \"counterN\"");
    }
}

// The code of a whole text, streamed plainly.
std::string CodeOf(const std::string& text)
{
    // Both calls write to the same string. Finish comes last, as only then is it known that no
    // more text follows.
    CodeStream stream;
    std::string code;
    stream.Add(text, code);
    stream.Finish(code);
    return code;
}

// Random texts made of what steers the lexer (comments, literals, raw strings, splices, line
// ends, directives), changed as saving changes text and now and then in a token: the
// comparison, which streams both a chunk at a time, gives the verdict of streaming both texts
// whole, whatever the pieces.
TEST(CodeComparison, AgreesWithStreamingBothTextsWhole)
{
    // Some fragments are left incomplete on purpose: "R" and "u8" may land before a literal, and a
    // literal is left open at its line end. The raw string holds a )" that does not end it,
    // because its delimiter is x.
    static const char* const pieces[] = {
        "a", "b1", "R", "u8", " ", "  ", "\t", "\n", "\r\n", ";", "{", "}", "(", "-", "+",
        "/", "*", "#", "/* c */", "/* \n */", "// x\n", "\"s\\\"t\"", "'c'", "\\\n",
        "\\ \n", "R\"x(raw )\" y)x\"", "#if A\n", "#define M 1 \\\n 2\n", "\"u\"", "\r",
        "\"open\n", "x\n    y;\n", "                    ", "an_identifier_longer_than_sixteen",
        "int x = f(a, b) + g(c) * 2;\n"};
    // The fixed seed makes each run the same; QUILLET_SEED in the environment replaces it. Text
    // that is no number gives seed 0.
    unsigned seed = 20241217;
    if (const char* chosen = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    std::mt19937 random(seed);
    // Gives a number from 0 to bound - 1. The bound must be at least 1, since 0 - 1 would wrap
    // around to the largest size_t.
    auto pick = [&](size_t bound) {
        return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
    };
    for (int round = 0; round < 2000; ++round) {
        std::string original;
        for (size_t i = 1 + pick(40); i > 0; --i)
            original += pieces[pick(std::size(pieces))];
        std::string changed = original;
        // Up to three edits; with none, the comparison must find the text equal to itself. Erasing
        // can empty the text, and pick must not be given a size of 0.
        for (size_t edits = pick(4); edits > 0 && !changed.empty(); --edits) {
            const size_t at = pick(changed.size());
            switch (pick(5)) {
            case 0:  // indentation, as saving writes it
                changed.insert(at, "    ");
                break;
            case 1:  // a line end where the analysis cuts
                changed.insert(at, "\n");
                break;
            case 2:  // a blank less
                // Any byte up to a blank counts, so this may also take away a line end or one half
                // of a CR LF. On another byte the edit does nothing.
                if (static_cast<unsigned char>(changed[at]) <= ' ')
                    changed.erase(at, 1);
                break;
            case 3:  // a token changes
                // The literal holds eight characters, so pick(8) never reaches its closing NUL.
                // The character chosen may equal the old one.
                changed[at] = "x;{}/\"\\ "[pick(8)];
                break;
            default:  // a tab expanded
                changed.insert(at, "\t");
                break;
            }
        }
        // The expected verdict comes from the two code streams, not from the kind of edit: a blank
        // inserted in a comment changes nothing, while one in a literal does.
        const bool same = CodeOf(original) == CodeOf(changed);
        // Small pieces, or the whole text at once, where whole lines are taken at a time.
        const size_t pieceSize = pick(3) == 0 ? changed.size() + 1 : 1 + pick(12);
        CodeComparison comparison(original);
        // When the edits have emptied the text, nothing is added and Finish alone judges the
        // original against no text.
        for (size_t at = 0; at < changed.size(); at += pieceSize) {
            if (!comparison.Add(std::string_view(changed).substr(at, pieceSize)))
                break;
        }
        // An assertion that ends the test, so the seed and round printed are those of the first
        // disagreement.
        ASSERT_EQ(comparison.Finish(), same)
            << "seed " << seed << ", round " << round << ", pieces of " << pieceSize
            << "\noriginal: " << ::testing::PrintToString(original)
            << "\nchanged:  " << ::testing::PrintToString(changed);
        if (same)
            continue;
        // What is said of a difference names a line of the original.
        const int lines =
            static_cast<int>(std::count(original.begin(), original.end(), '\n')) + 1;
        // The count of "\n" plus one also covers a last line without a line end: "a\nb" has two
        // lines.
        EXPECT_GE(comparison.Line(), 1) << ::testing::PrintToString(original);
        EXPECT_LE(comparison.Line(), lines) << ::testing::PrintToString(original);
        EXPECT_FALSE(comparison.What().empty()) << ::testing::PrintToString(original);
    }
}

}  // namespace
}  // namespace quillet
