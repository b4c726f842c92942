#include "document/code_guard.h"

#include "document/quillet.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The length of the run of spaces and tabs at the start of `text`.
size_t BlanksLength(const char* text, size_t size)
{
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab))));
        if (blanks != 0xFFFFu)
            return at + static_cast<size_t>(__builtin_ctz(~blanks));
    }
#endif
    while (at < size && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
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

// The length of the run at the start of `text` of bytes that go out as they are: no blank,
// line end or control character, nothing that may begin a comment, a literal or a splice.
// Copies the run to `put`, and perhaps a few bytes after it, up to where the text ends.
size_t CopyPlainRun(const char* text, size_t size, char* put)
{
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i highestBlank = _mm_set1_epi8(32);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    while (at + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(put + at), bytes);
        // A byte is blank when it stays itself under the unsigned minimum with 32.
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestBlank), bytes),
                         _mm_cmpeq_epi8(bytes, slash)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, backslash),
                                      _mm_cmpeq_epi8(bytes, quote)),
                         _mm_cmpeq_epi8(bytes, apostrophe)));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (found != 0)
            return at + static_cast<size_t>(__builtin_ctz(found));
        at += 16;
    }
#endif
    for (; at < size && steps[static_cast<unsigned char>(text[at])] <= KindOther; ++at)
        put[at] = text[at];
    return at;
}

}  // namespace

void CodeStream::Add(std::string_view piece, std::string& out)
{
    const char* const data = piece.data();
    const size_t size = piece.size();
    const size_t outSize = out.size();
    origin = putOut - outSize;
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
            // A CR alone ends a line, as it does for the compilers and for loading.
            if (c != '\n')
                Spliced('\n', out);
        }
        if (c == '\r') {
            // A CR before a line end belongs to the line end, which saving may write without.
            carriageReturn = true;
            continue;
        }
        Spliced(c, out);
    }
    putOut += out.size() - outSize;
}

// Whether a token of kind `kind` right after one of kind `last` would run into it, so that
// a blank between them counts.
inline bool CodeStream::RunsInto(Kind last, Kind kind)
{
    return (last == Word && (kind == Word || kind == LiteralStart)) ||
           (last == Punctuation && kind == Punctuation) || (last == LiteralEnd && kind == Word);
}

inline void CodeStream::Token(char c, Kind kind, std::string& out)
{
    const bool apart = gap || kind != last || kind == Other || kind == LiteralStart;
    if (gap && RunsInto(last, kind))
        out += ' ';
    if (apart) {
        if (tracking) {
            previousTokenStart = tokenStart;
            tokenStart = origin + out.size();
        }
        if (kind == Word)
            wordLength = 0;
    }
    if (kind == Word && wordLength < sizeof word)
        word[wordLength++] = c;
    out += c;
    gap = false;
    last = kind;
    if (lineStart) {
        lineStart = false;
        directive = c == '#';
    }
}

