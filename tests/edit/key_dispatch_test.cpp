// What every key shares: the guard while the mouse is held, Insert, the step that brings the
// cursor back into view, and the caret and status bar after a move.

#include "navigation_fixture.h"

#include "model/tree_check.h"
#include "platform/form_window.h"
#include "support/tree_text.h"
#include "view/row_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::SmallFileView;

// The drawing area of the window as colours, to see whether anything was drawn.
std::vector<TColor> Picture(const TCanvas& canvas)
{
    // Colours go in row by row, left to right: 7 rows of 18 pixels less one make 125 pixel rows (y
    // 33 to 157) of 37 * 8 + 4 = 300 pixels. Two pictures compare equal only if no pixel in that
    // area differs.
    std::vector<TColor> pixels;
    // The window gets the drawing area, which ends one pixel row above the last row's end.
    for (int y = 33; y < 33 + 7 * 18 - 1; ++y)
        for (int x = 0; x < 37 * 8 + 4; ++x)
            pixels.push_back(canvas.Pixels(x, y));
    return pixels;
}

// Whether the caret's 2 x 16 pixels at view row `viewRow` (from 1) and view column `column`
// are all black, on the bitmap and on the window.
bool CaretAt(const TForm1& form, int viewRow, int column)
{
    // `column` counts from the window's left edge, so a caller with a scrolled view must take
    // `scrollCol` off first. For view row 3, column 10 this gives x0 = 81 and y0 = 69, so the
    // caret covers x 81 to 82 and y 70 to 85.
    const int x0 = column * 8 + 1;
    const int y0 = (viewRow - 1) * 18 + 33;
    for (int k = 1; k <= 16; ++k) {
        for (int j = 0; j <= 1; ++j) {
            if (form.Image1.Canvas.Pixels(x0 + j, y0 + k) != clBlack ||
                form.Canvas.Pixels(x0 + j, y0 + k) != clBlack)
                return false;
        }
    }
    return true;
}

TEST_F(SmallFileView, KeysDoNothingWhileTheMouseIsHeld)
{
    Place(3, 10, 0, 1);
    form.mouseHeld = 1;
    const std::vector<TColor> before = Picture(form.Image1.Canvas);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown,
                        Qt::Key_Insert}) {
        Press(key);
        EXPECT_EQ(form.cursorRow, 3);
        EXPECT_EQ(Column(), 10);
        EXPECT_EQ(form.topRow, 1);
        EXPECT_EQ(form.insertMode, 1);
    }
    EXPECT_EQ(Picture(form.Image1.Canvas), before);
    // The same Down that was ignored above must work once the flag is cleared, which shows that
    // the flag alone held the keys back.
    form.mouseHeld = 0;
    Press(Qt::Key_Down);
    EXPECT_EQ(form.cursorRow, 4);
}

TEST_F(SmallFileView, InsertTogglesTheModeAndTheStatusBarShowsItAtItsNextUpdate)
{
    Place(3, 10, 0, 1);
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Insert");
    // The timer call above also drew the caret, so this picture contains it, and a caret toggled
    // by Insert would show up as a difference.
    const std::vector<TColor> before = Picture(form.Image1.Canvas);
    Press(Qt::Key_Insert);
    EXPECT_EQ(form.insertMode, 0);
    // Nothing is redrawn, not even the caret.
    EXPECT_EQ(Picture(form.Image1.Canvas), before);
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Insert");
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Overwrite");
    Press(Qt::Key_Insert);
    EXPECT_EQ(form.insertMode, 1);
    Press(Qt::Key_Right);
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Insert");
}

TEST_F(SmallFileView, InsertWithTheCursorOutOfViewLeavesTheViewWhereItIs)
{
    // The cursor's row 2 lies above the first visible row 5. A Down here would first scroll back
    // to the cursor; Insert must change the mode and leave the scroll position alone.
    Place(2, 4, 0, 5);
    Press(Qt::Key_Insert);
    EXPECT_EQ(form.insertMode, 0);
    EXPECT_EQ(form.topRow, 5);
    EXPECT_EQ(form.cursorRow, 2);
}

TEST_F(SmallFileView, AfterScrollingAwayTheFirstDownBringsTheCursorBackAndTheNextMovesIt)
{
    Place(3, 10, 0, 1);
    Press(Qt::Key_PageDown);
    // A page is one row less than the window's 7, so the top goes from 1 to 7. Only the view
    // moves: the cursor stays on row 3, now out of sight.
    EXPECT_EQ(form.topRow, 7);
    EXPECT_EQ(form.cursorRow, 3);
    Press(Qt::Key_Down);
    // The first Down is spent on scrolling: the cursor's own row becomes the top row and the
    // cursor does not advance.
    EXPECT_EQ(form.topRow, 3);
    EXPECT_EQ(form.cursorRow, 3);
    Press(Qt::Key_Down);
    EXPECT_EQ(form.cursorRow, 4);
    EXPECT_EQ(form.topRow, 3);
    ExpectConsistentView();
}

