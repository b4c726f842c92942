// Mouse presses: placing the cursor, opening and closing blocks at their markers, hiding the
// About window, and holding the keys back until the left button is let go.

#include "pointer_fixture.h"

#include "model/tree_check.h"
#include "platform/form_window.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::PointerView;
using testing::X;
using testing::Y;

// One left press and its expected outcome. x and y are client pixels, while cursorCol counts cells
// from the view's left edge: with scroll 5, a press in cell 3 gives 3, not 8. Cases that toggle a
// block also name a row and column, because the cursor moves to that block's text.
struct PressCase {
    const char* name;
    int x;
    int y;
    int scroll;
    int row;              // where the cursor goes
    int cursorCol;
    int toggledRow;       // the row whose block opens or closes, 0 for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PressCase. A failing case is then reported by name instead of as raw bytes.
void PrintTo(const PressCase& press, std::ostream* out)
{
    *out << press.name;
}

// Rows are 18 pixels high from y = 33, so row 4 is drawn from y = 87, yet y = 86 already selects
// it and y = 85 still selects row 3. Columns stop at 40, even for x = 1000. A press on a marker
// puts the cursor at the start of the block's text: column 6 for the level-2 block in row 4, or 6
// - 2 = 4 when the view is scrolled by two columns.
const PressCase pressCases[] = {
    {"OnTheText", X(8), Y(3), 0, 3, 8, 0},
    {"RightOfTheText", X(30), Y(3), 0, 3, 30, 0},
    {"InTheMargin", X(1), Y(3), 0, 3, 1, 0},
    {"LeftOfColumn0", 1, Y(3), 0, 3, 0, 0},
    {"AtTheLeftEdge", 0, Y(3), 0, 3, 0, 0},
    {"RightOfTheLastColumn", 40 * 8 + 3, Y(3), 0, 3, 40, 0},
    {"FarRightOfTheLastColumn", 1000, Y(3), 0, 3, 40, 0},
    {"AtTheTopOfTheFirstRow", X(2), 33, 0, 1, 2, 0},
    {"AtTheTopEdgeOfTheDrawingArea", X(2), 30, 0, 1, 2, 0},
    // Rows are found one pixel row above where they are drawn.
    {"OnTheLastPixelRowButOneOfARow", X(2), 33 + 3 * 18 - 2, 0, 3, 2, 0},
    {"OnTheLastPixelRowOfARow", X(8), 33 + 3 * 18 - 1, 0, 4, 8, 0},
    {"ScrolledColumnsCountFromTheLeftEdge", X(3), Y(3), 5, 3, 3, 0},
    // The four cells left of a block's text hold its box and folder.
    {"OnTheBoxOfAClosedBlock", X(2), Y(4), 0, 4, 6, 4},
    {"OnTheFolderOfAClosedBlock", X(5), Y(4), 0, 4, 6, 4},
    {"OnTheGuideLeftOfAMarker", X(1), Y(4), 0, 4, 1, 0},
    {"OnTheFirstCharacterAfterAMarker", X(6), Y(4), 0, 4, 6, 0},
    {"OnTheBoxOfAnOpenTopLevelBlock", X(0), Y(2), 0, 2, 4, 2},
    {"OnTheFolderOfAnOpenTopLevelBlock", X(3), Y(2), 0, 2, 4, 2},
    {"OnTheMarkerOfAnOpenLevel2Block", X(3), Y(5), 0, 5, 6, 5},
    {"OnTheMarkerOfAScrolledView", X(0), Y(4), 2, 4, 4, 4},
    {"OnTheGuidesOfALaterLineOfAnOpenBlock", X(3), Y(6), 0, 6, 3, 0},
    {"OnTheConnectorOfALeaf", X(3), Y(7), 0, 7, 3, 0},
    {"OnTheStartOfATopLevelLeaf", X(0), Y(1), 0, 1, 0, 0},
};

class MousePress : public PointerView, public ::testing::WithParamInterface<PressCase> {};

TEST_P(MousePress, PlacesTheCursorOrTogglesTheBlock)
{
    const PressCase& press = GetParam();
    // The cursor starts in row 8, which no case expects, so a press that failed to move it could
    // not pass.
    Place(8, 0, press.scroll, 1);
    // Both positions are taken before the press, because opening or closing a block renumbers the
    // rows below it. They point at the node and line themselves, so they can still be compared
    // afterwards.
    const LinePos toggled = press.toggledRow == 0 ? LinePos{} : Row(press.toggledRow);
    const NodeState stateBefore = toggled.IsNull() ? StateLeaf : toggled.node->state;
    const LinePos target = Row(press.row);

    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, press.x, press.y);

