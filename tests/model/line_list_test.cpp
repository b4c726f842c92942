/*
 * Tests a StringsOfNode, a linked list of text lines with a current line, through edits, copying,
 * lookup and moves between lists. Its ends link to themselves, it holds at least one line, and
 * edits work at the current one. Typical tests fill lists with SetLines, run an operation, compare
 * the Describe text and expect CheckLines to return an empty string. The tests of moves run the
 * same input through a copy-then-delete sequence and through the relinking call, and compare the
 * results. They also take line pointers before the call, to show afterwards that the same objects
 * arrived.
 */
#include "model/line_list.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/integrity_trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::Describe;
using testing::LinesOf;
using testing::RecordingObserver;
using testing::SetLines;
using testing::TextsOf;

TEST(StringsOfNode, NewListHoldsOneEmptyLine)
{
    StringsOfNode lines;
    EXPECT_EQ(lines.count, 1);
    EXPECT_EQ(lines.first, lines.last);
    EXPECT_EQ(lines.current, lines.first);
    EXPECT_EQ(lines.first->text, "");
    // An end of the list links to itself rather than to null, so a lone line is its own neighbour
    // on both sides. Walks stop where next equals the line.
    EXPECT_EQ(lines.first->prev, lines.first);
    EXPECT_EQ(lines.first->next, lines.first);
    EXPECT_EQ(CheckLines(lines), "");
}

struct EditCase {
    std::vector<std::string> lines;
    int current;
    const char* operation;
    std::string expected;  // as Describe shows it
};

// Runs the method by name, so that the table can hold it as text and a failure can print it. FAIL
// returns from this function alone: after an unknown name the caller still goes on to its
// comparisons.
void Apply(StringsOfNode& lines, const std::string& operation)
{
    if (operation == "AddBeforeString")
        lines.AddBeforeString();
    else if (operation == "AddAfterString")
        lines.AddAfterString();
    else if (operation == "DeleteString")
        lines.DeleteString();
    else if (operation == "ClearStrings")
        lines.ClearStrings();
    else
        FAIL() << "unknown operation " << operation;
}

TEST(StringsOfNode, EditsHappenAtTheCurrentLineAndLeaveItWhereCallersExpect)
{
    const EditCase cases[] = {
        {{"a"}, 1, "AddBeforeString", "[]|a"},
        {{"a", "b"}, 1, "AddBeforeString", "[]|a|b"},
        {{"a", "b"}, 2, "AddBeforeString", "a|[]|b"},
        {{"a"}, 1, "AddAfterString", "a|[]"},
        {{"a", "b"}, 2, "AddAfterString", "a|b|[]"},
        {{"a", "b"}, 1, "AddAfterString", "a|[]|b"},
        // Deleting moves to the following line, or to the preceding one at the end.
        {{"a", "b", "c"}, 1, "DeleteString", "[b]|c"},
        {{"a", "b", "c"}, 2, "DeleteString", "a|[c]"},
        {{"a", "b", "c"}, 3, "DeleteString", "a|[b]"},
        {{"a", "b"}, 2, "DeleteString", "[a]"},
        {{"a"}, 1, "DeleteString", "[]"},
        {{"a", "b", "c", "d", "e"}, 3, "ClearStrings", "[]"},
        {{"a"}, 1, "ClearStrings", "[]"},
    };
    for (const EditCase& c : cases) {
        StringsOfNode lines;
        SetLines(lines, c.lines, c.current);
        Apply(lines, c.operation);
        EXPECT_EQ(Describe(lines), c.expected)
            << c.operation << " at line " << c.current << " of " << c.lines.size();
        // The count is kept beside the links, so the two could drift apart; walking the list gives
        // the number to compare with.
        EXPECT_EQ(lines.count, static_cast<int>(LinesOf(lines).size()));
        EXPECT_EQ(CheckLines(lines), "") << c.operation;
    }
}

