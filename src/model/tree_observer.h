#pragma once

namespace quillet {

struct StringOfNode;
class StringsOfNode;
class Node;

// The view keeps plain pointers into the tree (its first visible row, the rows on screen).
// The tree tells an installed observer before it destroys a block or a line, and after it
// moves lines from one block to another, so that such pointers can follow or step aside.
// Nothing is reported while no observer is installed, as while a file is loaded.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;

    // `node`, with its lines and its whole subtree, is about to be destroyed. It is still
    // linked into the tree.
    virtual void NodeDeleting(Node& node) = 0;

    // `line` is about to be unlinked from `list` and destroyed. It is still linked.
    virtual void LineDeleting(StringsOfNode& list, StringOfNode& line) = 0;

    // The lines from `first` to `last` (in list order) have moved from `from` to `to`.
    virtual void LinesMoved(StringsOfNode& from, StringsOfNode& to, StringOfNode& first,
                            StringOfNode& last) = 0;
};

// Installs the observer (nullptr for none) and returns the previous one.
TreeObserver* SetTreeObserver(TreeObserver* observer);
TreeObserver* CurrentTreeObserver();

}  // namespace quillet
