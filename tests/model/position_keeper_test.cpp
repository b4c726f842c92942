// Stored positions (the first visible row, the rows on screen, the cursor) must never name a
// destroyed line or block: edits move them to the row above, or to row 1 when there is none,
// and a position on a line that moves to another block follows the line.

#include "model/analyse.h"
#include "model/position_keeper.h"
#include "model/reanalyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::SubAt;

// Collects each line of the tree, hidden ones included, in document order. The stack is filled
// from the last sub-node to the first, so the first is popped next and a block's lines come before
// those of its body. The root's own lines lead the list, which is why the callers that want real
// blocks skip the root or start at index 1.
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

// Returns the first match in document order, also inside collapsed blocks, and a null position
// when there is none. The root's own line is passed over, so the node found has a parent that can
// delete it.
LinePos FindText(Node& root, const std::string& text)
{
    for (LinePos pos : AllLines(root)) {
        if (pos.node != &root && pos.line->text == text)
            return pos;
    }
    return {};
}

// Looks for the node and line together: a line that exists but is paired with a block it has left
// does not count. A null position gives false.
bool InTree(Node& root, LinePos pos)
{
    for (LinePos line : AllLines(root)) {
        if (line == pos)
            return true;
    }
    return false;
}

// Accepts a null position, so that an expectation can print or compare one without reading through
// it.
std::string TextOf(LinePos pos)
{
    return pos.IsNull() ? "(none)" : pos.line->text.str();
}

// Nine rows are on screen: "eight" is closed, so "nine" is hidden and "ten" is row 9. "three" and
// "four" are two lines of one block, which lets a case delete or move a line without its block.
const char* const screenTree =
    "Plain leaf \"one\"\n"
    "Plain open \"two\"\n"
    "  Plain leaf \"three\" \"four\"\n"
    "  Plain open \"five\"\n"
    "    Plain leaf \"six\"\n"
    "Plain leaf \"seven\"\n"
    "Plain closed \"eight\"\n"
    "  Plain leaf \"nine\"\n"
    "Plain leaf \"ten\"\n";

struct KeeperCase {
    const char* name;
    const char* tracked;                      // the line the position names before
    std::function<void(Node& root)> edit;
    const char* after;                        // the line it names after Settle
    // Expected from both Settle and Moved. It is about the line object, so a line that changes
    // blocks counts as not moved.
    bool moved;
};

TEST(PositionKeeper, APositionWhoseRowGoesMovesToTheRowAbove)
{
    // The block is looked up when the edit runs, because each case builds its own tree.
    // DeleteSubNode acts on the parent's current sub-node, so that has to be set first.
    auto deleteBlockOf = [](const char* text) {
        return [text](Node& root) {
            Node* node = FindText(root, text).node;
            node->parent->curSub = node;
            node->parent->DeleteSubNode();
        };
    };
    // Works as deleteBlockOf does, one level down: DeleteString removes the current line of the
    // list, and the block keeps its other lines.
    auto deleteLine = [](const char* text) {
        return [text](Node& root) {
            LinePos pos = FindText(root, text);
            pos.node->strings.current = pos.line;
            pos.node->strings.DeleteString();
        };
    };
    // The cases cover the kinds of row above: the last line of a deeper block ("six" above
    // "seven"), an earlier line of the same block, the parent's line, and a collapsed block
    // standing in for its hidden body ("eight" above "ten"). "one" has no row above it and so
    // takes the new row 1, "two".
    const KeeperCase cases[] = {
        {"its block deleted", "seven", deleteBlockOf("seven"), "six", true},
        {"a block above it deleted", "seven", deleteBlockOf("three"), "seven", false},
        {"its block's parent deleted", "six", deleteBlockOf("five"), "four", true},
        {"its line deleted", "four", deleteLine("four"), "three", true},
        {"the first line of its block deleted", "three", deleteLine("three"), "two", true},
        {"the first block deleted", "one", deleteBlockOf("one"), "two", true},
        {"the block after a collapsed one deleted", "ten", deleteBlockOf("ten"), "eight", true},
        {"the block before it deleted", "ten", deleteBlockOf("eight"), "ten", false},
        {"its block collapsed", "six",
         [](Node& root) { FindText(root, "five").node->SetState(StateCollapsed); }, "five", true},
        {"its block's grandparent collapsed", "six",
         [](Node& root) { FindText(root, "two").node->SetState(StateCollapsed); }, "two", true},
        {"its line moved to the next block", "four",
         [](Node& root) {
             // Only "four" goes, a tail of one line, and it joins the block of "six". The line
             // object is relinked and not copied, so the position has to keep its line while its
             // node changes.
             LinePos four = FindText(root, "four");
             four.node->strings.MoveTailTo(four.line, 1, FindText(root, "six").node->strings);
         },
         "four", false},
    };
    for (const KeeperCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        BuildTree(root, screenTree);
        // Created after the tree, so it is destroyed first and the tree's own destruction is no
        // longer reported to it.
        PositionKeeper keeper;
        LinePos pos = FindText(root, c.tracked);
        // Kept apart from pos, which the keeper rewrites in place. It is compared only as a
        // pointer, and only in the cases where the line survives.
        StringOfNode* line = pos.line;
        keeper.Track(pos);
        c.edit(root);
        // Fatal, because what follows walks the tree and would mean nothing, or not end, on broken
        // links.
        ASSERT_EQ(CheckTree(root), "");
        EXPECT_EQ(keeper.Settle(root), c.moved);
        EXPECT_EQ(keeper.Moved(pos), c.moved);
        ASSERT_TRUE(InTree(root, pos));
        EXPECT_EQ(TextOf(pos), c.after);
        EXPECT_GT(RowNumber(pos), 0);
        if (!c.moved) {
            EXPECT_EQ(pos.line, line);
        }
    }
}

