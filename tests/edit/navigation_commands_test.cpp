// Find, Go to line and the View menu's folds, on a file opened as File > Open opens it: every
// body collapsed. After every command the tree and the view must agree, the cursor's row must
// be on screen, and the number the status bar shows must be the line of the saved file.

#include "editing_fixture.h"

#include "model/tree_check.h"
#include "support/scripted_dialogs.h"
#include "support/tree_text.h"
#include "view/colors.h"
#include "view/row_lookup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quillet {
namespace {

using testing::EditingView;

// Already in the layout the writer writes, so that its line numbers are the saved file's.
const char* const CountFile =
    "#include <stdio.h>\n"                     //  1
    "static int Count(int total)\n"            //  2
    "{\n"                                      //  3
    "    int count = 0;\n"                     //  4
    "    for (int i = 0; i < total; i++)\n"    //  5
    "    {\n"                                  //  6
    "        if (i % 2)\n"                     //  7
    "        {\n"                              //  8
    "            while (count < 10)\n"         //  9
    "            {\n"                          // 10
    "                count++;\n"               // 11
    "            }\n"                          // 12
    "        }\n"                              // 13
    "    }\n"                                  // 14
    "    {\n"                                  // 15: a bare block
    "        int inner = count;\n"             // 16
    "    }\n"                                  // 17
    "    /* Counts\n"                          // 18
    "       COUNT twice */\n"                  // 19
    "    return count;\n"                      // 20
    "}\n"                                      // 21
    "int Counter;\n";                          // 22, then the empty line 23

class NavigationView : public EditingView {
protected:
    // Opens `text` as File > Open does: every body collapsed.
    void Load(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_FALSE(form.OpenFile(path));
        ASSERT_EQ(Saved(), text);
        ExpectShown();
    }

    // The tree, the view and the cursor agree, the cursor's row is on screen, and the status
    // bar shows the cursor's line number.
    void ExpectShown()
    {
        ExpectSound();
        EXPECT_GE(form.cursorRow, form.topRow);
        EXPECT_LE(form.cursorRow, form.bottomRow);
        EXPECT_GE(form.cursorCol, 0);
        EXPECT_LE(form.cursorCol, form.colCapacity);
        form.UpdateStatusAndCaret();
        EXPECT_EQ(form.StatusBar1.Panels(2).Text(), "String: " + std::to_string(Number()));
    }

    // The cursor's place in its line's text.
    int Place() const { return form.scrollCol + form.cursorCol - TextColumn(*form.curNode); }
    std::string CursorText() const { return form.curLine->text.str(); }
    int Number() { return form.SourceLineNumber({form.curNode, form.curLine}); }
    std::string Message() const { return form.StatusBar1.Panels(0).Text(); }

    // Whether the cell of view column `column` on the cursor's row shows the match's colour.
    bool Highlighted(int column) const
    {
        const int y0 = 33 + (form.cursorRow - form.topRow) * 18 + 1;
        const int x0 = 2 + column * 8;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 8; ++x)
                if (form.Image1.Canvas.Pixels(x, y) == FoundMatchColor)
                    return true;
        return false;
    }

    // Every block around the cursor is expanded.
    bool CursorShown() const
    {
        for (const Node* node = form.curNode->parent; !node->IsRoot(); node = node->parent)
            if (node->state != StateExpanded)
                return false;
        return true;
    }

    testing::ScriptedDialogs dialogs;
};

struct FindCase {
    const char* name;
    const char* text;
    bool matchCase;
    bool wholeWord;
    int fromLine;  // the cursor at the start of this line's text first
    bool forward;
    const char* foundLine;  // the text of the line found, or nullptr: not found
    int at;
    int number;            // its line number in the saved file
    const char* message;   // the status bar's first panel, or "" for the block's name
};

void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << c.name;
}

