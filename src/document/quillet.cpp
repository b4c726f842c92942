#include "document/quillet.h"

#include "model/analyse.h"
#include "model/scanner.h"
#include "model/tree_journal.h"
#include "model/tree_observer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

void PrintMessage(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Reads the whole file into `store`, so that a file that fails half way leaves the document
// untouched; `bytes` is where they lie.
bool ReadWholeFile(const std::string& fileName, TextArena& store, std::string_view& bytes)
{
    int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status {};
    if (fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(file);
        return false;
    }
    // One more byte than the file has tells whether it grew meanwhile.
    size_t capacity = static_cast<size_t>(std::max<off_t>(status.st_size, 0)) + 1;
    char* buffer = store.AllocateBlock(capacity);
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            char* larger = store.AllocateBlock(2 * capacity);
            std::memcpy(larger, buffer, size);
            buffer = larger;
            capacity *= 2;
        }
        ssize_t got = read(file, buffer + size, capacity - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(file);
            return false;
        }
        if (got == 0)
            break;
        size += static_cast<size_t>(got);
    }
    close(file);
    bytes = std::string_view(buffer, size);
    return true;
}

// Fills `lines`, which holds one empty line, with the lines of `bytes`, which the document
// keeps: the lines show them where they lie. A line ends at LF, and a CR right before the LF
// goes with it; the text after the last LF is one more line, even when it is empty. A last
// line without its line end is read as if it had one, because saving writes one: the
// analysis of what was read and of what was saved must agree. Returns whether the first line
// end was CR LF.
bool SplitLines(std::string_view bytes, StringsOfNode& lines)
{
    bool crLf = false;
    bool firstLine = true;
    size_t start = 0;
    for (;;) {
        size_t end = bytes.find('\n', start);
        size_t textEnd = end == std::string_view::npos ? bytes.size() : end;
        if (end != std::string_view::npos && textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
            if (firstLine)
                crLf = true;
        }
        if (!firstLine)
            lines.AddAfterString();
        lines.current->text.Share(bytes.substr(start, textEnd - start));
        if (end == std::string_view::npos) {
            if (start < bytes.size())
                lines.AddAfterString();
            return crLf;
        }
        firstLine = false;
        start = end + 1;
    }
}

// Whether the next line of a block still lies inside a string or character literal that a
// final backslash continues, inside a block comment, or inside a directive that a final
// backslash continues. Read as the scanner reads: literals in directives are not looked for.
enum class Carry { Code, Comment, Literal, Directive };

bool EndsWithOddBackslashes(std::string_view text)
{
    size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == '\\')
        ++count;
    return count % 2 == 1;
}

bool IsDirective(std::string_view text)
{
    for (char c : text) {
        if (!IsBlank(c))
            return c == '#';
    }
    return false;
}

Carry CarryAfter(std::string_view text, Carry carry, char& quote)
{
    if (carry == Carry::Directive || (carry == Carry::Code && IsDirective(text)))
        return !text.empty() && text.back() == '\\' ? Carry::Directive : Carry::Code;
    const size_t length = text.size();
    size_t i = 0;
    while (i < length) {
        if (carry == Carry::Comment) {
            size_t end = text.find("*/", i);
            if (end == Text::npos)
                return Carry::Comment;
            i = end + 2;
            carry = Carry::Code;
        } else if (carry == Carry::Literal) {
            while (i < length && text[i] != quote)
                i += text[i] == '\\' ? 2 : 1;
            if (i >= length)
                break;
            ++i;
            carry = Carry::Code;
        } else {
            char c = text[i];
            if (c == '/' && i + 1 < length && text[i + 1] == '/')
                return Carry::Code;
            if (c == '/' && i + 1 < length && text[i + 1] == '*') {
                carry = Carry::Comment;
                i += 2;
            } else if (c == '"' || c == '\'') {
                quote = c;
                carry = Carry::Literal;
                ++i;
            } else {
                ++i;
            }
        }
    }
    if (carry == Carry::Literal)
        return EndsWithOddBackslashes(text) ? Carry::Literal : Carry::Code;
    return carry;
}

// Indentation stops growing at this depth. Four blanks for every level of a file nested
// 50,000 deep would make the saved file grow with the square of its depth (gigabytes from a
// few hundred kilobytes); code is not nested this deep by hand.
constexpr int DeepestIndentedLevel = 32;

