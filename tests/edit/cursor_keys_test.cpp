// The keys that move the cursor and scroll the view, over a small file read from disk.

#include "navigation_fixture.h"

#include "view/row_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::SmallFileView;

// Where the cursor and the view stand: the cursor's row and absolute column, the horizontal
// scroll offset and the first visible row.
struct Spot {
    // Counted from 1 at the start of the document, not from the top of the window, so scrolling
    // alone leaves it unchanged: Page Down takes {3, 6, 0, 1} to {3, 6, 0, 7}.
    int row;
    // Counted from 0; the place in the window is col - scroll. It may lie beyond the end of the
    // line's text. The largest place still in view is 37, just after the window's last column:
    // going right from column 37 to 38 raises scroll from 0 to 1, and column 62 needs scroll 25.
    int col;
    // The number of columns hidden at the left. A Left step at the window's edge lowers it by one
    // within the text, from 10 to 9, but a step into the margin takes it straight back to 0, as
    // from {8, 8, 8, 2} to {8, 5, 0, 2}.
    int scroll;
    // Rows top to top + 6 are in view. Going down to row 10 from top 1 therefore gives top 4, the
    // smallest scroll that shows it. Page Down adds 6 but stops at row 11, the last one; Page Up
    // takes off 6 but stops at 1, so top 5 becomes 1.
    int top;
};

// A state to start from, one key, and the whole state expected after it. All four numbers are
// given on both sides, so a case also fixes what the key must leave alone.
struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // May have the cursor outside the window, as in {2, 4, 0, 5}, where row 2 lies above the
    // visible rows 5 to 11, or {8, 50, 0, 2}, where column 50 lies to the right.
    Spot before;
    Qt::Key key;
    // The same as the start where the key has nothing to do, such as Up on row 1, so doing nothing
    // is checked as strictly as a move.
    Spot after;
    // Last and with a default, so that a row without modifiers can end after the expected state.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside KeyCase.
// Without it a failed case would be shown as the raw bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out)
{
    *out << keyCase.name;
}

