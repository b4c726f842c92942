// Random edits on two equal trees: one moves lines and blocks by copying and deleting, the
// other by relinking. After every step both must be sound and equal. The seed can be set with
// QUILLET_SEED; a failure prints the seed and the step.

#include "model/node.h"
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

using testing::CurSubIndex;
using testing::Describe;
using testing::DumpTree;
using testing::SubAt;

// The order depends only on the shape of the tree, so the same index names matching blocks in two
// equal trees. Index 0 is the root, and collapsed bodies are included.
std::vector<Node*> PreOrder(Node& root)
{
    std::vector<Node*> nodes;
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        nodes.push_back(node);
        for (int i = node->count; i >= 1; --i)
            work.push_back(SubAt(*node, i));
    }
    return nodes;
}

// A node counts as inside itself. The walk ends at the root, which is its own parent.
bool IsInside(const Node* node, const Node* top)
{
    for (;; node = node->parent) {
        if (node == top)
            return true;
        if (node->parent == node)
            return false;
    }
}

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : random(seed)
    {
        const char* start = "Plain open \"a\" \"a2\"\n"
                            "  If closed \"b\"\n"
                            "    Plain leaf \"c\" \"c2\" \"c3\"\n"
                            "  Plain leaf \"d\"\n"
                            "Plain leaf \"e\" \"e2\"\n";
        testing::BuildTree(copied, start);
        testing::BuildTree(relinked, start);
    }

    // One random edit on both trees; returns what it did.
    std::string Step(int step)
    {
        // Collected again in each step, because the edits destroy blocks and leave older pointers
        // dangling. One index then serves both lists, as the trees are equal between steps.
        std::vector<Node*> a = PreOrder(copied);
        std::vector<Node*> b = PreOrder(relinked);
        const size_t i = Pick(a.size());
        const size_t j = Pick(a.size());
        Node& x = *a[i];
        Node& y = *b[i];
        // Now and then an empty text: a body's empty first line is not written, which the
        // trees' counts must follow.
        const std::string text = step % 7 == 0 ? "" : "n" + std::to_string(step);
        size_t operation = Pick(10);
        // Adding and copying are the operations that make more blocks, and a copy can bring in a
        // whole subtree. Above 150 blocks both turn into a deletion.
        if (a.size() > 150 && (operation == 0 || operation == 9))
            operation = 1;  // keep the trees small enough to compare at every step
        switch (operation) {
        case 0: {  // a new block
            // Picks the block that the new one goes next to. The place is drawn once and used for
            // both trees, as each random choice here must be, or they would differ for no fault of
            // the operations.
            if (x.count > 0) {
                int at = 1 + static_cast<int>(Pick(static_cast<size_t>(x.count)));
                x.curSub = SubAt(x, at);
                y.curSub = SubAt(y, at);
            }
            bool before = Pick(2) == 0;
            for (Node* node : {&x, &y}) {
                before ? node->AddBeforeSubNode() : node->AddAfterSubNode();
                node->curSub->strings.first->text = text;
                // The text is written straight into the line, so the counts that depend on whether
                // the first line is empty are brought up to date separately.
                node->curSub->RefreshFirstLine();
            }
            return "add block";
        }
        case 1: {  // a block deleted
            if (x.count == 0)
                return "";
            int at = 1 + static_cast<int>(Pick(static_cast<size_t>(x.count)));
            x.curSub = SubAt(x, at);
            y.curSub = SubAt(y, at);
            x.DeleteSubNode();
            y.DeleteSubNode();
            return "delete block";
        }
        case 2: {  // a line added or deleted
            int at = 1 + static_cast<int>(Pick(static_cast<size_t>(x.strings.count)));
            int kind = static_cast<int>(Pick(3));
            for (Node* node : {&x, &y}) {
                node->strings.current = node->strings.LineAt(at);
                if (kind == 0)
                    node->strings.DeleteString();
                else if (kind == 1)
                    node->strings.AddBeforeString();
                else
                    node->strings.AddAfterString();
                if (kind != 0) {
                    node->strings.current->text = text;
                    node->RefreshFirstLine();
                }
            }
            return "edit line";
        }
        case 3: {  // folded or unfolded
            if (x.count == 0)
                return "";
            const NodeState state = x.state == StateExpanded ? StateCollapsed : StateExpanded;
            x.SetState(state);
            y.SetState(state);
            return "fold";
        }
        case 4:
            return MoveBlock(a, b, i, j);
        case 5:
            return MoveBody(a, b, i, j);
        case 6:
            return MoveTail(x, y, *a[j], *b[j]);
        case 7:
            return MoveHead(x, y, *a[j], *b[j]);
        case 8:
            return TakeAll(x, y, *a[j], *b[j]);
        default: {  // a copy of a block that is not inside the target
            // The root is not replaced. A source inside the target would be destroyed by the
            // assignment, and a target inside the source would change what is being copied. The
            // same block twice is ruled out too, since a node is inside itself.
            if (i == 0 || IsInside(a[j], &x) || IsInside(&x, a[j]))
                return "";
            x = *a[j];
            y = *b[j];
            return "copy block";
        }
        }
    }

    // Each owner is declared before the reference bound to it, because members are initialised in
    // the order of their declaration.
    std::unique_ptr<Node> ownedCopied = std::make_unique<Node>();
    Node& copied = *ownedCopied;
    std::unique_ptr<Node> ownedRelinked = std::make_unique<Node>();
    Node& relinked = *ownedRelinked;

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }

    // Moves sub-node `at` of block i behind a sub-node of block j. With at = 3 and after = 1, the
    // third block of the source becomes the second of the destination. The first tree copies and
    // then deletes the original; the second relinks it.
    std::string MoveBlock(std::vector<Node*>& a, std::vector<Node*>& b, size_t i, size_t j)
    {
        Node& source = *a[i];
        if (source.count == 0 || i == j)
            return "";
        int at = 1 + static_cast<int>(Pick(static_cast<size_t>(source.count)));
        Node* moved = SubAt(source, at);
        // A block cannot go into its own body: the copy would be made inside the block that is
        // then deleted.
        if (IsInside(a[j], moved))
            return "";
        Node& destination = *a[j];
        if (destination.count > 0) {
            int after = 1 + static_cast<int>(Pick(static_cast<size_t>(destination.count)));
            destination.curSub = SubAt(destination, after);
            b[j]->curSub = SubAt(*b[j], after);
        }
        destination.AddAfterSubNode();
        *destination.curSub = *moved;
        source.curSub = moved;
        source.DeleteSubNode();

        // The second tree has not changed yet, so `at` still names the matching block there.
        b[i]->curSub = SubAt(*b[i], at);
        b[j]->MoveSubNodeAfter(*b[i]);
        ExpectSameCurrentSub(source, *b[i]);
        ExpectSameCurrentSub(destination, *b[j]);
        return "move block";
    }

    // Moves a whole body into a block that has none. Each added copy becomes the current sub-node,
    // so the next one goes behind it and the order is kept. The source is cleared only after the
    // last copy.
    std::string MoveBody(std::vector<Node*>& a, std::vector<Node*>& b, size_t i, size_t j)
    {
        Node& source = *a[i];
        Node& destination = *a[j];
        if (source.count == 0 || destination.count > 0 || i == j || IsInside(&destination, &source))
            return "";
        for (Node* sub = source.firstSub;; sub = sub->next) {
            destination.AddAfterSubNode();
            *destination.curSub = *sub;
            if (sub->next == sub)
                break;
        }
        source.ClearSubNodes();

        b[i]->MoveSubNodesTo(*b[j]);
        ExpectSameCurrentSub(source, *b[i]);
        ExpectSameCurrentSub(destination, *b[j]);
        return "move body";
    }

    std::string MoveTail(Node& x, Node& y, Node& xTo, Node& yTo)
    {
        if (x.strings.count < 2 || &x == &xTo)
            return "";
        // Between 2 and the number of lines, so the first line stays with its block. With four
        // lines and from = 3, two lines move: 4 - 3 + 1.
        int from = 2 + static_cast<int>(Pick(static_cast<size_t>(x.strings.count - 1)));
        StringOfNode* line = x.strings.LineAt(from);
        for (;;) {
            // Both values are read before DeleteString destroys the line they come from.
            bool wasLast = line->next == line;
            StringOfNode* following = line->next;
            xTo.strings.current = xTo.strings.last;
            xTo.strings.AddAfterString();
            xTo.strings.current->text = line->text;
            x.strings.current = line;
            x.strings.DeleteString();
            if (wasLast)
                break;
            line = following;
        }
        y.strings.MoveTailTo(y.strings.LineAt(from), y.strings.count - from + 1, yTo.strings);
        ExpectSameCurrentLine(x, y);
        ExpectSameCurrentLine(xTo, yTo);
        return "move tail";
    }

    std::string MoveHead(Node& x, Node& y, Node& xTo, Node& yTo)
    {
        if (x.strings.count < 2 || &x == &xTo)
            return "";
        // Line upTo becomes the first line of the source, and the upTo - 1 lines before it move,
        // so at least one stays.
        int upTo = 2 + static_cast<int>(Pick(static_cast<size_t>(x.strings.count - 1)));
        // In front of the destination's lines, its current line staying the same line.
        int current = 1 + static_cast<int>(Pick(static_cast<size_t>(xTo.strings.count)));
        xTo.strings.current = xTo.strings.LineAt(current);
        yTo.strings.current = yTo.strings.LineAt(current);
        for (int k = upTo - 1; k >= 1; --k) {
            xTo.strings.current = xTo.strings.first;
            xTo.strings.AddBeforeString();
            xTo.strings.current->text = x.strings.LineAt(k)->text;
            xTo.RefreshFirstLine();
        }
        xTo.strings.current = xTo.strings.LineAt(current + upTo - 1);
        for (int k = 1; k < upTo; ++k) {
            x.strings.current = x.strings.first;
            x.strings.DeleteString();
        }
        y.strings.MoveHeadTo(y.strings.LineAt(upTo), upTo - 1, yTo.strings);
        ExpectSameCurrentLine(x, y);
        ExpectSameCurrentLine(xTo, yTo);
        return "move head";
    }

    std::string TakeAll(Node& x, Node& y, Node& xFrom, Node& yFrom)
    {
        if (&x == &xFrom)
            return "";
        // The lines are appended: each new line becomes the current one, so the next follows it.
        // The source is emptied only after its texts have been read.
        x.strings.current = x.strings.last;
        for (const std::string& line : testing::TextsOf(xFrom.strings)) {
            x.strings.AddAfterString();
            x.strings.current->text = line;
        }
        xFrom.strings.ClearStrings();
        y.strings.TakeAllFrom(yFrom.strings);
        ExpectSameCurrentLine(x, y);
        ExpectSameCurrentLine(xFrom, yFrom);
        return "take lines";
    }

    // The containers of a move end with the same current line, or sub-node, either way.
    // Elsewhere the two trees may differ there: a copied block's current line and sub-node are
    // its last ones, while a relinked block keeps its own, and no caller relies on either.
    static void ExpectSameCurrentLine(const Node& copiedNode, const Node& relinkedNode)
    {
        EXPECT_EQ(Describe(copiedNode.strings), Describe(relinkedNode.strings));
    }

    // Compares places and not pointers, since the two trees hold different objects.
    static void ExpectSameCurrentSub(const Node& copiedNode, const Node& relinkedNode)
    {
        EXPECT_EQ(CurSubIndex(copiedNode), CurSubIndex(relinkedNode));
    }

    std::mt19937 random;
};

TEST(RandomEdits, RelinkingAndCopyingGiveTheSameSoundTree)
{
    unsigned seed = 20240611;
    if (const char* text = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    RandomEdits edits(seed);
    for (int step = 1; step <= 3000; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
        const std::string what = edits.Step(step);
        SCOPED_TRACE(what);
        ASSERT_EQ(CheckTree(edits.copied), "");
        ASSERT_EQ(CheckTree(edits.relinked), "");
        ASSERT_EQ(DumpTree(edits.relinked), DumpTree(edits.copied));
        // The comparisons of current lines and sub-nodes inside Step do not end the test by
        // themselves. This stops it at the first step where one fails.
        if (::testing::Test::HasFailure())
            break;
    }
}

}  // namespace
}  // namespace quillet