// Four blanks for each level below the top.
size_t IndentWidth(int depth)
{
    depth = std::min(depth, DeepestIndentedLevel);
    return static_cast<size_t>(4 * std::max(depth, 0));
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Follows symbolic links to the file they lead to, which may not exist yet. Returns false
// for a chain that does not end.
bool FollowLinks(std::string& path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096), '\0');
        for (;;) {
            ssize_t got = readlink(path.c_str(), target.data(), target.size());
            if (got < 0)
                return false;
            if (static_cast<size_t>(got) < target.size()) {
                target.resize(static_cast<size_t>(got));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (!target.empty() && target[0] == '/') {
            path = target;
        } else {
            size_t slash = path.rfind('/');
            path = slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
        }
    }
    return false;
}

bool WriteAll(int file, std::string_view bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t put = write(file, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        if (put == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

// Silences the tree observer for its lifetime.
class ObserverPause {
public:
    ObserverPause() : paused(SetTreeObserver(nullptr)) {}
    ~ObserverPause() { SetTreeObserver(paused); }
    ObserverPause(const ObserverPause&) = delete;
    ObserverPause& operator=(const ObserverPause&) = delete;

private:
    TreeObserver* paused;
};

mode_t CurrentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

size_t Quillet::TextBytes() const
{
    return store != nullptr ? store->Bytes() : 0;
}

Quillet::~Quillet()
{
    delete &root;
}

Quillet::Quillet() : root(*new Node), showMessage(PrintMessage)
{
    root.level = 0;
    root.colorIndex = 0;
    root.AddAfterSubNode();
    workNode = root.curSub;
    root.SetState(StateExpanded);
}

bool Quillet::LoadFromFile(const std::string& fileName)
{
    auto incoming = std::make_unique<TextArena>();
    std::string_view bytes;
    if (!ReadWholeFile(fileName, *incoming, bytes)) {
        showMessage("Can't open file: " + fileName);
        return true;
    }
    Load(std::move(incoming), bytes);
    return false;
}

void Quillet::LoadFromBytes(std::string_view bytes)
{
    auto incoming = std::make_unique<TextArena>();
    const std::string_view kept = incoming->Keep(bytes);
    Load(std::move(incoming), kept);
}

void Quillet::Load(std::unique_ptr<TextArena> incoming, std::string_view bytes)
{
    // Every block and line of the old tree goes: the caller puts the view's stored
    // positions on the new tree afterwards, so nobody needs to hear of each step.
    ObserverPause pause;
    root.ClearSubNodes();
    tree_memory::StartAfreshKeeping(
        {{&root, sizeof(Node)}, {root.strings.first.get(), sizeof(StringOfNode)}});
    // Nothing shows the old storage any more.
    store = std::move(incoming);
    root.AddAfterSubNode();
    root.SetState(StateExpanded);
    workNode = root.curSub;
    crLfLineEnds = SplitLines(bytes, workNode->strings);

    // Characters that the analysis makes anew come from the same storage, in large blocks.
    struct ArenaScope {
        TextArena* saved;
        explicit ArenaScope(TextArena* arena) : saved(SetLoadArena(arena)) {}
        ~ArenaScope() { SetLoadArena(saved); }
    } arena(store.get());
    levelFloor = 1;
    Analyse(*root.firstSub);
    workNode = root.firstSub;
}

size_t Quillet::StorageBytes() const
{
    return store ? store->Bytes() : 0;
}

void Quillet::ReleaseStorage()
{
    store.reset();
}

bool Quillet::WriteSource(const SourceSink& sink)
{
    if (root.count == 0)
        return true;
    return WriteBlocks(*root.firstSub, *root.lastSub, crLfLineEnds ? "\r\n" : "\n", sink);
}

std::string Quillet::BlocksText(Node& first, Node& last)
{
    std::string text;
    WriteBlocks(first, last, "\n", [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

bool Quillet::WriteBlocks(Node& first, Node& last, const char* lineEnd, const SourceSink& sink)
{
    // The text goes out in pieces of about this size: a whole copy of a large file's text
    // would double what saving it takes.
    constexpr size_t PieceSize = 1 << 20;
    // The blocks are written as if the first were at the top level.
    const int base = first.level;
    auto indentation = [base](const Node& node) {
        return IndentWidth(node.level - base);
    };
    std::string out;
    // Hands out a full piece; false when the sink stopped the writing.
    auto handOut = [&] {
        if (out.size() < PieceSize)
            return true;
        if (!sink(out))
            return false;
        out.clear();
        return true;
    };
    workNode = &first;
    for (;;) {
        if (!handOut())
            return false;
        Node& node = *workNode;
        const bool hasBody = node.state != StateLeaf;
        // The reader turns the line end that ends a file into one more, empty, line: the last
        // line of the last top-level block. That line stands for the line end and writes
        // nothing, so that saving what was loaded gives the same bytes again; unless a final
        // backslash continues into it, when it is a line of its own.
        const bool endsDocument = &node == root.lastSub && node.level == 1 && !hasBody;
        const size_t indent = indentation(node);
        Carry carry = Carry::Code;
        char quote = '"';
        int number = 1;
        for (const StringOfNode* line = node.strings.first;; line = line->next, ++number) {
            const bool lastLine = line->next == line;
            if (lastLine && endsDocument && line->text.empty() &&
                (line->prev == line || line->prev->text.empty() ||
                 line->prev->text.back() != '\\'))
                break;
            if (!line->text.empty() || number > 1 || !hasBody) {
                // A line that continues a literal is the literal's text: indenting it would
                // change the string.
                if (carry != Carry::Literal)
                    out.append(indent, ' ');
                out += line->text;
                out += lineEnd;
            }
            if (lastLine)
                break;
            // A block of many lines (a long comment) goes out in pieces too.
            if (!handOut())
                return false;
            carry = CarryAfter(line->text, carry, quote);
        }
        if (hasBody) {
            out.append(indent, ' ');
            out += '{';
            out += lineEnd;
            workNode = node.firstSub;
            continue;
        }
        for (;;) {
            if (workNode->level <= base) {
                if (workNode == &last || workNode->next == workNode)
                    return out.empty() || sink(out);
                workNode = workNode->next;
                break;
            }
            if (workNode->next != workNode) {
                workNode = workNode->next;
                break;
            }
            // A deep nest closes many bodies in a row.
            if (!handOut())
                return false;
            workNode = workNode->parent;
            out.append(indentation(*workNode), ' ');
            out += workNode->ClosesBare() ? "}" : "};";
            out += lineEnd;
        }
    }
}

std::unique_ptr<Node> Quillet::AnalyseText(std::string_view bytes)
{
    // Nothing of this is an edit of the document, and nobody keeps positions in it.
    ObserverPause pause;
    TreeJournal* const journal = SetTreeJournal(nullptr);
    TextWatcher* const watcher = SetTextWatcher(nullptr);
    if (!store)
        store = std::make_unique<TextArena>();
    const std::string_view kept = store->Keep(bytes);
    auto top = std::make_unique<Node>();
    top->AddAfterSubNode();
    top->SetState(StateExpanded);
    SplitLines(kept, top->firstSub->strings);
    {
        struct ArenaScope {
            TextArena* saved;
            explicit ArenaScope(TextArena* arena) : saved(SetLoadArena(arena)) {}
            ~ArenaScope() { SetLoadArena(saved); }
        } arena(store.get());
        const bool wasLoading = loadingMode;
        loadingMode = true;
        levelFloor = 1;
        Analyse(*top->firstSub);
        loadingMode = wasLoading;
    }
    SetTextWatcher(watcher);
    SetTreeJournal(journal);
    return top;
}

std::string Quillet::SourceText()
{
    std::string text;
    WriteSource([&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

bool Quillet::SaveToFile(const std::string& fileName)
{
    auto cannotOpen = [&] {
        showMessage("Can't open file: " + fileName);
        return true;
    };

    // A link stays a link: the file that it leads to is the one replaced.
    std::string target = fileName;
    if (!FollowLinks(target))
        return cannotOpen();
    struct stat status {};
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && (!S_ISREG(status.st_mode) || access(target.c_str(), W_OK) != 0))
        return cannotOpen();

    size_t slash = target.rfind('/');
    std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = (slash == std::string::npos ? std::string() : directory) + "." +
                            base.substr(0, 200) + ".XXXXXX";
    int file = mkstemp(temporary.data());
    if (file < 0)
        return cannotOpen();

    auto failed = [&](int error) {
        close(file);
        unlink(temporary.c_str());
        showMessage("Can't write file: " + fileName + ": " + ErrorText(error));
        return true;
    };
    const mode_t mode = exists ? status.st_mode & 07777 : 0666 & ~CurrentUmask();
    if (fchmod(file, mode) != 0)
        return failed(errno);
    if (exists && (status.st_uid != geteuid() || status.st_gid != getegid())) {
        // Best effort: only a privileged user can give the file back to its owner.
        if (fchown(file, status.st_uid, status.st_gid) != 0) {
        }
    }
    int writeError = 0;
    const bool written = WriteSource([&](std::string_view piece) {
        if (WriteAll(file, piece))
            return true;
        writeError = errno;
        return false;
    });
    if (!written)
        return failed(writeError);
    if (fsync(file) != 0)
        return failed(errno);
    if (close(file) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        showMessage("Can't write file: " + fileName + ": " + ErrorText(error));
        return true;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        showMessage("Can't write file: " + fileName + ": " + ErrorText(error));
        return true;
    }
    // Makes the rename itself survive a crash; the new text is complete either way.
    int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return false;
}

}  // namespace quillet
