/*
 * Runs ScanStatement over short lists of source lines and checks where it stops, for what reason,
 * and what it leaves in the lines. The scan both reports a result and rewrites texts in place, so
 * a case states the expected stop as well as the expected texts. Each table entry becomes one
 * parameterised test: its lines are loaded into a StringsOfNode, scanned once with the entry's
 * loading mode, and compared. A separate test scans one list twice with deletions in between, to
 * show that no position is carried over from scan to scan.
 */
#include "model/scanner.h"
#include "model/tree_check.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::LinesOf;
using testing::SetLines;
using testing::TextsOf;

// Cannot be mistaken for an expected column, since those start at 0, the value for a blank line.
constexpr int AnyColumn = -1;

// One scan and its expected outcome. An entry gives the lines in full, including those behind the
// statement, so that a scan reaching too far is noticed as well.
struct ScanCase {
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits and underscores only, as GoogleTest demands.
    const char* name;
    std::vector<std::string> lines;
    // Decides what happens to indentation. When true, the first line's indentation is taken off
    // the statement's lines: with 4 blanks before "x = 1 +" and 8 before "2;", the second line
    // keeps 4. A line with less than that loses what it has. When false, indentation stays, though
    // tabs are still expanded.
    bool loading;  // the context's loadingMode
    // The reason for the stop. The cases tell an ending from a shortage of lines: "x = 1;" gives
    // ScanSemicolon, "x = 1" alone gives ScanRunsOut.
    int code;
    int line;    // 1-based position of scanLine
    // Counts the characters up to and including the one that ended the scan, so "x = 1; y = 2;"
    // gives 6. It refers to the text after normalisation: a tab before "x = 1;" becomes 8 blanks
    // and gives 14, or 6 while loading, when the indentation goes.
    int column;  // scanCol, or AnyColumn
    // The texts after the scan; empty when the scan must leave them as they were.
    std::vector<std::string> after;
};

