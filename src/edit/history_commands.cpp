// Undo and Redo: the edit history takes a step back or makes it again, and the view follows.

#include "view/form1.h"

#include "edit/edit_scope.h"
#include "platform/clipboard.h"

#include <algorithm>

namespace quillet {

void TForm1::Undo1Click()
{
    if (!history.CanUndo())
        return;
    selectionAnchor = nullptr;
    EditScope scope(*this);
    // A step may have changed the source anywhere.
    lexicalStates.Clear();
    CursorPlace place;
    history.Undo(place);
    AfterHistoryMove(scope, place);
}

void TForm1::Redo1Click()
{
    if (!history.CanRedo())
        return;
    selectionAnchor = nullptr;
    EditScope scope(*this);
    lexicalStates.Clear();
    CursorPlace place;
    history.Redo(place);
    AfterHistoryMove(scope, place);
}

void TForm1::AfterHistoryMove(EditScope& scope, const CursorPlace& place)
{
    curNode = place.node;
    curLine = place.line;
    cursorCol = place.column - scrollCol;
    // Stored positions on rows that went away move to existing rows; the row numbers follow.
    scope.Settle();

    // The cursor is shown; the first visible row stays where it can.
    if (cursorRow < topRow) {
        topRow = cursorRow;
        topPos = {curNode, curLine};
    } else if (cursorRow > topRow + std::max(rowCapacity, 1) - 1) {
        MakeLastVisibleRow({curNode, curLine}, cursorRow);
    }
    const int e = TextColumn(*curNode);
    if (cursorCol < 0) {
        if (place.column > e) {
            scrollCol = place.column;
            cursorCol = 0;
        } else {
            scrollCol = 0;
            cursorCol = place.column;
        }
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    // Back at the state last saved or loaded, the document is as it was then.
    modified = history.AtSavePoint() ? 0 : 1;
    UpdateEditMenu();
    DrawView();
    RefreshCaret();
}

void TForm1::UpdateEditMenu()
{
    Undo1.SetEnabled(history.CanUndo());
    Redo1.SetEnabled(history.CanRedo());
    Paste1.SetEnabled(ClipboardHasText());
    // Every edit, Undo and Redo ends here: the recovery copy follows them.
    NoteEdit();
}

}  // namespace quillet
