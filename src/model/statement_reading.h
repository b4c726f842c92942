#pragma once

#include "model/scanner.h"
#include "model/source_line.h"

#include <string_view>

namespace quillet {

// What a reader of one statement keeps from one character of code to the next, and the rules
// those characters follow. The analysis of a loaded file, the re-analysis while typing and the
// walk over conditional compilation read statements alike through it: a ";" inside the header
// of a "for" or inside an initializer ends nothing, and the braces of an initializer (after
// "=") and of an enumeration open and close no body.
class StatementReading {
public:
    enum class Step {
        On,          // the statement goes on
        Ends,        // a ";" ends it
        OpensBody,   // a "{" opens a body
        ClosesBody,  // a "}" is not the statement's own: it closes the enclosing body
        InertBrace,  // a brace kept as text, where a block's brace would open or close a body
    };

    // `context` tells the bytes that stand for braces kept as text.
    StatementReading(int lineClass, const ScanContext& context)
        : lineClass(lineClass),
          inertOpenBrace(context.inertOpenBrace),
          inertCloseBrace(context.inertCloseBrace)
    {
    }

    // The class of the statement's line; a continuation line may change it (NextLine).
    int lineClass;

    // A further line of the statement begins, of class `nextClass`. It gives the statement
    // its class, so that "else" or "if (a)" followed by a "for" header reads that header,
    // unless the statement is a "for" or an enumeration already. Inside parentheses a line
    // makes no enumeration: it continues a list of parameters or arguments ("int f(int a,",
    // then "enum mode m)").
    void NextLine(int nextClass)
    {
        if (lineClass == LineClass::For || lineClass == LineClass::Enum ||
            (nesting > 0 && nextClass == LineClass::Enum))
            return;
        lineClass = nextClass;
        // What came before is no part of the enumeration's head.
        parameters = false;
    }

