// Mouse presses: place the cursor, or open and close a block at its marker.

#include "view/form1.h"

#include "model/encoding.h"

#include <algorithm>

namespace quillet {

void TForm1::FormMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Form2 != nullptr)
        Form2->SetVisible(false);
    // The right and middle buttons place nothing. Holding the keys for them, until a left
    // release that may never come, left the keyboard dead after a right click.
    if (button == TMouseButton::mbRight || button == TMouseButton::mbMiddle)
        return;
    // Keys wait until the left button is let go, so that no key moves the cursor while a
    // press is still placing it.
    mouseHeld = 1;
    // A press ends the showing of a found match and of a message, as a key does.
    EndFoundMatch();
    history.BreakGroup();
    braceEnd = {};
    // A click with Shift extends the selection of blocks to the row clicked; any other ends
    // it.
    const bool selectionEnds = (shift & ssShift) == 0 && selectionAnchor != nullptr;
    if ((shift & ssShift) != 0) {
        if (selectionAnchor == nullptr)
            selectionAnchor = curNode;
    } else {
        selectionAnchor = nullptr;
    }
    const int row = (y - 32) / rowHeight + 1;
    // Below the last row there is nothing to place the cursor on; above the first (only
    // reachable when the tool bar does not take the press) neither.
    if (row > rowCount || row < 1) {
        // Nothing else is redrawn, but the highlight of an ended selection goes.
        if (selectionEnds)
            DrawView();
        return;
    }
    const LinePos pos = rowTable[static_cast<std::size_t>(row)];
    curNode = pos.node;
    curLine = pos.line;
    const int col = std::clamp((x - 2) / charWidth, 0, colCapacity);
    cursorCol = col;
    cursorRow = topRow + row - 1;

    // The four cells left of the text hold the block's box and folder.
    const int textColumn = TextColumn(*curNode);
    const int column = scrollCol + col;
    if (curNode->state != StateLeaf && curLine == curNode->strings.first &&
        column > textColumn - 5 && column < textColumn) {
        cursorCol = textColumn - scrollCol;
        SetFold(curNode, curNode->state == StateCollapsed ? StateExpanded : StateCollapsed);
        // The caret and the status bar catch up at the next tick of the timer.
        DrawView();
        return;
    }
    // On the text the cursor stands at a character's start, never inside a wide one.
    if (column > textColumn)
        cursorCol = textColumn - scrollCol +
                    CharacterStartCell(document.encoding, curLine->text, column - textColumn);
    // That start may lie left of the view, where the character's first half is hidden.
    if (cursorCol < 0) {
        scrollCol += cursorCol;
        cursorCol = 0;
    }
    DrawView();
    RefreshCaret();
}

void TForm1::FormMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    (void)shift, (void)x, (void)y;
    if (button == TMouseButton::mbLeft)
        mouseHeld = 0;
}

}  // namespace quillet
