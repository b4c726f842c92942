// Files whose braces open and close in different branches of conditional compilation load,
// save and load again to the same bytes, with the tokens they had.

#include "document/code_guard.h"
#include "document/quillet.h"
#include "file_helpers.h"
#include "fuzz_checks.h"
#include "model/scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace quillet {
namespace {

using testing::Format;

// Where the code of `after` first differs from that of `before`, or "" when it does not.
std::string CodeDifference(const std::string& before, const std::string& after)
{
    CodeComparison comparison(before);
    comparison.Add(after);
    if (comparison.Finish())
        return "";
    return "line " + std::to_string(comparison.Line()) + ": " + comparison.What();
}

struct ShapeCase {
    const char* name;
    std::string input;
    std::string output;  // empty: only the tokens and the fixed point are checked
};

void PrintTo(const ShapeCase& shape, std::ostream* out)
{
    *out << shape.name;
}

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, KeepTheirTokensAndSettleAtOnce)
{
    const ShapeCase& shape = GetParam();
    const std::string once = Format(shape.input);
    if (!shape.output.empty()) {
        EXPECT_EQ(once, shape.output);
    }
    EXPECT_EQ(CodeDifference(shape.input, once), "") << once;
    EXPECT_EQ(Format(once), once);
}

const ShapeCase shapes[] = {
    {"FunctionHeadPerBranch",
     "#if defined(USE_WIDE_MAIN)\n"
     "int wmain(int argc, wchar_t* argv[]) {\n"
     "#else\n"
     "int main(int argc, char* argv[]) {\n"
     "#endif\n"
     "    return run(argc, argv);\n"
     "}\n",
     "#if defined(USE_WIDE_MAIN)\n"
     "int wmain(int argc, wchar_t* argv[])\n"
     "{\n"
     "    #else\n"
     "    int main(int argc, char* argv[]) {\n"
     "    #endif\n"
     "    return run(argc, argv);\n"
     "}\n"},
    {"TryUnderACondition",
     "void f() {\n"
     "#ifndef NO_EXCEPTIONS\n"
     "    try {\n"
     "#endif\n"
     "        work();\n"
     "#ifndef NO_EXCEPTIONS\n"
     "    } catch (...) {\n"
     "        report();\n"
     "    }\n"
     "#endif\n"
     "}\n",
     ""},
    {"UnbalancedIfZeroAtTheEndOfABody",
     "void f() {\n"
     "    x();\n"
     "#if 0\n"
     "    if (old_path) {\n"
     "        legacy();\n"
     "#endif\n"
     "}\n"
     "int g();\n",
     "void f()\n{\n    x();\n    #if 0\n    if (old_path) {\n    legacy();\n    #endif\n}\n"
     "int g();\n"},
    {"NamespaceUnderACondition",
     "#ifdef LIB_NAMESPACE\nnamespace lib {\n#endif\nint f();\n#ifdef LIB_NAMESPACE\n}\n#endif\n",
     "#ifdef LIB_NAMESPACE\nnamespace lib\n{\n    #endif\n    int f();\n    #ifdef LIB_NAMESPACE\n"
     "}\n#endif\n"},
    {"ExternCGuards",
     "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void);\n#ifdef __cplusplus\n}\n#endif\n",
     "#ifdef __cplusplus\nextern \"C\"\n{\n    #endif\n    int f(void);\n    #ifdef __cplusplus\n"
     "}\n#endif\n"},
    {"ElifChainOfHeads",
     "#if A\nint f() {\n#elif B\nint g() {\n#else\nint h() {\n#endif\n    x();\n}\n", ""},
    {"ErrorBranch",
     "#if A\nint f() {\n#elif B\nint g() {\n#else\n#error no\n#endif\n    x();\n}\n", ""},
    {"IfZeroWithElse", "#if 0\nvoid f() {\n#else\nvoid f(int) {\n#endif\n    x();\n}\n", ""},
    {"NestedConditionals",
     "void f() {\n#ifdef A\n#  ifdef B\n    if (b) {\n#  else\n    if (!b) {\n#  endif\n#else\n"
     "    {\n#endif\n        x();\n    }\n}\n",
     ""},
    {"NestedUnbalancedIfZero",
     "void f() {\n#ifdef A\n    a();\n#if 0\n    if (x) {\n#endif\n#endif\n}\nvoid g() {\n}\n",
     ""},
    {"DirectivesInsideAStatement",
     "void f() {\n    if (a\n#ifdef X\n        && b) {\n#else\n        ) {\n#endif\n        y();\n"
     "    }\n}\n",
     ""},
    {"EachBranchClosesTheBody",
     "void f() {\n#ifdef A\n    a();\n}\n#else\n    b();\n}\n#endif\nint g;\n", ""},
    {"ElsePerBranchPairsUpByItself",
     "void f() {\n    if (a) {\n#ifdef A\n    } else {\n#else\n    } else if (b) {\n#endif\n"
     "        x;\n    }\n}\n",
     ""},
    {"ElsePerBranch",
     "void f() {\n    if (a) {\n#ifdef A\n    } else {\n#else\n    } else if (b) {\n#endif\n"
     "        x;\n    }\n#if 0\n    {\n#endif\n}\n",
     ""},
    {"ClosingBraceThatClosesNothingUnderACondition", "#ifdef A\n}\n#endif\nx;\n", ""},
    {"StructHeadPerBranch",
     "#ifdef A\nstruct S : Base {\n#else\nstruct S {\n#endif\n    int x;\n};\nint y;\n", ""},
    {"CrLf",
     "#if A\r\nint f() {\r\n#else\r\nint g() {\r\n#endif\r\n    x();\r\n}\r\n", ""},
    {"TabsAndIndentedDirectives",
     "void f()\n{\n\t#if 0\n\tif (x) {\n\t\ty();\n\t#endif\n\tz();\n}\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Conditionals, Shapes, ::testing::ValuesIn(shapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Text pasted into a document is read as a file is: the same braces stay text.
TEST_P(Shapes, KeepTheirTokensWhenPasted)
{
    const ShapeCase& shape = GetParam();
    Quillet document;
    const std::unique_ptr<Node> pasted = document.AnalyseText(shape.input);
    EXPECT_EQ(CodeDifference(shape.input, document.BlocksText(*pasted->firstSub,
                                                               *pasted->lastSub)),
              "");
}

unsigned Seed()
{
    unsigned seed = 20241216;
    if (const char* chosen = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return seed;
}

// Random files of the shapes that real code has under conditional compilation, nested in
// each other: code that compiles in the configuration of the first branches (but #if 0).
class ConditionalCodeWriter {
public:
    explicit ConditionalCodeWriter(std::mt19937& random) : random(random) {}

    std::string File()
    {
        text.clear();
        for (int i = 1 + Pick(4); i > 0; --i)
            TopLevel();
        return text;
    }

private:
    int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void Line(int depth, const std::string& line)
    {
        text += std::string(static_cast<size_t>(4 * depth), ' ') + line + "\n";
    }

    std::string Condition()
    {
        static const char* const conditions[] = {"defined(A)", "B", "C > 1", "0"};
        return conditions[Pick(4)];
    }

    void TopLevel()
    {
        switch (Pick(4)) {
        case 0: {
            // A head per branch, one body.
            const int branches = 1 + Pick(3);
            Line(0, "#if " + Condition());
            for (int b = 0; b < branches; ++b) {
                if (b > 0)
                    Line(0, b + 1 == branches && Pick(2) == 0 ? "#else" : "#elif X" +
                                                                              std::to_string(b));
                Line(0, "int f" + std::to_string(b) + "(int a) {");
            }
            Line(0, "#endif");
            Body(1);
            Line(0, "}");
            break;
        }
        case 1:
            // Guards that open and close under the same condition.
            Line(0, "#ifdef __cplusplus");
            Line(0, Pick(2) == 0 ? "extern \"C\" {" : "namespace lib {");
            Line(0, "#endif");
            TopLevelFunction();
            Line(0, "#ifdef __cplusplus");
            Line(0, "}");
            Line(0, "#endif");
            break;
        default:
            TopLevelFunction();
            break;
        }
    }

    void TopLevelFunction()
    {
        Line(0, "void g(void) {");
        Body(1);
        if (Pick(3) == 0) {
            // Dead code left open at the end of the body.
            Line(0, "#if 0");
            Line(1, "if (old) {");
            Line(2, "legacy();");
            Line(0, "#endif");
        }
        Line(0, "}");
    }

    void Body(int depth)
    {
        for (int i = Pick(4); i > 0; --i)
            Statement(depth);
    }

    void Statement(int depth)
    {
        switch (depth < 4 ? Pick(7) : 0) {
        case 0:
            Line(depth, "x = " + std::to_string(Pick(100)) + ";");
            break;
        case 1:
            Line(depth, "if (a) {");
            Body(depth + 1);
            Line(depth, "}");
            break;
        case 2:
            // try under a condition, its catch under the same one.
            Line(0, "#ifndef NO_EXCEPTIONS");
            Line(depth, "try {");
            Line(0, "#endif");
            Body(depth + 1);
            Line(0, "#ifndef NO_EXCEPTIONS");
            Line(depth, "} catch (...) {");
            Body(depth + 1);
            Line(depth, "}");
            Line(0, "#endif");
            break;
        case 3:
            // A balanced block in each branch.
            Line(0, "#if " + Condition());
            Line(depth, "while (b) {");
            Body(depth + 1);
            Line(depth, "}");
            Line(0, "#else");
            Body(depth);
            Line(0, "#endif");
            break;
        case 4:
            // A condition per branch, one body.
            Line(depth, "if (a");
            Line(0, "#ifdef X");
            Line(depth + 1, "&& b) {");
            Line(0, "#else");
            Line(depth + 1, ") {");
            Line(0, "#endif");
            Body(depth + 1);
            Line(depth, "}");
            break;
        case 5:
            // "} else {" per branch.
            Line(depth, "if (a) {");
            Body(depth + 1);
            Line(0, "#if " + Condition());
            Line(depth, "} else {");
            Line(0, "#else");
            Line(depth, "} else if (c) {");
            Line(0, "#endif");
            Body(depth + 1);
            Line(depth, "}");
            break;
        default:
            Line(depth, "/* { */ s = \"}\";");
            break;
        }
    }

    std::mt19937& random;
    std::string text;
};

TEST(ConditionalFiles, KeepTheirTokensAndSettleAtOnce)
{
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    ConditionalCodeWriter writer(random);
    for (int round = 0; round < 200; ++round) {
        const std::string source = writer.File();
        const std::string once = Format(source);
        ASSERT_EQ(CodeDifference(source, once), "")
            << "seed " << seed << ", round " << round << ", source:\n"
            << source << "saved:\n"
            << once;
        ASSERT_EQ(Format(once), once) << "seed " << seed << ", round " << round
                                      << ", source:\n"
                                      << source;
    }
}

// Found by fuzzing: each of these saved text that read back with other braces as text.
TEST(ConditionalFiles, FuzzFindingsLoadAndSaveToAFixedPoint)
{
    const char* const findings[] = {
        // A body under no condition left open at the end, and one opened in a transparent
        // conditional's branch that counts: saving closes both.
        "{\n#if A\nint f() {\n#else\nint g() {\n#endif\n{\nx;\n",
        // Braces kept as text that pair with each other once saving has closed a body.
        "{#if 0\n{#endif\n#if\n}#endif",
        "{{#if\n{#endif\n}#if\n}#endif",
        "{#if\n{#endif\n}#if\n{#endif\n}{",
        // A directive spelled across a splice: indented, its second line parted the word.
        "{#i\\\nf\n{#endif",
    };
    for (const char* finding : findings)
        EXPECT_EQ(fuzz::RoundTripProblem(finding), "") << finding;
}

Quillet& Loaded(Quillet& document, const std::string& bytes)
{
    document.LoadFromBytes(bytes);
    return document;
}

TEST(ConditionalFiles, OnlyARepairOutsideConditionalsChangesTheCode)
{
    struct Case {
        const char* name;
        const char* text;
        int line;  // 0: saving keeps the code
        const char* what;
    };
    const Case cases[] = {
        {"a head per branch", "#if A\nf() {\n#else\ng() {\n#endif\n}\n", 0, ""},
        {"a \"}\" that closes nothing", "x;\n}\ny;\n", 2, "\"}\" is removed"},
        {"a body never closed", "f() {\n    x;\n", 2, "\"}\" is added"},
        {"a \"}\" that closes nothing, after conditionals",
         "#if A\nf() {\n#else\ng() {\n#endif\n}\n}\n}\n", 7, "\"}\" is removed"},
        // Saving writes the byte-order mark again before the blocks.
        {"a UTF-8 file with its byte-order mark", "\xEF\xBB\xBFint a;\n", 0, ""},
    };
    for (const Case& c : cases) {
        Quillet document;
        const std::optional<CodeChange> change = FindCodeChange(Loaded(document, c.text));
        EXPECT_EQ(document.loadedText, c.text) << c.name;
        if (c.line == 0) {
            EXPECT_FALSE(change.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(change.has_value()) << c.name;
        EXPECT_EQ(change->line, c.line) << c.name;
        EXPECT_EQ(change->what, c.what) << c.name;
    }
}

}  // namespace
}  // namespace quillet
