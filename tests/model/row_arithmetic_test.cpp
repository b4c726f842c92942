// The row and source-line arithmetic must give exactly what the plain walks give: RowAt what
// NextRow applied n times from the root's line gives, RowNumber and RowSteps how many NextRow
// steps lead to a position, SourceLineNumber what the source-line walk counts. Random trees
// (seed from QUILLET_SEED) compare them at every position, and again after changes, so that
// a cached count that is not forgotten shows up as a wrong answer.

#include "model/rows.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::SubAt;

// --- The plain walks, as the view would do them from the document's start ---

LinePos RootLine(Node& root)
{
    return {&root, root.strings.first};
}

LinePos WalkedRowAt(Node& root, int number)
{
    LinePos pos = RootLine(root);
    for (int i = 0; i < number && !pos.IsNull(); ++i)
        pos = NextRow(pos);
    return pos;
}

int WalkedRowSteps(LinePos from, LinePos to)
{
    int steps = 0;
    for (LinePos pos = from; !pos.IsNull(); pos = NextRow(pos), ++steps) {
        if (pos.line == to.line)
            return steps;
    }
    return -1;
}

int WalkedRowNumber(Node& root, LinePos pos)
{
    return std::max(WalkedRowSteps(RootLine(root), pos), 0);
}

// Every line of the tree counted as the writer writes it: a block's lines (but the empty
// first line of a block with sub-nodes, which takes the number of the line written in its
// place), "{" before its sub-nodes, "}" for each level climbed.
int WalkedSourceLineNumber(Node& root, const StringOfNode* target)
{
    Node* node = &root;
    StringOfNode* line = root.strings.first;
    if (line == target)
        return -1;
    int written = 0;
    auto writes = [](const Node& block, const StringOfNode* at) {
        return at != block.strings.first || block.count == 0 || !at->text.empty();
    };
    // Steps to the next line in pre-order, counting the brace lines on the way; false at the
    // end of the document.
    auto step = [&]() {
        if (line != node->strings.last) {
            line = line->next;
            return true;
        }
        if (node->count != 0) {
            if (!node->IsRoot())
                written += 1;
            node = node->firstSub;
            line = node->strings.first;
            return true;
        }
        for (Node* cur = node;; cur = cur->parent) {
            if (cur != cur->parent->lastSub) {
                node = cur->next;
                line = node->strings.first;
                return true;
            }
            if (cur->level <= 1)
                return false;
            written += 1;
        }
    };
    if (!step())
        return written + 1;
    while (line != target) {
        if (writes(*node, line))
            written += 1;
        if (!step())
            break;
    }
    return written + 1;
}

// What each line of the written source stands for, from line 1: a line of a block, or for a
// brace line the first line of the block it opens or closes. The empty first line of a block
// with sub-nodes is not written and has no entry.
std::vector<LinePos> WrittenLines(Node& root)
{
    std::vector<LinePos> written;
    if (root.count == 0)
        return written;
    Node* node = root.firstSub;
    for (;;) {
        for (StringOfNode* line : testing::LinesOf(node->strings)) {
            if (line != node->strings.first || node->count == 0 || !line->text.empty())
                written.push_back({node, line});
        }
        if (node->count > 0) {
            written.push_back({node, node->strings.first});
            node = node->firstSub;
            continue;
        }
        while (node->next == node && node->level > 1) {
            node = node->parent;
            written.push_back({node, node->strings.first});
        }
        if (node->next == node)
            return written;
        node = node->next;
    }
}

// Every line of the tree in pre-order, the root's line first.
std::vector<LinePos> AllLines(Node& root)
{
    std::vector<LinePos> lines;
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        for (StringOfNode* line : testing::LinesOf(node->strings))
            lines.push_back({node, line});
        for (int i = node->count; i >= 1; --i)
            work.push_back(SubAt(*node, i));
    }
    return lines;
}

LinePos FindText(Node& root, const std::string& text)
{
    for (LinePos pos : AllLines(root)) {
        if (pos.line->text == text)
            return pos;
    }
    return {};
}

// --- Fixed cases ---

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

