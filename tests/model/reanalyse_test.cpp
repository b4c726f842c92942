// Re-analysis after an edit: the tree before (with the edit already made, as the key leaves
// it) and the cursor's place in its line's text; the tree after and where the cursor is.

#include "model/analyse.h"
#include "model/reanalyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::DumpTree;

// The window's fields that the re-analysis uses.
struct Window {
    // The block that holds curLine. The two change together: a line that moves to another block
    // keeps its address while this pointer has to change.
    Node* curNode = nullptr;
    StringOfNode* curLine = nullptr;
    int cursorCol = 0;
    // Columns scrolled off to the left. cursorCol counts from the window's edge, so the column in
    // the document is the sum of the two.
    int scrollCol = 0;
    // Becomes 0 when the walk down from topPos does not meet the cursor's line.
    int cursorRow = 0;
    // Start of the walk that numbers rows. It belongs with topRow: the number found is topRow plus
    // the rows stepped down from here, so a test that sets one has to set the other to match.
    LinePos topPos;
    int topRow = 1;

    // The view refers to these fields and does not copy them. The tests rely on it: they read
    // Reanalyse's results from the window, and a topRow changed after the view was made still
    // counts. The window must therefore outlive the view.
    ViewCursor View() { return {curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow}; }

    // The cursor's place in its line's text.
    int Place() const { return scrollCol + cursorCol - TextColumn(*curNode); }

    // The inverse of Place(): a place of 5 in text starting at column 4 with scrollCol 3 gives
    // cursorCol 6, and Place() gives 5 again. scrollCol must be set beforehand. The row comes from
    // the whole tree, not from topPos, so it is right even for a line above the window's top.
    void PlaceCursor(LinePos pos, int place)
    {
        curNode = pos.node;
        curLine = pos.line;
        cursorCol = TextColumn(*curNode) + place - scrollCol;
        cursorRow = RowNumber(pos);
    }
};

// Lists the lines in tree order, each block's own lines before those of its sub-blocks. It
// includes the root's lines and those hidden in closed blocks, so an index in the result is not a
// row number.
std::vector<LinePos> AllLines(Node& root)
{
    std::vector<LinePos> lines;
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        for (StringOfNode* line : testing::LinesOf(node->strings))
            lines.push_back({node, line});
        // Pushed from last to first because the stack hands them back reversed. With blocks A
        // (holding A1) and B, B goes in before A; A comes out, pushes A1, and the order is A, A1,
        // B.
        for (int i = node->count; i >= 1; --i)
            work.push_back(testing::SubAt(*node, i));
    }
    return lines;
}

// Finds the first line in tree order whose whole text is equal, so a text that occurs twice gives
// the upper one. The root's own lines are passed over. Without a match the position is null, which
// callers must check before using its node.
LinePos FindText(Node& root, const std::string& text)
{
    for (LinePos pos : AllLines(root)) {
        if (pos.node != &root && pos.line->text == text)
            return pos;
    }
    return {};
}

// Looks for the block and line as a pair, so a line that has moved on to another block does not
// pass with its old block. Hidden lines count as being in the tree.
bool InTree(Node& root, LinePos pos)
{
    for (LinePos line : AllLines(root)) {
        if (line == pos)
            return true;
    }
    return false;
}

// The floor the editing keys set: typing one below the block's level, Delete and Backspace
// at it (never below 1).
enum class Key { Typed, Deleted };

// A block at level 3 gives 2 for typing and 3 for deleting; at level 1 both give 1. The level must
// be read before Reanalyse runs, since the edit may reshape the block.
int FloorOf(Key key, const Node& block)
{
    return key == Key::Typed && block.level > 1 ? block.level - 1 : block.level;
}

// One edit with its expected outcome. In the tree texts each row is a block, indented two spaces
// per level, with its kind, state and marks before its lines in quotes; several quoted strings are
// several lines of the same block. The before tree already contains the typed character or lacks
// the deleted one.
struct EditCase {
    const char* name;
    const char* before;
    // Looked up with FindText, so a duplicate further up in the tree would put the cursor on the
    // wrong line.
    const char* cursorLine;  // the text of the cursor's line (unique in the tree)
    int cursorPlace;         // characters of the text before the cursor
    // Chooses only the level floor; no key is simulated.
    Key key;
    const char* after;
    // Compared with the text of the line the cursor ended on, not searched for, so it need not be
    // unique.
    const char* cursorLineAfter;
    // May lie past the end of the text: after a closing brace that goes away, the cursor stands at
    // 3 on "x;", which has two characters.
    int cursorPlaceAfter;
    // Counts from 1 over visible lines, so each line of a block takes a row and the body of a
    // closed block takes none.
    int cursorRowAfter;
};

