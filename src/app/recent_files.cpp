/*
 * Keeps the list of recent files without repeats and moves it to and from the settings. Paths are
 * compared as plain text, so a caller passes a name through RecentFilePath before WithRecentFile.
 */
#include "app/recent_files.h"

#include "platform/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

const char* const RecentFilesKey = "RecentFiles/files";

}  // namespace

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path)
{
    // Removed before it is inserted, so a known path moves to the front: a, b, c with c gives c,
    // a, b.
    list = WithoutRecentFile(std::move(list), path);
    list.insert(list.begin(), path);
    if (list.size() > RecentFileLimit)
        list.resize(RecentFileLimit);
    return list;
}

std::vector<std::string> WithoutRecentFile(std::vector<std::string> list,
                                           const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    return list;
}

std::vector<std::string> ReadRecentFiles()
{
    std::vector<std::string> list;
    // A list written by hand may hold empty names and repeats.
    for (const std::string& path : ReadStringListSetting(RecentFilesKey)) {
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end() &&
            list.size() < RecentFileLimit)
            list.push_back(path);
    }
    return list;
}

void WriteRecentFiles(const std::vector<std::string>& list)
{
    WriteStringListSetting(RecentFilesKey, list);
}

std::string RecentFilePath(const std::string& path)
{
    std::error_code error;
    // Works on the text alone, without following symbolic links: "/a/./b/../c.cpp" becomes
    // "/a/c.cpp". On an error the path is kept as given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace quillet