TEST(RowArithmetic, NumbersOfEveryLineOfAMixedTree)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    struct Case {
        const char* text;
        int row;         // 0: not a row
        int sourceLine;  // as the source it stands for: "{" after a block's lines, "}" after
    };
    // a1 a2 { b c { hidden } e1 e2 e3 { f g { h } } } z
    const Case cases[] = {
        {"a1", 1, 1},  {"a2", 2, 2},      {"b", 3, 4},   {"c", 4, 5},  {"hidden", 0, 7},
        {"e1", 5, 9},  {"e3", 7, 11},     {"f", 8, 13},  {"g", 9, 14}, {"h", 10, 16},
        {"z", 11, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LinePos pos = FindText(root, c.text);
        EXPECT_EQ(RowNumber(pos), c.row);
        EXPECT_EQ(SourceLineNumber(*pos.node, *pos.line), c.sourceLine);
        if (c.row > 0) {
            EXPECT_EQ(RowAt(root, c.row), pos);
        }
    }
    EXPECT_EQ(SourceLineNumber(root, *root.strings.first), -1);
    EXPECT_EQ(RowAt(root, 0), RootLine(root));
    EXPECT_TRUE(RowAt(root, 12).IsNull());
    EXPECT_EQ(CheckTree(root), "");
}

TEST(RowArithmetic, SourceLinesOfASubtreeCountBracesAndCollapsedBlocks)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    EXPECT_EQ(CountSourceLines(*FindText(root, "c").node), 4);   // c { hidden }
    EXPECT_EQ(CountSourceLines(*FindText(root, "e1").node), 10);
    EXPECT_EQ(CountSourceLines(*FindText(root, "a1").node), 19);
    EXPECT_EQ(CountSourceLines(*FindText(root, "z").node), 1);
    EXPECT_EQ(CheckTree(root), "");
    // Collapsing changes rows, never the source.
    FindText(root, "e1").node->SetState(StateCollapsed);
    EXPECT_EQ(SourceLineNumber(*FindText(root, "z").node, *FindText(root, "z").line), 20);
    EXPECT_EQ(CheckTree(root), "");
}

TEST(RowArithmetic, StepsFromAPositionFollowTheWalkEvenFromInsideACollapsedBlock)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    struct Case {
        const char* from;
        const char* to;
        int steps;
    };
    const Case cases[] = {
        {"a1", "a1", 0},
        {"a1", "z", 10},
        {"b", "h", 7},
        {"z", "a1", -1},       // above: the walk never goes back
        {"e1", "c", -1},
        {"a2", "hidden", -1},  // collapsed away
        {"hidden", "e1", 1},   // the walk climbs out of a collapsed block
        {"hidden", "z", 7},
        {"g", "f", -1},
        {"e3", "h", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        LinePos from = FindText(root, c.from);
        LinePos to = FindText(root, c.to);
        EXPECT_EQ(WalkedRowSteps(from, to), c.steps);
        EXPECT_EQ(RowSteps(from, to), c.steps);
    }
}

TEST(RowArithmetic, DeepChainWithoutRecursion)
{
    const int depth = 50000;
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, "Plain leaf \"top\"\nPlain leaf \"after\"\n");
    Node* node = root.firstSub;
    for (int level = 2; level <= depth; ++level) {
        node->AddAfterSubNode();
        node->SetState(StateExpanded);
        node = node->curSub;
    }
    LinePos deepest{node, node->strings.first};
    EXPECT_EQ(RowNumber(deepest), depth);
    EXPECT_EQ(RowAt(root, depth), deepest);
    // Down the chain: "top" and its brace, then only a brace per level, the empty first
    // lines of the bare blocks being left out; back up: one closing brace each.
    EXPECT_EQ(SourceLineNumber(*node, *node->strings.first), depth + 1);
    LinePos after = FindText(root, "after");
    EXPECT_EQ(SourceLineNumber(*after.node, *after.line), 2 * depth + 1);
    EXPECT_EQ(SourceLineAt(root, depth + 1), deepest);
    EXPECT_EQ(SourceLineAt(root, depth), (LinePos{node->parent, node->parent->strings.first}));
    EXPECT_EQ(SourceLineAt(root, 2 * depth + 1), after);
    EXPECT_EQ(RowSteps(deepest, after), 1);
    EXPECT_EQ(CheckTree(root), "");
}

TEST(TreeCheck, ReportsAStaleSourceLineCount)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    CountSourceLines(root);
    FindText(root, "e1").node->sourceLinesCache = 3;
    EXPECT_NE(CheckTree(root).find("cached source line count"), std::string::npos)
        << CheckTree(root);
}

TEST(TreeCheck, ReportsALeftOutFirstLineThatIsNotMarked)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, mixedTree);
    Node& block = *FindText(root, "g").node;
    // Emptied by hand without telling the block: its count would be one line too high.
    block.strings.first->text.clear();
    EXPECT_NE(CheckTree(root).find("left out by the writer, but not marked"), std::string::npos)
        << CheckTree(root);
    block.RefreshFirstLine();
    EXPECT_EQ(CheckTree(root), "");
    block.strings.first->text = "g";
    EXPECT_NE(CheckTree(root).find("marked as left out, but it is written"), std::string::npos)
        << CheckTree(root);
}

