// Typing, Delete, Backspace and Enter: what each does to the text, the tree and the cursor.

#include "editing_fixture.h"

#include "model/tree_check.h"
#include "platform/form_window.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::Caret;
using testing::EditingView;

struct EditCase {
    const char* name;
    const char* document;  // the file opened, every block then unfolded
    Caret before;
    const char* keys;  // '\n' Enter, '\b' Backspace, '\x7f' Delete, others typed
    const char* saved;  // what saving writes afterwards
    Caret after;
    bool overwrite = false;
    int scrollBefore = 0;
    int scrollAfter = 0;
};

void PrintTo(const EditCase& editCase, std::ostream* out)
{
    *out << editCase.name;
}

class Edit : public EditingView, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Edit, ChangesTextTreeAndCursor)
{
    const EditCase& c = GetParam();
    Open(c.document);
    Place(c.before.row, c.before.col, c.scrollBefore);
    if (c.overwrite)
        Press(Qt::Key_Insert);
    Keys(c.keys);
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(Cursor(), c.after);
    EXPECT_EQ(form.scrollCol, c.scrollAfter);
}

// Rows of the documents: every block unfolded; a file's final line end is a last empty row.
// A block's text starts in column 0 at the top level without a body, 4 with one, and 2 more
// per level below.
const char* const Nested =
    "void f()\n"
    "{\n"
    "    if (a)\n"
    "    {\n"
    "        b();\n"
    "    }\n"
    "    c();\n"
    "}\n";  // rows: void f() | if (a) | b(); | c(); | (empty)