TEST(StringsOfNode, EndsFollowInsertionsAndDeletions)
{
    StringsOfNode lines;
    SetLines(lines, {"a", "b", "c"}, 1);
    lines.AddBeforeString();
    EXPECT_EQ(lines.first, lines.current);
    EXPECT_EQ(lines.current->prev, lines.current);

    lines.current = lines.last;
    lines.AddAfterString();
    EXPECT_EQ(lines.last, lines.current);
    EXPECT_EQ(lines.current->next, lines.current);

    // Taken before the deletion, because the first line object is gone afterwards. This line, a,
    // must then become its own prev.
    StringOfNode* second = lines.first->next;
    lines.current = lines.first;
    lines.DeleteString();
    EXPECT_EQ(lines.first, second);
    EXPECT_EQ(second->prev, second);

    StringOfNode* beforeLast = lines.last->prev;
    lines.current = lines.last;
    lines.DeleteString();
    EXPECT_EQ(lines.last, beforeLast);
    EXPECT_EQ(lines.current, beforeLast);
    EXPECT_EQ(beforeLast->next, beforeLast);
    EXPECT_EQ(CheckLines(lines), "");
}

TEST(StringsOfNode, DeletingTheOnlyLineEmptiesAndKeepsIt)
{
    StringsOfNode lines;
    SetLines(lines, {"only"});
    // A list holds at least one line, so deleting the only one clears its text and keeps the
    // object.
    StringOfNode* line = lines.first;
    lines.DeleteString();
    EXPECT_EQ(lines.count, 1);
    EXPECT_EQ(lines.current, line);
    EXPECT_EQ(lines.first, line);
    EXPECT_EQ(line->text, "");
}

TEST(StringsOfNode, ClearingKeepsTheObjectThatWasFirst)
{
    StringsOfNode lines;
    // The current line is b, so the test tells keeping the first line object apart from keeping
    // the current one.
    SetLines(lines, {"a", "b", "c", "d", "e"}, 2);
    StringOfNode* first = lines.first;
    lines.ClearStrings();
    EXPECT_EQ(lines.count, 1);
    EXPECT_EQ(lines.first, first);
    EXPECT_EQ(lines.current, first);
    EXPECT_EQ(first->text, "");
    EXPECT_EQ(CheckLines(lines), "");
}

TEST(StringsOfNode, CopyIsMadeOfNewLinesWithEqualTexts)
{
    const std::vector<std::vector<std::string>> sources = {
        {"a", "b", "c"}, {"only"}, {"", "x", ""}};
    // With targets of one and five lines against sources of one and three, the copy has to grow
    // the target in some pairs and shrink it in others.
    const std::vector<std::vector<std::string>> targets = {
        {"old"}, {"1", "2", "3", "4", "5"}};
    for (const auto& sourceTexts : sources) {
        for (const auto& targetTexts : targets) {
            StringsOfNode source;
            SetLines(source, sourceTexts, 1);
            const std::vector<StringOfNode*> sourceLines = LinesOf(source);
            StringsOfNode target;
            SetLines(target, targetTexts, 1);

            target = source;

            EXPECT_EQ(TextsOf(target), sourceTexts);
            EXPECT_EQ(target.count, source.count);
            EXPECT_EQ(CheckLines(target), "");
            for (StringOfNode* line : LinesOf(target)) {
                // Compares all pairs, since a line object shared with the source would let an edit
                // of one list change the other.
                for (StringOfNode* original : sourceLines)
                    EXPECT_NE(line, original);
            }
            EXPECT_EQ(TextsOf(source), sourceTexts);
            EXPECT_EQ(LinesOf(source), sourceLines);
            EXPECT_EQ(source.current, source.first);
        }
    }
}

TEST(StringsOfNode, LineAtCountsFromOne)
{
    StringsOfNode lines;
    SetLines(lines, {"a", "b", "c"});
    // Places outside 1 to count give null, here 0 and 4 for three lines. SetLines stores this
    // result as the current line, so its index has to be in range.
    EXPECT_EQ(lines.LineAt(0), nullptr);
    EXPECT_EQ(lines.LineAt(1), lines.first);
    EXPECT_EQ(lines.LineAt(2)->text, "b");
    EXPECT_EQ(lines.LineAt(3), lines.last);
    EXPECT_EQ(lines.LineAt(4), nullptr);
}