TEST(RowArithmetic, AnEmptyHeaderLineTakesTheNumberOfTheLineWrittenInItsPlace)
{
    // f { <empty> { x } y } z, as "f", "{", "{", "x", "};", "y", "};", "z": the bare block's
    // empty line is not written, so x is line 4.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root,
                       "Plain open \"f\"\n"
                       "  Plain open \"\"\n"
                       "    Plain leaf \"x\"\n"
                       "  Plain leaf \"y\"\n"
                       "Plain open \"\" \"second\"\n"
                       "  Plain leaf \"w\"\n"
                       "Plain leaf \"z\"\n");
    struct Case {
        const char* text;
        int sourceLine;
    };
    // f { <bare: "{"=3> x } y } second { w } z
    const Case cases[] = {{"f", 1},  {"x", 4},      {"y", 6}, {"second", 8},
                          {"w", 10}, {"z", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LinePos pos = FindText(root, c.text);
        EXPECT_EQ(SourceLineNumber(*pos.node, *pos.line), c.sourceLine);
        EXPECT_EQ(SourceLineAt(root, c.sourceLine), pos);
    }
    Node* bare = root.firstSub->firstSub;
    EXPECT_EQ(SourceLineNumber(*bare, *bare->strings.first), 3);  // the "{" written for it
    EXPECT_EQ(SourceLineAt(root, 3), (LinePos{bare, bare->strings.first}));
    EXPECT_EQ(SourceLineAt(root, 5), (LinePos{bare, bare->strings.first}));  // its "}"
    Node* twoLines = root.firstSub->next;
    EXPECT_EQ(SourceLineNumber(*twoLines, *twoLines->strings.first), 8);  // as "second"
    EXPECT_EQ(SourceLineCount(root), 12);
    EXPECT_EQ(CheckTree(root), "");

    // Typing into the empty line makes it written: everything below moves down by one.
    CountSourceLines(root);
    bare->strings.first->text = "if (a)";
    bare->RefreshFirstLine();
    EXPECT_EQ(CheckTree(root), "");
    const LinePos z = FindText(root, "z");
    EXPECT_EQ(SourceLineNumber(*z.node, *z.line), 13);
    // A body that goes takes its braces, and the empty line it left out is written again.
    twoLines->curSub = twoLines->firstSub;
    twoLines->DeleteSubNode();
    EXPECT_EQ(CheckTree(root), "");
    // "", "second" instead of "second", "{", "w", "}".
    EXPECT_EQ(SourceLineNumber(*z.node, *z.line), 11);
}

// --- Random trees ---

