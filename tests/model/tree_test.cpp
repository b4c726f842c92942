// Properties of whole trees: cached counts, depth, and the invariant walker itself.

#include "model/node.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/integrity_trap.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::SubAt;

// Caches the counts of every node, from the bottom up, as a view that counts rows would: a
// body's source lines include its two brace lines.
void FillCaches(Node& node)
{
    // Worked through on block b of cacheTree: rows are its 1 line plus 2 for c and 1 for d, so 4;
    // source lines are 1 + 2 braces + 2 + 1, so 6.
    int rows = node.strings.count;
    int sourceLines = node.strings.count + (node.count > 0 ? 2 : 0);
    for (int i = 1; i <= node.count; ++i) {
        Node* sub = SubAt(node, i);
        // The recursion comes first because the sums below read the sub-node's caches. It also
        // runs under a collapsed block, so hidden blocks end up with known counts too. Its depth
        // is that of the tree, which suits the small trees here but not the deep chains further
        // down.
        FillCaches(*sub);
        // Folding hides rows but not source text: collapsed f has 1 row, yet its source lines are
        // 1 + 2 + 1 = 4.
        if (node.state == StateExpanded)
            rows += sub->rowsCache;
        sourceLines += sub->sourceLinesCache;
    }
    node.rowsCache = rows;
    node.sourceLinesCache = sourceLines;
}

// A negative cache means the count is unknown. One known count is enough for true here, so a false
// result shows that both are forgotten.
bool Cached(const Node& node)
{
    return node.rowsCache >= 0 || node.sourceLinesCache >= 0;
}

// Each two spaces of indentation go one level down, and the quoted strings are the lines of a
// block. The first lines are all different, so Find can use them as names; c has a second line so
// that a case can remove or move one and leave the block its first.
const char* const cacheTree = "Plain open \"a\"\n"
                              "  If open \"b\"\n"
                              "    Plain leaf \"c\" \"c2\"\n"
                              "    Plain leaf \"d\"\n"
                              "  Plain leaf \"e\"\n"
                              "Plain closed \"f\"\n"
                              "  Plain leaf \"g\"\n";

// One change to cacheTree together with the blocks it must affect. The names in `recounted` are
// resolved before `apply` runs, so they refer to the tree as built. A block that the change
// destroys must not be listed, since its pointer would dangle.
struct CacheCase {
    const char* change;
    std::vector<std::string> recounted;  // first lines of the nodes whose counts change
    std::function<void(Node& root)> apply;
    bool forgets = false;  // the counts are forgotten rather than kept
};

// Searches with its own work list and compares just the first line of each block, so "c2" is not
// found. The root is found by the empty string. With no match the result is null, which the
// callers here do not test for, so a new case must use names that exist.
Node* Find(Node& root, const std::string& firstLine)
{
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        if (node->strings.first->text == firstLine)
            return node;
        for (int i = 1; i <= node->count; ++i)
            work.push_back(SubAt(*node, i));
    }
    return nullptr;
}