TEST(StringsOfNode, ObserverHearsOfEveryLineBeforeItIsDestroyed)
{
    StringsOfNode lines;
    SetLines(lines, {"a", "b", "c"}, 2);
    const std::vector<StringOfNode*> before = LinesOf(lines);
    RecordingObserver observer;
    lines.DeleteString();
    EXPECT_EQ(observer.linesDeleting, std::vector<StringOfNode*>{before[1]});

    // Emptying the only line destroys nothing.
    StringsOfNode single;
    single.DeleteString();
    EXPECT_EQ(observer.linesDeleting.size(), 1u);
}

// The relinking moves must leave the lists exactly as the copy-then-delete sequences that they
// replace would, but keep the line objects.

// Appends the lines from `from` on to `destination` one by one, deleting each from `source`.
void MoveTailByCopying(StringsOfNode& source, StringOfNode* from, StringsOfNode& destination)
{
    // With a|b|c|d, from b, into x, the destination grows to x|b|c|[d] and the source ends as [a],
    // because deleting its last line steps back. `from` must not be the first line: the final
    // DeleteString would then empty that line and keep it in the source.
    for (;;) {
        bool wasLast = from->next == from;
        StringOfNode* following = from->next;
        destination.current = destination.last;
        destination.AddAfterString();
        destination.current->text = from->text;
        source.current = from;
        source.DeleteString();
        if (wasLast)
            break;
        from = following;
    }
}

// `from` is at least 2 in the table, as the source must keep a line. `destinationCurrent` varies
// to show that the lines go to the end wherever the destination's current line is.
struct TailCase {
    std::vector<std::string> source;
    int from;  // 1-based
    std::vector<std::string> destination;
    int destinationCurrent;
};

const TailCase tailCases[] = {
    {{"a", "b"}, 2, {""}, 1},
    {{"a", "b", "c", "d"}, 2, {"x"}, 1},
    {{"a", "b", "c", "d"}, 4, {"x", "y", "z"}, 2},
    {{"a", "b", "c"}, 3, {"x", "y"}, 1},
};

TEST(StringsOfNode, MoveTailToEndsAsCopyingThenDeleting)
{
    for (const TailCase& c : tailCases) {
        StringsOfNode copiedSource, copiedDestination;
        SetLines(copiedSource, c.source, 1);
        SetLines(copiedDestination, c.destination, c.destinationCurrent);
        MoveTailByCopying(copiedSource, copiedSource.LineAt(c.from), copiedDestination);

        StringsOfNode source, destination;
        SetLines(source, c.source, 1);
        SetLines(destination, c.destination, c.destinationCurrent);
        std::vector<StringOfNode*> moved = LinesOf(source);
        // Leaves the lines that will move: with a|b|c|d and from 2, one pointer is dropped, and
        // the remaining 3 give the length passed to MoveTailTo.
        moved.erase(moved.begin(), moved.begin() + (c.from - 1));
        RecordingObserver observer;
        source.MoveTailTo(source.LineAt(c.from), static_cast<int>(moved.size()), destination);

        EXPECT_EQ(Describe(source), Describe(copiedSource));
        EXPECT_EQ(Describe(destination), Describe(copiedDestination));
        EXPECT_EQ(source.count, copiedSource.count);
        // For the row that moves b behind one empty line, Describe reads "[b]", as it writes no
        // bar after a leading empty line that is not current. The count of 2 is what shows that
        // the empty line stayed.
        EXPECT_EQ(destination.count, copiedDestination.count);
        EXPECT_EQ(CheckLines(source), "");
        EXPECT_EQ(CheckLines(destination), "");
        std::vector<StringOfNode*> tail = LinesOf(destination);
        tail.erase(tail.begin(), tail.begin() + static_cast<long>(c.destination.size()));
        EXPECT_EQ(tail, moved) << "the moved lines are the same objects";
        // One report covers the whole run by its first and last line. No deletion may be reported,
        // since relinking destroys no line.
        ASSERT_EQ(observer.moves.size(), 1u);
        EXPECT_EQ(observer.moves[0].from, &source);
        EXPECT_EQ(observer.moves[0].to, &destination);
        EXPECT_EQ(observer.moves[0].first, moved.front());
        EXPECT_EQ(observer.moves[0].last, moved.back());
        EXPECT_TRUE(observer.linesDeleting.empty());
    }
}

