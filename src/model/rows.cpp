#include "model/rows.h"

#include <algorithm>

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

namespace {

// The lines of `node` itself that the writer writes: all but a left-out first line.
int WrittenOwnLines(const Node& node)
{
    return node.strings.count - (node.firstLineLeftOut ? 1 : 0);
}

}  // namespace

int CountSourceLines(Node& top)
{
    // The same walk as CountRows, but every block with sub-nodes is entered, whatever its
    // state: the source holds collapsed blocks too.
    Node* node = &top;
    for (;;) {
        while (node->sourceLinesCache < 0) {
            if (node->count == 0) {
                node->sourceLinesCache = node->strings.count;
                break;
            }
            node = node->firstSub;
        }
        for (;;) {
            if (node == &top)
                return node->sourceLinesCache;
            if (node != node->parent->lastSub) {
                node = node->next;
                break;
            }
            node = node->parent;
            int lines = WrittenOwnLines(*node) + 2;
            Node* sub = node->firstSub;
            for (int i = 0; i < node->count; ++i) {
                lines += sub->sourceLinesCache;
                sub = sub->next;
            }
            node->sourceLinesCache = lines;
        }
    }
}

namespace {

// The 0-based place of `line` in `lines`, walked from whichever end is nearer.
int IndexOfLine(const StringsOfNode& lines, const StringOfNode* line)
{
    const StringOfNode* back = line;
    const StringOfNode* ahead = line;
    for (int steps = 0;; ++steps) {
        if (back->prev == back)
            return steps;
        if (ahead->next == ahead)
            return lines.count - 1 - steps;
        back = back->prev;
        ahead = ahead->next;
    }
}

// The line at 0-based `index`, walked from whichever end is nearer.
StringOfNode* LineAtIndex(const StringsOfNode& lines, int index)
{
    StringOfNode* line;
    if (index < lines.count / 2) {
        line = lines.first;
        for (int i = 0; i < index; ++i)
            line = line->next;
    } else {
        line = lines.last;
        for (int i = lines.count - 1; i > index; --i)
            line = line->prev;
    }
    return line;
}

// A measure of a block's subtree, summed over its siblings on either side.
struct SiblingSums {
    int index;   // 0-based place among the siblings
    int before;  // sum over the siblings before
    int after;   // sum over the siblings after
};

// Walks back and forth from `node` at once and stops when either walk has reached its end;
// the other side then follows from the total over all siblings (`total()`, -1 when it is
// not known cheaply, which makes the other walk go on to its end). So a block in a long
// list costs its distance from the nearer end of the list.
template <typename Measure, typename Total>
SiblingSums SumSiblings(Node& node, Measure measure, Total total)
{
    const int siblings = node.parent->count;
    Node* back = &node;
    Node* ahead = &node;
    int before = 0;
    int after = 0;
    for (int steps = 0;; ++steps) {
        if (back->prev == back) {
            int all = total();
            if (all < 0) {
                while (ahead->next != ahead) {
                    ahead = ahead->next;
                    after += measure(*ahead);
                }
                return {steps, before, after};
            }
            return {steps, before, all - before - measure(node)};
        }
        if (ahead->next == ahead) {
            int all = total();
            if (all < 0) {
                while (back->prev != back) {
                    back = back->prev;
                    before += measure(*back);
                }
                return {siblings - 1 - steps, before, after};
            }
            return {siblings - 1 - steps, all - after - measure(node), after};
        }
        back = back->prev;
        before += measure(*back);
        ahead = ahead->next;
        after += measure(*ahead);
    }
}

int RowsOf(Node& node)
{
    return CountRows(node);
}

// Rows of all sub-nodes of `node`, when that is known from its own cached count.
int SubRowsOf(Node& node)
{
    if (node.state != StateExpanded || node.count == 0)
        return -1;
    return CountRows(node) - node.strings.count;
}

SiblingSums RowSums(Node& node)
{
    return SumSiblings(node, RowsOf, [&node] { return SubRowsOf(*node.parent); });
}

// Rows from `top`'s first line to `pos` (top's own lines included, `pos` not), or -1 when
// the walk from top's first line does not reach `pos`: a block between them, `top` included,
// is not expanded. `pos` lies in top's subtree.
int RowsBefore(Node& top, LinePos pos)
{
    for (Node* node = pos.node; node != &top; node = node->parent) {
        if (node->parent->state != StateExpanded || node->parent->count == 0)
            return -1;
    }
    int rows = IndexOfLine(pos.node->strings, pos.line);
    for (Node* node = pos.node; node != &top; node = node->parent)
        rows += node->parent->strings.count + RowSums(*node).before;
    return rows;
}

}  // namespace