class ReanalyseTest : public ::testing::Test {
protected:
    // Builds the tree, puts the cursor on the named line, re-analyses that line's block and
    // compares tree and cursor with the case. A failed ASSERT leaves only this call, so the loops
    // over the tables still go on to the next case.
    void Run(const EditCase& c, int scrollCol = 0)
    {
        SCOPED_TRACE(c.name);
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        BuildTree(root, c.before);
        // Shows that the case's own starting tree is sound, so that a failure of the later check
        // is due to the re-analysis.
        ASSERT_EQ(CheckTree(root), "");
        Window window;
        // Must come before PlaceCursor, which subtracts it from the column.
        window.scrollCol = scrollCol;
        // Matches the default topRow of 1. With the top on the first row, the walk that numbers
        // the cursor's row can reach any visible line.
        window.topPos = RowAt(root, 1);
        LinePos cursor = FindText(root, c.cursorLine);
        ASSERT_FALSE(cursor.IsNull()) << c.cursorLine;
        window.PlaceCursor(cursor, c.cursorPlace);
        ViewCursor view = window.View();
        // The floor is worked out as an argument, while the block still has the level it had at
        // the keystroke.
        Reanalyse(view, *cursor.node, FloorOf(c.key, *cursor.node));

        EXPECT_EQ(CheckTree(root), "");
        EXPECT_EQ(DumpTree(root), c.after);
        // Fatal, because the checks below dereference curLine and curNode, which have to belong to
        // the tree by then.
        ASSERT_TRUE(InTree(root, {window.curNode, window.curLine}));
        EXPECT_EQ(window.curLine->text, c.cursorLineAfter);
        EXPECT_EQ(window.Place(), c.cursorPlaceAfter);
        EXPECT_EQ(window.cursorRow, c.cursorRowAfter);
        // Checks the row against a count over the tree as well, so a wrong number in the table and
        // a wrong row from Reanalyse can be told apart.
        EXPECT_EQ(window.cursorRow, RowNumber({window.curNode, window.curLine}));
    }
};

