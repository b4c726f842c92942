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

// The lines that `node`'s subtree takes in the written source, collapsed blocks included:
// its own lines and, when it has sub-nodes, one line for each brace and the source lines of
// each sub-node. Cached in sourceLinesCache on every block it visits, as CountRows caches rows.
int CountSourceLines(Node& node);

// The following answer exactly what walking NextRow (or the source-line walk) from the
// document's start would, without the walk: they add up cached counts along the path from the
// root, so they cost the depth times the siblings passed on the way, each level walking from
// whichever end of its siblings is nearer.

// Row `number` of the document under `root` (expanded, as the document keeps it): what
// NextRow applied `number` times to (root, root's first line) gives. The root's line for 0;
// the null pair when the document has fewer rows.
LinePos RowAt(Node& root, int number);

// The absolute row number of `pos`: what RowAt would have to be given to return it. 0 for the
// root's line, for a line that is not a row (inside a collapsed block) and for the null pair.
int RowNumber(LinePos pos);

// How many NextRow steps lead from `from` to `to`, both real positions of one tree, or -1
// when the walk from `from` ends without meeting `to` (it lies above, or out of the walk's
// way inside a collapsed block). `from` need not be a row itself.
int RowSteps(LinePos from, LinePos to);

// The number of `line` (one of `node`'s) in the source as the writer writes it: each block's
// lines, then, for a block with sub-nodes, an opening-brace line, its sub-nodes and a
// closing-brace line. Collapsed blocks count as well. The empty first line of a block with
// sub-nodes, which the writer leaves out, takes the number of the line written in its place
// (its next line, or the "{"). The first line of the first top-level block is 1 and the
// root's first line is -1.
int SourceLineNumber(Node& node, const StringOfNode& line);

// The number SourceLineNumber gives the document's last line: the number of written lines,
// the empty line that stands for the file's final line end counted as one.
int SourceLineCount(Node& root);

// The line that source line `number` names, `number` brought within 1 to SourceLineCount:
// the line whose SourceLineNumber it is (a left-out first line only where nothing else is
// written in its place), or for a brace line the first line of the block the brace opens or
// closes. The null pair for a document without blocks. Costs the depth times the siblings
// passed, as the others.
LinePos SourceLineAt(Node& root, int number);

// The line after `pos`, and before it, in the order the source is written, collapsed blocks
// included; the null pair past either end. From the root's line, the document's first line.
LinePos NextSourceLine(LinePos pos);
LinePos PrevSourceLine(LinePos pos);

// The absolute column where the text of `node`'s rows begins: 2 * level + 2, except 0 for a
// top-level block without sub-nodes, which has no marker in front of it.
int TextColumn(const Node& node);

}  // namespace quillet
