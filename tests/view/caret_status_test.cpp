// The status bar's five panels and the blinking caret.

#include "pointer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::PointerView;

// One cursor position and the exact texts that panels 0 to 3 must then show. The column counts
// from the start of the row, not from the window's edge: with the text of a level 3 block starting
// at column 8, column 20 is "Pos: 12" even in a view scrolled by 10.
struct StatusCase {
    const char* name;
    int row;
    int col;
    int scroll;
    const char* node;
    const char* level;
    const char* string;
    const char* pos;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages; without it
// the struct would be shown as raw bytes.
void PrintTo(const StatusCase& status, std::ostream* out)
{
    *out << status.name;
}

// The window's caption is "Caption.cpp" and the root's line "Noname.cpp", so that the two
// names can be told apart.
const StatusCase statusCases[] = {
    {"Column0OfATopLevelBlock", 1, 0, 0, "Node: Caption.cpp", "Level: 0", "String: 1",
     "Pos: 0"},
    {"TheTextOfATopLevelBlock", 1, 5, 0, "Node: Caption.cpp", "Level: 1", "String: 1",
     "Pos: 5"},
    {"TheMarginOfAnOpenTopLevelBlock", 2, 2, 0, "Node: Caption.cpp", "Level: 0",
     "String: 2", "Pos: 0"},
    {"Column0OfALevel2Block", 3, 0, 0, "Node: Noname.cpp", "Level: 0", "String: 4",
     "Pos: 0"},
    {"Column2OfALevel2Block", 3, 2, 0, "Node: Noname.cpp", "Level: 0", "String: 4",
     "Pos: 0"},
    {"TheLevel2GuideOfALevel2Block", 3, 3, 0, "Node: int main()", "Level: 1", "String: 4",
     "Pos: 0"},
    {"TheTextStartOfALevel2Block", 3, 6, 0, "Node: int main()", "Level: 2", "String: 4",
     "Pos: 0"},
    {"BeyondTheTextOfALevel2Block", 3, 30, 0, "Node: int main()", "Level: 2", "String: 4",
     "Pos: 24"},
    {"AClosedBlockCountsItsHiddenLines", 5, 7, 0, "Node: int main()", "Level: 2",
     "String: 9", "Pos: 1"},
    {"TheSecondLineOfABlock", 6, 10, 0, "Node: int main()", "Level: 2", "String: 10",
     "Pos: 4"},
    {"TheSubBlocksGuideOfALaterLine", 6, 5, 0, "Node: int main()", "Level: 2",
     "String: 10", "Pos: 0"},
    {"TheTextOfALevel3Block", 7, 9, 0, "Node: for (;;)", "Level: 3", "String: 12",
     "Pos: 1"},
    {"TheLevel3GuideOfALevel3Block", 7, 5, 0, "Node: for (;;)", "Level: 2", "String: 12",
     "Pos: 0"},
    {"TheLevel2GuideOfALevel3Block", 7, 3, 0, "Node: int main()", "Level: 1",
     "String: 12", "Pos: 0"},
    {"Column0OfALevel3Block", 7, 0, 0, "Node: Noname.cpp", "Level: 0", "String: 12",
     "Pos: 0"},
    {"AScrolledView", 7, 20, 10, "Node: for (;;)", "Level: 3", "String: 12", "Pos: 12"},
    {"AfterTheClosingBraces", 8, 2, 0, "Node: Caption.cpp", "Level: 1", "String: 15",
     "Pos: 2"},
};

// GoogleTest makes a new fixture object for each case, so no case sees the panels or the caret
// left by another.
class StatusPanels : public PointerView, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusPanels, SayWhereTheCursorIs)
{
    const StatusCase& status = GetParam();
    form.SetCaption("Caption.cpp");
    Place(status.row, status.col, status.scroll, 1);
    form.UpdateStatusAndCaret();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), status.node);
    EXPECT_EQ(form.StatusBar1.Panels(1).Text(), status.level);
    EXPECT_EQ(form.StatusBar1.Panels(2).Text(), status.string);
    EXPECT_EQ(form.StatusBar1.Panels(3).Text(), status.pos);
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Insert");
}

INSTANTIATE_TEST_SUITE_P(Table, StatusPanels, ::testing::ValuesIn(statusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each to be unique, which the names in the table
                             // have to respect.
                             return std::string(info.param.name);
                         });