// The places follow from where the line is cut. In "a = 1; b = 2;" the cut falls after 6
// characters and the blank behind it goes, so place 13 becomes 13 - 7 = 6 in "b = 2;", while 5
// stays on the first line. A cursor exactly at the cut stays on the left: in "int ma;in()" place 7
// remains 7 on "int ma;", and 8 becomes 1 on "in()". The semicolons inside "for (;;)" cut nothing.
const EditCase editCases[] = {
    {"a second statement typed, the cursor behind the first semicolon",
     "Plain leaf \"a = 1; b = 2;\"\nPlain leaf \"c = 3;\"\n", "a = 1; b = 2;", 13, Key::Typed,
     "Plain leaf \"a = 1;\"\nPlain leaf \"b = 2;\"\nPlain leaf \"c = 3;\"\n", "b = 2;", 6, 2},
    {"the same edit with the cursor before the semicolon",
     "Plain leaf \"a = 1; b = 2;\"\nPlain leaf \"c = 3;\"\n", "a = 1; b = 2;", 5, Key::Typed,
     "Plain leaf \"a = 1;\"\nPlain leaf \"b = 2;\"\nPlain leaf \"c = 3;\"\n", "a = 1;", 5, 1},
    {"inside a body, the new statement stays at the block's level",
     "If open \"if (a)\"\n  Plain leaf \"x(); y();\"\n  Plain leaf \"z();\"\n", "x(); y();", 9,
     Key::Typed,
     "If open \"if (a)\"\n  Plain leaf \"x();\"\n  Plain leaf \"y();\"\n  Plain leaf \"z();\"\n",
     "y();", 4, 3},
    {"three statements on one line become three blocks",
     "Plain leaf \"a; b; c;\"\n", "a; b; c;", 8, Key::Typed,
     "Plain leaf \"a;\"\nPlain leaf \"b;\"\nPlain leaf \"c;\"\n", "c;", 2, 3},
    {"a deleted semicolon joins the statement with the block after it",
     "Plain leaf \"x = 1\"\nPlain leaf \"y = 2;\"\nPlain leaf \"z;\"\n", "x = 1", 5,
     Key::Deleted, "Plain leaf \"x = 1\" \"y = 2;\"\nPlain leaf \"z;\"\n", "x = 1", 5, 1},
    {"a joined block brings its body, state and closer",
     "Plain leaf \"x = 1\"\nPlain closed semi \"struct s\"\n  Plain leaf \"int a;\"\n"
     "Plain leaf \"z;\"\n",
     "x = 1", 5, Key::Deleted,
     "Plain closed semi \"x = 1\" \"struct s\"\n  Plain leaf \"int a;\"\nPlain leaf \"z;\"\n",
     "x = 1", 5, 1},
    {"an unfinished statement without a block after it stays",
     "Plain leaf \"z;\"\nPlain leaf \"x = 1\"\n", "x = 1", 5, Key::Deleted,
     "Plain leaf \"z;\"\nPlain leaf \"x = 1\"\n", "x = 1", 5, 2},
    {"\"{\" at the end of a header opens an empty body and leaves the next blocks",
     "Plain leaf \"if (a){\"\nPlain leaf \"b();\"\n", "if (a){", 7, Key::Typed,
     "If open \"if (a)\"\n  Plain leaf \"\"\nPlain leaf \"b();\"\n", "", 0, 2},
    {"\"{\" at the end of a header whose block holds more lines moves them after it",
     "Plain leaf \"if (a){\" \"b();\"\nPlain leaf \"c;\"\n", "if (a){", 7, Key::Typed,
     "If open \"if (a)\"\n  Plain leaf \"\"\nPlain leaf \"b();\"\nPlain leaf \"c;\"\n", "", 0, 2},
    {"\"{\" in the middle of a line puts what follows into the new body",
     "Plain leaf \"if (a) {b();\"\n", "if (a) {b();", 8, Key::Typed,
     "If open \"if (a)\"\n  Plain leaf \"b();\"\n", "b();", 0, 2},
    {"a whole braced body typed on one line",
     "Plain leaf \"if (a) { b(); }\"\nPlain leaf \"c;\"\n", "if (a) { b(); }", 15, Key::Typed,
     "If open \"if (a)\"\n  Plain leaf \"b();\"\nPlain leaf \"c;\"\n", "b();", 0, 2},
    {"\"{\" typed into a header that has a body gives it a new one",
     "For closed \"for (;;) {\"\n  Plain leaf \"x();\"\n", "for (;;) {", 10, Key::Typed,
     "For open \"for (;;)\"\n  Plain leaf \"\"\nFor closed \"\"\n  Plain leaf \"x();\"\n", "", 0,
     2},
    {"\"}\" typed in a body's last block closes the body: what follows goes after it",
     "If open \"if (a)\"\n  Plain leaf \"}b = 2;\"\n", "}b = 2;", 1, Key::Typed,
     "If open bare \"if (a)\"\n  Plain leaf \"\"\nPlain leaf \"b = 2;\"\n", "b = 2;", 0, 3},
    {"\"}\" typed in a body before its last block closes nothing: it goes as a blank",
     "If open \"if (a)\"\n  Plain leaf \"}b = 2;\"\n  Plain leaf \"c;\"\n", "}b = 2;", 1,
     Key::Typed, "If open \"if (a)\"\n  Plain leaf \"b = 2;\"\n  Plain leaf \"c;\"\n",
     "b = 2;", 0, 2},
    {"\"}\" typed after the last statement of a body closes it; the cursor stands past it",
     "If open \"if (a)\"\n  Plain leaf \"x;\"\n  Plain leaf \" }\"\nPlain leaf \"c;\"\n", " }",
     2, Key::Typed, "If open \"if (a)\"\n  Plain leaf \"x;\"\nPlain leaf \"c;\"\n", "x;", 3,
     2},
    {"\";\" typed before the body of the next block is the body before's",
     "If open \"if (a)\"\n  Plain leaf \"x;\"\nPlain open \";\"\n  Plain leaf \"y;\"\n", ";", 1,
     Key::Typed,
     "If open semi \"if (a)\"\n  Plain leaf \"x;\"\nPlain open \"\"\n  Plain leaf \"y;\"\n", "", 0,
     3},
    {"\";\" typed right after a body is that body's",
     "If open \"if (a)\"\n  Plain leaf \"x;\"\nPlain leaf \";\"\nPlain leaf \"c;\"\n", ";", 1,
     Key::Typed, "If open semi \"if (a)\"\n  Plain leaf \"x;\"\nPlain leaf \"c;\"\n", "x;", 3,
     2},
    {"\"/*\" without an end in the last block is closed at its last line",
     "Plain leaf \"x = 1;\"\nPlain leaf \"/* note\"\n", "/* note", 2, Key::Typed,
     "Plain leaf \"x = 1;\"\nPlain leaf \"/* note*/\"\n", "/* note*/", 2, 2},
    {"\"/*\" takes in the blocks after it up to the comment's end",
     "Plain leaf \"/* a\"\nPlain leaf \"b = 1; // x */\"\nPlain leaf \"d = 2;\"\n", "/* a", 2,
     Key::Typed, "Plain leaf \"/* a\" \"b = 1; // x */\"\nPlain leaf \"d = 2;\"\n", "/* a", 2, 1},
    {"a directive continued past the last block gets an empty line",
     "Plain leaf \"x;\"\nPlain leaf \"#define X \\\\\"\n", "#define X \\", 11, Key::Typed,
     "Plain leaf \"x;\"\nPlain leaf \"#define X \\\\\" \"\"\n", "#define X \\", 11, 2},
    {"a comment typed after a statement goes on a row of its own, as loading puts it",
     "Plain leaf \"a = 1; // one\"\n", "a = 1; // one", 13, Key::Typed,
     "Plain leaf \"a = 1;\"\nPlain leaf \"// one\"\n", "// one", 6, 2},
    {"a header with a body that becomes a statement hands the body on",
     "If closed \"if (a) x();\"\n  Plain leaf \"y();\"\n", "if (a) x();", 11, Key::Typed,
     "If leaf \"if (a) x();\"\nIf closed \"\"\n  Plain leaf \"y();\"\n", "if (a) x();", 11, 1},
    // A top-level block's text starts 4 columns further right while it has a body: the cursor
    // keeps its character when the block gains or loses one.
    {"a top-level header that loses its body keeps the cursor on its character",
     "Plain closed \"int main();\"\n  Plain leaf \"return 0;\"\n", "int main();", 11,
     Key::Typed,
     "Plain leaf \"int main();\"\nPlain closed \"\"\n  Plain leaf \"return 0;\"\n",
     "int main();", 11, 1},
    {"a cut in a top-level header with a body, the cursor on the semicolon",
     "Plain closed \"int ma;in()\"\n  Plain leaf \"return 0;\"\n", "int ma;in()", 6,
     Key::Typed,
     "Plain leaf \"int ma;\"\nPlain closed \"in()\"\n  Plain leaf \"return 0;\"\n", "int ma;", 6,
     1},
    {"a cut in a top-level header with a body, the cursor right after the semicolon",
     "Plain closed \"int ma;in()\"\n  Plain leaf \"return 0;\"\n", "int ma;in()", 7,
     Key::Typed,
     "Plain leaf \"int ma;\"\nPlain closed \"in()\"\n  Plain leaf \"return 0;\"\n", "int ma;",
     7, 1},
    {"a cut in a top-level header with a body, the cursor further behind the semicolon",
     "Plain closed \"int ma;in()\"\n  Plain leaf \"return 0;\"\n", "int ma;in()", 8,
     Key::Typed,
     "Plain leaf \"int ma;\"\nPlain closed \"in()\"\n  Plain leaf \"return 0;\"\n", "in()", 1,
     2},
    {"a top-level statement that takes in a block with a body",
     "Plain leaf \"x = 1\"\nIf closed \"if (a)\"\n  Plain leaf \"b();\"\n", "x = 1", 5,
     Key::Deleted, "Plain closed \"x = 1\" \"if (a)\"\n  Plain leaf \"b();\"\n", "x = 1", 5, 1},
};