const EditCase typingCases[] = {
    {"TypingBeyondTheEndPadsWithBlanks", "// ab\n", {1, 8}, "x", "// ab   x\n", {1, 9}},
    {"TypingInsertsBeforeTheCursor", "// ac\n", {1, 4}, "b", "// abc\n", {1, 5}},
    {"OverwriteReplacesTheCharacterUnderTheCursor", "// abc\n", {1, 4}, "x", "// axc\n",
     {1, 5}, true},
    {"OverwriteAtTheEndAppends", "// abc\n", {1, 6}, "x", "// abcx\n", {1, 7}, true},
    {"TypingAtTheRightEdgeScrollsOneColumn",
     "// 456789012345678901234567890123456789012345678901234567890\n", {1, 60}, "x",
     "// 456789012345678901234567890123456789012345678901234567890x\n", {1, 61}, false, 0, 1},
    {"TypingInTheMarginInsertsNothing", Nested, {3, 2}, "x", Nested, {3, 2}},
    // Blanks that lead a block's first line go, as loading takes them out.
    {"TabBeforeTheTextGoesAsIndentation", "a = 1;\n", {1, 0}, "\t", "a = 1;\n", {1, 0}},

    // Typing re-analyses the block at once.
    {"SemicolonAndMoreSplitTheBlockAndTheCursorFollows", "a = 1;\n", {1, 6}, " b = 2;",
     "a = 1;\nb = 2;\n", {2, 6}},
    {"SemicolonBeforeTheCursorKeepsItInTheFirstBlock", "a = 1 b = 2;\n", {1, 5}, ";",
     "a = 1;\nb = 2;\n", {1, 6}},
    {"BraceInTheMiddleOpensABodyHoldingTheRest", "if (a) b();\nc();\n", {1, 6}, "{",
     "if (a)\n{\n    b();\n}\nc();\n", {2, 6}},
    {"BraceAtTheEndOpensAnEmptyBodyAndLeavesWhatFollowed", "\nc();\n", {1, 0}, "if (a){",
     "if (a)\n{\n    \n}\nc();\n", {2, 6}},
    {"ClosingBraceThatClosesNothingGoes", "a = 1;\n", {1, 0}, "}", "a = 1;\n", {1, 0}},
    {"UnendedCommentIsClosed", "x = 1;\n", {1, 0}, "/*", "/*x = 1;\n*/\n", {1, 2}},
    {"UnfinishedStatementSwallowsTheNextBlock", "x = 1;\ny = 2;\n", {1, 5}, "\x7f",
     "x = 1\ny = 2;\n", {1, 5}},
};
INSTANTIATE_TEST_SUITE_P(Typing, Edit, ::testing::ValuesIn(typingCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EditCase deleteCases[] = {
    {"DeleteTrimsWhatIsLeft", "// ab  c\n", {1, 7}, "\x7f", "// ab\n", {1, 7}},
    {"DeleteInTheMarginDoesNothing", Nested, {3, 2}, "\x7f", Nested, {3, 2}},
    {"DeleteOnTheOnlyCharacterPullsUpTheNextLine", "x\n= 1;\n", {1, 0}, "\x7f", "= 1;\n",
     {1, 0}},
    {"DeleteOnTheOnlyCharacterOfABlockPullsInTheNextBlock", "#\na = 1;\n", {1, 0}, "\x7f",
     "a = 1;\n", {1, 0}},
    {"DeleteAtTheEndJoinsTheNextLine", "f(a,\n  b);\n", {1, 4}, "\x7f", "f(a,  b);\n",
     {1, 4}},
    {"DeleteBeyondTheEndJoinsWithBlanks", "f(a,\n  b);\n", {1, 7}, "\x7f",
     "f(a,     b);\n", {1, 7}},
    {"DeleteAtTheEndOfABlockWithABodyDoesNothing", Nested, {1, 12}, "\x7f", Nested, {1, 12}},
    {"DeleteAtTheEndOfTheLastBlockDoesNothing", "a();\n", {2, 0}, "\x7f", "a();\n", {2, 0}},
    {"DeleteOnAnEmptyBlockPullsInTheNextWithItsBody", "\nint f()\n{\n    a();\n}\n", {1, 0},
     "\x7f", "int f()\n{\n    a();\n}\n", {1, 4}},
    {"DeleteBeyondAnEmptyBlockPullsInTheNextWithoutLeadingBlanks",
     "\nint f()\n{\n    a();\n}\n", {1, 2}, "\x7f", "int f()\n{\n    a();\n}\n", {1, 4}},
};
INSTANTIATE_TEST_SUITE_P(Delete, Edit, ::testing::ValuesIn(deleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EditCase backspaceCases[] = {
    {"BackspaceDeletesTheCharacterBefore", "// abc\n", {1, 5}, "\b", "// ac\n", {1, 4}},
    {"BackspaceAfterTheLastCharacterDeletesIt", "// ab\n", {1, 5}, "\b", "// a\n", {1, 4}},
    {"BackspaceFurtherOutOnlyStepsLeft", "// ab\n", {1, 7}, "\b", "// ab\n", {1, 6}},
    {"BackspaceAtTheLeftEdgeScrollsLeft", "// abcdef\n", {1, 5}, "\b", "// acdef\n", {1, 4},
     false, 5, 4},
    {"BackspaceInTheMarginDoesNothing", Nested, {3, 2}, "\b", Nested, {3, 2}},
    {"BackspaceJoinsASecondLineToTheFirst", "f(a,\n  b);\n", {2, 0}, "\b", "f(a,  b);\n",
     {1, 4}},
    {"BackspaceLiftsAFirstSubBlockIntoItsParent", Nested, {2, 6}, "\b",
     "void f()\nif (a)\n{\n    b();\n}\nc();\n", {2, 4}},
    {"BackspaceDeletesAnEmptyBlockWithItsBody", "x();\n{\n    a();\n}\n", {2, 4}, "\b",
     "x();\n", {1, 4}},
    {"BackspaceDeletesAnEmptyBlockAndGoesToTheEndOfTheRowAbove", "// ab\n\nc();\n", {2, 0},
     "\b", "// ab\nc();\n", {1, 5}},
    {"BackspaceOnATopLevelBlockWithTextDoesNothing", "a();\nb();\n", {2, 0}, "\b",
     "a();\nb();\n", {2, 0}},
    {"BackspaceOnALaterSubBlockWithTextDoesNothing", Nested, {4, 6}, "\b", Nested, {4, 6}},
    {"BackspaceOnAnEmptyFirstRowGivesRowOneToTheNextBlock", "\na();\n", {1, 0}, "\b",
     "a();\n", {1, 0}},
};
INSTANTIATE_TEST_SUITE_P(Backspace, Edit, ::testing::ValuesIn(backspaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A literal that Enter cut in two ends at the end of its line, and so does its statement:
// the halves are two blocks, which Backspace and Delete join back into one line.
const char* const CutLiteral = "s = \"ab\ncd\";\nt = 1;\n";
const char* const CutLiteralInABody = "void f()\n{\n    s = 'a\n    ';\n    t = 1;\n}\n";
const EditCase cutLiteralCases[] = {
    {"EnterInALiteralThenBackspaceJoinsItAgain", "s = \"abcd\";\n", {1, 7}, "\n\b",
     "s = \"abcd\";\n", {1, 7}},
    {"BackspaceJoinsTheHalvesOfALiteral", CutLiteral, {2, 0}, "\b", "s = \"abcd\";\nt = 1;\n",
     {1, 7}},
    {"DeleteJoinsTheHalvesOfALiteral", CutLiteral, {1, 7}, "\x7f", "s = \"abcd\";\nt = 1;\n",
     {1, 7}},
    {"DeleteBeyondTheEndJoinsWithBlanksInTheLiteral", CutLiteral, {1, 9}, "\x7f",
     "s = \"ab  cd\";\nt = 1;\n", {1, 9}},
    {"BackspaceJoinsTheHalvesOfACharacterInABody", CutLiteralInABody, {3, 6}, "\b",
     "void f()\n{\n    s = 'a';\n    t = 1;\n}\n", {2, 12}},
    {"DeleteJoinsTheHalvesOfACharacterInABody", CutLiteralInABody, {2, 12}, "\x7f",
     "void f()\n{\n    s = 'a';\n    t = 1;\n}\n", {2, 12}},
    {"TheJoinedStatementTakesTheBodyAfterIt", "s = \"ab\ncd\" x\n{\n    y;\n}\n", {1, 7}, "\x7f",
     "s = \"abcd\" x\n{\n    y;\n}\n", {1, 11}},
    // A quote that the next line does not answer is no literal cut in two.
    {"DeleteAfterAnUnansweredQuoteDoesNothing", "s = \"ab\nt = 1;\n", {1, 7}, "\x7f",
     "s = \"ab\nt = 1;\n", {1, 7}},
    {"BackspaceBelowAClosedLiteralDoesNothing", "s = \"ab\";\ncd\";\n", {2, 0}, "\b",
     "s = \"ab\";\ncd\";\n", {2, 0}},
};
INSTANTIATE_TEST_SUITE_P(CutLiteral, Edit, ::testing::ValuesIn(cutLiteralCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EditCase enterCases[] = {
    {"EnterInTheMiddleSplitsTheLine", "f(a,\n  b);\n", {1, 2}, "\n", "f(\na,\n  b);\n",
     {2, 0}},
    {"EnterBeyondTheEndOfALineThatIsNotTheLastAddsAnEmptyLine", "f(a,\n  b);\n", {1, 9},
     "\n", "f(a,\n\n  b);\n", {2, 0}},
    {"EnterAtTheEndOfAnExpandedBlockAddsAnEmptyFirstSubBlock", Nested, {1, 12}, "\n",
     "void f()\n{\n    \n    if (a)\n    {\n        b();\n    }\n    c();\n}\n", {2, 6}},
    {"EnterAtTheEndOfALeafAddsAnEmptyNextBlock", "a();\nb();\n", {1, 4}, "\n",
     "a();\n\nb();\n", {2, 0}},
    {"EnterAtTheTextStartAddsAnEmptyBlockAbove", "a();\nb();\n", {2, 0}, "\n",
     "a();\n\nb();\n", {3, 0}},
    {"EnterAtTheStartOfAnEmptyBlockAddsOneAfterIt", "a();\n\nb();\n", {2, 0}, "\n",
     "a();\n\n\nb();\n", {3, 0}},
    {"EnterInTheMarginAddsABlockAfterTheAncestorOfTheColumn", Nested, {3, 3}, "\n",
     "void f()\n{\n    if (a)\n    {\n        b();\n    }\n    \n    c();\n}\n", {4, 6}},
    {"EnterInColumn0AddsATopLevelBlock", Nested, {3, 0}, "\n",
     "void f()\n{\n    if (a)\n    {\n        b();\n    }\n    c();\n}\n\n", {5, 0}},
};
INSTANTIATE_TEST_SUITE_P(Enter, Edit, ::testing::ValuesIn(enterCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

using testing::EditingView;

TEST_F(EditingView, WhatCountsAsAChange)
{
    // Typing and Delete in the margin change nothing but still count; Backspace out beyond
    // the text only moves the cursor; moving never counts.
    struct Step {
        const char* name;
        Caret at;
        const char* keys;
        int modified;
    };
    const Step steps[] = {
        {"typing in the margin", {3, 2}, "x", 1},
        {"Delete in the margin", {3, 2}, "\x7f", 1},
        {"Backspace beyond the text", {3, 20}, "\b", 0},
        {"Backspace in the margin", {3, 2}, "\b", 0},
        {"Backspace on a first line with text", {1, 4}, "\b", 1},
        {"Enter", {1, 12}, "\n", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Open(Nested);
        Press(Qt::Key_Down);
        Press(Qt::Key_End);
        Press(Qt::Key_Up);
        EXPECT_EQ(form.modified, 0);
        Place(step.at.row, step.at.col);
        Keys(step.keys);
        EXPECT_EQ(form.modified, step.modified);
    }
}

TEST_F(EditingView, EnterAtTheEndOfAFoldedBlockAddsTheNextSiblingPastItsBody)
{
    Open(Nested);
    form.document.root.firstSub->SetState(StateCollapsed);
    Place(1, 12);
    Keys("\n");
    EXPECT_EQ(Saved(), std::string(Nested) + "\n");
    EXPECT_EQ(Cursor(), (Caret{2, 0}));
}

TEST_F(EditingView, EnterBeforeTheTopRowPutsTheNewRowOnTop)
{
    Open("a();\nb();\nc();\n");
    Place(2, 0, 0, 2);
    Keys("\n");
    EXPECT_EQ(Saved(), "a();\n\nb();\nc();\n");
    EXPECT_EQ(form.topRow, 2);
    EXPECT_EQ(form.topPos, Row(2));
    EXPECT_TRUE(form.topPos.line->text.empty());
    EXPECT_EQ(Cursor(), (Caret{3, 0}));
}

TEST_F(EditingView, EnterBeforeTheLastRowOfTheWindowLeavesTheCursorBelowIt)
{
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "s" + std::to_string(i) + "();\n";
    Open(text);
    Place(12, 0);
    Keys("\n");
    EXPECT_EQ(Cursor(), (Caret{13, 0}));
    EXPECT_EQ(form.topRow, 1);
    EXPECT_EQ(form.bottomRow, 12);
    // The next key only brings the cursor back into view.
    Press(Qt::Key_Right);
    EXPECT_EQ(Cursor(), (Caret{13, 0}));
    EXPECT_EQ(form.bottomRow, 13);
}

TEST_F(EditingView, EnterBelowTheWindowMakesTheNewRowTheLastVisible)
{
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "s" + std::to_string(i) + "();\n";
    Open(text);
    Place(12, 6);
    Keys("\n");
    EXPECT_EQ(Cursor(), (Caret{13, 0}));
    EXPECT_EQ(form.bottomRow, 13);
    EXPECT_EQ(form.topRow, 2);
}

TEST_F(EditingView, BackspaceOnTheOnlyEmptyBlockLeavesTheDocumentAsItIs)
{
    ASSERT_EQ(CountRows(form.document.root), 2);  // a new document: one empty row
    Place(1, 0);
    Keys("\b\b");
    EXPECT_EQ(CountRows(form.document.root), 2);
    EXPECT_EQ(Cursor(), (Caret{1, 0}));
    EXPECT_EQ(form.curNode, form.document.root.firstSub);
    // Delete has nothing to pull in either.
    Keys("\x7f");
    EXPECT_EQ(CountRows(form.document.root), 2);
}

TEST_F(EditingView, TypingAboveTheWindowThatSwallowsTheTopRowMovesItToARowThatExists)
{
    // A character typed on its own (not after a key press, which first brings the cursor
    // back) edits the cursor's line above the window; the statement left unfinished there
    // swallows the blocks on screen.
    struct Step {
        const char* name;
        Caret at;
        const char* typed;
        bool overwrite;
    };
    const Step steps[] = {
        {"the semicolon overwritten", {1, 5}, "x", true},
        {"a comment opened", {1, 0}, "/*", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Open("x = 1;\n\ny = 2;\nf(a,\nb);\n{\n    g();\n}\nz = 3;\n");
        Place(step.at.row, step.at.col, 0, 3);
        form.insertMode = step.overwrite ? 0 : 1;
        const std::string before = Saved();
        for (const char* c = step.typed; *c != 0; ++c) {
            char key = *c;
            form.FormKeyPress(key);
            ExpectSound();
        }
        EXPECT_NE(Saved(), before);
        EXPECT_EQ(form.cursorRow, 1);
    }
}

TEST_F(EditingView, TypingAProgramIntoANewDocumentBuildsItsTree)
{
    // A user types a small program character by character; the tree reshapes as they go.
    Place(1, 0);
    Keys("#include <stdio.h>\n");
    Keys("int main(void){");
    EXPECT_EQ(Cursor(), (Caret{3, 6}));
    Keys("int n = 3;\n");
    Keys("for (int i = 0; i < n; i++) {");
    Keys("printf(\"%d '}'\", i);");
    // Back to the body of main, through the margin: Enter on the guide in column 3 adds a
    // block of level 2 after the loop.
    Press(Qt::Key_Home);
    while (Cursor().col > 3)
        Press(Qt::Key_Left);
    Keys("\nreturn 0;");
    Press(Qt::Key_Home);
    while (Cursor().col > 0)
        Press(Qt::Key_Left);
    // An unended comment is closed at once; the user types on inside it.
    Keys("\n/* done ");

    const char* const program =
        "#include <stdio.h>\n"
        "int main(void)\n"
        "{\n"
        "    int n = 3;\n"
        "    for (int i = 0; i < n; i++)\n"
        "    {\n"
        "        printf(\"%d '}'\", i);\n"
        "    }\n"
        "    return 0;\n"
        "}\n"
        "/* done */\n";
    EXPECT_EQ(Saved(), program);
    EXPECT_EQ(testing::DumpTree(form.document.root),
              "Plain leaf \"#include <stdio.h>\"\n"
              "Plain open \"int main(void)\"\n"
              "  Plain leaf \"int n = 3;\"\n"
              "  For open \"for (int i = 0; i < n; i++)\"\n"
              "    Plain leaf \"printf(\\\"%d '}'\\\", i);\"\n"
              "  Plain leaf \"return 0;\"\n"
              "Plain leaf \"/* done */\"\n");

    // Saved and opened again, it reads back as it was written.
    ASSERT_FALSE(form.document.SaveToFile(path));
    ASSERT_FALSE(form.OpenFile(path));
    EXPECT_EQ(Saved(), program);
}

// Blanks that typing leaves in front of a block's first statement are not written as
// indentation: what Save writes reads back, and goes through --format, unchanged.
TEST_F(EditingView, BlanksTypedBeforeAStatementAreNotSavedAsIndentation)
{
    Open("int x;\nint y;\n");
    Place(1, 6);
    Keys(" // note");
    Place(3, 0);
    Keys("\t");
    const std::string saved = Saved();
    EXPECT_EQ(saved, "int x;\n// note\nint y;\n");
    ASSERT_FALSE(form.document.SaveToFile(path));
    ASSERT_FALSE(form.OpenFile(path));
    EXPECT_EQ(Saved(), saved);
}


// A key that takes a block's braces away from around statements says so, naming the block:
// its first line of code, what its parentheses hold left out, a long rest cut short.
TEST_F(EditingView, BackspaceThatRemovesBracesSaysWhichBlock)
{
    struct Case {
        const char* document;
        Caret at;  // where Backspace is pressed
        const char* message;
    };
    const Case cases[] = {
        {"for (int i = 0; i < n; ++i)\n{\n    s += i;\n    s *= 2;\n}\n", {2, 6},
         "Braces of `for (...)` removed: Ctrl+Z takes it back"},
        {"static const std::vector<std::string> &all_the_names(int a, int b)\n{\n    a();\n}\n",
         {2, 6}, "Braces of `all_the_names(...)` removed: Ctrl+Z takes it back"},
        {"void f()\n{\n    while(x) // wait\n    {\n        a();\n    }\n}\n", {3, 8},
         "Braces of `while(...)` removed: Ctrl+Z takes it back"},
        {"namespace a_namespace_with_a_long_name\n{\n    int x;\n}\n", {2, 6},
         "Braces of `namespace a_namespace_wi...` removed: Ctrl+Z takes it back"},
        {"struct S // point\n{\n    int x;\n};\n", {2, 6},
         "Braces of `struct S` removed: Ctrl+Z takes it back"},
        {"void f()\n{\n    {\n        a();\n    }\n}\n", {3, 8},
         "Braces of a block removed: Ctrl+Z takes it back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Open(c.document);
        Place(c.at.row, c.at.col);
        Keys("\b");
        EXPECT_EQ(form.StatusBar1.Panels(0).Text(), c.message);
        EXPECT_TRUE(form.StatusBar1.Panels(0).IsMessage()) << "shown whole";
        form.Undo1Click();
        EXPECT_EQ(Saved(), c.document);
        EXPECT_TRUE(form.StatusBar1.Panels(0).Text().starts_with("Node: "));
        EXPECT_FALSE(form.StatusBar1.Panels(0).IsMessage());
    }
}

TEST_F(EditingView, BackspaceThatKeepsTheBracesSaysNothing)
{
    // Joining two lines of a statement, and taking an empty first block away, leave every
    // body's statements inside it.
    Open("void f()\n{\n    g(a,\n      b);\n}\n");
    Place(3, 6);
    Keys("\b");
    EXPECT_EQ(Saved(), "void f()\n{\n    g(a,  b);\n}\n");
    EXPECT_FALSE(form.StatusBar1.Panels(0).Text().starts_with("Braces"));
    Open("void f()\n{\n    \n    a();\n}\n");
    Place(2, 6);
    Keys("\b");
    EXPECT_EQ(Saved(), "void f()\n{\n    a();\n}\n");
    EXPECT_FALSE(form.StatusBar1.Panels(0).Text().starts_with("Braces"));
}


// A body typed has no ";" of the file's to keep: "};" closes a type's body and braces that
// hold a value; a function's body, a loop, a branch or a namespace ends with "}" alone, as
// "gcc -pedantic" wants it in C.
TEST_F(EditingView, ATypedBodyClosesAsItsHeaderAsks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"int main(void){", "int main(void)\n{\n    \n}\n"},
        {"void f(int a) const {", "void f(int a) const\n{\n    \n}\n"},
        {"while (x) {", "while (x)\n{\n    \n}\n"},
        {"namespace detail {", "namespace detail\n{\n    \n}\n"},
        {"struct point {", "struct point\n{\n    \n};\n"},
        {"class Box : public Base {", "class Box : public Base\n{\n    \n};\n"},
        {"auto less = [](int a, int b) {", "auto less = [](int a, int b)\n{\n    \n};\n"},
    };
    for (const auto& [typed, saved] : cases) {
        SCOPED_TRACE(typed);
        Open("");
        Place(1, 0);
        Keys(typed);
        EXPECT_EQ(Saved(), saved);
    }
}

// A character typed and then taken back with Backspace leaves the text as it was, also
// where typing it reshaped the tree: after a statement's ";" a character goes into a block
// of its own ("\\" then takes in the next line), and "{" before a statement opens a body.
TEST_F(EditingView, BackspaceTakesBackWhatTheCharacterTypedBeforeItMade)
{
    const std::string body = "int main()\n{\n    int x = 1;\n    int y = 2;\n}\n";
    struct Case {
        const char* name;
        std::string document;
        int row;
        Qt::Key home;
        const char* keys;
    };
    const Case cases[] = {
        {"backslash after a statement", body, 2, Qt::Key_End, "\\\b"},
        {"letter after a statement", body, 2, Qt::Key_End, "z\b"},
        {"letter after the last statement", body, 3, Qt::Key_End, "z\b"},
        {"brace before a statement", body, 2, Qt::Key_Home, "{\b"},
        {"brace before the last statement", body, 3, Qt::Key_Home, "{\b"},
        {"backslash after a comment", "// note\nint y;\n", 1, Qt::Key_End, "\\\b"},
        {"letter on an empty row", "int a;\n\nint b;\n", 2, Qt::Key_End, "z\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.document);
        Place(c.row, 10);
        Press(c.home);
        const Caret start = Cursor();
        Keys(c.keys);
        EXPECT_EQ(Saved(), c.document);
        EXPECT_EQ(Cursor(), start);
    }
}

}  // namespace
}  // namespace quillet
