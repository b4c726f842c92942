#pragma once

namespace quillet {

struct StringOfNode;
class StringsOfNode;
class Node;

// While an edit is being recorded (the edit history), the tree tells the installed journal
// every change of its shape as it makes it, with what is needed to make it again or take it
// back. Blocks and lines that the edit takes out of the tree are then not destroyed: the
// journal keeps them, so that taking the edit back puts the very same objects back, and every
// position that names them stays good. Changes of a line's text reach the history through
// the text watcher (line_text.h). Nothing is reported while no journal is installed, as while
// a file is loaded.
class TreeJournal {
public:
    virtual ~TreeJournal() = default;

    // `node` has been linked under `parent`, right after `after` (nullptr: as the first).
    virtual void NodeLinked(Node& parent, Node& node, Node* after) = 0;
    // `node` has been taken out from under `parent`, where it stood right after `after`
    // (nullptr: it was the first). The journal now owns it.
    virtual void NodeUnlinked(Node& parent, Node& node, Node* after) = 0;
    // `node` has moved from under `from` (after `fromAfter`) to under `to` (after `toAfter`).
    virtual void NodeMoved(Node& node, Node& from, Node* fromAfter, Node& to, Node* toAfter) = 0;
    // Every sub-node of `from` has moved to `to`, which had none.
    virtual void SubNodesMoved(Node& from, Node& to) = 0;
    // `line` has been linked into `list` right after `after` (nullptr: as the first).
    virtual void LineLinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after) = 0;
    // `line` has been taken out of `list`, where it stood after `after`. The journal owns it.
    virtual void LineUnlinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after) = 0;
    // The `count` lines from `first` to `last` have moved from `from`, where they stood after
    // `fromAfter`, to `to`, right after `toAfter` (nullptr: at the front).
    virtual void LinesMoved(StringsOfNode& from, StringOfNode* fromAfter, StringsOfNode& to,
                            StringOfNode* toAfter, StringOfNode& first, StringOfNode& last,
                            int count) = 0;
    // The state, kind, closer, added marks or kept braces of `node` are about to change.
    virtual void FieldsChanging(Node& node) = 0;
};

// Installs the journal (nullptr for none) and returns the previous one. A global: blocks do not
// know their document, and one edit at a time is recorded, on the window's thread.
TreeJournal* SetTreeJournal(TreeJournal* journal);
TreeJournal* CurrentTreeJournal();

// Tells the journal, if any, that fields of `node` are about to change.
void NoteFields(Node& node);

}  // namespace quillet