LinePos RowAt(Node& root, int number)
{
    if (number < 0)
        return {};
    Node* node = &root;
    int row = number;  // 0-based, within the rows of `node`
    for (;;) {
        if (row < node->strings.count)
            return {node, LineAtIndex(node->strings, row)};
        row -= node->strings.count;
        int subRows = SubRowsOf(*node);
        if (subRows < 0 || row >= subRows)
            return {};
        Node* sub;
        if (row < subRows / 2) {
            sub = node->firstSub;
            while (row >= CountRows(*sub)) {
                row -= CountRows(*sub);
                sub = sub->next;
            }
        } else {
            // Rows from the wanted one to the end of the list, itself included.
            int fromEnd = subRows - row;
            sub = node->lastSub;
            while (fromEnd > CountRows(*sub)) {
                fromEnd -= CountRows(*sub);
                sub = sub->prev;
            }
            row = CountRows(*sub) - fromEnd;
        }
        node = sub;
    }
}

int RowNumber(LinePos pos)
{
    if (pos.IsNull())
        return 0;
    Node* root = pos.node;
    while (!root->IsRoot())
        root = root->parent;
    return std::max(RowsBefore(*root, pos), 0);
}

int RowSteps(LinePos from, LinePos to)
{
    // The lowest common block, and the children of it on the way to each position (null
    // where the position lies in that block itself).
    Node* fromSide = from.node;
    Node* toSide = to.node;
    Node* fromChild = nullptr;
    Node* toChild = nullptr;
    while (fromSide->level > toSide->level) {
        fromChild = fromSide;
        fromSide = fromSide->parent;
    }
    while (toSide->level > fromSide->level) {
        toChild = toSide;
        toSide = toSide->parent;
    }
    while (fromSide != toSide) {
        if (fromSide->IsRoot() || toSide->IsRoot())
            return -1;  // two trees
        fromChild = fromSide;
        fromSide = fromSide->parent;
        toChild = toSide;
        toSide = toSide->parent;
    }
    Node& common = *fromSide;
    const int fromIndex = IndexOfLine(from.node->strings, from.line);

    if (toChild == nullptr) {
        if (fromChild != nullptr)
            return -1;  // a block's lines come before its sub-nodes
        int toIndex = IndexOfLine(to.node->strings, to.line);
        return toIndex >= fromIndex ? toIndex - fromIndex : -1;
    }
    if (fromChild == nullptr) {
        int rows = RowsBefore(common, to);
        return rows < 0 ? -1 : rows - fromIndex;
    }

    // Both lie below the common block, in the subtrees of two of its sub-nodes. The walk
    // climbs out of the blocks on from's side whatever their state, so only to's side needs
    // to be expanded.
    SiblingSums fromSums = RowSums(*fromChild);
    SiblingSums toSums = RowSums(*toChild);
    if (toSums.index < fromSums.index)
        return -1;
    int inside = RowsBefore(*toChild, to);
    if (inside < 0)
        return -1;
    // What the walk meets after `from` until it leaves fromChild's subtree.
    int after = CountRows(*from.node) - 1 - fromIndex;
    for (Node* node = from.node; node != fromChild; node = node->parent)
        after += RowSums(*node).after;
    int between = toSums.before - fromSums.before - CountRows(*fromChild);
    return after + between + inside + 1;
}

