// Selecting whole blocks, and Cut, Copy, Paste and Delete on them through the clipboard.

#include "editing_fixture.h"

#include "platform/clipboard.h"
#include "platform/form_window.h"
#include "support/scripted_dialogs.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::Caret;
using testing::EditingView;

// Rows, every block unfolded: 1 int a; | 2 void f() | 3 x = 1; | 4 if (y) | 5 z(); |
// 6 w(); | 7 int b; | 8 (the empty last line).
const char* const File =
    "int a;\n"
    "void f()\n"
    "{\n"
    "    x = 1;\n"
    "    if (y)\n"
    "    {\n"
    "        z();\n"
    "    }\n"
    "    w();\n"
    "}\n"
    "int b;\n";

class BlockView : public EditingView {
protected:
    // Puts the cursor on `from` and presses Shift+Down (or Up) `steps` times.
    void Select(int from, int steps)
    {
        Place(from, 30);
        const Qt::Key key = steps < 0 ? Qt::Key_Up : Qt::Key_Down;
        for (int i = 0; i < std::abs(steps); ++i) {
            QTest::keyClick(form.Window().client, key, Qt::ShiftModifier);
            ExpectSound();
        }
    }
    int Selected()
    {
        Node* first = nullptr;
        Node* last = nullptr;
        int count = 0;
        return form.SelectedBlocks(first, last, count) ? count : 0;
    }
    std::string Tree() { return testing::DumpTree(form.document.root); }
};

// What Copy puts on the clipboard for a selection.
struct CopyCase {
    const char* name;
    int from;
    int steps;  // Shift+Down (negative: Shift+Up) presses; 0: no selection
    int count;  // blocks selected
    const char* copied;
};

void PrintTo(const CopyCase& copyCase, std::ostream* out)
{
    *out << copyCase.name;
}

class Copying : public BlockView, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(Copying, PutsTheBlocksOnTheClipboardAsSavingWritesThem)
{
    const CopyCase& c = GetParam();
    Open(File);
    Select(c.from, c.steps);
    EXPECT_EQ(Selected(), c.count);
    const std::string before = Saved();
    form.Copy1Click();
    EXPECT_EQ(ClipboardText(), c.copied);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(form.modified, 0);
}

const CopyCase copyCases[] = {
    {"TheCursorsBlockWithoutASelection", 3, 0, 0, "x = 1;\n"},
    {"ABlockWithItsBody", 4, 0, 0, "if (y)\n{\n    z();\n}\n"},
    {"ARunOfSiblings", 3, 3, 3, "x = 1;\nif (y)\n{\n    z();\n}\nw();\n"},
    {"UpwardsFromTheAnchor", 6, -2, 2, "if (y)\n{\n    z();\n}\nw();\n"},
    {"FromADeeperBlockOutToItsParentsSibling", 5, 1, 2, "if (y)\n{\n    z();\n}\nw();\n"},
    {"OutOfTheBodyToTheTopLevel", 3, 4, 2,
     "void f()\n{\n    x = 1;\n    if (y)\n    {\n        z();\n    }\n    w();\n}\nint b;\n"},
    {"ABodysLastBlock", 6, 0, 0, "w();\n"},
};

INSTANTIATE_TEST_SUITE_P(Selections, Copying, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What Delete, Cut and Paste leave.
struct EditCase {
    const char* name;
    int from;
    int steps;
    enum Command { Delete, Cut, Paste } command;
    const char* clipboard;  // for Paste
    const char* saved;
    Caret cursor;
};

void PrintTo(const EditCase& editCase, std::ostream* out)
{
    *out << editCase.name;
}

class Commands : public BlockView, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Commands, ChangeTheTreeAsOneStep)
{
    const EditCase& c = GetParam();
    Open(File);
    const std::string tree = Tree();
    const std::string original = Saved();
    Select(c.from, c.steps);
    if (c.command == EditCase::Paste)
        SetClipboardText(c.clipboard);
    switch (c.command) {
    case EditCase::Delete:
        form.Delete1Click();
        break;
    case EditCase::Cut:
        form.Cut1Click();
        break;
    case EditCase::Paste:
        form.Paste1Click();
        break;
    }
    ExpectSound();
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(form.modified, 1);
    EXPECT_EQ(Selected(), 0);
    // One step: Undo gives everything back.
    form.Undo1Click();
    ExpectSound();
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(Tree(), tree);
}

