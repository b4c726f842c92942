#include "document/code_guard.h"

#include "document/quillet.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillet {

namespace {

constexpr unsigned char KindWord = 1;
constexpr unsigned char KindPunctuation = 2;
constexpr unsigned char KindOther = 3;

// Letters, digits, "_", "$" and every byte from 128 up make words; the characters of
// operators that can run together into one make punctuation; every other character is a
// token of its own.
constexpr std::array<unsigned char, 256> MakeKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 128;
        bool punctuation = false;
        for (char p : std::string_view("!%&*+-./:<=>^|#"))
            punctuation = punctuation || c == p;
        kinds[static_cast<size_t>(c)] =
            word ? KindWord : punctuation ? KindPunctuation : KindOther;
    }
    return kinds;
}

constexpr std::array<unsigned char, 256> kinds = MakeKinds();

unsigned char KindOf(char c)
{
    return kinds[static_cast<unsigned char>(c)];
}

bool IsBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A line splice: a backslash with at most this many blanks before the line end (the writer
// drops the blanks; a longer run is taken as no splice on both sides alike).
constexpr size_t SpliceBlanks = 64;

}  // namespace

void CodeStream::Add(std::string_view piece, std::string& out)
{
    for (char c : piece) {
        if (carriageReturn) {
            carriageReturn = false;
            if (c != '\n')
                Spliced('\r', out);
        }
        if (c == '\r') {
            // A CR before a line end belongs to the line end, which saving may write without.
            carriageReturn = true;
            continue;
        }
        if (c == '\n')
            ++lineEnds;
        Spliced(c, out);
    }
}

void CodeStream::Finish(std::string& out)
{
    if (carriageReturn) {
        carriageReturn = false;
        Spliced('\r', out);
    }
    if (backslash) {
        backslash = false;
        Logical('\\', out);
        for (char c : std::string(std::move(blanks)))
            Logical(c, out);
        blanks.clear();
    }
    if (state == State::Slash) {
        state = State::Code;
        Token('/', Punctuation, out);
    }
    if (directive) {
        directive = false;
        out += '\n';
    }
}

// Takes out line splices, except inside a raw string, which keeps them.
void CodeStream::Spliced(char c, std::string& out)
{
    if (state == State::RawDelimiter || state == State::RawBody) {
        Logical(c, out);
        return;
    }
    if (backslash) {
        if (c == '\n') {
            backslash = false;
            blanks.clear();
            return;
        }
        if (IsBlankByte(c) && blanks.size() < SpliceBlanks) {
            blanks += c;
            return;
        }
        backslash = false;
        Logical('\\', out);
        for (char blank : std::string(std::move(blanks)))
            Logical(blank, out);
        blanks.clear();
    }
    if (c == '\\') {
        backslash = true;
        return;
    }
    Logical(c, out);
}

void CodeStream::Logical(char c, std::string& out)
{
    switch (state) {
    case State::Code:
        Code(c, out);
        return;
    case State::Slash:
        if (c == '/') {
            state = State::LineComment;
            return;
        }
        if (c == '*') {
            state = State::BlockComment;
            return;
        }
        state = State::Code;
        Token('/', Punctuation, out);
        Code(c, out);
        return;
    case State::LineComment:
        if (c == '\n') {
            state = State::Code;
            Code(c, out);
        }
        return;
    case State::BlockComment:
        if (c == '*')
            state = State::BlockCommentStar;
        return;
    case State::BlockCommentStar:
        if (c == '/') {
            state = State::Code;
            gap = true;
        } else if (c != '*') {
            state = State::BlockComment;
        }
        return;
    case State::Literal:
        if (c == '\n') {
            // Not closed on its line: the line end ends it.
            state = State::Code;
            last = LiteralEnd;
            Code(c, out);
            return;
        }
        out += c;
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == quote) {
            state = State::Code;
            last = LiteralEnd;
        }
        return;
    case State::RawDelimiter:
        if (c == '(') {
            out += c;
            state = State::RawBody;
            matched = 0;
        } else if (delimiter.size() < 16 && !IsBlankByte(c) && c != ')' && c != '\\') {
            delimiter += c;
            out += c;
        } else {
            // No raw string after all: an ordinary one.
            state = State::Literal;
            quote = '"';
            escaped = false;
            Logical(c, out);
        }
        return;
    case State::RawBody:
        out += c;
        // The end is ")", the delimiter and a quote; the delimiter holds no ")".
        if (matched == 0) {
            matched = c == ')' ? 1 : 0;
        } else if (matched <= delimiter.size()) {
            matched = c == delimiter[matched - 1] ? matched + 1 : c == ')' ? 1 : 0;
        } else if (c == '"') {
            state = State::Code;
            last = LiteralEnd;
            matched = 0;
        } else {
            matched = c == ')' ? 1 : 0;
        }
        return;
    }
}