int SourceLineNumber(Node& node, const StringOfNode& line)
{
    const int index = IndexOfLine(node.strings, &line);
    if (node.IsRoot())
        return index - 1;
    // A left-out first line takes the number of the line written in its place.
    int number = index + 1 - (index > 0 && node.firstLineLeftOut ? 1 : 0);
    for (Node* block = &node; !block->IsRoot(); block = block->parent) {
        Node& parent = *block->parent;
        // The root's line and braces are never written.
        const int header = parent.IsRoot() ? 0 : WrittenOwnLines(parent) + 1;
        const int frame = parent.IsRoot() ? 3 : WrittenOwnLines(parent) + 2;
        SiblingSums sums = SumSiblings(*block, CountSourceLines, [&parent, frame] {
            return CountSourceLines(parent) - frame;
        });
        number += header + sums.before;
    }
    return number;
}

int SourceLineCount(Node& root)
{
    return root.count == 0 ? 0 : CountSourceLines(root) - 3;
}

LinePos SourceLineAt(Node& root, int number)
{
    const int total = SourceLineCount(root);
    if (total < 1)
        return {};
    int wanted = std::clamp(number, 1, total);  // 1-based, within the sub-nodes' lines
    Node* node = &root;
    for (;;) {
        const int subLines = node->IsRoot() ? total
                                            : CountSourceLines(*node) - WrittenOwnLines(*node) - 2;
        Node* sub;
        if (wanted <= subLines / 2) {
            sub = node->firstSub;
            while (wanted > CountSourceLines(*sub)) {
                wanted -= CountSourceLines(*sub);
                sub = sub->next;
            }
        } else {
            // Lines from the wanted one to the end of the list, itself included.
            int fromEnd = subLines - wanted + 1;
            sub = node->lastSub;
            while (fromEnd > CountSourceLines(*sub)) {
                fromEnd -= CountSourceLines(*sub);
                sub = sub->prev;
            }
            wanted = CountSourceLines(*sub) - fromEnd + 1;
        }
        node = sub;
        // `wanted` counts from the first line that `node` writes.
        const int own = WrittenOwnLines(*node);
        if (wanted <= own) {
            const int index = wanted - 1 + (node->firstLineLeftOut ? 1 : 0);
            return {node, LineAtIndex(node->strings, index)};
        }
        // Its braces stand for the block, whose row is its first line.
        if (wanted == own + 1 || wanted == CountSourceLines(*node))
            return {node, node->strings.first};
        wanted -= own + 1;
    }
}

LinePos NextSourceLine(LinePos pos)
{
    Node* node = pos.node;
    if (pos.line != node->strings.last)
        return {node, pos.line->next};
    if (node->count != 0)
        return {node->firstSub, node->firstSub->strings.first};
    for (Node* cur = node; !cur->IsRoot(); cur = cur->parent) {
        if (cur != cur->parent->lastSub)
            return {cur->next, cur->next->strings.first};
    }
    return {};
}

LinePos PrevSourceLine(LinePos pos)
{
    Node* node = pos.node;
    if (pos.line != node->strings.first)
        return {node, pos.line->prev};
    if (node->IsRoot())
        return {};
    if (node != node->parent->firstSub) {
        Node* cur = node->prev;
        while (cur->count != 0)
            cur = cur->lastSub;
        return {cur, cur->strings.last};
    }
    if (node->parent->IsRoot())
        return {};
    return {node->parent, node->parent->strings.last};
}

int TextColumn(const Node& node)
{
    if (node.level > 1 || node.state != StateLeaf)
        return 2 * node.level + 2;
    return 0;
}

}  // namespace quillet
