#pragma once

#include "document/file_identity.h"

#include <string>
#include <vector>

namespace quillet {

// What is remembered of a file that was closed unchanged: which of its blocks were expanded
// and where the cursor was. Blocks are named by their place in the order of the source: the
// analysis of the same bytes builds the same tree again.
struct FoldRecord {
    FileIdentity file;           // the file, as it was when the record was made
    int blocks = 0;              // blocks of the tree, the root left out: a check on reading
    int bodies = 0;              // of them, blocks with sub-blocks: a check too
    std::vector<int> expanded;   // 0-based places among the bodies of those expanded, ascending
    int cursorBlock = 0;         // 0-based place of the cursor's block among all blocks
    int cursorLine = 0;          // 0-based line of that block
    int cursorPlace = 0;         // cursor's column from the start of the text (negative: margin)
    int screenRow = 0;           // cursor's row counted from the window's first row, from 0

    bool operator==(const FoldRecord&) const = default;
};

// How many files the store remembers: the most recently closed ones.
constexpr int MaxFoldRecords = 500;

// Where the records live: $XDG_STATE_HOME/quillet/folds, or ~/.local/state/quillet/folds
// when that variable is not set (or not an absolute path); empty when there is no home.
std::string FoldStorePath();

// The record that the store at `storePath` holds for `file` (same path, size and time).
// False when it holds none or cannot be read.
bool LoadFoldRecord(const std::string& storePath, const FileIdentity& file, FoldRecord& record);

// Puts `record` first in the store, in place of any older record for its path, and keeps
// MaxFoldRecords of them. The folders on the way are made private (mode 0700) where they are
// missing; the store is written whole to a temporary file that then replaces it, so that it
// is never left half written. False when it could not be written; nothing is reported, and
// a store that cannot be read is started afresh.
bool StoreFoldRecord(const std::string& storePath, const FoldRecord& record);

}  // namespace quillet
