#include "document/code_guard.h"
#include "document/quillet.h"
#include "model/analyse.h"
#include "file_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace std::string_literals;
using testing::Format;
using testing::ReadBytes;

struct FormatCase {
    const char* name;
    std::string input;
    std::string output;
};

void PrintTo(const FormatCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, GiveTheCanonicalLayout)
{
    EXPECT_EQ(Format(GetParam().input), GetParam().output) << GetParam().name;
}

TEST_P(FormatCases, ReachAFixedPointAtOnce)
{
    const std::string once = Format(GetParam().input);
    EXPECT_EQ(Format(once), once) << GetParam().name;
}

const FormatCase formatCases[] = {
    {"EmptyFile", "", ""},
    {"OnlyALineEnd", "\n", "\n"},
    {"NoFinalLineEndGainsOne", "x;", "x;\n"},
    {"TrailingBlankLinesStay", "x;\n\n\n", "x;\n\n\n"},
    {"FunctionBody", "int main() {\n  return 0;\n}\n", "int main()\n{\n    return 0;\n}\n"},
    {"Allman", "if (a) {\n  x;\n} else {\n  y;\n}\n",
     "if (a)\n{\n    x;\n}\nelse\n{\n    y;\n}\n"},
    {"Struct", "struct S {\n\tint a;\n};\n", "struct S\n{\n    int a;\n};\n"},
    {"StructAtTheVeryEnd", "struct S {\n  int a;\n};", "struct S\n{\n    int a;\n};\n"},
    {"CrLfStays", "f() {\r\n  x;\r\n}\r\n", "f()\r\n{\r\n    x;\r\n}\r\n"},
    {"LoneCrEndsALine", "// c\rf() {\r  x;\r}\r", "// c\nf()\n{\n    x;\n}\n"},
    {"NestedIndentation", "a {\nb {\nc;\n}\n}\n", "a\n{\n    b\n    {\n        c;\n    }\n}\n"},
    {"TypedefNameOnTheNextLine", "typedef struct {\n  int a;\n}\nName;\n",
     "typedef struct\n{\n    int a;\n}\nName;\n"},
    {"TypedefNameOnTheBraceLine", "typedef struct {\n  int a;\n} Name;\n",
     "typedef struct\n{\n    int a;\n}\nName;\n"},
    {"Lambda", "foo([] { run(); });\n", "foo([]\n{\n    run();\n}\n);\n"},
    {"MemberInitializer", "A::A() : v{1, 2} {\n}\n",
     "A::A() : v\n{\n    1, 2\n}\n{\n    \n}\n"},
    {"TryCatch", "try {\n  f();\n} catch (...) {\n  g();\n}\n",
     "try\n{\n    f();\n}\ncatch (...)\n{\n    g();\n}\n"},
    {"BracedReturn", "if (x) return {1, 2};\n", "if (x) return\n{\n    1, 2\n};\n"},
    {"EmptyStatements", "void f() {\n  ;\ndone: ;\n}\n#pragma omp barrier\n;\n",
     "void f()\n{\n    ;\n    done: ;\n}\n#pragma omp barrier\n;\n"},
    {"DefaultArgument", "void f(int a = {})\n{\n  x;\n}\n", "void f(int a = {})\n{\n    x;\n}\n"},
    {"DirectiveInsideAStatement", "PUSH_WARNINGS\n#define WRAP(x) ({ x; })\nint y;\n",
     "PUSH_WARNINGS\n#define WRAP(x) ({ x; })\nint y;\n"},
    {"UnfinishedLastStatement", "__END_DECLS\n\n#endif\n", "__END_DECLS\n\n#endif\n"},
    {"CommentInABody", "void f() {\n    /* a\n     * b\n     */\n    x;\n}\n",
     "void f()\n{\n    /* a\n     * b\n     */\n    x;\n}\n"},
    {"TabIndentedComment", "void f() {\n\t/* a\n\t * b */\n}\n",
     "void f()\n{\n    /* a\n     * b */\n}\n"},
    {"ContinuedLiteral", "void f() {\n  s = \"a\\\n  b\";\n}\n",
     "void f()\n{\n    s = \"a\\\n  b\";\n}\n"},
    {"ContinuedDirective", "void f() {\n  #define A \\\n    1\n}\n",
     "void f()\n{\n    #define A \\\n      1\n}\n"},
    {"DirectiveOpenAtTheEnd", "#define A \\", "#define A \\\n\n"},
    {"CommentOpenAtTheEnd", "/* a\n", "/* a\n*/\n"},
    {"UnclosedBody", "f() {\n  x;\n", "f()\n{\n    x;\n    \n}\n"},
    {"StrayClosingBrace", "x;\n}\ny;\n", "x;\n\ny;\n"},
    {"NulByte", "a\0b;\n"s, "a\0b;\n"s},
    {"LongLine", std::string(3000, 'x') + ";\n", std::string(3000, 'x') + ";\n"},
    {"SemicolonAfterBlankLines", "struct S {\n}\n\n;\nx;\n", "struct S\n{\n    \n};\n\nx;\n"},
    // Found by fuzzing: each of these saved text that read back as a different tree.
    {"ControlCharacterBetweenEqualsAndBrace", "=\x03{", "=\x03{\n"},
    {"InitializerOpenAtTheEndOfABody", "{={", "{\n    ={\n    \n    }\n}\n"},
    {"EnumerationOpenAtTheEndOfABody", "f() {\n  enum E { A,\n",
     "f()\n{\n    enum E { A,\n    \n    }\n}\n"},
    {"EnumerationWithoutSemicolonBeforeTheBodysBrace", "f() {\n  enum d\n}\n",
     "f()\n{\n    enum d\n}\n"},
    {"SlashAtTheEndOfALineBeforeABrace", "=/{", "=/\n{\n    \n};\n"},
    {"RunOfStrayBraces", "} }}}x;\n", "x;\n"},
    {"SemicolonAfterAStrayBrace", "{}};", "{\n    \n};\n"},
    {"SemicolonAfterAStrayBraceAndBlankLines", "{}\n}\n\n;\n", "{\n    \n};\n\n\n"},
    // Stray braces are blanked out where the scan meets them; the line reads as if they had
    // been blanks from the start, also where that changes what the line is.
    {"StrayBracesAmongWords", "a}a}a}b;\n", "a a a b;\n"},
    {"StrayBraceBetweenLabelAndStatement", "x;\na:}b;\n", "x;\na: b;\n"},
    {"StrayBraceBeforeLabelColon", "a}:\nb;\n", "a :\nb;\n"},
    {"StrayBraceBeforeFor", "}for (i = 0; i < n; i++) x;\n", "for (i = 0; i < n; i++) x;\n"},
    {"StrayBraceBeforeADirectiveInAStatement", "x = 1 +\n}#if A\n2;\n#endif\n",
     "x = 1 +\n #if A\n2;\n#endif\n"},
    {"StrayBraceBeforeAnEnumerationsBrace", "enum E }{ A };\n", "enum E  { A };\n"},
    {"StrayBraceInAStatementsLaterLine", "f(a,\n  }for (;;) x;\n", "f(a,\n   for (;;) x;\n"},
    // A splice in a word keeps the word; one after a line comment only goes on with it.
    {"SpliceInsideADirectivesWord", "{\n  #i\\\nf A\n  #endif\n}\n",
     "{\n    #i\\\nf A\n    #endif\n}\n"},
    {"LineCommentSplicedIntoALiteralsLine", "{t//\\\n\"\\\na",
     "{\n    t//\\\n    \"\\\na\n    \n}\n"},
};

