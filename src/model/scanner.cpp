#include "model/scanner.h"

#include "model/conditionals.h"
#include "model/statement_reading.h"

#include <algorithm>

namespace quillet {

namespace {

// Blanks out a run of closing braces and blanks from `at` on; trailing blanks go as a line's
// scan always takes them. Adds the braces to `blanked`; returns where the run ended.
size_t BlankBraces(LineText& text, size_t at, long& blanked)
{
    size_t end = at;
    long braces = 0;
    while (end < text.size() && (text[end] == '}' || IsBlank(text[end]))) {
        braces += text[end] == '}' ? 1 : 0;
        ++end;
    }
    blanked += braces;
    if (end == text.size()) {
        // All of it would be trimmed away.
        text.resize(at);
        TrimRight(text);
        return text.size();
    }
    if (braces > 0) {
        // One change for the whole run: a line read from a file changes by a copy, and a
        // line of thousands of braces must not be copied for each.
        std::string copy(text);
        std::replace(copy.begin() + static_cast<std::ptrdiff_t>(at),
                     copy.begin() + static_cast<std::ptrdiff_t>(end), '}', ' ');
        text = copy;
    }
    return end;
}

// The lines of a block as ScanStatement reads them (the Lines of ReadStatement). Each line
// that the statement takes is normalised when it is reached: tabs expanded, trailing blanks
// removed and, while loading, the statement's indentation too. With strayCloseBraces a
// closing brace that would close a body closes nothing: it is blanked out, and the reading
// goes on as if it had been a blank from the start (reading again from the start after each
// one would take time with the square of their number).
class BlockLines {
public:
    BlockLines(StringsOfNode& lines, const ScanContext& context, bool strayCloseBraces)
        : lines(lines), context(context), strayCloseBraces(strayCloseBraces)
    {
        scan.scanLine = lines.first;
    }

    size_t at = 0;
    std::string_view Text() const { return scan.scanLine->text; }
    bool IsLast() const { return scan.scanLine->next == scan.scanLine; }
    void Next(Further how);
    size_t Begin();
    size_t StrayLead()
    {
        if (strayCloseBraces)
            BlankStrayBracesInLead();
        return 0;
    }
    void DirectiveBegins(size_t) {}
    void DirectiveEnds() {}
    // While editing, a block's brace in a branch of conditional compilation may stay text.
    int OpensBody() const
    {
        return !context.loadingMode && BraceStaysText(lines, scan.scanLine, '{') ? ScanInertBrace
                                                                                 : ScanOpenBrace;
    }
    int ClosesBody()
    {
        if (!context.loadingMode && BraceStaysText(lines, scan.scanLine, '}'))
            return ScanInertBrace;
        if (!strayCloseBraces)
            return ScanCloseBrace;
        at = BlankBraces(scan.scanLine->text, at - 1, scan.blankedCloseBraces);
        return 0;
    }

    ScanResult Result(const StatementEnd& end)
    {
        scan.code = end.code;
        scan.scanCol = static_cast<int>(at);
        scan.scanOpenBraces = end.openBraces;
        return scan;
    }

private:
    void BlankStrayBracesInLead();

    StringsOfNode& lines;
    const ScanContext& context;
    const bool strayCloseBraces;
    int indent = 0;   // the statement's indentation, which its lines lose while loading
    ScanResult scan;  // the line reached, and the braces blanked out so far
};

void BlockLines::Next(Further how)
{
    scan.scanLine = scan.scanLine->next;
    ++scan.scanLineIndex;
    at = 0;
    StringOfNode& line = *scan.scanLine;
    switch (how) {
    case Further::Code:
        ExpandTabsAndRemove(line, indent);
        break;
    case Further::CodeInComment:
    case Further::Comment:
        // Like the statement's other lines, as loading reads them: the writer indents every
        // line of a block from the tree, so a comment line that kept its indentation would
        // grow by it with every save, and a tab or trailing blanks kept while editing would
        // be saved as text that reads back otherwise. While editing, `indent` is 0.
        ExpandTabsAndRemove(line, indent, true);
        break;
    case Further::Literal:
        // A continued literal's lines keep their tabs and indentation.
        TrimRight(line.text);
        break;
    }
}

size_t BlockLines::Begin()
{
    StringOfNode& line = *scan.scanLine;
    if (strayCloseBraces && line.text.find('}') != LineText::npos) {
        ExpandTabs(line);
        BlankStrayBracesInLead();
        indent = context.loadingMode ? LeadingSpaces(line) : 0;
        RemoveLeadingSpaces(line, indent);
    } else {
        indent = ExpandTabsAndRemove(line, context.loadingMode ? -1 : 0);
    }
    return 0;
}

// Blanks out the stray closing braces in what classifying the line reads: blanks, words and
// the colons of labels. The line is then classified as if they had never been there, as it
// would be by a scan that started after they were blanked out. While editing, braces that
// conditional compilation keeps as text stay.
void BlockLines::BlankStrayBracesInLead()
{
    LineText& text = scan.scanLine->text;
    if (text.find('}') == LineText::npos ||
        (!context.loadingMode && BraceStaysText(lines, scan.scanLine, '}')))
        return;
    const size_t end = LeadWithBracesEnd(text);
    // A lead that runs to the end loses its last braces and blanks, as trimming would.
    const bool toTheEnd = end == text.size();
    size_t kept = toTheEnd ? 0 : end;
    long braces = 0;
    for (size_t at = 0; at < end; ++at) {
        if (text[at] == '}')
            ++braces;
        else if (toTheEnd && !IsBlank(text[at]))
            kept = at + 1;
    }
    if (braces == 0)
        return;
    scan.blankedCloseBraces += braces;
    if (toTheEnd)
        text.resize(kept);
    if (std::find(text.begin(), text.begin() + kept, '}') != text.begin() + kept) {
        // One change for the whole lead: a line read from a file changes by a copy, and a
        // line of thousands of braces must not be copied for each.
        std::string copy(text);
        std::replace(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(kept), '}', ' ');
        text = copy;
    }
}

}  // namespace

ScanResult ScanStatement(StringsOfNode& lines, const ScanContext& context, bool strayCloseBraces)
{
    BlockLines block(lines, context, strayCloseBraces);
    const StatementEnd end = ReadStatement(block, context);
    return block.Result(end);
}

}  // namespace quillet
