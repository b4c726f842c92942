/*
 * Checks the stepping from row to row with NextRow and PrevRow, the cached counts behind
 * CountRows, the complaints of CheckTree about wrong caches, and TextColumn. Trees are built from
 * a text description, and Find turns a line's text into the position that the functions under test
 * take. RowsForward and RowsBackward collect whole walks as lists of texts, and WalkedRows uses
 * the forward walk as the yardstick for the cached count. The tests of stale counts call CountRows
 * before they alter anything, because a count that was never taken cannot go stale.
 */
#include "model/rows.h"
#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Every line text in these trees is unique, so a row is named by its text.
const char* const mixedTree =
    "Plain open \"a1\" \"a2\"\n"
    "  Plain leaf \"b\"\n"
    "  If closed \"c\"\n"
    "    Plain leaf \"hidden\"\n"
    "  For open \"e1\" \"e2\" \"e3\"\n"
    "    Plain leaf \"f\"\n"
    "    Plain open \"g\"\n"
    "      Plain leaf \"h\"\n"
    "Plain leaf \"z\"\n";

// A null position gets a text of its own, so that a missing neighbour can stand in the tables of
// expected values like a row.
std::string TextOf(LinePos pos)
{
    return pos.IsNull() ? "(none)" : pos.line->text.str();
}

// The row whose line reads `text`, found by a plain walk over every line of the tree.
LinePos Find(Node& root, const std::string& text)
{
    // The walk uses only the tree's links and not NextRow, so a fault in the row functions cannot
    // hide in the lookup.
    Node* node = &root;
    for (;;) {
        for (StringOfNode* line = node->strings.first;; line = line->next) {
            if (line->text == text)
                return {node, line};
            if (line == node->strings.last)
                break;
        }
        // The state is not asked here, so lines inside collapsed blocks are found too; the tests
        // need this to reach "hidden".
        if (node->count > 0) {
            node = node->firstSub;
            continue;
        }
        // The last sibling's next points to itself, which is the sign to climb. From "h" the climb
        // passes "g" and the "e1" block, both last sub-blocks, and stops at "a1", whose next is
        // "z". From "z" it ends at the root: the whole tree has been seen and the text is not
        // there.
        while (node != &root && node->next == node)
            node = node->parent;
        if (node == &root)
            return {};
        node = node->next;
    }
}

std::vector<std::string> RowsForward(Node& root)
{
    // The first step already leaves the root's line, so the list begins with row 1 and is one
    // shorter than CountRows(root).
    std::vector<std::string> rows;
    for (LinePos pos = NextRow({&root, root.strings.first}); !pos.IsNull(); pos = NextRow(pos))
        rows.push_back(TextOf(pos));
    return rows;
}

std::vector<std::string> RowsBackward(Node& root, const std::string& last)
{
    std::vector<std::string> rows;
    // Inserting at the front puts the rows in document order, so the result compares directly with
    // the forward list. The walk ends by itself, since the first row has no previous one.
    for (LinePos pos = Find(root, last); !pos.IsNull(); pos = PrevRow(pos))
        rows.insert(rows.begin(), TextOf(pos));
    return rows;
}

// One row with the texts expected after and before it; "(none)" stands for a null position.
struct StepCase {
    const char* from;
    const char* next;
    const char* prev;
};

TEST(RowWalk, StepsThroughLinesThenExpandedSubBlocksSkippingCollapsedOnes)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    const StepCase cases[] = {
        {"a1", "a2", "(none)"},
        {"a2", "b", "a1"},      // a block's own lines come before its sub-blocks
        {"b", "c", "a2"},
        {"c", "e1", "b"},       // collapsed: its sub-block is no row
        {"e1", "e2", "c"},      // back onto the collapsed block's last line
        {"e3", "f", "e2"},
        {"g", "h", "f"},
        {"h", "z", "g"},        // climbs two levels to the next top-level block
        {"z", "(none)", "h"},   // descends through every expanded last sub-block
    };
    for (const StepCase& step : cases) {
        SCOPED_TRACE(step.from);
        LinePos pos = Find(root, step.from);
        ASSERT_FALSE(pos.IsNull());
        EXPECT_EQ(TextOf(NextRow(pos)), step.next);
        EXPECT_EQ(TextOf(PrevRow(pos)), step.prev);
    }
}

