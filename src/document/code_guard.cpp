#include "document/code_guard.h"

#include "document/quillet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How a run of code takes each character: the kinds above, and these.
constexpr unsigned char StepSpace = 4;    // a space or a tab
constexpr unsigned char StepLineEnd = 5;  // LF
constexpr unsigned char StepOne = 6;      // needs a look at what follows, or starts something

constexpr std::array<unsigned char, 256> MakeSteps()
{
    std::array<unsigned char, 256> steps = kinds;
    for (int c = 0; c <= 32; ++c)
        steps[static_cast<size_t>(c)] = StepOne;
    steps[' '] = steps['\t'] = StepSpace;
    steps['\n'] = StepLineEnd;
    for (char c : std::string_view("/\\\"'"))
        steps[static_cast<unsigned char>(c)] = StepOne;
    return steps;
}

constexpr std::array<unsigned char, 256> steps = MakeSteps();

// The first byte of `text` that is `a`, `b`, `c` or `d` (give one twice to look for fewer);
// `size` when there is none.
size_t FindAnyOf(const char* text, size_t size, char a, char b, char c, char d)
{
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const __m128i third = _mm_set1_epi8(c);
    const __m128i fourth = _mm_set1_epi8(d);
    while (at + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, third), _mm_cmpeq_epi8(bytes, fourth)))));
        if (found != 0)
            return at + static_cast<size_t>(__builtin_ctz(found));
        at += 16;
    }
#endif
    while (at < size && text[at] != a && text[at] != b && text[at] != c && text[at] != d)
        ++at;
    return at;
}

// The first character of `text` where skimming stops, since it may begin a comment, a literal
// or a line splice (between them only the line ends, the first token of each line, the last
// token and the blanks matter; a CR is a blank, or part of a line end); the size of `text`
// when there is none.
size_t FindSkimStop(const char* text, size_t size)
{
    return FindAnyOf(text, size, '/', '"', '\'', '\\');
}

// The last `c` among the first `size` bytes of `text`, or null. Between the stops of
// skimming lie a few dozen bytes, too few to pay for a call.
const char* LastOf(const char* text, size_t size, char c)
{
    if (size > 64)
        return static_cast<const char*>(memrchr(text, c, size));
    for (size_t at = size; at > 0; --at) {
        if (text[at - 1] == c)
            return text + at - 1;
    }
    return nullptr;
}

// Whether the eight bytes at `text` are spaces.
bool EightSpaces(const char* text)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, 8);
    return bytes == 0x2020202020202020u;
}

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

// Whether the comment that `after` begins ends within it and is followed there by what reads
// alike whether or not a line began right before the comment: a line end, or a token that
// cannot begin a directive, a comment or a splice.
bool CommentEndsAlike(std::string_view after)
{
    if (after.starts_with("//")) {
        const size_t lineEnd = after.find('\n');
        return lineEnd != std::string_view::npos &&
               after.substr(0, lineEnd).find('\\') == std::string_view::npos;
    }
    if (!after.starts_with("/*"))
        return false;
    const size_t close = after.find("*/", 2);
    if (close == std::string_view::npos ||
        after.substr(0, close).find('\\') != std::string_view::npos)
        return false;
    for (char c : after.substr(close + 2)) {
        if (c == '\n')
            return true;
        if (!IsBlankByte(c))
            return c != '#' && c != '/' && c != '\\';
    }
    return false;
}

// In code, after a token or a blank as `gap` says, on a directive line or not: whether two
// texts that go on with different runs of blanks (either may be empty, either may hold a line
// end) and then alike with `after` (what both share from there) leave the stream in the same
// state once the first token of `after` is read.
bool CodeBlanksMayDiffer(bool gap, bool directive, bool blanks, bool otherBlanks, bool lineEnd,
                         bool otherLineEnd, std::string_view after)
{
    const char next = after.front();
    if (lineEnd != otherLineEnd) {
        // A line end ends a directive, and at the start of a line "#" begins one; what comes
        // after a splice or a comment would still begin a line on one side only.
        if (directive || next == '#' || next == '\\')
            return false;
        if (next == '/' && !CommentEndsAlike(after))
            return false;
    }
    // Where only one side has blanks, they part two tokens on it alone; that matters not
    // before a token that is always one of its own.
    const bool parted = gap || (blanks && otherBlanks);
    return parted || std::string_view("{}();,[]").find(next) != std::string_view::npos;
}

}  // namespace

