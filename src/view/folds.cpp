// Opening and closing blocks: the View menu's commands, and showing a position that lies
// inside collapsed blocks.

#include "view/form1.h"

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// The row that shows `pos`: the position itself, or the first line of its outermost
// collapsed ancestor.
LinePos ShownRow(LinePos pos)
{
    LinePos shown = pos;
    for (Node* ancestor = pos.node->parent; !ancestor->IsRoot(); ancestor = ancestor->parent) {
        if (ancestor->state != StateExpanded)
            shown = {ancestor, ancestor->strings.first};
    }
    return shown;
}

// Calls visit(node) for `top` and every block below it that has sub-blocks, parents before
// their sub-blocks, without recursion: trees can be deep.
template <typename Visit>
void ForEachBody(Node& top, Visit visit)
{
    for (Node* node = &top; node != nullptr; node = NextInSubtree(node, top)) {
        if (node->count > 0)
            visit(*node);
    }
}

}  // namespace

void TForm1::SetFold(Node* node, NodeState state)
{
    if (node == nullptr || node->IsRoot() || node->state == StateLeaf || node->state == state)
        return;
    if (state != StateExpanded && state != StateCollapsed)
        return;
    // A fold belongs to the state after the last step: Undo opens or closes it again.
    history.NoteFold(*node);
    node->SetState(state);
}

void TForm1::ExpandBlock1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    if (curNode->state != StateCollapsed)
        return;
    const int offset = cursorRow - topRow;
    SetFold(curNode, StateExpanded);
    SettleFolds({}, offset);
}

void TForm1::CollapseBlock1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    // The cursor's block when it is open, else the nearest open block around it: pressed
    // again and again, the command closes one level after another.
    Node* block = curNode;
    while (!block->IsRoot() && block->state != StateExpanded)
        block = block->parent;
    if (block->IsRoot())
        return;
    const LinePos header{block, block->strings.first};
    const int offset = RowNumber(header) - topRow;
    SetFold(block, StateCollapsed);
    // The block held the cursor: it goes to the block's first line, where the block stays.
    if (!(curNode == block && curLine == header.line)) {
        curNode = block;
        curLine = header.line;
        cursorCol = TextColumn(*block) - scrollCol;
    }
    SettleFolds(header, offset);
}

void TForm1::ExpandSubtree1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    Node* block = curNode->state != StateLeaf ? curNode : curNode->parent.get();
    if (block->IsRoot())
        return;
    const int offset = cursorRow - topRow;
    ForEachBody(*block, [this](Node& node) { SetFold(&node, StateExpanded); });
    SettleFolds({}, offset);
}

void TForm1::ExpandAll1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    const int offset = cursorRow - topRow;
    ForEachBody(document.root, [this](Node& node) { SetFold(&node, StateExpanded); });
    SettleFolds({}, offset);
}

void TForm1::CollapseAll1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    Node* top = curNode;
    while (top->level > 1)
        top = top->parent;
    const LinePos header{top, top->strings.first};
    const int offset = RowNumber(header) - topRow;
    ForEachBody(document.root, [this](Node& node) { SetFold(&node, StateCollapsed); });
    if (top->state == StateLeaf) {
        // A top-level block without a body: nothing closed around the cursor.
        SettleFolds({}, cursorRow - topRow);
        return;
    }
    if (!(curNode == top && curLine == header.line)) {
        curNode = top;
        curLine = header.line;
        cursorCol = TextColumn(*top) - scrollCol;
    }
    SettleFolds(header, offset);
}

void TForm1::SettleFolds(LinePos anchor, int offset)
{
    Node& root = document.root;
    const LinePos cursor{curNode, curLine};
    cursorRow = RowNumber(cursor);
    const int anchorRow = anchor.IsNull() ? cursorRow : RowNumber(anchor);
    const int rows = std::max(1, rowCapacity);
    topRow = std::max(1, anchorRow - std::clamp(offset, 0, rows - 1));
    topPos = RowAt(root, topRow);
    if (topPos.IsNull()) {
        topRow = cursorRow;
        topPos = cursor;
    }
    // A cursor that went to the start of a block's text may lie left of the window.
    if (cursorCol < 0) {
        cursorCol += scrollCol;
        scrollCol = 0;
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    DrawView();
    RefreshCaret();
}

void TForm1::ShowPosition(LinePos pos, int textPlace, int length)
{
    Node& root = document.root;
    // The outermost blocks first: each one opened counts the rows below it once.
    std::vector<Node*> closed;
    for (Node* ancestor = pos.node->parent; !ancestor->IsRoot(); ancestor = ancestor->parent) {
        if (ancestor->state == StateCollapsed)
            closed.push_back(ancestor);
    }
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        SetFold(*it, StateExpanded);

    curNode = pos.node;
    curLine = pos.line;
    // Opening blocks never hides a row, but it moves rows down.
    topPos = ShownRow(topPos);
    topRow = RowNumber(topPos);
    cursorRow = RowNumber(pos);
    const int rows = std::max(1, rowCapacity);
    if (cursorRow < topRow || cursorRow >= topRow + rows) {
        topRow = std::max(1, cursorRow - rows / 2);
        topPos = RowAt(root, topRow);
    }

    // The whole match in view when it fits, the margin too when the line is short.
    const int col = TextColumn(*curNode) + textPlace;
    const int shown = std::min(std::max(length, 1), std::max(1, colCapacity / 2));
    if (col < scrollCol || col + shown > scrollCol + colCapacity)
        scrollCol = col + shown <= colCapacity ? 0 : col - colCapacity / 2;
    cursorCol = col - scrollCol;
    DrawView();
    RefreshCaret();
}

bool TForm1::DropFoundMatch()
{
    statusMessage.clear();
    const bool shown = foundLength > 0;
    foundLength = 0;
    foundAt = 0;
    foundPos = {};
    return shown;
}

void TForm1::EndFoundMatch()
{
    if (DropFoundMatch())
        DrawView();
}

void TForm1::PlaceFindBar()
{
    const int left = static_cast<int>(ToolBar1.Buttons().size()) * ToolBar1.ButtonWidth + 8;
    FindBar1.SetBounds(left, 2, std::max(0, ClientWidth() - left - 2), 26);
}

}  // namespace quillet
