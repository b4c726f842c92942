#pragma once

// The edit commands' shared guard of the window's stored positions.

#include "model/position_keeper.h"
#include "view/form1.h"

namespace quillet {

// Every stored position of the window (the cursor, the first and last visible rows, the rows
// on screen) is kept on an existing row while one editing key changes the tree: a deleted
// line or block moves what names it to the row above. Before anything is drawn, the row
// numbers are taken again from the positions, so that they agree with the tree even where
// the edit added or removed rows above the first visible one.
class TForm1::EditScope {
public:
    explicit EditScope(TForm1& form) : form(form)
    {
        // A match shown is bytes of a line that the edit may change: it ends, as with a key.
        // Undo, Redo and the block commands come from menu shortcuts, which pass no key.
        form.DropFoundMatch();
        // A command moves no cursor past a brace; the edit's re-analysis may set it again.
        form.braceEnd = {};
        // The analysis after the edit counts tab stops and keeps the cursor in the
        // document's characters.
        textEncoding = form.document.encoding;
        keeper.Track(form.curNode, form.curLine);
        keeper.Track(form.topPos);
        keeper.Track(form.bottomPos);
        for (size_t i = 1; i < form.rowTable.size() && !form.rowTable[i].IsNull(); ++i)
            keeper.Track(form.rowTable[i]);
        // A problem belongs to its line, which it follows wherever the edit moves it.
        for (ProblemMark& mark : form.problemMarks)
            keeper.Follow(mark.node, mark.line);
        form.SourceChanging();
    }
    ~EditScope() { form.DocumentEdited(); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    void Settle()
    {
        keeper.Settle(form.document.root);
        form.topRow = RowNumber(form.topPos);
        form.cursorRow = RowNumber({form.curNode, form.curLine});
    }

private:
    TForm1& form;
    PositionKeeper keeper;
};

}  // namespace quillet
