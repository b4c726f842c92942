#include "model/text_search.h"

#include "model/source_line.h"

#include <cstring>

namespace quillet {

namespace {

unsigned char Folded(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Letters, digits, "_", and every byte from 128 up: the letters of other alphabets.
bool IsWordByte(char c)
{
    return IsIdentifierCharacter(c, false) || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern,
               const SearchOptions& options)
{
    if (pattern.empty() || at > text.size() || text.size() - at < pattern.size())
        return false;
    if (options.matchCase) {
        if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) != 0)
            return false;
    } else {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (Folded(text[at + i]) != Folded(pattern[i]))
                return false;
        }
    }
    if (options.wholeWord) {
        // A boundary matters only where the pattern itself begins or ends with a word
        // character: "(x" is found in "f(x)".
        const std::size_t end = at + pattern.size();
        if (at > 0 && IsWordByte(text[at - 1]) && IsWordByte(pattern.front()))
            return false;
        if (end < text.size() && IsWordByte(text[end]) && IsWordByte(pattern.back()))
            return false;
    }
    return true;
}

std::size_t FindInText(std::string_view text, std::size_t from, std::string_view pattern,
                       const SearchOptions& options)
{
    if (pattern.empty() || from > text.size() || text.size() - from < pattern.size())
        return std::string_view::npos;
    const std::size_t last = text.size() - pattern.size();
    if (options.matchCase) {
        // The library's search finds the candidates; whole words are then checked.
        for (std::size_t at = text.find(pattern, from); at != std::string_view::npos;
             at = text.find(pattern, at + 1)) {
            if (MatchesAt(text, at, pattern, options))
                return at;
        }
        return std::string_view::npos;
    }
    const unsigned char head = Folded(pattern.front());
    for (std::size_t at = from; at <= last; ++at) {
        if (Folded(text[at]) == head && MatchesAt(text, at, pattern, options))
            return at;
    }
    return std::string_view::npos;
}

std::size_t FindLastInText(std::string_view text, std::size_t before, std::string_view pattern,
                           const SearchOptions& options)
{
    if (pattern.empty() || text.size() < pattern.size() || before == 0)
        return std::string_view::npos;
    std::size_t at = std::min(before - 1, text.size() - pattern.size());
    for (;; --at) {
        if (MatchesAt(text, at, pattern, options))
            return at;
        if (at == 0)
            return std::string_view::npos;
    }
}

SearchHit SearchDocument(Node& root, LinePos from, std::size_t at, std::string_view pattern,
                         const SearchOptions& options, bool forward)
{
    constexpr std::size_t npos = std::string_view::npos;
    if (pattern.empty() || from.IsNull() || root.count == 0)
        return {};
    const LinePos rootLine{&root, root.strings.first};
    const auto step = [forward](LinePos pos) {
        return forward ? NextSourceLine(pos) : PrevSourceLine(pos);
    };
    const auto search = [&](LinePos pos, std::size_t place) {
        return forward ? FindInText(pos.line->text, place, pattern, options)
                       : FindLastInText(pos.line->text, place, pattern, options);
    };

    // From the cursor to the document's end (or start).
    std::size_t found = search(from, at);
    if (found != npos)
        return {from, found, false};
    for (LinePos pos = step(from); !pos.IsNull(); pos = step(pos)) {
        found = search(pos, forward ? 0 : npos);
        if (found != npos)
            return {pos, found, false};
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
        if (found != npos)
            return {pos, found, true};
        if (pos == from)
            break;
    }
    return {};
}

}  // namespace quillet
