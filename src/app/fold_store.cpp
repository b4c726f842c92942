/*
 * Keeps fold records in a text file: a header line, then one line of tab-separated fields per
 * record, newest first. LoadFoldRecord finds the line that ends in the wanted path, parses it and
 * hands it out only if the file's identity still matches. StoreFoldRecord puts the new record
 * before the lines already there, drops the older one of its path and replaces the whole file
 * through a temporary one. Line and Parse must agree on the order of the fields.
 */
#include "app/fold_store.h"

#include "app/private_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

// A file with another first line counts as no store, and the next StoreFoldRecord replaces it.
const char* const Header = "quillet-folds 1";

// A store larger than this is not one of ours: it is not read.
constexpr long long LargestStore = 64LL << 20;

// Paths may hold any byte but the null: the few that would break a line are escaped.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        switch (c) {
        // The backslash is escaped too, so that Unescaped can tell a backslash of the path,
        // followed by a "t", from a tab.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes Escaped. False for a backslash at the end, an escape that Escaped does not write, or an
// empty path; `path` may then hold part of the result.
bool Unescaped(const std::string& text, std::string& path)
{
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            path += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            path += '\\';
            break;
        case 't':
            path += '\t';
            break;
        case 'n':
            path += '\n';
            break;
        case 'r':
            path += '\r';
            break;
        default:
            return false;
        }
    }
    return !path.empty();
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool Number(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, and it stops quietly at the first
    // character that is no digit: hence the check of `end`.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

// Limits the value to 2^30 either way, so that the cast to int loses nothing; `value` is left
// alone on failure.
bool SmallNumber(const std::string& text, int& value)
{
    long long wide = 0;
    if (!Number(text, wide) || wide < -(1LL << 30) || wide > (1LL << 30))
        return false;
    value = static_cast<int>(wide);
    return true;
}

// "0-5,9,12-40", or "-" for none.
std::string Ranges(const std::vector<int>& places)
{
    if (places.empty())
        return "-";
    std::string out;
    for (std::size_t i = 0; i < places.size();) {
        std::size_t end = i;
        // Extends the run while the next place follows directly: 0, 1, 2, 5 gives "0-2", then "5".
        while (end + 1 < places.size() && places[end + 1] == places[end] + 1)
            ++end;
        if (!out.empty())
            out += ',';
        out += std::to_string(places[i]);
        if (end > i)
            out += '-' + std::to_string(places[end]);
        i = end + 1;
    }
    return out;
}

// Reverse of Ranges: "0-2,5" with 6 bodies gives 0, 1, 2, 5, while "0-2,2" fails because 2 is not
// above the last place taken.
bool ParseRanges(const std::string& text, int bodies, std::vector<int>& places)
{
    places.clear();
    if (text == "-")
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string range = text.substr(start, comma == std::string::npos
                                                         ? comma
                                                         : comma - start);
        const std::size_t dash = range.find('-');
        int first = 0;
        int last = 0;
        // Without a dash both ends are the whole text: "5" runs from 5 to 5. A leading minus
        // leaves the first number empty, which Number refuses.
        if (!SmallNumber(range.substr(0, dash), first) ||
            !SmallNumber(dash == std::string::npos ? range : range.substr(dash + 1), last))
            return false;
        // Ascending, within the bodies: anything else is not a record of ours.
        if (first < 0 || last < first || last >= bodies ||
            (!places.empty() && first <= places.back()))
            return false;
        for (int place = first; place <= last; ++place)
            places.push_back(place);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

std::string Line(const FoldRecord& record)
{
    std::ostringstream out;
    out << record.file.size << '\t' << record.file.modifiedSeconds << '\t'
        << record.file.modifiedNanoseconds << '\t' << record.blocks << '\t' << record.bodies
        << '\t' << record.cursorBlock << '\t' << record.cursorLine << '\t'
        << record.cursorPlace << '\t' << record.screenRow << '\t' << Ranges(record.expanded)
        << '\t' << Escaped(record.file.path);
    return out.str();
}

bool Parse(const std::string& line, FoldRecord& record)
{
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() != 11)
        return false;
    // Filled apart from `record`, which stays as it was when a field is refused.
    FoldRecord parsed;
    if (!Number(fields[0], parsed.file.size) || !Number(fields[1], parsed.file.modifiedSeconds) ||
        !Number(fields[2], parsed.file.modifiedNanoseconds) ||
        !SmallNumber(fields[3], parsed.blocks) || !SmallNumber(fields[4], parsed.bodies) ||
        !SmallNumber(fields[5], parsed.cursorBlock) ||
        !SmallNumber(fields[6], parsed.cursorLine) ||
        !SmallNumber(fields[7], parsed.cursorPlace) || !SmallNumber(fields[8], parsed.screenRow))
        return false;
    // RecallFolds indexes its blocks with cursorBlock once the counts agree, so it must lie below
    // `blocks`. cursorPlace may be negative, and PlaceCursor brings it and screenRow into range.
    if (parsed.blocks < 1 || parsed.bodies < 0 || parsed.bodies > parsed.blocks ||
        parsed.cursorBlock < 0 || parsed.cursorBlock >= parsed.blocks || parsed.cursorLine < 0)
        return false;
    if (!ParseRanges(fields[9], parsed.bodies, parsed.expanded) ||
        !Unescaped(fields[10], parsed.file.path))
        return false;
    record = std::move(parsed);
    return true;
}

// The lines of the records in the store, most recent first; false when there is no store
// to read or it is not one.
bool ReadStore(const std::string& storePath, std::vector<std::string>& lines)
{
    lines.clear();
    struct stat status {};
    // The check for a regular file comes before the open, which would wait for a writer on a named
    // pipe.
    if (storePath.empty() || stat(storePath.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode) || status.st_size > LargestStore)
        return false;
    std::ifstream in(storePath, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != Header)
        return false;
    while (std::getline(in, line)) {
        if (!line.empty())
            lines.push_back(line);
    }
    return !in.bad();
}

// Makes the folder that holds `path` and every missing folder above it, private.
bool MakeFolders(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    return MakePrivateFolders(path.substr(0, slash));
}

}  // namespace

