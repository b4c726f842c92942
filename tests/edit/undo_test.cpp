// Undo and Redo through the real window: what a step is, that taking it back gives the
// document, the folds and the cursor back exactly, and the modified flag and the menu.

#include "editing_fixture.h"

#include "model/line_text.h"
#include "model/rows.h"
#include "model/tree_check.h"
#include "platform/form_window.h"
#include "support/scripted_dialogs.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::Caret;
using testing::EditingView;

class UndoView : public EditingView {
protected:
    void Undo()
    {
        form.Undo1Click();
        ExpectSound();
    }
    void Redo()
    {
        form.Redo1Click();
        ExpectSound();
    }
    std::string Tree() { return testing::DumpTree(form.document.root); }
    int UndoCount() { return static_cast<int>(form.history.UndoCount()); }
};

// Keys that make one step each, or join into one, and what saving writes after each undo.
struct GroupCase {
    const char* name;
    const char* document;
    Caret at;
    const char* keys;          // '\n' Enter, '\b' Backspace, '\x7f' Delete
    std::vector<const char*> undone;  // what saving writes after each further Undo
};

void PrintTo(const GroupCase& groupCase, std::ostream* out)
{
    *out << groupCase.name;
}

class Grouping : public UndoView, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Grouping, UndoTakesBackOneStepAtATime)
{
    const GroupCase& c = GetParam();
    Open(c.document);
    Place(c.at.row, c.at.col);
    const std::string tree = Tree();
    Keys(c.keys);
    const std::string edited = Saved();
    for (size_t i = 0; i < c.undone.size(); ++i) {
        SCOPED_TRACE("undo " + std::to_string(i + 1));
        ASSERT_TRUE(form.Undo1.Enabled);
        Undo();
        EXPECT_EQ(Saved(), c.undone[i]);
    }
    EXPECT_FALSE(form.Undo1.Enabled);
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(Cursor(), c.at);
    for (size_t i = 0; i < c.undone.size(); ++i)
        Redo();
    EXPECT_FALSE(form.Redo1.Enabled);
    EXPECT_EQ(Saved(), edited);
}

const GroupCase groupCases[] = {
    {"AWordIsOneStep", "// x\n", {1, 4}, "abc", {"// x\n"}},
    {"AWordOnAnEmptyRowIsOneStep", "a;\n\nb;\n", {2, 0}, "aaa", {"a;\n\nb;\n"}},
    {"AWordInAnEmptyDocumentIsOneStep", "", {1, 0}, "aaa", {""}},
    {"AWordOnANewRowIsOneStep", "a;\n", {1, 2}, "\nxyz", {"a;\n\n", "a;\n"}},
    {"AWordThatMakesAnElseIsOneStep", "if (a)\n{\n    b();\n}\n\nc();\n", {3, 0}, "else d",
     {"if (a)\n{\n    b();\n}\nelse\nc();\n", "if (a)\n{\n    b();\n}\n\nc();\n"}},
    {"ABlankAfterAWordStartsAStep", "// x\n", {1, 4}, "ab cd", {"// xab\n", "// x\n"}},
    {"PunctuationAfterAWordStartsAStep", "x\n", {1, 1}, "+y", {"x\n"}},
    {"ASemicolonThatSplitsIsAStepOfItsOwn", "a = 1\n", {1, 5}, "; b", {"a = 1;\n", "a = 1\n"}},
    {"AnOpeningBraceIsAStepOfItsOwn", "if (a)\nx = 1;\n", {1, 6}, "{",
     {"if (a)\nx = 1;\n"}},
    {"EachEnterIsAStep", "a = 1;\n", {1, 6}, "\n\n", {"a = 1;\n\n", "a = 1;\n"}},
    {"ARunOfBackspacesIsOneStep", "// abcd\n", {1, 7}, "\b\b\b", {"// abcd\n"}},
    {"ARunOfDeletesIsOneStep", "// abcd\n", {1, 3}, "\x7f\x7f", {"// abcd\n"}},
    {"BackspaceThatJoinsLinesIsAStepOfItsOwn", "int a = 1 +\n    2;\n", {2, 0}, "\b",
     {"int a = 1 +\n    2;\n"}},
    {"JoiningTheHalvesOfALiteralIsAStep", "s = \"abcd\";\nt = 1;\n", {1, 7}, "\n\b",
     {"s = \"ab\ncd\";\nt = 1;\n", "s = \"abcd\";\nt = 1;\n"}},
    {"TypingAfterBackspaceIsANewStep", "// ab\n", {1, 5}, "\bc", {"// a\n", "// ab\n"}},
};