const FindCase findCases[] = {
    {"CaseFoldedWhenOff", "COUNT", false, false, 1, true, "static int Count(int total)", 11,
     2, ""},
    {"CaseKeptWhenOn", "COUNT", true, false, 1, true, "   COUNT twice */", 3, 19, ""},
    {"WholeWordPassesLongerNamesAndWraps", "Count", true, true, 4, true,
     "static int Count(int total)", 11, 2, "Wrapped around to the start"},
    {"DeepInsideCollapsedBlocks", "count++", false, false, 1, true, "count++;", 0, 11, ""},
    {"InsideABlockOfManyLines", "twice", false, false, 1, true, "   COUNT twice */", 9, 19,
     ""},
    {"BelowABareBlock", "inner", false, false, 1, true, "int inner = count;", 4, 16, ""},
    {"AtTheCursorItself", "int", false, false, 4, true, "int count = 0;", 0, 4, ""},
    {"RoundTheEndToTheStart", "stdio", false, false, 22, true, "#include <stdio.h>", 10, 1,
     "Wrapped around to the start"},
    {"PreviousGoesBack", "count", true, true, 20, false, "int inner = count;", 12, 16, ""},
    {"PreviousRoundTheStartToTheEnd", "Counter", false, false, 1, false, "int Counter;", 4, 22,
     "Wrapped around to the end"},
    {"NotFound", "nowhere", false, false, 5, true, nullptr, 0, 5, "Not found: nowhere"},
    {"NotFoundWithItsCase", "STDIO", true, false, 5, true, nullptr, 0, 5, "Not found: STDIO"},
};

class Find : public NavigationView, public ::testing::WithParamInterface<FindCase> {};

TEST_P(Find, ShowsTheMatchOrSaysThereIsNone)
{
    const FindCase& c = GetParam();
    Load(CountFile);
    form.GoToLine(c.fromLine);
    ASSERT_EQ(Number(), c.fromLine);
    const std::string before = testing::DumpTree(form.document.root);
    const LinePos cursor{form.curNode, form.curLine};
    const int topRow = form.topRow;

    const bool found = form.FindText(c.text, {c.matchCase, c.wholeWord}, c.forward);
    ExpectShown();
    EXPECT_EQ(found, c.foundLine != nullptr);
    const std::string block = "Node: " + form.curNode->parent->strings.first->text;
    EXPECT_EQ(Message(), *c.message != '\0' ? std::string(c.message) : block);
    if (!found) {
        // Nothing moves, nothing opens.
        EXPECT_EQ((LinePos{form.curNode, form.curLine}), cursor);
        EXPECT_EQ(form.topRow, topRow);
        EXPECT_EQ(testing::DumpTree(form.document.root), before);
        EXPECT_EQ(form.foundLength, 0);
        return;
    }
    EXPECT_EQ(CursorText(), c.foundLine);
    EXPECT_EQ(Place(), c.at);
    EXPECT_EQ(Number(), c.number);
    EXPECT_TRUE(CursorShown());
    // Highlighted until the next key, which then goes on as it always does.
    const int length = static_cast<int>(std::string(c.text).size());
    EXPECT_TRUE(Highlighted(form.cursorCol));
    EXPECT_TRUE(Highlighted(form.cursorCol + length - 1));
    EXPECT_FALSE(Highlighted(form.cursorCol + length));
    const int column = form.cursorCol;
    Press(Qt::Key_Right);
    EXPECT_EQ(form.foundLength, 0);
    EXPECT_FALSE(Highlighted(column));
    EXPECT_EQ(form.cursorCol, column + 1);
    EXPECT_EQ(Message(), "Node: " + form.curNode->parent->strings.first->text);
}

