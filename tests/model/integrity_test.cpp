// Every integrity check, proved by breaking the link it guards and reading the message. Each
// scenario repairs what it broke before its objects are destroyed.

#include "model/line_list.h"
#include "model/node.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/integrity_trap.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

namespace quillet {
namespace {

using testing::FatalMessageOf;
using testing::SetLines;
using testing::SubAt;

// Three lines "a", "b", "c", with the middle one current.
struct ThreeLines {
    // The list holds the three lines; a, b and c are plain pointers into it, which let a scenario
    // reach a line whose links have been bent.
    StringsOfNode list;
    StringOfNode* a;
    StringOfNode* b;
    StringOfNode* c;

    ThreeLines()
    {
        // The current line is given counting from 1, so 2 makes "b" current. A scenario that
        // leaves `current` alone therefore acts on a line with a neighbour on both sides.
        SetLines(list, {"a", "b", "c"}, 2);
        a = list.first;
        b = a->next;
        c = b->next;
    }
};

// A block "p" with the three sub-nodes "a", "b" and "c", and a free leaf "other".
struct ThreeSubs {
    // Members are initialised in the order they are declared, so each owner must stand before the
    // reference that dereferences it.
    std::unique_ptr<Node> ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    std::unique_ptr<Node> ownedOther = std::make_unique<Node>();
    // A real node outside the tree under `root`. A parent link bent to it is a valid address but
    // the wrong parent, so what fails is the comparison and not a memory access.
    Node& other = *ownedOther;
    Node* p;
    Node* a;
    Node* b;
    Node* c;

