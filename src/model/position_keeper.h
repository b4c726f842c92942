#pragma once

#include "model/rows.h"
#include "model/tree_observer.h"

#include <vector>

namespace quillet {

// Keeps stored positions into the tree (the view's first and last visible rows, the rows on
// screen, the cursor) naming existing rows while edits change the tree, so that none of them
// is ever left pointing at a destroyed block or line. It is the tree observer while it lives
// and puts the previous one back when it goes.
//
// While an edit runs, a position whose line or block is about to be destroyed moves to the
// row above it, found while the tree is still whole; when there is no row above, it becomes
// the null pair and is marked to go to row 1 once the edit is over. A position on a line that
// moves to another block follows the line. After the edit, Settle finishes the job.
class PositionKeeper : public TreeObserver {
public:
    PositionKeeper();
    ~PositionKeeper() override;
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

    // Keeps `pos`, or the pair of fields `node` and `line`, valid from now on. The fields must
    // outlive the keeper.
    void Track(LinePos& pos);
    void Track(Node*& node, StringOfNode*& line);
    // Keeps the pair on its line wherever the line moves, even into a collapsed block, and
    // makes both null when the line or its block is destroyed: for what belongs to a line
    // rather than to a row, as a problem found in it.
    void Follow(Node*& node, StringOfNode*& line);

    // To be called after every edit, before anything is drawn: positions marked for row 1 go
    // to the first line of `root`'s first block, and positions that the edit has hidden inside
    // a collapsed block go to the row above them (that block's last line, or the last line
    // of its outermost collapsed ancestor). Returns whether any position was moved off its
    // line since the last call.
    bool Settle(Node& root);

    // Whether the last Settle found the position moved off its line (a position that only
    // followed its line into another block has not moved). Pass the tracked field itself.
    bool Moved(Node* const& node) const;
    bool Moved(const LinePos& pos) const { return Moved(pos.node); }

    void NodeDeleting(Node& node) override;
    void LineDeleting(StringsOfNode& list, StringOfNode& line) override;
    void LinesMoved(StringsOfNode& from, StringsOfNode& to, StringOfNode& first,
                    StringOfNode& last) override;

private:
    struct Slot {
        Node** node;
        StringOfNode** line;
        bool toRowOne = false;  // its row went with no row above it: row 1 after the edit
        bool pending = false;   // moved off its line since the last Settle
        bool moved = false;     // what the last Settle found
        bool followOnly = false;  // follows its line, is dropped with it, never settles
        bool inTransit = false;   // followed, its line in a list outside the tree (node null)
    };

    void MoveTo(Slot& slot, LinePos target);

    std::vector<Slot> slots;
    TreeObserver* previous;
};

}  // namespace quillet
