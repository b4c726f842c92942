#include "document/kept_layout.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

bool IsBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Calls visit(node, closing) for each piece of the tree in the order the writer writes them:
// a block's head, its body, then its closing brace.
template <typename Visit>
void WalkPieces(const Node& root, Visit&& visit)
{
    if (root.count == 0)
        return;
    const Node* node = root.firstSub;
    for (;;) {
        visit(*node, false);
        if (node->state != StateLeaf) {
            node = node->firstSub;
            continue;
        }
        for (;;) {
            if (node->next != node) {
                node = node->next;
                break;
            }
            node = node->parent;
            if (node->IsRoot())
                return;
            visit(*node, true);
        }
    }
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Finds, in order, where the characters of the tree lie in the text that it was read from.
// The analysis takes out the braces of bodies, the ";" after a closing brace and stray
// closing braces, and changes blanks; everything else is in the text, in order.
class Placer {
public:
    Placer(std::string_view text, size_t from) : text(text), at(from) {}

    std::uint32_t Line() const { return line; }

    // Places the non-blank characters of `piece`; false when they are not next in the text.
    // `first` and `last` learn the lines of the first and the last one.
    bool PlaceText(std::string_view piece, std::uint32_t& first, std::uint32_t& last,
                   bool& any)
    {
        for (char c : piece) {
            if (IsBlankByte(c))
                continue;
            if (!SkipTo(c, "};"))
                return false;
            Take(first, last, any);
        }
        return true;
    }

    // Places a line of the tree that holds nothing: the next line of the text that nothing
    // has been placed on, or this one when a closing brace comes next on it (the empty body
    // of "{ }"). False when something other than blanks and stray braces is passed over.
    bool PlaceEmptyLine(std::uint32_t& first, std::uint32_t& last, bool& any)
    {
        size_t next = at;
        while (next < text.size() && text[next] != '\n' && IsBlankByte(text[next]))
            ++next;
        if (occupied && !(next < text.size() && text[next] == '}')) {
            while (at < text.size() && text[at] != '\n') {
                const char c = text[at];
                if (!IsBlankByte(c) && c != '}' && c != ';')
                    return false;
                ++at;
            }
            if (at < text.size()) {
                ++at;
                ++line;
            }
        }
        occupied = true;
        if (!any)
            first = line;
        last = line;
        any = true;
        return true;
    }

    // Places a brace or the ";" that follows one.
    bool PlaceMark(char mark, const char* skippable, std::uint32_t& first, std::uint32_t& last,
                   bool& any)
    {
        if (!SkipTo(mark, skippable))
            return false;
        Take(first, last, any);
        return true;
    }

private:
    bool SkipTo(char wanted, const char* skippable)
    {
        while (at < text.size()) {
            const char c = text[at];
            if (c == wanted)
                return true;
            if (!IsBlankByte(c) && std::strchr(skippable, c) == nullptr)
                return false;
            if (c == '\n') {
                ++line;
                occupied = false;
            }
            ++at;
        }
        return false;
    }

    void Take(std::uint32_t& first, std::uint32_t& last, bool& any)
    {
        ++at;
        occupied = true;
        if (!any)
            first = line;
        last = line;
        any = true;
    }

    std::string_view text;
    size_t at;
    std::uint32_t line = 0;
    bool occupied = false;  // something has been placed on the current line
};

}  // namespace

std::uint64_t HeadHash(const Node& node)
{
    std::uint64_t hash = Mix(static_cast<std::uint64_t>(node.level) * 2 + (node.count > 0),
                             static_cast<std::uint64_t>(node.strings.count));
    const std::hash<std::string_view> hashText;
    for (const StringOfNode* line = node.strings.first;; line = line->next) {
        hash = Mix(hash, hashText(line->text.view()));
        if (line->next == line)
            break;
    }
    return hash;
}

void KeptLayout::Clear()
{
    text = {};
    lineStarts.clear();
    entries.clear();
    index.clear();
    built = false;
    placedAll = true;
}

