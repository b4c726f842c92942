#include "model/text_search.h"

#include "model/source_line.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace quillet {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Characters from `first` to `last`, every `step`-th one, fold to the character `distance`
// further on.
struct FoldRun {
    char32_t first;
    char32_t last;
    int step;
    int distance;
};

constexpr FoldRun foldRuns[] = {
#include "model/case_folding.inc"
};

// The folding of the characters of one and two bytes of UTF-8 (Latin, Greek, Cyrillic and
// more), looked up at once: a search folds every character it passes.
constexpr char32_t SmallEnd = 0x800;
struct SmallFolds {
    char32_t folded[SmallEnd];
};

constexpr SmallFolds MakeSmallFolds()
{
    SmallFolds folds{};
    for (char32_t code = 0; code < SmallEnd; ++code)
        folds.folded[code] = code;
    for (const FoldRun& run : foldRuns) {
        for (char32_t code = run.first; code <= run.last && code < SmallEnd;
             code += static_cast<char32_t>(run.step))
            folds.folded[code] = static_cast<char32_t>(static_cast<int>(code) + run.distance);
    }
    return folds;
}

constexpr SmallFolds smallFolds = MakeSmallFolds();

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The characters beyond ASCII that end a word: punctuation, symbols, blanks and emoji, as
// comments and literals hold them ("—", "«»", "©", "°", "№", "€", "→", "、"). Letters, marks
// and digits of every script belong to words.
constexpr CodeRange notWordCharacters[] = {
    {0x0080, 0x00A9}, {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF},
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x2000, 0x20CF}, {0x2116, 0x2116},
    {0x2122, 0x2122}, {0x2190, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004},
    {0x3008, 0x3020}, {0x3030, 0x3030}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF0F},
    {0xFF1A, 0xFF20}, {0xFF3B, 0xFF3E}, {0xFF40, 0xFF40}, {0xFF5B, 0xFF65},
    {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF},
};

unsigned char FoldedAscii(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The bytes of `text` from `at` that match `pattern` letter for letter, case folded; 0 when
// they do not.
std::size_t FoldedMatch(Encoding encoding, std::string_view text, std::size_t at,
                        std::string_view pattern)
{
    std::size_t t = at;
    std::size_t p = 0;
    while (p < pattern.size()) {
        if (t >= text.size())
            return 0;
        const auto textByte = static_cast<unsigned char>(text[t]);
        const auto patternByte = static_cast<unsigned char>(pattern[p]);
        if (textByte < 0x80 && patternByte < 0x80) {
            if (FoldedAscii(textByte) != FoldedAscii(patternByte))
                return 0;
            ++t;
            ++p;
            continue;
        }
        const Character inText = CharacterAt(encoding, text, t);
        const Character inPattern = CharacterAt(encoding, pattern, p);
        if (FoldedCase(inText.code) != FoldedCase(inPattern.code))
            return 0;
        t += static_cast<std::size_t>(inText.bytes);
        p += static_cast<std::size_t>(inPattern.bytes);
    }
    return t - at;
}

bool WordCharacterAt(Encoding encoding, std::string_view text, std::size_t at)
{
    return IsWordCharacter(CharacterAt(encoding, text, at).code);
}

bool WordCharacterBefore(Encoding encoding, std::string_view text, std::size_t at)
{
    return WordCharacterAt(encoding, text, PreviousCharacter(encoding, text, at));
}

}  // namespace

char32_t FoldedCase(char32_t code)
{
    if (code < SmallEnd)
        return smallFolds.folded[code];
    // No case from the end of Coptic to Cyrillic Extended-B (CJK among them), nor in Hangul.
    if ((code >= 0x2D00 && code < 0xA640) || (code >= 0xAC00 && code < 0xFF21))
        return code;
    const auto* run =
        std::upper_bound(std::begin(foldRuns), std::end(foldRuns), code,
                         [](char32_t value, const FoldRun& range) { return value < range.first; });
    if (run == std::begin(foldRuns))
        return code;
    --run;
    if (code > run->last || (code - run->first) % static_cast<char32_t>(run->step) != 0)
        return code;
    return static_cast<char32_t>(static_cast<int>(code) + run->distance);
}

bool IsWordCharacter(char32_t code)
{
    if (code < 0x80)
        return IsIdentifierCharacter(static_cast<char>(code), false);
    const auto* range = std::upper_bound(
        std::begin(notWordCharacters), std::end(notWordCharacters), code,
        [](char32_t value, const CodeRange& known) { return value < known.first; });
    return range == std::begin(notWordCharacters) || code > std::prev(range)->last;
}

