#include "model/scanner.h"

#include "model/conditionals.h"
#include "model/statement_reading.h"

#include <algorithm>

namespace quillet {

StringOfNode* scanLine = nullptr;
int scanCol = 0;
int scanLineIndex = 0;
int scanOpenBraces = 0;
bool loadingMode = false;
int inertOpenBrace = -1;
int inertCloseBrace = -1;
long blankedCloseBraces = 0;

namespace {

bool IsLast(const StringOfNode* line)
{
    return line->next == line;
}

void MoveToNextLine()
{
    scanLine = scanLine->next;
    ++scanLineIndex;
}

int Length(const StringOfNode* line)
{
    return static_cast<int>(line->text.size());
}

// Tabs, trailing blanks and the statement's indentation `indent`.
void Normalise(StringOfNode& line, int indent, bool startsInComment = false)
{
    ExpandTabsAndRemove(line, indent, startsInComment);
}

bool EndsWithBackslash(const StringOfNode& line)
{
    return !line.text.empty() && line.text.back() == '\\';
}

// Whether a directive goes on after `line`: a final backslash joins the next line to it, and
// so does a block comment that runs on, as the compiler takes comments out before it reads
// directives. `inComment` carries the comment from line to line; its text is no literal's,
// whatever quotes it holds.
bool DirectiveGoesOn(const StringOfNode& line, bool& inComment)
{
    inComment = EndsInsideComment(line.text, inComment);
    return EndsWithBackslash(line) || inComment;
}

bool IsDirectiveLine(const StringOfNode& line)
{
    for (char c : line.text) {
        if (!IsBlank(c))
            return c == '#';
    }
    return false;
}

// Number of backslashes that end text[0, end).
int BackslashesBefore(std::string_view text, size_t end)
{
    int count = 0;
    while (end > 0 && text[end - 1] == '\\') {
        ++count;
        --end;
    }
    return count;
}

constexpr int LiteralClosed = 0;

// Skips the literal whose opening quote is at scanCol on scanLine. Returns LiteralClosed with
// scanCol on the closing quote, or the scan result that ends the statement there.
int SkipLiteral(char quote)
{
    for (;;) {
        const LineText& text = scanLine->text;
        size_t restStart = static_cast<size_t>(scanCol);
        size_t found = text.find(quote, restStart);
        if (found != Text::npos) {
            int backslashes = BackslashesBefore(text, found);
            // Only the backslashes inside the rest count.
            int available = static_cast<int>(found - restStart);
            if (backslashes > available)
                backslashes = available;
            scanCol = static_cast<int>(found) + 1;
            if (backslashes % 2 == 0)
                return LiteralClosed;
            continue;
        }
        int backslashes = BackslashesBefore(text, text.size());
        int available = static_cast<int>(text.size() - restStart);
        if (backslashes > available)
            backslashes = available;
        scanCol = Length(scanLine);
        if (backslashes % 2 == 0)
            return ScanOpenLiteral;
        if (IsLast(scanLine))
            return ScanLiteralRunsOut;
        MoveToNextLine();
        // A continued literal's lines keep their tabs and indentation.
        TrimRight(scanLine->text);
        scanCol = 0;
    }
}

// FindFrom("*/") for a block comment. While a file is loaded the comment's further lines are
// normalised like the statement's other lines: the writer indents every line of a block from
// the tree, so a comment line that kept its indentation would grow by it with every save.
bool FindCommentEnd(int indent)
{
    if (!loadingMode)
        return FindFrom("*/");
    size_t found = scanLine->text.find("*/", static_cast<size_t>(scanCol));
    while (found == Text::npos && !IsLast(scanLine)) {
        MoveToNextLine();
        Normalise(*scanLine, indent, true);
        found = scanLine->text.find("*/");
    }
    if (found == Text::npos)
        return false;
    scanCol = static_cast<int>(found) + 2;
    return true;
}

// Blanks out a run of closing braces and blanks from `at` on; trailing blanks go as a line's
// scan always takes them. Returns where the run ended.
size_t BlankBraces(LineText& text, size_t at)
{
    size_t end = at;
    long braces = 0;
    while (end < text.size() && (text[end] == '}' || IsBlank(text[end]))) {
        braces += text[end] == '}' ? 1 : 0;
        ++end;
    }
    blankedCloseBraces += braces;
    if (end == text.size()) {
        // All of it would be trimmed away.
        text.resize(at);
        TrimRight(text);
        return text.size();
    }
    if (braces > 0) {
        // One change for the whole run: a line read from a file changes by a copy, and a
        // line of thousands of braces must not be copied for each.
        std::string blanked(text);
        std::replace(blanked.begin() + static_cast<std::ptrdiff_t>(at),
                     blanked.begin() + static_cast<std::ptrdiff_t>(end), '}', ' ');
        text = blanked;
    }
    return end;
}

// Blanks out the stray closing braces in what classifying `text` reads: blanks, words and the
// colons of labels. The line is then classified as if they had never been there, as it would
// be by a scan that started after they were blanked out.
void BlankBracesInLead(LineText& text)
{
    size_t at = 0;
    for (;;) {
        at = BlankBraces(text, at);
        const size_t wordStart = at;
        while (at < text.size() && IsIdentifierCharacter(text[at], at == wordStart))
            ++at;
        if (at == wordStart)
            return;
        at = BlankBraces(text, at);
        if (at >= text.size() || text[at] != ':')
            return;
        ++at;
    }
}

// BlankBracesInLead for a scan whose closing braces are stray, but while editing not where
// conditional compilation keeps them as text.
void BlankStrayBracesInLead(const StringsOfNode& lines, StringOfNode& line)
{
    if (!loadingMode && line.text.find('}') != Text::npos && BraceStaysText(lines, &line, '}'))
        return;
    BlankBracesInLead(line.text);
}

}  // namespace

bool FindFrom(const Text& pattern)
{
    size_t found = scanLine->text.find(pattern, static_cast<size_t>(scanCol));
    if (found != Text::npos) {
        scanCol = static_cast<int>(found + pattern.size());
        return true;
    }
    while (!IsLast(scanLine)) {
        MoveToNextLine();
        found = scanLine->text.find(pattern);
        if (found != Text::npos) {
            scanCol = static_cast<int>(found + pattern.size());
            return true;
        }
    }
    return false;
}

int ScanStatement(StringsOfNode& lines, bool strayCloseBraces)
{
    scanLine = lines.first;
    scanLineIndex = 1;
    scanOpenBraces = 0;
    int indent = 0;
    if (strayCloseBraces && scanLine->text.find('}') != LineText::npos) {
        ExpandTabs(*scanLine);
        BlankStrayBracesInLead(lines, *scanLine);
        indent = loadingMode ? LeadingSpaces(*scanLine) : 0;
        RemoveLeadingSpaces(*scanLine, indent);
    } else {
        indent = ExpandTabsAndRemove(*scanLine, loadingMode ? -1 : 0);
    }
    scanCol = 0;
    int lineClass = ClassifyLine(*scanLine);

    switch (lineClass) {
    case LineClass::Blank:
        scanCol = Length(scanLine);
        return ScanBlank;
    case LineClass::LabelOnly:
        scanCol = Length(scanLine);
        return ScanLabel;
    case LineClass::LineComment:
        scanCol = Length(scanLine);
        return ScanLineComment;
    case LineClass::Preprocessor: {
        bool inComment = false;
        for (;;) {
            scanCol = Length(scanLine);
            if (!DirectiveGoesOn(*scanLine, inComment))
                return ScanDirective;
            if (IsLast(scanLine))
                return ScanDirectiveOpen;
            MoveToNextLine();
            Normalise(*scanLine, indent, inComment);
        }
    }
    case LineClass::BlockComment:
        FindFrom("/*");
        return FindCommentEnd(indent) ? ScanComment : ScanOpenComment;
    default:
        break;
    }

    StatementReading reading(lineClass);
    for (;;) {
        const LineText& text = scanLine->text;
        if (scanCol >= Length(scanLine)) {
            if (IsLast(scanLine))
                return ScanRunsOut;
            MoveToNextLine();
            Normalise(*scanLine, indent);
            // Stray braces that lead the line would leave the line as a directive, a label or
            // a "for" once blanked out; the other ones can be blanked out where they are met.
            if (strayCloseBraces && !reading.InBraces())
                BlankStrayBracesInLead(lines, *scanLine);
            if (IsDirectiveLine(*scanLine)) {
                // A directive inside a statement is not code: pass over it and its
                // continuation lines, so that its braces and semicolons do not count.
                bool inComment = false;
                bool goesOn = DirectiveGoesOn(*scanLine, inComment);
                while (goesOn && !IsLast(scanLine)) {
                    MoveToNextLine();
                    Normalise(*scanLine, indent, inComment);
                    goesOn = DirectiveGoesOn(*scanLine, inComment);
                }
                scanCol = Length(scanLine);
                if (IsLast(scanLine))
                    return goesOn ? ScanDirectiveOpen : ScanRunsOut;
                continue;
            }
            reading.NextLine(ClassifyLine(*scanLine));
            scanCol = 0;
            continue;
        }

        int restLength = Length(scanLine) - scanCol;
        ++scanCol;
        char x = text[static_cast<size_t>(scanCol - 1)];
        // Every blank, not only the space, is passed over: trimming removes control
        // characters as blanks, and a blank that counted here would turn "= <blank> {" from
        // a block into an initializer once it is trimmed away.
        if (IsBlank(x))
            continue;
        if (x == '"' || x == '\'') {
            int result = SkipLiteral(x);
            if (result != LiteralClosed)
                return result;
            reading.Significant(x);
            continue;
        }
        if (x == '/') {
            // A "/" that ends its line starts no comment, but it is still what came last:
            // "= /" before a "{" on the next line is no initializer, whichever line it is on.
            if (restLength < 2) {
                reading.Significant('/');
            } else if (text[static_cast<size_t>(scanCol)] == '/') {
                scanCol = Length(scanLine);
            } else if (text[static_cast<size_t>(scanCol)] == '*') {
                ++scanCol;
                if (!FindCommentEnd(indent))
                    return ScanOpenComment;
            } else {
                reading.Significant('/');
            }
            continue;
        }
        switch (reading.Read(x)) {
        case StatementReading::Step::On:
            break;
        case StatementReading::Step::Ends:
            return ScanSemicolon;
        case StatementReading::Step::OpensBody:
            return !loadingMode && BraceStaysText(lines, scanLine, '{') ? ScanInertBrace
                                                                        : ScanOpenBrace;
        case StatementReading::Step::ClosesBody:
            if (!loadingMode && BraceStaysText(lines, scanLine, '}'))
                return ScanInertBrace;
            if (!strayCloseBraces)
                return ScanCloseBrace;
            scanCol =
                static_cast<int>(BlankBraces(scanLine->text, static_cast<size_t>(scanCol - 1)));
            break;
        case StatementReading::Step::InertBrace:
            return ScanInertBrace;
        }
        if (x == '{' || x == '}')
            scanOpenBraces = reading.OpenBraces();
    }
}

}  // namespace quillet