void KeptLayout::Build(const Node& root, std::string_view whole, size_t skip)
{
    Clear();
    text = whole;
    // A line of a file holds about 25 bytes; most of them are a block of their own.
    lineStarts.reserve(text.size() / 16 + 2);
    lineStarts.push_back(skip);
    for (size_t at = skip; (at = text.find('\n', at)) != std::string_view::npos; ++at)
        lineStarts.push_back(at + 1);
    lineStarts.push_back(text.size());
    const auto lastLine = static_cast<std::uint32_t>(lineStarts.size() - 2);
    // Growing the table by doubling would copy it and fault in its pages again.
    entries.reserve(lineStarts.size() + 16);

    Placer placer(text, skip);
    bool failed = false;
    std::uint32_t failLine = 0;
    auto fail = [&] {
        failed = true;
        placedAll = false;
        failLine = placer.Line();
    };
    std::vector<size_t> open;  // the entries of the bodies open at this point of the walk
    std::uint32_t order = 0;
    WalkPieces(root, [&](const Node& node, bool closing) {
        if (!closing) {
            Entry entry{&node, HeadHash(node), {failLine, lastLine}, {failLine, lastLine},
                        order++, 0, node.level, node.count > 0, node.ClosesBare()};
            if (!failed) {
                bool any = false;
                Piece& head = entry.head;
                int number = 1;
                for (const StringOfNode* line = node.strings.first;; line = line->next, ++number) {
                    const bool lastOfNode = line->next == line;
                    std::string_view piece = line->text.view();
                    if (lastOfNode && (node.added & AddedCommentClose) != 0 &&
                        piece.size() >= 2 && piece.substr(piece.size() - 2) == "*/")
                        piece.remove_suffix(2);
                    const bool added = lastOfNode && (node.added & AddedContinuation) != 0 &&
                                       piece.empty();
                    const bool leftOut = number == 1 && piece.empty() && node.count > 0;
                    bool placed = true;
                    if (added || leftOut) {
                    } else if (Trimmed(piece).empty()) {
                        placed = placer.PlaceEmptyLine(head.first, head.last, any);
                    } else {
                        placed = placer.PlaceText(piece, head.first, head.last, any);
                    }
                    if (!placed) {
                        fail();
                        break;
                    }
                    if (lastOfNode)
                        break;
                }
                if (!failed && node.count > 0 &&
                    !placer.PlaceMark('{', ";", head.first, head.last, any))
                    fail();
                if (!failed && !any)
                    head = {placer.Line(), placer.Line()};
                if (failed)
                    entry.head = entry.close = {failLine, lastLine};
            }
            if (node.count > 0)
                open.push_back(entries.size());
            entries.push_back(entry);
            return;
        }
        Entry& entry = entries[open.back()];
        open.pop_back();
        entry.closeOrder = order++;
        if (failed)
            return;
        bool any = false;
        Piece& close = entry.close;
        if (!placer.PlaceMark('}', ";", close.first, close.last, any) ||
            (node.closer == CloseSemicolon &&
             !placer.PlaceMark(';', "", close.first, close.last, any))) {
            fail();
            entry.close = {failLine, lastLine};
        }
    });
    built = true;
}

std::int64_t KeptLayout::Find(const Node* node, size_t guess)
{
    if (guess < entries.size() && entries[guess].node == node)
        return static_cast<std::int64_t>(guess);
    if (index.empty()) {
        index.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            index.emplace(entries[i].node, static_cast<std::uint32_t>(i));
    }
    const auto found = index.find(node);
    return found == index.end() ? -1 : static_cast<std::int64_t>(found->second);
}