INSTANTIATE_TEST_SUITE_P(Table, Find, ::testing::ValuesIn(findCases),
                         [](const ::testing::TestParamInfo<FindCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NavigationView, FindNextGoesOnFromTheMatchShown)
{
    Load(CountFile);
    form.GoToLine(1);
    const SearchOptions wholeWords{true, true};
    const int expected[] = {4, 9, 11, 16, 20, 4};
    for (int number : expected) {
        ASSERT_TRUE(form.FindText("count", wholeWords, true));
        EXPECT_EQ(Number(), number);
        ExpectShown();
    }
    EXPECT_EQ(Message(), "Wrapped around to the start");
    // And back again.
    ASSERT_TRUE(form.FindText("count", wholeWords, false));
    EXPECT_EQ(Number(), 20);
    EXPECT_EQ(Message(), "Wrapped around to the end");
}

TEST_F(NavigationView, FindNextWithoutAnythingSearchedOpensTheBar)
{
    Load(CountFile);
    EXPECT_FALSE(form.FindBar1.Visible());
    form.FindNext1Click();
    EXPECT_TRUE(form.FindBar1.Visible());
    EXPECT_EQ(form.FindBar1.Activations(), 1);
    // The bar's text, Enter in it, then the bar closed: F3 looks for the same text.
    form.FindBar1.SetText("Counter");
    form.FindBar1.FindNext();
    EXPECT_EQ(Number(), 22);
    form.FindBar1.Close();
    EXPECT_FALSE(form.FindBar1.Visible());
    form.GoToLine(1);
    form.FindNext1Click();
    EXPECT_EQ(Number(), 22);
    EXPECT_EQ(form.lastSearch, "Counter");
    form.FindPrevious1Click();
    EXPECT_EQ(Message(), "Wrapped around to the end");
    ExpectShown();
}

TEST_F(NavigationView, AMatchFarRightScrollsTheViewToIt)
{
    const std::string longLine = "int x = " + std::string(150, '1') + " + far;\n";
    Load(longLine + "int y;\n");
    ASSERT_TRUE(form.FindText("far", {}, true));
    ExpectShown();
    EXPECT_GT(form.scrollCol, 0);
    EXPECT_EQ(Place(), 161);
    EXPECT_TRUE(Highlighted(form.cursorCol + 2));
    // Back to a short line: the margin shows again.
    ASSERT_TRUE(form.FindText("int y", {}, true));
    EXPECT_EQ(form.scrollCol, 0);
    ExpectShown();
}

// Characters of two, three and four bytes in a UTF-8 file; its body is collapsed on opening.
const char* const Utf8File =
    "// J\u00FCrgen M\u00FCller \u2014 \u4E2D\u6587 \u041F\u0440\u0438\u0432\u0435\u0442\n"  // 1
    "void f()\n"                                                                          // 2
    "{\n"                                                                                 // 3
    "    s = \"\u4E2D\u6587 \u00C4rger \u041F\u0420\u0418\u0412\u0415\u0422 \U0001F600\";\n"
    "}\n";                                                                                // 5

// The same kind of text in Windows-1251: "// Привет, мир — №1" and "s = "Строка";".
const char* const Cp1251File =
    "// \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \x97 \xB9" "1\n"
    "s = \"\xD1\xF2\xF0\xEE\xEA\xE0\";\n";

struct CharacterFindCase {
    const char* name;
    const char* file;
    const char* text;  // as typed: UTF-8
    bool matchCase;
    bool wholeWord;
    int fromLine;   // the cursor at the start of this line's text first
    int number;     // the line found, or 0: not found
    int cell;       // the match's first cell in the line's text
    int cells;      // the cells it takes
};

void PrintTo(const CharacterFindCase& c, std::ostream* out)
{
    *out << c.name;
}

const CharacterFindCase characterFindCases[] = {
    {"Utf8AccentedWordEitherCase", Utf8File, "m\u00FCLLER", false, false, 1, 1, 10, 6},
    {"Utf8CyrillicEitherCase", Utf8File, "\u043F\u0440\u0438\u0432\u0435\u0442", false, false,
     1, 1, 24, 6},
    {"Utf8CyrillicWithItsCase", Utf8File, "\u041F\u0420\u0418\u0412\u0415\u0422", true, false,
     1, 4, 16, 6},
    {"Utf8CyrillicNotWithOtherCase", Utf8File, "\u043F\u0440\u0438\u0432\u0435\u0442", true,
     false, 1, 0, 0, 0},
    {"Utf8AWideCharacter", Utf8File, "\u6587", false, false, 1, 1, 21, 2},
    {"Utf8InsideACollapsedBody", Utf8File, "\u00E4rger", false, false, 2, 4, 10, 5},
    {"Utf8WideWholeWord", Utf8File, "\u4E2D\u6587", false, true, 2, 4, 5, 4},
    {"Utf8AnEmoji", Utf8File, "\U0001F600", false, false, 2, 4, 23, 2},
    {"Utf8PartOfAWordIsNoWholeWord", Utf8File, "\u00FCller", false, true, 1, 0, 0, 0},
    {"Cp1251TypedAsUnicode", Cp1251File, "\u041F\u0440\u0438\u0432\u0435\u0442", true, false,
     2, 1, 3, 6},
    {"Cp1251EitherCase", Cp1251File, "\u0421\u0422\u0420\u041E\u041A\u0410", false, false, 1,
     2, 5, 6},
    {"Cp1251NotWithOtherCase", Cp1251File, "\u041F\u0420\u0418\u0412\u0415\u0422", true, false,
     1, 0, 0, 0},
    {"Cp1251NumeroSign", Cp1251File, "\u21161", false, true, 2, 1, 17, 2},
    {"Cp1251ACharacterItCannotHold", Cp1251File, "\u4E2D", false, false, 1, 0, 0, 0},
};

class FindCharacters : public NavigationView,
                       public ::testing::WithParamInterface<CharacterFindCase> {};

TEST_P(FindCharacters, CountsTheMatchInCellsOfCharacters)
{
    const CharacterFindCase& c = GetParam();
    Load(c.file);
    form.GoToLine(c.fromLine);
    const bool found = form.FindText(c.text, {c.matchCase, c.wholeWord}, true);
    ExpectShown();
    EXPECT_EQ(found, c.number != 0);
    if (!found) {
        EXPECT_EQ(Message(), std::string("Not found: ") + c.text);
        EXPECT_EQ(Number(), c.fromLine);
        return;
    }
    EXPECT_EQ(Number(), c.number);
    EXPECT_EQ(Place(), c.cell);
    EXPECT_TRUE(CursorShown());
    // The highlight covers the match's cells and no more.
    EXPECT_FALSE(Highlighted(form.cursorCol - 1));
    for (int cell = 0; cell < c.cells; ++cell)
        EXPECT_TRUE(Highlighted(form.cursorCol + cell)) << "cell " << cell;
    EXPECT_FALSE(Highlighted(form.cursorCol + c.cells));
    // The next key goes on from the match's first character.
    const int place = Place();
    const Encoding encoding = form.document.encoding;
    const std::string_view line = form.curLine->text;
    const int width =
        CellWidth(CharacterAt(encoding, line, ByteOfCell(encoding, line, place)).code);
    Press(Qt::Key_Right);
    EXPECT_EQ(form.foundLength, 0);
    EXPECT_EQ(Place(), place + width);
    // The file is as it was.
    EXPECT_EQ(Saved(), c.file);
}

INSTANTIATE_TEST_SUITE_P(Table, FindCharacters, ::testing::ValuesIn(characterFindCases),
                         [](const ::testing::TestParamInfo<CharacterFindCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NavigationView, FindNextStepsFromAMatchAfterCharactersOfManyBytes)
{
    // Each match lies bytes further right than its cell: Find Next must still move on.
    Load("x = \"\u00E9 ab \u4E2D ab\u00E9ab\";\n");
    const int expected[] = {7, 13, 16, 7};
    for (int cell : expected) {
        ASSERT_TRUE(form.FindText("AB", {}, true));
        EXPECT_EQ(Place(), cell);
        ExpectShown();
    }
    EXPECT_EQ(Message(), "Wrapped around to the start");
    ASSERT_TRUE(form.FindText("ab", {}, false));
    EXPECT_EQ(Place(), 16);
    EXPECT_EQ(Message(), "Wrapped around to the end");
    ASSERT_TRUE(form.FindText("ab", {}, false));
    EXPECT_EQ(Place(), 13);
    // Matches that overlap, of wide characters: from each one the next starts one character
    // later.
    Load("s = \"\u4E2D\u4E2D\u4E2D\";\n");
    const int wide[] = {5, 7, 5};
    for (int cell : wide) {
        ASSERT_TRUE(form.FindText("\u4E2D\u4E2D", {}, true));
        EXPECT_EQ(Place(), cell);
    }
}

TEST_F(NavigationView, AnEditFromTheMenuEndsTheMatchShown)
{
    // Undo takes "é" away before the match: the bytes it was found at are no longer it.
    Load("x = ab;\n");
    Keys("\u00E9");
    ASSERT_EQ(form.curLine->text, "\u00E9x = ab;");
    ASSERT_TRUE(form.FindText("ab", {}, true));
    ASSERT_EQ(Place(), 5);
    EXPECT_TRUE(Highlighted(form.cursorCol));
    form.Undo1Click();
    ExpectShown();
    EXPECT_EQ(form.foundLength, 0);
    for (int column = 0; column < 10; ++column)
        EXPECT_FALSE(Highlighted(column)) << "column " << column;
    // The same for Redo.
    ASSERT_TRUE(form.FindText("ab", {}, true));
    form.Redo1Click();
    EXPECT_EQ(form.foundLength, 0);
    EXPECT_EQ(Saved(), "\u00E9x = ab;\n");
}

struct GoToCase {
    const char* name;
    const char* typed;      // the answer to the question, or nullptr to cancel it
    const char* lineText;   // the text of the cursor's line afterwards
    int number;             // the number shown afterwards
    const char* message;    // the first panel, or "" for the block's name
};

void PrintTo(const GoToCase& c, std::ostream* out)
{
    *out << c.name;
}

const GoToCase goToCases[] = {
    {"ALine", "4", "int count = 0;", 4, ""},
    {"InsideCollapsedBlocks", "11", "count++;", 11, ""},
    {"AnOpeningBraceIsItsBlock", "3", "static int Count(int total)", 2, ""},
    {"AClosingBraceIsItsBlock", "12", "while (count < 10)", 9, ""},
    {"TheBraceOfABareBlock", "15", "", 15, ""},
    {"BelowABareBlock", "16", "int inner = count;", 16, ""},
    {"TheSecondLineOfABlock", "19", "   COUNT twice */", 19, ""},
    {"PastTheEndIsTheLastWrittenLine", "999999999999", "int Counter;", 22, ""},
    {"ZeroIsTheFirstLine", "0", "#include <stdio.h>", 1, ""},
    {"BlanksAround", "  20 ", "return count;", 20, ""},
    {"NotANumber", "twenty", "int count = 0;", 4, "Not a line number: twenty"},
    {"Cancelled", nullptr, "int count = 0;", 4, ""},
};

class GoToLine : public NavigationView, public ::testing::WithParamInterface<GoToCase> {};

TEST_P(GoToLine, PutsTheCursorAtTheLinesText)
{
    const GoToCase& c = GetParam();
    Load(CountFile);
    form.GoToLine(4);
    if (c.typed != nullptr)
        dialogs.Enter(c.typed);
    else
        dialogs.CancelInput();
    dialogs.asked.clear();
    form.GoToLine1Click();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "InputQuery Go to Line: Line number (1 to 22): [4]");
    ExpectShown();
    EXPECT_EQ(CursorText(), c.lineText);
    EXPECT_EQ(Number(), c.number);
    EXPECT_EQ(Place(), 0);
    EXPECT_TRUE(CursorShown());
    const std::string block =
        "Node: " + (form.curNode->level <= 1 ? form.Caption()
                                             : form.curNode->parent->strings.first->text.str());
    EXPECT_EQ(Message(), *c.message != '\0' ? std::string(c.message) : block);
}

INSTANTIATE_TEST_SUITE_P(Table, GoToLine, ::testing::ValuesIn(goToCases),
                         [](const ::testing::TestParamInfo<GoToCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NavigationView, EveryLineOfTheSavedFileIsReachedAndShowsItsNumber)
{
    Load(CountFile);
    const std::string saved = Saved();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < saved.size();) {
        const std::size_t end = saved.find('\n', start);
        lines.push_back(saved.substr(start, end - start));
        start = end + 1;
    }
    for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
        SCOPED_TRACE("line " + std::to_string(number));
        form.GoToLine(number);
        ExpectShown();
        Text wanted = lines[static_cast<std::size_t>(number - 1)];
        Trim(wanted);
        if (wanted == "{" || wanted == "}" || wanted == "};") {
            // A brace goes to its block, whose first line comes at or before it.
            EXPECT_EQ(form.curLine, form.curNode->strings.first);
            EXPECT_GT(form.curNode->count, 0);
            EXPECT_LE(Number(), number);
        } else {
            Text shown = CursorText();
            Trim(shown);
            EXPECT_EQ(shown, wanted);
            EXPECT_EQ(Number(), number);
        }
        // Collapsing everything again, so that each line is reached from folded blocks.
        form.CollapseAll1Click();
    }
}