INSTANTIATE_TEST_SUITE_P(Steps, Grouping, ::testing::ValuesIn(groupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoView, StructuralEditsComeBackExactly)
{
    // A lift, a take-over and an empty block deleted with its body, each taken back and
    // made again: the tree with its folds, the saved text and the cursor.
    const char* document =
        "void f()\n{\n    {\n        a();\n        b();\n    }\n    c();\n}\n\nint g;\n";
    struct Edit {
        Caret at;
        const char* keys;
    };
    const Edit edits[] = {
        {{2, 6}, "\b"},    // lift the bare block's body into f, which ends folded
        {{4, 0}, "\x7f"},  // the empty line takes the block after it over
        {{1, 4}, "x"},
        {{1, 0}, "\n"},
        {{3, 0}, "\b"},    // the empty block goes
    };
    Open(document);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.keys);
        Place(edit.at.row, edit.at.col);
        const std::string tree = Tree();
        const std::string saved = Saved();
        Keys(edit.keys);
        const std::string treeAfter = Tree();
        const std::string savedAfter = Saved();
        const Caret after = Cursor();
        Undo();
        EXPECT_EQ(Tree(), tree);
        EXPECT_EQ(Saved(), saved);
        EXPECT_EQ(Cursor(), edit.at);
        Redo();
        EXPECT_EQ(Tree(), treeAfter);
        EXPECT_EQ(Saved(), savedAfter);
        EXPECT_EQ(Cursor(), after);
    }
}

TEST_F(UndoView, ModifiedFollowsTheSavedState)
{
    Open("// a\n");
    Place(1, 4);
    Keys("b");
    EXPECT_EQ(form.modified, 1);
    Undo();
    EXPECT_EQ(form.modified, 0) << "back at the state loaded";
    Redo();
    EXPECT_EQ(form.modified, 1);
    form.SaveDocument();
    EXPECT_EQ(form.modified, 0);
    Undo();
    EXPECT_EQ(form.modified, 1) << "undone past the save";
    Redo();
    EXPECT_EQ(form.modified, 0) << "back at the state saved";
    // A new edit after undoing past the save makes the saved state unreachable.
    Undo();
    Keys("c");
    Undo();
    EXPECT_EQ(form.modified, 1);
}

TEST_F(UndoView, FoldsAndTrimsBetweenStepsBelongToTheDocumentState)
{
    Open("void f()\n{\n    a();\n}\n/* one\n   two\n*/\n");
    const StringOfNode* two = form.document.root.firstSub->next->strings.first->next;
    ASSERT_EQ(two->text, "   two");
    // Backspace leaves no trailing blank behind: the step takes it away, as loading would.
    Place(4, 6);
    Keys(" y\b");
    ASSERT_EQ(two->text, "   two");
    // A fold after the step, and End, which finds nothing to trim.
    QTest::mouseClick(form.Window().client, Qt::LeftButton, Qt::NoModifier, QPoint(6, 33 + 9));
    ASSERT_EQ(form.document.root.firstSub->state, StateCollapsed);
    Place(3, 0);
    Press(Qt::Key_End);
    ASSERT_EQ(two->text, "   two");
    // Undo gives the fold back with the step.
    Undo();
    EXPECT_EQ(form.document.root.firstSub->state, StateExpanded);
    EXPECT_EQ(two->text, "   two y");
    Undo();
    EXPECT_EQ(two->text, "   two");
    Redo();
    Redo();
    EXPECT_EQ(two->text, "   two");
    EXPECT_EQ(form.document.root.firstSub->state, StateCollapsed);
}

