/*
 * Tests Node, a tree element that holds its own lines and a linked list of sub-nodes with a
 * current one, at which edits work. Most tests build a tree from indented text with BuildTree,
 * call an operation, and check the result with DumpTree, with CheckTree, which gives an empty
 * string for a consistent tree, and by reading level, state and colour. The tests of moves compare
 * relinking with a copy-then-delete run on a second, equal tree. Node pointers and a
 * RecordingObserver show that relinked objects survive, and the closing test expects refused moves
 * to leave the tree unchanged.
 */
#include "model/node.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/integrity_trap.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::CurSubIndex;
using testing::DumpTree;
using testing::FatalMessageOf;
using testing::SubAt;

// The first lines of the sub-nodes joined by "|", the current one in brackets.
std::string DescribeSubs(const Node& node)
{
    std::string result;
    // In a leaf firstSub is the node itself, so the walk below would describe the node and its
    // following siblings. An empty result therefore means that there are no sub-nodes.
    if (node.count == 0)
        return result;
    for (const Node* sub = node.firstSub;; sub = sub->next) {
        if (!result.empty())
            result += '|';
        const std::string text = sub->strings.first->text.str();
        result += sub == node.curSub ? "[" + text + "]" : text;
        if (sub->next == sub)
            break;
    }
    return result;
}

TEST(Node, NewNodeIsAnEmptySelfLinkedLeaf)
{
    const auto ownedNode = std::make_unique<Node>();
    Node& node = *ownedNode;
    EXPECT_EQ(node.strings.count, 1);
    EXPECT_EQ(node.strings.first->text, "");
    EXPECT_EQ(node.level, 0);
    EXPECT_EQ(node.count, 0);
    // No link is null: a node without relatives points to itself. That is why a walk ends where
    // next equals the node, and why a root is its own parent.
    for (const Node* link :
         {node.prev, node.next, node.parent, node.firstSub, node.lastSub, node.curSub})
        EXPECT_EQ(link, &node);
    EXPECT_EQ(node.state, StateLeaf);
    EXPECT_EQ(node.kind, KindPlain);
    EXPECT_EQ(node.colorIndex, 0);
    EXPECT_EQ(CheckTree(node), "");
}

TEST(Node, FirstSubNodeMakesALeafCollapsed)
{
    // A leaf's curSub is the leaf itself, so there is no sub-node to insert before or after. Both
    // methods must therefore give the same single sub-node.
    for (bool before : {false, true}) {
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        BuildTree(root, "If leaf \"if (a)\"\n");
        Node* node = root.firstSub;
        ASSERT_EQ(node->level, 1);
        if (before)
            node->AddBeforeSubNode();
        else
            node->AddAfterSubNode();
        Node* sub = node->curSub;
        EXPECT_NE(sub, node);
        EXPECT_EQ(node->count, 1);
        EXPECT_EQ(node->firstSub, sub);
        EXPECT_EQ(node->lastSub, sub);
        EXPECT_EQ(node->state, StateCollapsed);
        // The colour was 0 while the node was a leaf. A block of level 1 has colour 2 whatever its
        // kind.
        EXPECT_EQ(node->colorIndex, 2);
        EXPECT_EQ(sub->parent, node);
        EXPECT_EQ(sub->prev, sub);
        EXPECT_EQ(sub->next, sub);
        EXPECT_EQ(sub->level, 2);
        EXPECT_EQ(sub->state, StateLeaf);
        EXPECT_EQ(sub->kind, KindPlain);
        EXPECT_EQ(sub->colorIndex, 0);
        EXPECT_EQ(sub->strings.count, 1);
        EXPECT_EQ(sub->strings.first->text, "");
        EXPECT_EQ(CheckTree(root), "");
    }
}

struct SubEditCase {
    int subs;     // sub-nodes "a", "b", "c", ... before the edit
    int current;  // 1-based
    const char* operation;
    std::string expected;  // as DescribeSubs shows it; new nodes have an empty line
};