const EditCase commandCases[] = {
    {"DeleteARunOfSiblings", 3, 1, EditCase::Delete, "",
     "int a;\nvoid f()\n{\n    w();\n}\nint b;\n", {3, 6}},
    {"DeleteABodysLastBlockGoesToTheOneBefore", 6, 0, EditCase::Delete, "",
     "int a;\nvoid f()\n{\n    x = 1;\n    if (y)\n    {\n        z();\n    }\n}\nint b;\n", {4, 6}},
    {"DeleteAWholeBodyKeepsAnEmptyBlock", 3, 3, EditCase::Delete, "",
     "int a;\nvoid f()\n{\n    \n}\nint b;\n", {3, 6}},
    {"DeleteEveryTopLevelBlockLeavesOneEmpty", 1, 7, EditCase::Delete, "", "", {1, 0}},
    {"CutTakesTheBlocksAway", 1, 1, EditCase::Cut, "", "int b;\n", {1, 0}},
    {"PasteAfterTheCursorsBlockAtItsLevel", 3, 0, EditCase::Paste, "a();\nif (b) { c(); }\n",
     "int a;\nvoid f()\n{\n    x = 1;\n    a();\n    if (b)\n    {\n        c();\n    }\n    if (y)\n"
     "    {\n        z();\n    }\n    w();\n}\nint b;\n",
     {4, 6}},
    {"PasteIntoAnEmptyBlockReplacesIt", 8, 0, EditCase::Paste, "int c;\r\n\tint d;",
     "int a;\nvoid f()\n{\n    x = 1;\n    if (y)\n    {\n        z();\n    }\n    w();\n}\n"
     "int b;\nint c;\nint d;\n",
     {8, 0}},
    // A carriage return ends a line whether or not a line feed follows it.
    {"PasteEndsLinesAtLoneCarriageReturns", 8, 0, EditCase::Paste,
     "int c;\rint d;\r\nint e;\r",
     "int a;\nvoid f()\n{\n    x = 1;\n    if (y)\n    {\n        z();\n    }\n    w();\n}\n"
     "int b;\nint c;\nint d;\nint e;\n",
     {8, 0}},
    // A tab inside a pasted literal stays a tab; the one that indents goes.
    {"PasteKeepsTheTabsOfLiterals", 3, 0, EditCase::Paste, "s = \"a\tb\";\n\tt = '\t';\n",
     "int a;\nvoid f()\n{\n    x = 1;\n    s = \"a\tb\";\n    t = '\t';\n    if (y)\n"
     "    {\n        z();\n    }\n    w();\n}\nint b;\n",
     {4, 6}},
    {"PasteInADeepBody", 5, 0, EditCase::Paste, "/* one\n   two */\n",
     "int a;\nvoid f()\n{\n    x = 1;\n    if (y)\n    {\n        z();\n        /* one\n"
     "           two */\n    }\n    w();\n}\nint b;\n",
     {6, 8}},
};