TEST(RowWalk, ForwardAndBackwardWalksAgreeAndCountRowsMatches)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    // The tree has twelve lines below the root, but "hidden" lies in the closed "c" block, which
    // leaves eleven rows.
    const std::vector<std::string> rows = {"a1", "a2", "b", "c", "e1", "e2",
                                           "e3", "f",  "g", "h", "z"};
    EXPECT_EQ(RowsForward(root), rows);
    EXPECT_EQ(RowsBackward(root, "z"), rows);
    EXPECT_EQ(CountRows(root), 12);  // the root's own line is row 0
    EXPECT_EQ(CheckTree(root), "");
}

TEST(RowWalk, NextRowOfTheRootLineIsRowOne)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    EXPECT_EQ(TextOf(NextRow({&root, root.strings.first})), "a1");
}

TEST(RowWalk, SingleRowDocumentHasNoNeighbours)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, "Plain leaf \"only\"\n");
    LinePos only = Find(root, "only");
    EXPECT_TRUE(NextRow(only).IsNull());
    EXPECT_TRUE(PrevRow(only).IsNull());
    // The root's own line and "only".
    EXPECT_EQ(CountRows(root), 2);
}

TEST(RowWalk, CollapsingAndExpandingChangesTheWalkAndTheCount)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    EXPECT_EQ(CountRows(root), 12);
    // Collapsing hides "f", "g" and "h", so 12 becomes 9. The three lines of the block itself stay
    // rows, which is why the step back from "z" lands on "e3", its last line.
    Node* forBlock = Find(root, "e1").node;
    forBlock->SetState(StateCollapsed);
    EXPECT_EQ(TextOf(NextRow(Find(root, "e3"))), "z");
    EXPECT_EQ(TextOf(PrevRow(Find(root, "z"))), "e3");
    EXPECT_EQ(CountRows(root), 9);
    EXPECT_EQ(CheckTree(root), "");

    // Opening the other block adds "hidden" alone, 9 to 10, while the "e1" block stays collapsed.
    Node* ifBlock = Find(root, "c").node;
    ifBlock->SetState(StateExpanded);
    EXPECT_EQ(TextOf(NextRow(Find(root, "c"))), "hidden");
    EXPECT_EQ(TextOf(PrevRow(Find(root, "e1"))), "hidden");
    EXPECT_EQ(CountRows(root), 10);
    EXPECT_EQ(CheckTree(root), "");
}

// A chain of `depth` blocks below one top-level block, each expanded, then a sibling after
// the top-level block.
struct DeepChain {
    // Must stay declared before root: members are initialised in the order of declaration, and the
    // reference is bound to what this pointer owns.
    std::unique_ptr<Node> ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    Node* deepest = nullptr;

    explicit DeepChain(int depth)
    {
        testing::BuildTree(root, "Plain leaf \"top\"\nPlain leaf \"after\"\n");
        Node* node = root.firstSub;
        // Starts at 2 because "top" is level 1 already; a depth of 3 gives "top", "level 2" and
        // "level 3". A block is expanded once it has its sub-block, so that the walk can go down
        // to the deepest one.
        for (int level = 2; level <= depth; ++level) {
            node->AddAfterSubNode();
            node->SetState(StateExpanded);
            node = node->curSub;
            node->strings.first->text = "level " + std::to_string(level);
        }
        deepest = node;
    }
};

TEST(RowWalk, DeepChainClimbsAndDescendsWithoutRecursion)
{
    const int depth = 50000;
    DeepChain chain(depth);
    LinePos last{chain.deepest, chain.deepest->strings.last};
    EXPECT_EQ(TextOf(NextRow(last)), "after");
    LinePos after = NextRow(last);
    EXPECT_EQ(PrevRow(after), last);
    // One row for each level of the chain, then "after" and the root's line.
    EXPECT_EQ(CountRows(chain.root), depth + 2);
    EXPECT_EQ(CheckTree(chain.root), "");

    // A line added at the bottom is counted again without walking the whole chain anew.
    chain.deepest->strings.AddAfterString();
    EXPECT_EQ(CountRows(chain.root), depth + 3);
    EXPECT_EQ(CheckTree(chain.root), "");
}

// Row count by walking NextRow: the reference the cached count must always agree with.
int WalkedRows(Node& root)
{
    // Leaves out the root's line, so callers compare it with CountRows(root) - 1.
    return static_cast<int>(RowsForward(root).size());
}

