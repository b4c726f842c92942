#include "model/reanalyse.h"

#include "model/analyse.h"
#include "model/encoding.h"
#include "model/scanner.h"
#include "model/statement_reading.h"
#include "model/tree_journal.h"

#include <algorithm>
#include <string>

namespace quillet {

namespace {

bool IsLastLine(const StringOfNode* line)
{
    return line->next == line;
}

// Text after the 1-based column `column`.
std::string_view After(std::string_view text, int column)
{
    return text.substr(static_cast<size_t>(column));
}

// Whether `line` comes after `mark` in their list. Walks from `line` both ways at once, so
// that it costs the distance to `mark` or to the nearer end of the list, not the list.
bool ComesAfter(const StringOfNode* line, const StringOfNode* mark)
{
    if (line == mark)
        return false;
    const StringOfNode* back = line;
    const StringOfNode* ahead = line;
    for (;;) {
        if (back->prev == back)
            return false;
        back = back->prev;
        if (back == mark)
            return true;
        if (ahead->next == ahead)
            return true;
        ahead = ahead->next;
        if (ahead == mark)
            return false;
    }
}

void DeleteFirstLine(StringsOfNode& lines)
{
    lines.current = lines.first;
    lines.DeleteString();
}

bool EndsWith(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Takes back what the analysis added to `n` on its own once the user's text no longer needs
// it: the empty line after a final backslash that is gone, and the "*/" after a comment that
// the user has closed before it. Without this, each stayed in the code as text the user never
// typed: a blank line, or a stray "*/" that does not compile. `textPlace` is the cursor's
// place in its line, kept on the text it stood on.
void TakeBackAddedText(ViewCursor& view, Node& n, int& textPlace)
{
    StringsOfNode& lines = n.strings;
    if (n.added & AddedContinuation) {
        StringOfNode* last = lines.last;
        if (!last->text.empty() || last->prev == last || view.curLine == last) {
            n.added &= ~AddedContinuation;
        } else if (!EndsWith(last->prev->text, "\\")) {
            lines.current = last;
            lines.DeleteString();
            n.added &= ~AddedContinuation;
        }
    }
    if (n.added & AddedCommentClose) {
        StringOfNode* last = lines.last;
        if (!EndsWith(last->text, "*/")) {
            n.added &= ~AddedCommentClose;
            return;
        }
        // Still needed while the comment it closes is open without it. The trial scan
        // trims the line it ends on; a kept line keeps its blanks before the "*/".
        const LineText whole = last->text;
        last->text.resize(whole.size() - 2);
        if (ScanStatement(lines, ScanContext{}, true).code == ScanOpenComment) {
            last->text = whole;
            return;
        }
        n.added &= ~AddedCommentClose;
        if (view.curLine == last && textPlace > static_cast<int>(last->text.size()))
            textPlace = static_cast<int>(last->text.size());
    }
}

bool HoldsBrace(const StringsOfNode& lines)
{
    for (const StringOfNode* line = lines.first;; line = line->next) {
        if (line->text.find('{') != LineText::npos || line->text.find('}') != LineText::npos)
            return true;
        if (line->next == line)
            return false;
    }
}

// A block's first line begins with its code, as loading leaves it: loading takes each
// statement's indentation out, and the writer indents every block from the tree. Typed in or
// left by a cut, leading blanks would be written after that indentation, and saving would
// write a file that loading reads otherwise.
void TrimLead(ViewCursor& view, Node& n, int& textPlace)
{
    StringOfNode* first = n.strings.first;
    const std::string_view text = first->text;
    size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t'))
        ++lead;
    if (lead == 0)
        return;
    first->text.erase(0, lead);
    n.RefreshFirstLine();
    if (view.curLine == first && textPlace > 0)
        textPlace = std::max(0, textPlace - static_cast<int>(lead));
}

bool StartsWithBlank(std::string_view text)
{
    return !text.empty() && (text.front() == ' ' || text.front() == '\t');
}

// The last row of `block` and what it shows of its body.
LinePos LastRowOf(Node& block)
{
    Node* node = &block;
    while (node->count > 0 && node->state == StateExpanded)
        node = node->lastSub;
    return {node, node->strings.last};
}

bool IsBlankLeaf(const Node& node)
{
    return node.count == 0 && node.strings.count == 1 && Trimmed(node.strings.first->text).empty();
}

// The block with a body that `n` follows, blank lines aside, when that body has no ";" after
// its "}" yet: a ";" that starts n is that body's, as loading reads a ";" after a "}".
Node* OpenEndedBodyBefore(Node& n)
{
    Node* before = &n;
    do {
        if (before->prev == before)
            return nullptr;
        before = before->prev;
    } while (IsBlankLeaf(*before));
    return before->count > 0 && before->closer != CloseSemicolon ? before : nullptr;
}

// A block that is only ";" after `block`, blank lines aside, is the "};" of the body that
// `block` has just been given, as loading reads a ";" after a "}".
void TakeSemicolonAfter(Node& block)
{
    Node* after = &block;
    do {
        if (after->next == after)
            return;
        after = after->next;
    } while (IsBlankLeaf(*after));
    if (after->count != 0 || after->strings.count != 1 ||
        Trimmed(after->strings.first->text) != ";")
        return;
    NoteFields(block);
    block.closer = CloseSemicolon;
    Node* parent = block.parent;
    parent->curSub = after;
    parent->DeleteSubNode();
    parent->curSub = &block;
}

// The cell of the cursor's place in `line` when a tab comes before it, else -1.
int CellAfterTab(const StringOfNode& line, int textPlace)
{
    if (textPlace <= 0)
        return -1;
    const std::string_view text = line.text;
    const size_t place = std::min(text.size(), static_cast<size_t>(textPlace));
    if (text.substr(0, place).find('\t') == std::string_view::npos)
        return -1;
    return CellOfByte(textEncoding, text, static_cast<size_t>(textPlace));
}

}  // namespace

int RowNumberOf(const ViewCursor& view, Node& node, StringOfNode& line)
{
    if (view.topPos.IsNull())
        return 0;
    int steps = RowSteps(view.topPos, {&node, &line});
    return steps < 0 ? 0 : view.topRow + steps;
}

// Each step that would end by re-analysing the block that received the rest goes on with
// that block in this loop instead, so that a line of many statements costs no stack.
BraceEnd Reanalyse(ViewCursor& view, Node& start, int levelFloor)
{
    BraceEnd end;
    AnalysisContext editing;
    editing.levelFloor = levelFloor;
    // The cursor's place in the text of its line, in bytes from the text's start, as the
    // scanner counts the places where it cuts. It is what the cursor keeps; the column
    // follows from it at the end, in cells, against the text column of the block the cursor
    // is in then (a top-level block's text moves when it gains or loses a body). In the
    // margin the place is negative and no character's.
    const int cell = view.scrollCol + view.cursorCol - TextColumn(*view.curNode);
    int textPlace =
        cell <= 0 ? cell : static_cast<int>(ByteOfCell(textEncoding, view.curLine->text, cell));
    Node* n = &start;
    for (bool again = true; again;) {
        again = false;
        Node* parent = n->parent;
        NoteFields(*n);
        if (n->added != 0)
            TakeBackAddedText(view, *n, textPlace);
        // Once the braces kept as text are gone from its text, the block is like any other.
        if (n->keptBraces != 0 && !HoldsBrace(n->strings))
            n->keptBraces = 0;
        TrimLead(view, *n, textPlace);
        // A closing brace closes the body that holds it as loading would close it, above the
        // floor, but only at the body's end: in its last block, which has no body of its own.
        // Anywhere else it would move the blocks after it out of the body; it closes nothing.
        const bool bracesStray = n->count > 0 || n->next != n || parent->IsRoot() ||
                                 n->level <= levelFloor;
        // The scan expands tabs outside literals into blanks: the cursor keeps its cell
        // there, which is where a typed tab took it, not its byte.
        const int tabbedCell = view.curNode == n ? CellAfterTab(*view.curLine, textPlace) : -1;
        const ScanResult scan = ScanStatement(n->strings, editing, bracesStray);
        if (tabbedCell >= 0)
            textPlace = static_cast<int>(ByteOfCell(textEncoding, view.curLine->text, tabbedCell));
        if (scan.blankedCloseBraces > 0 && StartsWithBlank(n->strings.first->text)) {
            // The braces that closed nothing led the line: it begins again with its code.
            again = true;
            continue;
        }
        // The scan normalises the lines it reads; the edit changed a line's text.
        n->RefreshFirstLine();
        const int result = scan.code;
        StringOfNode* const line = scan.scanLine;
        const int column = scan.scanCol;
        const int lineIndex = scan.scanLineIndex;
        const int length = static_cast<int>(line->text.size());
        n->kind = KindOfLine(*n->strings.first);
        n->colorIndex = n->ColorIndex();

        switch (GroupOfScan(result)) {
        case ScanGroup::Complete: {
            Node* before = nullptr;
            if (result == ScanSemicolon && lineIndex == 1 && column == 1)
                before = OpenEndedBodyBefore(*n);
            if (before != nullptr) {
                // The ";" closes that body, as "};" does: n keeps what follows it.
                NoteFields(*before);
                before->closer = CloseSemicolon;
                line->text.erase(0, 1);
                n->RefreshFirstLine();
                const bool cursorHere = view.curNode == n;
                if (view.curLine == line && textPlace > 0)
                    --textPlace;
                if (n->count == 0 && n->strings.count == 1 && Trimmed(line->text).empty()) {
                    parent->curSub = n;
                    parent->DeleteSubNode();
                    if (cursorHere) {
                        const LinePos past = LastRowOf(*before);
                        view.curNode = past.node;
                        view.curLine = past.line;
                        end.closed = before;
                        view.cursorRow = RowNumberOf(view, *view.curNode, *view.curLine);
                    }
                    break;
                }
                again = true;
                break;
            }
            // Only nothing stays after the statement: loading puts a comment or a label
            // after it on a row of its own, as it does everything else.
            if (IsLastLine(line) && Trimmed(After(line->text, column)).empty()) {
                if (n->count > 0 && result != ScanBlank && result != ScanLabel &&
                    result != ScanLineComment)
                    DetachBody(*n);
                break;
            }
            // The rest goes into a new block right after n, which also takes n's body and
            // the end of n's last line.
            DetachBody(*n);
            Node* rest = n->next;
            HandOverEnd(*n, *rest);
            if (!IsLastLine(line)) {
                const bool cursorMoves = view.curNode == n && ComesAfter(view.curLine, line);
                n->strings.MoveTailTo(line->next, n->strings.count - lineIndex, rest->strings);
                rest->strings.current = rest->strings.first;
                if (cursorMoves)
                    view.curNode = rest;
            }
            if (column < length)
                rest->strings.first->text = line->text.Slice(static_cast<size_t>(column));
            else if (rest->strings.count > 1)
                DeleteFirstLine(rest->strings);
            rest->RefreshFirstLine();  // it has n's body
            line->text.resize(static_cast<size_t>(column));
            if (view.curLine == line && textPlace > column) {
                // The cursor stood behind the cut: it goes with its character.
                view.curNode = rest;
                view.curLine = rest->strings.first;
                textPlace -= column;
            }
            view.cursorRow = RowNumberOf(view, *view.curNode, *view.curLine);
            n = rest;
            again = true;
            break;
        }

        case ScanGroup::RunsPast:
            if (n->count == 0 && n->next != n) {
                // The statement goes on in the next block: take it in.
                JoinFollowing(*n);
                again = true;
                break;
            }
            RepairRunOut(*n, result);
            n->RefreshFirstLine();
            break;

        case ScanGroup::OpenBrace: {
            Node& body = OpenBody(*n, line, column, lineIndex);
            // A line that held only the brace goes, as loading drops it, but for the
            // header's first: empty, that one says that nothing stands before the brace.
            if (line->text.empty() && line != n->strings.first) {
                n->strings.current = line;
                n->strings.DeleteString();
                n->RefreshFirstLine();
            }
            if (column == length) {
                // A brace that ends its line opens an empty body; what followed it in the
                // block stays after the block.
                parent->curSub = n;
                if (!body.strings.first->text.empty() || body.strings.count > 1) {
                    parent->AddAfterSubNode();
                    parent->curSub = n;
                    Node* statements = n->next;
                    HandOverEnd(body, *statements);
                    // The body keeps one new empty line: the empty body.
                    statements->strings.TakeAllFrom(body.strings);
                    DeleteFirstLine(statements->strings);
                    Analyse(*statements, editing);
                }
            } else {
                Analyse(body, editing);
            }
            n->SetState(StateExpanded);
            TakeSemicolonAfter(*n);
            end.opened = column == length;
            view.curNode = n->firstSub;
            view.curLine = n->firstSub->strings.first;
            view.cursorRow = RowNumberOf(view, *view.curNode, *view.curLine);
            textPlace = 0;
            break;
        }

        case ScanGroup::CloseBrace: {
            Node* body = parent;
            const std::string_view after = After(line->text, column);
            size_t lead = 0;
            while (lead < after.size() && IsBlank(after[lead]))
                ++lead;
            const bool cursorInN = view.curNode == n;
            const bool cursorAfter = cursorInN && view.curLine == line && textPlace >= column;
            const bool cursorMoves = cursorInN && ComesAfter(view.curLine, line);
            Node* rest = CloseBody(*n, line, column, lineIndex, false);
            // Where the closed body now ends, the cursor stands: past its last row.
            auto pastBody = [&] {
                const LinePos past = LastRowOf(*body);
                view.curNode = past.node;
                view.curLine = past.line;
                end.closed = body;
            };
            if (cursorMoves && rest != nullptr) {
                view.curNode = rest;
            } else if (cursorAfter) {
                const int restPlace = textPlace - column;
                if (rest == nullptr) {
                    pastBody();
                } else {
                    view.curNode = rest;
                    view.curLine = rest->strings.first;
                    textPlace = restPlace <= static_cast<int>(lead)
                                    ? 0
                                    : restPlace - static_cast<int>(lead);
                }
            } else if (cursorInN && body->lastSub != n) {
                // n went with the blanks before the brace.
                pastBody();
            }
            view.cursorRow = RowNumberOf(view, *view.curNode, *view.curLine);
            if (rest != nullptr) {
                n = rest;
                again = true;
            }
            break;
        }

        case ScanGroup::Other:
            break;
        }
    }
    if (end.closed != nullptr && view.curNode == LastRowOf(*end.closed).node &&
        view.curLine == LastRowOf(*end.closed).line) {
        // One cell past the text, where the brace would stand.
        view.cursorCol = TextColumn(*view.curNode) + Cells(textEncoding, view.curLine->text) +
                         1 - view.scrollCol;
        return end;
    }
    end.closed = nullptr;
    const int cellPlace = textPlace <= 0 ? textPlace
                                         : CellOfByte(textEncoding, view.curLine->text,
                                                      static_cast<size_t>(textPlace));
    view.cursorCol = TextColumn(*view.curNode) + cellPlace - view.scrollCol;
    return end;
}

}  // namespace quillet
