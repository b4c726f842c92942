#pragma once

#include <string>
#include <vector>

namespace quillet {

// File > Open Recent: the files last opened or saved, the latest first, kept in the settings
// file under "RecentFiles/files".

// How many files the list keeps.
constexpr std::size_t RecentFileLimit = 10;

// `list` with `path` first: an earlier place of it goes, and the list keeps at most
// RecentFileLimit files.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path);

// `list` without `path`.
std::vector<std::string> WithoutRecentFile(std::vector<std::string> list,
                                           const std::string& path);

// The list as the settings file holds it, and writing it there.
std::vector<std::string> ReadRecentFiles();
void WriteRecentFiles(const std::vector<std::string>& list);

// The absolute path that the list keeps for `path`: the same file opened from another folder
// is one entry.
std::string RecentFilePath(const std::string& path);

}  // namespace quillet