void CodeStream::Add(std::string_view piece, std::string& out)
{
    const char* const data = piece.data();
    const size_t size = piece.size();
    size_t i = 0;
    while (i < size) {
        // Runs of word characters, blanks, comments and literals go through at once; every
        // character that may start or end something goes one by one.
        if (!carriageReturn && !backslash) {
            const size_t run = Run(data + i, size - i, out);
            if (run > 0) {
                i += run;
                continue;
            }
        }
        const char c = data[i++];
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

inline void CodeStream::Token(char c, Kind kind, std::string& out)
{
    const bool apart = gap || kind != last || kind == Other || kind == LiteralStart;
    if (gap && ((last == Word && (kind == Word || kind == LiteralStart)) ||
                (last == Punctuation && kind == Punctuation) ||
                (last == LiteralEnd && kind == Word)))
        Put(' ', out);
    if (apart) {
        if (tracking) {
            previousTokenStart = tokenStart;
            tokenStart = out.size();
        }
        if (kind == Word)
            wordLength = 0;
    }
    if (kind == Word && wordLength < sizeof word)
        word[wordLength++] = c;
    Put(c, out);
    gap = false;
    last = kind;
    if (lineStart) {
        lineStart = false;
        directive = c == '#';
    }
}

// The runs of code, with the stream's state in locals and what is put out gathered on the
// stack: a byte stored through a pointer may alias any member, which would then be read
// again after every byte.
size_t CodeStream::RunCode(const char* text, size_t size, std::string& out)
{
    Kind lastKind = last;
    bool apart = gap;
    bool first = lineStart;
    bool onDirective = directive;
    size_t lines = 0;
    // Each byte puts out at most itself and a blank before it.
    char gathered[2 * CodeBlock + 2];
    char* put = gathered;
    const size_t outSize = out.size();
    auto tokenStarts = [&] {
        if (tracking) {
            previousTokenStart = tokenStart;
            tokenStart = outSize + static_cast<size_t>(put - gathered);
        }
    };
    size_t end = 0;
    while (end < size) {
        const char c = text[end];
        const unsigned char step = steps[static_cast<unsigned char>(c)];
        if (step == KindWord) {
            const bool continues = lastKind == Word && !apart;
            if (apart && (lastKind == Word || lastKind == LiteralEnd))
                *put++ = ' ';
            if (!continues)
                tokenStarts();
            const size_t start = end++;
            while (end < size && KindOf(text[end]) == KindWord)
                ++end;
            const size_t length = end - start;
            std::memcpy(put, text + start, length);
            put += length;
            // The start of the word, for a raw string's prefix.
            const size_t before = continues ? wordLength : 0;
            if (before + length <= sizeof word)
                std::memcpy(word + before, text + start, length);
            wordLength = std::min(before + length, sizeof word + 1);
            lastKind = Word;
        } else if (step == StepSpace) {
            apart = true;
            ++end;
            // Indentation comes in long runs of spaces: eight at a time.
            while (end + 8 <= size && EightSpaces(text + end))
                end += 8;
            while (end < size && (text[end] == ' ' || text[end] == '\t'))
                ++end;
            continue;
        } else if (step == StepLineEnd) {
            ++lines;
            ++end;
            apart = true;
            first = true;
            if (onDirective) {
                onDirective = false;
                *put++ = '\n';
                lastKind = Nothing;
            }
            continue;
        } else if (step == KindPunctuation) {
            if (apart && lastKind == Punctuation)
                *put++ = ' ';
            if (apart || lastKind != Punctuation)
                tokenStarts();
            *put++ = c;
            ++end;
            lastKind = Punctuation;
        } else if (step == KindOther) {
            tokenStarts();
            *put++ = c;
            ++end;
            lastKind = Other;
        } else {
            break;
        }
        apart = false;
        if (first) {
            first = false;
            onDirective = c == '#';
        }
    }
    out.append(gathered, static_cast<size_t>(put - gathered));
    last = lastKind;
    gap = apart;
    lineStart = first;
    directive = onDirective;
    lineEnds += lines;
    return end;
}

// Code read for the state it leaves and nothing else, up to a character that needs the
// character by character reading: the literals and comments that lie whole in `text`, and
// hold no line splice, are passed over at once.
size_t CodeStream::SkimCode(const char* text, size_t size)
{
    // A CR at the very end may begin a line end that the next piece finishes.
    const size_t scanned = size > 0 && text[size - 1] == '\r' ? size - 1 : size;
    for (size_t from = 0;;) {
        const size_t stop = from + FindSkimStop(text + from, scanned - from);
        SkimLines(text + from, stop - from);
        if (stop == scanned)
            return stop;
        const size_t end = SkimWhole(text, stop, size);
        if (end == stop)
            return stop;
        from = end;
    }
}

// Lines of code without a character where skimming stops. Of the lines, only the last one
// with a token counts (its last token, and whether it is a directive), and the last line.
void CodeStream::SkimLines(const char* text, size_t size)
{
    const char* const found = LastOf(text, size, '\n');
    if (found == nullptr) {
        SkimLine(text, size);
        return;
    }
    const auto lastLineEnd = static_cast<size_t>(found - text);
    size_t tokenEnd = lastLineEnd;
    while (tokenEnd > 0 && IsBlankByte(text[tokenEnd - 1]))
        --tokenEnd;
    if (tokenEnd > 0) {
        const char* const before = LastOf(text, tokenEnd, '\n');
        const size_t tokenLine = before == nullptr ? 0 : static_cast<size_t>(before - text) + 1;
        if (tokenLine > 0) {
            // As a line end leaves the stream.
            gap = true;
            lineStart = true;
            directive = false;
        }
        SkimLine(text + tokenLine, tokenEnd - tokenLine);
    }
    // As Code takes a line end; the blank lines after it change nothing more.
    gap = true;
    lineStart = true;
    if (directive) {
        directive = false;
        last = Nothing;
    }
    SkimLine(text + lastLineEnd + 1, size - lastLineEnd - 1);
}

// The literal or comment that begins at `at`, read for the state it leaves when it lies whole
// in `text` without a line splice (which the reading character by character takes care of);
// returns where it ends, or `at` when it needs that reading.
size_t CodeStream::SkimWhole(const char* text, size_t at, size_t size)
{
    const char c = text[at];
    if (c == '"' || c == '\'') {
        // A word right before may make it a raw string.
        if (last == Word && !gap && wordLength <= 3)
            return at;
        size_t end = at + 1;
        for (;;) {
            end += FindAnyOf(text + end, size - end, c, '\\', '\n', '\r');
            if (end >= size || text[end] == '\n' || text[end] == '\r')
                return at;
            if (text[end] == c)
                break;
            // An escape, unless it splices the line.
            if (end + 1 >= size || text[end + 1] == '\n' || text[end + 1] == '\r')
                return at;
            end += 2;
        }
        // As Token takes its start.
        if (lineStart) {
            lineStart = false;
            directive = false;
        }
        last = LiteralEnd;
        gap = false;
        return end + 1;
    }
    if (c != '/' || at + 2 >= size)
        return at;
    if (text[at + 1] == '*') {
        for (size_t end = at + 2;;) {
            end += FindAnyOf(text + end, size - end, '*', '\\', '*', '*');
            if (end + 1 >= size || text[end] == '\\')
                return at;
            if (text[end + 1] == '/') {
                gap = true;
                return end + 2;
            }
            ++end;
        }
    }
    if (text[at + 1] == '/') {
        // Up to the line end, which is read as code.
        const size_t end = at + 2 + FindAnyOf(text + at + 2, size - at - 2, '\n', '\\', '\n', '\n');
        return end < size && text[end] == '\n' ? end : at;
    }
    return at;
}

// A piece of one line of code without a character where skimming stops.
void CodeStream::SkimLine(const char* text, size_t size)
{
    size_t first = 0;
    while (first + 8 <= size && EightSpaces(text + first))
        first += 8;
    while (first < size && IsBlankByte(text[first]))
        ++first;
    if (first == size) {
        gap = gap || size > 0;
        return;
    }
    size_t lastAt = size - 1;
    while (IsBlankByte(text[lastAt]))
        --lastAt;
    if (lineStart) {
        lineStart = false;
        directive = text[first] == '#';
    }
    const unsigned char kind = KindOf(text[lastAt]);
    if (kind == KindWord) {
        size_t start = lastAt;
        while (start > 0 && KindOf(text[start - 1]) == KindWord)
            --start;
        const size_t length = lastAt + 1 - start;
        const size_t before = start == 0 && last == Word && !gap ? wordLength : 0;
        if (before + length <= sizeof word)
            std::memcpy(word + before, text + start, length);
        wordLength = std::min(before + length, sizeof word + 1);
        last = Word;
    } else {
        last = kind == KindPunctuation ? Punctuation : Other;
    }
    gap = lastAt + 1 < size;
}

void CodeStream::Skim(std::string_view text, std::string& scratch)
{
    skimming = true;
    Add(text, scratch);
    skimming = false;
    scratch.clear();
}

bool CodeStream::SameState(const CodeStream& other) const
{
    return state == other.state && last == other.last && gap == other.gap &&
           lineStart == other.lineStart && directive == other.directive &&
           carriageReturn == other.carriageReturn && backslash == other.backslash &&
           blanks == other.blanks && quote == other.quote && escaped == other.escaped &&
           wordLength == other.wordLength &&
           std::memcmp(word, other.word, std::min(wordLength, sizeof word)) == 0 &&
           delimiter == other.delimiter && matched == other.matched;
}

bool CodeStream::BlanksAreNothing() const
{
    if (carriageReturn || backslash)
        return false;
    // Inside a comment blanks count only for the line ends that tracking counts.
    return (state == State::Code && lineStart && gap) ||
           (state == State::BlockComment && !tracking);
}

bool CodeStream::BlanksMayDiffer(bool blanks, bool otherBlanks, bool lineEnd,
                                bool otherLineEnd, std::string_view after) const
{
    if (carriageReturn || backslash || tracking)
        return false;
    switch (state) {
    case State::BlockComment:
        return true;
    case State::LineComment:
        // A line end ends the comment.
        return lineEnd == otherLineEnd;
    case State::Code:
        return CodeBlanksMayDiffer(gap, directive, blanks, otherBlanks, lineEnd, otherLineEnd,
                                   after);
    default:
        return false;
    }
}

size_t CodeStream::Run(const char* text, size_t size, std::string& out)
{
    size_t end = 0;
    switch (state) {
    case State::Code:
        if (skimming)
            return SkimCode(text, size);
        return RunCode(text, std::min<size_t>(size, CodeBlock), out);
    case State::LineComment:
        while (end < size && text[end] != '\n' && text[end] != '\\' && text[end] != '\r')
            ++end;
        return end;
    case State::BlockComment:
        // Only a "*" may end it; line ends count only while token starts are kept.
        if (!tracking) {
            const void* star = std::memchr(text, '*', size);
            return star == nullptr ? size
                                   : static_cast<size_t>(static_cast<const char*>(star) - text);
        }
        while (end < size && text[end] != '*' && text[end] != '\n' && text[end] != '\\' &&
               text[end] != '\r')
            ++end;
        return end;
    case State::Literal:
        if (escaped)
            return 0;
        while (end < size && text[end] != quote && text[end] != '\\' && text[end] != '\n' &&
               text[end] != '\r')
            ++end;
        Put(text, end, out);
        return end;
    default:
        return 0;
    }
}

void CodeStream::AddBlanks(std::string_view blanks, std::string& out)
{
    if (blanks.empty())
        return;
    if (state == State::Code && !carriageReturn && !backslash)
        gap = true;
    else
        Add(blanks, out);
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
        Put('\n', out);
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
        Put(c, out);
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
            Put(c, out);
            state = State::RawBody;
            matched = 0;
        } else if (delimiter.size() < 16 && !IsBlankByte(c) && c != ')' && c != '\\') {
            delimiter += c;
            Put(c, out);
        } else {
            // No raw string after all: an ordinary one.
            state = State::Literal;
            quote = '"';
            escaped = false;
            Logical(c, out);
        }
        return;
    case State::RawBody:
        Put(c, out);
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
            Put('\n', out);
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
    while (originalCode.size() < wanted && originalRead < original.size())
        ReadOriginal(originalRead + std::min(Chunk, original.size() - originalRead));
}

void CodeComparison::Compare(bool otherEnded)
{
    if (otherEnded) {
        ProduceOriginal(std::string::npos);
        FinishOriginal();
    }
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

namespace {

// The length of the longest common start of `a` and `b`.
size_t SharedLength(std::string_view a, std::string_view b)
{
    const size_t size = std::min(a.size(), b.size());
    size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + at));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + at));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(left, right)));
        if (same != 0xFFFFu)
            return at + static_cast<size_t>(__builtin_ctz(~same));
    }