TEST(CachedCounts, StayExactUpTheWholeAncestorChain)
{
    // From c up through its ancestors to the root, whose first line is empty.
    const std::vector<std::string> chainOfC = {"c", "b", "a", ""};
    const CacheCase cases[] = {
        {"line added", chainOfC,
         [](Node& root) { Find(root, "c")->strings.AddAfterString(); }},
        {"line deleted", chainOfC,
         [](Node& root) {
             // The last line, c2, is made current first, so that the deletion leaves c the line it
             // is named by.
             Node* c = Find(root, "c");
             c->strings.current = c->strings.last;
             c->strings.DeleteString();
         }},
        {"lines cleared", chainOfC, [](Node& root) { Find(root, "c")->strings.ClearStrings(); }},
        {"lines copied", chainOfC,
         [](Node& root) { Find(root, "c")->strings = Find(root, "d")->strings; }},
        {"sub-node added", chainOfC, [](Node& root) { Find(root, "c")->AddAfterSubNode(); }},
        {"sub-node deleted", {"b", "a", ""},
         [](Node& root) {
             // c is the sub-node that goes, so the list of recounted blocks starts at its parent
             // b.
             Node* b = Find(root, "b");
             b->curSub = b->firstSub;
             b->DeleteSubNode();
         }},
        {"state changed", {"b", "a", ""},
         [](Node& root) { Find(root, "b")->SetState(StateCollapsed); }},
        {"block copied", chainOfC, [](Node& root) { *Find(root, "c") = *Find(root, "f"); },
         true},
        {"lines moved between blocks", {"c", "b", "a", "", "g", "f"},
         [](Node& root) {
             // Lines leave c and arrive in g, so both ancestor chains change: c, b, a and g, f,
             // which meet at the root.
             Node* c = Find(root, "c");
             c->strings.MoveTailTo(c->strings.last, 1, Find(root, "g")->strings);
         }},
        {"lines taken from a block", {"c", "b", "a", "", "g", "f"},
         [](Node& root) { Find(root, "g")->strings.TakeAllFrom(Find(root, "c")->strings); }},
        {"block moved", {"b", "a", "", "f"},
         [](Node& root) {
             // The current sub-node of the argument is what moves, and the block the method is
             // called on receives it. Here c goes from b into f, while its own counts stay as they
             // were.
             Node* b = Find(root, "b");
             b->curSub = b->firstSub;
             Find(root, "f")->MoveSubNodeAfter(*b);
         }},
        {"body moved", {"b", "a", "", "g", "f"},
         [](Node& root) { Find(root, "b")->MoveSubNodesTo(*Find(root, "g")); }},
    };
    for (const CacheCase& c : cases) {
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        BuildTree(root, cacheTree);
        FillCaches(root);
        // Makes sure the filled caches agree with the checker before the change, so that a problem
        // reported afterwards comes from the change itself.
        ASSERT_EQ(CheckTree(root), "");
        std::vector<Node*> recounted;
        // The pointers are taken before the change because some cases replace or remove first
        // lines: after "lines copied", for example, c starts with "d" and could no longer be found
        // by its name.
        for (const std::string& line : c.recounted)
            recounted.push_back(Find(root, line));
        std::vector<Node*> kept;
        for (const char* line : {"d", "e"})
            kept.push_back(Find(root, line));

        c.apply(root);

        // Still known, and CheckTree below finds them exact: nothing has to count the
        // siblings of the changed blocks again. A copy is counted afresh.
        for (size_t i = 0; i < recounted.size(); ++i) {
            // Both sides are truth values: a count must be negative exactly when the case forgets.
            // This shows whether a count is known, not that it is right, which is left to
            // CheckTree.
            EXPECT_EQ(recounted[i]->rowsCache < 0, c.forgets) << c.change << ": "
                                                              << c.recounted[i];
            EXPECT_EQ(recounted[i]->sourceLinesCache < 0, c.forgets) << c.change << ": "
                                                                     << c.recounted[i];
        }
        // d and e lie beside the changed blocks. In "body moved" d changes its parent, but its own
        // lines and sub-nodes are the same, so its counts must survive that as well.
        for (Node* node : kept)
            EXPECT_TRUE(Cached(*node)) << c.change << ": unrelated blocks keep their counts";
        EXPECT_EQ(CheckTree(root), "") << c.change;
    }
}

TEST(CachedCounts, AreForgottenWhenTheRootIsClearedAndTakenAgainAfterwards)
{
    // A document built anew is counted once, when asked, not at every step of building it.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, cacheTree);
    FillCaches(root);
    root.ClearSubNodes();
    EXPECT_EQ(root.rowsCache, -1);
    EXPECT_EQ(root.sourceLinesCache, -1);
    BuildTree(root, cacheTree);
    // The second build ran without FillCaches, so c is a new block that nothing has counted yet.
    EXPECT_FALSE(Cached(*Find(root, "c")));
    EXPECT_EQ(CheckTree(root), "");
}

TEST(CachedCounts, AFoldedBlockThatIsUnfoldedCountsItsSubBlocks)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, cacheTree);
    Node* f = Find(root, "f");
    FillCaches(root);
    // Unfolding f now needs a count that is not there, so SetState has to obtain the row of g
    // instead of adding up known values.
    f->firstSub->rowsCache = -1;  // a collapsed block's rows do not need its sub-nodes'
    ASSERT_EQ(CheckTree(root), "");
    f->SetState(StateExpanded);
    // Before the unfolding the root had 8 rows: its own line, 6 for a and 1 for the folded f. The
    // row of g makes it 9.
    EXPECT_EQ(root.rowsCache, 9);  // the root's line, a, b, c, c2, d, e, f, g
    EXPECT_EQ(CheckTree(root), "");
}

TEST(CachedCounts, ACountCachedAboveAnUncachedBlockIsReported)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, cacheTree);
    FillCaches(root);
    Node* b = Find(root, "b");
    // Breaks the rule that a known count needs known counts below it. b is the first sub-node of
    // a, hence "sub-node 1" in the expected message.
    b->rowsCache = -1;
    b->sourceLinesCache = -1;
    // Forgetting would stop at b and leave the counts above it stale.
    EXPECT_NE(CheckTree(root).find("but not that of sub-node 1"), std::string::npos)
        << CheckTree(root);
    // With a and the root unknown as well, the rule holds again: an unknown count may stand above
    // known ones, such as those of c and d.
    Find(root, "a")->rowsCache = -1;
    Find(root, "a")->sourceLinesCache = -1;
    root.rowsCache = -1;
    root.sourceLinesCache = -1;
    EXPECT_EQ(CheckTree(root), "");

    // A collapsed block's rows do not depend on its sub-nodes.
    Node* f = Find(root, "f");
    // Just the row count is cleared, because the source lines of f include those of g even while f
    // is folded.
    f->firstSub->rowsCache = -1;
    EXPECT_EQ(CheckTree(root), "");
}

