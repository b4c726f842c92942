#include "model/position_keeper.h"

#include "model/line_list.h"
#include "model/node.h"

namespace quillet {

namespace {

// Whether `node` is `top` or lies in its subtree.
bool IsWithin(const Node* node, const Node& top)
{
    while (node->level > top.level)
        node = node->parent;
    return node == &top;
}

// Whether `line` is one of `list`'s lines: the end of its list that is nearer tells.
bool LiesIn(const StringOfNode* line, const StringsOfNode& list)
{
    const StringOfNode* back = line;
    const StringOfNode* ahead = line;
    for (;;) {
        if (back->prev == back)
            return back == list.first;
        if (ahead->next == ahead)
            return ahead == list.last;
        back = back->prev;
        ahead = ahead->next;
    }
}

// The row that shows `pos`: `pos` itself when it is a row, else the row above it, the last
// line of the outermost collapsed block that hides it. The root counts as expanded.
LinePos ShownRow(LinePos pos)
{
    Node* outermost = nullptr;
    for (Node* node = pos.node; !node->IsRoot(); node = node->parent) {
        Node* parent = node->parent;
        if (!parent->IsRoot() && parent->state != StateExpanded)
            outermost = parent;
    }
    if (outermost == nullptr)
        return pos;
    return {outermost, outermost->strings.last};
}

}  // namespace

PositionKeeper::PositionKeeper() : previous(SetTreeObserver(this)) {}

PositionKeeper::~PositionKeeper()
{
    if (CurrentTreeObserver() == this)
        SetTreeObserver(previous);
}

void PositionKeeper::Track(LinePos& pos)
{
    Track(pos.node, pos.line);
}

void PositionKeeper::Track(Node*& node, StringOfNode*& line)
{
    slots.push_back({&node, &line});
}

void PositionKeeper::Follow(Node*& node, StringOfNode*& line)
{
    Slot slot{&node, &line};
    slot.followOnly = true;
    slots.push_back(slot);
}

void PositionKeeper::MoveTo(Slot& slot, LinePos target)
{
    if (slot.followOnly) {
        *slot.node = nullptr;
        *slot.line = nullptr;
        return;
    }
    *slot.node = target.node;
    *slot.line = target.line;
    slot.toRowOne = target.IsNull();
    slot.pending = true;
}

void PositionKeeper::NodeDeleting(Node& node)
{
    for (Slot& slot : slots) {
        if (*slot.node != nullptr && IsWithin(*slot.node, node))
            MoveTo(slot, PrevRow({&node, node.strings.first}));
    }
}

void PositionKeeper::LineDeleting(StringsOfNode& list, StringOfNode& line)
{
    if (list.Owner() == nullptr) {
        for (Slot& slot : slots) {
            if (slot.inTransit && *slot.line == &line) {
                *slot.line = nullptr;
                slot.inTransit = false;
            }
        }
        return;
    }
    for (Slot& slot : slots) {
        if (*slot.line == &line)
            MoveTo(slot, PrevRow({list.Owner(), &line}));
    }
}

void PositionKeeper::LinesMoved(StringsOfNode& from, StringsOfNode& to, StringOfNode&,
                                StringOfNode&)
{
    if (from.Owner() == nullptr) {
        // Lines that the analysis parked in a list of its own come back into the tree.
        if (to.Owner() == nullptr)
            return;
        for (Slot& slot : slots) {
            if (slot.inTransit && LiesIn(*slot.line, to)) {
                *slot.node = to.Owner();
                slot.inTransit = false;
            }
        }
        return;
    }
    for (Slot& slot : slots) {
        if (slot.followOnly && *slot.node == from.Owner() && *slot.line != nullptr &&
            to.Owner() == nullptr && LiesIn(*slot.line, to)) {
            // Followed while out of the tree; dropped after the edit if it never returns.
            *slot.node = nullptr;
            slot.inTransit = true;
            continue;
        }
        if (*slot.node != from.Owner() || *slot.line == nullptr || !LiesIn(*slot.line, to))
            continue;
        if (to.Owner() != nullptr)
            *slot.node = to.Owner();
        else
            MoveTo(slot, {from.Owner(), from.last});  // the line has left the tree
    }
}

bool PositionKeeper::Settle(Node& root)
{
    bool any = false;
    for (Slot& slot : slots) {
        if (slot.followOnly)
            continue;
        if (slot.toRowOne) {
            slot.toRowOne = false;
            *slot.node = root.count > 0 ? root.firstSub : nullptr;
            *slot.line = root.count > 0 ? root.firstSub->strings.first : nullptr;
            slot.pending = true;
        } else if (*slot.node != nullptr && *slot.line != nullptr) {
            LinePos pos{*slot.node, *slot.line};
            LinePos shown = ShownRow(pos);
            if (shown != pos) {
                *slot.node = shown.node;
                *slot.line = shown.line;
                slot.pending = true;
            }
        }
        slot.moved = slot.pending;
        slot.pending = false;
        any = any || slot.moved;
    }
    return any;
}

bool PositionKeeper::Moved(Node* const& node) const
{
    for (const Slot& slot : slots) {
        if (slot.node == &node)
            return slot.moved;
    }
    return false;
}

}  // namespace quillet
