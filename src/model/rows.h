#pragma once

#include "model/node.h"

namespace quillet {

// One row of the view: a block and one of that block's own lines. The null pair (both null)
// names no row at all.
struct LinePos {
    Node* node = nullptr;
    StringOfNode* line = nullptr;

    bool IsNull() const { return node == nullptr || line == nullptr; }
    bool operator==(const LinePos&) const = default;
};

// The rows of a block are its own lines, then, when it is expanded, the rows of each of its
// sub-nodes in order. The document's rows are the root's without the root's own line (row 0).

// The row after `pos` (a real row, or the root's line for row 1); null after the last row.
LinePos NextRow(LinePos pos);

// The row before `pos` (a real row); null before row 1. Never returns the root's line.
LinePos PrevRow(LinePos pos);

// The number of rows of `node`, its own lines included. The answer is cached in rowsCache on
// every block it visits, so that asking again after a change costs only the changed blocks
// and their siblings. The tree's structure is not changed.
int CountRows(Node& node);

// The absolute column where the text of `node`'s rows begins: 2 * level + 2, except 0 for a
// top-level block without sub-nodes, which has no marker in front of it.
int TextColumn(const Node& node);

}  // namespace quillet
