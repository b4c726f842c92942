#pragma once

#include "model/node.h"

#include <string>

namespace quillet {

// The one source file the editor holds: a tree of blocks under a root of level 0, whose single
// line is the document's display name. The root always has at least one sub-node.
class Quillet {
public:
    Node root;                   // the tree; its sub-nodes are the top-level blocks
    Node* workNode = nullptr;    // the loader's block and the writer's walking position

    Quillet();
    Quillet(const Quillet&) = delete;
    Quillet& operator=(const Quillet&) = delete;
};

}  // namespace quillet