// Rows and text columns of the file are listed in navigation_fixture.h. The window shows
// 7 rows of 37 columns.
const KeyCase keyCases[] = {
    // Up and Down in the text.
    {"DownKeepsTheColumnInTheText", {3, 10, 0, 1}, Qt::Key_Down, {4, 10, 0, 1}},
    {"DownFromTheTextStartGoesToTheNextTextStart", {5, 6, 0, 1}, Qt::Key_Down, {6, 8, 0, 1}},
    {"UpKeepsAColumnRightOfTheNewText", {7, 12, 0, 1}, Qt::Key_Up, {6, 12, 0, 1}},
    {"UpFromTheTextStartGoesToTheNextTextStart", {7, 10, 0, 1}, Qt::Key_Up, {6, 8, 0, 1}},
    {"DownNeverLeftOfTheNewText", {2, 5, 0, 1}, Qt::Key_Down, {3, 6, 0, 1}},
    {"DownBeyondTheEndOfTheTextKeepsTheColumn", {3, 30, 0, 1}, Qt::Key_Down, {4, 30, 0, 1}},
    {"UpOnTheFirstRowDoesNothing", {1, 3, 0, 1}, Qt::Key_Up, {1, 3, 0, 1}},
    {"DownOnTheLastRowDoesNothing", {11, 0, 0, 5}, Qt::Key_Down, {11, 0, 0, 5}},
    {"DownBelowTheWindowScrollsOneRow", {7, 10, 0, 1}, Qt::Key_Down, {8, 8, 0, 2}},
    {"UpAboveTheWindowScrollsOneRow", {5, 6, 0, 5}, Qt::Key_Up, {4, 6, 0, 4}},
    {"UpInAScrolledViewKeepsTheScroll", {9, 6, 4, 3}, Qt::Key_Up, {8, 8, 4, 3}},
    {"DownInTheTextBelowTheWindowKeepsTheColumn", {9, 20, 20, 3}, Qt::Key_Down,
     {10, 20, 20, 4}},
    {"DownToATextStartLeftOfTheViewScrollsToIt", {9, 6, 6, 3}, Qt::Key_Down, {10, 0, 0, 4}},
    {"UpToATextStartLeftOfTheViewScrollsToIt", {3, 6, 6, 1}, Qt::Key_Up, {2, 4, 4, 1}},

    // Up and Down in the margin, along the guide lines.
    {"DownInColumn0JumpsToTheNextTopLevelBlock", {2, 0, 0, 1}, Qt::Key_Down, {10, 0, 0, 4}},
    {"UpInColumn0JumpsToThePreviousTopLevelBlock", {9, 0, 0, 3}, Qt::Key_Up, {2, 0, 0, 2}},
    {"UpFromTheTextStartOfATopLevelLeafInColumn0", {10, 0, 0, 4}, Qt::Key_Up, {9, 6, 0, 4}},
    {"DownInColumn1ActsAsInColumn0", {4, 1, 0, 1}, Qt::Key_Down, {10, 0, 0, 4}},
    {"DownInColumn2ActsAsInColumn0", {3, 2, 0, 1}, Qt::Key_Down, {10, 0, 0, 4}},
    {"DownAlongALevel2GuideStopsAtTheNextLevel2Block", {3, 3, 0, 1}, Qt::Key_Down,
     {4, 3, 0, 1}},
    {"DownAlongALevel2GuideSkipsDeeperRows", {4, 3, 0, 1}, Qt::Key_Down, {9, 3, 0, 3}},
    {"DownAlongAGuidePastItsEndFallsBackToTheTextStart", {9, 3, 0, 3}, Qt::Key_Down,
     {10, 0, 0, 4}},
    {"UpAlongALevel2GuideSkipsDeeperRows", {9, 3, 0, 3}, Qt::Key_Up, {4, 3, 0, 3}},
    {"DownOnTheSubBlocksGuideGoesToTheFirstSubBlock", {5, 5, 0, 1}, Qt::Key_Down,
     {6, 5, 0, 1}},
    {"UpOnTheSubBlocksGuideGoesToTheBlocksOwnGuide", {5, 5, 0, 1}, Qt::Key_Up, {4, 3, 0, 1}},
    {"UpAlongALevel3GuideStopsAtALevel3Block", {8, 5, 0, 2}, Qt::Key_Up, {6, 5, 0, 2}},
    {"UpAlongALevel3GuideToAShallowerBlockGoesToItsText", {6, 5, 0, 1}, Qt::Key_Up,
     {4, 6, 0, 1}},
    {"UpInTheMarginOfTheFirstBlocksStaysOnTheFirstRow", {2, 0, 0, 1}, Qt::Key_Up,
     {1, 0, 0, 1}},
    {"DownFromColumn0OfATopLevelLeaf", {10, 0, 0, 5}, Qt::Key_Down, {11, 0, 0, 5}},

    // Left and Right.
    {"LeftInTheText", {3, 10, 0, 1}, Qt::Key_Left, {3, 9, 0, 1}},
    {"RightInTheText", {3, 10, 0, 1}, Qt::Key_Right, {3, 11, 0, 1}},
    {"RightBeyondTheEndOfTheText", {3, 30, 0, 1}, Qt::Key_Right, {3, 31, 0, 1}},
    {"LeftFromALevel3LeafsTextStartToItsGuide", {8, 8, 0, 2}, Qt::Key_Left, {8, 5, 0, 2}},
    {"LeftFromAGuideColumnToThePreviousOne", {8, 5, 0, 2}, Qt::Key_Left, {8, 3, 0, 2}},
    {"LeftFromColumn3ToColumn0", {8, 3, 0, 2}, Qt::Key_Left, {8, 0, 0, 2}},
    {"LeftInColumn0StaysThere", {8, 0, 0, 2}, Qt::Key_Left, {8, 0, 0, 2}},
    {"LeftFromColumn4OfADeepRow", {8, 4, 0, 2}, Qt::Key_Left, {8, 3, 0, 2}},
    {"LeftFromColumn6OfALevel4Row", {7, 6, 0, 1}, Qt::Key_Left, {7, 5, 0, 1}},
    {"RightFromColumn0OfADeepRow", {8, 0, 0, 2}, Qt::Key_Right, {8, 3, 0, 2}},
    {"RightFromAGuideToTheNext", {8, 3, 0, 2}, Qt::Key_Right, {8, 5, 0, 2}},
    {"RightFromTheLastGuideToTheText", {8, 5, 0, 2}, Qt::Key_Right, {8, 8, 0, 2}},
    {"RightFromAnEvenMarginColumnToTheNextGuide", {8, 2, 0, 2}, Qt::Key_Right, {8, 3, 0, 2}},
    {"LeftFromTheTextOfALaterLineOfAnOpenBlock", {5, 6, 0, 1}, Qt::Key_Left, {5, 5, 0, 1}},
    {"LeftFromTheSubBlocksGuide", {5, 5, 0, 1}, Qt::Key_Left, {5, 3, 0, 1}},
    {"RightOntoTheSubBlocksGuide", {5, 3, 0, 1}, Qt::Key_Right, {5, 5, 0, 1}},
    {"RightFromTheSubBlocksGuideToTheText", {5, 5, 0, 1}, Qt::Key_Right, {5, 6, 0, 1}},
    {"LeftFromTheFirstLineOfAnOpenLevel2Block", {4, 6, 0, 1}, Qt::Key_Left, {4, 3, 0, 1}},
    {"LeftFromTheTextOfAnOpenTopLevelBlock", {2, 4, 0, 1}, Qt::Key_Left, {2, 0, 0, 1}},
    {"RightFromColumn0OfAnOpenTopLevelBlock", {2, 0, 0, 1}, Qt::Key_Right, {2, 4, 0, 1}},
    {"RightFromColumn0OfATopLevelLeaf", {1, 0, 0, 1}, Qt::Key_Right, {1, 1, 0, 1}},
    {"LeftFromColumn1OfATopLevelLeaf", {1, 1, 0, 1}, Qt::Key_Left, {1, 0, 0, 1}},
    {"RightAtTheRightEdgeScrollsOneColumn", {8, 37, 0, 2}, Qt::Key_Right, {8, 38, 1, 2}},
    {"LeftAtTheLeftEdgeInTheTextScrollsOneColumn", {8, 10, 10, 2}, Qt::Key_Left,
     {8, 9, 9, 2}},
    {"LeftAtTheLeftEdgeIntoTheMarginShowsTheWholeMargin", {8, 8, 8, 2}, Qt::Key_Left,
     {8, 5, 0, 2}},
    {"LeftAtTheLeftEdgeToColumn0", {8, 3, 3, 2}, Qt::Key_Left, {8, 0, 0, 2}},

    // Home and End.
    {"HomeGoesToTheTextStart", {8, 20, 0, 2}, Qt::Key_Home, {8, 8, 0, 2}},
    {"HomeFromTheMarginGoesToTheTextStart", {8, 3, 0, 2}, Qt::Key_Home, {8, 8, 0, 2}},
    {"HomeToATextStartLeftOfTheViewScrollsBack", {8, 15, 10, 2}, Qt::Key_Home,
     {8, 8, 0, 2}},
    {"EndGoesAfterTheLastCharacter", {3, 0, 0, 1}, Qt::Key_End, {3, 20, 0, 1}},
    {"EndOfAnEmptyLineIsItsStart", {11, 5, 0, 5}, Qt::Key_End, {11, 0, 0, 5}},
    {"EndRightOfTheWindowScrollsToIt", {8, 8, 0, 2}, Qt::Key_End, {8, 62, 25, 2}},

    // Page Up and Page Down move the view, never the cursor.
    {"PageDownMakesTheLastRowTheFirst", {3, 6, 0, 1}, Qt::Key_PageDown, {3, 6, 0, 7}},
    {"PageDownNearTheEnd", {3, 6, 0, 7}, Qt::Key_PageDown, {3, 6, 0, 11}},
    {"PageDownOnASingleRowDoesNothing", {3, 6, 0, 11}, Qt::Key_PageDown, {3, 6, 0, 11}},
    {"PageUpMakesTheFirstRowTheLast", {9, 6, 0, 11}, Qt::Key_PageUp, {9, 6, 0, 5}},
    {"PageUpNearTheStartGoesToRow1", {9, 6, 0, 5}, Qt::Key_PageUp, {9, 6, 0, 1}},
    {"PageUpOnRow1DoesNothing", {9, 6, 0, 1}, Qt::Key_PageUp, {9, 6, 0, 1}},

    // A cursor outside the window: the first key only brings it back.
    {"DownWithTheCursorAboveTheWindowBringsItBack", {2, 4, 0, 5}, Qt::Key_Down,
     {2, 4, 0, 2}},
    {"UpWithTheCursorBelowTheWindowBringsItBack", {10, 0, 0, 1}, Qt::Key_Up, {10, 0, 0, 4}},
    {"LeftWithTheCursorRightOfTheWindowBringsItBack", {8, 50, 0, 2}, Qt::Key_Left,
     {8, 50, 13, 2}},
    {"RightWithTheCursorLeftOfTheWindowInTheTextPutsItAtTheLeftEdge", {8, 12, 20, 2},
     Qt::Key_Right, {8, 12, 12, 2}},
    {"HomeWithTheCursorLeftOfTheWindowAtTheTextStartShowsTheMargin", {8, 8, 20, 2},
     Qt::Key_Home, {8, 8, 0, 2}},
    {"EndWithTheCursorLeftOfTheWindowInTheMarginShowsTheMargin", {8, 5, 20, 2}, Qt::Key_End,
     {8, 5, 0, 2}},
    {"PageDownWithTheCursorOutOfViewPages", {2, 4, 0, 5}, Qt::Key_PageDown, {2, 4, 0, 11}},
    {"PageUpWithTheCursorOutOfViewPages", {2, 4, 0, 5}, Qt::Key_PageUp, {2, 4, 0, 1}},
    {"AnyOtherKeyOnlyBringsTheCursorBack", {2, 4, 0, 5}, Qt::Key_F5, {2, 4, 0, 2}},
    {"DeleteWithTheCursorOutOfViewOnlyBringsItBack", {2, 4, 0, 5}, Qt::Key_Delete,
     {2, 4, 0, 2}},
    {"EnterWithTheCursorOutOfViewOnlyBringsItBack", {10, 0, 0, 1}, Qt::Key_Return,
     {10, 0, 0, 4}},
    {"BackspaceWithTheCursorOutOfViewOnlyBringsItBack", {8, 50, 0, 2}, Qt::Key_Backspace,
     {8, 50, 13, 2}},
    {"BothWaysOutOfViewAtOnce", {10, 50, 0, 1}, Qt::Key_Down, {10, 50, 13, 4}},

    // Modifiers change nothing.
    {"ShiftUpIsUp", {7, 12, 0, 1}, Qt::Key_Up, {6, 12, 0, 1}, Qt::ShiftModifier},
    {"ControlLeftIsLeft", {3, 10, 0, 1}, Qt::Key_Left, {3, 9, 0, 1}, Qt::ControlModifier},
    {"AltDownIsDown", {3, 10, 0, 1}, Qt::Key_Down, {4, 10, 0, 1}, Qt::AltModifier},
    {"ShiftEndIsEnd", {3, 0, 0, 1}, Qt::Key_End, {3, 20, 0, 1}, Qt::ShiftModifier},
};