TEST(PositionKeeper, WithNoRowAboveAPositionGoesToRowOneAfterTheEdit)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    // "first" and "inner" are rows 1 and 2 and go in one deletion, so neither has a surviving row
    // above it and "second" becomes row 1.
    BuildTree(root, "Plain open \"first\"\n  Plain leaf \"inner\"\nPlain leaf \"second\"\n");
    PositionKeeper keeper;
    LinePos top = FindText(root, "inner");
    LinePos cursor = FindText(root, "first");
    keeper.Track(top);
    // The cursor is tracked as a separate node and line, the form in which a window holds it, and
    // has to behave like the whole LinePos above.
    keeper.Track(cursor.node, cursor.line);
    root.curSub = root.firstSub;
    root.DeleteSubNode();
    // During the edit there is no row to name yet.
    EXPECT_TRUE(top.IsNull());
    EXPECT_TRUE(cursor.IsNull());
    // Row 1 can be looked up only once the edit is complete, so the null positions are filled in
    // here and not while the block is being deleted.
    EXPECT_TRUE(keeper.Settle(root));
    EXPECT_EQ(TextOf(top), "second");
    EXPECT_EQ(TextOf(cursor), "second");
    EXPECT_TRUE(keeper.Moved(top));
    EXPECT_EQ(RowNumber(top), 1);
    // Nothing happened since: nothing moved.
    EXPECT_FALSE(keeper.Settle(root));
    EXPECT_FALSE(keeper.Moved(top));
}

TEST(PositionKeeper, EveryRowOnScreenNamesAnExistingRowAfterABlockGoes)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, screenTree);
    PositionKeeper keeper;
    // Given its full size before tracking starts, because the keeper writes to the entries
    // themselves and a reallocation would leave it with the old addresses. Index 0 and the entries
    // after 9 stay null.
    std::vector<LinePos> rowTable(80);
    for (int i = 1; i <= 9; ++i)
        rowTable[static_cast<size_t>(i)] = RowAt(root, i);
    // The null entries are tracked too. They show that Settle tells a position that was null from
    // the start, which stays null, from one that an edit emptied, which goes to row 1.
    for (LinePos& entry : rowTable)
        keeper.Track(entry);
    Node* two = FindText(root, "two").node;
    root.curSub = two;
    root.DeleteSubNode();
    keeper.Settle(root);
    // Deleting "two" takes rows 2 to 6 with it ("two" to "six"), and all five fall back to "one".
    // Rows 7 to 9 keep their lines, though their row numbers drop by five.
    const char* expected[] = {"one", "one", "one", "one", "one", "one", "seven", "eight", "ten"};
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(InTree(root, rowTable[static_cast<size_t>(i)]));
        EXPECT_EQ(TextOf(rowTable[static_cast<size_t>(i)]), expected[i - 1]);
    }
    EXPECT_TRUE(rowTable[0].IsNull());
    EXPECT_TRUE(rowTable[10].IsNull());
}

