#pragma once

#include "model/rows.h"

namespace quillet {

// Finding a row or a source line by its number, for the scroll bar and the status bar.

// Row `row` of the document under `root`, counted from 1: what applying NextRow `row`
// times to the root's line gives. `row` must lie from 1 to the number of rows.
LinePos DocumentRow(Node& root, int row);

// The number of the line at `pos` in the source as the writer lays it out: every block
// with sub-blocks is followed by an opening-brace line before them and a closing-brace line
// after them, and the lines of collapsed blocks count too. The first line of the first
// top-level block is 1.
int SourceLine(Node& root, LinePos pos);

// The same two answers found one row or line at a time from the document's start. They
// define the answers above; tests compare against them.
LinePos DocumentRowByWalk(Node& root, int row);
int SourceLineByWalk(Node& root, const StringOfNode* target);

}  // namespace quillet
