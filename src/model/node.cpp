#include "model/node.h"

#include "model/body_closing.h"
#include "model/integrity.h"
#include "model/rows.h"
#include "model/tree_journal.h"
#include "model/tree_observer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace quillet {

namespace {

[[noreturn]] void Fail(int check, const char* operation)
{
    Fatal("Fatal error \u2116" + std::to_string(check) + " in function " + operation);
}

// Globals: blocks and lines are linked by 32-bit numbers and keep no pointer to their
// document; the keeper of the view's positions installs the observer for its life, the
// history the journal for one step.
TreeObserver* treeObserver = nullptr;
TreeJournal* treeJournal = nullptr;

// The rows and the source lines of `node`'s subtree, from its cache or, where nothing below it
// counts, from its lines; -1 when neither tells.
int RowsOf(const Node& node)
{
    if (node.count == 0 || node.state != StateExpanded)
        return node.strings.count;
    return node.rowsCache;
}

int SourceLinesOf(const Node& node)
{
    return node.count == 0 ? node.strings.count : node.sourceLinesCache;
}

std::optional<int> Known(int count)
{
    return count >= 0 ? std::optional<int>(count) : std::nullopt;
}

// Whether a line of `top`'s subtree reads as a directive of conditional compilation.
bool HoldsConditionalLine(const Node& top)
{
    for (const Node* node = &top; node != nullptr; node = NextInSubtree(node, top)) {
        for (const StringOfNode* line = node->strings.first;; line = line->next) {
            if (line->text.ReadsAsConditional())
                return true;
            if (line->next == line)
                break;
        }
    }
    return false;
}

// The subtree `top` comes into the tree under `parent`, or goes out of it, with its text:
// whether that changes what conditionals say depends on whether it holds any.
void NoteTextComesOrGoes(const Node& parent, const Node& top)
{
    if (parent.IsRoot() || (ConditionalLines() > 0 && HoldsConditionalLine(top)))
        ConditionalLayoutChanged();
}

}  // namespace

const Node* TopLevelBlock(const Node& node)
{
    const Node* top = &node;
    while (!top->IsRoot() && !top->parent->IsRoot())
        top = top->parent;
    return top;
}

void NoteTextMoved(const Node* from, const Node* to)
{
    if (from == nullptr || to == nullptr || from->IsRoot() || to->IsRoot()) {
        ConditionalLayoutChanged();
        return;
    }
    // Without such lines anywhere, text that moves between top-level blocks changes nothing.
    if (ConditionalLines() == 0)
        return;
    // The analysis moves text between blocks close in the tree: the climb stops where the
    // two meet, never at the top of a deep tree at every move. A block out of the tree, whose
    // level may be that of its old place, only makes them seem apart.
    const Node* a = from;
    const Node* b = to;
    while (a->level > b->level && !a->IsRoot())
        a = a->parent;
    while (b->level > a->level && !b->IsRoot())
        b = b->parent;
    while (a != b && a->level > 1 && !a->IsRoot() && !b->IsRoot()) {
        a = a->parent;
        b = b->parent;
    }
    if (a != b)
        ConditionalLayoutChanged();
}

TreeObserver* SetTreeObserver(TreeObserver* observer)
{
    TreeObserver* previous = treeObserver;
    treeObserver = observer;
    return previous;
}

TreeObserver* CurrentTreeObserver()
{
    return treeObserver;
}

TreeJournal* SetTreeJournal(TreeJournal* journal)
{
    TreeJournal* previous = treeJournal;
    treeJournal = journal;
    return previous;
}

TreeJournal* CurrentTreeJournal()
{
    return treeJournal;
}

void NoteFields(Node& node)
{
    if (treeJournal != nullptr)
        treeJournal->FieldsChanging(node);
}

Node::Node()
    : level(0),
      count(0),
      prev(this),
      next(this),
      parent(this),
      firstSub(this),
      lastSub(this),
      curSub(this),
      colorIndex(0),
      state(StateLeaf),
      kind(KindPlain)
{
    strings.inBlock = 1;
}

