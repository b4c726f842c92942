// The selection of whole blocks and the Edit menu's Cut, Copy, Paste and Delete, through the
// desktop's clipboard.

#include "view/form1.h"

#include "edit/edit_scope.h"
#include "edit/step_scope.h"
#include "model/encoding.h"
#include "model/scanner.h"
#include "model/source_line.h"
#include "model/syntax_colours.h"
#include "platform/clipboard.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

namespace {

// Whether `node` is an empty block: one empty line and no sub-blocks.
bool IsEmptyBlock(const Node& node)
{
    return node.count == 0 && node.strings.count == 1 && node.strings.first->text.empty();
}

// A carriage return that no line feed follows ends a line, as it does for the compilers:
// pasted text from an old Mac or a terminal would otherwise keep it inside a line.
void EndLinesAtLoneCarriageReturns(std::string& text)
{
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n')
            text[at] = '\n';
    }
}

// Leaves out the lines of pasted text that hold nothing but closing braces which close no
// brace of the text, as a piece cut from the middle of a function has them: reading blanks
// such braces out, and the lines would be pasted as blank rows where the piece had none.
// Text with conditional compilation keeps them: which braces pair up there is the reading's.
void DropStrayBraceLines(std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    std::vector<SyntaxClass> classes;
    LexState state;
    long depth = 0;
    size_t start = 0;
    bool dropped = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        classes.assign(line.size(), SyntaxClass::Plain);
        const bool inCode = state.mode == LexState::Mode::Code && !state.directive;
        state = ColourLine(line, state, classes.data());
        const std::string_view code = Trimmed(line);
        if (inCode && code.size() >= 3 && code[0] == '#') {
            const std::string_view word = Trimmed(code.substr(1)).substr(0, 2);
            if (word == "if" || word == "el" || word == "en")
                return;
        }
        bool onlyStray = code.find('}') != std::string_view::npos;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const bool plain = classes[i] == SyntaxClass::Plain;
            if (plain && c == '{') {
                ++depth;
            } else if (plain && c == '}') {
                if (depth > 0) {
                    --depth;
                    onlyStray = false;
                }
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                onlyStray = false;
            }
        }
        if (onlyStray)
            dropped = true;
        else
            kept.append(line);
        start = end;
    }
    if (dropped)
        text = std::move(kept);
}

}  // namespace

bool TForm1::SelectedBlocks(Node*& first, Node*& last, int& count) const
{
    if (selectionAnchor == nullptr || curNode == nullptr)
        return false;
    // Both ends at one level, then up to where they share a parent.
    Node* a = selectionAnchor;
    Node* c = curNode;
    while (c->level > a->level)
        c = c->parent;
    while (a->level > c->level)
        a = a->parent;
    while (a->parent != c->parent) {
        a = a->parent;
        c = c->parent;
    }
    // Which end comes first: walk from one towards the other.
    first = a;
    last = c;
    count = 1;
    for (Node* node = a; node != c; node = node->next) {
        if (node->next == node) {
            first = c;
            last = a;
            break;
        }
        ++count;
    }
    if (first != a) {
        count = 1;
        for (Node* node = first; node != last; node = node->next)
            ++count;
    }
    return true;
}

void TForm1::EndSelection()
{
    if (selectionAnchor == nullptr)
        return;
    selectionAnchor = nullptr;
    DrawView();
}

void TForm1::CommandBlocks(Node*& first, Node*& last, int& count) const
{
    if (!SelectedBlocks(first, last, count)) {
        first = last = curNode;
        count = 1;
    }
}

void TForm1::Copy1Click()
{
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    CommandBlocks(first, last, count);
    SetClipboardText(Utf8FromText(document.encoding, document.BlocksText(*first, *last)));
    UpdateEditMenu();
}

void TForm1::Cut1Click()
{
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    CommandBlocks(first, last, count);
    SetClipboardText(Utf8FromText(document.encoding, document.BlocksText(*first, *last)));
    DeleteBlocks(first, last);
}

