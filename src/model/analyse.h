#pragma once

#include "model/node.h"
#include "model/scanner.h"

#include <cstddef>

namespace quillet {

// While a file is loaded, a line whose text after a cut is longer than this is broken at once
// at every later place where the analysis would cut it anyway (cutting statements off the
// front of a line one by one takes time with the square of its length). A limit, not state:
// it is a variable only so that tests can break every line.
extern size_t longLine;

// What the analysis is told by its caller.
struct AnalysisContext : ScanContext {
    // A closing brace closes the body that holds it only in a node whose level is greater
    // than this; elsewhere it is blanked out. The loader gives 1; the editing keys choose it
    // for each re-analysis.
    int levelFloor = 1;
};

// Turns the flat lines of `n` into blocks: every statement, comment, directive and blank line
// into a node of its own, every braced body into the sub-nodes of its header's node. `n` must
// not be the root. `n`, its following siblings and nodes after its parent may be rearranged
// or deleted: callers find their way back through the tree, not through `n`. Returns how many
// closing braces it blanked out because they closed nothing.
long Analyse(Node& n, const AnalysisContext& context);

// What the analyses do with a scan result.
enum class ScanGroup {
    Complete,    // the statement ends within the block's lines
    RunsPast,    // it goes on past the block's last line
    OpenBrace,   // a body opens
    CloseBrace,  // a body closes
    Other,
};
ScanGroup GroupOfScan(int result);

// A block's kind, from the class of its first line.
NodeKind KindOfLine(const StringOfNode& firstLine);

// Closes the body that holds `n` at the "}" right before the 1-based `column` of `line`, the
// `lineIndex`th of n's lines: n's later siblings and what follows the brace (the rest of the
// line, trimmed as a statement's first line, and the lines after it) go into blocks after the
// body's header, whose closer the text after the brace decides (TakeCloser). A line, and then
// a block other than the body's first, left empty before the brace goes. Returns the block of
// the text after the brace, or null when there was none.
Node* CloseBody(Node& n, StringOfNode* line, int column, int lineIndex, bool loadingMode);

// Joins the block after `n`, whose statement runs on into it, to `n`: its lines, body, state,
// kind and closer; the block itself is deleted. `n` must have no body.
void JoinFollowing(Node& n);

// What the analysis adds to a block whose statement runs out, by the scan result `result`:
// "*/" closes an open comment; an empty line follows a final backslash (a directive's moves
// the body out first). Both are marked on the block as text it added.
void RepairRunOut(Node& n, int result);

// Moves n's sub-nodes, with its state, kind and closer, into a new sibling right after `n`
// that has one empty line. `n` keeps its lines and becomes a leaf.
void DetachBody(Node& n);

// `to` takes over the end of `from`'s text: the text that the analysis added there
// (Node::added) and the mark of braces kept as text.
void HandOverEnd(Node& from, Node& to);

// Splits `n` at the "{" right before the 1-based `column` of `line`, the `lineIndex`th of its
// lines, and returns the new body: its one block holds what followed the brace (the rest of
// the line, its blanks and tabs taken as a statement's first line's, and the lines after it).
// A body that `n` had moves on into a block of its own (DetachBody). The lines before the
// brace stay n's, trimmed on the right; a line left empty stays too.
Node& OpenBody(Node& n, StringOfNode* line, int column, int lineIndex);

}  // namespace quillet