TEST(Node, EditsHappenAtTheCurrentSubNodeAndLeaveItWhereCallersExpect)
{
    const SubEditCase cases[] = {
        {3, 1, "AddBeforeSubNode", "[]|a|b|c"},
        {3, 2, "AddBeforeSubNode", "a|[]|b|c"},
        {3, 3, "AddAfterSubNode", "a|b|c|[]"},
        {3, 2, "AddAfterSubNode", "a|b|[]|c"},
        {3, 1, "DeleteSubNode", "[b]|c"},
        {3, 2, "DeleteSubNode", "a|[c]"},
        {3, 3, "DeleteSubNode", "a|[b]"},
        {1, 1, "DeleteSubNode", ""},
        {3, 2, "ClearSubNodes", ""},
    };
    for (const SubEditCase& c : cases) {
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        std::string text = "While open \"while (x)\"\n";
        for (int i = 0; i < c.subs; ++i)
            text += "  Plain leaf \"" + std::string(1, static_cast<char>('a' + i)) + "\"\n";
        BuildTree(root, text);
        Node* node = root.firstSub;
        // The edits work at curSub, so the place under test has to be set before the call.
        node->curSub = SubAt(*node, c.current);
        const std::string operation = c.operation;
        // The last branch takes any name not matched before it as ClearSubNodes, so a further
        // operation in the table needs a branch of its own.
        if (operation == "AddBeforeSubNode")
            node->AddBeforeSubNode();
        else if (operation == "AddAfterSubNode")
            node->AddAfterSubNode();
        else if (operation == "DeleteSubNode")
            node->DeleteSubNode();
        else
            node->ClearSubNodes();
        EXPECT_EQ(DescribeSubs(*node), c.expected) << operation << " at " << c.current;
        EXPECT_EQ(CheckTree(root), "") << operation << " at " << c.current;
        // An empty description stands for no sub-nodes left. The node must then be a leaf again,
        // with curSub back on itself.
        if (c.expected.empty()) {
            EXPECT_EQ(node->state, StateLeaf);
            EXPECT_EQ(node->colorIndex, 0);
            EXPECT_EQ(node->curSub, node);
        } else {
            EXPECT_EQ(node->state, StateExpanded) << "the state stays while sub-nodes remain";
        }
    }
}

TEST(Node, ColorIndexFollowsLevelStateAndKind)
{
    struct Case {
        int level;
        NodeState state;
        NodeKind kind;
        int expected;
    };
    // The values from level 2 on fit a base for each kind plus (level - 2) % 4, with bases 17 for
    // Plain, 5 for For, 9 for If, 13 for Else, 25 for Do and While, and 45 for Switch. If at level
    // 3 gives 9 + 1 = 10, and Plain at level 9 gives 17 + 3 = 20.
    const Case cases[] = {
        // Leaves, and whatever is not below the root, are never coloured.
        {0, StateExpanded, KindIf, 0},
        {-1, StateCollapsed, KindPlain, 0},
        {1, StateLeaf, KindFor, 0},
        {5, StateLeaf, KindSwitch, 0},
        // Top-level blocks with sub-nodes share one colour.
        {1, StateCollapsed, KindPlain, 2},
        {1, StateExpanded, KindSwitch, 2},
        {1, StateCollapsed, KindDo, 2},
        // Deeper: four shades of the kind's colour.
        {2, StateCollapsed, KindPlain, 17},
        {2, StateExpanded, KindFor, 5},
        {6, StateCollapsed, KindPlain, 17},
        {6, StateCollapsed, KindFor, 5},
        {3, StateCollapsed, KindIf, 10},
        {4, StateExpanded, KindElse, 15},
        {2, StateCollapsed, KindDo, 25},
        {3, StateCollapsed, KindWhile, 26},
        {5, StateCollapsed, KindSwitch, 48},
        {9, StateCollapsed, KindPlain, 20},
        {2, StateCollapsed, static_cast<NodeKind>(150), 17},  // no kind of ours
    };
    for (const Case& c : cases) {
        const auto ownedNode = std::make_unique<Node>();
        Node& node = *ownedNode;
        // The fields are set directly, without a tree around them, because ColorIndex() works the
        // value out from these three; the stored colorIndex is not read here.
        node.level = c.level;
        node.state = c.state;
        node.kind = c.kind;
        EXPECT_EQ(node.ColorIndex(), c.expected)
            << "level " << c.level << " state " << ValueOf(c.state) << " kind " << ValueOf(c.kind);
        node.state = StateLeaf;  // it has no sub-nodes to be destroyed with
    }
}