TEST_F(UndoView, BracesKeptAsTextAreKeptAgainAfterUndo)
{
    // The block loses its kept brace, and with it what keeps braces as text; undoing gives
    // both back, so that editing the line again leaves the brace as text.
    Open("void f() {\n#ifdef OLD\n    if (old_path) {\n#endif\n}\n");
    const std::string tree = Tree();
    ASSERT_NE(tree.find("kept \"if (old_path) {\""), std::string::npos) << tree;
    Place(3, 6 + 14);
    Keys("\x7f");
    EXPECT_EQ(Tree().find("kept"), std::string::npos);
    Undo();
    EXPECT_EQ(Tree(), tree);
    Place(3, 6);
    Keys("z");
    EXPECT_EQ(Saved(), "void f()\n{\n    #ifdef OLD\n    zif (old_path) {\n    #endif\n}\n");
    Undo();
    Redo();
    EXPECT_EQ(Saved(), "void f()\n{\n    #ifdef OLD\n    zif (old_path) {\n    #endif\n}\n");
}

TEST_F(UndoView, TheMenuItemsShowWhatCanBeDone)
{
    Open("// a\n");
    EXPECT_FALSE(form.Undo1.Enabled);
    EXPECT_FALSE(form.Redo1.Enabled);
    Place(1, 4);
    Keys("b");
    EXPECT_TRUE(form.Undo1.Enabled);
    EXPECT_FALSE(form.Redo1.Enabled);
    Undo();
    EXPECT_FALSE(form.Undo1.Enabled);
    EXPECT_TRUE(form.Redo1.Enabled);
    // The keys reach the items of an active window: Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+Z
    // undoes.
    form.Show();
    form.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.Window()));
    QWidget* client = form.Window().client;
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Saved(), "// ab\n");
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Saved(), "// a\n");
    QTest::keyClick(client, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Saved(), "// ab\n");
    // New and Open start an empty history.
    testing::ScriptedDialogs dialogs;
    dialogs.Answer(mrNo);
    form.NewDocument();
    EXPECT_FALSE(form.Undo1.Enabled);
    EXPECT_FALSE(form.Redo1.Enabled);
}

// Braces typed into a statement follow the conditionals in the text before it, however far
// away they are, and follow them at once when a directive is typed or taken back.
class TypedBrace : public UndoView {
protected:
    // Puts the cursor at the end of the first row whose text is `text`.
    void PlaceAfter(const std::string& text)
    {
        LinePos pos = Row(1);
        int row = 1;
        while (!pos.IsNull() && pos.line->text.view() != text) {
            pos = NextRow(pos);
            ++row;
        }
        ASSERT_FALSE(pos.IsNull()) << "no row " << text;
        Place(row, TextColumn(*pos.node) + static_cast<int>(text.size()), 0, std::max(1, row - 5));
    }

    bool HasRow(const std::string& text)
    {
        for (LinePos pos = Row(1); !pos.IsNull(); pos = NextRow(pos)) {
            if (pos.line->text.view() == text)
                return true;
        }
        return false;
    }

    // Whether the "{" typed on a new line after `text` opened a body.
    bool OpensABody(const std::string& text)
    {
        PlaceAfter(text);
        Keys("\nif (y) {");
        return Saved().find("if (y) {") == std::string::npos;
    }

    void UndoTo(const std::string& saved)
    {
        for (int step = 0; step < 50 && Saved() != saved; ++step)
            Undo();
        ASSERT_EQ(Saved(), saved);
    }
};