// Under conditional compilation a brace stays text where it cannot shape the tree: an opening
// brace in a branch that does not count, a closing brace under a conditional that began in
// its body (at the top level, under any), every brace of a block whose braces were kept as
// text when it was read. It still ends its statement.
const EditCase conditionalCases[] = {
    {"\"{\" typed in an #else branch stays in the line",
     "Plain leaf \"#if A\"\nPlain leaf \"f();\"\nPlain leaf \"#else\"\nPlain leaf \"g(){\"\n"
     "Plain leaf \"#endif\"\n",
     "g(){", 4, Key::Typed,
     "Plain leaf \"#if A\"\nPlain leaf \"f();\"\nPlain leaf \"#else\"\nPlain leaf \"g(){\"\n"
     "Plain leaf \"#endif\"\n",
     "g(){", 4, 4},
    {"\"{\" typed in an #elif branch after one that counts stays, and ends the statement",
     "Plain leaf \"#ifdef A\"\nPlain leaf \"#elif B\"\nPlain leaf \"g(){x();\"\n"
     "Plain leaf \"#endif\"\n",
     "g(){x();", 4, Key::Typed,
     "Plain leaf \"#ifdef A\"\nPlain leaf \"#elif B\"\nPlain leaf \"g(){\"\nPlain leaf \"x();\"\n"
     "Plain leaf \"#endif\"\n",
     "g(){", 4, 3},
    {"\"{\" typed under #if 0 stays",
     "Plain leaf \"#if 0\"\nPlain leaf \"if (a){\"\nPlain leaf \"#endif\"\n", "if (a){", 7,
     Key::Typed, "Plain leaf \"#if 0\"\nIf leaf \"if (a){\"\nPlain leaf \"#endif\"\n",
     "if (a){", 7, 2},
    {"\"{\" typed in the #else of #if 0 opens a body: that branch counts",
     "Plain leaf \"#if 0\"\nPlain leaf \"#else\"\nPlain leaf \"if (a){\"\nPlain leaf \"#endif\"\n",
     "if (a){", 7, Key::Typed,
     "Plain leaf \"#if 0\"\nPlain leaf \"#else\"\nIf open \"if (a)\"\n  Plain leaf \"\"\n"
     "Plain leaf \"#endif\"\n",
     "", 0, 4},
    {"\"{\" typed in the first branch of #ifdef opens a body",
     "Plain leaf \"#ifdef A\"\nPlain leaf \"if (a){\"\nPlain leaf \"#endif\"\n", "if (a){", 7,
     Key::Typed,
     "Plain leaf \"#ifdef A\"\nIf open \"if (a)\"\n  Plain leaf \"\"\nPlain leaf \"#endif\"\n", "",
     0, 3},
    {"\"{\" typed in a first branch nested under #if 0 stays",
     "Plain leaf \"#if 0\"\nPlain leaf \"#ifdef A\"\nPlain leaf \"if (a){\"\n", "if (a){", 7,
     Key::Typed, "Plain leaf \"#if 0\"\nPlain leaf \"#ifdef A\"\nIf leaf \"if (a){\"\n",
     "if (a){", 7, 3},
    {"\"{\" typed after the conditional has ended opens a body",
     "Plain leaf \"#if 0\"\nPlain leaf \"#endif\"\nPlain leaf \"if (a){\"\n", "if (a){", 7,
     Key::Typed,
     "Plain leaf \"#if 0\"\nPlain leaf \"#endif\"\nIf open \"if (a)\"\n  Plain leaf \"\"\n", "",
     0, 4},
    {"an #else among the block's own lines counts",
     "Plain leaf \"#if A\"\nPlain leaf \"if (a\" \"#else\" \"b){\"\nPlain leaf \"#endif\"\n",
     "b){", 3, Key::Typed,
     "Plain leaf \"#if A\"\nIf leaf \"if (a\" \"#else\" \"b){\"\nPlain leaf \"#endif\"\n",
     "b){", 3, 4},
    {"an #else in the body of a block before counts",
     "Plain leaf \"#if A\"\nPlain open \"try\"\n  Plain leaf \"#else\"\n  Plain leaf \"x;\"\n"
     "Plain leaf \"g(){\"\n",
     "g(){", 4, Key::Typed,
     "Plain leaf \"#if A\"\nPlain open \"try\"\n  Plain leaf \"#else\"\n  Plain leaf \"x;\"\n"
     "Plain leaf \"g(){\"\n",
     "g(){", 4, 5},
    {"\"}\" typed under a conditional stays in the line and ends the statement",
     "Plain leaf \"#ifdef A\"\nPlain leaf \"}b = 2;\"\nPlain leaf \"#endif\"\n", "}b = 2;", 1,
     Key::Typed,
     "Plain leaf \"#ifdef A\"\nPlain leaf \"}\"\nPlain leaf \"b = 2;\"\nPlain leaf \"#endif\"\n",
     "}", 1, 2},
    {"\"}\" typed under a conditional begun in its body stays",
     "Plain open \"f()\"\n  Plain leaf \"x;\"\n  Plain leaf \"#ifdef A\"\n  Plain leaf \"}\"\n",
     "}", 1, Key::Typed,
     "Plain open \"f()\"\n  Plain leaf \"x;\"\n  Plain leaf \"#ifdef A\"\n  Plain leaf \"}\"\n",
     "}", 1, 4},
    {"\"}\" typed under a conditional around its body's header closes the body",
     "Plain leaf \"#ifdef A\"\nPlain open \"f()\"\n  Plain leaf \"x;\"\n  Plain leaf \"}\"\n",
     "}", 1, Key::Typed, "Plain leaf \"#ifdef A\"\nPlain open \"f()\"\n  Plain leaf \"x;\"\n",
     "x;", 3, 3},
    {"\"}\" typed after the conditional in its body has ended closes the body",
     "Plain open \"f()\"\n  Plain leaf \"#if 0\"\n  Plain leaf \"#endif\"\n  Plain leaf \"}\"\n",
     "}", 1, Key::Typed, "Plain open \"f()\"\n  Plain leaf \"#if 0\"\n  Plain leaf \"#endif\"\n",
     "#endif", 7, 3},
    {"\"{\" of a block read with braces kept stays, in a branch that counts too",
     "Plain leaf \"#ifdef A\"\nPlain leaf kept \"if (a) {\"\n", "if (a) {", 1, Key::Typed,
     "Plain leaf \"#ifdef A\"\nIf leaf kept \"if (a) {\"\n", "if (a) {", 1, 2},
    {"what is typed after a kept brace leaves it, and the mark with it once no brace is left",
     "Plain leaf \"#ifdef A\"\nPlain leaf kept \"}x;\"\n", "}x;", 3, Key::Typed,
     "Plain leaf \"#ifdef A\"\nPlain leaf kept \"}\"\nPlain leaf \"x;\"\n", "x;", 2, 3},
};