// The runs of code, with the stream's state in locals and what is put out gathered on the
// stack: a byte stored through a pointer may alias any member, which would then be read
// again after every byte. Between blanks and line ends, code goes out as it is, a run at a
// time: only where a run begins may a blank go out before it.
size_t CodeStream::RunCode(const char* text, size_t size, std::string& out)
{
    Kind lastKind = last;
    bool apart = gap;
    bool first = lineStart;
    bool onDirective = directive;
    // Each byte puts out at most itself and a blank before it.
    char gathered[2 * CodeBlock + 2];
    char* put = gathered;
    size_t end = 0;
    while (end < size) {
        const char c = text[end];
        const unsigned char step = steps[static_cast<unsigned char>(c)];
        if (step <= KindOther) {
            // The kinds of bytes are those of the tokens they make.
            static_assert(Word == KindWord && Punctuation == KindPunctuation && Other == KindOther);
            if (apart && RunsInto(lastKind, static_cast<Kind>(step)))
                *put++ = ' ';
            const size_t start = end;
            const size_t length = CopyPlainRun(text + start, size - start, put);
            if (tracking)
                TokenStarts(text + start, length, lastKind, apart,
                            out.size() + static_cast<size_t>(put - gathered));
            put += length;
            end = start + length;
            // The start of the last word, for the prefix of a raw string, which may come
            // right after it, perhaps after a splice or in the next piece.
            const auto lastOfRun = static_cast<Kind>(KindOf(text[end - 1]));
            if (lastOfRun == Word && (end == size || text[end] == '"' || text[end] == '\\')) {
                size_t wordStart = end - 1;
                while (wordStart > start && KindOf(text[wordStart - 1]) == KindWord)
                    --wordStart;
                const size_t before =
                    wordStart == start && lastKind == Word && !apart ? wordLength : 0;
                const size_t wordEnd = end - wordStart;
                if (before + wordEnd <= sizeof word)
                    std::memcpy(word + before, text + wordStart, wordEnd);
                wordLength = std::min(before + wordEnd, sizeof word + 1);
            }
            lastKind = lastOfRun;
            apart = false;
            onDirective = first ? c == '#' : onDirective;
            first = false;
        } else if (step == StepSpace) {
            apart = true;
            ++end;
            // One blank between tokens, or indentation, a long run.
            if (end < size && (text[end] == ' ' || text[end] == '\t'))
                end += BlanksLength(text + end, size - end);
        } else if (step == StepLineEnd) {
            ++end;
            apart = true;
            first = true;
            if (onDirective) {
                onDirective = false;
                *put++ = '\n';
                lastKind = Nothing;
            }
        } else {
            break;
        }
    }
    out.append(gathered, static_cast<size_t>(put - gathered));
    last = lastKind;
    gap = apart;
    lineStart = first;
    directive = onDirective;
    return end;
}

// Keeps the token starts of a run that goes out at `at` of `out`, after a token of kind
// `before`: a byte begins a token where its kind changes, after blanks, and always when it is
// a token of its own.
void CodeStream::TokenStarts(const char* run, size_t size, Kind before, bool apart, size_t at)
{
    for (size_t i = 0; i < size; ++i) {
        const auto kind = static_cast<Kind>(KindOf(run[i]));
        if (kind != before || kind == Other || (i == 0 && apart)) {
            previousTokenStart = tokenStart;
            tokenStart = origin + at + i;
        }
        before = kind;
    }
}

size_t CodeStream::Run(const char* text, size_t size, std::string& out)
{
    const std::string_view rest(text, size);
    switch (state) {
    case State::Code:
        return RunCode(text, std::min(size, CodeBlock), out);
    case State::LineComment:
        return std::min(rest.find_first_of("\n\\\r"), size);
    case State::BlockComment:
        // Only a "*" may end it.
        return std::min(rest.find('*'), size);
    case State::Literal: {
        if (escaped)
            return 0;
        const char stops[] = {quote, '\\', '\n', '\r'};
        const size_t end = std::min(rest.find_first_of(stops, 0, 4), size);
        out.append(text, end);
        return end;
    }
    default:
        return 0;
    }
}

void CodeStream::Finish(std::string& out)
{
    const size_t outSize = out.size();
    origin = putOut - outSize;
    if (carriageReturn) {
        carriageReturn = false;
        Spliced('\n', out);
    }
    if (backslash)
        Unspliced(out);
    if (state == State::Slash) {
        state = State::Code;
        Token('/', Punctuation, out);
    }
    if (directive) {
        directive = false;
        out += '\n';
    }
    putOut += out.size() - outSize;
}

// A backslash, and the blanks after it, that splice no lines after all.
void CodeStream::Unspliced(std::string& out)
{
    backslash = false;
    Logical('\\', out);
    for (char blank : std::string(std::move(blanks)))
        Logical(blank, out);
    blanks.clear();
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
        Unspliced(out);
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
    Token(c, static_cast<Kind>(KindOf(c)), out);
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

// How much of either text is streamed at a time.
constexpr size_t Chunk = 1 << 14;

}  // namespace

CodeComparison::CodeComparison(std::string_view original) : original(original) {}

bool CodeComparison::Add(std::string_view piece)
{
    if (differenceLine != 0)
        return false;
    // A chunk at a time, to keep what the streams hold small; after a difference, only a
    // little more of the other text's code, enough to say what the difference is.
    size_t at = 0;
    for (; at < piece.size() && !differs; at += Chunk) {
        otherStream.Add(piece.substr(at, Chunk), otherCode);
        Compare(false);
    }
    if (at < piece.size() && otherCode.size() < ContextAfter)
        otherStream.Add(piece.substr(at), otherCode);
    if (differs && otherCode.size() >= ContextAfter)
        Describe();
    return differenceLine == 0;
}