    // A literal, or a "/" that begins no comment, is what came last.
    void Significant(char c) { lastSignificant = c; }
    // Reads a character of code other than a blank, a literal or a comment.
    Step Read(char x);
    // Inside the braces of an initializer or an enumeration.
    bool InBraces() const { return initializerDepth > 0 || enumDepth > 0; }
    int OpenBraces() const { return initializerDepth + enumDepth; }

private:
    int inertOpenBrace;
    int inertCloseBrace;
    char lastSignificant = ';';
    // Depth of the braces of an initializer that began at "= {"; 0 outside one.
    int initializerDepth = 0;
    // Depth of an enumeration's braces.
    int enumDepth = 0;
    int semicolons = 0;
    int parentheses = 0;
    // Depth of parentheses outside any braces of the statement, whatever its class.
    int nesting = 0;
    // An enumeration's head has no parentheses: a "(" before its "{" makes the statement a
    // function that returns an enumeration ("enum mode", then "get_mode(void)", then "{").
    bool parameters = false;
};

inline StatementReading::Step StatementReading::Read(char x)
{
    switch (x) {
    case '(':
        lastSignificant = '(';
        if (!InBraces()) {
            ++nesting;
            parameters = true;
        }
        if (lineClass == LineClass::For)
            ++parentheses;
        return Step::On;
    case ')':
        lastSignificant = ')';
        if (!InBraces() && nesting > 0)
            --nesting;
        if (lineClass == LineClass::For) {
            --parentheses;
            if (parentheses >= 0)
                semicolons = 2;
        }
        return Step::On;
    case ';':
        lastSignificant = ';';
        // The initializer ends at its matching brace: a ";" inside it belongs to a lambda
        // body or a statement expression.
        if (initializerDepth > 0)
            return Step::On;
        if (lineClass == LineClass::For) {
            ++semicolons;
            if (semicolons < 3 && parentheses >= 1)
                return Step::On;
        }
        return Step::Ends;
    case '=':
        lastSignificant = '=';
        return Step::On;
    case '{':
        if (initializerDepth > 0)
            ++initializerDepth;
        else if (lineClass == LineClass::Enum && (enumDepth > 0 || !parameters))
            ++enumDepth;
        else if (lastSignificant == '=')
            initializerDepth = 1;
        else
            return Step::OpensBody;
        return Step::On;
    case '}':
        // An enumeration's braces are matched like an initializer's: a "}" beyond them is
        // the enclosing block's, which a missing ";" must not swallow.
        if (initializerDepth > 0)
            --initializerDepth;
        else if (lineClass == LineClass::Enum && enumDepth > 0)
            --enumDepth;
        else
            return Step::ClosesBody;
        return Step::On;
    default: {
        const int mark = static_cast<unsigned char>(x);
        if (initializerDepth == 0 &&
            ((mark == inertOpenBrace && !(lineClass == LineClass::Enum && !parameters) &&
              lastSignificant != '=') ||
             (mark == inertCloseBrace && !(lineClass == LineClass::Enum && enumDepth > 0))))
            return Step::InertBrace;
        lastSignificant = ';';
        return Step::On;
    }
    }
}

// Reading a whole statement.
//
// ReadStatement reads one statement as the analysis reads it, whatever holds its lines: the
// lines of a block, which the scanner normalises as it reaches them; the bytes of a file,
// which the walk over conditional compilation reads as they are; the rest of one long line,
// which the analysis breaks at its cuts ahead of time. Each gives the reader its lines
// through the same members (`Lines` below), and the reader applies every rule about comments,
// literals, directives and braces.
//
// struct Lines {
//     size_t at;                     // where reading goes on in the current line's text
//     std::string_view Text();       // the current line's text, trailing blanks removed
//     bool IsLast();                 // whether it is the last line
//     void Next(Further how);        // goes on to the start of the next line
//     size_t Begin();                // the statement starts at `at` on the current line
//     size_t StrayLead();            // a further line begins, outside the braces of an
//                                    // initializer or an enumeration
//     void DirectiveBegins(size_t hash);  // a directive's "#" is at `hash`
//     void DirectiveEnds();          // ... and the directive ends with the current line
//     int OpensBody();               // a block's "{" before `at`: the scan code to stop with
//     int ClosesBody();              // a "}" before `at` that closes a body: the scan code to
//                                    // stop with, or 0 to read on (`at` may have moved on)
// };
//
// Begin and StrayLead return where the closing braces that lead the line end, where those
// close nothing (the lines know where that is): up to there the reader takes them as blanks,
// between the words and labels of the lead. Lines that blank them out themselves return `at`.

// What a further line of a statement continues, which decides how it is normalised.
enum class Further {
    Code,           // code, or a directive's continuation
    CodeInComment,  // a directive's continuation that begins inside a block comment
    Comment,        // the inside of a block comment that began on a line before
    Literal,        // a literal continued by a final backslash: it keeps its tabs and blanks
};

// Where a statement ends.
struct StatementEnd {
    int code;        // what it stopped at, one of the scan codes (scanner.h)
    int openBraces;  // the braces of an initializer or an enumeration still open there
};

// Whether `rest`, what follows a statement on the last line of its block, stays with it
// rather than making a statement of its own: nothing, labels or a line comment.
inline bool StaysWithStatement(std::string_view rest)
{
    const int restClass = ClassifyText(rest);
    return restClass == LineClass::Blank || restClass == LineClass::LabelOnly ||
           restClass == LineClass::LineComment;
}

namespace statement_reader {

constexpr int LiteralClosed = 0;

// The first character of `text` from `from` on that is neither a blank nor a closing brace
// before `blankedUpTo`; the text's size when there is none.
inline size_t FirstCode(std::string_view text, size_t from, size_t blankedUpTo)
{
    while (from < text.size() &&
           (IsBlank(text[from]) || (text[from] == '}' && from < blankedUpTo)))
        ++from;
    return from;
}

// Passes over the directive that begins on the current line, up to the end of its last line:
// a final backslash joins the next line to it, and so does a block comment that runs on, as
// the compiler takes comments out before it reads directives (the comment's text is no
// literal's, whatever quotes it holds). False when the last line leaves it still going on.
template <class Lines>
bool PassDirective(Lines& lines)
{
    bool inComment = false;
    for (;;) {
        const std::string_view text = lines.Text();
        inComment = EndsInsideComment(text, inComment);
        const bool goesOn = (!text.empty() && text.back() == '\\') || inComment;
        if (!goesOn || lines.IsLast()) {
            lines.at = text.size();
            lines.DirectiveEnds();
            return !goesOn;
        }
        lines.Next(inComment ? Further::CodeInComment : Further::Code);
    }
}

// From inside a block comment to after its "*/"; false when the lines end first.
template <class Lines>
bool PassComment(Lines& lines)
{
    for (;;) {
        const size_t found = lines.Text().find("*/", lines.at);
        if (found != std::string_view::npos) {
            lines.at = found + 2;
            return true;
        }
        if (lines.IsLast())
            return false;
        lines.Next(Further::Comment);
    }
}

// From after the opening `quote` to after the closing one, which no odd number of
// backslashes within the literal stands right before. Returns LiteralClosed, or the scan code
// of a literal that its line leaves open (the statement ends there) or that the last line
// continues.
template <class Lines>
int PassLiteral(Lines& lines, char quote)
{
    for (;;) {
        const std::string_view text = lines.Text();
        const size_t restStart = lines.at;
        const size_t found = text.find(quote, restStart);
        const size_t end = found == std::string_view::npos ? text.size() : found;
        size_t backslashes = 0;
        while (backslashes < end - restStart && text[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (found != std::string_view::npos) {
            lines.at = found + 1;
            if (backslashes % 2 == 0)
                return LiteralClosed;
            continue;
        }
        lines.at = text.size();
        if (backslashes % 2 == 0)
            return ScanOpenLiteral;
        if (lines.IsLast())
            return ScanLiteralRunsOut;
        lines.Next(Further::Literal);
    }
}

}  // namespace statement_reader

// Reads the statement that begins at `lines.at` and returns where it ends; `lines.at` is then
// right after that end (after the ";", the brace or the comment; the end of the line for a
// statement that is a line of its own; the end of the last line for one that runs past it).
// `context` tells the bytes that stand for braces kept as text.
template <class Lines>
StatementEnd ReadStatement(Lines& lines, const ScanContext& context)
{
    using namespace statement_reader;
    size_t blankedUpTo = lines.Begin();
    std::string_view text = lines.Text();
    const size_t start = lines.at;
    const int lineClass = ClassifyLead(text.substr(start), blankedUpTo > start);
    switch (lineClass) {
    case LineClass::Blank:
        lines.at = text.size();
        return {ScanBlank, 0};
    case LineClass::LabelOnly:
        lines.at = text.size();
        return {ScanLabel, 0};
    case LineClass::LineComment:
        lines.at = text.size();
        return {ScanLineComment, 0};
    case LineClass::Preprocessor: {
        // After labels a "#" begins no directive for the compiler.
        const size_t hash = FirstCode(text, start, blankedUpTo);
        if (text[hash] == '#')
            lines.DirectiveBegins(hash);
        return {PassDirective(lines) ? ScanDirective : ScanDirectiveOpen, 0};
    }
    case LineClass::BlockComment:
        lines.at = text.find("/*", start) + 2;
        return {PassComment(lines) ? ScanComment : ScanOpenComment, 0};
    default:
        break;
    }

    StatementReading reading(lineClass, context);
    // The place and the text at hand: the place goes back to `lines` before they are asked
    // anything, and both are taken again after anything that may move on or change the line.
    size_t at = lines.at;
    auto takeAgain = [&] {
        at = lines.at;
        text = lines.Text();
    };
    auto stopAt = [&](int code) {
        lines.at = at;
        return StatementEnd{code, reading.OpenBraces()};
    };
    for (;;) {
        if (at >= text.size()) {
            if (lines.IsLast())
                return stopAt(ScanRunsOut);
            lines.Next(Further::Code);
            // Stray braces that lead the line would leave the line as a directive, a label or
            // a "for" without them; the other ones close nothing where they are met.
            blankedUpTo = reading.InBraces() ? 0 : lines.StrayLead();
            takeAgain();
            const size_t first = FirstCode(text, 0, blankedUpTo);
            if (first < text.size() && text[first] == '#') {
                // A directive inside a statement is not code: its braces and semicolons do
                // not count.
                lines.DirectiveBegins(first);
                const bool ended = PassDirective(lines);
                takeAgain();
                if (lines.IsLast())
                    return stopAt(ended ? ScanRunsOut : ScanDirectiveOpen);
                continue;
            }
            reading.NextLine(ClassifyLead(text, blankedUpTo > 0));
            continue;
        }

        const size_t here = at++;
        const char x = text[here];
        // Every blank, not only the space, is passed over: trimming removes control
        // characters as blanks, and a blank that counted here would turn "= <blank> {" from
        // a block into an initializer once it is trimmed away.
        if (IsBlank(x) || (x == '}' && here < blankedUpTo))
            continue;
        if (x == '"' || x == '\'') {
            lines.at = at;
            const int literal = PassLiteral(lines, x);
            takeAgain();
            if (literal != LiteralClosed)
                return stopAt(literal);
            reading.Significant(x);
            // The lead that held stray braces lies behind, maybe on a line before.
            blankedUpTo = 0;
            continue;
        }
        if (x == '/') {
            // A "/" that ends its line starts no comment, but it is still what came last:
            // "= /" before a "{" on the next line is no initializer, whichever line it is on.
            if (text.size() - here < 2) {
                reading.Significant('/');
            } else if (text[here + 1] == '/') {
                at = text.size();
            } else if (text[here + 1] == '*') {
                lines.at = here + 2;
                const bool closed = PassComment(lines);
                takeAgain();
                if (!closed)
                    return stopAt(ScanOpenComment);
                blankedUpTo = 0;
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
            lines.at = at;
            return {lines.OpensBody(), reading.OpenBraces()};
        case StatementReading::Step::ClosesBody: {
            lines.at = at;
            const int code = lines.ClosesBody();
            if (code != 0)
                return {code, reading.OpenBraces()};
            takeAgain();
            break;
        }
        case StatementReading::Step::InertBrace:
            return stopAt(ScanInertBrace);
        }
    }
}

}  // namespace quillet
