/*
 * Unsaved text goes to disk as one file per document and process: a short header of tab-separated
 * lines, a blank line, then the raw text. RecoveryWriter queues jobs, and its thread runs them
 * through WriteRecoveryCopy and RemoveRecoveryCopy. Reading goes the other way: ListRecoveryCopies
 * parses headers alone, FindRecoveryCopy picks from that list, and ReadRecoveryCopy loads the
 * chosen text. The queue, its flags and the pending failure are shared between threads and guarded
 * by the writer's mutex; the free functions take no lock.
 */
#include "app/recovery_store.h"

#include "app/private_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

const char* const Header = "quillet-recovery 1";
const char* const Suffix = ".copy";

// A copy larger than this is not one of ours: it is not read.
constexpr long long LargestCopy = 1LL << 31;

std::string Hex(std::uint64_t value)
{
    // Sixteen digits and the closing null. The zero padding keeps names the same length: 255
    // becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a: the copy's name only needs to be stable and spread; the copy names its file itself.
std::uint64_t Hash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    // Unsigned, so that bytes above 127 are not sign-extended into the upper bits of the hash
    // where plain char is signed.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Paths may hold any byte but the null: the two that would end the header line are escaped.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        // The backslash is doubled so that a path holding a real backslash and an "n" is not read
        // back as a line break.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes Escaped in one pass from the left, so a doubled backslash is used up before the character
// after it is looked at. A lone backslash at the very end is kept as it is.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads the header; leaves `in` at the first byte of the text. False for anything else.
bool ReadHeader(std::istream& in, RecoveryCopy& copy, long long& size)
{
    std::string line;
    if (!std::getline(in, line) || line != Header)
        return false;
    bool haveFile = false, haveTime = false, haveOwner = false, haveSize = false;
    // The empty line ends the header, and getline has already consumed it, so the stream then
    // stands at the text. Fields may come in any order and an unknown key is skipped, but a line
    // without a tab rejects the whole file.
    while (std::getline(in, line) && !line.empty()) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        char* end = nullptr;
        if (key == "file") {
            copy.filePath = Unescaped(value);
            haveFile = true;
        } else if (key == "time") {
            copy.savedAt = std::strtoll(value.c_str(), &end, 10);
            // The number must fill the value: both "" and "12x" leave the flag false, which fails
            // the read at the end.
            haveTime = end != value.c_str() && *end == '\0';
        } else if (key == "owner") {
            copy.owner = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            haveOwner = end != value.c_str() && *end == '\0';
        } else if (key == "size") {
            size = std::strtoll(value.c_str(), &end, 10);
            haveSize = end != value.c_str() && *end == '\0' && size >= 0 && size < LargestCopy;
        }
    }
    return haveFile && haveTime && haveOwner && haveSize && in.good();
}

// Assigns `copy` only on success, so a failed read leaves the caller's value alone. Without
// `withText` the length is still checked, but the text stays empty.
bool Read(const std::string& copyPath, RecoveryCopy& copy, bool withText)
{
    std::ifstream in(copyPath, std::ios::binary);
    if (!in)
        return false;
    RecoveryCopy found;
    found.copyPath = copyPath;
    long long size = 0;
    if (!ReadHeader(in, found, size))
        return false;
    const std::streampos start = in.tellg();
    // The length is compared before the text is allocated, so the buffer is never larger than what
    // the file really holds.
    in.seekg(0, std::ios::end);
    // A copy cut short is not offered: its text would lose its end without a word.
    if (!in || in.tellg() - start != size)
        return false;
    if (withText) {
        in.seekg(start);
        found.text.resize(static_cast<std::size_t>(size));
        if (!in.read(found.text.data(), size))
            return false;
    }
    copy = std::move(found);
    return true;
}

}  // namespace

std::string RecoveryFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/quillet/recovery";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/quillet/recovery";
    return {};
}

std::string FullFilePath(const std::string& filePath)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(filePath, error);
    // The weak form accepts a path whose last parts do not exist yet, so a file that was deleted
    // or not yet created still gets a stable name.
    if (!error)
        full = std::filesystem::weakly_canonical(full, error);
    return error ? filePath : full.string();
}

std::string RecoveryCopyForFile(const std::string& folder, const std::string& filePath)
{
    return folder + "/file-" + Hex(Hash(FullFilePath(filePath))) + "-" +
           std::to_string(getpid()) + Suffix;
}

bool FindRecoveryCopy(const std::string& folder, const std::string& filePath,
                      RecoveryCopy& copy)
{
    const std::string full = FullFilePath(filePath);
    // The list is newest first, so the first match is the newest. Comparing the stored path also
    // settles two files with the same hash, but it only matches when the path given to
    // WriteRecoveryCopy was in FullFilePath's form. If the second read fails, the next older copy
    // is tried.
    for (const RecoveryCopy& listed : ListRecoveryCopies(folder)) {
        if (listed.filePath == full && !OwnedByRunningEditor(listed) &&
            ReadRecoveryCopy(listed.copyPath, copy))
            return true;
    }
    return false;
}

std::string RecoveryCopyForNewDocument(const std::string& folder, int serial)
{
    return folder + "/new-" + std::to_string(getpid()) + "-" + std::to_string(serial) + Suffix;
}