// Brace and statement end are separate questions here. In "g(){x();" under an #elif that does not
// count, the brace opens no body, yet the line is cut behind it, leaving "g(){" and "x();" as two
// blocks on the same level. Where the conditional began matters for a closing brace: an #ifdef
// before the header of f() lets it close the body, an #ifdef within that body keeps it as text.
TEST_F(ReanalyseTest, BracesUnderConditionalsThatCannotShapeTheTreeStayText)
{
    for (const EditCase& c : conditionalCases)
        Run(c);
}

// Runs the table unscrolled, so cursorCol is simply the text's start column plus the place.
TEST_F(ReanalyseTest, EditsReshapeTheBlockAndTheCursorKeepsItsCharacter)
{
    for (const EditCase& c : editCases)
        Run(c);
}

// The expected values are the same as without scrolling: cursorCol is 3 smaller throughout, and
// Place() adds the 3 back. An adjustment in Reanalyse that left out scrollCol would show up here
// as a shifted place.
TEST_F(ReanalyseTest, ScrolledSidewaysTheCursorKeepsItsCharacterToo)
{
    for (const EditCase& c : editCases)
        Run(c, 3);
}

// The block has two lines and the cut falls in the first, so "b);" passes to the new block without
// being cut itself. Positions kept by address depend on such a line not being copied.
TEST_F(ReanalyseTest, ALineThatMovesIsTheSameObjectAndTheCursorGoesWithIt)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain leaf \"x = 1; y = f(a,\" \"b);\"\nPlain leaf \"z;\"\n");
    // Keeps the line's address from before the edit for the comparison below; its node is the old
    // block and is not used after the re-analysis.
    LinePos second = FindText(root, "b);");
    Window window;
    window.topPos = RowAt(root, 1);
    window.PlaceCursor(second, 2);
    ViewCursor view = window.View();
    // Floor 1 is the lowest the editing keys pass.
    Reanalyse(view, *second.node, 1);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root),
              "Plain leaf \"x = 1;\"\nPlain leaf \"y = f(a,\" \"b);\"\nPlain leaf \"z;\"\n");
    EXPECT_EQ(window.curLine, second.line);
    // The line is the same object but its block is not: the cursor has to be handed from the first
    // block to the one cut off from it.
    EXPECT_EQ(window.curNode, root.firstSub->next);
    EXPECT_EQ(window.Place(), 2);
    // "x = 1;" is row 1, "y = f(a," row 2 and "b);" row 3; before the edit the same line was row
    // 2.
    EXPECT_EQ(window.cursorRow, 3);
}