TEST_F(NavigationView, ExpandAndCollapseTheCursorsBlock)
{
    Load(CountFile);
    form.GoToLine(2);
    const int screenRow = form.cursorRow - form.topRow;
    ASSERT_EQ(form.curNode->state, StateCollapsed);
    form.ExpandBlock1Click();
    ExpectShown();
    EXPECT_EQ(form.curNode->state, StateExpanded);
    EXPECT_EQ(form.cursorRow - form.topRow, screenRow);
    EXPECT_EQ(Row(form.cursorRow + 1).line->text, "int count = 0;");
    EXPECT_EQ(form.curNode->firstSub->next->state, StateCollapsed);  // only one level

    // From deep inside, each Collapse closes the next open block around the cursor and puts
    // the cursor on that block's first line.
    form.GoToLine(11);
    const char* const closed[] = {"while (count < 10)", "if (i % 2)",
                                  "for (int i = 0; i < total; i++)",
                                  "static int Count(int total)"};
    for (const char* header : closed) {
        SCOPED_TRACE(header);
        form.CollapseBlock1Click();
        ExpectShown();
        EXPECT_EQ(CursorText(), header);
        EXPECT_EQ(form.curNode->state, StateCollapsed);
        EXPECT_EQ(Place(), 0);
    }
    // Nothing is left open around the cursor.
    const std::string before = testing::DumpTree(form.document.root);
    form.CollapseBlock1Click();
    EXPECT_EQ(testing::DumpTree(form.document.root), before);
    ExpectShown();
    // A leaf's Expand does nothing.
    form.GoToLine(1);
    form.ExpandBlock1Click();
    EXPECT_EQ(testing::DumpTree(form.document.root), before);
}