TEST(CachedCounts, AWrongRowCountIsReported)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, cacheTree);
    FillCaches(root);
    // b now claims 5 rows, while its line and its sub-nodes add up to 4.
    Find(root, "b")->rowsCache += 1;
    EXPECT_NE(CheckTree(root).find("cached row count"), std::string::npos) << CheckTree(root);
}

// Trees can be far deeper than the stack allows recursion.
constexpr int deepLevels = 100000;

// A chain of `levels` blocks below `top`, each the only sub-node of the one above.
Node* BuildChain(Node& top, int levels)
{
    Node* node = &top;
    for (int i = 0; i < levels; ++i) {
        node->AddAfterSubNode();
        // The block just added is the current sub-node, so following curSub goes one level down
        // each time. The result is the deepest block, or `top` itself when `levels` is 0.
        node = node->curSub;
        node->strings.first->text = "x";
    }
    return node;
}

void DeepTreeWork();

int DeepestLevel(const Node& top)
{
    // Follows first sub-nodes in a loop, which gives the deepest level of a chain but not of a
    // tree with branches.
    const Node* node = &top;
    while (node->count > 0)
        node = node->firstSub;
    return node->level;
}

// Runs `work` on a thread with a stack of 512 KiB: at -O2 even a recursion of 100,000 levels
// may fit the main thread's 8 MiB, but not this.
void RunOnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes; `work` travels as the untyped argument and is cast back to const
    // inside.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run,
                             const_cast<std::function<void()>*>(&work)),
              0);
    // The thread uses `work` by reference, so this function must not return before the thread has
    // ended.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepTree, IsCheckedCopiedMovedAndDestroyedWithoutRecursion)
{
    RunOnSmallStack([] { DeepTreeWork(); });
}

void DeepTreeWork()
{
    // The message is empty when no fatal fault was raised. The trees are owned inside the lambda,
    // so their destructors run on the small stack and within this check too.
    EXPECT_EQ(testing::FatalMessageOf([] {
                  const auto ownedRoot = std::make_unique<Node>();
                  Node& root = *ownedRoot;
                  BuildChain(root, deepLevels);
                  EXPECT_EQ(CheckTree(root), "");

                  // Copied into a node two levels down.
                  const auto ownedOther = std::make_unique<Node>();
                  Node& other = *ownedOther;
                  Node* target = BuildChain(other, 2);
                  *target = *root.firstSub;
                  // The copied chain holds deepLevels blocks and its top takes the place of the
                  // target at level 2, so the last one lies at 2 + 99,999 = 100,001.
                  EXPECT_EQ(DeepestLevel(other), deepLevels + 1);
                  EXPECT_EQ(CheckTree(other), "");

                  // Moved one level up, then three levels down.
                  Node* top = root.firstSub;
                  // The current sub-node of `top` is what moves, and the current sub-node of the
                  // root marks the place after which it lands, which makes it the root's last.
                  top->curSub = top->firstSub;
                  root.curSub = top;
                  root.MoveSubNodeAfter(*top);
                  EXPECT_EQ(top->state, StateLeaf);
                  EXPECT_EQ(DeepestLevel(*root.lastSub), deepLevels - 1);
                  EXPECT_EQ(CheckTree(root), "");
                  const auto ownedThird = std::make_unique<Node>();
                  Node& third = *ownedThird;
                  // Without its top, the chain has 99,998 blocks left. Below the level 3 block
                  // they take levels 4 to 100,001.
                  root.lastSub->MoveSubNodesTo(*BuildChain(third, 3));
                  EXPECT_EQ(DeepestLevel(third), deepLevels + 1);
                  EXPECT_EQ(CheckTree(third), "");
                  EXPECT_EQ(CheckTree(root), "");

                  // Deleted as a sub-node; the rest goes with the destructors.
                  other.curSub = other.firstSub;
                  other.DeleteSubNode();
                  EXPECT_EQ(other.state, StateLeaf);
              }),
              "");
}

// The walker finds each kind of broken tree, and is silent again once it is mended.
struct BrokenCase {
    const char* name;
    std::string problem;  // a part of what CheckTree says
    // The repair refers to fields of the tree it was made for, so it must run while that tree
    // still exists.
    std::function<std::function<void()>(Node& root)> breakTree;  // returns the repair
};