Node::~Node() noexcept(false)
{
    ClearSubNodes();
    if (count != 0 || state != StateLeaf || curSub != this || firstSub != this || lastSub != this)
        Fatal("Fatal error \u21161 in destructor of Node");
}

void Node::ForgetCounts()
{
    for (Node* node = this;; node = node->parent) {
        if (node->rowsCache < 0 && node->sourceLinesCache < 0)
            break;
        node->rowsCache = -1;
        node->sourceLinesCache = -1;
        if (node->parent == node)
            break;
    }
}

void Node::ChangeCounts(std::optional<int> rows, std::optional<int> sourceLines)
{
    bool rowsGo = !rows || *rows != 0;
    bool sourceGo = !sourceLines || *sourceLines != 0;
    for (Node* node = this; rowsGo || sourceGo; node = node->parent) {
        if (rowsGo) {
            if (node->rowsCache < 0)
                rowsGo = false;
            else
                node->rowsCache = rows ? node->rowsCache + *rows : -1;
        }
        if (sourceGo) {
            if (node->sourceLinesCache < 0)
                sourceGo = false;
            else
                node->sourceLinesCache = sourceLines ? node->sourceLinesCache + *sourceLines : -1;
        }
        if (node->parent == node)
            break;
        // A collapsed block's rows are its lines alone.
        if (node->parent->state != StateExpanded)
            rowsGo = false;
    }
}

void Node::AdjustCounts(int rows, int sourceLines)
{
    ChangeCounts(rows, sourceLines);
}

void Node::RefreshFirstLine()
{
    const bool leftOut = FirstLineLeftOut();
    if (leftOut == firstLineLeftOut)
        return;
    firstLineLeftOut = leftOut;
    ChangeCounts(0, leftOut ? -1 : 1);
}

void Node::SetState(NodeState newState)
{
    if (state == newState)
        return;
    NoteFields(*this);
    const bool wasShown = state == StateExpanded && count > 0;
    const bool nowShown = newState == StateExpanded && count > 0;
    state = newState;
    if (wasShown == nowShown || rowsCache < 0)
        return;
    int subRows = 0;
    if (wasShown) {
        subRows = -(rowsCache - strings.count);
    } else {
        // The sub-nodes' rows now count here: take those not known yet (a block being
        // unfolded), rather than forgetting the counts of every block above.
        Node* sub = firstSub;
        for (int i = 0; i < count; ++i, sub = sub->next)
            subRows += CountRows(*sub);
    }
    ChangeCounts(subRows, 0);
}

bool Node::ClosesBare() const
{
    if (closer == CloseBare)
        return true;
    if (closer == CloseSemicolon)
        return false;
    return !BodyNeedsSemicolon(*this);
}

int Node::ColorIndex() const
{
    if (level < 1 || state == StateLeaf)
        return 0;
    if (level == 1)
        return 2;
    int shade = (level - 2) % 4;
    switch (kind) {
    case KindFor:
        return shade + 5;
    case KindIf:
        return shade + 9;
    case KindElse:
        return shade + 13;
    case KindDo:
    case KindWhile:
        return shade + 25;
    case KindSwitch:
        return shade + 45;
    default:
        return shade + 17;
    }
}

// Checks 1 to 5 of the insertions; `offset` renumbers them for operations that also remove.
void Node::CheckCanLinkAfter(const char* operation, int offset) const
{
    if (count < 0)
        Fail(offset + 1, operation);
    if (count == 0) {
        if (curSub != this || firstSub != this || lastSub != this || state != StateLeaf)
            Fail(offset + 2, operation);
        return;
    }
    if (curSub->parent != this || curSub->level != level + 1 || state == StateLeaf)
        Fail(offset + 3, operation);
    if (curSub == lastSub) {
        if (curSub->next != curSub)
            Fail(offset + 4, operation);
    } else {
        const Node* after = curSub->next;
        if (after->prev != curSub || after->parent != this || after->level != level + 1)
            Fail(offset + 5, operation);
    }
}

