// The key dispatch and the keys that move the cursor or scroll the view.

#include "view/form1.h"

#include "model/encoding.h"
#include "platform/keys.h"

#include <algorithm>

namespace quillet {

void TForm1::FormKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (mouseHeld == 1)
        return;
    // A found match and a message in the status bar show until the next key.
    EndFoundMatch();
    // Shift+Up and Shift+Down move as Up and Down do, and select the blocks passed over; any
    // other key ends the selection, but a modifier pressed on its own does not.
    const bool selecting = (shift & ssShift) != 0 && (key == VK_UP || key == VK_DOWN);
    if (selecting) {
        if (selectionAnchor == nullptr)
            selectionAnchor = curNode;
    } else if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
        EndSelection();
    }
    const int col = scrollCol + cursorCol;
    const int e = TextColumn(*curNode);
    if (key == VK_INSERT) {
        // The status bar shows the new mode at its next update.
        insertMode = insertMode == 1 ? 0 : 1;
        return;
    }
    if (key != VK_PRIOR && key != VK_NEXT &&
        (cursorRow < topRow || cursorRow > bottomRow || cursorCol > colCapacity ||
         cursorCol < 0)) {
        // The first key after the view left the cursor only brings it back.
        history.BreakGroup();
        BringIntoView(col, e);
        return;
    }
    // A key that moves the cursor ends a run of typing or deleting.
    if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
        key == VK_END)
        history.BreakGroup();
    // Only Enter and typing go on from the rest of a line after a brace.
    if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
        key == VK_END || key == VK_PRIOR || key == VK_NEXT || key == VK_DELETE || key == VK_BACK)
        braceEnd = {};
    const int columnLevel = ColumnLevel();
    switch (key) {
    case VK_UP:
        KeyUpArrow(col, e, columnLevel);
        break;
    case VK_DOWN:
        KeyDownArrow(col, e, columnLevel);
        break;
    case VK_RIGHT:
        KeyRightArrow(col, e);
        break;
    case VK_LEFT:
        KeyLeftArrow(col, e);
        break;
    case VK_NEXT:
        KeyPageDown();
        break;
    case VK_PRIOR:
        KeyPageUp();
        break;
    case VK_HOME:
        KeyHome(e);
        break;
    case VK_END:
        KeyEnd(e);
        break;
    case VK_DELETE:
        KeyDelete(col, e, columnLevel);
        break;
    case VK_RETURN:
        KeyEnter(col, e, columnLevel);
        break;
    case VK_BACK:
        KeyBackspace(col, e, columnLevel);
        break;
    default:
        break;
    }
    if (selecting) {
        // The highlight follows the cursor.
        DrawView();
        RefreshCaret();
    }
}

