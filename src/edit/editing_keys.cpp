// The keys that change the text and the tree: typing, Delete, Enter and Backspace.

#include "view/form1.h"

#include "edit/edit_scope.h"
#include "edit/step_scope.h"

#include "model/analyse.h"
#include "model/position_keeper.h"
#include "model/reanalyse.h"
#include "model/tree_journal.h"


namespace quillet {

namespace {

Text Blanks(int count)
{
    return count > 0 ? Text(static_cast<size_t>(count), ' ') : Text();
}

// The first `count` characters of `text` (all of it when it is shorter, none when `count`
// is not positive).
Text Head(std::string_view text, int count)
{
    if (count <= 0)
        return Text();
    return Text(text.substr(0, static_cast<size_t>(count)));
}

// The characters from 1-based position `position` on; empty past the end.
Text From(std::string_view text, int position)
{
    if (position < 1 || position > static_cast<int>(text.size()))
        return Text();
    return Text(text.substr(static_cast<size_t>(position - 1)));
}

// The length of the line's text after trimming it; an empty text stays as it is. `line` is
// one of `node`'s.
int TrimmedLength(Node& node, StringOfNode& line)
{
    if (!line.text.empty()) {
        TrimRight(line.text);
        node.RefreshFirstLine();
    }
    return static_cast<int>(line.text.size());
}

}  // namespace

CursorPlace TForm1::CursorHere() const
{
    return {curNode, curLine, scrollCol + cursorCol};
}

void TForm1::FinishEdit(EditScope& scope, int floor)
{
    levelFloor = floor;
    ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
    Reanalyse(view, *curNode);
    scope.Settle();
    DrawView();
    RefreshCaret();
}

void TForm1::FormKeyPress(char& key)
{
    if (mouseHeld == 1)
        return;
    EndFoundMatch();
    // Backspace and Enter are FormKeyDown's; Escape does nothing.
    if (key == '\b' || key == '\r' || key == 27)
        return;
    EndSelection();
    StepScope step(*this, EditKind::Typing, key);
    modified = 1;
    const int col = scrollCol + cursorCol;
    const int e = TextColumn(*curNode);
    const int k = col - e;
    LineText& text = curLine->text;
    const int len = TrimmedLength(*curNode, *curLine);
    Text left = Head(text, k);
    Text right = From(text, k + 1);
    if (k > len)
        left += Blanks(k - len);
    if (col < e) {
        // The margin takes no text; the trimming stays.
        step.EditedNothing();
        return;
    }
    if (insertMode == 0 && !right.empty())
        right.erase(0, 1);
    text = left + key + right;
    ++cursorCol;
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    const int floor = curNode->level > 1 ? curNode->level - 1 : curNode->level;
    EditScope scope(*this);
    FinishEdit(scope, floor);
}

void TForm1::KeyDelete(int col, int e, int /*columnLevel*/)
{
    modified = 1;
    if (col < e) {
        history.BreakGroup();
        return;
    }
    StepScope step(*this, EditKind::Delete);
    EditScope scope(*this);
    const int k = col - e;
    int len = TrimmedLength(*curNode, *curLine);
    if (col == e && len == 1) {
        // Deleting the only character leaves an empty line, which then goes as well.
        curLine->text.clear();
        len = 0;
        DeleteAtLineEnd(col, e, len);
    } else if (col < e + len) {
        curLine->text = Head(curLine->text, k) + From(curLine->text, k + 2);
        TrimRight(curLine->text);
    } else {
        DeleteAtLineEnd(col, e, len);
    }
    FinishEdit(scope, curNode->level);
}

void TForm1::DeleteAtLineEnd(int col, int e, int len)
{
    const Text pad = Blanks(col - e - len);
    StringsOfNode& lines = curNode->strings;
    if (curLine != lines.last) {
        // Join the next line; its text starts in the cursor's column.
        StringOfNode* next = curLine->next;
        curLine->text += pad;
        curLine->text += next->text;
        lines.current = next;
        lines.DeleteString();
        return;
    }
    if (curNode->count != 0 || lines.count != 1 || len != 0 || curNode->next == curNode)
        return;
    // The empty block gives its place to the block after it. The next block's objects move
    // in, so that positions on its rows follow; only its first line's text is taken over
    // by the cursor's line.
    Node* next = curNode->next;
    const std::uint8_t state = next->state;
    NoteFields(*curNode);
    lines.TakeAllFrom(next->strings);
    StringOfNode* taken = curLine->next;
    curLine->text = taken->text;
    curLine->text.insert(0, pad);
    lines.current = taken;
    lines.DeleteString();
    if (next->count != 0)
        next->MoveSubNodesTo(*curNode);
    curNode->SetState(state);
    curNode->kind = next->kind;
    curNode->closer = next->closer;
    curNode->added = next->added;
    curNode->colorIndex = curNode->ColorIndex();
    Node* parent = curNode->parent;
    parent->curSub = next;
    parent->DeleteSubNode();
    parent->curSub = curNode;
    cursorCol += TextColumn(*curNode) - e;
}

void TForm1::KeyBackspace(int col, int e, int /*columnLevel*/)
{
    if (col < e) {
        history.BreakGroup();
        return;
    }
    StepScope step(*this, EditKind::Backspace);
    const int k = col - e;
    const int len = TrimmedLength(*curNode, *curLine);
    if (col > e + len) {
        // Beyond the end of the text Backspace only steps left.
        step.EditedNothing();
        --cursorCol;
        RefreshCaret();
        return;
    }
    modified = 1;
    EditScope scope(*this);
    if (col > e) {
        Text right = From(curLine->text, k + 1);
        TrimRight(right);
        curLine->text = Head(curLine->text, k - 1) + right;
        --cursorCol;
    } else if (!BackspaceAtLineStart(e, len)) {
        step.EditedNothing();
        return;
    }
    if (cursorCol < 0) {
        scrollCol += cursorCol;
        cursorCol = 0;
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    FinishEdit(scope, curNode->level);
}

bool TForm1::BackspaceAtLineStart(int e, int len)
{
    StringsOfNode& lines = curNode->strings;
    if (curLine != lines.first) {
        // Join the line to the one above it in the block.
        StringOfNode* previous = curLine->prev;
        TrimRight(previous->text);
        TrimRight(curLine->text);
        const int joinAt = static_cast<int>(previous->text.size());
        previous->text += curLine->text;
        if (topPos.line == curLine) {
            topPos.line = previous;
            --topRow;
        }
        StringOfNode* old = curLine;
        curLine = previous;
        --cursorRow;
        lines.current = old;
        lines.DeleteString();
        cursorCol = e + joinAt - scrollCol;
        return true;
    }
    if (curNode->prev == curNode && curNode->level > 1) {
        // An empty first block goes as any empty block does: lifting it would move the rest
        // of the body out of its parent, so that Enter and Backspace took a body apart.
        if (len == 0 && lines.count == 1 && curNode->count == 0)
            return DeleteEmptyBlock();
        LiftIntoParent();
        return true;
    }
    if (len == 0 && lines.count == 1)
        return DeleteEmptyBlock();
    return false;
}

void TForm1::LiftIntoParent()
{
    Node* first = curNode;
    Node* parent = first->parent;
    Node* grand = parent->parent;
    // The first block's later siblings follow the parent; moving the last one first keeps
    // their order.
    while (parent->lastSub != first) {
        parent->curSub = parent->lastSub;
        grand->curSub = parent;
        grand->MoveSubNodeAfter(*parent);
    }
    // Its lines follow the parent's lines, and its sub-blocks take its place.
    parent->strings.current = parent->strings.last;
    parent->strings.TakeAllFrom(first->strings);
    NoteFields(*parent);
    parent->added = first->added;
    const bool hadBody = first->count != 0;
    while (first->count != 0) {
        first->curSub = first->lastSub;
        parent->curSub = first;
        parent->MoveSubNodeAfter(*first);
    }
    parent->curSub = first;
    parent->DeleteSubNode();
    // The parent shows its new body folded, as a block given sub-blocks one by one does.
    if (hadBody)
        parent->SetState(StateCollapsed);
    grand->curSub = parent;
    curNode = parent;
    cursorCol = TextColumn(*parent) - scrollCol;
}

bool TForm1::DeleteEmptyBlock()
{
    Node* parent = curNode->parent;
    const LinePos above = PrevRow({curNode, curLine});
    if (above.IsNull()) {
        // The document's first row has no row above to take the cursor. The block goes only
        // when another top-level block follows to become row 1; the document's only block
        // stays, so that there is always a first row.
        if (curNode->next == curNode)
            return false;
        Node* following = curNode->next;
        parent->curSub = curNode;
        parent->DeleteSubNode();
        curNode = following;
        curLine = following->strings.first;
        cursorCol = TextColumn(*curNode) - scrollCol;
        return true;
    }
    if (topPos.line == curLine) {
        topPos = PrevRow(topPos);
        --topRow;
    }
    --cursorRow;
    parent->curSub = curNode;
    parent->DeleteSubNode();
    curNode = above.node;
    curLine = above.line;
    cursorCol = TextColumn(*curNode) + static_cast<int>(curLine->text.size()) - scrollCol;
    return true;
}

void TForm1::KeyEnter(int col, int e, int columnLevel)
{
    StepScope step(*this, EditKind::Other);
    modified = 1;
    EditScope scope(*this);
    const int k = col - e;
    const int len = TrimmedLength(*curNode, *curLine);
    StringsOfNode& lines = curNode->strings;
    if (col < e) {
        // In the margin: a new block after the cursor's ancestor of the column's level.
        Node* after = curNode;
        while (after->level > columnLevel + 1 && after->level > 1)
            after = after->parent;
        Node* parent = after->parent;
        parent->curSub = after;
        parent->AddAfterSubNode();
        const LinePos added{parent->curSub, parent->curSub->strings.first};
        cursorRow += RowSteps({curNode, curLine}, added);
        curNode = added.node;
        curLine = added.line;
    } else {
        if (col >= e + len && curLine == lines.last) {
            // A new block after the cursor's line: the first of the body when it shows.
            if (curNode->state == StateExpanded) {
                curNode->curSub = curNode->firstSub;
                curNode->AddBeforeSubNode();
            } else {
                Node* parent = curNode->parent;
                parent->curSub = curNode;
                parent->AddAfterSubNode();
            }
        } else if (col == e && curLine == lines.first) {
            // A new block before the cursor's block; the cursor stays on its text.
            Node* parent = curNode->parent;
            parent->curSub = curNode;
            parent->AddBeforeSubNode();
            if (topPos.line == curLine)
                topPos = {parent->curSub, parent->curSub->strings.first};
            ++cursorRow;
            scope.Settle();
            DrawView();
            RefreshCaret();
            return;
        } else {
            // Split the line at the cursor.
            Text left = Head(curLine->text, k);
            Text right = From(curLine->text, k + 1);
            TrimRight(left);
            TrimRight(right);
            curLine->text = left;
            lines.current = curLine;
            lines.AddAfterString();
            lines.current->text = right;
        }
        levelFloor = curNode->level;
        ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
        Reanalyse(view, *curNode);
        scope.Settle();
        const LinePos below = NextRow({curNode, curLine});
        if (!below.IsNull()) {
            ++cursorRow;
            curNode = below.node;
            curLine = below.line;
        }
    }
    cursorCol = TextColumn(*curNode) - scrollCol;
    if (cursorCol < 0) {
        scrollCol = 0;
        cursorCol = TextColumn(*curNode);
    }
    scope.Settle();
    if (cursorRow > bottomRow && cursorRow > rowCapacity)
        MakeLastVisibleRow({curNode, curLine}, cursorRow);
    DrawView();
    RefreshCaret();
}

}  // namespace quillet
