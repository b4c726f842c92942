#pragma once

#include <string>

namespace quillet {

// The per-user state files (folds, recovery copies) are private and written whole.

// Makes `folder` and every missing folder above it, each private (mode 0700). True when it
// is a folder afterwards; a file in its place is ENOTDIR.
bool MakePrivateFolders(const std::string& folder);

// Writes all of `bytes` to the open `file`, going on after interruptions.
bool WriteAll(int file, const std::string& bytes);

}  // namespace quillet