TEST_F(PointerView, ThePanelsKeepTheirFirstTextsUntilTheFirstUpdate)
{
    // Until something updates the status bar, the first four panels hold their bare labels.
    const char* const texts[] = {"Node:", "Level:", "String:", "Pos:", "Insert"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.StatusBar1.Panels(i).Text(), texts[i]);
    form.insertMode = 0;
    // A timer tick writes the panels as well as blinking the caret, so the new mode and the node's
    // name appear together.
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1.Panels(4).Text(), "Overwrite");
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(), "Node: Noname.cpp");
}

TEST_F(PointerView, NothingIsUpdatedWhileTheViewIsNotReady)
{
    Place(3, 6);
    // Taken before the call, so that a caret drawn in spite of viewReady being 0 would show up as
    // a difference.
    const std::vector<TColor> before = Picture(form.Canvas);
    form.viewReady = 0;
    form.UpdateStatusAndCaret();
    form.viewReady = 1;
    EXPECT_EQ(form.StatusBar1.Panels(1).Text(), "Level:");
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_EQ(Picture(form.Canvas), before);
}

TEST_F(PointerView, TheLineNumberStaysWhenABlockAboveClosesOrOpens)
{
    Place(7, 9);
    form.UpdateStatusAndCaret();
    EXPECT_EQ(form.StatusBar1.Panels(2).Text(), "String: 12");
    // Opening this block pushes the cursor's line one row down the screen, which is why it is
    // placed at row 8 next. Its number stays 12, because the hidden lines were already counted
    // while the block was closed.
    Row(4).node->SetState(StateExpanded);
    Place(8, 9);
    form.UpdateStatusAndCaret();
    // The second call checks that repeating the update does not shift the number.
    form.UpdateStatusAndCaret();
    EXPECT_EQ(form.StatusBar1.Panels(2).Text(), "String: 12");
    // Closing the enclosing top-level block hides the cursor's line, so it has no row any more and
    // its number is asked for by node and line.
    Row(2).node->SetState(StateCollapsed);
    EXPECT_EQ(form.SourceLineNumber({form.curNode, form.curLine}), 12);
}

// The caret is drawn over whatever lies under it, on both canvases, and erasing it gives
// back exactly those pixels.
TEST_F(PointerView, TheCaretIsDrawnAndErasedPixelForPixel)
{
    struct Spot {
        int row;
        int col;
        int scroll;
    };
    // On a character, beside a marker, on a connector, at the right edge, in a scrolled
    // view.
    for (const Spot spot : {Spot{3, 7, 0}, Spot{4, 2, 0}, Spot{7, 5, 0}, Spot{3, 40, 0},
                            Spot{7, 14, 5}}) {
        SCOPED_TRACE(std::to_string(spot.row) + ":" + std::to_string(spot.col));
        Place(spot.row, spot.col, spot.scroll);
        // Has to be taken after Place and before the tick, while no caret is drawn. Both canvases
        // are equal at this point, so one picture serves for both.
        const std::vector<TColor> clean = Picture(form.Image1.Canvas);
        ASSERT_EQ(Picture(form.Canvas), clean);
        // The caret's column is counted from the window's left edge: column 14 in a view scrolled
        // by 5 is 9.
        const int viewCol = spot.col - spot.scroll;
        // Columns are 8 pixels wide and rows 18 high. The spot at row 3, column 7 gives x0 = 57
        // and y0 = 69.
        const int x0 = viewCol * 8 + 1;
        const int y0 = (spot.row - 1) * 18 + 33;

        form.Timer1Timer();
        EXPECT_EQ(form.caretShown, 1);
        EXPECT_EQ(form.caretRow, spot.row);
        EXPECT_EQ(form.caretCol, viewCol);
        // Everything but the bar is untouched, and the bar remembers what it covers.
        std::vector<TColor> expected = clean;
        const int width = form.drawRight;
        // The bar is two pixels wide and sixteen high, from y0 + 1 to y0 + 16.
        for (int k = 1; k <= 16; ++k) {
            for (int j = 0; j <= 1; ++j) {
                // Subtracting 33 turns a canvas y into a row of the picture, which starts at the
                // top of the first text row. For y0 = 69 and k = 1 that is row 37.
                const std::size_t at =
                    static_cast<std::size_t>((y0 + k - 33) * width + x0 + j);
                EXPECT_EQ(form.caretSave[static_cast<std::size_t>(k - 1)]
                                        [static_cast<std::size_t>(j)],
                          clean[at]);
                expected[at] = clBlack;
            }
        }
        EXPECT_EQ(Picture(form.Image1.Canvas), expected);
        EXPECT_EQ(Picture(form.Canvas), expected);

        // The second tick is the other half of the blink: it puts the saved pixels back.
        form.Timer1Timer();
        EXPECT_EQ(form.caretShown, 0);
        EXPECT_EQ(Picture(form.Image1.Canvas), clean);
        EXPECT_EQ(Picture(form.Canvas), clean);
    }
}

