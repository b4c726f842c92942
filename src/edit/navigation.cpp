// The Search menu: finding text and going to a line of the source.

#include "view/form1.h"

#include <algorithm>
#include <climits>

namespace quillet {

namespace {

// The number in `text`, blanks around it allowed, a sign too; false when it holds anything
// else. Numbers too large for an int become the largest one: they lie past any end.
bool ParseLineNumber(std::string text, int& number)
{
    Trim(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        return false;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = std::min<long long>(value * 10 + (text[at] - '0'), INT_MAX);
    }
    number = negative ? -static_cast<int>(value) : static_cast<int>(value);
    return true;
}

// The number of the last line that saving writes: the empty line that stands for the file's
// final line end is none, so that Go to line never offers a row beyond the saved file.
int LastWrittenLine(Node& root)
{
    const int count = SourceLineCount(root);
    const Node* last = root.lastSub;
    if (count <= 1 || last == nullptr || last->state != StateLeaf)
        return std::max(count, 1);
    const StringOfNode* line = last->strings.last;
    const bool continued = line->prev != line && !line->prev->text.empty() &&
                           line->prev->text.back() == '\\';
    return line->text.empty() && !continued ? count - 1 : count;
}

}  // namespace

void TForm1::Find1Click()
{
    PlaceFindBar();
    FindBar1.Activate();
}

void TForm1::FindNext1Click()
{
    const std::string text = FindBar1.Visible() ? FindBar1.Text() : lastSearch;
    if (text.empty()) {
        Find1Click();
        return;
    }
    FindText(text, {FindBar1.MatchCase(), FindBar1.WholeWord()}, true);
}

void TForm1::FindPrevious1Click()
{
    const std::string text = FindBar1.Visible() ? FindBar1.Text() : lastSearch;
    if (text.empty()) {
        Find1Click();
        return;
    }
    FindText(text, {FindBar1.MatchCase(), FindBar1.WholeWord()}, false);
}

bool TForm1::FindText(const std::string& text, const SearchOptions& options, bool forward)
{
    if (viewReady == 0 || text.empty())
        return false;
    lastSearch = text;
    const Encoding encoding = document.encoding;
    // The text is typed as Unicode; the document holds its characters in its own encoding.
    // A character that a Windows-1251 document cannot hold is nowhere in it.
    std::string pattern;
    const bool holdable = TextFromUtf8(encoding, text, pattern);
    const std::string_view line = curLine->text;
    const int place = std::max(0, scrollCol + cursorCol - TextColumn(*curNode));
    std::size_t at = ByteOfCell(encoding, line, place);
    // From the match shown at the cursor, the next one starts after its first character.
    if (forward && foundLength > 0 && foundPos == LinePos{curNode, curLine} &&
        foundAt == static_cast<int>(at))
        at += at < line.size() ? static_cast<std::size_t>(CharacterAt(encoding, line, at).bytes)
                               : 1;
    const SearchHit hit =
        holdable ? SearchDocument(encoding, document.root, {curNode, curLine}, at, pattern,
                                  options, forward)
                 : SearchHit{};
    const bool wasShown = DropFoundMatch();
    if (!hit.Found()) {
        statusMessage = "Not found: " + text;
        if (wasShown)
            DrawView();
        RefreshCaret();
        return false;
    }
    if (hit.wrapped)
        statusMessage = forward ? "Wrapped around to the start" : "Wrapped around to the end";
    foundPos = hit.pos;
    foundAt = static_cast<int>(hit.at);
    foundLength = static_cast<int>(hit.length);
    // The cursor and the view count cells: a character beyond ASCII is one or two of them.
    const std::string_view found = hit.pos.line->text;
    ShowPosition(hit.pos, CellOfByte(encoding, found, hit.at),
                 Cells(encoding, found.substr(hit.at, hit.length)));
    return true;
}

void TForm1::GoToLine1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    const int last = document.KeepsLayout() ? document.KeptLineCount()
                                            : LastWrittenLine(document.root);
    std::string value = std::to_string(SourceLineNumber({curNode, curLine}));
    if (!InputQuery("Go to Line", "Line number (1 to " + std::to_string(last) + "):", value))
        return;
    int number = 0;
    if (!ParseLineNumber(value, number)) {
        statusMessage = "Not a line number: " + value;
        RefreshCaret();
        return;
    }
    GoToLine(number);
}

void TForm1::GoToLine(int number)
{
    if (viewReady == 0)
        return;
    LinePos pos;
    if (document.KeepsLayout()) {
        const auto [node, line] = document.KeptLineAt(number);
        pos = {node, line};
    } else {
        pos = SourceLineAt(document.root,
                           std::min(number, LastWrittenLine(document.root)));
    }
    if (pos.IsNull())
        return;
    DropFoundMatch();  // the move redraws
    ShowPosition(pos, 0, 0);
}

}  // namespace quillet
