/*
 * Checks how Analyse turns the raw lines of a block into a tree of nested blocks, and how it
 * repairs a tree whose text was edited. Two routes lead into it: AnalyseText loads a whole text
 * into one top-level block, while the editing tests set up a given tree with BuildTree and analyse
 * one node of it. The result is compared as text from DumpTree, with CheckTree confirming first
 * that the links between the nodes are sound. Where it matters that lines or nodes are moved and
 * not copied, addresses noted before the call are compared afterwards. The last tests damage a
 * node on purpose to see the fatal messages, and run a very deep text on a small stack.
 */
#include "model/analyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/integrity_trap.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::DumpTree;

// A text with n line feeds gives n + 1 lines, so the result is not empty even for an empty text.
// "a\n\nb" gives "a", "" and "b": after the feed at 1 the search resumes at 2 and finds the next
// feed at once, which yields the empty line. A final line feed likewise yields an empty last line,
// which is why such a text ends in an empty block.
std::vector<std::string> SplitAtLineFeeds(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Needs at least one text, since front() of an empty vector is undefined; SplitAtLineFeeds
// guarantees that. The first text goes into the line that is current after ClearStrings, and the
// others into the lines AddAfterString adds, so n texts need n - 1 additions.
void FillLines(StringsOfNode& lines, const std::vector<std::string>& texts)
{
    lines.ClearStrings();
    lines.current->text = texts.front();
    for (size_t i = 1; i < texts.size(); ++i) {
        lines.AddAfterString();
        lines.current->text = texts[i];
    }
}

class AnalyseTest : public ::testing::Test {
protected:
    // Puts `text` (lines split at line feeds) into the one top-level block of `root`, as the
    // loader does, analyses it and returns the tree's dump.
    std::string AnalyseText(const std::string& text, bool loading = true)
    {
        // Dropping the earlier tree lets one test analyse several texts in turn. The root is then
        // marked expanded by hand because it now has a sub node, and only a node without any may
        // be a leaf.
        root.ClearSubNodes();
        root.AddAfterSubNode();
        root.SetState(StateExpanded);
        FillLines(root.firstSub->strings, SplitAtLineFeeds(text));
        AnalysisContext context;
        // Loading mode decides how indentation and closing braces are treated; the tests that pass
        // false show the difference.
        context.loadingMode = loading;
        Analyse(*root.firstSub, context);
        // Checked before the dump, so that a broken link is reported together with the text that
        // caused it. An empty string from CheckTree means that it found nothing wrong.
        EXPECT_EQ(CheckTree(root), "") << text;
        return DumpTree(root);
    }

    // Held by pointer: a node's destructor may throw (under an integrity trap), which the
    // fixture's destructor must not declare.
    std::unique_ptr<Node> rootHolder = std::make_unique<Node>();
    // Must stay below rootHolder: members are initialised in the order of their declaration, and
    // this reference is bound to the node the holder already owns.
    Node& root = *rootHolder;
};

TEST_F(AnalyseTest, TenLineExampleBecomesTwoTopLevelBlocks)
{
    std::string text =
        "int main()\n{\n  a = 1;\n  if (x)\n  {\n    b = 2;\n  }\n  c = 3;\n}\nd = 4;";
    EXPECT_EQ(AnalyseText(text),
              "Plain closed bare \"int main()\"\n"
              "  Plain leaf \"a = 1;\"\n"
              "  If closed bare \"if (x)\"\n"
              "    Plain leaf \"b = 2;\"\n"
              "  Plain leaf \"c = 3;\"\n"
              "Plain leaf \"d = 4;\"\n");
    // Kinds decide the colours: a level-1 block with a body is 2, an "if" at level 2 is 9.
    EXPECT_EQ(root.firstSub->colorIndex, 2);
    // The first block in the body is "a = 1;", so its next sibling is the "if".
    EXPECT_EQ(root.firstSub->firstSub->next->colorIndex, 9);
}

// One row of the table below. The three strings are literals, so the pointers stay valid for the
// whole run.
struct TreeCase {
    const char* name;
    const char* text;  // the lines of a file, as the reader gives them
    const char* tree;  // DumpTree after the analysis while loading
};

// Found by GoogleTest through the argument's namespace. Without it a parameter is printed as the
// raw bytes of its pointers, which say nothing to a reader and can differ between runs.
void PrintTo(const TreeCase& treeCase, std::ostream* out)
{
    *out << treeCase.name;
}

// Takes WithParamInterface and not TestWithParam, because the latter derives from ::testing::Test
// as well and the fixture would then contain that base twice.
class AnalyseCases : public AnalyseTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(AnalyseCases, GiveTheExpectedTree)
{
    EXPECT_EQ(AnalyseText(GetParam().text), GetParam().tree) << GetParam().name;
}

// In a dump, "bare" marks a body closed by "}" and "semi" one closed by "};"; then come the
// block's lines, each in quotes. Indentation is taken off relative to the first line: in "    x =
// f(a," the statement starts after 4 spaces, so the 10 before "b);" become 6. Inside a block
// comment the same holds, and 7 spaces before "b" become 3. A semicolon is absorbed into "semi"
// across blank lines, but a comment or directive in between keeps it as a block of its own.
const TreeCase treeCases[] = {
    {"TwoStatementsOnOneLine", "x = 1; y = 2;",
     "Plain leaf \"x = 1;\"\n"
     "Plain leaf \"y = 2;\"\n"},
    {"BlankLineBetweenStatements", "a;\n\nb;",
     "Plain leaf \"a;\"\n"
     "Plain leaf \"\"\n"
     "Plain leaf \"b;\"\n"},
    {"TrailingCommentStaysWithItsStatement", "x = 1; // note", "Plain leaf \"x = 1; // note\"\n"},
    {"TextAfterSemicolonSplits", "x = 1; y",
     "Plain leaf \"x = 1;\"\n"
     "Plain leaf \"y\"\n"},
    {"HeaderAndBraceOnTheNextLine", "if (a)\n{\nx;\n}",
     "If closed bare \"if (a)\"\n"
     "  Plain leaf \"x;\"\n"},
    {"SemicolonAfterClosingBraceCloses", "struct S {\nint a;\n};\nint b;",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"int b;\"\n"},
    {"SemicolonAfterBraceAtTheVeryEnd", "struct S {\nint a;\n};",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"},
    {"SemicolonAfterBraceBeforeFinalLineEnd", "struct S {\nint a;\n};\n",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"\"\n"},
    {"BodyWithoutBracesStaysOneBlock", "if (a)\n  x = 1;", "If leaf \"if (a)\" \"  x = 1;\"\n"},
    {"BracesOnOneLine", "if (a) { x = 1; }",
     "If closed bare \"if (a)\"\n"
     "  Plain leaf \"x = 1;\"\n"},
    {"CaseLabelJoinsItsStatement", "case 1:\nx = 1;", "Plain leaf \"case 1:\" \"x = 1;\"\n"},
    {"LabelAloneIsABlock", "default:\nx = 1;",
     "Plain leaf \"default:\"\n"
     "Plain leaf \"x = 1;\"\n"},
    {"LineComment", "// note\nx;",
     "Plain leaf \"// note\"\n"
     "Plain leaf \"x;\"\n"},
    {"BlockCommentLinesLoseTheCommentsIndentation", "    /* a\n       b\n    */\n    x;",
     "Plain leaf \"/* a\" \"   b\" \"*/\"\n"
     "Plain leaf \"x;\"\n"},
    {"CommentInsideAStatementLosesItsIndentationToo", "    x = f(a, /* c\n           d */ b);",
     "Plain leaf \"x = f(a, /* c\" \"       d */ b);\"\n"},
    {"TabsInABlockCommentAreExpanded", "\t/* a\n\t * b */",
     "Plain leaf \"/* a\" \" * b */\"\n"},
    {"ClosingBraceAtTopLevelIsBlanked", "}\nx;",
     "Plain leaf \"\"\n"
     "Plain leaf \"x;\"\n"},
    {"EnumIsOneStatement", "enum E {\nA,\nB\n};",
     "Plain leaf \"enum E {\" \"A,\" \"B\" \"};\"\n"},
    {"InitializerIsOneStatement", "int v[] = {\n1, 2\n};",
     "Plain leaf \"int v[] = {\" \"1, 2\" \"};\"\n"},
    {"OpenCommentIsClosed", "x;\n/* start\nmore", "Plain leaf \"x;\"\n"
                                                  "Plain leaf \"/* start\" \"more*/\"\n"},
    {"OpenDirectiveGetsAnEmptyLine", "#define A \\", "Plain leaf \"#define A \\\\\" \"\"\n"},
    {"OpenLiteralAtTheEndGetsAnEmptyLine", "s = \"a\\", "Plain leaf \"s = \\\"a\\\\\" \"\"\n"},
    {"StatementRunningOutStaysAsItIs", "x = 1\n+ 2", "Plain leaf \"x = 1\" \"+ 2\"\n"},
    {"ElseAfterClosingBrace", "if (a) {\nx;\n} else {\ny;\n}",
     "If closed bare \"if (a)\"\n"
     "  Plain leaf \"x;\"\n"
     "Else closed bare \"else\"\n"
     "  Plain leaf \"y;\"\n"},
    {"DoWhile", "do {\nx();\n} while (y);",
     "Do closed bare \"do\"\n"
     "  Plain leaf \"x();\"\n"
     "While leaf \"while (y);\"\n"},
    {"ForSwitchAndWhileKinds", "for (;;) {\nswitch (a) {\nwhile (b) {\n}\n}\n}",
     "For closed bare \"for (;;)\"\n"
     "  Switch closed bare \"switch (a)\"\n"
     "    While closed bare \"while (b)\"\n"
     "      Plain leaf \"\"\n"},
    {"EmptyBodyKeepsAnEmptyStatement", "void f() {}",
     "Plain closed bare \"void f()\"\n"
     "  Plain leaf \"\"\n"},
    {"IndentationOfContinuationLinesIsRelative", "    x = f(a,\n          b);",
     "Plain leaf \"x = f(a,\" \"      b);\"\n"},

    // How a body closed in the text is remembered.
    {"TypedefNameOnTheNextLine", "typedef struct {\nint a;\n}\nName;",
     "Plain closed bare \"typedef struct\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"Name;\"\n"},
    {"LambdaArgument", "foo([] { run(); });",
     "Plain closed bare \"foo([]\"\n"
     "  Plain leaf \"run();\"\n"
     "Plain leaf \");\"\n"},
    {"MemberInitializerBeforeTheBody", "A() : v{1, 2} {\n}",
     "Plain closed bare \"A() : v\"\n"
     "  Plain leaf \"1, 2\"\n"
     "Plain closed bare \"\"\n"
     "  Plain leaf \"\"\n"},
    {"TryAndCatch", "try {\nf();\n} catch (...) {\ng();\n}",
     "Plain closed bare \"try\"\n"
     "  Plain leaf \"f();\"\n"
     "Plain closed bare \"catch (...)\"\n"
     "  Plain leaf \"g();\"\n"},
    {"BracedReturnValue", "if (x) return {1, 2};",
     "If closed semi \"if (x) return\"\n"
     "  Plain leaf \"1, 2\"\n"},
    {"SemicolonAfterBlankLines", "struct S {\nint a;\n}\n\n;\nx;",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"\"\n"
     "Plain leaf \"x;\"\n"},
    {"SemicolonSharingItsLine", "struct S {\nint a;\n}\n  ; x;",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"x;\"\n"},
    {"CommentBeforeTheSemicolon", "struct S {\nint a;\n} // c\n;",
     "Plain closed bare \"struct S\"\n"
     "  Plain leaf \"int a;\"\n"
     "Plain leaf \"// c\"\n"
     "Plain leaf \";\"\n"},
    {"DirectiveBeforeTheSemicolon", "struct S {\n#if A\n}\n#endif\n;",
     "Plain closed bare \"struct S\"\n"
     "  Plain leaf \"#if A\"\n"
     "Plain leaf \"#endif\"\n"
     "Plain leaf \";\"\n"},
    {"OnlyTheFirstSemicolonAfterTheBraceGoes", "struct S {\n};;",
     "Plain closed semi \"struct S\"\n"
     "  Plain leaf \"\"\n"
     "Plain leaf \";\"\n"},

    // Empty statements the code needs stay.
    {"EmptyStatementInABody", "f() { ; }",
     "Plain closed bare \"f()\"\n"
     "  Plain leaf \";\"\n"},
    {"EmptyStatementAfterALabel", "f() {\ndone:\n;\n}",
     "Plain closed bare \"f()\"\n"
     "  Plain leaf \"done:\"\n"
     "  Plain leaf \";\"\n"},
    {"EmptyStatementAfterAPragma", "#pragma omp barrier\n;\nx;",
     "Plain leaf \"#pragma omp barrier\"\n"
     "Plain leaf \";\"\n"
     "Plain leaf \"x;\"\n"},
    {"DoubleSemicolon", "x;;", "Plain leaf \"x;\"\nPlain leaf \";\"\n"},

    // Braces that the scanner passes over.
    {"DefaultArgumentInitializer", "void f(int a = {})\n{\nx;\n}",
     "Plain closed bare \"void f(int a = {})\"\n"
     "  Plain leaf \"x;\"\n"},
    {"LambdaInsideAnInitializer", "auto v = {[] { f(); }, g};\nx;",
     "Plain leaf \"auto v = {[] { f(); }, g};\"\n"
     "Plain leaf \"x;\"\n"},
    {"DirectiveInsideAStatement", "PUSH_WARNINGS\n#define WRAP(x) ({ x; })\nint y;",
     "Plain leaf \"PUSH_WARNINGS\" \"#define WRAP(x) ({ x; })\" \"int y;\"\n"},
    {"ContinuedDirectiveInsideAStatement", "X\n#define W { \\\n  }\nint y;",
     "Plain leaf \"X\" \"#define W { \\\\\" \"  }\" \"int y;\"\n"},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and consist
// of letters, digits and underscores only. Without the lambda the tests would carry just their
// index.
INSTANTIATE_TEST_SUITE_P(Tables, AnalyseCases, ::testing::ValuesIn(treeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same kind of text as in the table, but with loading off. "  y = 2;" and "  z;" keep their
// two spaces, and the "if" shows neither "bare" nor "semi" although a brace closes it, because
// nothing follows that brace. When text does follow, the closing is recorded while editing too, as
// the next brace test shows.
TEST_F(AnalyseTest, OutsideLoadingIndentationStaysAndBodiesRememberNothingAtTheEnd)
{
    EXPECT_EQ(AnalyseText("x = 1;  y = 2;\nif (a) {\n  z;\n}", false),
              "Plain leaf \"x = 1;\"\n"
              "Plain leaf \"  y = 2;\"\n"
              "If closed \"if (a)\"\n"
              "  Plain leaf \"  z;\"\n");
}

TEST_F(AnalyseTest, BlockCommentLinesKeepTheirIndentationOutsideLoading)
{
    EXPECT_EQ(AnalyseText("/* a\n       b */", false), "Plain leaf \"/* a\" \"       b */\"\n");
}

// Editing put a "}" into the first of three statements. What stands behind the brace in the text
// has to leave the body with it: "b;" becomes a sibling of "f()", and "c;" and "d;" follow it in
// their old order, ahead of "e;".
TEST_F(AnalyseTest, ClosingBraceMovesTheFollowingSiblingsAfterTheBody)
{
    BuildTree(root,
              "Plain closed \"f()\"\n"
              "  Plain leaf \"a; } b;\"\n"
              "  Plain leaf \"c;\"\n"
              "  Plain leaf \"d;\"\n"
              "Plain leaf \"e;\"\n");
    // The argument is the floor. The edited block is at level 2, which is above floor 1, so its
    // brace may close "f()".
    Analyse(*root.firstSub->firstSub, testing::EditingAnalysis(1));
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain closed bare \"f()\"\n"
              "  Plain leaf \"a;\"\n"
              "Plain leaf \"b;\"\n"
              "Plain leaf \"c;\"\n"
              "Plain leaf \"d;\"\n"
              "Plain leaf \"e;\"\n");
}

// One tree with two floors. The block is at level 2: with floor 2 its brace may not close anything
// and leaves an empty block in its place, while with floor 1 it ends the body.
TEST_F(AnalyseTest, BraceAtOrBelowTheFloorIsBlanked)
{
    const std::string tree =
        "Plain closed \"f()\"\n"
        "  Plain leaf \"a; }\"\n";
    BuildTree(root, tree);
    Analyse(*root.firstSub->firstSub, testing::EditingAnalysis(2));
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain closed \"f()\"\n"
              "  Plain leaf \"a;\"\n"
              "  Plain leaf \"\"\n");

    // Built anew, since the first analysis has already changed the tree.
    BuildTree(root, tree);
    // Nothing stands behind the brace, so no block is added after "f()", and its closing is not
    // recorded either.
    Analyse(*root.firstSub->firstSub, testing::EditingAnalysis(1));
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain closed \"f()\"\n"
              "  Plain leaf \"a;\"\n");
}

// A top-level block has only the root above it, so the brace cannot end a body even with floor 0.
// It is overwritten with a space instead of being cut out: " } b;" becomes "   b;" with three
// spaces, and the columns behind it stay the same.
TEST_F(AnalyseTest, BraceInATopLevelBlockNeverClosesTheRoot)
{
    BuildTree(root, "Plain leaf \"a; } b;\"\n");
    Analyse(*root.firstSub, testing::EditingAnalysis(0));
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain leaf \"a;\"\n"
              "Plain leaf \"   b;\"\n");
}

// The parenthesis is still open at the end of the first block, so the statement goes on into the
// next sibling. The joined block takes over that sibling's body along with its state and closer;
// "y;" is not touched, because "int b)" is followed by a body.
TEST_F(AnalyseTest, UnfinishedStatementJoinsTheNextBlockWithItsBody)
{
    BuildTree(root,
              "Plain leaf \"void f(int a,\"\n"
              "Plain open bare \"int b)\"\n"
              "  Plain leaf \"x;\"\n"
              "Plain leaf \"y;\"\n");
    // Noted before the call, while the two lines still belong to different blocks.
    std::vector<const StringOfNode*> lines{root.firstSub->strings.first,
                                           root.firstSub->next->strings.first};
    Analyse(*root.firstSub, AnalysisContext{});
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain open bare \"void f(int a,\" \"int b)\"\n"
              "  Plain leaf \"x;\"\n"
              "Plain leaf \"y;\"\n");
    // The lines were moved, not copied.
    EXPECT_EQ(root.firstSub->strings.first, lines[0]);
    EXPECT_EQ(root.firstSub->strings.last, lines[1]);
}

