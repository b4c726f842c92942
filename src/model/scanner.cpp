#include "model/scanner.h"

#include "model/conditionals.h"
#include "model/statement_reading.h"

#include <algorithm>

namespace quillet {

namespace {

bool IsLast(const StringOfNode* line)
{
    return line->next == line;
}

void MoveToNextLine(ScanResult& scan)
{
    scan.scanLine = scan.scanLine->next;
    ++scan.scanLineIndex;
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
int SkipLiteral(ScanResult& scan, char quote)
{
    for (;;) {
        const LineText& text = scan.scanLine->text;
        size_t restStart = static_cast<size_t>(scan.scanCol);
        size_t found = text.find(quote, restStart);
        if (found != Text::npos) {
            int backslashes = BackslashesBefore(text, found);
            // Only the backslashes inside the rest count.
            int available = static_cast<int>(found - restStart);
            if (backslashes > available)
                backslashes = available;
            scan.scanCol = static_cast<int>(found) + 1;
            if (backslashes % 2 == 0)
                return LiteralClosed;
            continue;
        }
        int backslashes = BackslashesBefore(text, text.size());
        int available = static_cast<int>(text.size() - restStart);
        if (backslashes > available)
            backslashes = available;
        scan.scanCol = Length(scan.scanLine);
        if (backslashes % 2 == 0)
            return ScanOpenLiteral;
        if (IsLast(scan.scanLine))
            return ScanLiteralRunsOut;
        MoveToNextLine(scan);
        // A continued literal's lines keep their tabs and indentation.
        TrimRight(scan.scanLine->text);
        scan.scanCol = 0;
    }
}

// FindFrom("*/") for a block comment. While a file is loaded the comment's further lines are
// normalised like the statement's other lines: the writer indents every line of a block from
// the tree, so a comment line that kept its indentation would grow by it with every save.
bool FindCommentEnd(ScanResult& scan, bool loadingMode, int indent)
{
    if (!loadingMode)
        return FindFrom(scan, "*/");
    size_t found = scan.scanLine->text.find("*/", static_cast<size_t>(scan.scanCol));
    while (found == Text::npos && !IsLast(scan.scanLine)) {
        MoveToNextLine(scan);
        Normalise(*scan.scanLine, indent, true);
        found = scan.scanLine->text.find("*/");
    }
    if (found == Text::npos)
        return false;
    scan.scanCol = static_cast<int>(found) + 2;
    return true;
}

// Blanks out a run of closing braces and blanks from `at` on; trailing blanks go as a line's
// scan always takes them. Returns where the run ended.
size_t BlankBraces(ScanResult& scan, LineText& text, size_t at)
{
    size_t end = at;
    long braces = 0;
    while (end < text.size() && (text[end] == '}' || IsBlank(text[end]))) {
        braces += text[end] == '}' ? 1 : 0;
        ++end;
    }
    scan.blankedCloseBraces += braces;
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
void BlankBracesInLead(ScanResult& scan, LineText& text)
{
    size_t at = 0;
    for (;;) {
        at = BlankBraces(scan, text, at);
        const size_t wordStart = at;
        while (at < text.size() && IsIdentifierCharacter(text[at], at == wordStart))
            ++at;
        if (at == wordStart)
            return;
        at = BlankBraces(scan, text, at);
        if (at >= text.size() || text[at] != ':')
            return;
        ++at;
    }
}

// BlankBracesInLead for a scan whose closing braces are stray, but while editing not where
// conditional compilation keeps them as text.
void BlankStrayBracesInLead(ScanResult& scan, bool loadingMode, const StringsOfNode& lines,
                            StringOfNode& line)
{
    if (!loadingMode && line.text.find('}') != Text::npos && BraceStaysText(lines, &line, '}'))
        return;
    BlankBracesInLead(scan, line.text);
}

}  // namespace

bool FindFrom(ScanResult& scan, const Text& pattern)
{
    size_t found = scan.scanLine->text.find(pattern, static_cast<size_t>(scan.scanCol));
    if (found != Text::npos) {
        scan.scanCol = static_cast<int>(found + pattern.size());
        return true;
    }
    while (!IsLast(scan.scanLine)) {
        MoveToNextLine(scan);
        found = scan.scanLine->text.find(pattern);
        if (found != Text::npos) {
            scan.scanCol = static_cast<int>(found + pattern.size());
            return true;
        }
    }
    return false;
}

ScanResult ScanStatement(StringsOfNode& lines, const ScanContext& context, bool strayCloseBraces)
{
    ScanResult scan;
    scan.scanLine = lines.first;
    auto stopAt = [&scan](int code) {
        scan.code = code;
        return scan;
    };
    int indent = 0;
    if (strayCloseBraces && scan.scanLine->text.find('}') != LineText::npos) {
        ExpandTabs(*scan.scanLine);
        BlankStrayBracesInLead(scan, context.loadingMode, lines, *scan.scanLine);
        indent = context.loadingMode ? LeadingSpaces(*scan.scanLine) : 0;
        RemoveLeadingSpaces(*scan.scanLine, indent);
    } else {
        indent = ExpandTabsAndRemove(*scan.scanLine, context.loadingMode ? -1 : 0);
    }
    scan.scanCol = 0;
    int lineClass = ClassifyLine(*scan.scanLine);

    switch (lineClass) {
    case LineClass::Blank:
        scan.scanCol = Length(scan.scanLine);
        return stopAt(ScanBlank);
    case LineClass::LabelOnly:
        scan.scanCol = Length(scan.scanLine);
        return stopAt(ScanLabel);
    case LineClass::LineComment:
        scan.scanCol = Length(scan.scanLine);
        return stopAt(ScanLineComment);
    case LineClass::Preprocessor: {
        bool inComment = false;
        for (;;) {
            scan.scanCol = Length(scan.scanLine);
            if (!DirectiveGoesOn(*scan.scanLine, inComment))
                return stopAt(ScanDirective);
            if (IsLast(scan.scanLine))
                return stopAt(ScanDirectiveOpen);
            MoveToNextLine(scan);
            Normalise(*scan.scanLine, indent, inComment);
        }
    }
    case LineClass::BlockComment:
        FindFrom(scan, "/*");
        return stopAt(FindCommentEnd(scan, context.loadingMode, indent) ? ScanComment
                                                                        : ScanOpenComment);
    default:
        break;
    }

    StatementReading reading(lineClass, context);
    for (;;) {
        const LineText& text = scan.scanLine->text;
        if (scan.scanCol >= Length(scan.scanLine)) {
            if (IsLast(scan.scanLine))
                return stopAt(ScanRunsOut);
            MoveToNextLine(scan);
            Normalise(*scan.scanLine, indent);
            // Stray braces that lead the line would leave the line as a directive, a label or
            // a "for" once blanked out; the other ones can be blanked out where they are met.
            if (strayCloseBraces && !reading.InBraces())
                BlankStrayBracesInLead(scan, context.loadingMode, lines, *scan.scanLine);
            if (IsDirectiveLine(*scan.scanLine)) {
                // A directive inside a statement is not code: pass over it and its
                // continuation lines, so that its braces and semicolons do not count.
                bool inComment = false;
                bool goesOn = DirectiveGoesOn(*scan.scanLine, inComment);
                while (goesOn && !IsLast(scan.scanLine)) {
                    MoveToNextLine(scan);
                    Normalise(*scan.scanLine, indent, inComment);
                    goesOn = DirectiveGoesOn(*scan.scanLine, inComment);
                }
                scan.scanCol = Length(scan.scanLine);
                if (IsLast(scan.scanLine))
                    return stopAt(goesOn ? ScanDirectiveOpen : ScanRunsOut);
                continue;
            }
            reading.NextLine(ClassifyLine(*scan.scanLine));
            scan.scanCol = 0;
            continue;
        }

        int restLength = Length(scan.scanLine) - scan.scanCol;
        ++scan.scanCol;
        char x = text[static_cast<size_t>(scan.scanCol - 1)];
        // Every blank, not only the space, is passed over: trimming removes control
        // characters as blanks, and a blank that counted here would turn "= <blank> {" from
        // a block into an initializer once it is trimmed away.
        if (IsBlank(x))
            continue;
        if (x == '"' || x == '\'') {
            int result = SkipLiteral(scan, x);
            if (result != LiteralClosed)
                return stopAt(result);
            reading.Significant(x);
            continue;
        }
        if (x == '/') {
            // A "/" that ends its line starts no comment, but it is still what came last:
            // "= /" before a "{" on the next line is no initializer, whichever line it is on.
            if (restLength < 2) {
                reading.Significant('/');
            } else if (text[static_cast<size_t>(scan.scanCol)] == '/') {
                scan.scanCol = Length(scan.scanLine);
            } else if (text[static_cast<size_t>(scan.scanCol)] == '*') {
                ++scan.scanCol;
                if (!FindCommentEnd(scan, context.loadingMode, indent))
                    return stopAt(ScanOpenComment);
            } else {
                reading.Significant('/');
            }
            continue;
        }
        switch (reading.Read(x)) {
        case StatementReading::Step::On:
            break;
        case StatementReading::Step::Ends:
            return stopAt(ScanSemicolon);
        case StatementReading::Step::OpensBody:
            return stopAt(!context.loadingMode && BraceStaysText(lines, scan.scanLine, '{')
                              ? ScanInertBrace
                              : ScanOpenBrace);
        case StatementReading::Step::ClosesBody:
            if (!context.loadingMode && BraceStaysText(lines, scan.scanLine, '}'))
                return stopAt(ScanInertBrace);
            if (!strayCloseBraces)
                return stopAt(ScanCloseBrace);
            scan.scanCol = static_cast<int>(
                BlankBraces(scan, scan.scanLine->text, static_cast<size_t>(scan.scanCol - 1)));
            break;
        case StatementReading::Step::InertBrace:
            return stopAt(ScanInertBrace);
        }
        if (x == '{' || x == '}')
            scan.scanOpenBraces = reading.OpenBraces();
    }
}

}  // namespace quillet