// Observers nest: the keeper takes the place of the recorder for as long as it lives and then
// hands it back, so keepers have to be destroyed in the reverse order of their creation.
TEST(PositionKeeper, ThePreviousObserverReturnsWhenTheKeeperGoes)
{
    testing::RecordingObserver recorder;
    {
        PositionKeeper keeper;
        EXPECT_EQ(CurrentTreeObserver(), &keeper);
    }
    EXPECT_EQ(CurrentTreeObserver(), &recorder);
}

// The window's fields as the re-analysis sees them, with the first visible row kept.
struct EditedWindow {
    Node* curNode = nullptr;
    StringOfNode* curLine = nullptr;
    int cursorCol = 0;
    int scrollCol = 0;
    int cursorRow = 1;
    LinePos topPos;
    int topRow = 1;

    // As after a key at the top level, whose floor is 1.
    void Reanalyse(Node& node)
    {
        ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
        // Qualified because the member function of the same name hides the free one.
        quillet::Reanalyse(view, node, 1);
    }
};

TEST(KeeperAndReanalyse, TheFirstVisibleRowFollowsItsLineWhenABlockIsTakenIn)
{
    // Deleting the semicolon of a statement above the view joins the first visible row's
    // block to it: the row's line moves, the block goes.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain leaf \"x = 1\"\nPlain leaf \"y = 2;\"\nPlain leaf \"z;\"\n");
    EditedWindow window;
    PositionKeeper keeper;
    // Tracked while still null. The keeper watches the variable and not the value it had at this
    // moment, so the assignment below needs no second call.
    keeper.Track(window.topPos);
    LinePos top = FindText(root, "y = 2;");
    window.topPos = top;
    window.topRow = 2;
    window.curNode = root.firstSub;
    window.curLine = root.firstSub->strings.first;
    // The end of "x = 1", which is five characters long: the place where the semicolon was
    // deleted.
    window.cursorCol = 5;
    window.Reanalyse(*window.curNode);
    ASSERT_EQ(CheckTree(root), "");
    // The line object survived and only its block changed, so nothing counts as moved. It was row
    // 2 as a block of its own and is row 2 as the second line of the first block.
    EXPECT_FALSE(keeper.Settle(root));
    EXPECT_EQ(window.topPos.line, top.line);
    EXPECT_EQ(window.topPos.node, root.firstSub);
    EXPECT_EQ(RowNumber(window.topPos), 2);
}

TEST(KeeperAndReanalyse, ARowThatAnEditFoldsAwayGivesWayToTheFoldedBlock)
{
    // Typing a statement end into the first line of a block that holds a whole braced
    // text: the analysis of the body makes new, collapsed blocks, and the line that was the
    // first visible row ends up hidden in one.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root,
              "Plain leaf \"x = 0; if (a) {\" \"if (b)\" \"{\" \"y;\" \"}\" \"}\"\n"
              "Plain leaf \"z;\"\n");
    EditedWindow window;
    PositionKeeper keeper;
    keeper.Track(window.topPos);
    keeper.Track(window.curNode, window.curLine);
    window.topPos = FindText(root, "y;");
    // The first block shows six lines, and "y;" is the fourth of them.
    window.topRow = 4;
    window.curNode = root.firstSub;
    window.curLine = root.firstSub->strings.first;
    // The end of the first line, "x = 0; if (a) {", which is 15 characters long.
    window.cursorCol = 15;
    window.Reanalyse(*window.curNode);
    ASSERT_EQ(CheckTree(root), "");
    EXPECT_TRUE(keeper.Settle(root));
    EXPECT_TRUE(keeper.Moved(window.topPos));
    // The two tracked positions are judged separately: the top row gave way to a fold, while the
    // cursor's line is still shown.
    EXPECT_FALSE(keeper.Moved(window.curNode));
    EXPECT_TRUE(InTree(root, window.topPos));
    EXPECT_GT(RowNumber(window.topPos), 0);
    // The collapsed block that now hides "y;" is shown by its line "if (b)", and the position
    // takes that line.
    EXPECT_EQ(TextOf(window.topPos), "if (b)");
    EXPECT_EQ(window.topPos.node->state, StateCollapsed);
    EXPECT_TRUE(InTree(root, {window.curNode, window.curLine}));
}