std::string FoldStorePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/quillet/folds";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/quillet/folds";
    return {};
}

bool LoadFoldRecord(const std::string& storePath, const FileIdentity& file, FoldRecord& record)
{
    std::vector<std::string> lines;
    if (!file.Known() || !ReadStore(storePath, lines))
        return false;
    // Escaped leaves no tab in the path, so a line with this ending has exactly this path as its
    // last field: "b.cpp" does not match "/a/b.cpp".
    const std::string path = '\t' + Escaped(file.path);
    for (const std::string& line : lines) {
        // Only the record of the file's path is read in full.
        if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(),
                                                      path) != 0)
            continue;
        FoldRecord found;
        if (Parse(line, found) && found.file == file) {
            record = std::move(found);
            return true;
        }
        // StoreFoldRecord keeps one line per path, so a record with another size or time ends the
        // search.
        return false;
    }
    return false;
}

bool StoreFoldRecord(const std::string& storePath, const FoldRecord& record)
{
    if (storePath.empty() || !record.file.Known())
        return false;
    std::vector<std::string> lines;
    ReadStore(storePath, lines);
    std::string content = std::string(Header) + '\n' + Line(record) + '\n';
    // The new record counts as the first, so at most MaxFoldRecords - 1 older ones follow.
    int kept = 1;
    for (const std::string& line : lines) {
        if (kept >= MaxFoldRecords)
            break;
        FoldRecord other;
        if (!Parse(line, other) || other.file.path == record.file.path)
            continue;
        content += line + '\n';
        ++kept;
    }

    if (!MakeFolders(storePath))
        return false;
    // In the store's own folder, since rename replaces a file in one step only within a file
    // system; mkstemp fills in the X's in place.
    std::string temporary = storePath + ".XXXXXX";
    const int file = mkstemp(temporary.data());
    if (file < 0)
        return false;
    // Synced before the rename, so that the store's name does not come to stand for data not yet
    // on the disk.
    const bool written = WriteAll(file, content) && fsync(file) == 0;
    // close comes first so that the descriptor is released even when the write failed; rename is
    // reached only after both succeeded.
    if (close(file) != 0 || !written || rename(temporary.c_str(), storePath.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace quillet
