// Commands that change the text of many lines at once, each changed block re-analysed as
// typed text is: Search > Replace (the shown match, or every match of the document, replaced
// by the text of the find bar's Replace field) and Edit > Toggle comment.

#include "view/form1.h"

#include "edit/edit_scope.h"
#include "edit/step_scope.h"
#include "model/analyse.h"
#include "model/encoding.h"
#include "model/line_comments.h"
#include "model/reanalyse.h"

#include <algorithm>

namespace quillet {

namespace {

// The floor that typing in `node` gives the re-analysis.
int TypingFloor(const Node& node)
{
    return node.level > 1 ? node.level - 1 : node.level;
}

}  // namespace

void TForm1::Replace1Click()
{
    PlaceFindBar();
    FindBar1.ActivateReplace();
}

bool TForm1::ReplaceTexts(std::string& pattern, std::string& replacement)
{
    if (viewReady == 0 || FindBar1.Text().empty())
        return false;
    const Encoding encoding = document.encoding;
    if (!TextFromUtf8(encoding, FindBar1.Text(), pattern)) {
        ShowStatusMessage("Not found: " + FindBar1.Text());
        return false;
    }
    if (!TextFromUtf8(encoding, FindBar1.ReplaceText(), replacement)) {
        // Written as "?" it would change the text unseen.
        ShowStatusMessage("Not in Windows-1251: " + FindBar1.ReplaceText());
        return false;
    }
    return true;
}

void TForm1::ReplaceNext()
{
    std::string pattern;
    std::string replacement;
    if (!ReplaceTexts(pattern, replacement))
        return;
    const SearchOptions options{FindBar1.MatchCase(), FindBar1.WholeWord()};
    const Encoding encoding = document.encoding;
    // The match shown at the cursor is replaced while the text there still matches; any
    // other state only looks for the next match, as in other editors.
    const int at = foundAt;
    const bool shown = foundLength > 0 && foundPos == LinePos{curNode, curLine} &&
                       MatchLength(encoding, curLine->text, static_cast<std::size_t>(at),
                                   pattern, options) == static_cast<std::size_t>(foundLength);
    if (shown) {
        selectionAnchor = nullptr;
        StepScope step(*this, EditKind::Other);
        modified = 1;
        const std::string_view old = curLine->text;
        std::string text(old.substr(0, static_cast<std::size_t>(at)));
        text += replacement;
        const std::size_t end = text.size();
        text += old.substr(static_cast<std::size_t>(at + foundLength));
        curLine->text = text;
        TrimRight(curLine->text);
        // The next search starts after the replacement, so that it is not found again.
        const std::size_t after = std::min(end, curLine->text.size());
        cursorCol = TextColumn(*curNode) + CellOfByte(encoding, curLine->text, after) - scrollCol;
        if (cursorCol > colCapacity) {
            scrollCol += cursorCol - colCapacity;
            cursorCol = colCapacity;
        }
        EditScope scope(*this);
        FinishEdit(scope, TypingFloor(*curNode));
    }
    FindText(FindBar1.Text(), options, true);
}

namespace {

// Re-analyses the block of a line whose text a command changed, as typing at the line's end
// would. The re-analysis moves a cursor of its own: the window's stays where it is, kept on a
// row by the edit scope. Standing after the line's last character, that cursor follows the
// line's end into whichever block the re-analysis puts it, and `pos` becomes that place, so
// that a walk over the lines goes on after it and never meets the changed text again.
void ReanalyseChangedLine(LinePos& pos)
{
    Node* node = pos.node;
    StringOfNode* line = pos.line;
    int column = TextColumn(*node) + Cells(textEncoding, line->text);
    const int noScroll = 0;
    int row = 0;
    const LinePos noTop;
    const int noTopRow = 0;
    ViewCursor view{node, line, column, noScroll, row, noTop, noTopRow};
    Reanalyse(view, *node, TypingFloor(*node));
    pos = {node, line};
}

}  // namespace

int TForm1::ReplaceAll(const std::string& pattern, const std::string& replacement,
                       const SearchOptions& options)
{
    const Encoding encoding = document.encoding;
    int total = 0;
    for (LinePos pos = NextSourceLine({&document.root, document.root.strings.first});
         !pos.IsNull(); pos = NextSourceLine(pos)) {
        if (!FindInText(encoding, pos.line->text, 0, pattern, options).Found())
            continue;
        int count = 0;
        pos.line->text =
            ReplaceInText(encoding, pos.line->text, pattern, replacement, options, count);
        TrimRight(pos.line->text);
        total += count;
        ReanalyseChangedLine(pos);
    }
    return total;
}

void TForm1::ReplaceAll1Click()
{
    std::string pattern;
    std::string replacement;
    if (!ReplaceTexts(pattern, replacement))
        return;
    const SearchOptions options{FindBar1.MatchCase(), FindBar1.WholeWord()};
    // Nothing to replace is no step of the history.
    if (!SearchDocument(document.encoding, document.root, {curNode, curLine}, 0, pattern,
                        options, true)
             .Found()) {
        ShowStatusMessage("Not found: " + FindBar1.Text());
        return;
    }
    selectionAnchor = nullptr;
    int total = 0;
    {
        StepScope step(*this, EditKind::Other);
        modified = 1;
        EditScope scope(*this);
        lexicalStates.Clear();
        total = ReplaceAll(pattern, replacement, options);
        scope.Settle();
    }
    ShowCursorAfterCommand();
    ShowStatusMessage("Replaced " + std::to_string(total));
}

void TForm1::ToggleComment1Click()
{
    if (viewReady == 0)
        return;
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    CommandBlocks(first, last, count);
    // The blocks' lines in written order, their bodies' included: from the first block's
    // first line to the last line of the last block's last descendant.
    Node* end = last;
    while (end->count > 0)
        end = end->lastSub;
    const LinePos start{first, first->strings.first};
    const LinePos stop{end, end->strings.last};
    int lines = 0;
    bool commented = true;
    bool anyText = false;
    for (LinePos pos = start;; pos = NextSourceLine(pos)) {
        ++lines;
        if (!IsBlankLine(pos.line->text)) {
            anyText = true;
            commented = commented && IsCommentedLine(pos.line->text);
        }
        if (pos == stop)
            break;
    }
    if (!anyText)
        return;
    selectionAnchor = nullptr;
    {
        StepScope step(*this, EditKind::Other);
        modified = 1;
        EditScope scope(*this);
        textEncoding = document.encoding;
        LinePos pos = start;
        for (int done = 0; done < lines && !pos.IsNull(); ++done, pos = NextSourceLine(pos)) {
            if (IsBlankLine(pos.line->text))
                continue;
            pos.line->text = commented ? UncommentedLine(pos.line->text)
                                       : CommentedLine(pos.line->text);
            ReanalyseChangedLine(pos);
        }
        scope.Settle();
    }
    ShowCursorAfterCommand();
}

}  // namespace quillet