TEST(KeeperAndReanalyse, AFollowedLineStaysItselfInsideFoldsAndGoesWithItsBlock)
{
    // What belongs to a line (a problem found in it) stays on that line while an edit above
    // adds rows, even hidden in a collapsed block, where a row would give way to the block;
    // it is dropped when its block goes.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root,
              "Plain leaf \"x = 0; w = 1;\"\n"
              "If closed \"if (b)\"\n"
              "  Plain leaf \"y;\"\n"
              "Plain leaf \"z;\"\n");
    EditedWindow window;
    LinePos hidden = FindText(root, "y;");
    LinePos after = FindText(root, "z;");
    // Untracked copies, so that they keep the old pointers for comparison whatever the keeper does
    // to the originals.
    const LinePos hiddenBefore = hidden;
    const LinePos afterBefore = after;
    PositionKeeper keeper;
    keeper.Follow(hidden.node, hidden.line);
    keeper.Follow(after.node, after.line);
    window.curNode = root.firstSub;
    window.curLine = root.firstSub->strings.first;
    window.cursorCol = 3;
    window.Reanalyse(*window.curNode);
    ASSERT_EQ(CheckTree(root), "");
    // Three blocks become four: "x = 0;" and "w = 1;" are now separate. This makes sure that the
    // edit really added a row above the followed lines, which puts "z;" on row 4.
    ASSERT_EQ(root.count, 4) << "the edit split the first block";
    keeper.Settle(root);
    EXPECT_EQ(hidden, hiddenBefore);
    EXPECT_EQ(RowNumber(hidden), 0) << "hidden in a collapsed block, and still there";
    EXPECT_EQ(after, afterBefore);
    EXPECT_EQ(RowNumber(after), 4);
    // Deletes the "If" block that holds the hidden line. A tracked row would fall back to the row
    // above; a followed line becomes null and stays so after Settle.
    root.curSub = hidden.node->parent;
    root.DeleteSubNode();
    keeper.Settle(root);
    EXPECT_TRUE(hidden.IsNull());
    EXPECT_EQ(after, afterBefore);
}

TEST(KeeperAndReanalyse, ABlockReplacedByTheOneAfterItTakesItsRows)
{
    // Delete on an empty block copies the next block into it and deletes the next block:
    // positions on the deleted block land on the copy's lines above.
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    BuildTree(root, "Plain leaf \"\"\nPlain leaf \"a\" \"b\"\nPlain leaf \"c\"\n");
    PositionKeeper keeper;
    LinePos top = FindText(root, "b");
    keeper.Track(top);
    // The assignment replaces the block's contents and leaves its place among its siblings, so
    // empty->next is still the original afterwards. Deleting that one leaves "a" and "b" once
    // each.
    Node* empty = root.firstSub;
    *empty = *empty->next;
    root.curSub = empty->next;
    root.DeleteSubNode();
    ASSERT_EQ(CheckTree(root), "");
    EXPECT_TRUE(keeper.Settle(root));
    // The position lands on "b" because that is the last line of the copy and so the row above the
    // deleted block, not because the texts match. Tracking "a" would have ended on the same row.
    EXPECT_EQ(top.node, empty);
    EXPECT_EQ(TextOf(top), "b");
}

// --- Random edits with every line of the tree tracked ---