// Columns count the characters of the scanned text, not of the C++ literal, in which quotes and
// backslashes are escaped: the entry EscapedQuoteDoesNotClose is the text s = "a\";"; t and its
// second semicolon is character 11. Braces of enumerations and initializers do not stop the scan,
// so "int a[] = {1, 2};" ends at 17, while the brace after "void f(int a = {})" does, as it opens
// a body. Tabs are kept in a line that continues a literal, where they belong to the string's
// value; there a tab counts as one character. When adding a case that changes texts, list all
// lines in the last member, including untouched ones.
const ScanCase scanCases[] = {
    // Lines that are a statement by their class alone.
    {"BlankLine", {"   ", "x;"}, false, ScanBlank, 1, 0, {"", "x;"}},
    {"BlankLineOfTabs", {"\t\t", "x;"}, true, ScanBlank, 1, 0, {"", "x;"}},
    {"LabelLine", {"public:", "x;"}, false, ScanLabel, 1, 7, {}},
    {"LineComment", {"// note \t", "x;"}, false, ScanLineComment, 1, 7, {"// note", "x;"}},
    {"IndentedLineCommentWhileLoading", {"    // note", "x;"}, true, ScanLineComment, 1, 7,
     {"// note", "x;"}},

    // Directives and their continuations.
    {"Directive", {"#include <x>", "y;"}, false, ScanDirective, 1, 12, {}},
    {"DirectiveAfterLabel", {"lbl: #if X", "y;"}, false, ScanDirective, 1, 10, {}},
    {"DirectiveContinued", {"#define X \\", "  1", "y;"}, false, ScanDirective, 2, 3, {}},
    {"DirectiveContinuedWhileLoading", {"  #define X \\", "    1", "y;"}, true, ScanDirective,
     2, 3, {"#define X \\", "  1", "y;"}},
    {"DirectiveContinuedIntoEmptyLine", {"#define X \\", "", "y;"}, false, ScanDirective, 2, 0,
     {}},
    {"DirectiveOpenOnLastLine", {"#define X \\"}, false, ScanDirectiveOpen, 1, 11, {}},
    {"DirectiveOpenAfterContinuation", {"#define X \\", "  1 \\"}, false, ScanDirectiveOpen, 2,
     5, {}},
    {"DirectiveBackslashBeforeTrailingBlanks", {"#define X \\ \t", "  1", "y;"}, false,
     ScanDirective, 2, 3, {"#define X \\", "  1", "y;"}},

    // Block comments that begin the first line.
    {"BlockCommentOnOneLine", {"/* a */ x;"}, false, ScanComment, 1, 7, {}},
    {"BlockCommentOverLines", {"/* a", "b */ x;"}, false, ScanComment, 2, 4, {}},
    {"BlockCommentEmpty", {"/**/", "x;"}, false, ScanComment, 1, 4, {}},
    {"BlockCommentSlashAfterOpening", {"/*/", "*/"}, false, ScanComment, 2, 2, {}},
    {"BlockCommentOverAnEmptyLine", {"/* a", "", "  x */ y;"}, false, ScanComment, 3, 6, {}},
    {"BlockCommentNeverClosed", {"/* a", "b"}, false, ScanOpenComment, 2, AnyColumn, {}},
    // While loading, a comment's lines lose the indentation like the other lines of a block;
    // otherwise they would keep it and gain the block's on every save.
    {"BlockCommentInnerLinesNormalisedWhileLoading", {"  /* a", "\tb  ", "  */"}, true,
     ScanComment, 3, 2, {"/* a", "      b", "*/"}},
    // While editing they keep their indentation, but lose tabs and trailing blanks as
    // loading would: kept, they would be saved as text that reads back otherwise.
    {"BlockCommentInnerLinesKeepTheirIndentationWhileEditing", {"/* a", "  b  ", "\t* c\t", "*/"},
     false, ScanComment, 4, 2, {"/* a", "  b", "        * c", "*/"}},

    // Statements ended by a semicolon or a brace.
    {"FirstOfTwoStatements", {"x = 1; y = 2;"}, false, ScanSemicolon, 1, 6, {}},
    {"BraceOnNextLine", {"if (a)", "{"}, false, ScanOpenBrace, 2, 1, {}},
    {"OpeningBrace", {"int main() {", "}"}, false, ScanOpenBrace, 1, 12, {}},
    {"ClosingBrace", {"}"}, false, ScanCloseBrace, 1, 1, {}},
    {"ClosingBraceAfterText", {"x = 1 }"}, false, ScanCloseBrace, 1, 7, {}},
    {"RunsOut", {"x = 1"}, false, ScanRunsOut, 1, 5, {}},
    {"RunsOutOverLines", {"x = 1", "  + 2"}, false, ScanRunsOut, 2, 5, {}},
    {"BlankLineInsideStatement", {"x = 1", "", "+ 2;"}, false, ScanSemicolon, 3, 4, {}},
    {"SlashAtEndOfLine", {"a = b /", "c;"}, false, ScanSemicolon, 2, 2, {}},
    {"Division", {"a = b / c;"}, false, ScanSemicolon, 1, 10, {}},

    // The header of "for".
    {"ForHeaderSemicolonsSkipped", {"for (i = 0; i < n; i++) {"}, false, ScanOpenBrace, 1, 25,
     {}},
    {"ForBodyStatementEndsIt", {"for (;;) x();"}, false, ScanSemicolon, 1, 13, {}},
    {"ForNestedParenthesesEndHeaderEarly", {"for (i = f(x); i < n; i++)"}, false, ScanSemicolon,
     1, 14, {}},
    {"ForKeepsItsClassOverLines", {"for (i = 0;", "x = 1; i++) {"}, false, ScanOpenBrace, 2,
     13, {}},
    {"ClassRecomputedOnNextLine", {"x = f(a)", "for (i = 0; i < n; i++) {"}, false,
     ScanOpenBrace, 2, 25, {}},

    // Enumerations and initializers run to their semicolon.
    {"EnumOnOneLine", {"enum E { A, B };"}, false, ScanSemicolon, 1, 16, {}},
    {"EnumOverLines", {"enum E {", "A,", "B", "};"}, false, ScanSemicolon, 4, 2, {}},
    {"ArrayInitializer", {"int a[] = {1, 2};"}, false, ScanSemicolon, 1, 17, {}},
    {"InitializerOverLines", {"int v[] = {", "1, 2", "};"}, false, ScanSemicolon, 3, 2, {}},
    {"NestedInitializer", {"int a[] = {{1,2},{3}};"}, false, ScanSemicolon, 1, 22, {}},
    {"DefaultArgumentInitializerThenBody", {"void f(int a = {})", "{"}, false, ScanOpenBrace,
     2, 1, {}},
    {"InitializerThenBodyOnSameLine", {"void f(int a = {}) {"}, false, ScanOpenBrace, 1, 20,
     {}},
    {"InitializerThenClosingBrace", {"x = {1} }"}, false, ScanCloseBrace, 1, 9, {}},

    // Literals.
    {"StringHidesSemicolonAndBrace", {"s = \"a;{\"; t"}, false, ScanSemicolon, 1, 10, {}},
    {"EscapedQuoteDoesNotClose", {"s = \"a\\\";\"; t"}, false, ScanSemicolon, 1, 11, {}},
    {"TwoBackslashesThenQuoteCloses", {"s = \"a\\\\\"; t"}, false, ScanSemicolon, 1, 10, {}},
    {"StringOpenOnItsLine", {"s = \"abc", "x;"}, false, ScanOpenLiteral, 1, 8, {}},
    {"CharacterOpenOnItsLine", {"c = 'a", "x;"}, false, ScanOpenLiteral, 1, 6, {}},
    {"QuoteInsideCharacter", {"c = '\"'; x"}, false, ScanSemicolon, 1, 8, {}},
    {"EscapedApostrophe", {"c = '\\''; x"}, false, ScanSemicolon, 1, 9, {}},
    {"EscapedBackslashCharacter", {"c = '\\\\'; x"}, false, ScanSemicolon, 1, 9, {}},
    {"ApostropheInsideString", {"s = \"it's\"; x"}, false, ScanSemicolon, 1, 11, {}},
    {"StringContinuedOnNextLine", {"s = \"ab\\", "cd\"; x"}, false, ScanSemicolon, 2, 4, {}},
    {"StringContinuedOnLastLine", {"s = \"ab\\"}, false, ScanLiteralRunsOut, 1, 8, {}},
    {"StringEndingInTwoBackslashesIsOpen", {"s = \"ab\\\\", "x;"}, false, ScanOpenLiteral, 1,
     9, {}},
    {"ContinuedLiteralLineKeepsTabsAndIndentation", {"    s = \"ab\\", "\t  cd\"; x  "}, true,
     ScanSemicolon, 2, 7, {"s = \"ab\\", "\t  cd\"; x"}},

    // Comments inside a statement.
    {"LineCommentHidesBrace", {"a = b // }", "+ c;"}, false, ScanSemicolon, 2, 4, {}},
    {"BlockCommentHidesSemicolon", {"a = b /* ; */ + c;"}, false, ScanSemicolon, 1, 18, {}},
    {"BlockCommentInsideOverLines", {"a = 1 /* x", "y */ + 2;"}, false, ScanSemicolon, 2, 9,
     {}},
    {"BlockCommentInsideNeverClosed", {"a = 1 /* x", "y"}, false, ScanOpenComment, 2,
     AnyColumn, {}},
    {"CommentDoesNotEndAnInitializerStart", {"x = /* c */ {1};"}, false, ScanSemicolon, 1, 16,
     {}},

    // Normalisation of the lines the statement takes.
    {"TabsExpandedWithoutLoading", {"\tx = 1;\t"}, false, ScanSemicolon, 1, 14,
     {"        x = 1;"}},
    {"TabsExpandedAndIndentRemovedWhileLoading", {"\tx = 1;\t"}, true, ScanSemicolon, 1, 6,
     {"x = 1;"}},
    {"RelativeIndentKeptWhileLoading", {"    x = 1 +", "        2;"}, true, ScanSemicolon, 2,
     6, {"x = 1 +", "    2;"}},
    {"IndentKeptWithoutLoading", {"    x = 1 +", "        2;"}, false, ScanSemicolon, 2, 10,
     {"    x = 1 +", "        2;"}},
    {"LessIndentedLaterLine", {"    x = 1 +", "  2;"}, true, ScanSemicolon, 2, 2,
     {"x = 1 +", "2;"}},
    {"LaterLineTabsBeforeIndentRemoval", {"  a = 1 +", "\tb;"}, true, ScanSemicolon, 2, 8,
     {"a = 1 +", "      b;"}},
    {"LinesAfterTheStatementUntouched", {"x = 1;  ", "\t  y;  "}, true, ScanSemicolon, 1, 6,
     {"x = 1;", "\t  y;  "}},

    // A directive inside a statement is passed over, normalised like the statement's lines.
    {"DirectiveInsideStatement", {"PUSH_WARNINGS", "#define WRAP(x) ({ x; })", "int y;"},
     false, ScanSemicolon, 3, 6, {}},
    {"ContinuedDirectiveInsideStatement",
     {"PUSH_WARNINGS", "#define WRAP(x) \\", "  ({ x; })", "int y;"}, false, ScanSemicolon, 4,
     6, {}},
    {"DirectiveInsideStatementNormalised",
     {"    PUSH_WARNINGS", "    #define W(x) \\\t", "      ({ x; })\t", "    int y;"}, true,
     ScanSemicolon, 4, 6, {"PUSH_WARNINGS", "#define W(x) \\", "  ({ x; })", "int y;"}},
    {"DirectiveInsideStatementOnLastLine", {"PUSH", "#endif"}, false, ScanRunsOut, 2, 6, {}},
    {"DirectiveInsideStatementOpenOnLastLine", {"PUSH", "#define A \\"}, false,
     ScanDirectiveOpen, 2, 11, {}},
    {"DirectiveInsideStatementContinuedToLastLine", {"PUSH", "#define A \\", "  { x; }"},
     false, ScanRunsOut, 3, 8, {}},
    {"DirectiveInsideInitializer", {"int a[] = {", "#if X", "1,", "#endif", "2 };"}, false,
     ScanSemicolon, 5, 4, {}},
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

// Needs no members: a case builds its lines and context afresh, so the cases do not depend on the
// order in which they run.
class ScanStatementCase : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanStatementCase, StopsWhereTheStatementEnds)
{
    const ScanCase& c = GetParam();
    StringsOfNode lines;
    SetLines(lines, c.lines, static_cast<int>(c.lines.size()));
    // Taken before the scan, together with the line objects below, for comparison afterwards.
    StringOfNode* current = lines.current;
    // Pointers, not texts: other code may hold on to a line, so normalising has to change the text
    // inside the existing objects and may not replace, add, remove or reorder them.
    const std::vector<StringOfNode*> objects = LinesOf(lines);