// A block of level 1 with two levels of sub-nodes, and a leaf of level 3 to copy it into.
const char* const copyTree = "For closed semi \"for (;;)\" \"  // loop\"\n"
                             "  If open \"if (a)\"\n"
                             "    Plain leaf \"x;\"\n"
                             "    While closed bare \"while (y)\"\n"
                             "      Plain leaf \"z;\"\n"
                             "  Plain leaf \"w;\"\n"
                             "Plain closed \"host\"\n"
                             "  Plain closed \"inner\"\n"
                             "    Plain leaf \"before\"\n"
                             "    Plain leaf \"target\"\n"
                             "    Plain leaf \"after\"\n";

TEST(Node, CopyIntoADeeperNodeTakesLevelsAndColoursOfItsNewPlace)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, copyTree);
    Node* source = root.firstSub;
    Node* inner = root.lastSub->firstSub;
    Node* target = SubAt(*inner, 2);
    // The source block comes first in the dump, and "Plain closed" first occurs at the host after
    // it, so this is the source's own text. It must reappear unchanged in front of the result.
    const std::string sourceBefore = DumpTree(root).substr(0, DumpTree(root).find("Plain closed"));

    *target = *source;

    EXPECT_EQ(CheckTree(root), "");
    // The source was at level 1 and the target is at level 3, so each copied line is indented by
    // four more spaces.
    EXPECT_EQ(DumpTree(root),
              sourceBefore + "Plain closed \"host\"\n"
                             "  Plain closed \"inner\"\n"
                             "    Plain leaf \"before\"\n"
                             "    For closed semi \"for (;;)\" \"  // loop\"\n"
                             "      If open \"if (a)\"\n"
                             "        Plain leaf \"x;\"\n"
                             "        While closed bare \"while (y)\"\n"
                             "          Plain leaf \"z;\"\n"
                             "      Plain leaf \"w;\"\n"
                             "    Plain leaf \"after\"\n");
    // The target keeps its place.
    EXPECT_EQ(target->level, 3);
    EXPECT_EQ(target->parent, inner);
    EXPECT_EQ(target->prev, SubAt(*inner, 1));
    EXPECT_EQ(target->next, SubAt(*inner, 3));
    // Colours are worked out anew for the new levels: For at level 3 is 5 + 1 = 6, If at level 4
    // is 9 + 2 = 11, and While at level 5 is 25 + 3 = 28.
    EXPECT_EQ(target->colorIndex, 6);
    Node* copiedIf = target->firstSub;
    EXPECT_EQ(copiedIf->level, 4);
    EXPECT_EQ(copiedIf->colorIndex, 11);
    Node* copiedWhile = copiedIf->lastSub;
    EXPECT_EQ(copiedWhile->level, 5);
    EXPECT_EQ(copiedWhile->colorIndex, 28);
    EXPECT_EQ(copiedWhile->firstSub->level, 6);
    // New objects, and the source as it was.
    EXPECT_NE(copiedIf, source->firstSub);
    EXPECT_NE(target->strings.first, source->strings.first);
    EXPECT_EQ(source->level, 1);
    EXPECT_EQ(source->firstSub->level, 2);
    EXPECT_EQ(source->firstSub->colorIndex, 9);
    EXPECT_EQ(CurSubIndex(*target), 2) << "the last copied sub-node is current";
    EXPECT_EQ(CurSubIndex(*copiedIf), 2);
}