TEST_F(ReanalyseTest, CursorRowIsCountedFromTheFirstVisibleRow)
{
    // Typing above the first visible row does not bring the cursor into view: its row is
    // then unknown to the walk from the top, which gives 0.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain leaf \"a; b;\"\nPlain leaf \"c;\"\nPlain leaf \"d;\"\n");
    LinePos cursor = FindText(root, "a; b;");
    Window window;
    // The top is the last block, so both halves of the edited line lie above the window.
    window.topPos = FindText(root, "d;");
    // Agrees with the tree before the edit, where "a; b;" is row 1, "c;" row 2 and "d;" row 3.
    window.topRow = 3;
    // Place 5 is the end of the text, so the cursor goes along with "b;" when the line is cut.
    window.PlaceCursor(cursor, 5);
    ViewCursor view = window.View();
    Reanalyse(view, *cursor.node, 1);
    EXPECT_EQ(window.curLine->text, "b;");
    EXPECT_EQ(window.cursorRow, 0);
    EXPECT_EQ(CheckTree(root), "");
}

// Calls the row count directly, without an edit. Seen from the root the visible rows are r1 to r6,
// numbered 1 to 6; "hidden" has none, because r4 is closed.
TEST_F(ReanalyseTest, RowNumberOfWalksFromTheTopPosition)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root,
              "Plain leaf \"r1\"\nPlain open \"r2\"\n  Plain leaf \"r3\"\n"
              "  Plain closed \"r4\"\n    Plain leaf \"hidden\"\nPlain leaf \"r5\" \"r6\"\n");
    Window window;
    window.topPos = FindText(root, "r3");
    window.topRow = 3;
    // The cursor is put on a line other than those mostly asked for: the number depends on the
    // block and line passed in, not on the cursor.
    window.PlaceCursor(FindText(root, "r1"), 0);
    ViewCursor view = window.View();
    struct Case {
        const char* line;
        int row;
    };
    // r3 is the top itself, so no step is taken and topRow comes back. r4 is one step down, and r6
    // is three, as r5 and r6 are two lines of one block. r1 and r2 lie above the start and
    // "hidden" is in a closed body, so the walk does not meet them and gives 0.
    const Case cases[] = {{"r3", 3}, {"r4", 4}, {"r6", 6}, {"r1", 0}, {"r2", 0}, {"hidden", 0}};
    for (const Case& c : cases) {
        LinePos pos = FindText(root, c.line);
        EXPECT_EQ(RowNumberOf(view, *pos.node, *pos.line), c.row) << c.line;
    }
    // The number is topRow plus the steps taken, whatever topRow says.
    window.topRow = 10;
    LinePos r5 = FindText(root, "r5");
    // Two steps from r3, over r4 to r5, give 10 + 2 = 12; the closed body of r4 adds nothing. The
    // view made earlier sees the new topRow because it refers to the window's field.
    EXPECT_EQ(RowNumberOf(view, *r5.node, *r5.line), 12);
}

}  // namespace
}  // namespace quillet