INSTANTIATE_TEST_SUITE_P(Tables, FormatCases, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shapes of real C that the analysis once misread, so that saving changed their code: each
// saves in the layout given, keeps its code, and reads back as it saved.
class RealShapes : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RealShapes, SaveInTheirLayoutWithTheSameCode)
{
    const FormatCase& shape = GetParam();
    const std::string once = Format(shape.input);
    EXPECT_EQ(once, shape.output) << shape.name;
    EXPECT_EQ(Format(once), once) << shape.name;
    CodeComparison code(shape.input);
    code.Add(once);
    EXPECT_TRUE(code.Finish()) << shape.name << ": line " << code.Line() << ", " << code.What();
}

const FormatCase realShapes[] = {
    // A continuation line that begins with "enum" is a parameter, not an enumeration.
    {"EnumerationParameterOnAContinuationLine",
     "static int add_entry(struct hmc_info *info,\n\t\t     enum entry_type type,\n"
     "\t\t     u64 size)\n{\n\tinfo->count++;\n\treturn 0;\n}\n",
     "static int add_entry(struct hmc_info *info,\n                     enum entry_type type,\n"
     "                     u64 size)\n{\n    info->count++;\n    return 0;\n}\n"},
    {"FunctionThatReturnsAnEnumeration",
     "enum mode\nget_mode (void)\n{\n  return m;\n}\n",
     "enum mode\nget_mode (void)\n{\n    return m;\n}\n"},
    {"FunctionThatReturnsAnEnumerationAfterAQualifier",
     "static\nenum mode get_mode(int a) const\n{\n  return m;\n}\n",
     "static\nenum mode get_mode(int a) const\n{\n    return m;\n}\n"},
    {"EnumerationRunsToItsSemicolon", "enum e {\n\tA = (1 << 2),\n\tB\n};\nx;\n",
     "enum e {\n        A = (1 << 2),\n        B\n};\nx;\n"},
    {"EnumerationAfterAnUnfinishedStatement", "DECLARE(x)\nenum e { A, B };\ny;\n",
     "DECLARE(x)\nenum e { A, B };\ny;\n"},
    {"ElseThenForStillReadsTheHeader", "else\nfor (i = 0; i < n; i++) {\n  y;\n}\n",
     "else\nfor (i = 0; i < n; i++)\n{\n    y;\n}\n"},
    // A tab inside a literal is a character of the string; outside it is layout.
    {"TabInAStringLiteral", "void f() {\n\tprintf(\"\tcount = %d\\n\", n);\n}\n",
     "void f()\n{\n    printf(\"\tcount = %d\\n\", n);\n}\n"},
    {"TabInACharacterLiteral", "c = '\t';\n", "c = '\t';\n"},
    {"TabInARawString", "s = R\"x(a\tb\")x\";\n", "s = R\"x(a\tb\")x\";\n"},
    {"TabAfterAnEscapedQuote", "s = \"\\\"\t\";\n", "s = \"\\\"\t\";\n"},
    {"TabsOutsideLiteralsExpand", "x =\t1; s = \"\t\";\t// a\tb\n",
     "x =     1;\ns = \"\t\";\n// a    b\n"},
    {"TabInALiteralOfADirective", "#define FMT\t\"\tx\"\n", "#define FMT     \"\tx\"\n"},
    {"TabInAnAssemblyString", "asm(\"\t.pushsection .rodata\\n\"\n    \"\t.popsection\\n\");\n",
     "asm(\"\t.pushsection .rodata\\n\"\n    \"\t.popsection\\n\");\n"},
    {"QuoteInACommentOpensNoLiteral", "/* don't\tstop */\nx;\n", "/* don't        stop */\nx;\n"},
    {"TabInABodysRestAfterABrace", "f() { s = \"\t\";\n}\n", "f()\n{\n    s = \"\t\";\n}\n"},
    // For the compiler a block comment that a directive opens goes on with the directive.
    {"DirectiveCommentRunsOn", "#define A 1 /* one\n\t\t     * (two) */\nenum e { B };\n",
     "#define A 1 /* one\n                     * (two) */\nenum e { B };\n"},
    {"QuoteInADirectivesCommentOpensNoLiteral", "#define A \\\n  /* it's\n  b\t*/ 1\n",
     "#define A \\\n  /* it's\n  b     */ 1\n"},
};

