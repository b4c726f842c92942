#pragma once

#include "model/encoding.h"
#include "model/rows.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// How a searched text has to stand in a line to match.
struct SearchOptions {
    bool matchCase = false;  // off: letters of every script match in either case
    bool wholeWord = false;  // the match has no word character right before or after it
};

// `code` as it compares when case does not matter: its simple case folding, one character
// for one (mostly the small letter: "A" and "a" give "a", "Ж" and "ж" give "ж", the Kelvin
// sign gives "k"). Characters without case are themselves.
char32_t FoldedCase(char32_t code);

// Whether `code` belongs to a word for "Whole word": the letters, digits and "_" of ASCII,
// and the characters beyond ASCII but for punctuation, symbols, blanks and emoji.
bool IsWordCharacter(char32_t code);

// Texts and patterns below are bytes in `encoding`, the document's: a pattern typed as
// Unicode is first put into it. Matches start and end between characters.

// The bytes of `text` from the place `at` on that `pattern` (not empty) matches, or 0 when it
// does not match there. With case folded a match may be longer or shorter than the pattern:
// the Kelvin sign (three bytes of UTF-8) matches "k". The one place that decides what
// matches: the searches below ask nothing else.
std::size_t MatchLength(Encoding encoding, std::string_view text, std::size_t at,
                        std::string_view pattern, const SearchOptions& options);

// Where a match stands in a line.
struct TextMatch {
    std::size_t at = std::string_view::npos;  // 0-based byte of its start; npos: none
    std::size_t length = 0;                   // its bytes

    bool Found() const { return at != std::string_view::npos; }
};

// The first match that starts at or after the byte `from`.
TextMatch FindInText(Encoding encoding, std::string_view text, std::size_t from,
                     std::string_view pattern, const SearchOptions& options);

// The last match that starts before the byte `before`.
TextMatch FindLastInText(Encoding encoding, std::string_view text, std::size_t before,
                         std::string_view pattern, const SearchOptions& options);

// `text` with each match of `pattern` replaced by `replacement`, the matches taken as
// FindInText finds them from the start, each after the end of the one before, so that they
// never overlap and a replacement is never searched again; `count` says how many there were.
// Word boundaries are those of `text`, before any replacement.
std::string ReplaceInText(Encoding encoding, std::string_view text, std::string_view pattern,
                          std::string_view replacement, const SearchOptions& options,
                          int& count);

// Where a search of the document found its text.
struct SearchHit {
    LinePos pos;                              // the line; the null pair when nothing matched
    std::size_t at = std::string_view::npos;  // 0-based byte of the match in the line
    std::size_t length = 0;                   // the match's bytes
    bool wrapped = false;  // found only after going round the document's end

    bool Found() const { return !pos.IsNull(); }
};

// Searches the document under `root` line by line in the order the source is written,
// collapsed blocks included, for the next match after the byte `at` of the line at `from`
// (`forward`: the first one that starts at `at` or later; else the last one that starts
// before `at`). Past the document's end (or start) the search goes on from the other end
// round to `from`, and the hit says so. Nothing in the tree changes.
SearchHit SearchDocument(Encoding encoding, Node& root, LinePos from, std::size_t at,
                         std::string_view pattern, const SearchOptions& options, bool forward);

}  // namespace quillet