// The statement that ends at `upTo` goes into a new block: each line before it gives its text
// to the block's current line, which then gets a new empty line after it.
void MoveHeadByCopying(StringsOfNode& source, StringOfNode* upTo, StringsOfNode& destination)
{
    // The line at `upTo` stays in the source. With a|b|c|d and upTo at d, the destination ends as
    // a|b|c|[] and the source as [d]: the last line added is left empty and current.
    while (source.first != upTo) {
        destination.current->text = source.first->text;
        destination.AddAfterString();
        source.current = source.first;
        source.DeleteString();
    }
}

TEST(StringsOfNode, MoveHeadToEndsAsCopyingThenDeleting)
{
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"a", "b"}, 2},
        {{"a", "b", "c", "d"}, 2},
        {{"a", "b", "c", "d"}, 4},
    };
    for (const auto& [texts, upToIndex] : cases) {
        StringsOfNode copiedSource, copiedDestination;
        // The last line starts as current, so with a|b|c|d and place 2 the result [b]|c|d shows
        // that the move itself has to make the line at `upTo` current.
        SetLines(copiedSource, texts, static_cast<int>(texts.size()));
        MoveHeadByCopying(copiedSource, copiedSource.LineAt(upToIndex), copiedDestination);

        StringsOfNode source, destination;
        SetLines(source, texts, static_cast<int>(texts.size()));
        std::vector<StringOfNode*> moved = LinesOf(source);
        moved.resize(static_cast<size_t>(upToIndex - 1));
        // The destination's own empty line must end up behind the moved ones as the same object.
        // The copying sequence fills it with the first text instead, so the two runs agree in
        // texts, not in objects.
        StringOfNode* destinationLine = destination.first;
        RecordingObserver observer;
        source.MoveHeadTo(source.LineAt(upToIndex), upToIndex - 1, destination);

        EXPECT_EQ(Describe(source), Describe(copiedSource));
        EXPECT_EQ(Describe(destination), Describe(copiedDestination));
        EXPECT_EQ(source.count, copiedSource.count);
        EXPECT_EQ(destination.count, copiedDestination.count);
        EXPECT_EQ(CheckLines(source), "");
        EXPECT_EQ(CheckLines(destination), "");
        std::vector<StringOfNode*> head = LinesOf(destination);
        EXPECT_EQ(head.back(), destinationLine);
        head.pop_back();
        EXPECT_EQ(head, moved);
        ASSERT_EQ(observer.moves.size(), 1u);
        EXPECT_EQ(observer.moves[0].from, &source);
        EXPECT_EQ(observer.moves[0].to, &destination);
        EXPECT_EQ(observer.moves[0].first, moved.front());
        EXPECT_EQ(observer.moves[0].last, moved.back());
    }
}

TEST(StringsOfNode, MoveHeadToPutsTheLinesInFrontOfALongerList)
{
    StringsOfNode source, destination;
    SetLines(source, {"a", "b", "c"}, 1);
    SetLines(destination, {"x", "y", "z"}, 2);
    // Two lines go in front of x. The destination's current line stays y, though its place changes
    // from 2 to 4; the source's current line a leaves, and c becomes current there.
    source.MoveHeadTo(source.LineAt(3), 2, destination);
    EXPECT_EQ(Describe(source), "[c]");
    EXPECT_EQ(Describe(destination), "a|b|x|[y]|z");
    EXPECT_EQ(destination.count, 5);
    EXPECT_EQ(CheckLines(destination), "");
}