TEST(Node, CopyReplacesTheTargetsOwnLinesAndSubNodes)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain leaf \"x = 1;\"\n"
                    "Switch open \"switch (k)\" \"  // two\"\n"
                    "  Plain leaf \"case 1:\"\n"
                    "  Plain leaf \"case 2:\"\n");
    Node* leaf = root.firstSub;
    Node* block = root.lastSub;
    // Assigning a leaf destroys both sub-nodes of the block, so this pointer serves only for
    // comparing addresses afterwards.
    Node* oldSub = block->lastSub;
    testing::RecordingObserver observer;

    *block = *leaf;

    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root), "Plain leaf \"x = 1;\"\nPlain leaf \"x = 1;\"\n");
    EXPECT_EQ(block->curSub, block);
    EXPECT_EQ(block->colorIndex, 0);
    ASSERT_EQ(observer.nodesDeleting.size(), 2u);
    EXPECT_EQ(observer.nodesDeleting[0], oldSub) << "the current, last sub-node goes first";
}

TEST(Node, DestroyingATreeRaisesNothing)
{
    // The trees live inside the lambda, so their destructors run while FatalMessageOf is still
    // listening; an empty message means that nothing was raised. The steps cover a copied tree, a
    // deleted block and a tree destroyed after that deletion.
    EXPECT_EQ(FatalMessageOf([] {
                  const auto ownedRoot = std::make_unique<Node>();
                  Node& root = *ownedRoot;
                  BuildTree(root, copyTree);
                  const auto ownedCopy = std::make_unique<Node>();
                  Node& copy = *ownedCopy;
                  copy = *root.firstSub;
                  Node* host = root.lastSub;
                  host->curSub = host->firstSub;
                  host->DeleteSubNode();
              }),
              "");
}

TEST(Node, ObserverHearsOfADeletedBlockWhileItIsStillLinked)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, copyTree);
    Node* host = root.lastSub;
    Node* inner = host->firstSub;
    // Declared after the tree and so destroyed before it, which uninstalls the watcher in time:
    // its expectations fit the deletion of `inner`, not the destruction of the whole tree.
    struct Watcher : testing::RecordingObserver {
        // Stays -1 if NodeDeleting is not called, which no real count can equal.
        int linkedCount = -1;
        void NodeDeleting(Node& node) override
        {
            RecordingObserver::NodeDeleting(node);
            // The host has one sub-node, so a count of 1 shows that the call comes before the
            // block is unlinked; afterwards it would be 0.
            linkedCount = node.parent->count;
            EXPECT_EQ(node.parent->curSub, &node);
            EXPECT_EQ(node.count, 3);
        }
    } watcher;
    host->curSub = inner;
    host->DeleteSubNode();
    // One report stands for the whole block: its three sub-nodes go with it without entries of
    // their own.
    EXPECT_EQ(watcher.nodesDeleting, std::vector<Node*>{inner});
    EXPECT_EQ(watcher.linkedCount, 1);
}

// Moving blocks by relinking must give the tree that copying and deleting gives, while the
// moved objects survive.

// The text after a closing brace leaves the body: the siblings after `n` move out of its
// parent to right after that parent, one copy and one deletion at a time.
void MoveFollowingByCopying(Node& n)
{
    Node* parent = n.parent;
    Node* grandParent = parent->parent;
    // New nodes go in after the current sub-node and become current themselves. Starting at the
    // parent puts the first sibling right behind it and the next one behind that, so their order
    // is kept.
    grandParent->curSub = parent;
    while (n.next != &n) {
        Node* following = n.next;
        grandParent->AddAfterSubNode();
        *grandParent->curSub = *following;
        // DeleteSubNode removes the current sub-node, so the copied one has to be made current
        // first. After the last deletion the current place falls back to `n`.
        parent->curSub = following;
        parent->DeleteSubNode();
    }
}