    ScanContext context;
    context.loadingMode = c.loading;
    const ScanResult scan = ScanStatement(lines, context);
    EXPECT_EQ(scan.code, c.code);
    EXPECT_EQ(scan.scanLineIndex, c.line);
    // The result names the line twice, by pointer and by number; both must mean the same one.
    EXPECT_EQ(scan.scanLine, lines.LineAt(c.line));
    // Comments that are never closed leave the column open, but their code and line are still
    // checked.
    if (c.column != AnyColumn) {
        EXPECT_EQ(scan.scanCol, c.column);
    }
    // An empty list means unchanged, so a case that expects changes gives the full list. Comparing
    // everything also proves that lines behind the statement were left alone.
    EXPECT_EQ(TextsOf(lines), c.after.empty() ? c.lines : c.after);
    EXPECT_EQ(lines.current, current) << "the scan does not move the current line";
    EXPECT_EQ(LinesOf(lines), objects);
    // The scan must leave a well-formed list behind, which equal texts alone would not show.
    EXPECT_EQ(CheckLines(lines), "");
}

// The last argument turns the entry's name into the test's name, so a failing case can be run
// alone by a filter instead of being known only by its index.
INSTANTIATE_TEST_SUITE_P(Model, ScanStatementCase, ::testing::ValuesIn(scanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.name);
                         });

// Every scan starts afresh at the first line, whatever the previous one left behind.
TEST(ScanStatement, StartsEachScanAtTheFirstLine)
{
    StringsOfNode lines;
    SetLines(lines, {"a = 1", "b;", "c;"});
    EXPECT_EQ(ScanStatement(lines, ScanContext{}).scanLineIndex, 2);
    // DeleteString removes the current line, so current is set to the first line before each call,
    // whatever the previous deletion made current. Only "c;" is left.
    lines.current = lines.first;
    lines.DeleteString();
    lines.current = lines.first;
    lines.DeleteString();
    const ScanResult scan = ScanStatement(lines, ScanContext{});
    EXPECT_EQ(scan.code, ScanSemicolon);
    EXPECT_EQ(scan.scanLine, lines.first);
    EXPECT_EQ(scan.scanLineIndex, 1);
    EXPECT_EQ(scan.scanCol, 2);
}

}  // namespace
}  // namespace quillet
