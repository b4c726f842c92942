// Characters of several bytes: the keys move over them, type before, between and after
// them, and delete them whole; the saved file holds exactly their bytes. A Windows-1251 file
// keeps working byte by byte.

#include "editing_fixture.h"

#include "model/encoding.h"
#include "platform/form_window.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::Caret;
using testing::EditingView;

// Three comment lines, each a top-level block whose text starts in column 0, and the empty
// last row of the final line end:
//   row 1  "// ab£€𝄞cd"  a pound sign (2 bytes), a euro sign (3), a G clef (4):
//                        cells 5, 6, 7, the end at 10
//   row 2  "// 中文x"     two wide characters in cells 3-4 and 5-6, x in 7, the end at 8
//   row 3  "// éa"       e in 3, a combining acute accent in a cell of its own (4), a in 5,
//                        the end at 6
const char* const Mixed =
    "// ab\u00A3\u20AC\U0001D11Ecd\n"
    "// \u4E2D\u6587x\n"
    "// e\u0301a\n";

class Utf8Keys : public EditingView {};

struct WalkCase {
    const char* name;
    int row;
    int column;
    Qt::Key key;
    std::vector<int> columns;  // after each press
};

TEST_F(Utf8Keys, LeftAndRightStepOverWholeCharactersAndOneCellBeyondTheEnd)
{
    const WalkCase cases[] = {
        {"right over 2, 3 and 4 bytes", 1, 4, Qt::Key_Right, {5, 6, 7, 8, 9, 10, 11}},
        {"left back over them", 1, 11, Qt::Key_Left, {10, 9, 8, 7, 6, 5, 4}},
        {"right over wide characters", 2, 2, Qt::Key_Right, {3, 5, 7, 8, 9}},
        {"left back over them", 2, 9, Qt::Key_Left, {8, 7, 5, 3, 2}},
        {"right over a combining mark", 3, 2, Qt::Key_Right, {3, 4, 5, 6}},
        {"left back over it", 3, 6, Qt::Key_Left, {5, 4, 3}},
    };
    Open(Mixed);
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(test.name);
        Place(test.row, test.column);
        for (int expected : test.columns) {
            Press(test.key);
            EXPECT_EQ(Cursor(), (Caret{test.row, expected}));
        }
    }
}

// A tab inside a literal stays a tab: it shows as blanks up to the next tab stop, and the
// keys, typing and Find take it as one character.
TEST_F(Utf8Keys, ATabInALiteralIsOneCharacterUpToTheNextTabStop)
{
    // s in cell 0, the quote in 4, a in 5, the tab in 6 and 7, b in 8, the end in 11.
    Open("s = \"a\tb\";\n");
    Place(1, 5);
    for (int expected : {6, 8, 9}) {
        Press(Qt::Key_Right);
        EXPECT_EQ(Cursor(), (Caret{1, expected}));
    }
    for (int expected : {8, 6, 5}) {
        Press(Qt::Key_Left);
        EXPECT_EQ(Cursor(), (Caret{1, expected}));
    }
    // A click inside the tab puts the cursor on it.
    const int x = 2 + 7 * 8 + 4;
    const int y = 33 + 9;  // row 1
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    form.FormMouseUp(TMouseButton::mbLeft, 0, x, y);
    EXPECT_EQ(Cursor(), (Caret{1, 6}));

    // A tab typed into the literal stays one, and the cursor stands after it; the tab
    // after it now reaches the stop at 16.
    Place(1, 5);
    Keys("\t");
    EXPECT_EQ(Cursor(), (Caret{1, 8}));
    EXPECT_EQ(Saved(), "s = \"\ta\tb\";\n");
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    EXPECT_EQ(Cursor(), (Caret{1, 16}));
    // Backspace takes the whole tab.
    Keys("\b");
    EXPECT_EQ(Cursor(), (Caret{1, 9}));
    EXPECT_EQ(Saved(), "s = \"\tab\";\n");

    // Typed at the end of a literal that is still open, the tab stays as well.
    Place(2, 0);
    Keys("t = \"\ty\";");
    EXPECT_EQ(Saved(), "s = \"\tab\";\nt = \"\ty\";\n");

    // Find matches the tab as the one character it is.
    Place(1, 0);
    ASSERT_TRUE(form.FindText("\"\ta", {}, true));
    EXPECT_EQ(Cursor(), (Caret{1, 4}));
    EXPECT_FALSE(form.FindText("\"   a", {}, true));
}

struct MoveCase {
    const char* name;
    Caret before;
    Qt::Key key;
    Caret after;
};

