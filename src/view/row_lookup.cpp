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
    if (target == root.strings.first)
        return -1;
    // Counts the lines the writer writes before the target: every line of every block but
    // the empty first line of a block with sub-blocks, and the brace lines.
    int written = 0;
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();) {
        if (pos.line == target)
            return written + 1;
        Node* node = pos.node;
        if (pos.line != node->strings.first || node->count == 0 || !pos.line->text.empty())
            ++written;
        if (pos.line == node->strings.last) {
            if (node->count != 0) {
                ++written;  // the opening brace
            } else {
                // Each body this line ends is closed by a brace line.
                for (Node* cur = node; cur->level > 1 && cur == cur->parent->lastSub;
                     cur = cur->parent)
                    ++written;
            }
        }
        pos = NextSourceLine(pos);
    }
    return written + 1;
}

}  // namespace quillet