void CodeStream::Code(char c, std::string& out)
{
    if (c == '\n') {
        gap = true;
        lineStart = true;
        if (directive) {
            directive = false;
            out += '\n';
            last = Nothing;
        }
        return;
    }
    if (IsBlankByte(c)) {
        gap = true;
        return;
    }
    if (c == '/') {
        state = State::Slash;
        return;
    }
    if (c == '"' || c == '\'') {
        const std::string_view prefix(word, std::min<size_t>(wordLength, sizeof word));
        const bool raw = c == '"' && last == Word && !gap && wordLength <= 3 &&
                         (prefix == "R" || prefix == "LR" || prefix == "uR" || prefix == "UR" ||
                          prefix == "u8R");
        Token(c, LiteralStart, out);
        if (raw) {
            state = State::RawDelimiter;
            delimiter.clear();
        } else {
            state = State::Literal;
            quote = c;
            escaped = false;
        }
        return;
    }
    const unsigned char kind = KindOf(c);
    Token(c, kind == KindWord ? Word : kind == KindPunctuation ? Punctuation : Other, out);
}

void CodeStream::Token(char c, Kind kind, std::string& out)
{
    if (gap && ((last == Word && (kind == Word || kind == LiteralStart)) ||
                (last == Punctuation && kind == Punctuation) ||
                (last == LiteralEnd && kind == Word)))
        out += ' ';
    if (gap || kind != last || kind == Other || kind == LiteralStart) {
        previousTokenStart = tokenStart;
        tokenStart = out.size();
    }
    if (kind == Word) {
        if (last != Word || gap)
            wordLength = 0;
        if (wordLength < sizeof word)
            word[wordLength] = c;
        ++wordLength;
    }
    out += c;
    gap = false;
    last = kind;
    if (lineStart) {
        lineStart = false;
        directive = c == '#';
    }
}

namespace {

// A token of a code stream, and whether a blank parts it from the one before.
struct StreamToken {
    std::string text;
    bool parted = false;