INSTANTIATE_TEST_SUITE_P(Tables, RealShapes, ::testing::ValuesIn(realShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets how long a line may be before the loader breaks it, for one scope.
class LongLineLimit {
public:
    explicit LongLineLimit(size_t limit) : usual(longLine) { longLine = limit; }
    ~LongLineLimit() { longLine = usual; }
    LongLineLimit(const LongLineLimit&) = delete;
    LongLineLimit& operator=(const LongLineLimit&) = delete;

private:
    size_t usual;
};

std::string FormatWithLongLine(const std::string& text, size_t limit)
{
    LongLineLimit scoped(limit);
    return Format(text);
}

// A long line is broken only where the analysis cuts it anyway, so that what is saved is
// what the unbroken line gives: with every line broken at every cut as well.
TEST(LongLines, AreBrokenOnlyWhereTheAnalysisCutsThem)
{
    std::vector<std::string> inputs = {
        "{};\0//"s,  // a closing brace's ";" before a line comment
        "{{'\\\n'}}e\tc",  // a tab in a line that continues a literal, expanded after a cut
        // ... and after the ";" that a closed body takes, which is out before the tabs expand
        "{\"\\\n\"};\"\ta",
        "{\"\\\n\"} \t;\t\"\ta",
        "f() { a; } b; { c = {1, 2}; } enum E { A }; for (i = 0; i < n; i++) { x; }\n",
        "f() { /* c */ x; \"s;{\" ; } }; y; // z\n",
        "{ { { } } } } }; x; case 1: y; #define A { ;\n",
    };
    for (const FormatCase& testCase : formatCases)
        inputs.push_back(testCase.input);
    for (const std::string& input : inputs)
        EXPECT_EQ(FormatWithLongLine(input, 0), Format(input)) << input;
}

TEST(LongLines, LongerThanTheLimitSaveAsIfUnbroken)
{
    std::string line;
    while (line.size() < 3 * longLine)
        line += "x = f(a, \"s;{}\", 1); if (y) { z = {1, 2}; } /* c */ while (0) { {} } ";
    const std::string text = "void g() {\n" + line + "\n}\n" + line;
    EXPECT_EQ(Format(text), FormatWithLongLine(text, std::string::npos));
}

// The tokens of C or C++ text, comments and line splices left out, and without any ";" that
// directly follows a "}": the writer may move such a ";" from the text into the brace's line.
std::vector<std::string> Tokens(const std::string& source)
{
    std::string text;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] == '\n')
            ++i;
        else if (source[i] == '\\' && source.compare(i, 3, "\\\r\n") == 0)
            i += 2;
        else
            text += source[i];
    }
    std::vector<std::string> tokens;
    auto isWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else if (isWord(c)) {
            size_t end = i;
            while (end < text.size() && isWord(text[end]))
                ++end;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else if (c == ';' && !tokens.empty() && tokens.back() == "}") {
            ++i;
        } else {
            tokens.emplace_back(1, c);
            ++i;
        }
    }
    return tokens;
}