TEST_F(Utf8Keys, UpDownHomeAndEndKeepTheCursorOnACharactersStart)
{
    const MoveCase cases[] = {
        {"down into a wide character goes to its start", {1, 4}, Qt::Key_Down, {2, 3}},
        {"down into the second wide character", {1, 6}, Qt::Key_Down, {2, 5}},
        {"down onto a character's start", {1, 7}, Qt::Key_Down, {2, 7}},
        {"down keeps a column beyond the end", {1, 12}, Qt::Key_Down, {2, 12}},
        {"up from the combining mark into a wide character", {3, 4}, Qt::Key_Up, {2, 3}},
        {"up onto the clef", {2, 7}, Qt::Key_Up, {1, 7}},
        {"down from a wide character", {2, 5}, Qt::Key_Down, {3, 5}},
        {"end after the four-byte character", {1, 2}, Qt::Key_End, {1, 10}},
        {"end after the wide characters", {2, 0}, Qt::Key_End, {2, 8}},
        {"end after the combining mark", {3, 0}, Qt::Key_End, {3, 6}},
        {"home", {2, 7}, Qt::Key_Home, {2, 0}},
    };
    Open(Mixed);
    for (const MoveCase& test : cases) {
        SCOPED_TRACE(test.name);
        Place(test.before.row, test.before.col);
        Press(test.key);
        EXPECT_EQ(Cursor(), test.after);
    }
}

TEST_F(Utf8Keys, AClickInsideAWideCharacterPutsTheCursorAtItsStart)
{
    Open(Mixed);
    const struct {
        int column;
        int expected;
    } clicks[] = {{3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {12, 12}};
    for (const auto& click : clicks) {
        const int x = 2 + click.column * 8 + 4;
        const int y = 33 + 1 * 18 + 9;  // row 2
        form.FormMouseDown(TMouseButton::mbLeft, ssLeft, x, y);
        form.FormMouseUp(TMouseButton::mbLeft, 0, x, y);
        EXPECT_EQ(Cursor(), (Caret{2, click.expected})) << "column " << click.column;
    }
}

TEST_F(Utf8Keys, TheViewScrollsSidewaysByCells)
{
    // "// " and 40 wide characters: 83 cells, far wider than the window.
    std::string line = "// ";
    for (int i = 0; i < 40; ++i)
        line += "\u4E2D";
    Open(line + "\n");
    Place(1, 0);
    Press(Qt::Key_End);
    EXPECT_EQ(Cursor(), (Caret{1, 83}));
    EXPECT_EQ(form.cursorCol, form.colCapacity);
    EXPECT_EQ(form.scrollCol, 83 - form.colCapacity);
    Press(Qt::Key_Left);
    EXPECT_EQ(Cursor(), (Caret{1, 81}));
    Press(Qt::Key_Home);
    EXPECT_EQ(form.scrollCol, 0);
    // The view begins with the right half of a wide character: a click there puts the
    // cursor at the character's start and shows the whole character.
    Place(1, 20, 6);
    const int x = 2 + 0 * 8 + 4;
    const int y = 33 + 9;
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    form.FormMouseUp(TMouseButton::mbLeft, 0, x, y);
    EXPECT_EQ(Cursor(), (Caret{1, 5}));
    EXPECT_EQ(form.scrollCol, 5);
    EXPECT_EQ(form.cursorCol, 0);
    // Right from the view's right edge scrolls by the whole character it passes.
    Place(1, 3 + 2 * (form.colCapacity / 2), 3);
    ASSERT_EQ(form.cursorCol, form.colCapacity);
    const int scroll = form.scrollCol;
    Press(Qt::Key_Right);
    EXPECT_EQ(form.scrollCol, scroll + 2);
    EXPECT_EQ(form.cursorCol, form.colCapacity);
}

TEST_F(Utf8Keys, TheStatusBarCountsCellsAndNamesTheEncoding)
{
    Open(Mixed);
    Place(1, 7);
    form.RefreshCaret();
    EXPECT_EQ(form.StatusBar1.Panels(3).Text(), "Pos: 7");
    EXPECT_EQ(form.StatusBar1.Panels(5).Text(), "UTF-8");
    Place(2, 7);
    form.RefreshCaret();
    EXPECT_EQ(form.StatusBar1.Panels(3).Text(), "Pos: 7");
}

struct EditCase {
    const char* name;
    Caret before;
    const char* keys;  // UTF-8: '\n' Enter, '\b' Backspace, '\x7f' Delete, others typed
    const char* saved;
    Caret after;
    bool overwrite = false;
};

void PrintTo(const EditCase& editCase, std::ostream* out)
{
    *out << editCase.name;
}

class Utf8Edit : public EditingView, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Utf8Edit, ChangesWholeCharactersAndSavesTheirBytes)
{
    const EditCase& c = GetParam();
    Open(Mixed);
    Place(c.before.row, c.before.col);
    if (c.overwrite)
        Press(Qt::Key_Insert);
    Keys(c.keys);
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(Cursor(), c.after);
    EXPECT_TRUE(IsValidUtf8(Saved()));
    // Undo gives the bytes back exactly.
    while (form.history.CanUndo())
        form.Undo1Click();
    EXPECT_EQ(Saved(), Mixed);
}