TEST_F(SmallFileView, EndTrimsTrailingBlanksWithoutMarkingTheDocumentModified)
{
    Place(3, 0, 0, 1);
    // The text is set directly, not typed, so `modified` is still 0 when End is pressed and only
    // End could raise it.
    form.curLine->text = "int total = 0; \t  ";
    Press(Qt::Key_End);
    EXPECT_EQ(form.curLine->text, "int total = 0;");
    // The text of this row starts in column 6 and has 14 characters once trimmed, so End lands in
    // column 20, not after the blanks.
    EXPECT_EQ(Column(), 6 + 14);
    EXPECT_EQ(form.modified, 0);
}

TEST_F(SmallFileView, AMoveErasesTheCaretAtItsOldPlaceAndDrawsItAtTheNew)
{
    Place(3, 10, 0, 1);
    // Taken before the timer first draws the caret, as the reference for the comparison at the
    // end, where a remnant of the old caret on row 3 would show.
    const std::vector<TColor> clean = Picture(form.Image1.Canvas);
    form.Timer1Timer();
    ASSERT_EQ(form.caretShown, 1);
    ASSERT_TRUE(CaretAt(form, 3, 10));

    Press(Qt::Key_Down);
    EXPECT_EQ(form.caretShown, 1);
    EXPECT_TRUE(CaretAt(form, 4, 10));
    EXPECT_EQ(form.caretRow, 4);
    EXPECT_EQ(form.caretCol, 10);
    // Erasing the new caret gives back the picture without any caret.
    form.Timer1Timer();
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_EQ(Picture(form.Image1.Canvas), clean);
    EXPECT_EQ(Picture(form.Canvas), clean);
    // The move rewrote the status bar.
    EXPECT_EQ(form.StatusBar1.Panels(1).Text(), "Level: 2");
    EXPECT_EQ(form.StatusBar1.Panels(3).Text(), "Pos: 4");
}

TEST_F(SmallFileView, AMoveWhileTheCaretIsOffDrawsIt)
{
    Place(3, 10, 0, 1);
    ASSERT_EQ(form.caretShown, 0);
    // No timer call comes before this key, so the caret checked below can only have been drawn by
    // the move itself.
    Press(Qt::Key_Left);
    EXPECT_EQ(form.caretShown, 1);
    EXPECT_TRUE(CaretAt(form, 3, 9));
}

TEST_F(SmallFileView, UpOnTheFirstRowNeitherRedrawsNorTouchesTheCaret)
{
    Place(1, 3, 0, 1);
    form.Timer1Timer();
    const std::vector<TColor> withCaret = Picture(form.Image1.Canvas);
    const std::string level = form.StatusBar1.Panels(1).Text();
    Press(Qt::Key_Up);
    EXPECT_EQ(form.caretShown, 1);
    EXPECT_EQ(Picture(form.Image1.Canvas), withCaret);
}

TEST_F(SmallFileView, AMoveThatScrollsRedrawsAndLeavesTheCaretToTheTimer)
{
    // Row 7 is the last of the 7 visible rows, so Down has to scroll. Row 8 then takes view row 7
    // (8 - 2 + 1), and the caret is looked for there.
    Place(7, 10, 0, 1);
    form.Timer1Timer();
    Press(Qt::Key_Down);
    EXPECT_EQ(form.topRow, 2);
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_FALSE(CaretAt(form, 7, 8));
    form.Timer1Timer();
    EXPECT_TRUE(CaretAt(form, 7, 8));
}

TEST_F(SmallFileView, RightStopsAtTheFurthestColumn)
{
    // The cursor starts in view column 36 and the first Right takes it to 37, still inside the
    // window, so `scrollCol` has to stay the same through both presses.
    Place(3, MaxCursorColumn - 1, MaxCursorColumn - 37, 1);
    Press(Qt::Key_Right);
    EXPECT_EQ(Column(), MaxCursorColumn);
    Press(Qt::Key_Right);
    EXPECT_EQ(Column(), MaxCursorColumn);
    EXPECT_EQ(form.scrollCol, MaxCursorColumn - 37);
    EXPECT_EQ(form.ScrollBar2.Position(), form.scrollCol);
    Press(Qt::Key_Left);
    EXPECT_EQ(Column(), MaxCursorColumn - 1);
}

TEST_F(SmallFileView, EndReachesTextBeyondTheFurthestColumnOfRight)
{
    Place(3, 0, 0, 1);
    form.curLine->text = std::string(1100, 'x');
    Press(Qt::Key_End);
    EXPECT_EQ(Column(), 6 + 1100);
    // The view scrolls just far enough to put the end of the text in view column 37, which makes
    // `scrollCol` 1106 - 37 = 1069.
    EXPECT_EQ(form.cursorCol, 37);
    // Already past the limit, Right must neither advance nor pull the cursor back to
    // `MaxCursorColumn`; Left still steps by one.
    Press(Qt::Key_Right);
    EXPECT_EQ(Column(), 6 + 1100);
    Press(Qt::Key_Left);
    EXPECT_EQ(Column(), 6 + 1099);
}

