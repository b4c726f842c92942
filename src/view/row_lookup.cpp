#include "view/row_lookup.h"

namespace quillet {

// Both add up the blocks' cached counts along the path from the root, so a 250,000-line
// document answers as fast as a small one.
LinePos DocumentRow(Node& root, int row)
{
    return RowAt(root, row);
}

int SourceLine(Node& /*root*/, LinePos pos)
{
    return SourceLineNumber(*pos.node, *pos.line);
}

LinePos DocumentRowByWalk(Node& root, int row)
{
    LinePos pos{&root, root.strings.first};
    for (int i = 1; i <= row; ++i) {
        const LinePos next = NextRow(pos);
        if (next.IsNull())
            break;
        pos = next;
    }
    return pos;
}

int SourceLineByWalk(Node& root, const StringOfNode* target)
{
    Node* node = &root;
    StringOfNode* line = root.strings.first;
    int number = -1;
    while (line != target) {
        if (line != node->strings.last) {
            ++number;
            line = line->next;
        } else if (node->count != 0) {
            // The opening brace's line stands between a block's lines and its sub-blocks.
            number += 2;
            node = node->firstSub;
            line = node->strings.first;
        } else {
            // Each level climbed passes one closing brace's line.
            Node* cur = node;
            for (;;) {
                if (cur != cur->parent->lastSub) {
                    ++number;
                    node = cur->next;
                    line = node->strings.first;
                    break;
                }
                if (cur->level <= 1)
                    return number;
                ++number;
                cur = cur->parent;
            }
        }
    }
    return number;
}

}  // namespace quillet