void Node::CheckCanLinkBefore(const char* operation, int offset) const
{
    if (count < 0)
        Fail(offset + 1, operation);
    if (count == 0) {
        if (curSub != this || firstSub != this || lastSub != this || state != StateLeaf)
            Fail(offset + 2, operation);
        return;
    }
    if (curSub->parent != this || curSub->level != level + 1 || state == StateLeaf)
        Fail(offset + 3, operation);
    if (curSub == firstSub) {
        if (curSub->prev != curSub)
            Fail(offset + 4, operation);
    } else {
        const Node* before = curSub->prev;
        if (before->next != curSub || before->parent != this || before->level != level + 1)
            Fail(offset + 5, operation);
    }
}

void Node::CountLinked(Node& sub, bool wasLeaf)
{
    if (rowsCache < 0 && sourceLinesCache < 0)
        return;  // nothing above counts this subtree
    // Counts that need nothing below the new sub-node, so that the rule of cached counts
    // holds for it.
    if (sub.rowsCache < 0 && (sub.count == 0 || sub.state != StateExpanded))
        sub.rowsCache = sub.strings.count;
    if (sub.sourceLinesCache < 0 && sub.count == 0)
        sub.sourceLinesCache = sub.strings.count;
    std::optional<int> rows = 0;
    if (state == StateExpanded)
        rows = Known(sub.rowsCache);
    std::optional<int> sourceLines = Known(sub.sourceLinesCache);
    if (sourceLines && wasLeaf)
        *sourceLines += 2;  // the braces of the new body
    ChangeCounts(rows, sourceLines);
}

void Node::LinkAfter(Node* node)
{
    const bool wasLeaf = count == 0;
    node->parent = this;
    if (count == 0) {
        node->prev = node->next = node;
        firstSub = lastSub = node;
        state = StateCollapsed;
        colorIndex = ColorIndex();
    } else if (curSub == lastSub) {
        node->prev = curSub;
        node->next = node;
        curSub->next = node;
        lastSub = node;
    } else {
        node->prev = curSub;
        node->next = curSub->next;
        curSub->next->prev = node;
        curSub->next = node;
    }
    curSub = node;
    ++count;
    CountLinked(*node, wasLeaf);
    if (wasLeaf)
        RefreshFirstLine();  // a body's empty header line is not written
}

void Node::LinkBefore(Node* node)
{
    const bool wasLeaf = count == 0;
    node->parent = this;
    if (count == 0) {
        node->prev = node->next = node;
        firstSub = lastSub = node;
        state = StateCollapsed;
        colorIndex = ColorIndex();
    } else if (curSub == firstSub) {
        node->next = curSub;
        node->prev = node;
        curSub->prev = node;
        firstSub = node;
    } else {
        node->next = curSub;
        node->prev = curSub->prev;
        curSub->prev->next = node;
        curSub->prev = node;
    }
    curSub = node;
    ++count;
    CountLinked(*node, wasLeaf);
    if (wasLeaf)
        RefreshFirstLine();  // a body's empty header line is not written
}

void Node::AddBeforeSubNode()
{
    CheckCanLinkBefore("AddBeforeSubNode");
    auto node = std::make_unique<Node>();
    node->level = level + 1;
    if (count == 0)
        NoteFields(*this);
    NoteTextMoved(this, this);  // a new block at the top level
    LinkBefore(node.release());
    if (treeJournal != nullptr)
        treeJournal->NodeLinked(*this, *curSub, curSub->prev == curSub ? nullptr : curSub->prev);
}

void Node::AddAfterSubNode()
{
    CheckCanLinkAfter("AddAfterSubNode");
    auto node = std::make_unique<Node>();
    node->level = level + 1;
    if (count == 0)
        NoteFields(*this);
    NoteTextMoved(this, this);
    LinkAfter(node.release());
    if (treeJournal != nullptr)
        treeJournal->NodeLinked(*this, *curSub, curSub->prev == curSub ? nullptr : curSub->prev);
}