KeptLayout::Plan KeptLayout::MakePlan(Node& root)
{
    const size_t lineCount = lineStarts.size() - 1;
    Plan plan;
    std::vector<char>& copied = plan.copied;
    std::vector<std::int64_t>& visits = plan.visits;

    // The pieces that are copied: what they hold is what they held when read, and they come
    // in the order they were read. Each piece has a number: 2 × entry for a head, + 1 for a
    // closing brace.
    copied.assign(2 * entries.size(), 0);
    std::vector<std::uint32_t> sharedDirty;
    auto orderOf = [this](std::int64_t number) -> std::int64_t {
        const Entry& entry = entries[static_cast<size_t>(number / 2)];
        return number % 2 == 0 ? entry.headOrder : entry.closeOrder;
    };
    {
        std::int64_t lastOrder = -1;
        std::int64_t lastLine = -1;
        bool anewSince = false;
        size_t guess = 0;
        std::vector<std::int64_t> open;
        WalkPieces(root, [&](const Node& node, bool closing) {
            std::int64_t number = -1;
            if (!closing) {
                const std::int64_t found = Find(&node, guess);
                if (found >= 0) {
                    guess = static_cast<size_t>(found) + 1;
                    if (entries[static_cast<size_t>(found)].headHash == HeadHash(node))
                        number = 2 * found;
                }
                if (node.state != StateLeaf)
                    open.push_back(found);
            } else {
                const std::int64_t found = open.back();
                open.pop_back();
                if (found >= 0) {
                    const Entry& entry = entries[static_cast<size_t>(found)];
                    if (entry.hadBody && entry.level == node.level &&
                        entry.closedBare == node.ClosesBare())
                        number = 2 * found + 1;
                }
            }
            if (number >= 0) {
                const Piece& piece = PieceOf(number);
                const bool inOrder = orderOf(number) > lastOrder &&
                                     (static_cast<std::int64_t>(piece.first) >= lastLine ||
                                      static_cast<std::int64_t>(piece.last) <= lastLine);
                if (!inOrder) {
                    number = -1;
                } else {
                    // What is written anew between two pieces that share a line would land
                    // after all of that line.
                    if (anewSince && static_cast<std::int64_t>(piece.first) <= lastLine)
                        sharedDirty.push_back(static_cast<std::uint32_t>(lastLine));
                    anewSince = false;
                    lastOrder = orderOf(number);
                    lastLine = std::max<std::int64_t>(lastLine, piece.last);
                }
            }
            if (number < 0)
                anewSince = true;
            else
                copied[static_cast<size_t>(number)] = 1;
            visits.push_back(number);
        });
    }

    // A line is copied only when every piece that holds part of it is: a piece that is not
    // makes its lines dirty, and a piece with a dirty line is not copied.
    std::vector<char>& dirty = plan.dirty;
    dirty.assign(lineCount, 0);
    for (std::uint32_t line : sharedDirty)
        dirty[line] = 1;
    std::vector<std::int32_t> marks(lineCount + 1);
    std::vector<std::uint32_t> dirtyBefore(lineCount + 1);
    for (bool changed = true; changed;) {
        changed = false;
        std::fill(marks.begin(), marks.end(), 0);
        for (size_t number = 0; number < copied.size(); ++number) {
            // A block read without a body had no closing brace.
            if (copied[number] != 0 || (number % 2 == 1 && !entries[number / 2].hadBody))
                continue;
            const Piece& piece = PieceOf(static_cast<std::int64_t>(number));
            ++marks[piece.first];
            --marks[piece.last + 1];
        }
        std::int32_t depth = 0;
        for (size_t line = 0; line < lineCount; ++line) {
            depth += marks[line];
            if (depth > 0)
                dirty[line] = 1;
            dirtyBefore[line + 1] = dirtyBefore[line] + (dirty[line] != 0);
        }
        for (size_t number = 0; number < copied.size(); ++number) {
            if (copied[number] == 0)
                continue;
            const Piece& piece = PieceOf(static_cast<std::int64_t>(number));
            if (dirtyBefore[piece.last + 1] != dirtyBefore[piece.first]) {
                copied[number] = 0;
                changed = true;
            }
        }
    }
    return plan;
}

const KeptLayout::Piece& KeptLayout::PieceOf(std::int64_t number) const
{
    const Entry& entry = entries[static_cast<size_t>(number / 2)];
    return number % 2 == 0 ? entry.head : entry.close;
}

bool KeptLayout::Write(Node& root, TreeWriter& writer,
                       const std::function<bool(std::string_view)>& sink)
{
    writtenAnew = 0;
    linesCopied = 0;
    const size_t lineCount = lineStarts.size() - 1;
    const Plan plan = MakePlan(root);
    const std::vector<char>& copied = plan.copied;
    const std::vector<std::int64_t>& visits = plan.visits;
    const std::vector<char>& dirty = plan.dirty;
    auto pieceOf = [this](std::int64_t number) -> const Piece& { return PieceOf(number); };

    constexpr size_t PieceSize = TreeWriter::PieceSize;
    std::string out;
    bool stopped = false;
    const std::function<bool()> handOut = [&] {
        if (out.size() < PieceSize)
            return true;
        stopped = !sink(out);
        out.clear();
        return !stopped;
    };
    std::int64_t lastEmitted = -1;
    bool lineOpen = false;  // the last line copied has no line end (the file's last line)
    auto copyLines = [&](std::int64_t upTo, std::int64_t from) {
        for (std::int64_t line = lastEmitted + 1; line <= upTo; ++line) {
            if (line < from && dirty[static_cast<size_t>(line)] != 0)
                continue;
            const size_t start = lineStarts[static_cast<size_t>(line)];
            const size_t end = lineStarts[static_cast<size_t>(line) + 1];
            out.append(text.data() + start, end - start);
            lineOpen = end == start ? lineOpen : text[end - 1] != '\n';
            ++linesCopied;
            if (!handOut())
                return;
        }
        lastEmitted = std::max(lastEmitted, upTo);
    };
    size_t visit = 0;
    WalkPieces(root, [&](const Node& node, bool closing) {
        const std::int64_t number = visits[visit++];
        if (stopped)
            return;
        if (number >= 0 && copied[static_cast<size_t>(number)] != 0) {
            writer.Settle(out);
            const Piece& piece = pieceOf(number);
            copyLines(piece.last, piece.first);
        } else {
            if (lineOpen) {
                out += writer.LineEnd();
                lineOpen = false;
            }
            ++writtenAnew;
            if (!closing) {
                writer.Head(node, out, handOut);
            } else {
                // "} else" goes on one line only when both are written anew.
                const bool followedAnew =
                    node.next != &node && visit < visits.size() &&
                    (visits[visit] < 0 || copied[static_cast<size_t>(visits[visit])] == 0);
                writer.Close(node, followedAnew ? node.next.get() : nullptr, out);
            }
        }
        handOut();
    });
    if (stopped)
        return false;
    writer.Settle(out);
    // Lines after the last piece that nothing took out: stray braces and the like.
    copyLines(static_cast<std::int64_t>(lineCount) - 1, static_cast<std::int64_t>(lineCount));
    return out.empty() || sink(out);
}

}  // namespace quillet