    EXPECT_EQ(form.cursorRow, press.row);
    EXPECT_EQ((LinePos{form.curNode, form.curLine}), target);
    EXPECT_EQ(form.cursorCol, press.cursorCol);
    EXPECT_EQ(form.scrollCol, press.scroll);
    EXPECT_EQ(form.mouseHeld, 1);
    EXPECT_FALSE(about.Visible());
    EXPECT_EQ(CheckTree(form.document.root), "");
    if (toggled.IsNull()) {
        // The cursor moved: the caret stands there and the status bar says where it is.
        EXPECT_EQ(form.caretShown, 1);
        EXPECT_TRUE(CaretAt(press.row, press.cursorCol));
        EXPECT_NE(form.StatusBar1.Panels(2).Text(), "String:");
    } else {
        EXPECT_EQ(toggled.node->state,
                  stateBefore == StateCollapsed ? StateExpanded : StateCollapsed);
        // The block was redrawn; the caret and the status bar wait for the timer.
        EXPECT_EQ(form.caretShown, 0);
        EXPECT_EQ(form.StatusBar1.Panels(2).Text(), "String:");
        // CountRows includes the root's own row, which is not shown, hence the minus one.
        EXPECT_EQ(form.ScrollBar1.Max(), CountRows(form.document.root) - 1);
    }
}

// GoogleTest builds test names from these strings, so each must be unique and made of letters,
// digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Table, MousePress, ::testing::ValuesIn(pressCases),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PointerView, ASecondPressOnTheMarkerClosesTheBlockAgain)
{
    // The block in row 4 starts closed, with "for (;;)" in row 5. Opening it puts its one-line
    // sub-block "b = 2;" there and raises the row count from 8 to 9; closing it restores both. The
    // cursor ends at column 6, the start of the text, although both presses were in cell 3.
    Place(1, 0);
    const LinePos block = Row(4);
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(3), Y(4));
    form.FormMouseUp(TMouseButton::mbLeft, 0, X(3), Y(4));
    EXPECT_EQ(block.node->state, StateExpanded);
    EXPECT_EQ(Row(5).line->text, "b = 2;");
    EXPECT_EQ(form.ScrollBar1.Max(), 9);
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(3), Y(4));
    EXPECT_EQ(block.node->state, StateCollapsed);
    EXPECT_EQ(Row(5).line->text, "for (;;)");
    EXPECT_EQ(form.ScrollBar1.Max(), 8);
    EXPECT_EQ(form.cursorRow, 4);
    EXPECT_EQ(form.cursorCol, 6);
}

TEST_F(PointerView, APressBelowTheLastRowOnlyHidesTheAboutWindowAndHoldsTheKeys)
{
    Place(3, 8);
    // Letting the timer run first brings the caret and status bar up to date, so the picture taken
    // next is a settled one to compare with.
    form.Timer1Timer();
    const std::vector<TColor> before = Picture(form.Canvas);
    // The document shows 8 rows, so row 9 is empty space. The press still sets mouseHeld, and the
    // Down key is ignored until the release.
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(5), Y(9));
    EXPECT_EQ(form.cursorRow, 3);
    EXPECT_EQ(form.cursorCol, 8);
    EXPECT_EQ(Picture(form.Canvas), before);
    EXPECT_FALSE(about.Visible());
    EXPECT_EQ(form.mouseHeld, 1);

    std::uint16_t down = VK_DOWN;
    form.FormKeyDown(down, 0);
    EXPECT_EQ(form.cursorRow, 3);
    form.FormMouseUp(TMouseButton::mbLeft, 0, X(5), Y(9));
    EXPECT_EQ(form.mouseHeld, 0);
    form.FormKeyDown(down, 0);
    EXPECT_EQ(form.cursorRow, 4);
}