void Node::CheckCurSubRemovable(const char* operation) const
{
    if (count < 1)
        Fail(1, operation);
    if (curSub->parent != this || curSub->level != level + 1 || state == StateLeaf)
        Fail(2, operation);
    const Node* x = curSub;
    if (count == 1) {
        if (x != firstSub || x != lastSub || x->next != x || x->prev != x)
            Fail(3, operation);
        return;
    }
    auto sibling = [this](const Node* s) { return s->parent == this && s->level == level + 1; };
    if (x->next == x) {
        if (x != lastSub || x->prev->next != x || !sibling(x->prev))
            Fail(4, operation);
    } else if (x->prev == x) {
        if (x != firstSub || x->next->prev != x || !sibling(x->next))
            Fail(5, operation);
    } else {
        if (x->next->prev != x || !sibling(x->next))
            Fail(6, operation);
        if (x->prev->next != x || !sibling(x->prev))
            Fail(7, operation);
    }
}

Node* Node::UnlinkCurSub()
{
    Node* x = curSub;
    std::optional<int> rows = 0;
    if (state == StateExpanded) {
        rows = Known(RowsOf(*x));
        if (rows)
            *rows = -*rows;
    }
    std::optional<int> sourceLines = Known(SourceLinesOf(*x));
    if (sourceLines)
        *sourceLines = -(*sourceLines + (count == 1 ? 2 : 0));
    Node* successor;
    if (count == 1) {
        firstSub = lastSub = this;
        state = StateLeaf;
        colorIndex = ColorIndex();
        successor = this;
    } else if (x->next == x) {
        successor = x->prev;
        successor->next = successor;
        lastSub = successor;
    } else if (x->prev == x) {
        successor = x->next;
        successor->prev = successor;
        firstSub = successor;
    } else {
        successor = x->next;
        x->prev->next = x->next;
        x->next->prev = x->prev;
    }
    // Out of the tree, the block is a tree of its own: nothing it does reaches its old parent.
    x->prev = x->next = x->parent = x;
    curSub = successor;
    --count;
    ChangeCounts(rows, sourceLines);
    if (count == 0)
        RefreshFirstLine();  // without a body the header line is written, empty or not
    return x;
}

// Deletes the subtree from the bottom up, so that a deep tree costs no stack.
void Node::DestroyTree(Node* top)
{
    // Cut off from the tree, and with nothing counted, the subtree's own unlinking touches no
    // count and climbs no further than one block.
    top->parent = top;
    Node* node = top;
    for (;;) {
        node->rowsCache = node->sourceLinesCache = -1;
        while (node->count > 0) {
            node = node->lastSub;
            node->rowsCache = node->sourceLinesCache = -1;
        }
        if (node == top)
            break;
        Node* parent = node->parent;
        parent->curSub = node;
        parent->CheckCurSubRemovable("DeleteSubNode");
        parent->UnlinkCurSub();
        delete node;
        node = parent;
    }
    delete top;
}

void Node::DeleteSubNode()
{
    CheckCurSubRemovable("DeleteSubNode");
    if (treeObserver != nullptr)
        treeObserver->NodeDeleting(*curSub);
    NoteTextComesOrGoes(*this, *curSub);
    if (treeJournal == nullptr) {
        DestroyTree(UnlinkCurSub());
        return;
    }
    // While an edit is recorded, the block goes to the journal with its subtree: taking the
    // edit back puts it back.
    if (count == 1)
        NoteFields(*this);
    Node* const after = curSub->prev == curSub ? nullptr : curSub->prev;
    Node* const removed = UnlinkCurSub();
    treeJournal->NodeUnlinked(*this, *removed, after);
}

void Node::DestroyDetached(Node* node)
{
    DestroyTree(node);
}