TEST_F(PointerView, TheCaretCanCoverInk)
{
    // The test above needs pixels that are not all white under the caret to mean anything:
    // on the connector of a leaf of level 3 the caret covers its horizontal branch.
    Place(7, 5);
    form.Timer1Timer();
    bool ink = false;
    // Looks at the saved pixels, not the canvas, since the bar itself is black there.
    for (const auto& row : form.caretSave)
        for (TColor color : row)
            ink = ink || color != clWhite;
    EXPECT_TRUE(ink);
}

TEST_F(PointerView, NoCaretIsDrawnForACursorOutsideTheWindow)
{
    struct Spot {
        int row;
        int col;
        int scroll;
        int top;
    };
    // One spot for each way out: row 1 above a window that starts at row 2, column 41 just past
    // the right edge, and column 4 to the left of a view scrolled by 5.
    for (const Spot spot : {Spot{1, 4, 0, 2}, Spot{3, 41, 0, 1}, Spot{3, 4, 5, 1}}) {
        Place(spot.row, spot.col, spot.scroll, spot.top);
        const std::vector<TColor> clean = Picture(form.Canvas);
        form.Timer1Timer();
        EXPECT_EQ(form.caretShown, 0);
        EXPECT_EQ(Picture(form.Canvas), clean);
        // The status bar is written all the same.
        EXPECT_EQ(form.StatusBar1.Panels(2).Text(),
                  "String: " + std::to_string(form.SourceLineNumber(Row(spot.row))));
    }
}

TEST_F(PointerView, ACursorThatLeavesTheWindowTakesItsCaretAlong)
{
    Place(3, 7);
    const std::vector<TColor> clean = Picture(form.Canvas);
    form.Timer1Timer();
    ASSERT_EQ(form.caretShown, 1);
    // The cursor is moved without any redraw, so the caret still stands at its old place. The
    // update has to erase it there and must not draw it at the new column.
    form.cursorCol = form.colCapacity + 1;
    form.UpdateStatusAndCaret();
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_EQ(Picture(form.Canvas), clean);
    EXPECT_EQ(Picture(form.Image1.Canvas), clean);
}

TEST_F(PointerView, TheWheelHidesTheCaretOfARowItScrollsAwayAndTheTimerBringsItBack)
{
    Place(1, 4);
    form.Timer1Timer();
    ASSERT_TRUE(CaretAt(1, 4));
    bool handled = false;
    // Scrolling down makes row 2 the top row, and the caret of row 1 must go with it, or its saved
    // pixels would later be put back over another row.
    form.FormMouseWheelDown(0, {}, handled);
    EXPECT_EQ(form.topRow, 2);
    EXPECT_EQ(form.caretShown, 0);
    // The blink goes on while the row is out of sight, but has nothing to draw.
    form.Timer1Timer();
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_FALSE(CaretAt(1, 4));
    // Scrolling back shows the row again without its caret; the next tick draws it.
    form.FormMouseWheelUp(0, {}, handled);
    EXPECT_EQ(form.caretShown, 0);
    EXPECT_FALSE(CaretAt(1, 4));
    form.Timer1Timer();
    EXPECT_TRUE(CaretAt(1, 4));
}

TEST_F(PointerView, TheRefreshSequenceMovesTheCaret)
{
    Place(3, 7);
    const std::vector<TColor> clean = Picture(form.Canvas);
    form.Timer1Timer();
    form.cursorCol = 9;
    // The caret is on at column 7, so the refresh has to erase it there before drawing it at
    // column 9. The text of this row starts at column 6, which makes the position 3.
    form.RefreshCaret();
    EXPECT_TRUE(CaretAt(3, 9));
    EXPECT_FALSE(CaretAt(3, 7));
    EXPECT_EQ(form.StatusBar1.Panels(3).Text(), "Pos: 3");
    // This tick erases the moved caret. Getting the clean picture back shows that nothing of the
    // old one was saved as background.
    form.Timer1Timer();
    EXPECT_EQ(Picture(form.Canvas), clean);
    // With the caret off, the sequence only draws it.
    form.cursorCol = 8;
    form.RefreshCaret();
    EXPECT_TRUE(CaretAt(3, 8));
}

}  // namespace
}  // namespace quillet
