// The wheel, the two scroll bars and the timer.

#include "view/form1.h"
#include "view/row_lookup.h"

#include <algorithm>

namespace quillet {

// The wheel moves the view, never the cursor: a cursor that leaves the view loses its caret
// until a key brings it back.

void TForm1::FormMouseWheelDown(TShiftState shift, TPoint mousePos, bool& handled)
{
    (void)shift, (void)mousePos, (void)handled;
    const LinePos pos = NextRow(topPos);
    if (pos.node == nullptr)
        return;
    ++topRow;
    topPos = pos;
    DrawView();
}

void TForm1::FormMouseWheelUp(TShiftState shift, TPoint mousePos, bool& handled)
{
    (void)shift, (void)mousePos, (void)handled;
    const LinePos pos = PrevRow(topPos);
    if (pos.node == nullptr)
        return;
    --topRow;
    topPos = pos;
    DrawView();
}

void TForm1::ScrollBar1Scroll(TScrollCode scrollCode, int& scrollPos)
{
    (void)scrollCode;
    // The bar's range is the document's rows as the last redraw counted them; a position
    // outside them would name no row.
    const int row = std::clamp(scrollPos, 1, std::max(1, CountRows(document.root) - 1));
    topPos = DocumentRow(document.root, row);
    topRow = row;
    DrawView();
}

void TForm1::ScrollBar2Scroll(TScrollCode scrollCode, int& scrollPos)
{
    (void)scrollCode;
    // The cursor keeps its column in the text, wherever that now is on the screen.
    cursorCol = cursorCol + scrollCol - scrollPos;
    scrollCol = scrollPos;
    DrawView();
}

void TForm1::MakeLastVisibleRow(LinePos pos, int row)
{
    bottomRow = row;
    bottomPos = pos;
    // A window taller than the rows above `pos` cannot end with it: then the first row
    // stays on top.
    int above = 0;
    for (; above < rowCapacity - 1; ++above) {
        const LinePos previous = PrevRow(pos);
        if (previous.IsNull())
            break;
        pos = previous;
    }
    topPos = pos;
    topRow = bottomRow - above;
}

void TForm1::Timer1Timer()
{
    UpdateStatusAndCaret();
}

}  // namespace quillet