// The tokens around the first place where `got` leaves `expected`, or "" when equal.
std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected)
{
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    if (i == got.size() && i == expected.size())
        return "";
    auto window = [i](const std::vector<std::string>& tokens) {
        std::string shown;
        for (size_t k = i < 8 ? 0 : i - 8; k < tokens.size() && k < i + 8; ++k)
            shown += (k == i ? " >>" : " ") + tokens[k];
        return shown;
    };
    return "token " + std::to_string(i) + "\n  got:     " + window(got) +
           "\n  expected:" + window(expected);
}

unsigned Seed()
{
    unsigned seed = 20240611;
    if (const char* chosen = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return seed;
}

// Random lines built from pieces that reach the analysis' corners: braces, unfinished
// statements, open comments and literals, continued directives, labels, initializers.
std::string RandomPieces(std::mt19937& random)
{
    static const std::vector<std::string> pieces = {
        "{", "}", ";", "};", "if (a)", "else", "do", "while (b);", "for (i = 0; i < n; i++)",
        "x = 1;", "f(a,", "b)", "/* c", "*/", "// d", "\"s\\", "t\"", "'c'", "#define M \\",
        "#if X", "#endif", "case 1:", "default:", "enum E {", "A, B", "int v[] = {", "1, 2",
        "struct S", "try", "catch (...)", "\t", "    ", "\r", "x", "= {", "[] { g(); }", "",
        "return {1};", "typedef struct {", "} T;", "\"a;{}\"", "'}'"};
    std::uniform_int_distribution<int> lineCount(1, 30);
    std::uniform_int_distribution<int> pieceCount(0, 3);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> indent(0, 9);
    std::string text;
    int lines = lineCount(random);
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            text += '\n';
        text += std::string(static_cast<size_t>(indent(random) / 2), ' ');
        for (int i = pieceCount(random); i > 0; --i)
            text += pieces[piece(random)] + ' ';
    }
    if (random() % 2 == 0)
        text += '\n';
    return text;
}

