#pragma once

#include <string>

namespace quillet {

// A file as it is on disk now: its full path, with every symbolic link followed, and its size
// and time of last change. Two identities are equal when the file has not changed between
// them (as far as its size and time tell).
struct FileIdentity {
    std::string path;  // empty when the file could not be found
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;

    bool Known() const { return !path.empty(); }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path` (full, or relative to the current directory);
// unknown when there is none.
FileIdentity IdentifyFile(const std::string& path);

}  // namespace quillet