// A statement that ends in ";" cannot be the header of a body. The header becomes a leaf, and the
// body goes to a new sibling with an empty line, which keeps the kind, the open state and the
// closer so that nothing inside is lost.
TEST_F(AnalyseTest, StatementEndingBeforeABodyDetachesTheBody)
{
    BuildTree(root,
              "If open bare \"if (x);\"\n"
              "  Plain leaf \"y;\"\n");
    Analyse(*root.firstSub, AnalysisContext{});
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "If leaf \"if (x);\"\n"
              "If open bare \"\"\n"
              "  Plain leaf \"y;\"\n");
}

// The trailing backslash joins the following line to the directive. The added empty line gives it
// something to run into, so the body's text does not become part of the macro; the body itself
// moves to a new block.
TEST_F(AnalyseTest, OpenDirectiveBeforeABodyDetachesItAndGetsAnEmptyLine)
{
    BuildTree(root,
              "Plain closed \"#define A \\\\\"\n"
              "  Plain leaf \"y;\"\n");
    Analyse(*root.firstSub, AnalysisContext{});
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain leaf \"#define A \\\\\" \"\"\n"
              "Plain closed \"\"\n"
              "  Plain leaf \"y;\"\n");
}

// The brace typed into the header starts a body of its own with "a;", which cannot share the node
// with the old one. The old body moves on to a new sibling and keeps "semi", while the new one has
// no closer, since no "}" was read for it.
TEST_F(AnalyseTest, OpeningBraceOnAHeaderWithABodyMakesANewBody)
{
    BuildTree(root,
              "If closed semi \"if (x) { a;\"\n"
              "  Plain leaf \"old;\"\n");
    Analyse(*root.firstSub, AnalysisContext{});
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "If closed \"if (x)\"\n"
              "  Plain leaf \"a;\"\n"
              "If closed semi \"\"\n"
              "  Plain leaf \"old;\"\n");
}