void MoveFollowingByRelinking(Node& n)
{
    Node* parent = n.parent;
    Node* grandParent = parent->parent;
    grandParent->curSub = parent;
    while (n.next != &n) {
        // MoveSubNodeAfter takes the current sub-node of its argument and puts it after the
        // current sub-node of the node it is called on, where it becomes current.
        parent->curSub = n.next;
        grandParent->MoveSubNodeAfter(*parent);
        // Checks the tree after each single move, so that a broken link shows at the step that
        // caused it and not just at the end.
        EXPECT_EQ(CheckTree(*grandParent->parent), "");
    }
}

const char* const closingTree = "Plain closed \"int main()\"\n"
                                "  If open \"if (x)\"\n"
                                "    Plain leaf \"a;\"\n"
                                "    For closed semi \"for (;;)\"\n"
                                "      Plain leaf \"b;\"\n"
                                "      Do open \"do\"\n"
                                "        Plain leaf \"c;\"\n"
                                "    Plain leaf \"d;\"\n"
                                "  Plain leaf \"e;\"\n"
                                "Plain leaf \"f;\"\n";

TEST(Node, MoveSubNodeAfterEndsAsCopyingThenDeleting)
{
    const auto ownedCopiedRoot = std::make_unique<Node>();
    Node& copiedRoot = *ownedCopiedRoot;
    BuildTree(copiedRoot, closingTree);
    Node* copiedIf = copiedRoot.firstSub->firstSub;
    MoveFollowingByCopying(*copiedIf->firstSub);

    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, closingTree);
    Node* main = root.firstSub;
    Node* ifNode = main->firstSub;
    Node* forNode = SubAt(*ifNode, 2);
    Node* doNode = forNode->lastSub;
    Node* last = SubAt(*ifNode, 3);
    StringOfNode* forLine = forNode->strings.first;
    testing::RecordingObserver observer;
    // Starts from "a;", so the For block and "d;" leave the If body and land between the If and
    // "e;".
    MoveFollowingByRelinking(*ifNode->firstSub);

    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root), DumpTree(copiedRoot));
    EXPECT_EQ(DumpTree(root), "Plain closed \"int main()\"\n"
                              "  If open \"if (x)\"\n"
                              "    Plain leaf \"a;\"\n"
                              "  For closed semi \"for (;;)\"\n"
                              "    Plain leaf \"b;\"\n"
                              "    Do open \"do\"\n"
                              "      Plain leaf \"c;\"\n"
                              "  Plain leaf \"d;\"\n"
                              "  Plain leaf \"e;\"\n"
                              "Plain leaf \"f;\"\n");
    EXPECT_EQ(CurSubIndex(*main), CurSubIndex(*copiedRoot.firstSub));
    EXPECT_EQ(CurSubIndex(*ifNode), CurSubIndex(*copiedIf));
    // The node moved last, "d;", is the third sub-node of main and current there. The If body
    // keeps "a;" alone, so its current place is 1.
    EXPECT_EQ(CurSubIndex(*main), 3);
    EXPECT_EQ(CurSubIndex(*ifNode), 1);
    // The same objects, at their new levels and with the colours of those levels.
    EXPECT_EQ(SubAt(*main, 2), forNode);
    EXPECT_EQ(SubAt(*main, 3), last);
    EXPECT_EQ(forNode->strings.first, forLine);
    EXPECT_EQ(forNode->level, 2);
    // For rises from level 3 to 2 and gets 5 + 0. The Do inside it rises from 4 to 3 and gets 25 +
    // 1 = 26, so the update reaches below the moved node.
    EXPECT_EQ(forNode->colorIndex, 5);
    EXPECT_EQ(doNode->level, 3);
    EXPECT_EQ(doNode->colorIndex, 26);
    EXPECT_EQ(doNode->firstSub->level, 4);
    EXPECT_TRUE(observer.nodesDeleting.empty());
    EXPECT_TRUE(observer.linesDeleting.empty());
}

