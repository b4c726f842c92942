#pragma once

#include "model/source_line.h"

namespace quillet {

class Node;

// The never-empty, doubly linked line list of a block. Insertions and deletions happen at
// `current`; every operation leaves `current` at a defined line.
class StringsOfNode {
public:
    int count : 31;             // number of lines, 1 or more
    // Whether this is the line list of a block (its `strings`), rather than a free-standing
    // list. A block's list is the first thing in it, so the block needs no link back.
    unsigned inBlock : 1 = 0;
    Ref<StringOfNode> first;    // the first line; its prev is itself
    Ref<StringOfNode> last;     // the last line; its next is itself
    Ref<StringOfNode> current;  // where the next insertion or deletion happens; one of ours

    // The block that holds this list, or nullptr for a free-standing list. Changes in the
    // number of lines go into the block's cached counts.
    Node* Owner() const
    {
        return inBlock != 0 ? reinterpret_cast<Node*>(const_cast<StringsOfNode*>(this))
                            : nullptr;
    }

    StringsOfNode();
    ~StringsOfNode();
    StringsOfNode(const StringsOfNode&) = delete;
    StringsOfNode& operator=(const StringsOfNode& source);

    void AddBeforeString();
    void AddAfterString();
    void DeleteString();
    void ClearStrings();

    // Moves lines between lists by relinking, so that their objects (and pointers to them)
    // survive. The caller passes how many lines move: counting them would make moving the
    // rest of a file at every brace quadratic. `current` ends where deleting the moved lines
    // one by one and appending them to the destination would leave it.

    // Moves `from` and every line after it to the end of `destination`. `from` must not be
    // the first line (the list keeps at least one line); `moved` is the number of lines.
    // Afterwards our `current` is our new last line and the destination's is its last line.
    void MoveTailTo(StringOfNode* from, int moved, StringsOfNode& destination);

    // Moves every line before `upTo` to the front of `destination`, in order. `moved` is the
    // number of lines before `upTo`, which must not be the first line. Afterwards our
    // `current` is `upTo`; the destination's stays where it was.
    void MoveHeadTo(StringOfNode* upTo, int moved, StringsOfNode& destination);

    // Moves every line of `source` to the end of this list, whose `current` becomes its last
    // line; `source` is left with one new empty line.
    void TakeAllFrom(StringsOfNode& source);

    // The line at 1-based position `index`, or nullptr past the end.
    StringOfNode* LineAt(int index) const;

    // What the edit history needs to make and take back recorded changes, with the very same
    // line objects. Linking and unlinking a given line tell the journal nothing; a move of a
    // range tells it as every move does.

    // Links `line`, which belongs to no list, right after `after` (nullptr: as the first).
    void LinkLine(StringOfNode& line, StringOfNode* after);
    // Takes `line` out of the list without destroying it; the list keeps at least one line.
    void UnlinkLine(StringOfNode& line);
    // Moves the `moved` lines from `first` to `last` (in list order) to `destination`, right
    // after `after` (nullptr: at its front). At least one line stays here.
    void MoveRange(StringOfNode& from, StringOfNode& to, int moved, StringsOfNode& destination,
                   StringOfNode* after);

private:
    void CountChanged(int added);
};

}  // namespace quillet