TEST_F(TypedBrace, FollowsConditionalsFarBefore)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "void f" + std::to_string(i) + "()\n{\n    f();\n}\n";
    text += "#if 0\n";
    for (int i = 0; i < 200; ++i)
        text += "void g" + std::to_string(i) + "()\n{\n    g();\n}\n";
    text += "void dead()\n{\n    dead();\n}\n#endif\nvoid live()\n{\n    live();\n}\n";
    Open(text);
    const std::string saved = Saved();
    EXPECT_FALSE(OpensABody("dead();"));
    UndoTo(saved);
    EXPECT_TRUE(OpensABody("live();"));
    UndoTo(saved);
    EXPECT_TRUE(OpensABody("f();"));
}

TEST_F(TypedBrace, FollowsADirectiveTypedAndTakenBack)
{
    Open("int a;\nvoid g()\n{\n    g();\n}\n");
    const std::string saved = Saved();
    EXPECT_EQ(ConditionalLines(), 0u);
    EXPECT_TRUE(OpensABody("g();"));
    UndoTo(saved);
    // Typed, the directive counts at once.
    PlaceAfter("int a;");
    Keys("\n#if 0");
    const std::string withDirective = Saved();
    ASSERT_EQ(withDirective, "int a;\n#if 0\nvoid g()\n{\n    g();\n}\n");
    EXPECT_FALSE(OpensABody("g();"));
    // Taken back and made again, it counts again; taken back, it no longer does.
    UndoTo(saved);
    for (int step = 0; step < 50 && Saved() != withDirective; ++step)
        Redo();
    ASSERT_EQ(Saved(), withDirective);
    EXPECT_FALSE(OpensABody("g();"));
    UndoTo(saved);
    EXPECT_TRUE(OpensABody("g();"));
}

// What a typed brace reads from the conditionals is kept from key to key. After edits that
// change the conditionals or move them to other blocks, and after taking those back and making
// them again, a brace answers as it does in the same text opened afresh.
TEST_F(TypedBrace, AnswersAsInTheSameTextOpenedAfresh)
{
    const std::string text = "void f()\n{\n    a();\n#if 0\n    b();\n}\nvoid g()\n{\n    c();\n}\n"
                             "#endif\nvoid h()\n{\n    d();\n}\n";
    // Whether a brace typed after each of the statements that stay opens a body; the
    // document is as it was afterwards.
    const auto answers = [this] {
        const std::string saved = Saved();
        std::string shown;
        for (const char* statement : {"c();", "d();"}) {
            if (!HasRow(statement)) {
                shown += '-';
                continue;
            }
            shown += OpensABody(statement) ? '1' : '0';
            UndoTo(saved);
        }
        return shown;
    };
    struct Edit {
        const char* after;  // the row at whose end the keys are pressed
        const char* keys;
    };
    const Edit edits[] = {
        {"a();", "\n}"},                       // a stray closing brace before the #if
        {"b();", "\n}\n#else"},                // f closes under the #if 0, an #else follows
        {"c();", "\b\b\b\b\b\b\b\b\b\b"},   // g's statement and header erased
        {"d();", "\n#endif"},                  // an #endif of no #if
        {"#endif", "\b\b\b\b\b\b"},          // the directive erased
        {"void h()", "\n\n"},                 // lines added at the start of h's body
        {"d();", "\x7f\x7f\x7f\x7f"},          // Delete at the end of the text
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(std::string("after ") + edit.after + ": " + edit.keys);
        Open(text);
        const std::string original = Saved();
        const std::string before = answers();
        PlaceAfter(edit.after);
        Keys(edit.keys);
        const std::string edited = Saved();
        const std::string afterEdit = answers();
        UndoTo(original);
        for (int step = 0; step < 50 && Saved() != edited; ++step)
            Redo();
        ASSERT_EQ(Saved(), edited);
        EXPECT_EQ(answers(), afterEdit);
        UndoTo(original);
        EXPECT_EQ(answers(), before);
        Open(edited);
        EXPECT_EQ(answers(), afterEdit) << edited;
    }
}

}  // namespace
}  // namespace quillet