TEST(Node, MoveSubNodeAfterIntoALeafEndsAsCopyingThenDeleting)
{
    const char* tree = "Plain leaf \"x;\"\n"
                       "Plain closed \"y\"\n"
                       "  Else open \"else\"\n"
                       "    Plain leaf \"z;\"\n";
    const auto ownedCopiedRoot = std::make_unique<Node>();
    Node& copiedRoot = *ownedCopiedRoot;
    BuildTree(copiedRoot, tree);
    {
        Node* destination = copiedRoot.firstSub;
        Node* source = copiedRoot.lastSub;
        // The destination is still a leaf here, so this first makes it a block; the assignment
        // then fills the new sub-node in place.
        destination->AddAfterSubNode();
        *destination->curSub = *source->curSub;
        source->DeleteSubNode();
    }

    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, tree);
    Node* destination = root.firstSub;
    Node* source = root.lastSub;
    // Has to be taken before the move, which leaves the source a leaf whose curSub is the source
    // itself.
    Node* moved = source->curSub;
    destination->MoveSubNodeAfter(*source);

    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root), DumpTree(copiedRoot));
    EXPECT_EQ(destination->curSub, moved);
    EXPECT_EQ(destination->state, StateCollapsed);
    EXPECT_EQ(destination->colorIndex, 2);
    EXPECT_EQ(source->state, StateLeaf);
    EXPECT_EQ(source->colorIndex, 0);
    EXPECT_EQ(source->curSub, source);
    EXPECT_EQ(moved->level, 2);
    EXPECT_EQ(moved->colorIndex, 13);
}

// A block that swallows the next one takes its sub-nodes: each is copied after the last one,
// then the source's are deleted.
void MoveAllByCopying(Node& source, Node& destination)
{
    // Nothing is deleted during the walk, so sub->next stays valid; ClearSubNodes empties the
    // source at the end. The source needs at least one sub-node, because a leaf's firstSub is the
    // leaf itself.
    for (Node* sub = source.firstSub;; sub = sub->next) {
        destination.AddAfterSubNode();
        *destination.curSub = *sub;
        if (sub->next == sub)
            break;
    }
    source.ClearSubNodes();
}

TEST(Node, MoveSubNodesToEndsAsCopyingThenDeleting)
{
    const char* tree = "Plain leaf \"x = f(\"\n"
                       "Plain closed \"host\"\n"
                       "  Plain closed \"inner\"\n"
                       "    Do open \"a\"\n"
                       "      Plain leaf \"b;\"\n"
                       "      Switch closed \"switch (k)\"\n"
                       "        Plain leaf \"c;\"\n"
                       "    Plain leaf \"d;\"\n"
                       "    If closed \"if (e)\"\n"
                       "      Plain leaf \"g;\"\n";
    const auto ownedCopiedRoot = std::make_unique<Node>();
    Node& copiedRoot = *ownedCopiedRoot;
    BuildTree(copiedRoot, tree);
    Node* copiedInner = copiedRoot.lastSub->firstSub;
    copiedInner->curSub = copiedInner->firstSub;
    MoveAllByCopying(*copiedInner, *copiedRoot.firstSub);

    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, tree);
    Node* destination = root.firstSub;
    Node* inner = root.lastSub->firstSub;
    // The same place is set as in the copying run, so that both moves start from equal trees.
    inner->curSub = inner->firstSub;
    const std::vector<Node*> moved = {SubAt(*inner, 1), SubAt(*inner, 2), SubAt(*inner, 3)};
    Node* switchNode = moved[0]->lastSub;
    testing::RecordingObserver observer;
    inner->MoveSubNodesTo(*destination);

    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(DumpTree(root), DumpTree(copiedRoot));
    EXPECT_EQ(CurSubIndex(*destination), CurSubIndex(*copiedRoot.firstSub));
    EXPECT_EQ(CurSubIndex(*destination), 3);
    EXPECT_EQ(destination->state, StateCollapsed);
    EXPECT_EQ(destination->colorIndex, 2);
    EXPECT_EQ(inner->state, StateLeaf);
    EXPECT_EQ(inner->curSub, inner);
    EXPECT_EQ(inner->colorIndex, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SubAt(*destination, i + 1), moved[static_cast<size_t>(i)]);
        EXPECT_EQ(moved[static_cast<size_t>(i)]->level, 2);
    }
    // The sub-nodes rise from level 3 to 2: Do gets 25 and If gets 9. The Switch one level further
    // down is now at level 3 and gets 45 + 1 = 46.
    EXPECT_EQ(moved[0]->colorIndex, 25);
    EXPECT_EQ(switchNode->level, 3);
    EXPECT_EQ(switchNode->colorIndex, 46);
    EXPECT_EQ(moved[2]->colorIndex, 9);
    EXPECT_TRUE(observer.nodesDeleting.empty());
    EXPECT_TRUE(observer.linesDeleting.empty());
}