#endif
    for (; at + 8 <= size; at += 8) {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        std::memcpy(&left, a.data() + at, 8);
        std::memcpy(&right, b.data() + at, 8);
        if (left != right)
            break;
    }
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// Where the first quote from `from` on stands that may begin a raw string (its prefix ends
// in "R" right before it); the size of `text` when there is none.
size_t NextRawStringStart(std::string_view text, size_t from)
{
    const char* const data = text.data();
    for (const char* quote = data + from;
         (quote = static_cast<const char*>(
              std::memchr(quote, '"', text.size() - static_cast<size_t>(quote - data))));
         ++quote) {
        if (quote > data && quote[-1] == 'R')
            return static_cast<size_t>(quote - data);
    }
    return text.size();
}

// Whether the line that ends right before `end` (at a LF) ends in a line splice: a backslash,
// perhaps with blanks after it.
bool EndsInSplice(std::string_view text, size_t end)
{
    while (end > 0 && IsBlankByte(text[end - 1]) && text[end - 1] != '\n')
        --end;
    return end > 0 && text[end - 1] == '\\';
}

// The end of the run of blanks and line ends (every byte up to 32) that starts at `from`.
size_t BlankBytesEnd(std::string_view text, size_t from)
{
#if defined(__SSE2__)
    const __m128i highestBlank = _mm_set1_epi8(32);
    while (from + 16 <= text.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        // A byte is blank when it stays itself under the unsigned minimum with 32.
        const auto blanks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestBlank), bytes)));
        if (blanks != 0xFFFFu)
            return from + static_cast<size_t>(__builtin_ctz(~blanks));
        from += 16;
    }