void TForm1::BringIntoView(int col, int e)
{
    if (cursorRow < topRow) {
        topRow = cursorRow;
        topPos = {curNode, curLine};
    }
    if (cursorRow > bottomRow)
        MakeLastVisibleRow({curNode, curLine}, cursorRow);
    if (cursorCol < 0) {
        if (col > e) {
            // In the text: the cursor at the left edge.
            scrollCol = col;
            cursorCol = 0;
        } else {
            // In the margin or at the text's start: the whole margin shows.
            cursorCol = col;
            scrollCol = 0;
        }
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    ScrollBar2.SetPosition(scrollCol);
    DrawView();
}

void TForm1::KeyUpArrow(int col, int e, int columnLevel)
{
    MoveVertically(true, col, e, columnLevel);
}

void TForm1::KeyDownArrow(int col, int e, int columnLevel)
{
    MoveVertically(false, col, e, columnLevel);
}

void TForm1::MoveVertically(bool up, int col, int e, int columnLevel)
{
    const auto step = [up](LinePos pos) { return up ? PrevRow(pos) : NextRow(pos); };
    const int rowStep = up ? -1 : 1;
    LinePos p = step({curNode, curLine});
    if (p.IsNull())
        return;
    cursorRow += rowStep;

    // In the margin the cursor travels along the guide line of level `target` to the next
    // block that line reaches.
    int target = 0;
    int nc = 0;
    if (col < e) {
        // Up on the guide column of the block's sub-blocks goes to the block itself.
        target = up && columnLevel == curNode->level ? columnLevel : columnLevel + 1;
        while (p.line != p.node->strings.first || p.node->level > target) {
            const LinePos next = step(p);
            if (next.IsNull())
                break;
            p = next;
            cursorRow += rowStep;
        }
        nc = target < 2 ? 0 : 2 * target - 1;
    }
    curNode = p.node;
    curLine = p.line;
    const int newE = TextColumn(*curNode);
    if (col == e)
        nc = newE;
    else if (col > e)
        // The column stays, but never left of the text nor inside a wide character.
        nc = newE + CharacterStartCell(document.encoding, curLine->text,
                                       std::max(col, newE) - newE);
    else if (curNode->level < target)
        nc = newE;  // a shallower block has no guide line of that level

    bool redraw = false;
    if (nc < scrollCol) {
        scrollCol = nc;
        redraw = true;
    }
    cursorCol = nc - scrollCol;

    if (cursorRow < topRow) {
        topRow = cursorRow;
        topPos = p;
        DrawView();
    } else if (cursorRow > bottomRow) {
        MakeLastVisibleRow(p, cursorRow);
        DrawView();
    } else if (redraw) {
        DrawView();
    } else {
        RefreshCaret();
    }
}

void TForm1::KeyLeftArrow(int col, int e)
{
    int nc = 0;
    if (col > e) {
        // Over the text, one character left; beyond its end, one cell.
        const int k = col - e;
        const std::string_view text = curLine->text;
        const Encoding encoding = document.encoding;
        if (k <= Cells(encoding, text)) {
            const size_t at = ByteOfCell(encoding, text, k);
            nc = e + CellOfByte(encoding, text, PreviousCharacter(encoding, text, at));
        } else {
            nc = col - 1;
        }
    } else if (col <= 3) {
        nc = 0;
    } else if (col == e) {
        const bool firstLine = curLine == curNode->strings.first;
        if (curNode->state == StateLeaf)
            nc = col - 3;  // the block's own guide column
        else if (!firstLine && curNode->state == StateExpanded)
            nc = col - 1;  // the guide column of its sub-blocks
        else if (curNode->level <= 1)
            nc = 0;
        else
            nc = col - 3;
    } else {
        // The nearest guide column (odd) left of the cursor.
        nc = col - 2;
        if (nc % 2 == 0)
            ++nc;
    }
    cursorCol = nc - scrollCol;
    FollowHorizontally(e);
}

void TForm1::KeyRightArrow(int col, int e)
{
    const bool laterLineOfExpanded =
        curLine != curNode->strings.first && curNode->state == StateExpanded;
    int nc = 0;
    if (col >= e - 1) {
        // There is no end of the text to stop at, only the furthest column.
        if (col >= MaxCursorColumn)
            return;
        // Over the text, one character right: a wide one takes two cells.
        nc = col + 1;
        if (col >= e) {
            const std::string_view text = curLine->text;
            const size_t at = ByteOfCell(document.encoding, text, col - e);
            if (at < text.size())
                nc = col + CellWidthAt(CharacterAt(document.encoding, text, at).code, col - e);
        }
    } else if (col == 0) {
        nc = curNode->level > 1 || laterLineOfExpanded ? 3 : 4;
    } else {
        const int lastGuide = laterLineOfExpanded ? 2 * curNode->level + 1
                                                  : 2 * curNode->level - 1;
        if (col < lastGuide) {
            nc = col + 2;
            if (nc % 2 == 0)
                --nc;
        } else {
            nc = e;
        }
    }
    cursorCol = nc - scrollCol;
    FollowHorizontally(e);
}

void TForm1::FollowHorizontally(int e)
{
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
        DrawView();
    } else if (cursorCol < 0) {
        const int c = scrollCol + cursorCol;
        if (scrollCol <= 0 || c <= 0) {
            scrollCol = 0;
            cursorCol = 0;
        } else if (c < e) {
            // In the margin: show the whole margin.
            scrollCol = 0;
            cursorCol = c;
        } else {
            scrollCol = c;
            cursorCol = 0;
        }
        DrawView();
    } else {
        RefreshCaret();
    }
    ScrollBar2.SetPosition(scrollCol);
}

void TForm1::KeyPageDown()
{
    // The last visible row becomes the first; the cursor stays where it is.
    if (bottomRow == topRow || bottomPos.IsNull())
        return;
    topRow = bottomRow;
    topPos = bottomPos;
    DrawView();
}

void TForm1::KeyPageUp()
{
    if (topRow <= 1)
        return;
    // The old first row becomes the last.
    const int n = std::max(rowCount, rowCapacity);
    if (n < topRow) {
        for (int i = 0; i < n - 1; ++i)
            topPos = PrevRow(topPos);
        topRow = topRow + 1 - n;
    } else {
        Node* first = document.root.firstSub;
        topRow = 1;
        topPos = {first, first->strings.first};
    }
    DrawView();
}

void TForm1::KeyHome(int e)
{
    cursorCol = e - scrollCol;
    if (cursorCol < 0) {
        scrollCol = 0;
        cursorCol = e;
        DrawView();
    } else {
        RefreshCaret();
    }
}

void TForm1::KeyEnd(int e)
{
    // Trailing blanks are not part of the text the cursor goes to the end of. Taking them
    // away does not count as a change of the document; the next step takes them with it.
    if (TrimmedRight(curLine->text).size() != curLine->text.size())
        history.NoteTrim(*curNode, *curLine);
    TrimRight(curLine->text);
    curNode->RefreshFirstLine();
    cursorCol = e + Cells(document.encoding, curLine->text) - scrollCol;
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
        DrawView();
    } else {
        RefreshCaret();
    }
}

}  // namespace quillet