// Trees built directly, for shapes the small file lacks.
class BuiltTreeKeys : public ::testing::Test {
protected:
    void Show(const std::string& text, int rows, int columns)
    {
        // The form is set up first, then its tree is filled and checked, and only then is the view
        // reset onto the new rows. The size comes last: 30 and 117 pixels are added around the
        // text area, so 7 rows of 40 columns make a window of 350 x 243.
        form.AfterConstruction();
        testing::BuildTree(form.document.root, text);
        ASSERT_EQ(CheckTree(form.document.root), "");
        form.ResetView();
        form.SetBounds(form.Left(), form.Top(), columns * 8 + 30, rows * 18 + 117);
    }

    void Place(int row, int col)
    {
        // `row` must exist in the tree and be visible already, because the first row and the
        // scroll are left as they are. Node, line and row number are set together since they
        // describe the same position.
        const LinePos pos = DocumentRowByWalk(form.document.root, row);
        form.curNode = pos.node;
        form.curLine = pos.line;
        form.cursorRow = row;
        form.cursorCol = col - form.scrollCol;
        form.DrawView();
    }

    void Press(Qt::Key key) { QTest::keyClick(form.Window().client, key); }

    TForm1 form;
};

TEST_F(BuiltTreeKeys, UpKeepsAColumnBeyondAShortLineButNotLeftOfADeepText)
{
    std::string text = "Plain open \"f\"\n";
    // Each level indents by two blanks in the tree text, so level 10 has 18. The chain fills rows
    // 1 to 10; "short" is row 11 and the long line row 12.
    for (int level = 2; level <= 10; ++level) {
        text += std::string(static_cast<std::size_t>(2 * (level - 1)), ' ') +
                (level < 10 ? "Plain open \"b\"\n" : "Plain leaf \"deep\"\n");
    }
    text += "Plain leaf \"short\"\nPlain leaf \"a line longer than twenty columns\"\n";
    Show(text, 15, 40);
    Place(12, 20);
    Press(Qt::Key_Up);
    EXPECT_EQ(form.cursorRow, 11);
    EXPECT_EQ(form.cursorCol, 20);
    Press(Qt::Key_Up);
    EXPECT_EQ(form.cursorRow, 10);
    EXPECT_EQ(form.curNode->level, 10);
    // Text at level 10 starts in column 4 + 2 * 9 = 22, so column 20 would lie in the margin and
    // the cursor is moved right to the text.
    EXPECT_EQ(form.cursorCol, 22);
}

TEST_F(BuiltTreeKeys, DownInTheMarginStopsAtTheLastRowWhateverItsLevel)
{
    Show("Plain open \"a\"\n  Plain open \"b\"\n    Plain leaf \"c\" \"d\"\n", 7, 40);
    Place(1, 0);
    Press(Qt::Key_Down);
    // Column 0 is left of every nested block, so Down passes "b" and "c" and ends on row 4, the
    // second line of the leaf.
    EXPECT_EQ(form.cursorRow, 4);
    EXPECT_EQ(form.curLine->text, "d");
    EXPECT_EQ(form.cursorCol, 0);
}

TEST_F(BuiltTreeKeys, RightFromColumn0OfALaterLineOfAnOpenTopLevelBlockStopsOnItsGuide)
{
    Show("Plain open \"a\" \"a2\"\n  Plain leaf \"b\"\n", 7, 40);
    Place(2, 0);
    Press(Qt::Key_Right);
    EXPECT_EQ(form.cursorCol, 3);
    Press(Qt::Key_Right);
    EXPECT_EQ(form.cursorCol, 4);
    // On the first line the same block has no guide of its own left of its text.
    Place(1, 0);
    Press(Qt::Key_Right);
    EXPECT_EQ(form.cursorCol, 4);
}

TEST_F(BuiltTreeKeys, DownOntoADeepRowWhoseTextLiesRightOfTheWindowLeavesNoCaretBehind)
{
    std::string text = "Plain open \"f\"\n";
    for (int level = 2; level <= 30; ++level) {
        text += std::string(static_cast<std::size_t>(2 * (level - 1)), ' ') +
                (level < 30 ? "Plain open \"b\"\n" : "Plain leaf \"deep\"\n");
    }
    Show(text, 40, 60);
    // Level 29 starts its text in column 4 + 2 * 28 = 60, the right edge of the window, where the
    // caret can still be drawn.
    Place(29, 60);
    form.Timer1Timer();
    ASSERT_EQ(form.caretShown, 1);
    // The next row's text starts at column 62, right of the window's 60 columns: the cursor
    // follows it out of view and its old caret goes.
    Press(Qt::Key_Down);
    EXPECT_EQ(form.cursorCol, 62);
    EXPECT_EQ(form.caretShown, 0);
    // The old caret's place, row 29 and column 60, is checked pixel by pixel: `CaretAt` turns
    // false as soon as one pixel is not black, so it would miss a caret only partly erased.
    const int x0 = 60 * 8 + 1;
    const int y0 = 28 * 18 + 33;
    for (int k = 1; k <= 16; ++k)
        EXPECT_NE(form.Canvas.Pixels(x0, y0 + k), clBlack) << k;
}

}  // namespace
}  // namespace quillet