void Node::LinkSubNode(Node& node, Node* after)
{
    if (node.prev != &node || node.next != &node)
        Fail(1, "LinkSubNode");
    if (after == nullptr) {
        curSub = firstSub;
        CheckCanLinkBefore("LinkSubNode", 1);
        LinkBefore(&node);
    } else {
        if (after->parent != this)
            Fail(7, "LinkSubNode");
        curSub = after;
        CheckCanLinkAfter("LinkSubNode", 1);
        LinkAfter(&node);
    }
    if (node.level != level + 1)
        SetSubtreeLevel(node, level + 1);
    // The history takes back and makes again only what it recorded (edit_history.h).
    NoteTextMoved(this, this);
}

void Node::InsertSubNode(Node& node, Node* after)
{
    if (count == 0)
        NoteFields(*this);
    NoteTextComesOrGoes(*this, node);
    LinkSubNode(node, after);
    if (treeJournal != nullptr)
        treeJournal->NodeLinked(*this, node, after);
}

void Node::UnlinkSubNode(Node& node)
{
    if (node.parent != this)
        Fail(1, "UnlinkSubNode");
    curSub = &node;
    CheckCurSubRemovable("UnlinkSubNode");
    if (treeObserver != nullptr)
        treeObserver->NodeDeleting(node);
    NoteTextMoved(this, this);
    UnlinkCurSub();
}

void Node::MoveSubNodeTo(Node& node, Node& destination, Node* after)
{
    if (node.parent != this)
        Fail(1, "MoveSubNodeTo");
    for (const Node* ancestor = &destination;; ancestor = ancestor->parent) {
        if (ancestor == &node)
            Fail(2, "MoveSubNodeTo");  // would move a node into its own subtree
        if (ancestor->parent == ancestor)
            break;
    }
    curSub = &node;
    CheckCurSubRemovable("MoveSubNodeTo");
    NoteTextMoved(this, &destination);
    UnlinkCurSub();
    destination.LinkSubNode(node, after);
}

void Node::ClearSubNodes()
{
    // A cleared document is built anew from scratch: its counts are taken once afterwards.
    if (count > 0 && IsRoot())
        ForgetCounts();
    while (count > 0)
        DeleteSubNode();
}

Node& Node::operator=(const Node& source)
{
    if (&source == this)
        return *this;
    // A copy is built up block by block; the copy's counts, and those above it, are taken
    // afresh when next asked rather than kept at every step, which would climb the whole
    // depth at every block of a deep copy.
    ForgetCounts();
    // Copies level by level with a work list instead of recursion: trees can be deep.
    std::vector<std::pair<Node*, const Node*>> work{{this, &source}};
    while (!work.empty()) {
        auto [target, from] = work.back();
        work.pop_back();
        NoteFields(*target);
        target->strings = from->strings;
        target->ClearSubNodes();
        const Node* sub = from->firstSub;
        for (int i = 0; i < from->count; ++i) {
            target->AddAfterSubNode();
            work.emplace_back(target->curSub, sub);
            if (sub->next == sub)
                break;
            sub = sub->next;
        }
        if (target->state == StateLeaf && from->state != StateLeaf)
            Fatal("Fatal error \u21161 in function Node::operator=");
        target->SetState(from->state);
        target->kind = from->kind;
        target->closer = from->closer;
        target->added = from->added;
        target->keptBraces = from->keptBraces;
        target->colorIndex = target->ColorIndex();
    }
    return *this;
}

void SetSubtreeLevel(Node& top, int newLevel)
{
    top.level = newLevel;
    top.colorIndex = top.ColorIndex();
    for (Node* node = NextInSubtree(&top, top); node != nullptr; node = NextInSubtree(node, top)) {
        node->level = node->parent->level + 1;
        node->colorIndex = node->ColorIndex();
    }
}