namespace quillet {

int KeptLayout::Measure(Node& root, TreeWriter& writer,
                        const std::function<bool(const Node&, const StringOfNode&, int)>& visit)
{
    const Plan plan = MakePlan(root);
    int written = 0;        // the lines ended so far
    bool lineOpen = false;  // a line has been begun and not ended
    std::int64_t lastEmitted = -1;
    auto copyLines = [&](std::int64_t upTo, std::int64_t from) {
        for (std::int64_t line = lastEmitted + 1; line <= upTo; ++line) {
            if (line < from && plan.dirty[static_cast<size_t>(line)] != 0)
                continue;
            const size_t start = lineStarts[static_cast<size_t>(line)];
            const size_t end = lineStarts[static_cast<size_t>(line) + 1];
            if (end == start)
                continue;
            if (text[end - 1] == '\n') {
                ++written;
                lineOpen = false;
            } else {
                lineOpen = true;
            }
        }
        lastEmitted = std::max(lastEmitted, upTo);
    };
    // The lines of `node`, written one a line from the line `start` on; a first line that
    // is left out takes the number of the line written in its place.
    auto visitLines = [&](const Node& node, int start) {
        const bool leftOut = node.FirstLineLeftOut();
        int number = start;
        for (const StringOfNode* line = node.strings.first;; line = line->next) {
            const bool skipped = leftOut && line == node.strings.first;
            if (!visit(node, *line, number))
                return false;
            if (!skipped)
                ++number;
            if (line->next == line)
                return true;
        }
    };
    std::string scratch;
    size_t index = 0;
    bool stopped = false;
    bool cuddleOpen = false;  // a closing brace written anew waits for what follows it
    WalkPieces(root, [&](const Node& node, bool closing) {
        const std::int64_t number = plan.visits[index++];
        if (stopped)
            return;
        scratch.clear();
        if (number >= 0 && plan.copied[static_cast<size_t>(number)] != 0) {
            writer.Settle(scratch);
            if (cuddleOpen)
                ++written;
            cuddleOpen = false;
            const Piece& piece = PieceOf(number);
            // The piece's first line is the line written last when it shares it with the
            // piece before, else the next one.
            const bool shared = static_cast<std::int64_t>(piece.first) <= lastEmitted;
            const int start = shared ? std::max(written + (lineOpen ? 1 : 0), 1) : -1;
            const int before = written;
            copyLines(piece.last, piece.first);
            if (!closing)
                stopped = !visitLines(node, start >= 0 ? start : before + 1);
            return;
        }
        if (lineOpen)
            ++written;
        lineOpen = false;
        const int start = written + 1;
        if (!closing) {
            writer.Head(node, scratch);
            stopped = !visitLines(node, start);
        } else {
            const bool followedAnew =
                node.next != &node && index < plan.visits.size() &&
                (plan.visits[index] < 0 ||
                 plan.copied[static_cast<size_t>(plan.visits[index])] == 0);
            writer.Close(node, followedAnew ? node.next.get() : nullptr, scratch);
        }
        for (char c : scratch) {
            if (c == '\n')
                ++written;
        }
        cuddleOpen = !scratch.empty() && scratch.back() != '\n';
        if (scratch.empty() && cuddleOpen)
            cuddleOpen = false;
    });
    if (stopped)
        return 0;
    if (cuddleOpen)
        ++written;
    copyLines(static_cast<std::int64_t>(lineStarts.size()) - 2,
              static_cast<std::int64_t>(lineStarts.size()) - 1);
    // The empty line after the last line end counts as one, as it does in the editor.
    return written + 1;
}

}  // namespace quillet