INSTANTIATE_TEST_SUITE_P(Edits, Commands, ::testing::ValuesIn(commandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockView, PastingWhatCopyPutThereGivesTheSameBlocks)
{
    Open(File);
    Select(2, 5);  // void f() and int b;
    form.Copy1Click();
    const std::string copied = ClipboardText().value();
    Place(8, 0);  // the empty last line: replaced
    form.Paste1Click();
    ExpectSound();
    // The pasted blocks have the same bodies and closings as the copied ones.
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    form.CommandBlocks(first, last, count);
    EXPECT_EQ(first->strings.first->text, "void f()");
    EXPECT_EQ(form.document.BlocksText(*first, *first->next), copied);
    EXPECT_EQ(first->state, StateCollapsed) << "bodies come folded, as a file's do";
}

TEST_F(BlockView, TextThatTheCodePageCannotHoldIsNotPasted)
{
    // A Windows-1251 document (its comment is no UTF-8) cannot hold a Chinese character.
    const std::string cp1251 = std::string(File) + "// \xCF\xF0\xE8\xE2\xE5\xF2\n";
    Open(cp1251);
    Place(3, 6);
    const std::string before = Saved();
    testing::ScriptedDialogs dialogs;
    SetClipboardText("x = \"\xE4\xB8\xAD\";\n");
    form.Paste1Click();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(form.modified, 0);
    // What it can hold goes in as its bytes.
    SetClipboardText("s = \"\xD0\x96\";\n");
    form.Paste1Click();
    EXPECT_NE(Saved().find("s = \"\xC6\";"), std::string::npos);
}

TEST_F(BlockView, TextThatIsNoUtf8IsNotPasted)
{
    // A byte that starts no character, and a character cut short at the end.
    for (const char* clipboard : {"x = \"\xFF\xFE\";\n", "y;\n\xE4\xB8"}) {
        SCOPED_TRACE(clipboard);
        Open(File);
        Place(3, 6);
        const std::string before = Saved();
        testing::ScriptedDialogs dialogs;
        SetClipboardText(clipboard);
        form.Paste1Click();
        const std::vector<std::string> refused{
            "ShowMessage: Nothing pasted: the text is not valid UTF-8."};
        EXPECT_EQ(dialogs.asked, refused);
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(form.modified, 0);
        EXPECT_FALSE(form.history.CanUndo());
    }
}

TEST_F(BlockView, ClipboardTextIsUtf8AndAUtf8DocumentTakesItAsItIs)
{
    // Copied from a Windows-1251 document, the text reaches other programs as UTF-8.
    Open("x = \"\xC6\";\n");
    Place(1, 0);
    form.Copy1Click();
    EXPECT_EQ(ClipboardText(), "x = \"\xD0\x96\";\n");
    // A UTF-8 document pastes every character and copies its bytes as they are.
    Open(File);
    Place(3, 6);
    SetClipboardText("x = \"\xE4\xB8\xAD \xF0\x9F\x98\x80\";\n");
    form.Paste1Click();
    EXPECT_NE(Saved().find("x = \"\xE4\xB8\xAD \xF0\x9F\x98\x80\";"), std::string::npos);
    form.Copy1Click();
    EXPECT_EQ(ClipboardText(), "x = \"\xE4\xB8\xAD \xF0\x9F\x98\x80\";\n");
}

TEST_F(BlockView, AnyOtherKeyOrClickEndsTheSelection)
{
    Open(File);
    Select(3, 2);
    EXPECT_EQ(Selected(), 2);
    // Shift on its own does not end it.
    QTest::keyClick(form.Window().client, Qt::Key_Shift);
    EXPECT_EQ(Selected(), 2);
    Press(Qt::Key_Right);
    EXPECT_EQ(Selected(), 0);
    Select(3, 1);
    QTest::mouseClick(form.Window().client, Qt::LeftButton, Qt::NoModifier,
                      QPoint(100, 33 + 6 * 18 + 9));
    EXPECT_EQ(Selected(), 0);
    // A click with Shift extends the selection from the cursor's block.
    Place(3, 10);
    QTest::mouseClick(form.Window().client, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(100, 33 + 5 * 18 + 9));
    EXPECT_EQ(Selected(), 3);
}

TEST_F(BlockView, SelectedRowsAreHighlightedAndCounted)
{
    Open(File);
    Select(3, 1);
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Selected: 2 blocks");
    // A selected row's background, away from its text and markers; the rows around it stay
    // white.
    const int x = form.drawRight - 20;
    EXPECT_NE(form.Image1.Canvas.Pixels(x, 33 + 2 * 18 + 9), clWhite);
    EXPECT_NE(form.Image1.Canvas.Pixels(x, 33 + 4 * 18 + 9), clWhite) << "z() in the body of if";
    EXPECT_EQ(form.Image1.Canvas.Pixels(x, 33 + 1 * 18 + 9), clWhite);
    EXPECT_EQ(form.Image1.Canvas.Pixels(x, 33 + 5 * 18 + 9), clWhite);
}

// A piece cut from the middle of a body brings closing braces that close nothing in it:
// reading blanks them out, and their lines leave no blank rows behind.
TEST_F(BlockView, LinesOfClosingBracesThatCloseNothingAreNotPasted)
{
    const std::pair<const char*, const char*> cases[] = {
        {"    x = 2;\n    }\n}\nint c;\n", "int a;\nx = 2;\nint c;\nint b;\n"},
        {"\t}\r\n}\n", "int a;\nint b;\n"},
        // Braces that pair up, or that stand in a comment or a literal, stay.
        {"void g()\n{\n    y();\n}\n", "int a;\nvoid g()\n{\n    y();\n}\nint b;\n"},
        {"/*\n}\n*/\nint c;\n", "int a;\n/*\n}\n*/\nint c;\nint b;\n"},
        {"s = \"\\\n}\";\n", "int a;\ns = \"\\\n}\";\nint b;\n"},
    };
    for (const auto& [pasted, saved] : cases) {
        SCOPED_TRACE(pasted);
        Open("int a;\nint b;\n");
        Place(1, 3);
        SetClipboardText(pasted);
        form.Paste1Click();
        ExpectSound();
        EXPECT_EQ(Saved(), saved);
    }
}

TEST_F(BlockView, PasteIsOfferedWhileTheClipboardHoldsText)
{
    Open(File);
    SetClipboardText("");
    EXPECT_FALSE(form.Paste1.Enabled);
    SetClipboardText("x;");
    EXPECT_TRUE(form.Paste1.Enabled);
    EXPECT_TRUE(form.Copy1.Enabled);
    EXPECT_TRUE(form.Cut1.Enabled);
    EXPECT_TRUE(form.Delete1.Enabled);
}

// Toggle comment puts "// " after the indentation of every line of the blocks, their bodies
// included, and takes it away when all have it; each time one step, re-analysed.
TEST_F(BlockView, ToggleCommentCommentsTheBlocksAndTakesItBack)
{
    Open(File);
    Select(3, 2);  // x = 1; and if (y) with its body
    form.ToggleComment1Click();
    const std::string commented = "int a;\n"
                                  "void f()\n"
                                  "{\n"
                                  "    // x = 1;\n"
                                  "    // if (y)\n"
                                  "    {\n"
                                  "        // z();\n"
                                  "    }\n"
                                  "    w();\n"
                                  "}\n"
                                  "int b;\n";
    EXPECT_EQ(Saved(), commented);
    EXPECT_EQ(Selected(), 0);
    ExpectSound();
    // The cursor's block alone: now all its lines have the mark, which comes away.
    Place(3, 30);
    form.ToggleComment1Click();
    std::string once = commented;
    once.replace(once.find("// x = 1;"), 9, "x = 1;");
    EXPECT_EQ(Saved(), once);
    ExpectSound();
    form.Undo1Click();
    EXPECT_EQ(Saved(), commented);
    form.Undo1Click();
    EXPECT_EQ(Saved(), File);
    EXPECT_FALSE(form.Undo1.Enabled);
    ExpectSound();
}

// A block of which some lines are comments already gets the mark on every line; toggling
// again gives back exactly what was there.
TEST_F(BlockView, ToggleCommentOnMixedLinesCommentsThemAll)
{
    Open("// note\nint a;\n");
    Select(1, 1);
    form.ToggleComment1Click();
    EXPECT_EQ(Saved(), "// // note\n// int a;\n");
    Select(1, 1);
    form.ToggleComment1Click();
    EXPECT_EQ(Saved(), "// note\nint a;\n");
    ExpectSound();
}

}  // namespace
}  // namespace quillet