TEST_F(NavigationView, CollapseOnTheHeadersLaterLineKeepsTheCursorInTheBlock)
{
    Load("void f(int a,\n"
         "       int b)\n"
         "{\n"
         "    g();\n"
         "}\n");
    form.ExpandAll1Click();
    form.GoToLine(2);
    ASSERT_EQ(CursorText(), "       int b)");
    form.CollapseBlock1Click();
    ExpectShown();
    EXPECT_EQ(CursorText(), "void f(int a,");
    EXPECT_EQ(form.curNode->state, StateCollapsed);
}

TEST_F(NavigationView, ExpandTheSubtreeAndEverything)
{
    Load(CountFile);
    form.GoToLine(2);
    form.ExpandSubtree1Click();
    ExpectShown();
    // Every line of the file is a row now, the braces' lines apart.
    EXPECT_EQ(CountRows(form.document.root) - 1, 14);
    EXPECT_EQ(Number(), 2);

    form.CollapseAll1Click();
    ExpectShown();
    EXPECT_EQ(CountRows(form.document.root) - 1, 4);
    EXPECT_EQ(CursorText(), "static int Count(int total)");

    // With the cursor deep inside, Collapse All takes it to its top-level block.
    form.ExpandAll1Click();
    ExpectShown();
    EXPECT_EQ(CountRows(form.document.root) - 1, 14);
    form.GoToLine(16);
    form.CollapseAll1Click();
    ExpectShown();
    EXPECT_EQ(CursorText(), "static int Count(int total)");
    EXPECT_EQ(Place(), 0);
    // Expand All keeps the cursor's row where it was on the screen.
    form.GoToLine(20);
    form.CollapseBlock1Click();  // the cursor to Count's first line, the block closed
    form.GoToLine(22);
    const int before = form.cursorRow - form.topRow;
    form.ExpandAll1Click();
    ExpectShown();
    EXPECT_EQ(form.cursorRow - form.topRow, before);
    EXPECT_EQ(CursorText(), "int Counter;");
}

