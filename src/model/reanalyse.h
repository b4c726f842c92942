#pragma once

#include "model/rows.h"

namespace quillet {

// The fields of the main window that the re-analysis reads and writes, and nothing else. The
// window builds one from its own fields:
//     ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
struct ViewCursor {
    Node*& curNode;          // block of the cursor
    StringOfNode*& curLine;  // line of the cursor, one of curNode's
    int& cursorCol;          // cursor column from the view's left edge
    const int& scrollCol;    // horizontal scroll offset in columns
    int& cursorRow;          // absolute row of the cursor
    const LinePos& topPos;   // position of the first visible row
    const int& topRow;       // absolute number of the first visible row
};

// Where a brace that the edit added left the cursor, when nothing followed that brace on its
// line: the cursor then stands on the rest of that line, which holds nothing yet.
struct BraceEnd {
    // The block whose body a "}" (or the ";" after one) closed: the cursor stands one cell
    // past the text of that body's last row, where the brace would stand.
    Node* closed = nullptr;
    // A "{" opened an empty body: the cursor stands in it.
    bool opened = false;
};

// Brings the edited block `n` (not the root) back into the form a freshly loaded file has: it
// keeps its first statement, and what the edit added after it goes into new blocks after it;
// an opening brace gives it a new body; an unfinished statement takes in the block after it.
// The editing key has changed the text and placed the cursor first; `levelFloor` is the
// analysis's (AnalysisContext), which matters only for the bodies that it analyses. The
// cursor stays on the character it was on: a line that moves to another block is the same
// line object afterwards, and the cursor moves with it. After a new body was opened the
// cursor stands at its start. Nodes after `n` and inside it may be created, filled and
// deleted; other stored positions into the tree are kept valid by the tree observer.
//
// A closing brace in the body's last block, above the floor, closes that body as loading
// closes it; one that would close it elsewhere is blanked out. A ";" that starts the first
// block after a body (blank lines aside) becomes that body's "};". The first line of every
// block it reads loses its leading blanks, as loading takes a statement's indentation out.
BraceEnd Reanalyse(ViewCursor& view, Node& n, int levelFloor);

// The absolute row number of `line`, one of `node`'s lines, counted from the first visible
// row: topRow plus the NextRow steps from topPos to it, or 0 when that walk never meets it
// (it lies above topPos, or inside a collapsed block). Computed from cached counts.
int RowNumberOf(const ViewCursor& view, Node& node, StringOfNode& line);

}  // namespace quillet
