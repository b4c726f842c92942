#include "model/syntax_colours.h"

#include <algorithm>
#include <array>
#include <climits>

namespace quillet {

namespace {

// The reserved words of C++ and C, the alternative tokens included, sorted for the search.
constexpr std::array<std::string_view, 107> keywords = {
    "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary",
    "_Noreturn", "_Static_assert", "_Thread_local", "alignas", "alignof", "and", "and_eq",
    "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char", "char16_t",
    "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
    "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
    "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires",
    "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "xor", "xor_eq",
};

bool IsKeyword(std::string_view word)
{
    return std::binary_search(keywords.begin(), keywords.end(), word);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Bytes of a name: letters, digits, "_", "$", and every byte of a character beyond ASCII
// (a letter of an identifier, in either encoding).
bool IsWordByte(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// A backslash that ends a line joins the next line to it; so do the compilers when blanks
// follow it, which also keeps the state the same once trailing blanks are trimmed.
bool EndsWithBackslash(std::string_view text)
{
    text = TrimmedRight(text);
    return !text.empty() && text.back() == '\\';
}

// The end of a number that starts at `at` (a digit, or "." and a digit): everything a
// preprocessing number takes, so that 0x1p-3, 1'000'000, 1.5e+10f and 42ull are one each.
size_t EndOfNumber(std::string_view text, size_t at)
{
    size_t i = at + 1;
    while (i < text.size()) {
        const char c = text[i];
        const char before = text[i - 1];
        if ((c == '+' || c == '-') &&
            (before == 'e' || before == 'E' || before == 'p' || before == 'P')) {
            ++i;
        } else if (IsLetter(c) || IsDigit(c) || c == '.') {
            ++i;
        } else if (c == '\'' && i + 1 < text.size() &&
                   (IsLetter(text[i + 1]) || IsDigit(text[i + 1]))) {
            i += 2;  // a digit separator
        } else {
            break;
        }
    }
    return i;
}

// The closing `quote` of a literal whose characters start at `at`, escapes passed over; npos
// when the line ends first.
size_t ClosingQuote(std::string_view text, size_t at, char quote)
{
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == quote)
            return i;
    }
    return std::string_view::npos;
}

bool IsEncodingPrefix(std::string_view word)
{
    return word == "L" || word == "u" || word == "U" || word == "u8";
}

bool IsRawPrefix(std::string_view word)
{
    return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// The delimiter of a raw string whose quote is at `quote`, and where its "(" stands; false
// when what follows the quote is no delimiter (then it is read as a plain string).
bool RawDelimiter(std::string_view text, size_t quote, std::string& delimiter, size_t& open)
{
    // At most 16 characters, then the "(".
    const size_t limit = std::min(text.size(), quote + 1 + 16 + 1);
    for (size_t i = quote + 1; i < limit; ++i) {
        const char c = text[i];
        if (c == '(') {
            delimiter.assign(text.substr(quote + 1, i - quote - 1));
            open = i;
            return true;
        }
        if (c == ')' || c == '\\' || c == '"' || IsBlank(c))
            return false;
    }
    return false;
}

// Reads one line; see ColourLine.
class LineReader {
public:
    LineReader(std::string_view text, const LexState& start, SyntaxClass* classes)
        : text(text), classes(classes), state(start)
    {
    }

    LexState Read()
    {
        // A "#" starts a directive only as the line's first token; comments may stand before.
        bool firstToken = !state.directive && (state.mode == LexState::Mode::Code ||
                                               state.mode == LexState::Mode::BlockComment);
        if (!Resume())
            return state;
        while (at < text.size()) {
            const char c = text[at];
            const char next = at + 1 < text.size() ? text[at + 1] : '\0';
            if (IsBlank(c)) {
                Mark(at + 1, Code(SyntaxClass::Plain));
                continue;
            }
            if (c == '/' && next == '/') {
                Mark(text.size(), SyntaxClass::Comment);
                if (EndsWithBackslash(text))
                    return Open(LexState::Mode::LineComment);
                return Closed();
            }
            if (c == '/' && next == '*') {
                if (!BlockComment(at + 2))
                    return state;
                continue;
            }
            if (c == '#' && firstToken) {
                state.directive = true;
                Directive();
            } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
                Mark(EndOfNumber(text, at), Code(SyntaxClass::Number));
            } else if (IsWordByte(c)) {
                if (!Word())
                    return state;
            } else if (c == '"' || c == '\'') {
                if (!Quoted(at))
                    return state;
            } else {
                Mark(at + 1, Code(SyntaxClass::Plain));
            }
            firstToken = false;
        }
        return Closed();
    }

private:
    // Gives the bytes from `at` to `end` their class and moves on to `end`.
    void Mark(size_t end, SyntaxClass syntaxClass)
    {
        if (classes != nullptr)
            std::fill(classes + at, classes + end, syntaxClass);
        at = end;
    }

    // Code is the directive's colour inside a directive.
    SyntaxClass Code(SyntaxClass syntaxClass) const
    {
        return state.directive ? SyntaxClass::Directive : syntaxClass;
    }

    // The line ends in code: a directive goes on after a final backslash.
    LexState Closed()
    {
        state.mode = LexState::Mode::Code;
        state.directive = state.directive && EndsWithBackslash(text);
        state.delimiter.clear();
        return state;
    }

    LexState Open(LexState::Mode mode)
    {
        state.mode = mode;
        return state;
    }

    // Reads on what the line before left open. False when it takes the whole line, with
    // `state` the state at the line's end.
    bool Resume()
    {
        switch (state.mode) {
        case LexState::Mode::Code:
            return true;
        case LexState::Mode::BlockComment:
            return BlockComment(0);
        case LexState::Mode::LineComment:
            Mark(text.size(), SyntaxClass::Comment);
            state = EndsWithBackslash(text) ? state : Closed();
            return false;
        case LexState::Mode::String:
            return LiteralFrom(0, '"');
        case LexState::Mode::Character:
            return LiteralFrom(0, '\'');
        case LexState::Mode::RawString:
            return RawFrom(0);
        }
        return true;
    }

    // A block comment whose text starts at `from`; false when it runs past the line.
    bool BlockComment(size_t from)
    {
        const size_t close = text.find("*/", from);
        if (close == std::string_view::npos) {
            Mark(text.size(), SyntaxClass::Comment);
            state.mode = LexState::Mode::BlockComment;
            return false;
        }
        Mark(close + 2, SyntaxClass::Comment);
        state.mode = LexState::Mode::Code;
        return true;
    }

    // A string or character literal whose characters start at `from`, its opening (if on
    // this line) from `at`; false when it runs past the line.
    bool LiteralFrom(size_t from, char quote)
    {
        const size_t close = ClosingQuote(text, from, quote);
        if (close != std::string_view::npos) {
            Mark(close + 1, SyntaxClass::Literal);
            state.mode = LexState::Mode::Code;
            return true;
        }
        Mark(text.size(), SyntaxClass::Literal);
        // A literal left open without a backslash ends with its line, as the compiler's
        // complaint does.
        state = EndsWithBackslash(text)
                    ? Open(quote == '"' ? LexState::Mode::String : LexState::Mode::Character)
                    : Closed();
        return false;
    }

    // A raw string whose characters start at `from` (its prefix from `at`); false when it
    // runs past the line.
    bool RawFrom(size_t from)
    {
        std::string closing = ")";
        closing += state.delimiter;
        closing += '"';
        const size_t close = text.find(closing, from);
        if (close == std::string_view::npos) {
            Mark(text.size(), SyntaxClass::Literal);
            state.mode = LexState::Mode::RawString;
            return false;
        }
        Mark(close + closing.size(), SyntaxClass::Literal);
        state.mode = LexState::Mode::Code;
        state.delimiter.clear();
        return true;
    }

    // A literal that opens at `quote` (its prefix from `at`).
    bool Quoted(size_t quote)
    {
        return LiteralFrom(quote + 1, text[quote]);
    }

    // A name, a keyword, or the prefix of a literal; false when a literal runs past the line.
    bool Word()
    {
        size_t end = at;
        while (end < text.size() && IsWordByte(text[end]))
            ++end;
        const std::string_view word = text.substr(at, end - at);
        const char after = end < text.size() ? text[end] : '\0';
        if (after == '"' && IsRawPrefix(word)) {
            size_t open = 0;
            if (RawDelimiter(text, end, state.delimiter, open))
                return RawFrom(open + 1);
            return Quoted(end);
        }
        if ((after == '"' || after == '\'') && IsEncodingPrefix(word))
            return Quoted(end);
        if (classes != nullptr && IsLetter(text[at]) && IsKeyword(word))
            Mark(end, Code(SyntaxClass::Keyword));
        else
            Mark(end, Code(SyntaxClass::Plain));
        return true;
    }

    // "#", the directive's name, and the <file> of an #include.
    void Directive()
    {
        Mark(at + 1, SyntaxClass::Directive);
        while (at < text.size() && IsBlank(text[at]))
            Mark(at + 1, SyntaxClass::Directive);
        size_t end = at;
        while (end < text.size() && IsWordByte(text[end]))
            ++end;
        const std::string_view name = text.substr(at, end - at);
        Mark(end, SyntaxClass::Directive);
        if (name != "include" && name != "include_next" && name != "import")
            return;
        while (at < text.size() && IsBlank(text[at]))
            Mark(at + 1, SyntaxClass::Directive);
        if (at < text.size() && text[at] == '<') {
            const size_t close = text.find('>', at + 1);
            Mark(close == std::string_view::npos ? text.size() : close + 1,
                 SyntaxClass::Literal);
        }
    }

    std::string_view text;
    SyntaxClass* classes;
    LexState state;
    size_t at = 0;
};

bool IsLeftOut(LinePos pos)
{
    return pos.line == pos.node->strings.first && pos.node->firstLineLeftOut;
}

// How much further the source line number of the line after `pos` is than pos's, as
// SourceLineNumber counts: a left-out first line shares its number with the line written in
// its place, and every brace line counts.
int NumberStep(LinePos pos)
{
    const Node* node = pos.node;
    int step = IsLeftOut(pos) ? 0 : 1;
    if (pos.line != node->strings.last)
        return step;
    if (node->count != 0)
        return step + 1;
    for (const Node* cur = node; !cur->IsRoot(); cur = cur->parent) {
        if (cur != cur->parent->lastSub)
            break;
        if (!cur->parent->IsRoot())
            ++step;
    }
    return step;
}

// Blocks are remembered no closer than this many lines apart: asking for a line reads at
// most about as many lines as this, plus the rest of a long block.
constexpr int CheckpointSpacing = 64;

}  // namespace

LexState ColourLine(std::string_view text, const LexState& start, SyntaxClass* classes)
{
    return LineReader(text, start, classes).Read();
}

LexState ColourSourceLine(LinePos pos, const LexState& start, SyntaxClass* classes)
{
    if (IsLeftOut(pos))
        return start;
    return ColourLine(pos.line->text, start, classes);
}

LexState StateAtNextSourceLine(LinePos pos, const LexState& atEnd)
{
    const Node* node = pos.node;
    if (pos.line != node->strings.last)
        return atEnd;
    if (node->count != 0)
        return ColourLine("{", atEnd, nullptr);
    LexState state = atEnd;
    for (const Node* cur = node; !cur->IsRoot(); cur = cur->parent) {
        if (cur != cur->parent->lastSub)
            break;
        if (!cur->parent->IsRoot())
            state = ColourLine("}", state, nullptr);
    }
    return state;
}

LexState LineStartStates::At(Node& root, LinePos pos)
{
    if (pos.IsNull() || pos.node->IsRoot() || root.count == 0)
        return {};
    if (lastKnown && pos == lastPos)
        return lastState;
    lastKnown = false;
    const int number = SourceLineNumber(*pos.node, *pos.line);
    LexState result;
    while (!checkpoints.empty()) {
        auto after = std::upper_bound(
            checkpoints.begin(), checkpoints.end(), number,
            [](int wanted, const Checkpoint& checkpoint) { return wanted < checkpoint.number; });
        if (after == checkpoints.begin())
            break;
        const Checkpoint& nearest = *(after - 1);
        // An edit may have moved the block's first line elsewhere: what was learnt from it
        // on is no longer known.
        if (nearest.node->strings.first != nearest.first) {
            checkpoints.erase(after - 1, checkpoints.end());
            continue;
        }
        const bool last = after == checkpoints.end();
        if (Walk({nearest.node, nearest.node->strings.first}, nearest.number, nearest.state, pos,
                 number, last, result))
            return Remember(pos, result);
        // What was remembered does not fit the tree: learn it again from the start.
        checkpoints.clear();
    }
    // From the start the walk meets every line, whatever the numbers say.
    Node* first = root.firstSub;
    if (Walk({first, first->strings.first}, 1, {}, pos, INT_MAX, true, result))
        return Remember(pos, result);
    return {};
}

LexState LineStartStates::Remember(LinePos pos, const LexState& state)
{
    lastPos = pos;
    lastState = state;
    lastKnown = true;
    return state;
}

bool LineStartStates::Walk(LinePos from, int number, LexState state, LinePos pos,
                           int posNumber, bool remember, LexState& result)
{
    int lastRemembered = checkpoints.empty() ? INT_MIN / 2 : checkpoints.back().number;
    LinePos at = from;
    for (;;) {
        if (at == pos) {
            result = std::move(state);
            return true;
        }
        if (number > posNumber)
            return false;
        if (remember && at.line == at.node->strings.first &&
            number >= lastRemembered + CheckpointSpacing) {
            checkpoints.push_back({number, at.node, at.line, state});
            lastRemembered = number;
        }
        const LexState atEnd = ColourSourceLine(at, state, nullptr);
        ++linesRead;
        state = StateAtNextSourceLine(at, atEnd);
        number += NumberStep(at);
        at = NextSourceLine(at);
        if (at.IsNull())
            return false;
    }
}

void LineStartStates::Changing(LinePos from)
{
    lastKnown = false;
    if (checkpoints.empty())
        return;
    if (from.IsNull() || from.node->IsRoot()) {
        checkpoints.clear();
        return;
    }
    const int number = SourceLineNumber(*from.node, *from.node->strings.first);
    const auto kept = std::lower_bound(
        checkpoints.begin(), checkpoints.end(), number,
        [](const Checkpoint& checkpoint, int first) { return checkpoint.number < first; });
    checkpoints.erase(kept, checkpoints.end());
}

}  // namespace quillet
