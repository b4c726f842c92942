/*
 * Turns a path into a snapshot of the regular file behind it; the result stays unknown unless both
 * resolving the path and reading its status succeed.
 */
#include "document/file_identity.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace quillet {

FileIdentity IdentifyFile(const std::string& path)
{
    FileIdentity identity;
    char* full = realpath(path.c_str(), nullptr);
    if (full == nullptr)
        return identity;
    std::string resolved = full;
    std::free(full);
    struct stat status {};
    if (stat(resolved.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return identity;
    // Filled only after both checks, since a non-empty path is what makes Known() true.
    identity.path = std::move(resolved);
    identity.size = static_cast<long long>(status.st_size);
    identity.modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
    return identity;
}

}  // namespace quillet