// Text with unbalanced braces need not settle at once: the writer closes a body that the text
// left open, and a later load may give that brace to an enumeration or an initializer that the
// text left open; a stray "}" that is blanked out can leave a ";" right after a body's brace.
// Later saves move and add only braces and semicolons, and every load gives a sound tree.
TEST(FixedPoint, PiecesOfCodeKeepTheirTextOverSaves)
{
    auto text = [](const std::string& source) {
        std::vector<std::string> tokens = Tokens(source);
        std::erase_if(tokens, [](const std::string& token) {
            return token == "}" || token == ";";
        });
        return tokens;
    };
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
        const std::string source = RandomPieces(random);
        const std::string once = Format(source);
        std::string later = once;
        for (int save = 2; save <= 4; ++save) {
            later = Format(later);
            ASSERT_EQ(FirstDifference(text(later), text(once)), "")
                << "seed " << seed << ", round " << round << ", save " << save
                << ", source:\n"
                << source;
        }
    }
}

// A random file of well-formed C and C++: nested bodies in every brace style, with the
// statements, comments, directives and closings that real code has.
class CodeWriter {
public:
    explicit CodeWriter(std::mt19937& random) : random(random) {}

    std::string File()
    {
        text.clear();
        Statements(0, 1 + Pick(12));
        if (Pick(2) == 0)
            text += '\n';
        return text;
    }

private:
    int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void Line(int depth, const std::string& line)
    {
        static const char* const indents[] = {"    ", "  ", "\t", "   "};
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        for (int i = 0; i < depth; ++i)
            text += indents[Pick(4)];
        text += line;
        if (Pick(8) == 0 && line.back() != '\\')
            text += "  ";
    }

    void Statements(int depth, int count)
    {
        for (int i = 0; i < count; ++i)
            Statement(depth);
    }

    void Body(int depth, const std::string& header, const std::string& after)
    {
        if (Pick(2) == 0) {
            Line(depth, header + " {");
        } else {
            Line(depth, header);
            Line(depth, "{");
        }
        if (depth < 6)
            Statements(depth + 1, Pick(5));
        Line(depth, "}" + after);
    }

    void Statement(int depth)
    {
        static const char* const simple[] = {
            "x = 1;", "f(a,\n      b);", "/* c\n * d\n */", "// e", "", "case 1:", "default:",
            "#define M(x) \\\n    do { x; } while (0)", "if (a)\n    x;", "enum E { A, B };",
            "int v[] = {1, 2};", "s = \"a;{\";", "c = '}';", "return {1, 2};",
            "auto f = [] { g(); };", "#if X", "#endif", "s = \"a\\\nb\";", "x = 1; y = 2;",
            "done: ;", "int w[] = {\n    1,\n    2\n};", "t = a ? b : c; // c {"};
        switch (Pick(depth < 6 ? 16 : 1)) {
        case 1:
            Body(depth, "if (a)", "");
            if (Pick(2) == 0)
                Body(depth, "else", "");
            break;
        case 2:
            Body(depth, "for (i = 0; i < n; i++)", "");
            break;
        case 3:
            Body(depth, "do", " while (x);");
            break;
        case 4:
            Body(depth, "struct S", ";");
            break;
        case 5:
            Body(depth, "typedef struct", Pick(2) == 0 ? " T;" : "\nT;");
            break;
        case 6:
            Body(depth, "try", "");
            Body(depth, "catch (...)", "");
            break;
        case 7:
            Body(depth, "void f(int a = {})", "");
            break;
        case 8:
            Body(depth, "A::A() : v{1, 2}", "");
            break;
        case 9:
            Body(depth, "foo([]", ");");
            break;
        case 10:
            Body(depth, "switch (a)", "");
            break;
        default:
            for (const char* piece = simple[Pick(std::size(simple))];;) {
                const char* end = std::strchr(piece, '\n');
                Line(depth, std::string(piece, end ? end : piece + std::strlen(piece)));
                if (!end)
                    break;
                piece = end + 1;
            }
            break;
        }
    }

