// Recovery copies of unsaved changes, and the document's file changed by other programs.

#include "app/recovery.h"

#include "app/recovery_store.h"
#include "model/scanner.h"
#include "view/form1.h"
#include "view/row_lookup.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace quillet {

namespace {

// The copy is written this long after the last edit: a pause in typing, not every key.
constexpr long long CopyDelay = 2000;

long long SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string DisplayName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LocalTime(long long seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local {};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Every block under `root` in the order of the source, each with its depth.
void Walk(Node& parent, int depth, std::vector<std::pair<Node*, int>>& blocks)
{
    if (parent.count == 0)
        return;
    Node* node = parent.firstSub;
    for (;;) {
        blocks.emplace_back(node, depth);
        Walk(*node, depth + 1, blocks);
        if (node->next == node)
            return;
        node = node->next;
    }
}

// What names a block across a reload: its first line and its depth.
std::string BlockKey(const Node& node, int depth)
{
    return std::to_string(depth) + '\t' + std::string(node.strings.first->text.view());
}

}  // namespace

bool AskRecoverChanges(const std::string& name, long long savedAt)
{
    const int answer =
        AskChoice(name + " has changes that were not saved (" + LocalTime(savedAt) +
                      "). Recover them?",
                  TMsgDlgType::mtConfirmation, {"Recover", "Discard"}, 0);
    return answer != 1;
}

unsigned long long FileInode(const std::string& path, unsigned long long& device)
{
    struct stat status {};
    device = 0;
    if (path.empty() || stat(path.c_str(), &status) != 0)
        return 0;
    device = static_cast<unsigned long long>(status.st_dev);
    return static_cast<unsigned long long>(status.st_ino);
}

void TForm1::NoteEdit()
{
    if (modified == 0) {
        // Undone back to what the file holds: nothing to recover.
        copyDue = false;
        DropRecoveryCopy();
        return;
    }
    copyDue = true;
    lastEditTime = SteadyNow();
}

void TForm1::RecoveryTick(long long now)
{
    if (recoveryWriter) {
        const std::string failure = recoveryWriter->TakeFailure();
        if (!failure.empty())
            ShowStatusMessage("No recovery copy: " + failure);
    }
    if (copyDue && modified != 0 && now - lastEditTime >= CopyDelay)
        WriteRecoveryCopyNow();
    CheckDocumentFile();
}

void TForm1::WriteRecoveryCopyNow()
{
    copyDue = false;
    if (modified == 0 || !viewReady)
        return;
    const std::string folder = RecoveryFolder();
    if (folder.empty())
        return;
    const bool newDocument = !documentFile.Known() && fileName == "Noname.cpp";
    const std::string filePath = newDocument ? std::string() : FullFilePath(fileName);
    const std::string copyPath = newDocument ? RecoveryCopyForNewDocument(folder, newDocuments)
                                             : RecoveryCopyForFile(folder, filePath);
    if (!recoveryWriter)
        recoveryWriter = std::make_unique<RecoveryWriter>();
    // The text is taken here, where the tree is: the writing and syncing go to the writer.
    recoveryWriter->Write(copyPath, filePath, static_cast<long long>(std::time(nullptr)),
                          document.SourceText());
    // A copy recovered from another editor, or of the name before Save As, goes only once the
    // new one is there.
    if (!recoveryCopy.empty() && recoveryCopy != copyPath)
        recoveryWriter->Remove(recoveryCopy);
    recoveryCopy = copyPath;
}

void TForm1::DropRecoveryCopy()
{
    if (recoveryCopy.empty())
        return;
    if (recoveryWriter)
        recoveryWriter->Remove(recoveryCopy);
    else
        RemoveRecoveryCopy(recoveryCopy);
    recoveryCopy.clear();
}

bool TForm1::OfferLeftCopies()
{
    for (const RecoveryCopy& listed : ListRecoveryCopies(RecoveryFolder())) {
        if (OwnedByRunningEditor(listed))
            continue;
        // A file that is still there offers its copy when it is opened.
        if (!listed.filePath.empty() && IdentifyFile(listed.filePath).Known())
            continue;
        RecoveryCopy copy;
        if (!ReadRecoveryCopy(listed.copyPath, copy))
            continue;
        const std::string name =
            copy.filePath.empty() ? std::string("A new document") : copy.filePath;
        if (!AskRecoverChanges(name, copy.savedAt)) {
            RemoveRecoveryCopy(copy.copyPath);
            continue;
        }
        if (NewDocument())
            return false;
        viewReady = 0;
        if (!copy.filePath.empty()) {
            fileName = copy.filePath;
            SetCaption(DisplayName(fileName));
        }
        document.LoadFromBytes(copy.text);
        document.root.strings.first->text = Caption();
        history.Clear();
        modified = 1;
        // The copy stays until the changes are saved or discarded; it is ours now.
        recoveryCopy = copy.copyPath;
        copyDue = true;
        lastEditTime = SteadyNow() - CopyDelay;
        ResetView();
        UpdateEditMenu();
        viewReady = 1;
        DrawView();
        return true;
    }
    return false;
}

void TForm1::NoteDocumentFile()
{
    documentFile = IdentifyFile(fileName);
    documentInode = FileInode(documentFile.path, documentDevice);
    fileNotice.clear();
    FileWatcher1.Watch(documentFile.path);
}

void TForm1::CheckDocumentFile()
{
    if (!documentFile.Known() || !viewReady || ModalDialogOpen())
        return;
    unsigned long long device = 0;
    const FileIdentity now = IdentifyFile(documentFile.path);
    const unsigned long long inode = FileInode(documentFile.path, device);
    if (now == documentFile && inode == documentInode && device == documentDevice)
        return;
    const std::string name = DisplayName(fileName);
    std::string notice;
    if (!now.Known()) {
        notice = name + " was deleted on disk; Save writes it again";
    } else if (modified != 0) {
        notice = name + " changed on disk; Save will ask";
    } else {
        ReloadDocument();
        return;
    }
    // Said once, not at every look.
    if (notice != fileNotice) {
        fileNotice = notice;
        ShowStatusMessage(notice);
    }
}

void TForm1::ReloadDocument()
{
    std::vector<std::pair<Node*, int>> blocks;
    Walk(document.root, 0, blocks);
    // What to keep, by block key: the states of the bodies and the cursor's place.
    std::map<std::string, std::deque<std::optional<NodeState>>> states;
    std::string cursorKey;
    int cursorOccurrence = 0;
    std::map<std::string, int> seen;
    for (const auto& [node, depth] : blocks) {
        const std::string key = BlockKey(*node, depth);
        states[key].push_back(node->count > 0 ? std::optional(node->state) : std::nullopt);
        if (node == curNode) {
            cursorKey = key;
            cursorOccurrence = seen[key];
        }
        ++seen[key];
    }
    int cursorLine = 0;
    for (const StringOfNode* at = curNode->strings.first; at != curLine && at->next != at;
         at = at->next)
        ++cursorLine;
    const int cursorPlace = scrollCol + cursorCol - TextColumn(*curNode);
    const int screenRow = cursorRow - topRow;

    DropFoundMatch();
    viewReady = 0;
    const bool failed = document.LoadFromFile(fileName);
    if (failed) {
        viewReady = 1;
        DrawView();
        return;
    }
    document.root.strings.first->text = DisplayName(fileName);
    modified = 0;
    selectionAnchor = nullptr;
    NoteDocumentFile();
    ResetView();

    blocks.clear();
    Walk(document.root, 0, blocks);
    seen.clear();
    Node* cursorBlock = nullptr;
    for (const auto& [node, depth] : blocks) {
        const std::string key = BlockKey(*node, depth);
        const auto found = states.find(key);
        const int occurrence = seen[key]++;
        if (key == cursorKey && occurrence == cursorOccurrence)
            cursorBlock = node;
        if (found == states.end() || found->second.empty())
            continue;
        const std::optional<NodeState> state = found->second.front();
        found->second.pop_front();
        if (node->count > 0 && state)
            SetFold(node, *state);
    }
    // The folds were put back as they were, not by the user: nothing to undo.
    history.Clear();
    if (cursorBlock != nullptr)
        PlaceCursor(cursorBlock, cursorLine, cursorPlace, screenRow);
    UpdateEditMenu();
    viewReady = 1;
    DrawView();
    // Short enough for the status bar's first panel.
    ShowStatusMessage(DisplayName(fileName) + " changed on disk and was read again");
}

}  // namespace quillet
