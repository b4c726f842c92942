#include "model/rows.h"

namespace quillet {

LinePos NextRow(LinePos pos)
{
    Node* node = pos.node;
    if (pos.line != node->strings.last)
        return {node, pos.line->next};
    if (node->count != 0 && node->state == StateExpanded)
        return {node->firstSub, node->firstSub->strings.first};
    for (Node* cur = node;; cur = cur->parent) {
        if (cur != cur->parent->lastSub)
            return {cur->next, cur->next->strings.first};
        // The root is its own parent: never climb past the top-level blocks.
        if (cur->level <= 1)
            return {};
    }
}

LinePos PrevRow(LinePos pos)
{
    Node* node = pos.node;
    if (pos.line != node->strings.first)
        return {node, pos.line->prev};
    if (node != node->parent->firstSub) {
        Node* cur = node->prev;
        while (cur->state == StateExpanded)
            cur = cur->lastSub;
        return {cur, cur->strings.last};
    }
    if (node->level <= 1)
        return {};
    return {node->parent, node->parent->strings.last};
}

int CountRows(Node& top)
{
    // Post-order through the links instead of recursion (trees can be 50,000 levels deep).
    // A block whose count is cached is not entered, so after a change only the blocks on
    // the changed path are visited, each adding up its sub-nodes' cached counts.
    Node* node = &top;
    for (;;) {
        while (node->rowsCache < 0) {
            if (node->state != StateExpanded || node->count == 0) {
                node->rowsCache = node->strings.count;
                break;
            }
            node = node->firstSub;
        }
        // `node` is counted; move to its next sibling, or finish the parents it completes.
        for (;;) {
            if (node == &top)
                return node->rowsCache;
            if (node != node->parent->lastSub) {
                node = node->next;
                break;
            }
            node = node->parent;
            int rows = node->strings.count;
            Node* sub = node->firstSub;
            for (int i = 0; i < node->count; ++i) {
                rows += sub->rowsCache;
                sub = sub->next;
            }
            node->rowsCache = rows;
        }
    }
}

int TextColumn(const Node& node)
{
    if (node.level > 1 || node.state != StateLeaf)
        return 2 * node.level + 2;
    return 0;
}

}  // namespace quillet