#endif
    while (from < text.size() && IsBlankByte(text[from]))
        ++from;
    return from;
}

// Where the line that starts at `from` ends, after its line end.
size_t LineEnd(std::string_view text, size_t from)
{
    const size_t found = text.find('\n', from);
    return found == std::string_view::npos ? text.size() : found + 1;
}

size_t BlanksEnd(std::string_view text, size_t from)
{
#if defined(__SSE2__)
    // Indentation is spaces and tabs, a dozen or two.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    while (from + 16 <= text.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab))));
        if (blanks != 0xFFFFu)
            return from + static_cast<size_t>(__builtin_ctz(~blanks));
        from += 16;
    }
#endif
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    return from;
}

}  // namespace

// What both texts share from where both streams stand alike, up to where they part by more
// than blanks: what saving changes is indentation, and blanks and line ends around braces and
// comments. Whether blanks that differ change the code depends on the state of the streams
// there, which the original's stream reads only where a glance at the original cannot tell:
// after a line end that no line splice or raw string reaches over, a stream is in code at the
// start of a line or inside a block comment, and stays so up to a character where a comment,
// a literal or a splice may begin. Returns whether anything was taken; `at` moves on in
// `piece`.
bool CodeComparison::TakeAlike(std::string_view piece, size_t& at)
{
    if (!lazy) {
        settled = originalRead;
        glanced = originalRead;
        settledInRaw = originalStream.InRawString();
        SetPlainFrom(originalStream.BlanksAreNothing() ? originalRead : Unknown);
    }
    size_t read = originalRead;
    size_t taken = at;
    auto settle = [&] {
        Settle(read);
        glanced = std::max(glanced, read);
    };
    auto hasLineEnd = [](std::string_view blanks) {
        return blanks.find('\n') != std::string_view::npos;
    };
    for (;;) {
        const size_t shared = SharedLength(original.substr(read), piece.substr(taken));
        if (shared > 0) {
            const size_t runStart = read;
            read += shared;
            taken += shared;
            // Most runs end in the indentation of a line.
            size_t indentation = read;
            while (indentation > runStart &&
                   (original[indentation - 1] == ' ' || original[indentation - 1] == '\t'))
                --indentation;
            const char* const found =
                indentation > runStart && original[indentation - 1] == '\n'
                    ? original.data() + indentation - 1
                    : static_cast<const char*>(
                          memrchr(original.data() + runStart, '\n', indentation - runStart));
            if (found != nullptr) {
                const auto lineEnd = static_cast<size_t>(found - original.data());
                SetPlainFrom(lineEnd >= settled && !settledInRaw && !EndsInSplice(original, lineEnd)
                                 ? lineEnd + 1
                                 : Unknown);
                if (plainFrom != Unknown && RawStringStartIn(glanced, lineEnd)) {
                    settle();
                    SetPlainFrom(originalStream.BlanksAreNothing() ? read : Unknown);
                }
                glanced = std::max(glanced, lineEnd);
            }
        }
        if (taken == piece.size()) {
            // The next piece goes on from here, with what is known of the state.
            at = taken;
            originalRead = read;
            lazy = true;
            Meet();
            return true;
        }
        const size_t blanksEnd = BlankBytesEnd(original, read);
        const size_t pieceBlanksEnd = BlankBytesEnd(piece, taken);
        if ((blanksEnd == read && pieceBlanksEnd == taken) || blanksEnd == original.size() ||
            pieceBlanksEnd == piece.size() || original[blanksEnd] != piece[pieceBlanksEnd])
            break;
        const bool blanks = blanksEnd > read;
        const bool pieceBlanks = pieceBlanksEnd > taken;
        // Whether each side's blanks hold a line end, and what both share after them (beyond
        // its first character only a comment there is looked at): asked for only where the
        // blanks may count.
        auto lineEnds = [&] {
            return std::pair(hasLineEnd(original.substr(read, blanksEnd - read)),
                             hasLineEnd(piece.substr(taken, pieceBlanksEnd - taken)));
        };
        auto after = [&] {
            return original[blanksEnd] == '/'
                       ? original.substr(blanksEnd, SharedLength(original.substr(blanksEnd),
                                                                 piece.substr(pieceBlanksEnd)))
                       : original.substr(blanksEnd, 1);
        };
        bool alike = false;
        if (plainFrom != Unknown && BlankBytesEnd(original, plainFrom) >= read) {
            // At the start of a line, or in the blanks after it.
            alike = true;
        } else if (plainFrom != Unknown && PlainUpTo(read)) {
            const size_t lineStart = plainLine;
            if (lineStart == read) {
                // Both streams are in code with a line end just read, or in a block comment.
                alike = true;
            } else {
                // Inside a block comment any blanks change nothing; in code, the line read so
                // far tells the state.
                const size_t first = BlankBytesEnd(original, lineStart);
                const auto [lineEnd, pieceLineEnd] = lineEnds();
                alike = CodeBlanksMayDiffer(IsBlankByte(original[read - 1]),
                                            first < read && original[first] == '#', blanks,
                                            pieceBlanks, lineEnd, pieceLineEnd, after());
            }
        } else {
            settle();
            SetPlainFrom(Unknown);
            const auto [lineEnd, pieceLineEnd] = lineEnds();
            alike = originalStream.BlanksMayDiffer(blanks, pieceBlanks, lineEnd, pieceLineEnd,
                                                   after());
        }
        if (!alike)
            break;
        read = blanksEnd;
        taken = pieceBlanksEnd;
    }
    settle();
    const bool wasLazy = lazy;
    lazy = false;
    if (!wasLazy && read == originalRead && taken == at)
        return false;
    at = taken;
    originalRead = read;
    otherStream = originalStream;
    Meet();
    FinishOriginal();
    return true;
}

