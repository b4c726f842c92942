#pragma once

#include "model/node.h"

#include <string>

namespace quillet::testing {

// A tree as indented text, one block a line, two spaces a level below the top:
//
//   Plain closed "int main()"
//     If open "if (x)"
//       Plain leaf "b = 2;"
//   Plain leaf "d = 4;" "e = 5;"
//
// A block line holds its kind (Plain, If, Else, For, Do, While, Switch), its state (leaf,
// open, closed), optionally how its body closes (bare for "}", semi for "};") and "kept" when
// its text holds braces kept as text (Node::keptBraces), then each of its lines in double
// quotes; inside quotes \" and \\ stand for " and \.
std::string DumpTree(const Node& root);

// Replaces the sub-nodes of `root` with the blocks that `text` describes.
void BuildTree(Node& root, const std::string& text);

// The lines of every block in pre-order, one a line, indented two spaces per level: a
// compact view of the text a tree holds.
std::string DumpLines(const Node& root);

}  // namespace quillet::testing
