#pragma once

#include "model/line_list.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillet {

class Node;

// Braces and conditional compilation.
//
// A file may open a body in one branch of #if, #ifdef, #ifndef, #elif and #else and close it
// in another, or outside. The tree can hold only bodies whose braces pair up, so when the
// braces of a file with conditionals do not pair up by themselves (the analysis would drop a
// "}" or close a body at the end), the file is loaded once more with some braces kept as plain
// text of their lines, written back exactly where they stood:
//
// - A conditional whose branches all leave the brace depth at the same place (an #if without
//   #else has an empty #else; a branch that holds #error does not count) is transparent: the
//   braces of its first branch that counts (the first whose condition is not 0) shape the
//   tree as if they were not conditional, and every other branch starts from the depth at
//   which that branch began.
// - Any other brace under a conditional pairs only with a brace under the same conditions
//   (the same #if, #elif or #else texts, as extern "C" guards have them), or within its own
//   branch.
// - A closing brace pairs with the nearest open brace under the same conditions; the open
//   braces above that one, under conditions that the closing brace is not under, stay text.
//   A closing brace under conditions that the nearest open one is not under stays text, and
//   so does every brace under a conditional that finds no partner; but braces whose
//   conditions part (neither holds all of the other's) pair as if there were no conditionals.
// - A closing brace under no condition (outside every conditional, or in the branch that
//   counts of a transparent one) closes the nearest open brace under no condition, and the
//   open braces under conditions above it give way; with none, it closes the nearest open
//   brace, whatever its conditions.
// - A brace outside every conditional that finds no partner is repaired as it always was:
//   a "}" that closes nothing is dropped, and a body that is never closed is closed at the
//   end of the file, and so are the bodies under no condition still open then.
// - A conditional without its #endif counts as none.
//
// A brace kept as text ends its statement where a block's brace would, so that the text
// splits into the same statements whichever way a brace goes. When the text that saving would
// write with these choices has braces that pair up by themselves, nothing stays text: read
// again, that text would not be looked at for conditionals.

// The byte offsets, in ascending order, of the block braces of `text` (a whole file as read)
// that stay text by the rules above. Linear in the size of the text; empty when the text has
// no conditional.
std::vector<size_t> InertBraces(std::string_view text);

// Two byte values that `text` does not hold, to stand for the opening and the closing braces
// that stay text while the file is analysed; false when there are no two such values.
bool FindInertBraceMarks(std::string_view text, int& openMark, int& closeMark);

// Turns the marks back into braces in every line of the tree under `root`, and marks the
// blocks whose lines held any (Node::keptBraces).
void RestoreInertBraces(Node& root, int openMark, int closeMark);

// While editing: whether a block's brace that the scanner meets on `line`, one of `lines`,
// stays text. Every brace of a block marked with keptBraces does: so a file read with braces
// kept as text keeps them whatever is edited. Otherwise an opening brace does in a branch
// that does not count (after an #else or #elif that follows a branch that counts, or under
// #if 0), and a closing brace does under a conditional that began inside the body it stands
// in (at the top level, under any conditional), where it could close no body of its own
// conditions. Elsewhere a closing brace is blanked out as it always was. The conditionals
// are read from the lines of the blocks before, in the order of the text, and from `lines`
// before `line`; while no line anywhere reads as a directive of conditional compilation
// (ConditionalLines() in line_text.h), nothing is read.
bool BraceStaysText(const StringsOfNode& lines, const StringOfNode* line, char brace);

}  // namespace quillet
