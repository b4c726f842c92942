#pragma once

#include "model/line_list.h"

#include <cstdint>
#include <optional>

namespace quillet {

// Block states. The values belong to the stored form of a tree: they never change.
enum class NodeState : std::uint8_t {
    Leaf = 132,       // no sub-nodes
    Expanded = 133,   // sub-nodes shown after the node's own lines
    Collapsed = 134,  // sub-nodes hidden
};
constexpr NodeState StateLeaf = NodeState::Leaf;
constexpr NodeState StateExpanded = NodeState::Expanded;
constexpr NodeState StateCollapsed = NodeState::Collapsed;

// Block kinds, from the class of the block's first line; fixed values as the states'.
enum class NodeKind : std::uint8_t {
    Plain = 142,
    If = 143,
    Else = 144,
    For = 145,
    Do = 146,
    While = 147,
    Switch = 148,
};
constexpr NodeKind KindPlain = NodeKind::Plain;
constexpr NodeKind KindIf = NodeKind::If;
constexpr NodeKind KindElse = NodeKind::Else;
constexpr NodeKind KindFor = NodeKind::For;
constexpr NodeKind KindDo = NodeKind::Do;
constexpr NodeKind KindWhile = NodeKind::While;
constexpr NodeKind KindSwitch = NodeKind::Switch;

// The number of a state or a kind, for what writes it out or shows it.
constexpr int ValueOf(NodeState state) { return static_cast<int>(state); }
constexpr int ValueOf(NodeKind kind) { return static_cast<int>(kind); }

// How the writer closes a block's body. A body read from a file closes as the file closed
// it; a body made by editing has nothing to remember and closes as its header asks
// (BodyNeedsSemicolon).
constexpr std::uint8_t CloseByKind = 0;
constexpr std::uint8_t CloseBare = 1;       // "}"
constexpr std::uint8_t CloseSemicolon = 2;  // "};"

// Marks that the analysis leaves on a block for text it added on its own, so that a later
// re-analysis can take that text away again once the user's own text makes it unnecessary.
// Both refer to the block's last line; whoever moves that line to another block moves them.
constexpr std::uint8_t AddedCommentClose = 1;    // the last line ends with a "*/" it appended
constexpr std::uint8_t AddedContinuation = 2;    // the last line is an empty line it added after
                                                 // a final backslash

// One block of the tree: its own lines and the ordered list of its sub-nodes. Ends of the
// sibling list, and an empty sub-node list, are marked by self-links, never by null.
//
// A block takes 60 bytes: its links are 32-bit (tree_memory.h) and its small fields are
// bytes.
class Node {
public:
    StringsOfNode strings;  // the node's own lines; never empty
    int level;              // the root is 0, top-level blocks 1, a sub-node its parent's + 1
    int count;              // number of sub-nodes
    Ref<Node> prev;         // previous sibling; itself when first (and for the root)
    Ref<Node> next;         // next sibling; itself when last (and for the root)
    Ref<Node> parent;       // the parent; the root's is itself
    Ref<Node> firstSub;     // first sub-node; itself when there is none
    Ref<Node> lastSub;      // last sub-node; itself when there is none
    Ref<Node> curSub;       // where sub-nodes are inserted and deleted; itself when none
    std::uint8_t colorIndex;  // colour class for drawing, from ColorIndex()
    NodeState state;          // StateLeaf, StateExpanded or StateCollapsed
    NodeKind kind;            // KindPlain to KindSwitch
    std::uint8_t closer : 2 = CloseByKind;  // how the writer closes the body
    std::uint8_t added : 2 = 0;             // AddedCommentClose, AddedContinuation
    // The writer leaves out the first line of a body's header when its text is empty (a bare
    // "{" block): sourceLinesCache counts this node's lines without it while this is set.
    // RefreshFirstLine keeps it equal to FirstLineLeftOut().
    bool firstLineLeftOut : 1 = false;
    // The block's text holds braces that conditional compilation kept as text when it was
    // read (conditionals.h): every brace of its text stays text when it is analysed again.
    // Whatever takes over its text takes this over too.
    std::uint8_t keptBraces : 1 = 0;

    // Cached counts over this subtree, -1 when not known. Every change of the number of lines
    // or sub-nodes, or of the state, keeps them exact here and in every ancestor: it adds the
    // difference where that is known, and forgets the counts where it is not (a subtree moved
    // in whose counts were never taken), when a block is copied over, and when the root is
    // cleared (what is built anew is counted once, when the view asks, not at every step).
    // Both stop at the first node whose count is not known, so cache a count only where the
    // counts it is made of are cached too: the rows of every sub-node of an expanded node,
    // the source lines of every sub-node. CheckTree reports a count cached otherwise, or a
    // wrong one.
    int rowsCache = -1;         // rows shown for this subtree (its lines, and expanded subs)
    int sourceLinesCache = -1;  // lines this subtree takes in the written source

    Node();
    // Throws only when an installed integrity handler throws.
    ~Node() noexcept(false);

