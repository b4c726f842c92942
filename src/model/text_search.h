#pragma once

#include "model/rows.h"

#include <cstddef>
#include <string_view>

namespace quillet {

// How a searched text has to stand in a line to match.
struct SearchOptions {
    bool matchCase = false;  // off: the letters A to Z and a to z match either case
    bool wholeWord = false;  // the match has no word character right before or after it
};

// Whether `pattern` (not empty) stands in `text` at the 0-based place `at`. The one place
// that decides what matches: the search below asks nothing else.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern,
               const SearchOptions& options);

// The first place at or after `from` where `pattern` matches, or npos.
std::size_t FindInText(std::string_view text, std::size_t from, std::string_view pattern,
                       const SearchOptions& options);

// The last place before `before` where `pattern` matches, or npos.
std::size_t FindLastInText(std::string_view text, std::size_t before, std::string_view pattern,
                           const SearchOptions& options);

// Where a search of the document found its text.
struct SearchHit {
    LinePos pos;                         // the line; the null pair when nothing matched
    std::size_t at = std::string_view::npos;  // 0-based place of the match in the line
    bool wrapped = false;                // found only after going round the document's end

    bool Found() const { return !pos.IsNull(); }
};

// Searches the document under `root` line by line in the order the source is written,
// collapsed blocks included, for the next match after the place `at` of the line at `from`
// (`forward`: the first one that starts at `at` or later; else the last one that starts
// before `at`). Past the document's end (or start) the search goes on from the other end
// round to `from`, and the hit says so. Nothing in the tree changes.
SearchHit SearchDocument(Node& root, LinePos from, std::size_t at, std::string_view pattern,
                         const SearchOptions& options, bool forward);

}  // namespace quillet