// SmallFileView brings the test base and the form; WithParamInterface adds only the table row.
// TestWithParam would bring in a second test base.
class CursorKeys : public SmallFileView, public ::testing::WithParamInterface<KeyCase> {};

// Each row runs with a fixture object of its own, so no case depends on where an earlier one left
// the cursor.
TEST_P(CursorKeys, MoveTheCursorAndTheView)
{
    const KeyCase& keyCase = GetParam();
    const Spot& before = keyCase.before;
    // The start must be complete before the key is sent, because the outcome depends on it: Down
    // on row 4 goes to row 9 from column 3, but to row 10 from column 1.
    Place(before.row, before.col, before.scroll, before.top);
    Press(keyCase.key, keyCase.modifiers);
    // The order is row, column, scroll, top. All four are int, so a swapped pair would still
    // compile. The column has to be the absolute one to match the table.
    const Spot after{form.cursorRow, Column(), form.scrollCol, form.topRow};
    // These checks are separate and do not end the test, so a failed case shows each number that
    // is wrong and not just the first.
    EXPECT_EQ(after.row, keyCase.after.row);
    EXPECT_EQ(after.col, keyCase.after.col);
    EXPECT_EQ(after.scroll, keyCase.after.scroll);
    EXPECT_EQ(after.top, keyCase.after.top);
    ExpectConsistentView();
    // No case may mark the document as changed. That includes Delete, Enter and Backspace, which
    // the table presses only with the cursor out of view, where they must not edit.
    EXPECT_EQ(form.modified, 0);
}

// Makes one test of each row, named like Table/CursorKeys.MoveTheCursorAndTheView/LeftInTheText. A
// row added to the array runs without a change here.
INSTANTIATE_TEST_SUITE_P(Table, CursorKeys, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // Replaces the default index, so a single case can be picked by name
                             // and keeps that name when rows are inserted above it.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillet
