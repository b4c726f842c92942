/*
 * Verifies a block tree by following its links and returns the first broken rule as text, or an
 * empty string when the rules hold. The walk goes block by block from the root, and each block is
 * checked before its links are used to go further. Within a block the line list comes first, then
 * its own fields, then the chain of its sub-nodes, and last the cached counts, which are summed
 * over links that have to be sound by then. Nothing in the tree is changed.
 */
#include "model/tree_check.h"

#include <sstream>
#include <string>

namespace quillet {

namespace {

// Names a block in a message by its level and at most the first 40 units of its first line. It
// reads `strings.first`, which therefore has to point at a line even when the rest of the list is
// broken.
std::string Describe(const Node& node)
{
    std::ostringstream out;
    out << "block at level " << node.level << " beginning \""
        << node.strings.first->text.substr(0, 40) << "\"";
    return out.str();
}

// Node::ForgetCounts stops climbing at the first node with nothing cached, which is sound only
// while no count is cached above a block whose own count it is made of. Both counts are
// checked for their value too; the links have been checked already.
std::string CheckCachedCounts(const Node& node)
{
    // A negative cache means nothing is cached. Only an expanded block's rows include those of its
    // sub-nodes, so under a collapsed one their row counts may be missing. Source lines are summed
    // whatever the state.
    bool rowsFromSubNodes = node.rowsCache >= 0 && node.state == StateExpanded;
    int rows = node.strings.count;
    // Its lines but a left-out first one, and for a body the two brace lines and the source
    // of every sub-node.
    int sourceLines =
        node.strings.count - (node.firstLineLeftOut ? 1 : 0) + (node.count > 0 ? 2 : 0);
    // With 2 lines, none left out, and sub-nodes of 4 and 1 source lines, the sum is 2 + 2 + 4 + 1
    // = 9; with the first line left out it is 8.
    const Node* sub = node.firstSub;
    for (int i = 1; i <= node.count; ++i, sub = sub->next) {
        if (node.sourceLinesCache >= 0) {
            if (sub->sourceLinesCache < 0)
                return Describe(node) +
                       ": source line count cached, but not that of sub-node " +
                       std::to_string(i);
            sourceLines += sub->sourceLinesCache;
        }
        if (rowsFromSubNodes) {
            if (sub->rowsCache < 0)
                return Describe(node) + ": row count cached, but not that of sub-node " +
                       std::to_string(i);
            rows += sub->rowsCache;
        }
    }
    if (node.rowsCache >= 0 && node.rowsCache != rows)
        return Describe(node) + ": cached row count " + std::to_string(node.rowsCache) +
               " instead of " + std::to_string(rows);
    if (node.sourceLinesCache >= 0 && node.sourceLinesCache != sourceLines)
        return Describe(node) + ": cached source line count " +
               std::to_string(node.sourceLinesCache) + " instead of " +
               std::to_string(sourceLines);
    return {};
}

std::string CheckNodeShape(const Node& node, bool isRoot)
{
    if (std::string lines = CheckLines(node.strings); !lines.empty())
        return Describe(node) + ": " + lines;
    // The list has to lead back to the very block that holds it.
    if (node.strings.Owner() != &node)
        return Describe(node) + ": its line list names another owner";
    // Only the root is tested here: the parent, level and sibling links of any other block are
    // checked from its parent, in the loop below.
    if (isRoot) {
        if (node.parent != &node || node.prev != &node || node.next != &node)
            return "the root is not self-linked";
        if (node.level != 0)
            return "the root's level is not 0";
    }
    if (node.state != StateLeaf && node.state != StateExpanded && node.state != StateCollapsed)
        return Describe(node) + ": unknown state " + std::to_string(ValueOf(node.state));
    if (node.kind < KindPlain || node.kind > KindSwitch)
        return Describe(node) + ": unknown kind " + std::to_string(ValueOf(node.kind));
    if (node.closer > CloseSemicolon)
        return Describe(node) + ": unknown closer";
    if (node.colorIndex != node.ColorIndex())
        return Describe(node) + ": colour index " + std::to_string(node.colorIndex) +
               " instead of " + std::to_string(node.ColorIndex());
    // Has to precede the state test, which a count of -1 in an expanded block would pass.
    if (node.count < 0)
        return Describe(node) + ": negative sub-node count";
    if (node.firstLineLeftOut != node.FirstLineLeftOut())
        return Describe(node) + (node.firstLineLeftOut
                                     ? ": first line marked as left out, but it is written"
                                     : ": first line left out by the writer, but not marked");
    // Fails both ways: for a leaf that has sub-nodes, and for an expanded or collapsed block that
    // has none.
    if ((node.count == 0) != (node.state == StateLeaf))
        return Describe(node) + ": state " + std::to_string(ValueOf(node.state)) + " with " +
               std::to_string(node.count) + " sub-nodes";
    // A leaf's links lead to itself, so the sibling walk below would take the block for its own
    // sub-node; it returns before that.
    if (node.count == 0) {
        if (node.firstSub != &node || node.lastSub != &node || node.curSub != &node)
            return Describe(node) + ": a leaf whose sub-node links are not self-links";
        return CheckCachedCounts(node);
    }
    if (node.firstSub->prev != node.firstSub)
        return Describe(node) + ": first sub-node's prev is not a self-link";
    if (node.lastSub->next != node.lastSub)
        return Describe(node) + ": last sub-node's next is not a self-link";
    bool currentFound = false;
    const Node* sub = node.firstSub;
    // Ends at `count` at the latest, even if the links form a ring. With a count of 3, two
    // sub-nodes fail at the second, whose next is itself, and four fail at the third, which is not
    // `lastSub`.
    for (int i = 1;; ++i) {
        if (sub->parent != &node)
            return Describe(node) + ": sub-node " + std::to_string(i) + " names another parent";
        if (sub->level != node.level + 1)
            return Describe(node) + ": sub-node " + std::to_string(i) + " has level " +
                   std::to_string(sub->level);
        if (sub == node.curSub)
            currentFound = true;
        if (i == node.count) {
            if (sub != node.lastSub)
                return Describe(node) + ": more sub-nodes than its count of " +
                       std::to_string(node.count);
            break;
        }
        // Tested before the back link: the last sub-node's next is itself while its prev is the
        // one before, which would otherwise be reported as a broken link.
        if (sub->next == sub)
            return Describe(node) + ": fewer sub-nodes than its count of " +
                   std::to_string(node.count);
        if (sub->next->prev != sub)
            return Describe(node) + ": broken sibling link after sub-node " + std::to_string(i);
        sub = sub->next;
    }
    if (!currentFound)
        return Describe(node) + ": current sub-node is not one of its sub-nodes";
    return CheckCachedCounts(node);
}

}  // namespace

// Messages here don't name the block, since a list is also checked alone; CheckNodeShape puts the
// description in front.
std::string CheckLines(const StringsOfNode& lines)
{
    if (lines.count < 1)
        return "line count " + std::to_string(lines.count);
    if (lines.first->prev != lines.first)
        return "first line's prev is not a self-link";
    if (lines.last->next != lines.last)
        return "last line's next is not a self-link";
    bool currentFound = false;
    const StringOfNode* line = lines.first;
    // The same bounded walk as over sub-nodes: the count, the self-linked end and `last` all have
    // to agree on where the list stops.
    for (int i = 1;; ++i) {
        if (line == lines.current)
            currentFound = true;
        if (i == lines.count) {
            if (line != lines.last)
                return "more lines than the count of " + std::to_string(lines.count);
            break;
        }
        if (line->next == line)
            return "fewer lines than the count of " + std::to_string(lines.count);
        if (line->next->prev != line)
            return "broken line link after line " + std::to_string(i);
        line = line->next;
    }
    if (!currentFound)
        return "current line is not one of the list's lines";
    return {};
}

// Needs no stack or recursion. For a root with sub-nodes A and B, where A holds A1, the order is
// root, A, A1, then up to A and on to B, then up to the root, which ends it.
std::string CheckTree(const Node& root)
{
    if (std::string problem = CheckNodeShape(root, true); !problem.empty())
        return problem;
    // Pre-order walk through the links, which the shape checks have just vouched for.
    const Node* node = &root;
    for (;;) {
        if (node->count > 0) {
            node = node->firstSub;
        } else {
            // A self-linked next marks the last sibling, so the climb goes on until a block has a
            // following one. The root is self-linked too, hence the separate test for it.
            while (node != &root && node->next == node)
                node = node->parent;
            if (node == &root)
                return {};
            node = node->next;
        }
        // Runs before the next round follows this block's links, so that the walk never descends
        // through unchecked ones.
        if (std::string problem = CheckNodeShape(*node, false); !problem.empty())
            return problem;
    }
}

}  // namespace quillet