    ThreeSubs()
    {
        // The indentation gives the nesting: "p" becomes the first sub-node of `root`, and the
        // three leaves become sub-nodes of "p". SubAt counts from 1.
        testing::BuildTree(root, "Plain closed \"p\"\n"
                                 "  Plain leaf \"a\"\n"
                                 "  Plain leaf \"b\"\n"
                                 "  Plain leaf \"c\"\n");
        p = root.firstSub;
        a = SubAt(*p, 1);
        b = SubAt(*p, 2);
        c = SubAt(*p, 3);
        // With "b" current, insertions and deletions meet a neighbour on both sides. Scenarios
        // about the first or last sub-node move `curSub` to `a` or `c` before they break anything.
        p->curSub = b;
    }
};

// Breaks `link`, runs `action`, puts the link back and returns the message.
template <typename T>
std::string WithBroken(T& link, std::type_identity_t<T> broken,
                       const std::function<void()>& action)
{
    // T is deduced from `link` alone, because std::type_identity_t keeps `broken` out of
    // deduction. A literal such as -1 or 5 is thus converted to the type of the field it replaces.
    T saved = link;
    link = broken;
    // The result is empty when `action` raises nothing. `link` is a reference into a node or line
    // that must still exist after the action, since the next statement writes through it.
    std::string message = FatalMessageOf(action);
    link = saved;
    return message;
}

// The same for the count of a line list, which is a bit-field.
std::string WithCount(StringsOfNode& list, int broken, const std::function<void()>& action)
{
    // A non-const reference cannot bind to a bit-field, so WithBroken cannot take `list.count`;
    // the list itself is passed and the field is named here.
    const int saved = list.count;
    list.count = broken;
    std::string message = FatalMessageOf(action);
    list.count = saved;
    return message;
}

// One row of the table. The scenario builds its own objects, breaks one thing, and returns the
// text that the test compares with `message`. The name also becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct IntegrityCase {
    const char* name;
    std::string message;
    std::function<std::string()> scenario;  // returns the message it saw
};

// Builds the expected text for the line list and for the node functions alike: ("DeleteString", 5)
// gives "Fatal error №5 in function DeleteString". The operators and the destructor word theirs
// differently, so their rows spell the message out.
std::string LineOp(const char* name, int check)
{
    return "Fatal error \u2116" + std::to_string(check) + " in function " + name;
}

// The number in a message tells which check of a function fired. Rows that share a number break
// different conditions of the same check. The lambdas run inside the test body, so no list or tree
// is built while the table is initialised.
const IntegrityCase integrityCases[] = {
    // Copying a line list checks the source first.
    {"CopyFromListWithoutLines", "Fatal error \u21161 in operator =",
     [] {
         ThreeLines source;
         StringsOfNode target;
         // The three lines stay linked; just the count denies them, and that is enough for the
         // first check.
         return WithCount(source.list, 0, [&] { target = source.list; });
     }},
    {"CopyFromListWhoseFirstHasAPrev", "Fatal error \u21162 in operator =",
     [] {
         ThreeLines source;
         StringsOfNode target;
         return WithBroken(source.a->prev, source.c, [&] { target = source.list; });
     }},
    {"CopyFromListWhoseLastHasANext", "Fatal error \u21163 in operator =",
     [] {
         ThreeLines source;
         StringsOfNode target;
         return WithBroken(source.c->next, source.a, [&] { target = source.list; });
     }},
    {"CopyFromListWithABrokenBackLink", "Fatal error \u21164 in operator =",
     [] {
         ThreeLines source;
         StringsOfNode target;
         // Going forward the chain still reads a, b, c and the count is right. The fault shows
         // only when the back link of "c" is compared with the line before it, "b".
         return WithBroken(source.c->prev, source.a, [&] { target = source.list; });
     }},
    {"CopyFromListShorterThanItsCount", "Fatal error \u21164 in operator =",
     [] {
         ThreeLines source;
         StringsOfNode target;
         // Both ends and all the links are right, but the count promises a fourth line. This is
         // reported under the same number as a broken back link.
         return WithCount(source.list, 4, [&] { target = source.list; });
     }},

    {"AddBeforeCurrentThatLooksFirstButIsNot", LineOp("AddBeforeString", 1),
     [] {
         ThreeLines lines;
         // A line whose `prev` is itself looks like the first one, yet `list.first` is still "a".
         // The contradiction between the two is what check 1 reports.
         return WithBroken(lines.b->prev, lines.b, [&] { lines.list.AddBeforeString(); });
     }},
    {"AddBeforeCurrentWhosePrevPointsElsewhere", LineOp("AddBeforeString", 2),
     [] {
         ThreeLines lines;
         // "b" still names "a" as its predecessor, but "a" now skips to "c". A new line linked in
         // here would join a chain whose two directions disagree.
         return WithBroken(lines.a->next, lines.c, [&] { lines.list.AddBeforeString(); });
     }},
    {"AddAfterCurrentThatLooksLastButIsNot", LineOp("AddAfterString", 1),
     [] {
         ThreeLines lines;
         return WithBroken(lines.b->next, lines.b, [&] { lines.list.AddAfterString(); });
     }},
    {"AddAfterCurrentWhoseNextPointsElsewhere", LineOp("AddAfterString", 2),
     [] {
         ThreeLines lines;
         return WithBroken(lines.c->prev, lines.a, [&] { lines.list.AddAfterString(); });
     }},

    {"DeleteFromListWithoutLines", LineOp("DeleteString", 1),
     [] {
         ThreeLines lines;
         return WithCount(lines.list, 0, [&] { lines.list.DeleteString(); });
     }},
    {"DeleteOnlyLineThatHasNeighbours", LineOp("DeleteString", 2),
     [] {
         ThreeLines lines;
         // "a" really is the first line, so with the count set to 1 the contradiction left is that
         // "b" and "c" still follow it.
         lines.list.current = lines.a;
         return WithCount(lines.list, 1, [&] { lines.list.DeleteString(); });
     }},
    {"DeleteLineThatLooksFirstButIsNot", LineOp("DeleteString", 3),
     [] {
         ThreeLines lines;
         return WithBroken(lines.b->prev, lines.b, [&] { lines.list.DeleteString(); });
     }},
    {"DeleteLineThatLooksLastButIsNot", LineOp("DeleteString", 4),
     [] {
         ThreeLines lines;
         return WithBroken(lines.b->next, lines.b, [&] { lines.list.DeleteString(); });
     }},
    {"DeleteMiddleLineWhosePrevPointsElsewhere", LineOp("DeleteString", 5),
     [] {
         ThreeLines lines;
         // A middle line needs both neighbours to point back at it. This row bends the left one
         // and the next row the right one; both report 5.
         return WithBroken(lines.a->next, lines.c, [&] { lines.list.DeleteString(); });
     }},
    {"DeleteMiddleLineWhoseNextPointsElsewhere", LineOp("DeleteString", 5),
     [] {
         ThreeLines lines;
         return WithBroken(lines.c->prev, lines.a, [&] { lines.list.DeleteString(); });
     }},

    // Insertions of sub-nodes.
    {"AddBeforeInNodeWithNegativeCount", LineOp("AddBeforeSubNode", 1),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         return WithBroken(leaf.count, -1, [&] { leaf.AddBeforeSubNode(); });
     }},
    {"AddBeforeInLeafThatIsNotInStateLeaf", LineOp("AddBeforeSubNode", 2),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         // A new node has no sub-nodes and must be in StateLeaf; any claim to the contrary stops
         // the insertion of its first sub-node.
         return WithBroken(leaf.state, StateCollapsed, [&] { leaf.AddBeforeSubNode(); });
     }},
    {"AddBeforeInLeafWithACurrentSubNode", LineOp("AddBeforeSubNode", 2),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         // The stray belongs to this scenario and not to the leaf. It is declared later and so
         // destroyed first, which means the leaf's link must be put back by then: a leaf destroyed
         // with a stray `curSub` raises an error of its own.
         const auto ownedStray = std::make_unique<Node>();
         Node& stray = *ownedStray;
         return WithBroken(leaf.curSub, &stray, [&] { leaf.AddBeforeSubNode(); });
     }},
    {"AddBeforeCurrentOfAnotherParent", LineOp("AddBeforeSubNode", 3),
     [] {
         ThreeSubs tree;
         // Check 3 looks at the current sub-node and its parent together: the parent link, the
         // level and the parent's state. The next two rows bend the other two.
         return WithBroken(tree.b->parent, &tree.other, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeCurrentOfAWrongLevel", LineOp("AddBeforeSubNode", 3),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.b->level, 5, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeInNodeWithSubsInStateLeaf", LineOp("AddBeforeSubNode", 3),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.p->state, StateLeaf, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeFirstSubNodeWithAPrev", LineOp("AddBeforeSubNode", 4),
     [] {
         ThreeSubs tree;
         // The check for a stray `prev` concerns the first sub-node, so "a" has to be current for
         // the scenario to reach it.
         tree.p->curSub = tree.a;
         return WithBroken(tree.a->prev, tree.c, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeCurrentWhosePrevLinksElsewhere", LineOp("AddBeforeSubNode", 5),
     [] {
         ThreeSubs tree;
         // Check 5 examines the neighbour before the insertion point: its `next`, its parent and
         // its level, one row for each.
         return WithBroken(tree.a->next, tree.c, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeCurrentWhosePrevHasAnotherParent", LineOp("AddBeforeSubNode", 5),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.a->parent, &tree.other, [&] { tree.p->AddBeforeSubNode(); });
     }},
    {"AddBeforeCurrentWhosePrevHasAWrongLevel", LineOp("AddBeforeSubNode", 5),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.a->level, 1, [&] { tree.p->AddBeforeSubNode(); });
     }},

    {"AddAfterInNodeWithNegativeCount", LineOp("AddAfterSubNode", 1),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         return WithBroken(leaf.count, -1, [&] { leaf.AddAfterSubNode(); });
     }},
    {"AddAfterInLeafWithAFirstSubNode", LineOp("AddAfterSubNode", 2),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         const auto ownedStray = std::make_unique<Node>();
         Node& stray = *ownedStray;
         // AddBeforeSubNode is tried with a stray `curSub`; here the stray goes into `firstSub`,
         // and in the next row into `lastSub`, so the three links of a leaf are covered between
         // the two functions.
         return WithBroken(leaf.firstSub, &stray, [&] { leaf.AddAfterSubNode(); });
     }},
    {"AddAfterInLeafWithALastSubNode", LineOp("AddAfterSubNode", 2),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         const auto ownedStray = std::make_unique<Node>();
         Node& stray = *ownedStray;
         return WithBroken(leaf.lastSub, &stray, [&] { leaf.AddAfterSubNode(); });
     }},
    {"AddAfterCurrentOfAnotherParent", LineOp("AddAfterSubNode", 3),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.b->parent, &tree.other, [&] { tree.p->AddAfterSubNode(); });
     }},
    {"AddAfterLastSubNodeWithANext", LineOp("AddAfterSubNode", 4),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.c;
         return WithBroken(tree.c->next, tree.a, [&] { tree.p->AddAfterSubNode(); });
     }},
    {"AddAfterCurrentWhoseNextLinksElsewhere", LineOp("AddAfterSubNode", 5),
     [] {
         ThreeSubs tree;
         // The mirror image of AddBeforeSubNode: the neighbour examined is now the one after the
         // current sub-node, and its back link must lead to "b".
         return WithBroken(tree.c->prev, tree.a, [&] { tree.p->AddAfterSubNode(); });
     }},
    {"AddAfterCurrentWhoseNextHasAnotherParent", LineOp("AddAfterSubNode", 5),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.c->parent, &tree.other, [&] { tree.p->AddAfterSubNode(); });
     }},
    {"AddAfterCurrentWhoseNextHasAWrongLevel", LineOp("AddAfterSubNode", 5),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.c->level, 3, [&] { tree.p->AddAfterSubNode(); });
     }},

    // Deletion of sub-nodes.
    {"DeleteSubNodeOfALeaf", LineOp("DeleteSubNode", 1),
     [] {
         const auto ownedLeaf = std::make_unique<Node>();
         Node& leaf = *ownedLeaf;
         // Nothing needs breaking here. Asking a sound leaf to delete a sub-node is itself the
         // error.
         return FatalMessageOf([&] { leaf.DeleteSubNode(); });
     }},
    {"DeleteCurrentOfAnotherParent", LineOp("DeleteSubNode", 2),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.b->parent, &tree.other, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteCurrentOfAWrongLevel", LineOp("DeleteSubNode", 2),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.b->level, 7, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteInNodeWithSubsInStateLeaf", LineOp("DeleteSubNode", 2),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.p->state, StateLeaf, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteOnlySubNodeThatHasSiblings", LineOp("DeleteSubNode", 3),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.a;
         // The count says that "a" is alone, while its link to "b" says otherwise.
         return WithBroken(tree.p->count, 1, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteOnlySubNodeThatIsNotLast", LineOp("DeleteSubNode", 3),
     [] {
         const auto ownedRoot = std::make_unique<Node>();
         Node& root = *ownedRoot;
         // This check needs a count that is truly 1, which ThreeSubs cannot offer, so a smaller
         // tree is built. `lastSub` is then bent to "p" itself, a live node that is not the only
         // sub-node.
         testing::BuildTree(root, "Plain closed \"p\"\n  Plain leaf \"a\"\n");
         Node* p = root.firstSub;
         return WithBroken(p->lastSub, p, [&] { p->DeleteSubNode(); });
     }},
    {"DeleteLastSubNodeThatIsNotLastSub", LineOp("DeleteSubNode", 4),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.c;
         // "c" has no sub-node after it, but its parent names "b" as the last one.
         return WithBroken(tree.p->lastSub, tree.b, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteLastSubNodeWhosePrevLinksElsewhere", LineOp("DeleteSubNode", 4),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.c;
         return WithBroken(tree.b->next, tree.a, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteLastSubNodeWhosePrevHasAWrongLevel", LineOp("DeleteSubNode", 4),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.c;
         return WithBroken(tree.b->level, 9, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteFirstSubNodeThatIsNotFirstSub", LineOp("DeleteSubNode", 5),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.a;
         return WithBroken(tree.p->firstSub, tree.b, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteFirstSubNodeWhoseNextLinksElsewhere", LineOp("DeleteSubNode", 5),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.a;
         return WithBroken(tree.b->prev, tree.c, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteFirstSubNodeWhoseNextHasAnotherParent", LineOp("DeleteSubNode", 5),
     [] {
         ThreeSubs tree;
         tree.p->curSub = tree.a;
         return WithBroken(tree.b->parent, &tree.other, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteMiddleSubNodeWhoseNextLinksElsewhere", LineOp("DeleteSubNode", 6),
     [] {
         ThreeSubs tree;
         // For a middle sub-node the two sides have separate numbers, 6 for the next one and 7 for
         // the previous one, unlike DeleteString, which reports 5 for both.
         return WithBroken(tree.c->prev, tree.a, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteMiddleSubNodeWhoseNextHasAWrongLevel", LineOp("DeleteSubNode", 6),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.c->level, 0, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteMiddleSubNodeWhosePrevLinksElsewhere", LineOp("DeleteSubNode", 7),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.a->next, tree.c, [&] { tree.p->DeleteSubNode(); });
     }},
    {"DeleteMiddleSubNodeWhosePrevHasAnotherParent", LineOp("DeleteSubNode", 7),
     [] {
         ThreeSubs tree;
         return WithBroken(tree.a->parent, &tree.other, [&] { tree.p->DeleteSubNode(); });
     }},

    // The destructor finds a node that still claims sub-nodes.
    {"DestroyLeafInStateCollapsed", "Fatal error \u21161 in destructor of Node",
     [] {
         // The error comes from the destructor, so the node is created and deleted inside the
         // action. An owner outside it would run the destructor where FatalMessageOf is not
         // listening.
         return FatalMessageOf([] {
             auto* node = new Node;
             node->state = StateCollapsed;
             delete node;
         });
     }},
    {"DeleteLeafWithAStrayCurrentSubNode", "Fatal error \u21161 in destructor of Node",
     [] {
         const auto ownedStray = std::make_unique<Node>();
         Node& stray = *ownedStray;
         return FatalMessageOf([&] {
             auto* node = new Node;
             node->curSub = &stray;
             delete node;
         });
     }},

    // A copy whose source claims sub-nodes that it does not have.
    {"CopyFromLeafInStateExpanded", "Fatal error \u21161 in function Node::operator=",
     [] {
         const auto ownedSource = std::make_unique<Node>();
         Node& source = *ownedSource;
         const auto ownedTarget = std::make_unique<Node>();
         Node& target = *ownedTarget;
         // The state is put back before `source` goes out of scope; otherwise its destructor would
         // meet a leaf that claims sub-nodes.
         return WithBroken(source.state, StateExpanded, [&] { target = source; });
     }},
    {"CopyFromTreeWithABrokenLeafDeepInside", "Fatal error \u21161 in function Node::operator=",
     [] {
         ThreeSubs tree;
         const auto ownedTarget = std::make_unique<Node>();
         Node& target = *ownedTarget;
         // The message is kept instead of returned at once, so that the unfinished copy can be
         // examined first. The broken node lies below "p", the node being copied, so the error
         // arises inside the copy of its sub-nodes.
         std::string message =
             WithBroken(tree.b->state, StateCollapsed, [&] { target = *tree.p; });
         EXPECT_EQ(CheckTree(target), "") << "a copy cut short is still a sound tree";
         return message;
     }},
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const IntegrityCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameterised tests run under the name Model/IntegrityCheck, which keeps them apart from the
// plain tests below that use IntegrityCheck as their suite name.
class IntegrityCheck : public ::testing::TestWithParam<IntegrityCase> {};

TEST_P(IntegrityCheck, BrokenLinkIsReportedWithItsMessage)
{
    // An action that raises nothing yields an empty string, so a check that has stopped firing
    // fails here just as one with the wrong number does.
    EXPECT_EQ(GetParam().scenario(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Model, IntegrityCheck, ::testing::ValuesIn(integrityCases),
                         [](const ::testing::TestParamInfo<IntegrityCase>& info) {
                             // The case name is the last part of the test's name, so a single
                             // scenario can be picked with a filter, for example
                             // *CopyFromListWithoutLines.
                             return std::string(info.param.name);
                         });

// A check that fires must leave the structure as it found it, so that nothing is lost when a
// handler lets the program go on long enough to save.
TEST(IntegrityCheck, FailedInsertionChangesNothing)
{
    ThreeSubs tree;
    const std::string before = testing::DumpTree(tree.root);
    // A non-empty message proves that the check fired; without that, finding the tree unchanged
    // would say nothing about a failed insertion. The bent link is already back in place when the
    // tree is dumped, so a difference can come only from AddBeforeSubNode.
    EXPECT_NE(WithBroken(tree.a->next, tree.c, [&] { tree.p->AddBeforeSubNode(); }), "");
    EXPECT_EQ(testing::DumpTree(tree.root), before);
    EXPECT_EQ(tree.p->count, 3);
    EXPECT_EQ(tree.p->curSub, tree.b);
    // Beyond the text, the count and the current sub-node, the links must also agree with each
    // other; an empty result means that CheckTree found nothing wrong.
    EXPECT_EQ(CheckTree(tree.root), "");

    ThreeLines lines;
    EXPECT_NE(WithBroken(lines.a->next, lines.c, [&] { lines.list.AddBeforeString(); }), "");
    // The brackets mark the current line, so this one string checks the texts, their order and the
    // position.
    EXPECT_EQ(testing::Describe(lines.list), "a|[b]|c");
    EXPECT_EQ(lines.list.count, 3);
}

TEST(IntegrityCheck, SoundStructuresRaiseNothing)
{
    // The opposite proof to the table: the same operations on unbroken structures must give no
    // message. The objects live inside the action, so their destructors are watched as well.
    EXPECT_EQ(FatalMessageOf([] {
                  ThreeSubs tree;
                  tree.p->AddBeforeSubNode();
                  tree.p->AddAfterSubNode();
                  tree.p->DeleteSubNode();
                  const auto ownedCopy = std::make_unique<Node>();
                  Node& copy = *ownedCopy;
                  // The copy is made after the insertions and the deletion, so its source is a
                  // tree that those functions have relinked and not one fresh from BuildTree.
                  copy = *tree.p;
                  ThreeLines lines;
                  lines.list.AddBeforeString();
                  lines.list.DeleteString();
                  StringsOfNode other;
                  other = lines.list;
              }),
              "");
}

}  // namespace
}  // namespace quillet