unsigned SeedFromEnvironment(unsigned fallback)
{
    const char* text = std::getenv("QUILLET_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 0)) : fallback;
}

// Checks that the two halves of a position belong together, which a line moved to another block
// would break if only the line were kept up to date. It reads through pos.node, so that node must
// still exist.
bool LineOfNode(LinePos pos)
{
    for (StringOfNode* line : testing::LinesOf(pos.node->strings)) {
        if (line == pos.line)
            return true;
    }
    return false;
}

// The position of `line`, wherever it is in the tree now.
LinePos Owning(Node& root, StringOfNode* line)
{
    for (LinePos pos : AllLines(root)) {
        if (pos.line == line)
            return pos;
    }
    return {};
}

// The row that shows `pos`: itself, or the last line of the outermost collapsed block that
// hides it.
LinePos Shown(LinePos pos)
{
    LinePos shown = pos;
    // Each collapsed ancestor overwrites the one found below it, so the outermost wins: with both
    // "five" and "two" collapsed, "six" is shown by "two". The root's own state is not consulted.
    for (Node* node = pos.node; !node->parent->IsRoot(); node = node->parent) {
        if (node->parent->state != StateExpanded)
            shown = {node->parent, node->parent->strings.last};
    }
    return shown;
}

class KeeperFuzz {
public:
    explicit KeeperFuzz(unsigned seed) : random(seed) {}

    // Gives 0 to bound - 1, so bound must be at least 1.
    int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void Build(Node& root)
    {
        root.ClearSubNodes();
        std::vector<Node*> nodes{&root};
        // Makes 2 to 26 blocks. The parent is drawn from the root and all blocks made so far,
        // which gives bodies of any depth; setting curSub to the last sub-node makes the new block
        // the last one.
        for (int i = 0, blocks = 2 + Pick(25); i < blocks; ++i) {
            Node* parent = nodes[static_cast<size_t>(Pick(static_cast<int>(nodes.size())))];
            parent->curSub = parent->lastSub;
            parent->AddAfterSubNode();
            Node* node = parent->curSub;
            node->strings.first->text = "b" + std::to_string(i);
            for (int extra = Pick(3); extra > 0; --extra) {
                node->strings.current = node->strings.last;
                node->strings.AddAfterString();
                node->strings.current->text = "b" + std::to_string(i) + "." + std::to_string(extra);
            }
            nodes.push_back(node);
        }
        // States are set once the tree is complete, since only a block with a body is folded, here
        // one in four on average. The root stays expanded, or no row would be visible.
        for (Node* node : nodes) {
            if (node->count > 0)
                node->SetState(node == &root || Pick(4) != 0 ? StateExpanded : StateCollapsed);
        }
    }

    // One edit; `above` receives, for each position the edit deletes, the row above it taken
    // before the edit.
    std::string Edit(Node& root, std::vector<LinePos>& positions, std::vector<LinePos>& above,
                     std::vector<bool>& deleted)
    {
        std::vector<LinePos> lines = AllLines(root);
        // Index 0 is the root's line and is left out, so the chosen block has a parent. An edit
        // that does not apply returns an empty text and leaves the tree as it is.
        LinePos pos = lines[static_cast<size_t>(1 + Pick(static_cast<int>(lines.size()) - 1))];
        Node& node = *pos.node;
        // Has to run before the edit, while the positions can still be read and the row above can
        // still be found.
        auto markDeleted = [&](auto isGone, LinePos rowAbove) {
            for (size_t i = 0; i < positions.size(); ++i) {
                if (!positions[i].IsNull() && isGone(positions[i])) {
                    deleted[i] = true;
                    above[i] = rowAbove;
                }
            }
        };
        switch (Pick(6)) {
        case 0: {
            // The last block at the top level stays, so that there is a row 1 to fall back to.
            if (node.parent->IsRoot() && root.count == 1)
                return "";
            markDeleted(
                [&](LinePos p) {
                    for (Node* n = p.node; !n->IsRoot(); n = n->parent) {
                        if (n == &node)
                            return true;
                    }
                    return false;
                },
                PrevRow({&node, node.strings.first}));
            node.parent->curSub = &node;
            node.parent->DeleteSubNode();
            return "block deleted";
        }
        case 1:
            if (node.strings.count == 1)
                return "";
            markDeleted([&](LinePos p) { return p.line == pos.line; }, PrevRow(pos));
            node.strings.current = pos.line;
            node.strings.DeleteString();
            return "line deleted";
        case 2: {
            Node& other = *lines[static_cast<size_t>(1 + Pick(static_cast<int>(lines.size()) - 1))]
                               .node;
            if (&other == &node || node.strings.count < 2 || pos.line == node.strings.first)
                return "";
            // Counts from the chosen line to the end, where a line's next is itself: the third of
            // four lines gives 2. The first line is excluded above, so the source block keeps at
            // least one.
            int moved = 1;
            for (StringOfNode* l = pos.line; l->next != l; l = l->next)
                ++moved;
            node.strings.MoveTailTo(pos.line, moved, other.strings);
            return "lines moved";
        }
        case 3: {
            Node& other = *lines[static_cast<size_t>(1 + Pick(static_cast<int>(lines.size()) - 1))]
                               .node;
            if (&other == &node)
                return "";
            other.strings.TakeAllFrom(node.strings);
            return "lines taken";
        }
        case 4:
            if (node.count > 0)
                node.SetState(node.state == StateExpanded ? StateCollapsed : StateExpanded);
            return "folded or unfolded";
        default: {
            // The chosen block goes to the end of the last top-level block. It must not be that
            // block itself, must not be in it directly already, and must not be its parent's only
            // sub-node.
            Node& target = *root.lastSub;
            if (node.parent == &target || node.parent->count < 2)
                return "";
            for (const Node* a = &target; !a->IsRoot(); a = a->parent) {
                if (a == &node)
                    return "";
            }
            node.parent->curSub = &node;
            target.curSub = target.count > 0 ? target.lastSub.get() : &target;
            target.MoveSubNodeAfter(*node.parent);
            return "block moved";
        }
        }
    }

private:
    std::mt19937 random;
};

TEST(PositionKeeper, RandomEditsNeverLeaveAPositionOnAGoneOrHiddenRow)
{
    const unsigned seed = SeedFromEnvironment(77031);
    KeeperFuzz fuzz(seed);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        fuzz.Build(root);
        PositionKeeper keeper;
        std::vector<LinePos> positions;
        for (LinePos pos : AllLines(root)) {
            if (pos.node != &root && RowNumber(pos) > 0)
                positions.push_back(pos);
        }
        // A separate loop, after the vector has stopped growing, because the keeper holds on to
        // the addresses of its elements.
        for (LinePos& pos : positions)
            keeper.Track(pos);
        for (int step = 0; step < 12; ++step) {
            // The expected row is worked out from the positions just before this step, not from
            // the original ones: a position that a fold moved to the block's line stays there when
            // the block is unfolded.
            std::vector<LinePos> before = positions;
            std::vector<LinePos> above(positions.size());
            std::vector<bool> deleted(positions.size(), false);
            std::string edit = fuzz.Edit(root, positions, above, deleted);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + edit);
            ASSERT_EQ(CheckTree(root), "");
            keeper.Settle(root);
            for (size_t i = 0; i < positions.size(); ++i) {
                LinePos pos = positions[i];
                ASSERT_FALSE(pos.IsNull());
                ASSERT_TRUE(LineOfNode(pos));
                ASSERT_GT(RowNumber(pos), 0) << TextOf(pos);
                LinePos expected;
                // A deleted row takes the row above it, or row 1 when there was none. In the other
                // case the line still exists, perhaps in another block or under a fold, so it is
                // looked up again and then raised to the row that shows it.
                if (deleted[i])
                    expected = above[i].IsNull() ? RowAt(root, 1) : Shown(above[i]);
                else
                    expected = Shown(Owning(root, before[i].line));
                EXPECT_EQ(pos, expected) << TextOf(before[i]) << " became " << TextOf(pos);
                EXPECT_EQ(keeper.Moved(positions[i]), pos.line != before[i].line);
            }
            // The expectations above do not end the test, so it stops here, at the first bad step,
            // before later edits build on a wrong position.
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
    }
}

}  // namespace
}  // namespace quillet