// Calls DetachBody directly, without an analysis, on a block with two header lines and a nested
// body. Both header lines stay behind, and the new block stands between the old one and "z;".
TEST_F(AnalyseTest, DetachBodyMovesTheBodyWithStateKindAndCloser)
{
    BuildTree(root,
              "If open semi \"if (x)\" \"&& y\"\n"
              "  Plain leaf \"a;\"\n"
              "  Plain closed \"b\"\n"
              "    Plain leaf \"c;\"\n"
              "Plain leaf \"z;\"\n");
    Node* body = root.firstSub->firstSub;
    DetachBody(*root.firstSub);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "If leaf \"if (x)\" \"&& y\"\n"
              "If open semi \"\"\n"
              "  Plain leaf \"a;\"\n"
              "  Plain closed \"b\"\n"
              "    Plain leaf \"c;\"\n"
              "Plain leaf \"z;\"\n");
    // The very same child nodes hang under the new block, so pointers to them held elsewhere stay
    // valid.
    EXPECT_EQ(root.firstSub->next->firstSub, body);
    EXPECT_EQ(root.firstSub->next->curSub, root.firstSub->next->lastSub);
}

// Covers both ways a line can leave its block: into a body, and into the rest behind the closing
// brace. Only the text inside a line object may change, as when "  g(a," loses its two spaces.
TEST_F(AnalyseTest, LinesMoveIntoBodiesAndRestsWithoutBeingCopied)
{
    root.ClearSubNodes();
    root.AddAfterSubNode();
    root.SetState(StateExpanded);
    FillLines(root.firstSub->strings, {"f() {", "  g(a,", "    b);", "}", "y;"});
    // LineAt counts from 1, so 2 is "  g(a," and 5 is "y;".
    const StringOfNode* statementStart = root.firstSub->strings.LineAt(2);
    const StringOfNode* rest = root.firstSub->strings.LineAt(5);
    Analyse(*root.firstSub, testing::LoadingAnalysis());
    // ASSERT and not EXPECT, because the comparisons below follow pointers that exist only if the
    // tree has this shape.
    ASSERT_EQ(CheckTree(root), "");
    ASSERT_EQ(DumpTree(root),
              "Plain closed bare \"f()\"\n"
              "  Plain leaf \"g(a,\" \"  b);\"\n"
              "Plain leaf \"y;\"\n");
    EXPECT_EQ(root.firstSub->firstSub->strings.first, statementStart);
    EXPECT_EQ(root.lastSub->strings.first, rest);
}