const EditCase editCases[] = {
    // Typing before, between and after characters of 2, 3 and 4 bytes.
    {"TypeBeforeThePound", {1, 5}, "x",
     "// abx\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 6}},
    {"TypeBetweenEuroAndClef", {1, 7}, "\u00E9",
     "// ab\u00A3\u20AC\u00E9\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 8}},
    {"TypeAWideCharacterAfterTheClef", {1, 8}, "\u4E2D",
     "// ab\u00A3\u20AC\U0001D11E\u4E2Dcd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 10}},
    {"TypeAFourByteCharacterAtTheEnd", {1, 10}, "\U0001F600",
     "// ab\u00A3\u20AC\U0001D11Ecd\U0001F600\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 12}},
    {"TypeBeyondTheEndPadsWithBlanks", {1, 12}, "x",
     "// ab\u00A3\u20AC\U0001D11Ecd  x\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 13}},
    {"TypeBetweenWideCharacters", {2, 5}, "\u0436",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u0436\u6587x\n// e\u0301a\n", {2, 6}},
    {"TypeAfterTheCombiningMark", {3, 5}, "\u0301",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301\u0301a\n", {3, 6}},
    {"OverwriteTheEuro", {1, 6}, "x",
     "// ab\u00A3x\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 7}, true},
    {"OverwriteAWideCharacterWithANarrowOne", {2, 3}, "a",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// a\u6587x\n// e\u0301a\n", {2, 4}, true},
    {"OverwriteANarrowCharacterWithAWideOne", {1, 7}, "\u6587",
     "// ab\u00A3\u20AC\u6587cd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 9}, true},

    // Delete takes the character under the cursor, Backspace the one before it, whole.
    {"DeleteThePound", {1, 5}, "\x7f",
     "// ab\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 5}},
    {"DeleteTheEuro", {1, 6}, "\x7f",
     "// ab\u00A3\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 6}},
    {"DeleteTheClef", {1, 7}, "\x7f",
     "// ab\u00A3\u20ACcd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 7}},
    {"BackspaceThePound", {1, 6}, "\b",
     "// ab\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 5}},
    {"BackspaceTheEuro", {1, 7}, "\b",
     "// ab\u00A3\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 6}},
    {"BackspaceTheClef", {1, 8}, "\b",
     "// ab\u00A3\u20ACcd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 7}},
    {"BackspaceAllThree", {1, 8}, "\b\b\b",
     "// abcd\n// \u4E2D\u6587x\n// e\u0301a\n", {1, 5}},
    {"DeleteAWideCharacter", {2, 3}, "\x7f",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u6587x\n// e\u0301a\n", {2, 3}},
    {"BackspaceAWideCharacter", {2, 7}, "\b",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2Dx\n// e\u0301a\n", {2, 5}},
    {"DeleteTheCombiningMark", {3, 4}, "\x7f",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// ea\n", {3, 4}},
    {"DeleteTheBaseOfTheMarkLeavesTheMark", {3, 3}, "\x7f",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// \u0301a\n", {3, 3}},
    {"BackspaceTheCombiningMark", {3, 5}, "\b",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// ea\n", {3, 4}},

    // Enter splits the line between characters; the rest starts the next row.
    {"EnterBetweenEuroAndClef", {1, 7}, "\n",
     "// ab\u00A3\u20AC\n\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301a\n", {2, 0}},
    {"EnterBetweenWideCharacters", {2, 5}, "\n",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\n\u6587x\n// e\u0301a\n", {3, 0}},
    {"EnterAfterTheMark", {3, 5}, "\n",
     "// ab\u00A3\u20AC\U0001D11Ecd\n// \u4E2D\u6587x\n// e\u0301\na\n", {4, 0}},
};

INSTANTIATE_TEST_SUITE_P(Utf8Keys, Utf8Edit, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Utf8Keys, ATypedCharacterStaysBehindTheCursorWhenTheAnalysisMovesIt)
{
    // Once a statement ends, what is typed after it goes into a new block, and the cursor
    // with it, behind the character it stood behind: the wide characters before it count
    // three bytes and two cells each, and the blank that led the new block is gone.
    Place(1, 0);
    Keys("a = \"\u4E2D\"; b = \"\u6587\"x");
    EXPECT_EQ(Saved(), "a = \"\u4E2D\";\nb = \"\u6587\"x\n");
    EXPECT_EQ(Cursor(), (Caret{2, 9}));
}

TEST_F(Utf8Keys, ANewDocumentIsUtf8)
{
    EXPECT_EQ(form.document.encoding, Encoding::Utf8);
    Place(1, 0);
    Keys("// \u00A9 \u4E2D");
    EXPECT_EQ(Saved(), "// \u00A9 \u4E2D\n");
    EXPECT_EQ(Cursor(), (Caret{1, 7}));
}

TEST_F(Utf8Keys, AWindows1251FileIsEditedByteByByteAndSavedAsItWas)
{
    // "// Привет" in Windows-1251: no UTF-8.
    const std::string cp1251 = "// \xCF\xF0\xE8\xE2\xE5\xF2\nx = 1;\n";
    Open(cp1251);
    EXPECT_EQ(form.document.encoding, Encoding::Windows1251);
    form.RefreshCaret();
    EXPECT_EQ(form.StatusBar1.Panels(5).Text(), "Windows-1251");
    EXPECT_EQ(Saved(), cp1251);

    // Every byte is a character and a column.
    Place(1, 4);
    Press(Qt::Key_Right);
    EXPECT_EQ(Cursor(), (Caret{1, 5}));
    Press(Qt::Key_End);
    EXPECT_EQ(Cursor(), (Caret{1, 9}));
    // A Windows-1251 byte typed as the program's own event, and a Cyrillic character from
    // the keyboard: each is its one byte.
    char key = '\xE0';
    form.FormKeyPress(key);
    Keys("\u0436");
    Press(Qt::Key_Left);
    Keys("\x7f");
    Place(1, 4);
    Keys("\b");
    EXPECT_EQ(Saved(), "// \xF0\xE8\xE2\xE5\xF2\xE0\nx = 1;\n");
    EXPECT_EQ(Cursor(), (Caret{1, 3}));
}

TEST_F(Utf8Keys, AWindows1251DocumentRefusesACharacterItsCodePageLacks)
{
    const std::string cp1251 = "// \xCF\xF0\xE8\xE2\xE5\xF2\n";
    Open(cp1251);
    Place(1, 9);
    form.modified = 0;
    const std::string before = Saved();
    Keys("\u4E2D");
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Cursor(), (Caret{1, 9}));
    EXPECT_EQ(form.modified, 0);
    EXPECT_FALSE(form.history.CanUndo());
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Not in Windows-1251: \u4E2D (U+4E2D)");
    // The message stays while the status bar is refreshed, and the next key ends it.
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Not in Windows-1251: \u4E2D (U+4E2D)");
    Press(Qt::Key_Left);
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Node: " + form.Caption());
    // A character the code page holds goes in as its byte.
    Keys("\u2116");
    EXPECT_EQ(Saved(), "// \xCF\xF0\xE8\xE2\xE5\xB9\xF2\n");
}

TEST_F(Utf8Keys, TheNodePanelShowsABlocksLineInTheProgramsTextsWhateverTheEncoding)
{
    // A block's first line, in Windows-1251, is shown as the characters it holds.
    Open("if (\xE0)\n{\n    x = 1;\n}\n");
    EXPECT_EQ(form.document.encoding, Encoding::Windows1251);
    Place(2, 6);
    form.RefreshCaret();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Node: if (\u0430)");
}

TEST_F(Utf8Keys, FileNamesShowAsTheFileSystemSpellsThemInEitherKindOfDocument)
{
    // A Windows-1251 file with a name in UTF-8.
    const std::string name = "\u0444\u0430\u0439\u043B-\u4E2D.c";
    const std::string named = ::testing::TempDir() + name;
    std::ofstream(named, std::ios::binary) << "if (\xE0)\n{\n    x = 1;\n}\n";
    ASSERT_FALSE(form.OpenFile(named));
    std::remove(named.c_str());
    EXPECT_EQ(form.document.encoding, Encoding::Windows1251);
    EXPECT_EQ(form.Caption(), name);
    EXPECT_EQ(form.document.root.strings.first->text, name);
    // At column 0 of a row of level 2 the Node panel shows the root's line: the name.
    form.document.root.firstSub->SetState(StateExpanded);
    form.ResetView();
    Place(2, 0);
    form.RefreshCaret();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Node: " + name);
    // A file that cannot be opened is named in the message as it is spelled.
    testing::ScriptedDialogs dialogs;
    form.OpenFile(::testing::TempDir() + "\u043D\u0435\u0442.c");
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.front(),
              "ShowMessage: Can't open file: " + ::testing::TempDir() + "\u043D\u0435\u0442.c");
}

}  // namespace
}  // namespace quillet