bool WriteRecoveryCopy(const std::string& copyPath, const std::string& filePath,
                       long long savedAt, const std::string& text, std::string& error)
{
    const std::size_t slash = copyPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : copyPath.substr(0, slash);
    if (!MakePrivateFolders(folder)) {
        error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream header;
    header << Header << "\nfile\t" << Escaped(filePath) << "\ntime\t" << savedAt << "\nowner\t"
           << getpid() << "\nsize\t" << text.size() << "\n\n";
    // In the same folder, because rename replaces a file in one step only within a file system.
    // The name does not end in the suffix, so a temporary left by a crash is not listed.
    std::string temporary = copyPath + ".XXXXXX";
    const int file = mkstemp(temporary.data());
    if (file < 0) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return false;
    }
    // Synced before the rename; otherwise a power cut could leave the final name on a file whose
    // contents never reached the disk.
    const bool written = WriteAll(file, header.str()) && WriteAll(file, text) && fsync(file) == 0;
    // Kept at once, since close may change errno before the message is built.
    const int writeError = errno;
    if (close(file) != 0 || !written || rename(temporary.c_str(), copyPath.c_str()) != 0) {
        error = "cannot write " + copyPath + ": " + std::strerror(written ? errno : writeError);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadRecoveryCopy(const std::string& copyPath, RecoveryCopy& copy)
{
    return Read(copyPath, copy, true);
}

std::vector<RecoveryCopy> ListRecoveryCopies(const std::string& folder)
{
    std::vector<RecoveryCopy> copies;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return copies;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        // The length test keeps the subtraction from wrapping, and skips a file named just
        // ".copy".
        if (name.size() <= std::strlen(Suffix) ||
            name.compare(name.size() - std::strlen(Suffix), std::string::npos, Suffix) != 0)
            continue;
        RecoveryCopy copy;
        if (Read(folder + "/" + name, copy, false))
            copies.push_back(std::move(copy));
    }
    closedir(directory);
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.copyPath < b.copyPath;
    });
    return copies;
}

void RemoveRecoveryCopy(const std::string& copyPath)
{
    if (!copyPath.empty())
        unlink(copyPath.c_str());
}

bool OwnedByRunningEditor(const RecoveryCopy& copy)
{
    // Zero and negative ids would make kill address process groups instead of one process.
    if (copy.owner <= 0 || copy.owner == getpid())
        return false;
    // Signal 0 sends nothing and only tests for the process. Other errors, such as a lack of
    // permission, mean that it exists.
    if (kill(copy.owner, 0) != 0 && errno == ESRCH)
        return false;
    // A process id is used again after its process ended: it counts only when that process
    // is this program too.
    std::ifstream own("/proc/self/comm"), other("/proc/" + std::to_string(copy.owner) + "/comm");
    std::string ownName, otherName;
    std::getline(own, ownName);
    std::getline(other, otherName);
    return !ownName.empty() && ownName == otherName;
}

// The thread may enter Run at once, so `worker` must stay the last member declared: the mutex,
// conditions and flags are then built before it starts.
RecoveryWriter::RecoveryWriter() : worker([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard lock(mutex);
        // Set under the lock, or the worker could miss the wake-up between testing its condition
        // and going to sleep.
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

void RecoveryWriter::Write(const std::string& copyPath, const std::string& filePath,
                           long long savedAt, std::string text)
{
    {
        std::lock_guard lock(mutex);
        // Only waiting jobs are dropped; one already running finishes first. With A, B queued, a
        // new A leaves B, A.
        std::erase_if(jobs, [&](const Job& job) { return job.copyPath == copyPath; });
        jobs.push_back({false, copyPath, filePath, savedAt, std::move(text)});
    }
    wake.notify_one();
}

void RecoveryWriter::Remove(const std::string& copyPath)
{
    if (copyPath.empty())
        return;
    {
        std::lock_guard lock(mutex);
        std::erase_if(jobs, [&](const Job& job) { return job.copyPath == copyPath; });
        jobs.push_back({true, copyPath, {}, 0, {}});
    }
    wake.notify_one();
}

void RecoveryWriter::Flush()
{
    std::unique_lock lock(mutex);
    // An empty queue is not enough: Run takes a job off before doing it, and `busy` covers that
    // time.
    idle.wait(lock, [this] { return jobs.empty() && !busy; });
}

std::string RecoveryWriter::TakeFailure()
{
    std::lock_guard lock(mutex);
    return std::exchange(failure, {});
}

void RecoveryWriter::Run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Tested instead of `stopping`, so jobs still queued at shutdown are done before the
        // thread ends.
        if (jobs.empty()) {
            // Stopping, with everything done.
            return;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        busy = true;
        // The disk work runs unlocked, so Write and Remove do not wait for a slow disk.
        lock.unlock();
        std::string error;
        bool written = true;
        if (job.remove)
            RemoveRecoveryCopy(job.copyPath);
        else
            written = WriteRecoveryCopy(job.copyPath, job.filePath, job.savedAt, job.text, error);
        lock.lock();
        busy = false;
        // Only the first failure of a row is kept: fail, fail, success, fail reports the first and
        // the last. Removals leave `failing` as it was, so they do not end a row.
        if (!written && !failing)
            failure = error;
        if (!job.remove)
            failing = !written;
        if (jobs.empty())
            idle.notify_all();
    }
}

}  // namespace quillet