    // Blocks live where links to them fit in 32 bits: every block is made with new.
    static void* operator new(std::size_t size) { return tree_memory::Allocate(size); }
    static void operator delete(void* node) { tree_memory::Release(node, sizeof(Node)); }
    Node(const Node&) = delete;
    Node& operator=(const Node& source);

    void AddBeforeSubNode();
    void AddAfterSubNode();
    void DeleteSubNode();
    void ClearSubNodes();

    int ColorIndex() const;
    // Whether the writer closes the body with a bare "}" rather than "};".
    bool ClosesBare() const;

    void SetState(NodeState newState);
    bool IsRoot() const { return parent == this; }

    // Moves `source`'s current sub-node, with its subtree, to right after this node's current
    // sub-node (or makes it the only one), as AddAfterSubNode, a copy and source's
    // DeleteSubNode would, but keeps the moved objects. Levels and colours follow the new
    // place.
    void MoveSubNodeAfter(Node& source);

    // Moves all sub-nodes to `destination`, which must have none, as AddAfterSubNode and a
    // copy for each and ClearSubNodes here would: the destination becomes collapsed, with its
    // last sub-node current, and this node a leaf.
    void MoveSubNodesTo(Node& destination);

    // Links `node`, which belongs to no parent (a block from another tree), with its subtree
    // as a sub-node right after `after` (nullptr: as the first), as an edit: the journal hears
    // of it as of a new block.
    void InsertSubNode(Node& node, Node* after);

    // What the edit history needs to make and take back recorded changes with the very same
    // objects. None of them tells the journal.

    // Links `node`, which belongs to no parent, with its subtree right after the sub-node
    // `after` (nullptr: as the first); levels and colours follow the new place.
    void LinkSubNode(Node& node, Node* after);
    // Takes the sub-node `node` out, with its subtree, without destroying it.
    void UnlinkSubNode(Node& node);
    // Moves the sub-node `node` to `destination`, right after its sub-node `after` (nullptr:
    // as the first).
    void MoveSubNodeTo(Node& node, Node& destination, Node* after);
    // Destroys a block that belongs to no parent, with its subtree.
    static void DestroyDetached(Node* node);

    // Forgets the cached counts of this node and its ancestors.
    void ForgetCounts();

    // Whether the writer leaves out this node's first line: it has sub-nodes, its first
    // line's text is empty and it is not the root (which is never written).
    bool FirstLineLeftOut() const
    {
        return count > 0 && strings.first->text.empty() && !IsRoot();
    }

    // Brings firstLineLeftOut up to date, and the cached source line counts here and above
    // with it. The tree's own operations call it where they add or remove lines or sub-nodes;
    // whoever changes a line's text by hand calls it for the line's node afterwards, since
    // the text of a first line may have turned empty or non-empty. Cheap: a few tests, and a
    // climb of the ancestors only when the answer changed.
    void RefreshFirstLine();

    // This node's subtree has gained `rows` rows and `sourceLines` source lines (either may be
    // negative): adds them to the known counts here and in the ancestors whose counts hold
    // this node's.
    void AdjustCounts(int rows, int sourceLines);

private:
    // Adds each difference that is known, forgets each count whose difference is not (an
    // empty optional), here and up the ancestors that hold it.
    void ChangeCounts(std::optional<int> rows, std::optional<int> sourceLines);
    void CountLinked(Node& sub, bool wasLeaf);
    void CheckCurSubRemovable(const char* operation) const;
    Node* UnlinkCurSub();
    void CheckCanLinkAfter(const char* operation, int offset = 0) const;
    void CheckCanLinkBefore(const char* operation, int offset = 0) const;
    void LinkAfter(Node* node);
    void LinkBefore(Node* node);
    static void DestroyTree(Node* node);
};

// A large file has a block for every few lines: a field more is felt.
static_assert(sizeof(Node) == 60);

// The block after `node` in a walk over `top` and every block below it, parents before their
// sub-blocks; nullptr after the last. A walk without recursion: trees can be deep.
template <typename N>
N* NextInSubtree(N* node, const Node& top)
{
    if (node->count > 0)
        return node->firstSub;
    while (node != &top && node->next == node)
        node = node->parent;
    return node == &top ? nullptr : node->next;
}

// Sets `node`'s level and, below it, the levels of its whole subtree, recomputing colours.
void SetSubtreeLevel(Node& node, int level);

// The top-level block that holds `node` (itself at the top level), the root for the root, and
// the top of a subtree out of the tree for a block of it.
const Node* TopLevelBlock(const Node& node);

// Text moved from under `from` to under `to` (null for a list of no block): what is read from
// conditionals is kept per top-level block (ConditionalLayout() in line_text.h), so a move
// between two of them, or in the root's own list, may change it. The text's order within a
// top-level block is the analysis's to keep: it never reorders the text it splits.
void NoteTextMoved(const Node* from, const Node* to);

}  // namespace quillet