void TForm1::Delete1Click()
{
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    CommandBlocks(first, last, count);
    DeleteBlocks(first, last);
}

void TForm1::DeleteBlocks(Node* first, Node* last)
{
    selectionAnchor = nullptr;
    StepScope step(*this, EditKind::Other);
    modified = 1;
    EditScope scope(*this);
    Node* parent = first->parent;
    Node* const after = last->next != last ? last->next : nullptr;
    Node* const before = first->prev != first ? first->prev : nullptr;
    for (Node* node = first;;) {
        Node* const next = node->next;
        const bool wasLast = node == last;
        parent->curSub = node;
        parent->DeleteSubNode();
        if (wasLast)
            break;
        node = next;
    }
    Node* target = after != nullptr ? after : before;
    if (parent->count == 0) {
        // The document always has a block, and a body stays a body: an empty block keeps it.
        parent->AddAfterSubNode();
        if (parent->IsRoot() || parent->state != StateLeaf)
            parent->SetState(StateExpanded);
        target = parent->firstSub;
    }
    if (target == nullptr)
        target = parent;
    curNode = target;
    curLine = target->strings.first;
    cursorCol = TextColumn(*target) - scrollCol;
    scope.Settle();
    ShowCursorAfterCommand();
}

void TForm1::Paste1Click()
{
    const std::optional<std::string> clipboard = ClipboardText();
    if (clipboard && clipboard->empty())
        return;
    // The clipboard's text in the document's characters.
    std::string bytes;
    if (!clipboard || !TextFromUtf8(document.encoding, *clipboard, bytes)) {
        ShowMessage(document.encoding == Encoding::Windows1251
                        ? "Nothing pasted: the text has characters that the document's code "
                          "page, Windows-1251, cannot hold."
                        : "Nothing pasted: the text is not valid UTF-8.");
        return;
    }
    EndLinesAtLoneCarriageReturns(bytes);
    DropStrayBraceLines(bytes);
    if (bytes.empty())
        return;
    // The text becomes blocks as a file's lines do, apart from the document; they then move
    // in as one edit.
    std::unique_ptr<Node> pasted = document.AnalyseText(bytes);
    // The last block stands for the line end that closes the text (or that the reader adds).
    if (pasted->count > 1 && IsEmptyBlock(*pasted->lastSub)) {
        pasted->curSub = pasted->lastSub;
        pasted->DeleteSubNode();
    }
    std::vector<Node*> blocks;
    while (pasted->count > 0) {
        Node* block = pasted->firstSub;
        pasted->UnlinkSubNode(*block);
        blocks.push_back(block);
    }

    selectionAnchor = nullptr;
    StepScope step(*this, EditKind::Other);
    modified = 1;
    EditScope scope(*this);
    Node* parent = curNode->parent;
    Node* const replaced = IsEmptyBlock(*curNode) ? curNode : nullptr;
    Node* after = curNode;
    if (replaced != nullptr)
        after = curNode->prev != curNode ? curNode->prev : nullptr;
    for (Node* block : blocks) {
        parent->InsertSubNode(*block, after);
        after = block;
    }
    if (replaced != nullptr) {
        parent->curSub = replaced;
        parent->DeleteSubNode();
    }
    curNode = blocks.front();
    curLine = curNode->strings.first;
    cursorCol = TextColumn(*curNode) - scrollCol;
    scope.Settle();
    ShowCursorAfterCommand();
}

void TForm1::ShowCursorAfterCommand()
{
    if (cursorCol < 0) {
        scrollCol = std::max(0, scrollCol + cursorCol);
        cursorCol = TextColumn(*curNode) - scrollCol;
    }
    if (cursorCol > colCapacity) {
        scrollCol += cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    if (cursorRow < topRow) {
        topRow = cursorRow;
        topPos = {curNode, curLine};
    } else if (cursorRow > topRow + std::max(rowCapacity, 1) - 1) {
        MakeLastVisibleRow({curNode, curLine}, cursorRow);
    }
    UpdateEditMenu();
    DrawView();
    RefreshCaret();
}

}  // namespace quillet