unsigned SeedFromEnvironment(unsigned fallback)
{
    const char* text = std::getenv("QUILLET_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 0)) : fallback;
}

class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : random(seed) {}

    int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    // A tree of `blocks` blocks; `wide` attaches most blocks to the root or its first
    // sub-nodes, so that sibling lists are long and walked from both ends.
    void Build(Node& root, int blocks, bool wide)
    {
        root.ClearSubNodes();
        std::vector<Node*> nodes{&root};
        int text = 0;
        root.strings.first->text = "root";
        for (int i = 0; i < blocks; ++i) {
            Node* parent = nodes[static_cast<size_t>(
                wide && Pick(4) != 0 ? Pick(std::min<int>(3, static_cast<int>(nodes.size())))
                                     : Pick(static_cast<int>(nodes.size())))];
            if (parent->count > 0) {
                parent->curSub = SubAt(*parent, 1 + Pick(parent->count));
                Pick(2) == 0 ? parent->AddBeforeSubNode() : parent->AddAfterSubNode();
            } else {
                parent->AddAfterSubNode();
            }
            Node* node = parent->curSub;
            // Some first lines empty, as bare blocks have them.
            node->strings.first->text = Pick(5) == 0 ? "" : "t" + std::to_string(text++);
            node->RefreshFirstLine();
            for (int extra = Pick(4) == 0 ? 1 + Pick(3) : 0; extra > 0; --extra) {
                node->strings.current = node->strings.last;
                node->strings.AddAfterString();
                node->strings.current->text = "t" + std::to_string(text++);
            }
            nodes.push_back(node);
        }
        for (Node* node : nodes) {
            if (node->count > 0)
                node->SetState(node == &root || Pick(3) != 0 ? StateExpanded : StateCollapsed);
        }
    }

    // One change of the kind that edits make: lines, blocks, states, moves.
    std::string Change(Node& root)
    {
        std::vector<LinePos> lines = AllLines(root);
        LinePos pos = lines[static_cast<size_t>(1 + Pick(static_cast<int>(lines.size()) - 1))];
        Node& node = *pos.node;
        switch (Pick(7)) {
        case 0:
            node.strings.current = pos.line;
            node.strings.AddAfterString();
            node.strings.current->text = "new";
            return "line added";
        case 6:
            // A line's text emptied or filled by hand, as the editing keys do.
            pos.line->text = pos.line->text.empty() ? "filled" : "";
            node.RefreshFirstLine();
            return "text changed";
        case 1:
            node.strings.current = pos.line;
            node.strings.DeleteString();
            return "line deleted";
        case 2:
            if (node.count > 0)
                node.SetState(node.state == StateExpanded ? StateCollapsed : StateExpanded);
            return "folded or unfolded";
        case 3:
            if (node.count == 0)
                node.AddAfterSubNode();
            else
                node.curSub = SubAt(node, 1 + Pick(node.count));
            node.AddBeforeSubNode();
            node.curSub->strings.first->text = "new block";
            return "block added";
        case 4:
            if (node.parent->count > 1) {
                node.parent->curSub = &node;
                node.parent->DeleteSubNode();
            }
            return "block deleted";
        default: {
            // Moves the block after the first top-level block's current sub-node, or under
            // it; never into its own subtree.
            Node& target = *root.firstSub;
            for (const Node* a = &target; !a->IsRoot(); a = a->parent) {
                if (a == &node)
                    return "";
            }
            if (node.parent->count < 2 || node.parent == &target)
                return "";
            node.parent->curSub = &node;
            target.MoveSubNodeAfter(*node.parent);
            return "block moved";
        }
        }
    }

private:
    std::mt19937 random;
};

void CompareEverything(Node& root, RandomTrees& trees)
{
    std::vector<LinePos> lines = AllLines(root);
    for (LinePos pos : lines) {
        ASSERT_EQ(RowNumber(pos), WalkedRowNumber(root, pos)) << pos.line->text;
        ASSERT_EQ(SourceLineNumber(*pos.node, *pos.line), WalkedSourceLineNumber(root, pos.line))
            << pos.line->text;
    }
    // Every written line's number leads back to what it stands for.
    const std::vector<LinePos> written = WrittenLines(root);
    ASSERT_EQ(SourceLineCount(root), static_cast<int>(written.size()));
    for (int n = 1; n <= static_cast<int>(written.size()); ++n)
        ASSERT_EQ(SourceLineAt(root, n), written[static_cast<size_t>(n - 1)]) << "line " << n;
    ASSERT_EQ(SourceLineAt(root, 0), written.front());
    ASSERT_EQ(SourceLineAt(root, static_cast<int>(written.size()) + 7), written.back());
    // Everything counted, so that the next change has every count to keep exact.
    CountSourceLines(root);
    int rows = CountRows(root) - 1;
    for (int n = 0; n <= rows + 1; ++n)
        ASSERT_EQ(RowAt(root, n), WalkedRowAt(root, n)) << "row " << n;
    for (int i = 0; i < 40; ++i) {
        LinePos from = lines[static_cast<size_t>(trees.Pick(static_cast<int>(lines.size())))];
        LinePos to = lines[static_cast<size_t>(trees.Pick(static_cast<int>(lines.size())))];
        ASSERT_EQ(RowSteps(from, to), WalkedRowSteps(from, to))
            << from.line->text << " -> " << to.line->text;
    }
}

TEST(RowArithmetic, RandomTreesAgreeWithTheWalksBeforeAndAfterChanges)
{
    const unsigned seed = SeedFromEnvironment(20240611);
    RandomTrees trees(seed);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", tree " + std::to_string(round));
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        trees.Build(root, 1 + trees.Pick(round % 3 == 0 ? 200 : 40), round % 2 == 0);
        ASSERT_EQ(CheckTree(root), "");
        CompareEverything(root, trees);
        ASSERT_EQ(CheckTree(root), "");
        for (int step = 0; step < 8; ++step) {
            std::string change = trees.Change(root);
            SCOPED_TRACE("after change " + std::to_string(step) + ": " + change);
            ASSERT_EQ(CheckTree(root), "");
            CompareEverything(root, trees);
            ASSERT_EQ(CheckTree(root), "");
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace quillet
