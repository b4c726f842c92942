// The wheel and the two scroll bars move the view and never the cursor.

#include "pointer_fixture.h"

#include "platform/form_window.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using testing::PointerView;

TEST_F(PointerView, TheWheelScrollsOneRowUntilOnlyTheLastRowShows)
{
    // Seven rows, the least the window allows, are fewer than the document's eight, so row 8 is
    // out of sight at the start.
    form.SetBounds(form.Left(), form.Top(), 40 * 8 + 30, 7 * 18 + 117);
    Place(3, 8);
    bool handled = false;
    for (int top = 2; top <= 8; ++top) {
        form.FormMouseWheelDown(0, {}, handled);
        EXPECT_EQ(form.topRow, top);
        EXPECT_EQ(form.topPos, Row(top));
        EXPECT_EQ(form.rowTable[1], Row(top));
        EXPECT_EQ(form.ScrollBar1.Position(), top);
    }
    // With row 8 on top the rows below it in the view are empty, so just one is counted; another
    // turn down must leave the view there.
    EXPECT_EQ(form.rowCount, 1);
    form.FormMouseWheelDown(0, {}, handled);
    EXPECT_EQ(form.topRow, 8);
    for (int top = 7; top >= 1; --top) {
        form.FormMouseWheelUp(0, {}, handled);
        EXPECT_EQ(form.topRow, top);
        EXPECT_EQ(form.topPos, Row(top));
    }
    form.FormMouseWheelUp(0, {}, handled);
    EXPECT_EQ(form.topRow, 1);
    // The view went to the end and back, yet the cursor still has its row, column, node and line
    // from Place.
    EXPECT_EQ(form.cursorRow, 3);
    EXPECT_EQ(form.cursorCol, 8);
    EXPECT_EQ((LinePos{form.curNode, form.curLine}), Row(3));
    EXPECT_FALSE(handled);
}

TEST_F(PointerView, TheWindowSystemsWheelTurnsReachTheView)
{
    Place(3, 8);
    QWidget* client = form.Window().client;
    const auto turn = [client](int delta) {
        QWheelEvent wheel(QPointF(50, 50), client->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(client, &wheel);
    };
    // A notch is 120 units and a negative delta scrolls down, so -240 takes the top from row 1 to
    // 3 and +120 then brings it back to 2.
    turn(-240);
    EXPECT_EQ(form.topRow, 3);
    turn(120);
    EXPECT_EQ(form.topRow, 2);
}

TEST_F(PointerView, TheVerticalBarShowsTheRowItIsMovedTo)
{
    Place(3, 8);
    for (int row = 1; row <= 8; ++row) {
        form.ScrollBar1.Scroll(TScrollCode::scTrack, row);
        EXPECT_EQ(form.topRow, row);
        EXPECT_EQ(form.topPos, Row(row));
        EXPECT_EQ(form.rowTable[1], Row(row));
        // The window holds ten rows and the document eight, so the last row stays visible
        // whichever row is on top.
        EXPECT_EQ(form.bottomRow, 8);
        EXPECT_EQ(form.ScrollBar1.Position(), row);
    }
    // The position alone decides the top row: even the line, page and top codes lead to row 4
    // here.
    for (TScrollCode code : {TScrollCode::scLineUp, TScrollCode::scPageDown,
                             TScrollCode::scPosition, TScrollCode::scTop}) {
        form.ScrollBar1.Scroll(code, 4);
        EXPECT_EQ(form.topRow, 4);
    }
    EXPECT_EQ(form.cursorRow, 3);
    EXPECT_EQ(form.cursorCol, 8);
}

TEST_F(PointerView, TheVerticalBarNeverNamesARowOutsideTheDocument)
{
    Place(3, 8);
    // Calling the handler directly hands it positions beyond the document's rows. The view stops
    // at row 8 or row 1, while the 100 passed by reference stays as it was.
    int pos = 100;
    form.ScrollBar1Scroll(TScrollCode::scTrack, pos);
    EXPECT_EQ(pos, 100);
    EXPECT_EQ(form.topRow, 8);
    EXPECT_EQ(form.topPos, Row(8));
    pos = 0;
    form.ScrollBar1Scroll(TScrollCode::scTrack, pos);
    EXPECT_EQ(form.topRow, 1);
    EXPECT_EQ(form.topPos, Row(1));
}

TEST_F(PointerView, TheVerticalBarFollowsRowsThatOpenAndClose)
{
    // Opening "if (a)" reveals "b = 2;" as row 5, which makes nine rows.
    Row(4).node->SetState(StateExpanded);
    form.DrawView();
    EXPECT_EQ(form.ScrollBar1.Max(), 9);
    form.ScrollBar1.Scroll(TScrollCode::scTrack, 5);
    EXPECT_EQ(form.topPos.line->text, "b = 2;");
    // Closing "int main()" hides the row that is now on top and leaves three rows. No redraw comes
    // before the scroll, so the scroll itself must find row 3 in the changed tree and bring the
    // bar's maximum down from 9.
    Row(2).node->SetState(StateCollapsed);
    form.ScrollBar1.Scroll(TScrollCode::scTrack, 3);
    EXPECT_EQ(form.topPos.line->text, "d = 4;");
    EXPECT_EQ(form.ScrollBar1.Max(), 3);
}

TEST_F(PointerView, TheHorizontalBarScrollsAndTheCursorKeepsItsColumnInTheText)
{
    Place(3, 8);
    const TColor ink = clBlack;
    // Looks for black pixels in one character cell of view row 3, the row of "a = 1;"; text cells
    // start two pixels in from the left edge.
    const auto columnHasInk = [this, ink](int viewColumn) {
        for (int y = 33 + 2 * 18; y < 33 + 3 * 18; ++y)
            for (int x = viewColumn * 8 + 2; x < viewColumn * 8 + 10; ++x)
                if (form.Image1.Canvas.Pixels(x, y) == ink)
                    return true;
        return false;
    };
    EXPECT_TRUE(columnHasInk(6));  // the "a" of "a = 1;"
    form.ScrollBar2.Scroll(TScrollCode::scTrack, 5);
    EXPECT_EQ(form.scrollCol, 5);
    EXPECT_EQ(form.cursorCol, 3);
    EXPECT_EQ(form.ScrollBar2.Position(), 5);
    EXPECT_TRUE(columnHasInk(1));
    EXPECT_FALSE(columnHasInk(6));
    form.ScrollBar2.Scroll(TScrollCode::scLineDown, 12);
    // Absolute column 8 less a scroll of 12 is -4: the cursor lies left of the view and is not
    // pulled into it, which is why scrolling back to 0 restores 8.
    EXPECT_EQ(form.cursorCol, -4);
    form.ScrollBar2.Scroll(TScrollCode::scTop, 0);
    EXPECT_EQ(form.scrollCol, 0);
    EXPECT_EQ(form.cursorCol, 8);
    EXPECT_EQ(form.cursorRow, 3);
}

}  // namespace
}  // namespace quillet