// Reads the original's stream up to `read` for its state.
void CodeComparison::Settle(size_t read)
{
    if (settled < read) {
        originalStream.Skim(original.substr(settled, read - settled), scratch);
        settled = read;
        settledInRaw = originalStream.InRawString();
    }
}

// Whether, with the other text ended and the comparison left where the state is only glanced
// at, both texts end alike: the rest of the original is blanks, and both streams stand in code
// whose line so far holds nothing that may begin a comment, a literal or a splice (ending
// such a line ends a directive on both sides alike), or inside a block comment.
bool CodeComparison::EndsAlike()
{
    return BlankBytesEnd(original, originalRead) == original.size() && plainFrom != Unknown &&
           PlainUpTo(originalRead);
}

void CodeComparison::SetPlainFrom(size_t from)
{
    plainFrom = from;
    plainChecked = from;
    plainLine = from;
}

// Whether the original from `plainFrom` up to `to` holds no character where a comment, a
// literal or a splice may begin; each byte is looked at once, however many times it is asked.
bool CodeComparison::PlainUpTo(size_t to)
{
    if (plainChecked >= to)
        return true;
    const size_t size = to - plainChecked;
    if (FindSkimStop(original.data() + plainChecked, size) != size)
        return false;
    if (const void* const found = memrchr(original.data() + plainChecked, '\n', size))
        plainLine = static_cast<size_t>(static_cast<const char*>(found) - original.data()) + 1;
    plainChecked = to;
    return true;
}