// The type is deduced from the field alone and the value is converted to it, so a plain 99 or 5
// fits whatever type the field has.
template <typename T>
std::function<void()> Set(T& field, std::type_identity_t<T> value)
{
    T saved = field;
    field = value;
    return [&field, saved] { field = saved; };
}

std::function<void()> Both(std::function<void()> first, std::function<void()> second)
{
    // Undone in reverse order, so that two changes to the same field would still end at its first
    // value.
    return [first, second] {
        second();
        first();
    };
}

const char* const brokenTree = "Plain closed \"a\"\n"
                               "  For open \"b\" \"b2\" \"b3\"\n"
                               "    Plain leaf \"c\"\n"
                               "  Plain leaf \"d\"\n"
                               "Plain leaf \"e\"\n";

const BrokenCase brokenCases[] = {
    {"WrongColour", "colour index 99 instead of 2",
     [](Node& root) { return Set(root.firstSub->colorIndex, 99); }},
    {"WrongLevel", "has level 5",
     [](Node& root) { return Set(root.firstSub->firstSub->level, 5); }},
    {"StateWithoutSubNodes", "state 134 with 0 sub-nodes",
     [](Node& root) {
         // The colour is changed along with the state so that the two agree, which leaves the
         // missing sub-nodes as the problem to be reported.
         return Both(Set(root.lastSub->state, StateCollapsed), Set(root.lastSub->colorIndex, 2));
     }},
    {"LeafStateWithSubNodes", "state 132 with 2 sub-nodes",
     [](Node& root) {
         return Both(Set(root.firstSub->state, StateLeaf), Set(root.firstSub->colorIndex, 0));
     }},
    {"UnknownKind", "unknown kind 160",
     [](Node& root) { return Set(root.lastSub->kind, static_cast<NodeKind>(160)); }},
    {"CountTooHigh", "fewer sub-nodes than its count of 3",
     [](Node& root) { return Set(root.firstSub->count, 3); }},
    {"CountTooLow", "more sub-nodes than its count of 1",
     [](Node& root) {
         // Keeps the current sub-node within the shortened count, so that it is not a second
         // problem. The repair leaves it at b, which is valid in the mended tree as well.
         root.firstSub->curSub = root.firstSub->firstSub;
         return Set(root.firstSub->count, 1);
     }},
    {"BrokenSiblingLink", "broken sibling link after sub-node 1",
     [](Node& root) { return Set(root.firstSub->lastSub->prev, root.firstSub->lastSub); }},
    {"CurrentSubNodeElsewhere", "current sub-node is not one of its sub-nodes",
     [](Node& root) { return Set(root.firstSub->curSub, root.firstSub->firstSub->firstSub); }},
    {"SubNodeOfAnotherParent", "names another parent",
     [](Node& root) { return Set(root.firstSub->lastSub->parent, root.lastSub); }},
    {"BrokenLineLink", "broken line link after line 2",
     [](Node& root) {
         StringsOfNode& lines = root.firstSub->firstSub->strings;
         return Set(lines.last->prev, lines.first);
     }},
    {"CurrentLineElsewhere", "current line is not one of the list's lines",
     [](Node& root) {
         return Set(root.firstSub->firstSub->strings.current, root.lastSub->strings.first);
     }},
    {"LineCountTooHigh", "fewer lines than the count of 4",
     [](Node& root) {
         StringsOfNode& lines = root.firstSub->firstSub->strings;
         const int saved = lines.count;
         lines.count = 4;
         return std::function<void()>([&lines, saved] { lines.count = saved; });
     }},
    {"ForeignLineListOwner", "names another owner",
     [](Node& root) {
         Node* block = root.lastSub;
         block->strings.inBlock = 0;
         return std::function<void()>([block] { block->strings.inBlock = 1; });
     }},
    {"RootNotSelfLinked", "the root is not self-linked",
     [](Node& root) { return Set(root.next, root.firstSub); }},
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.name;
}

class BrokenTree : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTree, IsReported)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, brokenTree);
    ASSERT_EQ(CheckTree(root), "");
    std::function<void()> repair = GetParam().breakTree(root);
    const std::string problem = CheckTree(root);
    // Mended before the result is judged, so the tree is whole again when it is checked once more
    // and destroyed.
    repair();
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    EXPECT_EQ(CheckTree(root), "");
}

INSTANTIATE_TEST_SUITE_P(Model, BrokenTree, ::testing::ValuesIn(brokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             // Becomes part of the test's name, so each case needs a unique name
                             // of letters, digits or underscores, without spaces.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillet
