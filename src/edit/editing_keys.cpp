// The keys that change the text and the tree: typing, Delete, Enter and Backspace.

#include "view/form1.h"

#include "edit/edit_scope.h"
#include "edit/step_scope.h"

#include "model/analyse.h"
#include "model/encoding.h"
#include "model/position_keeper.h"
#include "model/reanalyse.h"
#include "model/tree_journal.h"


namespace quillet {

namespace {

Text Blanks(int count)
{
    return count > 0 ? Text(static_cast<size_t>(count), ' ') : Text();
}

// Texts are cut in cells, where the cursor stands, and a cell beyond the end of the text is a
// blank that is not there yet.

// The characters in the first `count` cells of `text` (all of it when it is shorter, none when
// `count` is not positive).
Text Head(Encoding encoding, std::string_view text, int count)
{
    if (count <= 0)
        return Text();
    return Text(text.substr(0, ByteOfCell(encoding, text, count)));
}

// The characters from the one in cell `position` on, cells counted from 1; empty past the end.
Text From(Encoding encoding, std::string_view text, int position)
{
    if (position < 1)
        return Text();
    const size_t at = ByteOfCell(encoding, text, position - 1);
    if (at >= text.size())
        return Text();
    return Text(text.substr(at));
}

// The cells of the line's text after trimming it; an empty text stays as it is. `line` is
// one of `node`'s.
int TrimmedLength(Node& node, StringOfNode& line, Encoding encoding)
{
    if (!line.text.empty()) {
        line.text.resize(TrimmedRightKeepingLiteralTabs(line.text).size());
        node.RefreshFirstLine();
    }
    return Cells(encoding, line.text);
}

// "U+4E2D": how a message names a character.
std::string CodeName(char32_t code)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char32_t rest = code; rest != 0 || hex.size() < 4; rest >>= 4)
        hex.insert(hex.begin(), digits[rest & 0xF]);
    return "U+" + hex;
}

// The text of `line` before a comment that it ends with, trimmed.
std::string_view CodeOf(std::string_view line)
{
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < line.size() && (line[i + 1] == '/' || line[i + 1] == '*')) {
            return Trimmed(line.substr(0, i));
        }
    }
    return Trimmed(line);
}

// How a message names a block, in a few words: its first line of code, with what its
// parentheses hold left out ("for (...)", "int main(...)") and a long rest cut short.
std::string BlockName(const Node& block, Encoding encoding)
{
    constexpr int longest = 24;
    std::string_view text;
    for (const StringOfNode* line = block.strings.first;; line = line->next) {
        text = CodeOf(line->text);
        if (!text.empty() || line == block.strings.last)
            break;
    }
    std::string name;
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        std::string_view head = TrimmedRight(text.substr(0, open));
        const char* const parentheses = head.size() < open ? " (...)" : "(...)";
        // Of a long head (a function's return type and name) the last word says most.
        if (Cells(encoding, head) > longest && head.find_last_of(" \t*&") != head.npos)
            head = head.substr(head.find_last_of(" \t*&") + 1);
        name = std::string(head) + parentheses;
    } else if (Cells(encoding, text) > longest) {
        name = std::string(text.substr(0, ByteOfCell(encoding, text, longest))) + "...";
    } else {
        name = text;
    }
    return Utf8FromText(encoding, name);
}

// Whether `upper` and the block after it are the halves of a literal that Enter cut in two:
// the compiler ends a literal at the end of its line, so the upper block's last line left it
// open and ended its statement there, and the lower block's first line begins with the rest,
// whose closing quote opens a literal again as the line is read from its start.
bool LiteralCutInTwo(const Node& upper)
{
    // A statement that ends in a literal left open goes no further than that line: neither
    // half has a body.
    if (upper.count != 0 || upper.next == &upper || upper.next->count != 0)
        return false;
    bool inComment = false;
    for (const StringOfNode* line = upper.strings.first; line != upper.strings.last;
         line = line->next)
        inComment = EndsInsideComment(line->text, inComment);
    return EndsInsideLiteral(upper.strings.last->text, inComment) &&
           EndsInsideLiteral(upper.next->strings.first->text, false);
}

// Joins the block after `upper`, which has no body, to it: the first line of that block goes
// on the end of the last line of `upper` after `pad`, its other lines follow. Returns the cell
// of the joined line where the text that came up starts.
int JoinNextBlock(Node& upper, const Text& pad, Encoding encoding)
{
    Node* lower = upper.next;
    StringsOfNode& lines = upper.strings;
    StringOfNode* joined = lines.last;
    joined->text += pad;
    const int joinAt = Cells(encoding, joined->text);
    lines.current = joined;
    lines.TakeAllFrom(lower->strings);
    StringOfNode* taken = joined->next;
    joined->text += taken->text;
    lines.current = taken;
    lines.DeleteString();
    // The marks of the last line, and the braces kept as text, go with the lower block's text.
    NoteFields(upper);
    upper.added = lower->added;
    upper.keptBraces |= lower->keptBraces;
    Node* parent = upper.parent;
    parent->curSub = lower;
    parent->DeleteSubNode();
    parent->curSub = &upper;
    upper.RefreshFirstLine();
    return joinAt;
}

// What follows the "}" that closed `block`'s body is no ";": the body closes without one, as
// reading puts none there. A ";" that comes first on the next row still makes it "};".
void CloseWithoutSemicolon(Node& block)
{
    if (block.closer != CloseByKind)
        return;
    NoteFields(block);
    block.closer = CloseBare;
}

}  // namespace

CursorPlace TForm1::CursorHere() const
{
    return {curNode, curLine, scrollCol + cursorCol};
}

BraceEnd TForm1::TakeBraceEnd()
{
    const CursorPlace here = CursorHere();
    const BraceEnd end = braceEnd;
    braceEnd = {};
    const bool holds = here.node == braceCursor.node && here.line == braceCursor.line &&
                       here.column == braceCursor.column;
    return holds ? end : BraceEnd{};
}

void TForm1::FinishEdit(EditScope& scope, int floor)
{
    ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
    const BraceEnd end = Reanalyse(view, *curNode, floor);
    scope.Settle();
    braceEnd = end;
    braceCursor = CursorHere();
    DrawView();
    RefreshCaret();
}

void TForm1::FormKeyPress(char& key)
{
    if (mouseHeld == 1)
        return;
    EndFoundMatch();
    // Backspace and Enter are FormKeyDown's; Escape does nothing.
    if (key == '\b' || key == '\r' || key == 27)
        return;
    // The byte is a Windows-1251 character: a UTF-8 document takes that character's bytes.
    const unsigned char byte = static_cast<unsigned char>(key);
    if (document.encoding == Encoding::Windows1251) {
        TypeCharacter(std::string(1, key), 1);
        return;
    }
    const char32_t character = UnicodeFrom1251(byte);
    if (character == 0 && byte != 0)
        return;  // the one byte with no character
    std::string bytes;
    AppendCharacter(Encoding::Utf8, character, bytes);
    TypeCharacter(bytes, CellWidth(character));
}

void TForm1::FormKeyPressUnicode(char32_t character)
{
    if (mouseHeld == 1)
        return;
    EndFoundMatch();
    if (character == '\b' || character == '\r' || character == 27)
        return;
    std::string bytes;
    if (!AppendCharacter(document.encoding, character, bytes)) {
        // Written as "?" or as another character, it would change the text unseen.
        if (document.encoding == Encoding::Windows1251) {
            std::string shown;
            AppendCharacter(Encoding::Utf8, character, shown);
            ShowStatusMessage("Not in Windows-1251: " + shown + " (" + CodeName(character) + ")");
        }
        return;
    }
    TypeCharacter(bytes, CellWidth(character));
}

void TForm1::TypeCharacter(const std::string& bytes, int width)
{
    EndSelection();
    const BraceEnd brace = TakeBraceEnd();
    if (brace.closed != nullptr && (bytes == " " || bytes == "\t")) {
        // Blanks after a closing brace are nothing that loading keeps.
        braceEnd = brace;
        return;
    }
    StepScope step(*this, EditKind::Typing, bytes.front());
    modified = 1;
    if (brace.closed != nullptr) {
        // What is typed after the "}" that closed a body goes after that body's block, on
        // a row of its own, as loading puts the text after a "}".
        if (bytes != ";")
            CloseWithoutSemicolon(*brace.closed);
        NewBlockAfter(*brace.closed);
    }
    const Encoding encoding = document.encoding;
    const int col = scrollCol + cursorCol;
    const int e = TextColumn(*curNode);
    const int k = col - e;
    LineText& text = curLine->text;
    const int len = TrimmedLength(*curNode, *curLine, encoding);
    Text left = Head(encoding, text, k);
    Text right = From(encoding, text, k + 1);
    if (k > len)
        left += Blanks(k - len);
    if (col < e) {
        // The margin takes no text; the trimming stays.
        step.EditedNothing();
        return;
    }
    if (insertMode == 0 && !right.empty())
        right.erase(0, static_cast<size_t>(CharacterAt(encoding, right, 0).bytes));
    text = left + bytes + right;
    // A tab takes the cells up to the next tab stop (it stays a tab inside a literal).
    cursorCol += bytes == "\t" ? CellWidthAt(U'\t', k) : width;
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    const int floor = curNode->level > 1 ? curNode->level - 1 : curNode->level;
    EditScope scope(*this);
    Node* const typedInto = curNode;
    FinishEdit(scope, floor);
    const bool alone = curNode != typedInto && curNode->prev == typedInto &&
                       curNode->count == 0 && curLine == curNode->strings.first &&
                       curLine->text == bytes;
    typedAlone = alone ? curNode : nullptr;
    typedAloneColumn = scrollCol + cursorCol;
}

void TForm1::KeyDelete(int col, int e, int /*columnLevel*/)
{
    modified = 1;
    if (col < e) {
        history.BreakGroup();
        return;
    }
    StepScope step(*this, EditKind::Delete);
    EditScope scope(*this);
    const Encoding encoding = document.encoding;
    const int k = col - e;
    int len = TrimmedLength(*curNode, *curLine, encoding);
    LineText& text = curLine->text;
    if (col == e && len > 0 &&
        static_cast<size_t>(CharacterAt(encoding, text, 0).bytes) == text.size()) {
        // Deleting the only character leaves an empty line, which then goes as well.
        text.clear();
        len = 0;
        DeleteAtLineEnd(col, e, len);
    } else if (col < e + len) {
        // The whole character under the cursor goes, however many bytes it has.
        const size_t at = ByteOfCell(encoding, text, k);
        text.erase(at, static_cast<size_t>(CharacterAt(encoding, text, at).bytes));
        TrimRight(text);
    } else {
        DeleteAtLineEnd(col, e, len);
    }
    FinishEdit(scope, curNode->level);
}

void TForm1::DeleteAtLineEnd(int col, int e, int len)
{
    const Text pad = Blanks(col - e - len);
    StringsOfNode& lines = curNode->strings;
    if (curLine != lines.last) {
        // Join the next line; its text starts in the cursor's column.
        StringOfNode* next = curLine->next;
        curLine->text += pad;
        curLine->text += next->text;
        lines.current = next;
        lines.DeleteString();
        return;
    }
    if (LiteralCutInTwo(*curNode)) {
        JoinNextBlock(*curNode, pad, document.encoding);
        return;
    }
    if (curNode->count != 0 || lines.count != 1 || len != 0 || curNode->next == curNode)
        return;
    // The empty block gives its place to the block after it. The next block's objects move
    // in, so that positions on its rows follow; only its first line's text is taken over
    // by the cursor's line.
    Node* next = curNode->next;
    const NodeState state = next->state;
    NoteFields(*curNode);
    lines.TakeAllFrom(next->strings);
    StringOfNode* taken = curLine->next;
    curLine->text = taken->text;
    curLine->text.insert(0, pad);
    lines.current = taken;
    lines.DeleteString();
    if (next->count != 0)
        next->MoveSubNodesTo(*curNode);
    curNode->SetState(state);
    curNode->kind = next->kind;
    curNode->closer = next->closer;
    curNode->added = next->added;
    curNode->keptBraces = next->keptBraces;
    curNode->colorIndex = curNode->ColorIndex();
    Node* parent = curNode->parent;
    parent->curSub = next;
    parent->DeleteSubNode();
    parent->curSub = curNode;
    cursorCol += TextColumn(*curNode) - e;
}

void TForm1::KeyBackspace(int col, int e, int /*columnLevel*/)
{
    if (col < e) {
        history.BreakGroup();
        return;
    }
    StepScope step(*this, EditKind::Backspace);
    const Encoding encoding = document.encoding;
    const int k = col - e;
    const int len = TrimmedLength(*curNode, *curLine, encoding);
    if (col > e + len) {
        // Beyond the end of the text Backspace only steps left.
        step.EditedNothing();
        --cursorCol;
        RefreshCaret();
        return;
    }
    modified = 1;
    EditScope scope(*this);
    if (col > e) {
        const bool typedHere = curNode == typedAlone && col == typedAloneColumn;
        // The whole character before the cursor goes, and the cursor steps over its cells.
        const std::string_view text = curLine->text;
        const size_t at = ByteOfCell(encoding, text, k);
        const size_t start = PreviousCharacter(encoding, text, at);
        Text right = Text(text.substr(at));
        TrimRight(right);
        cursorCol -= k - CellOfByte(encoding, text, start);
        curLine->text = Text(text.substr(0, start)) + right;
        // The character went into a block of its own when it was typed; taking it back
        // leaves no empty row where there was none.
        if (typedHere && curLine == curNode->strings.first && curLine->text.empty() &&
            curNode->count == 0)
            TakeBackTypedAlone();
    } else if (!BackspaceAtLineStart(len)) {
        step.EditedNothing();
        return;
    }
    if (cursorCol < 0) {
        scrollCol += cursorCol;
        cursorCol = 0;
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    FinishEdit(scope, curNode->level);
}

bool TForm1::BackspaceAtLineStart(int len)
{
    StringsOfNode& lines = curNode->strings;
    if (curLine != lines.first) {
        JoinLineAbove();
        return true;
    }
    if (curNode->prev == curNode && curNode->level > 1) {
        // An empty first block goes as any empty block does: lifting it would move the rest
        // of the body out of its parent, so that Enter and Backspace took a body apart.
        if (len == 0 && lines.count == 1 && curNode->count == 0)
            return DeleteEmptyBlock();
        LiftIntoParent();
        // A header that was the brace alone, as "{" typed before a statement makes it,
        // leaves no empty line behind.
        StringOfNode* const header = curNode->strings.first;
        if (curLine->prev == header && header != curLine && Trimmed(header->text).empty())
            JoinLineAbove();
        return true;
    }
    if (curNode->prev != curNode && LiteralCutInTwo(*curNode->prev)) {
        // The lower half of a literal goes back on the end of the upper one.
        Node* upper = curNode->prev;
        StringOfNode* joined = upper->strings.last;
        const int joinAt = JoinNextBlock(*upper, Text(), document.encoding);
        curNode = upper;
        curLine = joined;
        --cursorRow;
        cursorCol = TextColumn(*upper) + joinAt - scrollCol;
        return true;
    }
    if (len == 0 && lines.count == 1)
        return DeleteEmptyBlock();
    return false;
}

void TForm1::TakeBackTypedAlone()
{
    typedAlone = nullptr;
    StringsOfNode& lines = curNode->strings;
    if (lines.count == 1) {
        DeleteEmptyBlock();
        return;
    }
    // A "\" that took in the lines after it: they stay, without the emptied line.
    const LinePos above = PrevRow({curNode, curLine});
    if (above.IsNull())
        return;
    if (topPos.line == curLine) {
        topPos = above;
        --topRow;
    }
    lines.current = curLine;
    lines.DeleteString();
    --cursorRow;
    curNode = above.node;
    curLine = above.line;
    cursorCol = TextColumn(*curNode) + Cells(document.encoding, curLine->text) - scrollCol;
}

void TForm1::JoinLineAbove()
{
    StringsOfNode& lines = curNode->strings;
    StringOfNode* previous = curLine->prev;
    TrimRight(previous->text);
    TrimRight(curLine->text);
    const int joinAt = Cells(document.encoding, previous->text);
    previous->text += curLine->text;
    if (topPos.line == curLine) {
        topPos.line = previous;
        --topRow;
    }
    StringOfNode* old = curLine;
    curLine = previous;
    --cursorRow;
    lines.current = old;
    lines.DeleteString();
    cursorCol = TextColumn(*curNode) + joinAt - scrollCol;
}

void TForm1::LiftIntoParent()
{
    Node* first = curNode;
    Node* parent = first->parent;
    Node* grand = parent->parent;
    // The statements that followed the first one now stand after the block: a change that
    // one key makes unasked, which the user must not miss.
    const std::string name = BlockName(*parent, document.encoding);
    const std::string block = name.empty() ? "a block" : "`" + name + "`";
    ShowStatusMessage("Braces of " + block + " removed: Ctrl+Z takes it back");
    // The first block's later siblings follow the parent; moving the last one first keeps
    // their order.
    while (parent->lastSub != first) {
        parent->curSub = parent->lastSub;
        grand->curSub = parent;
        grand->MoveSubNodeAfter(*parent);
    }
    // Its lines follow the parent's lines, and its sub-blocks take its place.
    parent->strings.current = parent->strings.last;
    parent->strings.TakeAllFrom(first->strings);
    NoteFields(*parent);
    parent->added = first->added;
    parent->keptBraces |= first->keptBraces;
    const bool hadBody = first->count != 0;
    while (first->count != 0) {
        first->curSub = first->lastSub;
        parent->curSub = first;
        parent->MoveSubNodeAfter(*first);
    }
    parent->curSub = first;
    parent->DeleteSubNode();
    // The parent shows its new body folded, as a block given sub-blocks one by one does.
    if (hadBody)
        parent->SetState(StateCollapsed);
    grand->curSub = parent;
    curNode = parent;
    cursorCol = TextColumn(*parent) - scrollCol;
}

bool TForm1::DeleteEmptyBlock()
{
    Node* parent = curNode->parent;
    const LinePos above = PrevRow({curNode, curLine});
    if (above.IsNull()) {
        // The document's first row has no row above to take the cursor. The block goes only
        // when another top-level block follows to become row 1; the document's only block
        // stays, so that there is always a first row.
        if (curNode->next == curNode)
            return false;
        Node* following = curNode->next;
        parent->curSub = curNode;
        parent->DeleteSubNode();
        curNode = following;
        curLine = following->strings.first;
        cursorCol = TextColumn(*curNode) - scrollCol;
        return true;
    }
    if (topPos.line == curLine) {
        topPos = PrevRow(topPos);
        --topRow;
    }
    --cursorRow;
    parent->curSub = curNode;
    parent->DeleteSubNode();
    curNode = above.node;
    curLine = above.line;
    cursorCol = TextColumn(*curNode) + Cells(document.encoding, curLine->text) - scrollCol;
    return true;
}

void TForm1::NewBlockAfter(Node& block)
{
    Node* parent = block.parent;
    parent->curSub = &block;
    parent->AddAfterSubNode();
    curNode = parent->curSub;
    curLine = curNode->strings.first;
    cursorCol = TextColumn(*curNode) - scrollCol;
    if (cursorCol < 0) {
        scrollCol = 0;
        cursorCol = TextColumn(*curNode);
    }
}

void TForm1::KeyEnter(int col, int e, int columnLevel)
{
    const BraceEnd brace = TakeBraceEnd();
    if (brace.opened) {
        // The "{" ended its line and the cursor already stands on the line after it, the
        // first of the new body: Enter makes no second one.
        history.BreakGroup();
        RefreshCaret();
        return;
    }
    StepScope step(*this, EditKind::Other);
    modified = 1;
    EditScope scope(*this);
    if (brace.closed != nullptr) {
        // The line after the "}" begins after the block whose body it closed.
        CloseWithoutSemicolon(*brace.closed);
        NewBlockAfter(*brace.closed);
        scope.Settle();
        if (cursorRow > bottomRow && cursorRow > rowCapacity)
            MakeLastVisibleRow({curNode, curLine}, cursorRow);
        DrawView();
        RefreshCaret();
        return;
    }
    const Encoding encoding = document.encoding;
    const int k = col - e;
    const int len = TrimmedLength(*curNode, *curLine, encoding);
    StringsOfNode& lines = curNode->strings;
    if (col < e) {
        // In the margin: a new block after the cursor's ancestor of the column's level.
        Node* after = curNode;
        while (after->level > columnLevel + 1 && after->level > 1)
            after = after->parent;
        Node* parent = after->parent;
        parent->curSub = after;
        parent->AddAfterSubNode();
        const LinePos added{parent->curSub, parent->curSub->strings.first};
        cursorRow += RowSteps({curNode, curLine}, added);
        curNode = added.node;
        curLine = added.line;
    } else {
        if (col >= e + len && curLine == lines.last) {
            // A new block after the cursor's line: the first of the body when it shows.
            if (curNode->state == StateExpanded) {
                curNode->curSub = curNode->firstSub;
                curNode->AddBeforeSubNode();
            } else {
                Node* parent = curNode->parent;
                parent->curSub = curNode;
                parent->AddAfterSubNode();
            }
        } else if (col == e && curLine == lines.first) {
            // A new block before the cursor's block; the cursor stays on its text.
            Node* parent = curNode->parent;
            parent->curSub = curNode;
            parent->AddBeforeSubNode();
            if (topPos.line == curLine)
                topPos = {parent->curSub, parent->curSub->strings.first};
            ++cursorRow;
            scope.Settle();
            DrawView();
            RefreshCaret();
            return;
        } else {
            // Split the line at the cursor.
            Text left = Head(encoding, curLine->text, k);
            Text right = From(encoding, curLine->text, k + 1);
            TrimRight(left);
            TrimRight(right);
            curLine->text = left;
            lines.current = curLine;
            lines.AddAfterString();
            lines.current->text = right;
        }
        ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
        Reanalyse(view, *curNode, curNode->level);
        scope.Settle();
        const LinePos below = NextRow({curNode, curLine});
        if (!below.IsNull()) {
            ++cursorRow;
            curNode = below.node;
            curLine = below.line;
        }
    }
    cursorCol = TextColumn(*curNode) - scrollCol;
    if (cursorCol < 0) {
        scrollCol = 0;
        cursorCol = TextColumn(*curNode);
    }
    scope.Settle();
    if (cursorRow > bottomRow && cursorRow > rowCapacity)
        MakeLastVisibleRow({curNode, curLine}, cursorRow);
    DrawView();
    RefreshCaret();
}

}  // namespace quillet
