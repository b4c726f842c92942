/*
 * Gives pointer and scrolling tests a window on a small fixed tree, puts cursor and view at a
 * chosen row and column, and reads pixels back to check what was drawn.
 */
#include "pointer_fixture.h"

#include "view/row_lookup.h"
#include "view_fixture.h"

namespace quillet::testing {

const char* const PointerTree =
    "Plain leaf \"#include <x.h>\"\n"
    "Plain open \"int main()\"\n"
    "  Plain leaf \"a = 1;\"\n"
    "  If closed \"if (a)\"\n"
    "    Plain leaf \"b = 2;\"\n"
    "  For open \"for (;;)\" \"  more\"\n"
    "    Plain leaf \"c = 3;\"\n"
    "Plain leaf \"d = 4;\"\n";

void PointerView::SetUp()
{
    ShowTree(form, PointerTree, 10, 40);
    about.Show();
    Form2 = &about;
}

void PointerView::TearDown()
{
    // The window belongs to the fixture, so the pointer must not outlive it into the next test.
    Form2 = nullptr;
}

LinePos PointerView::Row(int row)
{
    return DocumentRowByWalk(form.document.root, row);
}

void PointerView::Place(int row, int col, int scroll, int top)
{
    const LinePos pos = Row(row);
    form.curNode = pos.node;
    form.curLine = pos.line;
    form.cursorRow = row;
    form.scrollCol = scroll;
    // The cursor column counts from the view's left edge: absolute column 8 with a scroll of 5
    // gives 3.
    form.cursorCol = col - scroll;
    form.topRow = top;
    form.topPos = Row(top);
    form.DrawView();
}

std::vector<TColor> PointerView::Picture(const TCanvas& canvas) const
{
    std::vector<TColor> pixels;
    for (int y = 33; y < form.drawBottom; ++y)
        for (int x = 0; x < form.drawRight; ++x)
            pixels.push_back(canvas.Pixels(x, y));
    return pixels;
}

bool PointerView::CaretAt(int viewRow, int column) const
{
    // View row 3, column 6 gives x0 = 49 and y0 = 69, so pixels 49 to 50 across and 70 to 85 down
    // are checked.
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

}  // namespace quillet::testing