TEST_F(NavigationView, FoldCommandsOnALongFileKeepTheViewOnRows)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "void f" + std::to_string(i) +
                "()\n{\n    if (x)\n    {\n        y();\n    }\n}\n";
    Load(text);
    form.ExpandAll1Click();
    ExpectShown();
    form.GoToLine(201);
    ExpectShown();
    EXPECT_EQ(CursorText(), "y();");
    // The first visible row lies inside a block that Collapse All closes.
    form.CollapseAll1Click();
    ExpectShown();
    EXPECT_EQ(form.curNode->level, 1);
    form.ExpandAll1Click();
    ExpectShown();
    // The wheel takes the view away from the cursor; Expand on its block brings it back.
    bool handled = false;
    for (int i = 0; i < 40; ++i)
        form.FormMouseWheelDown(0, {}, handled);
    form.CollapseBlock1Click();
    ExpectShown();
}

// Replace All goes through collapsed blocks in written order, keeps the folds, is one step of
// the history and says how many it replaced.
TEST_F(NavigationView, ReplaceAllIsOneStepThroughCollapsedBlocks)
{
    Load(CountFile);
    form.Replace1Click();
    EXPECT_TRUE(form.FindBar1.Visible());
    EXPECT_TRUE(form.FindBar1.Replacing());
    form.FindBar1.SetText("count");
    form.FindBar1.SetReplaceText("n");
    form.FindBar1.SetMatchCase(true);
    form.FindBar1.SetWholeWord(true);
    form.FindBar1.ReplaceAll();
    EXPECT_EQ(Message(), "Replaced 5");
    std::string expected = CountFile;
    for (const char* from : {"int count = 0", "(count < 10)", "count++", "inner = count",
                             "return count"}) {
        std::string to = from;
        to.replace(to.find("count"), 5, "n");
        expected.replace(expected.find(from), std::string(from).size(), to);
    }
    EXPECT_EQ(Saved(), expected);
    EXPECT_EQ(form.document.root.firstSub->next->state, StateCollapsed);
    EXPECT_EQ(form.modified, 1);
    ExpectShown();
    form.Undo1Click();
    EXPECT_EQ(Saved(), CountFile);
    EXPECT_FALSE(form.Undo1.Enabled);
    ExpectShown();
    form.Redo1Click();
    EXPECT_EQ(Saved(), expected);
}