std::size_t MatchLength(Encoding encoding, std::string_view text, std::size_t at,
                        std::string_view pattern, const SearchOptions& options)
{
    if (pattern.empty() || at >= text.size() || !IsCharacterBoundary(encoding, text, at))
        return 0;
    std::size_t length = 0;
    if (options.matchCase) {
        if (text.size() - at < pattern.size() ||
            std::memcmp(text.data() + at, pattern.data(), pattern.size()) != 0 ||
            !IsCharacterBoundary(encoding, text, at + pattern.size()))
            return 0;
        length = pattern.size();
    } else {
        length = FoldedMatch(encoding, text, at, pattern);
        if (length == 0)
            return 0;
    }
    if (options.wholeWord) {
        // A boundary matters only where the pattern itself begins or ends with a word
        // character: "(x" is found in "f(x)".
        const std::size_t end = at + length;
        if (at > 0 && WordCharacterAt(encoding, pattern, 0) &&
            WordCharacterBefore(encoding, text, at))
            return 0;
        if (end < text.size() && WordCharacterBefore(encoding, pattern, pattern.size()) &&
            WordCharacterAt(encoding, text, end))
            return 0;
    }
    return length;
}

TextMatch FindInText(Encoding encoding, std::string_view text, std::size_t from,
                     std::string_view pattern, const SearchOptions& options)
{
    if (pattern.empty() || from >= text.size())
        return {};
    if (options.matchCase) {
        // The library's search finds the candidates; whole words are then checked.
        for (std::size_t at = text.find(pattern, from); at != npos;
             at = text.find(pattern, at + 1)) {
            if (const std::size_t length = MatchLength(encoding, text, at, pattern, options))
                return {at, length};
        }
        return {};
    }
    // Only where the first character matches is the whole pattern compared.
    const char32_t head = FoldedCase(CharacterAt(encoding, pattern, 0).code);
    for (std::size_t at = from; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (FoldedAscii(byte) == head) {
                if (const std::size_t length = MatchLength(encoding, text, at, pattern, options))
                    return {at, length};
            }
            ++at;
            continue;
        }
        const Character character = CharacterAt(encoding, text, at);
        if (FoldedCase(character.code) == head) {
            if (const std::size_t length = MatchLength(encoding, text, at, pattern, options))
                return {at, length};
        }
        at += static_cast<std::size_t>(character.bytes);
    }
    return {};
}

TextMatch FindLastInText(Encoding encoding, std::string_view text, std::size_t before,
                         std::string_view pattern, const SearchOptions& options)
{
    if (pattern.empty() || text.empty() || before == 0)
        return {};
    std::size_t at = std::min(before, text.size());
    // Exact matches are as long as the pattern: none starts later than this.
    if (options.matchCase) {
        if (text.size() < pattern.size())
            return {};
        at = std::min(at, text.size() - pattern.size() + 1);
    }
    while (at > 0) {
        at = PreviousCharacter(encoding, text, at);
        if (const std::size_t length = MatchLength(encoding, text, at, pattern, options))
            return {at, length};
    }
    return {};
}

std::string ReplaceInText(Encoding encoding, std::string_view text, std::string_view pattern,
                          std::string_view replacement, const SearchOptions& options, int& count)
{
    count = 0;
    std::string result;
    std::size_t copied = 0;
    for (TextMatch match = FindInText(encoding, text, 0, pattern, options); match.Found();
         match = FindInText(encoding, text, match.at + match.length, pattern, options)) {
        result.append(text.substr(copied, match.at - copied));
        result.append(replacement);
        copied = match.at + match.length;
        ++count;
    }
    result.append(text.substr(copied));
    return result;
}

SearchHit SearchDocument(Encoding encoding, Node& root, LinePos from, std::size_t at,
                         std::string_view pattern, const SearchOptions& options, bool forward)
{
    if (pattern.empty() || from.IsNull() || root.count == 0)
        return {};
    const LinePos rootLine{&root, root.strings.first};
    const auto step = [forward](LinePos pos) {
        return forward ? NextSourceLine(pos) : PrevSourceLine(pos);
    };
    const auto search = [&](LinePos pos, std::size_t place) {
        return forward ? FindInText(encoding, pos.line->text, place, pattern, options)
                       : FindLastInText(encoding, pos.line->text, place, pattern, options);
    };

    // From the cursor to the document's end (or start).
    TextMatch found = search(from, at);
    if (found.Found())
        return {from, found.at, found.length, false};
    for (LinePos pos = step(from); !pos.IsNull(); pos = step(pos)) {
        found = search(pos, forward ? 0 : npos);
        if (found.Found())
            return {pos, found.at, found.length, false};
    }
    // Round from the other end to the cursor's line, which is searched whole again: its part
    // on the far side of `at` has no match.
    LinePos pos = forward ? NextSourceLine(rootLine) : LinePos{};
    if (!forward) {
        Node* last = &root;
        while (last->count != 0)
            last = last->lastSub;
        pos = {last, last->strings.last};
    }
    for (; !pos.IsNull(); pos = step(pos)) {
        found = search(pos, forward ? 0 : npos);
        if (found.Found())
            return {pos, found.at, found.length, true};
        if (pos == from)
            break;
    }
    return {};
}

}  // namespace quillet