// Whether a quote that may begin a raw string stands between `from` and `to`.
bool CodeComparison::RawStringStartIn(size_t from, size_t to)
{
    if (from < rawFrom || rawAt < from) {
        rawFrom = from;
        rawAt = NextRawStringStart(original, from);
    }
    return rawAt < to;
}

// Most of what saving writes is the original byte for byte, indentation and the lines of
// braces aside. Where both streams stand level and in the same state, what the two texts
// share from there on is read once, from the original; elsewhere the stream that is behind
// takes its next line.
size_t CodeComparison::Take(std::string_view piece)
{
    size_t at = 0;
    while (at < piece.size() && !differs) {
        // Where the last piece left the state unread, the comparison goes on as it was.
        if (lazy && TakeAlike(piece, at))
            continue;
        if (originalCode.size() == otherCode.size()) {
            const size_t blanks = BlanksEnd(piece, at);
            otherStream.AddBlanks(piece.substr(at, blanks - at), otherCode);
            at = blanks;
            const size_t originalBlanks = BlanksEnd(original, originalRead);
            originalStream.AddBlanks(original.substr(originalRead, originalBlanks - originalRead),
                                     originalCode);
            originalRead = originalBlanks;
            FinishOriginal();
            // Blanks are code inside a literal.
            Compare(false);
            if (differs)
                break;
            if (originalCode.size() == otherCode.size() && originalStream.SameState(otherStream) &&
                TakeAlike(piece, at))
                continue;
        }
        if (otherCode.size() <= originalCode.size()) {
            const size_t end = LineEnd(piece, at);
            otherStream.Add(piece.substr(at, end - at), otherCode);
            at = end;
        } else if (originalRead < original.size()) {
            ReadOriginal(LineEnd(original, originalRead));
        }
        Compare(false);
    }
    return at;
}

