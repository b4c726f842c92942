#pragma once

#include "model/node.h"

#include <string>

namespace quillet {

// Walks the whole tree under `root` and checks every invariant of blocks and line lists:
// counts, self-linked ends, sibling and line links, parents, levels, states, kinds, colour
// indices, the current line and sub-node, and any cached counts. Returns an empty string
// when all hold, else a description of the first broken one. For tests and fuzzers; it
// never reports through Fatal.
std::string CheckTree(const Node& root);

// The same checks for one line list alone.
std::string CheckLines(const StringsOfNode& lines);

}  // namespace quillet