    std::mt19937& random;
    std::string text;
};

TEST(FixedPoint, WellFormedCodeSettlesAtOnceAndKeepsItsTokens)
{
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    CodeWriter writer(random);
    for (int round = 0; round < 300; ++round) {
        const std::string source = writer.File();
        const std::string once = Format(source);
        ASSERT_EQ(Format(once), once) << "seed " << seed << ", round " << round << ", source:\n"
                                      << source;
        ASSERT_EQ(FirstDifference(Tokens(once), Tokens(source)), "")
            << "seed " << seed << ", round " << round << ", source:\n"
            << source;
    }
}

// Four blanks for every level would make a file nested thousands deep grow with the square
// of its depth when saved; past a depth that code does not reach by hand, indentation stays.
TEST(FixedPoint, IndentationStopsGrowingDeepDown)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "f() {\n";
        text += "x;\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    };
    auto deepestLine = [](const std::string& saved) {
        const size_t at = saved.find("x;");
        return saved.substr(saved.rfind('\n', at) + 1, at + 2 - saved.rfind('\n', at) - 1);
    };
    EXPECT_EQ(deepestLine(Format(nested(32))), std::string(4 * 32, ' ') + "x;");
    EXPECT_EQ(deepestLine(Format(nested(33))), std::string(4 * 32, ' ') + "x;");

    const std::string once = Format(nested(3000));
    EXPECT_LT(once.size(), 3000u * 3 * (4 * 32 + 8));
    EXPECT_EQ(Format(once), once);
}

TEST(RealFiles, KeepTheirTokensAndReachAFixedPoint)
{
    const char* const files[] = {
        "/usr/include/stdio.h",
        "/usr/include/stdlib.h",
        "/usr/include/unistd.h",
        "/usr/include/x86_64-linux-gnu/sys/stat.h",
        "/usr/include/gtest/gtest.h",
        "/usr/include/gtest/internal/gtest-port.h",
        "/usr/include/c++/12/bits/stl_vector.h",
        "/usr/include/c++/12/bits/basic_string.h",
        "/usr/include/c++/12/bits/shared_ptr_base.h",
        "/usr/include/c++/12/functional",
        "/usr/include/x86_64-linux-gnu/qt6/QtCore/qstring.h",
        "/usr/include/x86_64-linux-gnu/qt6/QtCore/qlist.h",
    };
    int checked = 0;
    for (const char* fileName : files) {
        if (!std::filesystem::exists(fileName))
            continue;
        ++checked;
        const std::string original = ReadBytes(fileName);
        const std::string once = Format(original);
        EXPECT_EQ(FirstDifference(Tokens(once), Tokens(original)), "") << fileName;
        EXPECT_EQ(Format(once), once) << fileName;
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the system headers is installed";
}

TEST(RealFiles, TokenizerSeesWhatMatters)
{
    EXPECT_EQ(Tokens("a/* x */b // y\n\"s;\\\"\" '}' };\\\nc"),
              (std::vector<std::string>{"a", "b", "\"s;\\\"\"", "'}'", "}", "c"}));
}

}  // namespace
}  // namespace quillet