// Reads the original up to `end`.
void CodeComparison::ReadOriginal(size_t end)
{
    if (end <= originalRead)
        return;
    originalStream.Add(original.substr(originalRead, end - originalRead), originalCode);
    originalRead = end;
    FinishOriginal();
}

// Ends the original's stream once all of it has been read.
void CodeComparison::FinishOriginal()
{
    if (originalRead == original.size() && !originalFinished) {
        originalFinished = true;
        originalStream.Finish(originalCode);
    }
}

// Both streams stand at the same place, in the same state, with all they put out the same:
// what follows is counted from here, and a difference is looked for again from here.
void CodeComparison::Meet()
{
    originalCode.clear();
    otherCode.clear();
    base = 0;
    same = 0;
    metRead = originalRead;
    metFinished = originalFinished;
}

bool CodeComparison::Add(std::string_view piece)
{
    if (!differs) {
        const size_t taken = Take(piece);
        if (collecting)
            otherStream.Add(piece.substr(taken), otherCode);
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
    if (lazy) {
        lazy = false;
        if (EndsAlike())
            return true;
        Settle(originalRead);
        otherStream = originalStream;
        FinishOriginal();
    }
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

// Streams the original again from its start: to where the texts met last, which gives the
// place of the difference in the stream, then up to the byte that put out the difference (its
// line, and the start of its token), then a little further, to show the code after it.
void CodeComparison::Describe()
{
    CodeStream stream;
    stream.TrackTokens();
    std::string code;
    size_t codeBase = 0;  // the stream's position of code's first byte
    size_t read = 0;
    // What ending the stream puts out comes after the place where the texts met when they
    // met before it ended.
    bool finishAtEnd = metFinished;
    auto streamTo = [&](size_t end) {
        constexpr size_t Chunk = 1 << 16;
        while (read < end) {
            const size_t size = std::min(Chunk, end - read);
            stream.Add(original.substr(read, size), code);
            read += size;
            if (read == original.size() && finishAtEnd)
                stream.Finish(code);
            if (code.size() > 2 * (1 << 16)) {
                const size_t drop = code.size() - ContextBefore;
                code.erase(0, drop);
                codeBase += drop;
            }
        }
    };
    streamTo(metRead);
    const size_t at = codeBase + code.size() + differenceAt;
    finishAtEnd = true;
    if (read == original.size())
        stream.Finish(code);
    // The byte that puts out the difference, and the token it belongs to.
    size_t from = at;
    int line = 0;
    while (read < original.size() && line == 0) {
        const CodeStream before = stream;
        const size_t sizeBefore = code.size();
        const size_t chunkStart = read;
        streamTo(std::min(original.size(), read + 4096));
        if (codeBase + code.size() <= at)
            continue;
        stream = before;
        code.resize(sizeBefore);
        read = chunkStart;
        while (line == 0 && read < original.size()) {
            streamTo(read + 1);
            if (codeBase + code.size() > at) {
                line = static_cast<int>(stream.LineEnds()) + 1;
                const size_t start = codeBase + stream.TokenStart();
                const size_t previous = codeBase + stream.PreviousTokenStart();
                from = start <= at ? start : previous <= at ? previous : at;
            }
        }
    }
    // A difference at the very end is on the original's last line.
    const size_t lines = static_cast<size_t>(std::count(original.begin(), original.end(), '\n')) +
                         (original.empty() || original.back() != '\n' ? 1 : 0);
    if (line == 0 || static_cast<size_t>(line) > lines)
        line = static_cast<int>(std::max<size_t>(lines, 1));
    differenceLine = line;

    // The code of both sides from the token with the difference on: the original's as streamed
    // again, the other's the same up to the difference and then as compared.
    while (read < original.size() && codeBase + code.size() < at + ContextAfter)
        streamTo(std::min(original.size(), read + 4096));
    from = std::max({from, codeBase, at > ContextBefore ? at - ContextBefore : 0});
    const std::string_view before =
        std::string_view(code).substr(from - codeBase, ContextBefore + ContextAfter);
    std::string after(std::string_view(code).substr(from - codeBase, at - from));
    if (differenceAt >= base)
        after.append(otherCode, differenceAt - base, ContextAfter);
    differenceWhat = Change(StreamTokens(before), StreamTokens(after));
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
