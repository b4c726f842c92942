/*
 * Keeps the lines of a block in a doubly linked list whose ends point at themselves instead of at
 * null, so that `prev == this` or `next == this` marks an end. Insertions and deletions work at
 * `current` and handle one line; the moves relink a whole run in a fixed number of steps and trust
 * the caller's number of lines. After relinking, CountChanged passes the difference to the owning
 * block. The observer hears of a deletion before the line is unlinked but of a move after it. The
 * journal is told last, with the neighbours the lines had, and LinkLine, UnlinkLine and MoveRange
 * accept positions in that same form.
 */
#include "model/line_list.h"

#include "model/integrity.h"
#include "model/node.h"
#include "model/tree_journal.h"
#include "model/tree_observer.h"

#include <string>

namespace quillet {

namespace {

// `check` tells apart the tests within one operation, so the message names the broken rule:
// Fail(2, "DeleteString") ends in "2 in function DeleteString".
[[noreturn]] void Fail(int check, const char* operation)
{
    Fatal("Fatal error \u2116" + std::to_string(check) + " in function " + operation);
}

// True when `moved` lines, walked from `from`, end exactly at `end`.
[[maybe_unused]] bool RunEnds(const StringOfNode* from, int moved, const StringOfNode* end)
{
    // The first line counts as one, so 3 lines take 2 steps. Reaching the end of the list early
    // gives false. The walk grows with the run, which is why the moves do it only under
    // QUILLET_EXPENSIVE_CHECKS.
    const StringOfNode* line = from;
    for (int i = 1; i < moved; ++i) {
        if (line->next == line)
            return false;
        line = line->next;
    }
    return line == end;
}

// `line` comes into a list or goes out of it.
void NoteLineComesOrGoes(const StringOfNode& line)
{
    // Other lines leave the layout number as it is, so that what was read from the conditional
    // lines stays usable during ordinary edits.
    if (line.text.ReadsAsConditional())
        ConditionalLayoutChanged();
}

}  // namespace

StringsOfNode::StringsOfNode() : count(1)
{
    // The list relies on a new line pointing at itself both ways: as the only line it is both the
    // first and the last.
    first = last = current = new StringOfNode;
}

StringsOfNode::~StringsOfNode()
{
    // The lines go with their block, which the observer has already been told about; a
    // report per line would reach it from inside a destructor.
    struct Silence {
        // Silence puts the observer back when the destructor ends, after the last line is deleted.
        TreeObserver* saved = SetTreeObserver(nullptr);
        ~Silence() { SetTreeObserver(saved); }
    } silence;
    // The block goes too: its counts no longer matter.
    inBlock = 0;
    // With `inBlock` at 0, Owner() is nullptr, so none of these deletions reaches the block.
    ClearStrings();
    // ClearStrings empties the last remaining line but keeps it, so it has to be freed here.
    delete first;
}

// Called once the links and `count` are right, because the block refreshes its first line from the
// list. A free-standing list has no counts to adjust.
void StringsOfNode::CountChanged(int added)
{
    if (Owner() == nullptr)
        return;
    Owner()->AdjustCounts(added, added);
    // The first line may be another one now, or emptied.
    Owner()->RefreshFirstLine();
}

// Makes an empty line before `current` and goes to it. In a list A B with `current` at A, the new
// line N gives N A B, and `first` and `current` are both N.
void StringsOfNode::AddBeforeString()
{
    if (current->prev == current) {
        if (current != first)
            Fail(1, "AddBeforeString");
        auto* line = new StringOfNode;
        // N's own `prev` is left alone: still pointing at itself, it marks N as the first line.
        current->prev = line;
        line->next = current;
        first = line;
        current = line;
    } else {
        if (current->prev->next != current)
            Fail(2, "AddBeforeString");
        auto* line = new StringOfNode;
        line->prev = current->prev;
        line->next = current;
        current->prev->next = line;
        current->prev = line;
        current = line;
    }
    ++count;
    CountChanged(1);
    // The journal gets the line that N follows, or nullptr at the front, which is how LinkLine
    // takes a position.
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LineLinked(*this, *current, current->prev == current ? nullptr : current->prev);
}

// The mirror image of AddBeforeString. Called repeatedly it appends in order, since `current`
// moves to each new line; operator= builds its copy this way.
void StringsOfNode::AddAfterString()
{
    if (current->next == current) {
        if (current != last)
            Fail(1, "AddAfterString");
        auto* line = new StringOfNode;
        current->next = line;
        line->prev = current;
        last = line;
        current = line;
    } else {
        if (current->next->prev != current)
            Fail(2, "AddAfterString");
        auto* line = new StringOfNode;
        line->next = current->next;
        line->prev = current;
        current->next->prev = line;
        current->next = line;
        current = line;
    }
    ++count;
    CountChanged(1);
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LineLinked(*this, *current, current->prev);
}

// Removes `current` and goes to the line after it, or to the one before when the last line goes:
// from A B C, deleting B leaves `current` at C, and deleting C then leaves it at A.
void StringsOfNode::DeleteString()
{
    if (count < 1)
        Fail(1, "DeleteString");
    // The only line is emptied instead of removed, which keeps the list from ever being empty. The
    // number of lines stays 1, so only the block's first line needs a refresh.
    if (count == 1) {
        if (current->prev != current || current->next != current || current != first ||
            current != last)
            Fail(2, "DeleteString");
        current->text.clear();
        if (Owner() != nullptr)
            Owner()->RefreshFirstLine();
        return;
    }

    // The links are checked in full before the observer or the layout number is touched, and
    // before anything is relinked.
    StringOfNode* old = current;
    if (old->prev == old) {
        if (old != first)
            Fail(3, "DeleteString");
    } else if (old->next == old) {
        if (old != last)
            Fail(4, "DeleteString");
    } else if (old->prev->next != old || old->next->prev != old) {
        Fail(5, "DeleteString");
    }
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LineDeleting(*this, *old);
    NoteLineComesOrGoes(*old);

    // Read now, because the links of `old` are reset below and the journal needs to know where the
    // line stood.
    StringOfNode* const after = old->prev == old ? nullptr : old->prev;
    StringOfNode* successor;
    if (old->prev == old) {
        successor = old->next;
        successor->prev = successor;
        first = successor;
    } else if (old->next == old) {
        successor = old->prev;
        successor->next = successor;
        last = successor;
    } else {
        successor = old->next;
        old->prev->next = old->next;
        old->next->prev = old->prev;
    }
    // A line outside the lists points at itself; LinkLine refuses any other when the line is put
    // back.
    old->prev = old->next = old;
    --count;
    current = successor;
    CountChanged(-1);
    // While an edit is recorded, the line goes to the journal: taking the edit back puts it
    // back.
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LineUnlinked(*this, *old, after);
    else
        delete old;
}

void StringsOfNode::ClearStrings()
{
    // Starting at the end, each deletion leaves `current` at the new last line, so the loop walks
    // backwards: 3 lines take 2 removals, and the final call empties the first.
    current = last;
    while (count > 1)
        DeleteString();
    DeleteString();
}

// Copies the lines one by one and leaves `current` at the last. The source's ends are checked
// before our own lines are cleared; its inner links are checked as the copy reaches them.
StringsOfNode& StringsOfNode::operator=(const StringsOfNode& source)
{
    if (&source == this)
        return *this;
    if (source.count < 1)
        Fatal("Fatal error \u21161 in operator =");
    if (source.first->prev != source.first)
        Fatal("Fatal error \u21162 in operator =");
    if (source.last->next != source.last)
        Fatal("Fatal error \u21163 in operator =");

    // One empty line remains with `current` on it. It takes the first text, so a source of 4 lines
    // needs 3 insertions.
    ClearStrings();
    first->text = source.first->text;
    const StringOfNode* copied = source.first;
    for (int i = 1; i < source.count; ++i) {
        if (copied->next->prev != copied)
            Fatal("Fatal error \u21164 in operator =");
        copied = copied->next;
        AddAfterString();
        current->text = copied->text;
    }
    // A source of one line makes no insertion, so this is the refresh that sees the first line's
    // new text.
    if (Owner() != nullptr)
        Owner()->RefreshFirstLine();
    return *this;
}

// From A B C D with `from` at C and `moved` 2, this list keeps A B and a destination X becomes X C
// D.
void StringsOfNode::MoveTailTo(StringOfNode* from, int moved, StringsOfNode& destination)
{
    // `moved` has to stay below `count` because at least one line remains here.
    if (&destination == this || from == first || from->prev == from || moved < 1 ||
        moved >= count)
        Fail(1, "MoveTailTo");
    if (from->prev->next != from || last->next != last ||
        destination.last->next != destination.last)
        Fail(2, "MoveTailTo");
#ifdef QUILLET_EXPENSIVE_CHECKS
    if (!RunEnds(from, moved, last))
        Fail(3, "MoveTailTo");
#endif
    NoteTextMoved(Owner(), destination.Owner());
    // These three positions are overwritten by the relinking, but the second list, the observer or
    // the journal still needs them.
    StringOfNode* movedLast = last;
    StringOfNode* const fromAfter = from->prev;
    StringOfNode* const toAfter = destination.last;
    last = from->prev;
    last->next = last;
    current = last;

    destination.last->next = from;
    from->prev = destination.last;
    destination.last = movedLast;
    destination.current = movedLast;

    count -= moved;
    destination.count += moved;
    // Both blocks learn their new counts only after both lists are whole again.
    CountChanged(-moved);
    destination.CountChanged(moved);
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LinesMoved(*this, destination, *from, *movedLast);
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LinesMoved(*this, fromAfter, destination, toAfter, *from, *movedLast, moved);
}

// From A B C with `upTo` at C and `moved` 2, this list keeps C and a destination X becomes A B X.
void StringsOfNode::MoveHeadTo(StringOfNode* upTo, int moved, StringsOfNode& destination)
{
    if (&destination == this || upTo == first || upTo->prev == upTo || moved < 1 ||
        moved >= count)
        Fail(1, "MoveHeadTo");
    if (upTo->prev->next != upTo || first->prev != first ||
        destination.first->prev != destination.first)
        Fail(2, "MoveHeadTo");
#ifdef QUILLET_EXPENSIVE_CHECKS
    if (!RunEnds(first, moved, upTo->prev))
        Fail(3, "MoveHeadTo");
#endif
    NoteTextMoved(Owner(), destination.Owner());
    StringOfNode* movedFirst = first;
    // Has to be read before `upTo->prev` is made to point at `upTo` itself, or the end of the run
    // would be lost.
    StringOfNode* movedLast = upTo->prev;
    first = upTo;
    upTo->prev = upTo;
    current = upTo;

    movedLast->next = destination.first;
    destination.first->prev = movedLast;
    destination.first = movedFirst;
    movedFirst->prev = movedFirst;

    count -= moved;
    destination.count += moved;
    CountChanged(-moved);
    destination.CountChanged(moved);
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LinesMoved(*this, destination, *movedFirst, *movedLast);
    // Both positions are nullptr: the run stood at the front of one list and now stands at the
    // front of the other.
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LinesMoved(*this, nullptr, destination, nullptr, *movedFirst, *movedLast, moved);
}

// Moves the lines themselves, so pointers to them stay good, and gives the source one new empty
// line in their place.
void StringsOfNode::TakeAllFrom(StringsOfNode& source)
{
    if (&source == this || source.count < 1 || source.first->prev != source.first ||
        source.last->next != source.last)
        Fail(1, "TakeAllFrom");
    if (last->next != last)
        Fail(2, "TakeAllFrom");
    if (CurrentTreeJournal() != nullptr) {
        // Recorded as two steps that can each be made and taken back: the source's new line
        // comes first, so that no list is ever left without a line.
        StringOfNode* const lastTaken = source.last;
        const int moved = source.count;
        // The empty line has to go in after the last one. With 2 lines in the source, `count` is
        // then 3 and moving 2 passes MoveRange's rule that one line stays.
        source.current = source.last;
        source.AddAfterString();
        source.MoveRange(*source.first, *lastTaken, moved, *this, last);
        source.current = source.first;
        current = last;
        return;
    }
    NoteTextMoved(source.Owner(), Owner());
    StringOfNode* movedFirst = source.first;
    StringOfNode* movedLast = source.last;

    last->next = movedFirst;
    movedFirst->prev = last;
    last = movedLast;
    current = last;
    const int moved = source.count;
    count += moved;

    source.first = source.last = source.current = new StringOfNode;
    source.count = 1;

    // The source loses its lines but gains the empty one: with 5 lines taken, this block gets +5
    // and the source's block -4.
    CountChanged(moved);
    source.CountChanged(1 - moved);
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LinesMoved(source, *this, *movedFirst, *movedLast);
}

void StringsOfNode::LinkLine(StringOfNode& line, StringOfNode* after)
{
    // Only a line that points at itself belongs to no list; linking one that is still in a list
    // would tie the two lists together.
    if (line.prev != &line || line.next != &line)
        Fail(1, "LinkLine");
    NoteLineComesOrGoes(line);
    if (after == nullptr) {
        if (first->prev != first)
            Fail(2, "LinkLine");
        // `line.prev` already points at the line itself, which is what a first line needs. In the
        // same way `line.next` stays untouched below when the line becomes the last.
        line.next = first;
        first->prev = &line;
        first = &line;
    } else {
        if (after->next != after && after->next->prev != after)
            Fail(3, "LinkLine");
        if (after->next == after) {
            if (after != last)
                Fail(4, "LinkLine");
            last = &line;
        } else {
            line.next = after->next;
            after->next->prev = &line;
        }
        line.prev = after;
        after->next = &line;
    }
    current = &line;
    ++count;
    CountChanged(1);
}

// Leaves the line alive and pointing at itself, ready for LinkLine. Unlike DeleteString it takes
// any line, not just `current`, and refuses the only one instead of emptying it.
void StringsOfNode::UnlinkLine(StringOfNode& line)
{
    if (count < 2)
        Fail(1, "UnlinkLine");
    NoteLineComesOrGoes(line);
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LineDeleting(*this, line);
    if (line.prev == &line) {
        if (first != &line)
            Fail(2, "UnlinkLine");
        first = line.next;
        first->prev = first;
        // `current` lands where DeleteString would leave it: on the next line, or on the previous
        // one when the last line goes.
        current = first;
    } else if (line.next == &line) {
        if (last != &line)
            Fail(3, "UnlinkLine");
        last = line.prev;
        last->next = last;
        current = last;
    } else {
        if (line.prev->next != &line || line.next->prev != &line)
            Fail(4, "UnlinkLine");
        line.prev->next = line.next;
        line.next->prev = line.prev;
        current = line.next;
    }
    line.prev = line.next = &line;
    --count;
    CountChanged(-1);
}

// From A B C D with the run B to C, `moved` 2 and a destination X Y after X, this list becomes A D
// with `current` at A, and the destination X B C Y with `current` at C.
void StringsOfNode::MoveRange(StringOfNode& from, StringOfNode& to, int moved,
                              StringsOfNode& destination, StringOfNode* after)
{
    if (&destination == this || moved < 1 || moved >= count)
        Fail(1, "MoveRange");
#ifdef QUILLET_EXPENSIVE_CHECKS
    if (!RunEnds(&from, moved, &to))
        Fail(2, "MoveRange");
#endif
    NoteTextMoved(Owner(), destination.Owner());
    // Out of this list.
    StringOfNode* const before = from.prev == &from ? nullptr : from.prev;
    StringOfNode* const behind = to.next == &to ? nullptr : to.next;
    // `behind` cannot be nullptr here as well: `moved` is below `count`, so a line remains on at
    // least one side of the run.
    if (before == nullptr) {
        first = behind;
        first->prev = first;
    } else if (behind == nullptr) {
        last = before;
        last->next = last;
    } else {
        before->next = behind;
        behind->prev = before;
    }
    current = before != nullptr ? before : first.get();
    count -= moved;
    // Into the destination.
    if (after == nullptr) {
        to.next = destination.first;
        destination.first->prev = &to;
        from.prev = &from;
        destination.first = &from;
    } else {
        // Read before `after->next` is overwritten; nullptr means that the run becomes the new end
        // of the destination.
        StringOfNode* const following = after->next == after ? nullptr : after->next;
        after->next = &from;
        from.prev = after;
        if (following == nullptr) {
            to.next = &to;
            destination.last = &to;
        } else {
            to.next = following;
            following->prev = &to;
        }
    }
    destination.current = &to;
    destination.count += moved;
    CountChanged(-moved);
    destination.CountChanged(moved);
    if (TreeObserver* observer = CurrentTreeObserver())
        observer->LinesMoved(*this, destination, from, to);
    // `before` is the place the run left and `after` the place it went to, so the journal has both
    // ends of the move.
    if (TreeJournal* journal = CurrentTreeJournal())
        journal->LinesMoved(*this, before, destination, after, from, to, moved);
}

StringOfNode* StringsOfNode::LineAt(int index) const
{
    // Positions start at 1, so LineAt(1) is `first` and LineAt(3) takes two steps. The last line's
    // link to itself tells that `index` is past the end.
    if (index < 1)
        return nullptr;
    StringOfNode* line = first;
    for (int i = 1; i < index; ++i) {
        if (line->next == line)
            return nullptr;
        line = line->next;
    }
    return line;
}

}  // namespace quillet