TEST_F(PointerView, OtherButtonsOnlyHideTheAboutWindowAndLeaveTheKeysWorking)
{
    for (TMouseButton button : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
        // The previous round hid the window and moved the cursor, so both are set up again for
        // each button.
        about.Show();
        Place(3, 8);
        const std::vector<TColor> before = Picture(form.Canvas);
        form.FormMouseDown(button, 0, X(2), Y(5));
        EXPECT_FALSE(about.Visible());
        EXPECT_EQ(form.cursorRow, 3);
        EXPECT_EQ(form.cursorCol, 8);
        EXPECT_EQ(Picture(form.Canvas), before);
        form.FormMouseUp(button, 0, X(2), Y(5));
        EXPECT_EQ(form.mouseHeld, 0);
        std::uint16_t down = VK_DOWN;
        form.FormKeyDown(down, 0);
        EXPECT_EQ(form.cursorRow, 4);
    }
}

TEST_F(PointerView, AnotherButtonDoesNotEndTheHoldOfALeftPress)
{
    Place(3, 8);
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(8), Y(3));
    // The shift argument lists the buttons that are down after the event: both here, then only the
    // left one once the right is released. Only the release of mbLeft may clear mouseHeld, so the
    // Down key stays without effect until then.
    form.FormMouseDown(TMouseButton::mbRight, ssLeft | ssRight, X(8), Y(3));
    form.FormMouseUp(TMouseButton::mbRight, ssLeft, X(8), Y(3));
    EXPECT_EQ(form.mouseHeld, 1);
    std::uint16_t down = VK_DOWN;
    form.FormKeyDown(down, 0);
    EXPECT_EQ(form.cursorRow, 3);
    form.FormMouseUp(TMouseButton::mbLeft, 0, X(8), Y(3));
    form.FormKeyDown(down, 0);
    EXPECT_EQ(form.cursorRow, 4);
}

TEST_F(PointerView, TheWindowSystemsClicksReachTheHandlers)
{
    Place(1, 0);
    // These events go through Qt to the client widget instead of calling the handlers directly,
    // which also checks that they are connected. mouseClick sends a press and a release, so
    // mouseHeld is back to 0 after it.
    QWidget* client = form.Window().client;
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(X(9), Y(7)));
    EXPECT_EQ(form.cursorRow, 7);
    EXPECT_EQ(form.cursorCol, 9);
    EXPECT_EQ(form.mouseHeld, 0);
    // Cell 4 is within the marker cells 2 to 5 of the open block in row 5. Closing it leaves rows
    // 1 to 5 in place, so the press on row 3 below still finds the same line.
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(X(4), Y(5)));
    EXPECT_EQ(Row(5).node->state, StateCollapsed);
    // While the button is down, the keys wait.
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(X(8), Y(3)));
    QTest::keyClick(client, Qt::Key_Down);
    EXPECT_EQ(form.cursorRow, 3);
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(X(8), Y(3)));
    QTest::keyClick(client, Qt::Key_Down);
    EXPECT_EQ(form.cursorRow, 4);
}

TEST_F(PointerView, APressWithNoAboutWindowStillPlacesTheCursor)
{
    // With Form2 null there is no window to hide, and the handler must still go on to place the
    // cursor.
    Form2 = nullptr;
    Place(1, 0);
    form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(8), Y(3));
    EXPECT_EQ(form.cursorRow, 3);
}

}  // namespace
}  // namespace quillet