    bool operator==(const StreamToken&) const = default;
};

// The tokens of a piece of a code stream, near enough to say what changed.
std::vector<StreamToken> StreamTokens(std::string_view code)
{
    std::vector<StreamToken> tokens;
    size_t i = 0;
    bool parted = false;
    while (i < code.size()) {
        const char c = code[i];
        size_t end = i + 1;
        if (c == ' ') {
            parted = true;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            while (end < code.size() && code[end] != c)
                end += code[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, code.size());
        } else if (c != '\n' && KindOf(c) != KindOther) {
            while (end < code.size() && code[end] != '\n' && KindOf(code[end]) == KindOf(c))
                ++end;
        }
        tokens.push_back({std::string(code.substr(i, end - i)), parted});
        parted = false;
        i = end;
    }
    return tokens;
}

// A token as a message shows it, from `from` on (with "..." before when that is not its
// start), at most a few dozen characters, control characters escaped.
std::string Shown(const std::string& token, size_t from = 0)
{
    if (token == "\n")
        return "the end of a directive line";
    constexpr size_t Longest = 40;
    std::string shown = "\"";
    if (from > 0)
        shown += "...";
    for (size_t i = from; i < token.size() && i < from + Longest; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c < 32) {
            const char* const digits = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (token.size() > from + Longest)
        shown += "...";
    return shown + "\"";
}

// "a" becomes "b", from a little before where two long tokens part.
std::string Becomes(const std::string& before, const std::string& after)
{
    size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    const size_t from = same > 16 ? same - 8 : 0;
    return Shown(before, from) + " becomes " + Shown(after, from);
}

// What turns the tokens `before` into `after`, both starting at the same place of the code.
std::string Change(const std::vector<StreamToken>& before, const std::vector<StreamToken>& after)
{
    size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    if (i < before.size() && i < after.size() && before[i].text == after[i].text) {
        return before[i].parted ? "the blank before " + Shown(before[i].text) + " is removed"
                                : "a blank comes before " + Shown(after[i].text);
    }
    auto sameFrom = [](const std::vector<StreamToken>& a, size_t from,
                       const std::vector<StreamToken>& b, size_t bFrom) {
        for (size_t k = 0; k < 3; ++k) {
            const bool aEnds = from + k >= a.size();
            const bool bEnds = bFrom + k >= b.size();
            if (aEnds || bEnds)
                return aEnds == bEnds || k > 0;
            if (a[from + k].text != b[bFrom + k].text)
                return false;
        }
        return true;
    };
    if (i >= before.size() && i >= after.size())
        return "the code changes";
    if (i >= after.size() || (i < before.size() && sameFrom(before, i + 1, after, i)))
        return Shown(before[i].text) + " is removed";
    if (i >= before.size() || sameFrom(before, i, after, i + 1))
        return Shown(after[i].text) + " is added";
    return Becomes(before[i].text, after[i].text);
}

// How much of the streams around a difference is looked at to describe it.
constexpr size_t ContextBefore = 120;
constexpr size_t ContextAfter = 240;

}  // namespace

CodeComparison::CodeComparison(std::string_view original) : original(original) {}

void CodeComparison::ProduceOriginal(size_t wanted)
{
    constexpr size_t Chunk = 1 << 16;
    while (originalCode.size() < wanted && originalRead < original.size()) {
        const size_t size = std::min(Chunk, original.size() - originalRead);
        originalStream.Add(original.substr(originalRead, size), originalCode);
        originalRead += size;
        if (originalRead == original.size())
            originalStream.Finish(originalCode);
    }
}

void CodeComparison::Compare(bool otherEnded)
{
    ProduceOriginal(otherEnded ? std::string::npos : otherCode.size());
    const bool originalEnded = originalRead == original.size();
    const size_t common = std::min(originalCode.size(), otherCode.size());
    const auto mismatch = std::mismatch(originalCode.begin() + static_cast<long>(same - base),
                                        originalCode.begin() + static_cast<long>(common),
                                        otherCode.begin() + static_cast<long>(same - base));
    const size_t equal = static_cast<size_t>(mismatch.first - originalCode.begin());
    if (equal < common ||
        (originalEnded && otherCode.size() > originalCode.size()) ||
        (otherEnded && originalCode.size() > otherCode.size())) {
        differs = true;
        differenceAt = base + equal;
        // The other text's code after the difference is taken in up to a little more.
        collecting = !otherEnded;
        if (!collecting)
            Describe();
        return;
    }
    same = base + common;
    // Keeps a little of what was the same, to show where a later difference stands.
    if (same - base > 2 * ContextBefore + (1 << 16)) {
        const size_t drop = same - base - ContextBefore;
        originalCode.erase(0, drop);
        otherCode.erase(0, drop);
        base += drop;
    }
}

bool CodeComparison::Add(std::string_view piece)
{
    if (!differs) {
        otherStream.Add(piece, otherCode);
        Compare(false);
    } else if (collecting) {
        otherStream.Add(piece, otherCode);
    }
    if (collecting && base + otherCode.size() >= differenceAt + ContextAfter) {
        collecting = false;
        Describe();
    }
    return !differs || collecting;
}

bool CodeComparison::Finish()
{
    if (!differs) {
        otherStream.Finish(otherCode);
        Compare(true);
    } else if (collecting) {
        otherStream.Finish(otherCode);
        collecting = false;
        Describe();
    }
    return !differs;
}

// Streams the original again up to the difference, to find its line and the code after it.
void CodeComparison::Describe()
{
    CodeStream stream;
    std::string code;
    size_t codeBase = 0;
    constexpr size_t Chunk = 4096;
    size_t read = 0;
    int line = 0;
    // Where the token with the difference begins: the tokens are read from there.
    size_t from = differenceAt;
    while (read < original.size() && line == 0) {
        const size_t size = std::min(Chunk, original.size() - read);
        const CodeStream before = stream;
        const size_t sizeBefore = code.size();
        stream.Add(original.substr(read, size), code);
        if (codeBase + code.size() > differenceAt) {
            // The difference came from this chunk: find the byte that put it out.
            stream = before;
            code.resize(sizeBefore);
            for (size_t k = 0; k < size && line == 0; ++k) {
                stream.Add(original.substr(read + k, 1), code);
                if (codeBase + code.size() > differenceAt) {
                    line = static_cast<int>(stream.LineEnds()) + 1;
                    const size_t start = codeBase + stream.TokenStart();
                    const size_t previous = codeBase + stream.PreviousTokenStart();
                    if (start <= differenceAt)
                        from = start;
                    else if (previous <= differenceAt)
                        from = previous;
                }
            }
        }
        read += size;
        if (line == 0 && code.size() > (1 << 20)) {
            const size_t drop = code.size() - ContextBefore;
            code.erase(0, drop);
            codeBase += drop;
        }
    }
    // A difference at the very end is on the original's last line.
    const size_t lines = static_cast<size_t>(std::count(original.begin(), original.end(), '\n')) +
                         (original.empty() || original.back() != '\n' ? 1 : 0);
    if (line == 0 || static_cast<size_t>(line) > lines)
        line = static_cast<int>(std::max<size_t>(lines, 1));
    differenceLine = line;

    // The code of both sides from the token with the difference on; the streams keep a
    // little of what came before it.
    if (from + ContextBefore < differenceAt)
        from = differenceAt - ContextBefore;
    ProduceOriginal(differenceAt - base + ContextAfter);
    auto window = [&](const std::string& kept) {
        const size_t start = std::max(from, base) - base;
        return start < kept.size()
                   ? std::string_view(kept).substr(start, ContextBefore + ContextAfter)
                   : std::string_view();
    };
    const std::vector<StreamToken> before = StreamTokens(window(originalCode));
    const std::vector<StreamToken> after = StreamTokens(window(otherCode));
    differenceWhat = Change(before, after);
}

std::optional<CodeChange> FindCodeChange(Quillet& document)
{
    CodeComparison comparison(document.loadedText);
    document.WriteSource([&comparison](std::string_view piece) { return comparison.Add(piece); });
    if (comparison.Finish())
        return std::nullopt;
    return CodeChange{comparison.Line(), comparison.What()};
}

std::string CodeChangeMessage(const CodeChange& change)
{
    return "Saving will change the code of this file near line " + std::to_string(change.line) +
           ": " + change.what;
}

}  // namespace quillet
