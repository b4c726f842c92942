/*
 * Creates private folders from the top down by recursion, and writes a whole string to a
 * descriptor however many calls that takes.
 */
#include "app/private_files.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

bool MakePrivateFolders(const std::string& folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode))
            errno = ENOTDIR;
        return S_ISDIR(status.st_mode);
    }
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !MakePrivateFolders(folder.substr(0, slash)))
        return false;
    // Another process may have made the folder since the stat above, so EEXIST counts as success.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int file, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(file, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // write may take fewer bytes than asked; the next turn goes on from here.
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace quillet