TEST_F(AnalyseTest, BrokenLeafIsFatal)
{
    BuildTree(root, "Plain leaf \"x;\"\n");
    // A node without sub nodes that claims to be collapsed.
    root.firstSub->state = StateCollapsed;
    EXPECT_EQ(testing::FatalMessageOf([&] { Analyse(*root.firstSub, AnalysisContext{}); }),
              "Fatal error \u21161 function Analyse");
    // Put back before BuildTree replaces the tree, so that the damaged node is not met again while
    // the old blocks are destroyed.
    root.firstSub->state = StateLeaf;

    BuildTree(root, "Plain leaf \"x = 1\"\nPlain leaf \"+ 2;\"\n");
    // Here the statement is unfinished and has a sibling to join, and the leaf's curSub points at
    // that sibling.
    root.firstSub->curSub = root.firstSub->next;
    EXPECT_EQ(testing::FatalMessageOf([&] { Analyse(*root.firstSub, AnalysisContext{}); }),
              "Fatal error \u21162 function Analyse");
    // Undone for the same reason, this time before the fixture destroys the tree.
    root.firstSub->curSub = root.firstSub;
}

// Runs `action` on a thread with a small stack.
void OnSmallStack(void (*action)(void*), void* argument)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared by 10000 levels is about 26 bytes a level, less than a call frame takes. An
    // analysis that recursed once per level would overflow it.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    // A thread function receives a single pointer, so the function and its argument travel
    // together. The struct lives on this function's stack, which is sound only because
    // pthread_join waits for the thread before returning.
    struct Call {
        void (*action)(void*);
        void* argument;
    } call{action, argument};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* raw) -> void* {
                      auto* c = static_cast<Call*>(raw);
                      c->action(c->argument);
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Ten thousand nested bodies, built directly instead of through AnalyseText so that Analyse alone
// runs on the small stack; the checks run on the test's own thread.
TEST_F(AnalyseTest, DeepNestingNeedsNoStack)
{
    constexpr int depth = 10000;
    std::string text = "f()";
    for (int i = 0; i < depth; ++i)
        text += "\n{";
    text += "\nx;";
    for (int i = 0; i < depth; ++i)
        text += "\n}";
    root.ClearSubNodes();
    root.AddAfterSubNode();
    root.SetState(StateExpanded);
    FillLines(root.firstSub->strings, SplitAtLineFeeds(text));
    // A lambda converts to a plain function pointer only if it captures nothing, hence the block
    // is handed over as the argument.
    OnSmallStack(
        [](void* top) { Analyse(*static_cast<Node*>(top), testing::LoadingAnalysis()); },
        root.firstSub);
    ASSERT_EQ(CheckTree(root), "");
    const Node* node = root.firstSub;
    // Each body holds a single block, so following the first child reaches the innermost one.
    while (node->count > 0)
        node = node->firstSub;
    // "f()" is at level 1 and each of the 10000 braces adds one, which puts "x;" at level 10001.
    EXPECT_EQ(node->level, depth + 1);
    EXPECT_EQ(node->strings.first->text, "x;");
}

}  // namespace
}  // namespace quillet