bool CodeComparison::Finish()
{
    if (differenceLine == 0) {
        otherStream.Finish(otherCode);
        if (!differs)
            Compare(true);
        if (differs)
            Describe();
    }
    return !differs;
}

// Streams the original as far as the other text has come (all of it once the other has
// ended), and looks for the first difference in what both streams then hold.
void CodeComparison::Compare(bool otherEnded)
{
    while ((otherEnded || originalCode.size() < otherCode.size()) &&
           originalRead < original.size()) {
        originalStream.Add(original.substr(originalRead, Chunk), originalCode);
        originalRead = std::min(original.size(), originalRead + Chunk);
        if (originalRead == original.size())
            originalStream.Finish(originalCode);
    }
    const bool originalEnded = originalRead == original.size();
    const size_t common = std::min(originalCode.size(), otherCode.size());
    size_t equal = common;
    if (std::memcmp(originalCode.data(), otherCode.data(), common) != 0)
        equal = static_cast<size_t>(
            std::mismatch(otherCode.begin(), otherCode.begin() + static_cast<long>(common),
                          originalCode.begin()).first - otherCode.begin());
    if (equal == common && !(originalEnded && otherCode.size() > common) &&
        !(otherEnded && originalCode.size() > common)) {
        originalCode.erase(0, common);
        otherCode.erase(0, common);
        base += common;
        return;
    }
    // The other text's code from the difference on is kept, to say what the difference is.
    differs = true;
    differenceAt = base + equal;
    otherCode.erase(0, equal);
}

// Streams the original again from its start, keeping token starts, up to the byte that puts
// out the difference (its line, and the start of its token), then a little further, to show
// the code after it.
void CodeComparison::Describe()
{
    const size_t at = differenceAt;
    const size_t shownFrom = at > ContextBefore ? at - ContextBefore : 0;
    CodeStream stream;
    stream.TrackTokens();
    std::string code;     // the stream from `codeBase` on, which is `shownFrom` at the most
    size_t codeBase = 0;
    size_t read = 0;
    // A chunk at a time, and the chunk that puts out the difference again a byte at a time.
    auto streamTo = [&](size_t step, bool stop) {
        const CodeStream before = stream;
        const size_t sizeBefore = code.size();
        const size_t end = std::min(original.size(), read + step);
        stream.Add(original.substr(read, end - read), code);
        if (end == original.size())
            stream.Finish(code);
        if (stop && step > 1 && codeBase + code.size() > at) {
            stream = before;
            code.resize(sizeBefore);
            return size_t{1};
        }
        read = end;
        const size_t drop = std::min(code.size(), shownFrom - codeBase);
        code.erase(0, drop);
        codeBase += drop;
        return step;
    };
    for (size_t step = 4096; read < original.size() && codeBase + code.size() <= at;)
        step = streamTo(step, true);
    // A difference at the very end is on the original's last line.
    const auto lineEnds = [&](size_t end) {
        return static_cast<size_t>(std::count(original.begin(), original.begin() + end, '\n'));
    };
    const size_t lines =
        lineEnds(original.size()) + (original.empty() || original.back() != '\n' ? 1 : 0);
    size_t from = at;
    differenceLine = static_cast<int>(lines);
    if (codeBase + code.size() > at) {
        differenceLine = static_cast<int>(std::min(lineEnds(read) + 1, lines));
        const size_t start = stream.TokenStart();
        const size_t previous = stream.PreviousTokenStart();
        from = std::max(start <= at ? start : previous <= at ? previous : at, shownFrom);
    }

    // The code of both sides from the token with the difference on: the original's as streamed
    // again, the other's the same up to the difference and then as compared.
    while (read < original.size() && codeBase + code.size() < at + ContextAfter)
        streamTo(4096, false);
    const std::string_view shown = std::string_view(code).substr(from - codeBase);
    std::string after(shown.substr(0, at - from));
    after.append(otherCode, 0, ContextAfter);
    differenceWhat =
        Change(StreamTokens(shown.substr(0, ContextBefore + ContextAfter)), StreamTokens(after));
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