void Node::MoveSubNodeAfter(Node& source)
{
    if (&source == this)
        Fail(13, "MoveSubNodeAfter");
    source.CheckCurSubRemovable("MoveSubNodeAfter");
    // Its checks 8 to 12 are the insertion's checks 1 to 5.
    CheckCanLinkAfter("MoveSubNodeAfter", 7);
    for (const Node* ancestor = this;; ancestor = ancestor->parent) {
        if (ancestor == source.curSub)
            Fail(14, "MoveSubNodeAfter");  // would move a node into its own subtree
        if (ancestor->parent == ancestor)
            break;
    }
    if (source.count == 1)
        NoteFields(source);
    if (count == 0)
        NoteFields(*this);
    Node* const fromAfter = source.curSub->prev == source.curSub ? nullptr : source.curSub->prev;
    Node* const toAfter = count == 0 ? nullptr : curSub;
    NoteTextMoved(&source, this);
    Node* moved = source.UnlinkCurSub();
    LinkAfter(moved);
    if (moved->level != level + 1)
        SetSubtreeLevel(*moved, level + 1);
    if (treeJournal != nullptr)
        treeJournal->NodeMoved(*moved, source, fromAfter, *this, toAfter);
}

void Node::MoveSubNodesTo(Node& destination)
{
    if (&destination == this || destination.count != 0 || destination.firstSub != &destination)
        Fail(1, "MoveSubNodesTo");
    if (count == 0)
        return;
    NoteFields(*this);
    NoteFields(destination);
    NoteTextMoved(this, &destination);
    for (const Node* ancestor = &destination;; ancestor = ancestor->parent) {
        if (ancestor == this)
            Fail(2, "MoveSubNodesTo");  // would move nodes into their own subtree
        if (ancestor->parent == ancestor)
            break;
    }
    // What the body takes away from here and brings there, the two brace lines included.
    std::optional<int> rowsLost = 0;
    if (state == StateExpanded)
        rowsLost = rowsCache >= 0 ? std::optional<int>(strings.count - rowsCache) : std::nullopt;
    int bodySource = sourceLinesCache >= 0
                         ? sourceLinesCache - (strings.count - (firstLineLeftOut ? 1 : 0))
                         : -1;
    if (bodySource < 0 && destination.sourceLinesCache >= 0) {
        bodySource = 2;
        const Node* counted = firstSub;
        for (int i = 0; i < count && bodySource >= 0; ++i, counted = counted->next)
            bodySource = counted->sourceLinesCache < 0 ? -1 : bodySource + SourceLinesOf(*counted);
    }

    Node* sub = firstSub;
    for (int i = 0; i < count; ++i) {
        if (sub->parent != this || (i + 1 < count && (sub->next == sub || sub->next->prev != sub)))
            Fail(3, "MoveSubNodesTo");
        sub->parent = &destination;
        if (sub->level != destination.level + 1)
            SetSubtreeLevel(*sub, destination.level + 1);
        sub = sub->next;
    }
    if (lastSub->next != lastSub || firstSub->prev != firstSub)
        Fail(3, "MoveSubNodesTo");

    destination.firstSub = firstSub;
    destination.lastSub = lastSub;
    destination.curSub = lastSub;
    destination.count = count;
    destination.state = StateCollapsed;
    destination.colorIndex = destination.ColorIndex();
    destination.ChangeCounts(0, Known(bodySource));
    destination.RefreshFirstLine();

    firstSub = lastSub = curSub = this;
    count = 0;
    state = StateLeaf;
    colorIndex = ColorIndex();
    ChangeCounts(rowsLost, bodySource >= 0 ? std::optional<int>(-bodySource) : std::nullopt);
    RefreshFirstLine();
    if (treeJournal != nullptr)
        treeJournal->SubNodesMoved(*this, destination);
}

}  // namespace quillet
static_assert(sizeof(quillet::Node) <= 60, "a block takes 60 bytes");
// A line list finds its block where it lies.
static_assert(std::is_standard_layout_v<quillet::Node> && offsetof(quillet::Node, strings) == 0);