TEST(Node, MoveSubNodesToADeeperNode)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain closed \"a\"\n"
                    "  For closed \"for (;;)\"\n"
                    "    Plain leaf \"b;\"\n"
                    "Plain closed \"c\"\n"
                    "  Plain closed \"d\"\n"
                    "    Plain leaf \"e\"\n");
    Node* source = root.firstSub;
    // This is the leaf "e" at level 3. The For block therefore sinks from level 2 to 4 and gets 5
    // + 2 = 7, while "e" turns into a Plain block with 17 + 1 = 18.
    Node* destination = root.lastSub->firstSub->firstSub;
    source->MoveSubNodesTo(*destination);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(destination->firstSub->level, 4);
    EXPECT_EQ(destination->firstSub->colorIndex, 7);
    EXPECT_EQ(destination->firstSub->firstSub->level, 5);
    EXPECT_EQ(destination->colorIndex, 18);

    // Nothing to move leaves both as they are.
    Node* leaf = root.firstSub;
    const auto ownedOther = std::make_unique<Node>();
    Node& other = *ownedOther;
    // The first node gave its sub-nodes away above and is now a leaf, so this call returns without
    // raising an error or changing either node.
    leaf->MoveSubNodesTo(other);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(other.state, StateLeaf);
}

TEST(Node, MovesRefuseWhatWouldBreakTheTree)
{
    const char* tree = "Plain closed \"a\"\n"
                       "  Plain closed \"b\"\n"
                       "    Plain leaf \"c\"\n"
                       "Plain closed \"d\"\n"
                       "  Plain leaf \"e\"\n";
    struct Case {
        const char* what;
        std::string message;
        void (*action)(Node& root);
    };
    const Case cases[] = {
        {"a block into its own body", "Fatal error \u211614 in function MoveSubNodeAfter",
         [](Node& root) {
             // The current sub-node of the root is "a", and the call is made on "b" inside it.
             // Carrying it out would put "a" below itself and cut both off from the root.
             root.curSub = root.firstSub;
             root.firstSub->firstSub->MoveSubNodeAfter(root);
         }},
        {"a block next to itself", "Fatal error \u211613 in function MoveSubNodeAfter",
         [](Node& root) { root.MoveSubNodeAfter(root); }},
        {"from a leaf", "Fatal error \u21161 in function MoveSubNodeAfter",
         [](Node& root) { root.lastSub->MoveSubNodeAfter(*root.firstSub->firstSub->firstSub); }},
        {"a body into a block that has one", "Fatal error \u21161 in function MoveSubNodesTo",
         [](Node& root) { root.firstSub->MoveSubNodesTo(*root.lastSub); }},
        {"a body into itself", "Fatal error \u21162 in function MoveSubNodesTo",
         [](Node& root) { root.firstSub->MoveSubNodesTo(*root.firstSub->firstSub->firstSub); }},
    };
    for (const Case& c : cases) {
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        BuildTree(root, tree);
        const std::string before = DumpTree(root);
        EXPECT_EQ(FatalMessageOf([&] { c.action(root); }), c.message) << c.what;
        // The refusal must come before any link is changed, so the dump has to match the one taken
        // before the call.
        EXPECT_EQ(DumpTree(root), before) << c.what;
        EXPECT_EQ(CheckTree(root), "") << c.what;
    }
}

}  // namespace
}  // namespace quillet
