#include "document/quillet.h"

#include "document/tree_writer.h"
#include "model/analyse.h"
#include "model/conditionals.h"
#include "model/scanner.h"
#include "model/text_arena.h"
#include "model/tree_journal.h"
#include "model/tree_observer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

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
// untouched; `bytes` and `size` say where they lie.
bool ReadWholeFile(const std::string& fileName, TextArena& store, char*& bytes, size_t& size)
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
    char* buffer = store.Allocate(capacity);
    size = 0;
    for (;;) {
        if (size == capacity) {
            char* larger = store.Allocate(2 * capacity);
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
    bytes = buffer;
    return true;
}

// Fills `lines`, which holds one empty line, with the lines of `bytes`, which the document
// keeps: the lines show them where they lie. A line ends at LF, at CR LF, and at a CR alone,
// as it does for the compilers; the text after the last line end is one more line, even when
// it is empty. A last line without its line end is read as if it had one, because saving
// writes one: the analysis of what was read and of what was saved must agree. Returns whether
// the first line end was CR LF.
bool SplitLines(std::string_view bytes, StringsOfNode& lines)
{
    constexpr size_t none = std::string_view::npos;
    bool crLf = false;
    bool firstLine = true;
    size_t start = 0;
    // Most files hold no CR at all: one search says so.
    size_t nextCr = bytes.find('\r');
    for (;;) {
        size_t end = bytes.find('\n', start);
        size_t textEnd = end == none ? bytes.size() : end;
        if (nextCr != none && nextCr < start)
            nextCr = bytes.find('\r', start);
        if (nextCr < textEnd) {
            if (end != none && nextCr + 1 == textEnd) {
                if (firstLine)
                    crLf = true;
            } else {
                end = nextCr;
            }
            textEnd = nextCr;
        }
        if (!firstLine)
            lines.AddAfterString();
        lines.current->text.Share(bytes.substr(start, textEnd - start));
        if (end == none) {
            if (start < bytes.size())
                lines.AddAfterString();
            return crLf;
        }
        firstLine = false;
        start = end + 1;
    }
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

// Characters that the analysis makes anew come from the document's storage, in large blocks.
class ArenaScope {
public:
    explicit ArenaScope(TextArena* arena) : saved(SetLoadArena(arena)) {}
    ~ArenaScope() { SetLoadArena(saved); }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    TextArena* saved;
};

// Replaces the sub-nodes of `top` with the analysed lines of `bytes`, in which the bytes
// `openMark` and `closeMark` (-1: none) stand for braces that stay text. Returns whether the
// first line end was CR LF; `blankedCloseBraces` counts the closing braces that closed nothing.
bool AnalyseLines(Node& top, std::string_view bytes, int openMark, int closeMark,
                  long& blankedCloseBraces)
{
    top.ClearSubNodes();
    top.AddAfterSubNode();
    top.SetState(StateExpanded);
    const bool crLf = SplitLines(bytes, top.firstSub->strings);
    AnalysisContext loading;
    loading.loadingMode = true;
    loading.inertOpenBrace = openMark;
    loading.inertCloseBrace = closeMark;
    loading.levelFloor = 1;
    blankedCloseBraces = Analyse(*top.firstSub, loading);
    return crLf;
}

// AnalyseLines for the whole text of a file, which lies in the document's storage, the lines
// showing it where it lies. Where its braces do not pair up by themselves, conditional
// compilation may be why: then the braces it leaves without a partner stay text, and the text
// is analysed again with them.
bool AnalyseFile(Node& top, char* bytes, size_t size)
{
    const std::string_view text(bytes, size);
    long blankedCloseBraces = 0;
    const bool crLf = AnalyseLines(top, text, -1, -1, blankedCloseBraces);
    // Saving writes a closing brace for a body still open at the end.
    const bool repaired = blankedCloseBraces > 0 || top.lastSub->count > 0;
    if (!repaired)
        return crLf;
    const std::vector<size_t> inert = InertBraces(text);
    int openMark = -1;
    int closeMark = -1;
    if (inert.empty() || !FindInertBraceMarks(text, openMark, closeMark))
        return crLf;
    for (size_t offset : inert)
        bytes[offset] = static_cast<char>(bytes[offset] == '{' ? openMark : closeMark);
    AnalyseLines(top, text, openMark, closeMark, blankedCloseBraces);
    // The lines with such braces take characters of their own; the text is as read again.
    RestoreInertBraces(top, openMark, closeMark);
    for (size_t offset : inert)
        bytes[offset] = static_cast<unsigned char>(bytes[offset]) == openMark ? '{' : '}';
    return crLf;
}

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
    char* bytes = nullptr;
    size_t size = 0;
    if (!ReadWholeFile(fileName, *incoming, bytes, size)) {
        showMessage("Can't open file: " + fileName);
        return true;
    }
    Load(std::move(incoming), bytes, size);
    return false;
}

void Quillet::LoadFromBytes(std::string_view bytes)
{
    auto incoming = std::make_unique<TextArena>();
    char* kept = incoming->Allocate(std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty())
        std::memcpy(kept, bytes.data(), bytes.size());
    Load(std::move(incoming), kept, bytes.size());
}

void Quillet::Load(std::unique_ptr<TextArena> incoming, char* bytes, size_t size)
{
    // Every block and line of the old tree goes: the caller puts the view's stored
    // positions on the new tree afterwards, so nobody needs to hear of each step.
    ObserverPause pause;
    root.ClearSubNodes();
    tree_memory::StartAfreshKeeping(
        {{&root, sizeof(Node)}, {root.strings.first.get(), sizeof(StringOfNode)}});
    // Nothing shows the old storage any more.
    store = std::move(incoming);
    // A file that is valid UTF-8 is read as UTF-8; its byte-order mark is no character of
    // its first line (it would hide a directive there from the analysis) and is written back
    // as it was read. Any other file is Windows-1251, byte for byte as read.
    const std::string_view read(bytes, size);
    byteOrderMark = read.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark &&
                    IsValidUtf8(read.substr(Utf8ByteOrderMark.size()));
    if (byteOrderMark) {
        bytes += Utf8ByteOrderMark.size();
        size -= Utf8ByteOrderMark.size();
        encoding = Encoding::Utf8;
    } else {
        encoding = EncodingOfBytes(read);
    }
    textEncoding = encoding;
    // All that was read, the mark included: saving writes it again.
    loadedText = read;
    ArenaScope arena(store.get());
    crLfLineEnds = AnalyseFile(root, bytes, size);
    workNode = root.firstSub;
    if (remembersLayout)
        kept.Build(root, read, byteOrderMark ? Utf8ByteOrderMark.size() : 0);
    else
        kept.Clear();
    styleDetected = false;
}

void Quillet::DetectStyle(const std::string& path)
{
    keptStyle = DetectLayout(loadedText);
    ApplyEditorConfig(path, keptStyle);
    styleDetected = true;
}

size_t Quillet::StorageBytes() const
{
    return store ? store->Bytes() : 0;
}

void Quillet::ReleaseStorage()
{
    kept.Clear();
    loadedText = {};
    store.reset();
}

bool Quillet::WriteSource(const SourceSink& sink)
{
    if (root.count == 0)
        return true;
    // The byte-order mark that the file began with begins it again.
    if (byteOrderMark && !sink(Utf8ByteOrderMark))
        return false;
    if (KeepsLayout()) {
        TreeWriter writer = KeptWriter();
        return kept.Write(root, writer, sink);
    }
    return WriteBlocks(*root.firstSub, *root.lastSub, crLfLineEnds ? "\r\n" : "\n", sink);
}

TreeWriter Quillet::KeptWriter()
{
    if (!styleDetected) {
        keptStyle = DetectLayout(loadedText);
        styleDetected = true;
    }
    return TreeWriter(keptStyle, crLfLineEnds ? "\r\n" : "\n", 1, root.lastSub);
}

int Quillet::KeptLineNumber(const StringOfNode& line)
{
    TreeWriter writer = KeptWriter();
    int found = 1;
    kept.Measure(root, writer, [&](const Node&, const StringOfNode& visited, int number) {
        found = number;
        return &visited != &line;
    });
    return found;
}

std::pair<Node*, StringOfNode*> Quillet::KeptLineAt(int number)
{
    TreeWriter writer = KeptWriter();
    std::pair<Node*, StringOfNode*> found{root.firstSub, root.firstSub->strings.first};
    kept.Measure(root, writer, [&](const Node& node, const StringOfNode& line, int at) {
        if (at > number)
            return false;
        found = {const_cast<Node*>(&node), const_cast<StringOfNode*>(&line)};
        return at < number;
    });
    return found;
}

int Quillet::KeptLineCount()
{
    TreeWriter writer = KeptWriter();
    return kept.Measure(root, writer, [](const Node&, const StringOfNode&, int) {
        return true;
    });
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

bool Quillet::WriteBlocks(Node& first, Node& last, const char* lineEndText,
                          const SourceSink& sink)
{
    // The text goes out in pieces: a whole copy of a large file's text would double what
    // saving it takes.
    constexpr size_t PieceSize = TreeWriter::PieceSize;
    std::string out;
    // Hands out a full piece; false when the sink stopped the writing.
    const std::function<bool()> handOut = [&] {
        if (out.size() < PieceSize)
            return true;
        if (!sink(out))
            return false;
        out.clear();
        return true;
    };
    // The blocks are written as if the first were at the top level.
    const int base = first.level;
    TreeWriter writer(layout, lineEndText, base, root.count > 0 ? root.lastSub.get() : nullptr);
    workNode = &first;
    for (;;) {
        if (!handOut())
            return false;
        Node& node = *workNode;
        if (!writer.Head(node, out, handOut))
            return false;
        if (node.state != StateLeaf) {
            workNode = node.firstSub;
            continue;
        }
        for (;;) {
            if (workNode->level <= base) {
                if (workNode == &last || workNode->next == workNode) {
                    writer.Settle(out);
                    return out.empty() || sink(out);
                }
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
            const bool followed =
                workNode->next != workNode && (workNode->level > base || workNode != &last);
            writer.Close(*workNode, followed ? workNode->next.get() : nullptr, out);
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
    char* kept = store->Allocate(std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty())
        std::memcpy(kept, bytes.data(), bytes.size());
    auto top = std::make_unique<Node>();
    {
        ArenaScope arena(store.get());
        // The text is in the document's encoding, whose cells the tab stops count.
        textEncoding = encoding;
        AnalyseFile(*top, kept, bytes.size());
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
    if (beforeReplace && !beforeReplace()) {
        unlink(temporary.c_str());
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