TEST(RowCount, StaysExactThroughEveryKindOfChange)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    struct Change {
        const char* name;
        void (*apply)(Node& root);
    };
    // The changes are applied in turn to the same tree, so their order matters. "line deleted"
    // removes "e1", and therefore the later handing over looks for that block by "e2". "g" goes
    // below "z" before the first top-level block is deleted, so it is still there at the end. The
    // sub-block given to "b" is cleared away again before "b" receives those of the other block.
    const Change changes[] = {
        {"line added to an expanded block",
         [](Node& root) { Find(root, "h").node->strings.AddAfterString(); }},
        {"line added inside a collapsed block",
         [](Node& root) { Find(root, "hidden").node->strings.AddAfterString(); }},
        {"collapsed block expanded",
         [](Node& root) { Find(root, "c").node->SetState(StateExpanded); }},
        {"line deleted",
         [](Node& root) {
             StringsOfNode& lines = Find(root, "e1").node->strings;
             lines.current = lines.first;
             lines.DeleteString();
         }},
        {"sub-block added below a leaf",
         [](Node& root) {
             Node* b = Find(root, "b").node;
             b->AddAfterSubNode();
             b->SetState(StateExpanded);
         }},
        {"sub-block moved to another parent",
         [](Node& root) {
             Node* g = Find(root, "g").node;
             Node* top = Find(root, "z").node;
             g->parent->curSub = g;
             top->MoveSubNodeAfter(*g->parent);
             top->SetState(StateExpanded);
         }},
        {"sub-blocks handed over",
         [](Node& root) {
             Node* forBlock = Find(root, "e2").node;
             Node* b = Find(root, "b").node;
             b->ClearSubNodes();
             forBlock->MoveSubNodesTo(*b);
         }},
        {"top-level block deleted",
         [](Node& root) {
             root.curSub = root.firstSub;
             root.DeleteSubNode();
         }},
    };
    // Also fills the caches, so that the first change already has counts to forget.
    EXPECT_EQ(CountRows(root) - 1, WalkedRows(root));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(root);
        // Checked before the new count, when some caches are forgotten and others kept, and again
        // after it, when they have been filled anew. A count that a change failed to forget shows
        // up here, before CountRows is asked.
        ASSERT_EQ(CheckTree(root), "");
        EXPECT_EQ(CountRows(root) - 1, WalkedRows(root));
        ASSERT_EQ(CheckTree(root), "");
    }
}

TEST(RowCount, OfOneBlockCountsItsLinesAndExpandedSubBlocksOnly)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    EXPECT_EQ(CountRows(*Find(root, "e1").node), 6);   // e1 e2 e3 f g h
    EXPECT_EQ(CountRows(*Find(root, "c").node), 1);    // collapsed
    // The eleven rows of the document without "z".
    EXPECT_EQ(CountRows(*Find(root, "a1").node), 10);
    EXPECT_EQ(CheckTree(root), "");
}

TEST(TreeCheck, ReportsAStaleRowCount)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    CountRows(root);
    // "f" is a leaf with one line, so its right count is 1.
    Find(root, "f").node->rowsCache = 7;
    EXPECT_NE(CheckTree(root).find("cached row count"), std::string::npos)
        << CheckTree(root);
}

TEST(TreeCheck, ReportsACachedCountAboveAnUncachedSubBlock)
{
    // Forgetting stops at the first block without a count, so a count above such a block
    // could go stale unnoticed.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    CountRows(root);
    // -1 marks a block as not counted. The "e1" block above keeps its count, which is the
    // forbidden combination.
    Find(root, "g").node->rowsCache = -1;
    EXPECT_NE(CheckTree(root).find("row count cached, but not that of sub-node"), std::string::npos)
        << CheckTree(root);
}

TEST(TextColumn, FollowsLevelAndWhetherATopLevelBlockHasSubBlocks)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    // The columns from "a1" on follow 2 + 2 * level: 4 at level 1, 6 at level 2, 8 for "f" at
    // level 3 and 10 for "h" at level 4. Only the top-level block without sub-blocks departs from
    // this, with 0. Being collapsed makes no difference, as "c" shows beside "b".
    const std::pair<const char*, int> cases[] = {
        {"z", 0},   // top level, no sub-blocks: no marker in front
        {"a1", 4},  // top level with sub-blocks
        {"b", 6},   // level 2 leaf
        {"c", 6},   // level 2 collapsed
        {"f", 8},
        {"h", 10},
    };
    for (const auto& [text, column] : cases)
        EXPECT_EQ(TextColumn(*Find(root, text).node), column) << text;
}

}  // namespace
}  // namespace quillet