TEST(StringsOfNode, TakeAllFromEndsAsAppendingCopies)
{
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"a"}, {"x"}},
        {{"a", "b"}, {"x", "y", "z"}},
        {{""}, {"x", ""}},
    };
    for (const auto& [ownTexts, sourceTexts] : cases) {
        // The sequence that joins a block with the one after it.
        StringsOfNode copied, copiedSource;
        SetLines(copied, ownTexts, 1);
        SetLines(copiedSource, sourceTexts, 1);
        // Each AddAfterString makes its new line current, so the end needs setting just once.
        // Joining a|b with x|y|z gives a|b|x|y|[z].
        copied.current = copied.last;
        for (const std::string& text : TextsOf(copiedSource)) {
            copied.AddAfterString();
            copied.current->text = text;
        }

        StringsOfNode lines, source;
        SetLines(lines, ownTexts, 1);
        SetLines(source, sourceTexts, 1);
        const std::vector<StringOfNode*> moved = LinesOf(source);
        RecordingObserver observer;
        lines.TakeAllFrom(source);

        EXPECT_EQ(Describe(lines), Describe(copied));
        EXPECT_EQ(lines.count, copied.count);
        EXPECT_EQ(CheckLines(lines), "");
        std::vector<StringOfNode*> tail = LinesOf(lines);
        tail.erase(tail.begin(), tail.begin() + static_cast<long>(ownTexts.size()));
        EXPECT_EQ(tail, moved);
        // This move takes the source's first line along with the rest, so the source needs a new
        // empty line object to keep its minimum of one line.
        EXPECT_EQ(Describe(source), "[]");
        EXPECT_EQ(source.count, 1);
        EXPECT_EQ(CheckLines(source), "");
        for (StringOfNode* line : moved)
            EXPECT_NE(source.first, line);
        ASSERT_EQ(observer.moves.size(), 1u);
        EXPECT_EQ(observer.moves[0].from, &source);
        EXPECT_EQ(observer.moves[0].to, &lines);
        EXPECT_EQ(observer.moves[0].first, moved.front());
        EXPECT_EQ(observer.moves[0].last, moved.back());
    }
}

TEST(StringsOfNode, LineMovesRefuseWhatWouldBreakTheLists)
{
    struct Case {
        const char* what;
        std::string message;
        void (*action)(StringsOfNode& lines, StringsOfNode& other);
    };
    const Case cases[] = {
        {"a tail that is the whole list", "Fatal error \u21161 in function MoveTailTo",
         [](StringsOfNode& lines, StringsOfNode& other) {
             lines.MoveTailTo(lines.first, 3, other);
         }},
        {"a tail into its own list", "Fatal error \u21161 in function MoveTailTo",
         [](StringsOfNode& lines, StringsOfNode&) { lines.MoveTailTo(lines.last, 1, lines); }},
        {"a tail of all the lines", "Fatal error \u21161 in function MoveTailTo",
         [](StringsOfNode& lines, StringsOfNode& other) {
             // The start would fit a tail of one line, but the length passed equals the whole
             // count of 3, which is refused as well.
             lines.MoveTailTo(lines.last, 3, other);
         }},
        {"a head of nothing", "Fatal error \u21161 in function MoveHeadTo",
         [](StringsOfNode& lines, StringsOfNode& other) {
             lines.MoveHeadTo(lines.first, 1, other);
         }},
        {"a head into its own list", "Fatal error \u21161 in function MoveHeadTo",
         [](StringsOfNode& lines, StringsOfNode&) { lines.MoveHeadTo(lines.last, 2, lines); }},
        {"all lines from the list itself", "Fatal error \u21161 in function TakeAllFrom",
         [](StringsOfNode& lines, StringsOfNode&) { lines.TakeAllFrom(lines); }},
#ifdef QUILLET_EXPENSIVE_CHECKS
        {"a tail whose length is miscounted", "Fatal error \u21163 in function MoveTailTo",
         [](StringsOfNode& lines, StringsOfNode& other) {
             // The tail from b has two lines, but 1 is passed. This case and the next are compiled
             // in only with QUILLET_EXPENSIVE_CHECKS.
             lines.MoveTailTo(lines.first->next, 1, other);
         }},
        {"a head whose length is miscounted", "Fatal error \u21163 in function MoveHeadTo",
         [](StringsOfNode& lines, StringsOfNode& other) {
             lines.MoveHeadTo(lines.last, 1, other);
         }},
#endif
    };
    for (const Case& c : cases) {
        StringsOfNode lines, other;
        SetLines(lines, {"a", "b", "c"}, 2);
        SetLines(other, {"x"});
        EXPECT_EQ(testing::FatalMessageOf([&] { c.action(lines, other); }), c.message) << c.what;
        // A refusal must come before any relinking, so both lists, current lines included, read as
        // they did before the call.
        EXPECT_EQ(Describe(lines), "a|[b]|c") << c.what;
        EXPECT_EQ(Describe(other), "[x]") << c.what;
    }
}

}  // namespace
}  // namespace quillet