// Replaced text is analysed as typed text is: statements it adds become blocks, a brace it
// adds opens a body, and the saved file is in the layout.
TEST_F(NavigationView, ReplacedTextIsReanalysedAsTypedText)
{
    Load(CountFile);
    form.FindBar1.SetText("int Counter;");
    form.FindBar1.SetReplaceText("int a; if (a) { a = 1; }");
    form.ReplaceAll1Click();
    EXPECT_EQ(Message(), "Replaced 1");
    const std::string saved = Saved();
    EXPECT_NE(saved.find("}\nint a;\nif (a)\n{\n    a = 1;\n}\n"), std::string::npos) << saved;
    ExpectShown();
}

// Replace changes the match shown and shows the next; a replacement that holds the searched
// text is not found again. Without a match shown it only finds one.
TEST_F(NavigationView, ReplaceChangesTheShownMatchAndShowsTheNext)
{
    Load("int x = x + 1;\nint y = x;\n");
    form.Replace1Click();
    form.FindBar1.SetText("x");
    form.FindBar1.SetReplaceText("xx");
    form.FindBar1.SetWholeWord(true);
    form.FindBar1.Replace();
    EXPECT_EQ(Saved(), "int x = x + 1;\nint y = x;\n");
    EXPECT_EQ(form.foundAt, 4);
    form.FindBar1.Replace();
    EXPECT_EQ(Saved(), "int xx = x + 1;\nint y = x;\n");
    EXPECT_EQ(form.foundAt, 9);
    form.FindBar1.Replace();
    form.FindBar1.Replace();
    EXPECT_EQ(Saved(), "int xx = xx + 1;\nint y = xx;\n");
    form.FindBar1.Replace();
    EXPECT_EQ(Message(), "Not found: x");
    ExpectShown();
    // Each replacement is a step of its own.
    form.Undo1Click();
    EXPECT_EQ(Saved(), "int xx = xx + 1;\nint y = x;\n");
}

TEST_F(NavigationView, ReplaceAllOfNothingIsNoStep)
{
    Load(CountFile);
    form.FindBar1.SetText("nowhere");
    form.FindBar1.SetReplaceText("x");
    form.ReplaceAll1Click();
    EXPECT_EQ(Message(), "Not found: nowhere");
    EXPECT_EQ(Saved(), CountFile);
    EXPECT_FALSE(form.Undo1.Enabled);
    EXPECT_EQ(form.modified, 0);
}

}  // namespace
}  // namespace quillet
