// The File menu, the tool buttons, closing the window and the save-changes prompt.

#include "view/form1.h"

#include "app/recovery.h"
#include "app/recovery_store.h"
#include "document/code_guard.h"
#include "model/scanner.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace quillet {

namespace {

// Whether to save the changes, in Russian.
const char* const SaveChangesQuestion = "Сохранить изменения?";

const char* const NewDocumentName = "Noname.cpp";

// The name a document shows: the file name without its folders. Paths may come from either
// platform's conventions, so both separators count. The name stays as the file system
// spells it, UTF-8, as the program's texts are, whatever the document's encoding.
std::string DisplayName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool TForm1::AskSaveChanges()
{
    if (modified == 0)
        return false;
    const int answer = MessageDlg(SaveChangesQuestion, TMsgDlgType::mtWarning,
                                  mbYes | mbNo | mbCancel, 0);
    if (answer == mrCancel)
        return true;
    if (answer == mrYes)
        return SaveDocument();
    // The changes are discarded, and their copy with them.
    DropRecoveryCopy();
    return false;
}

bool TForm1::SaveDocument()
{
    for (;;) {
        const FileIdentity onDisk = IdentifyFile(fileName);
        unsigned long long device = 0;
        const unsigned long long inode = FileInode(onDisk.path, device);
        const bool ours = onDisk == documentFile && inode == documentInode &&
                          device == documentDevice;
        // A file that is gone is simply written again.
        if (onDisk.Known() && !ours) {
            // Never the file of someone else, as a Noname.cpp that was already there.
            if (!documentFile.Known() || onDisk.path != documentFile.path)
                return SaveDocumentAs();
            const int answer = AskChoice(
                DisplayName(fileName) + " was changed by another program. Overwrite it?",
                TMsgDlgType::mtWarning, {"Keep the File on Disk", "Save As...", "Overwrite"}, 0);
            if (answer == 1)
                return SaveDocumentAs();
            if (answer != 2)
                return true;
        }
        bool changedMeanwhile = false;
        const bool failed = WriteDocument(onDisk, inode, changedMeanwhile);
        // Changed again while it was written: asked anew, with what is there now.
        if (!changedMeanwhile)
            return failed;
        documentFile = {};
        documentFile.path = onDisk.path;
    }
}

bool TForm1::WriteDocument(const FileIdentity& expected, unsigned long long expectedInode,
                           bool& changedMeanwhile)
{
    changedMeanwhile = false;
    // What is written anew takes the layout of the file, or of its .editorconfig.
    if (document.KeepsLayout())
        document.DetectStyle(fileName);
    // The last look, right before the new text takes the file's place.
    document.beforeReplace = [&] {
        unsigned long long device = 0;
        const FileIdentity now = IdentifyFile(fileName);
        changedMeanwhile = now != expected ||
                           (now.Known() && FileInode(now.path, device) != expectedInode);
        return !changedMeanwhile;
    };
    const bool failed = document.SaveToFile(fileName);
    document.beforeReplace = {};
    // Only a file really written ends the changes: after a failed save the next New, Open or
    // Exit must still ask.
    if (!failed) {
        modified = 0;
        history.MarkSaved();
        NoteDocumentFile();
        NoteRecentFile(fileName);
        DropRecoveryCopy();
        copyDue = false;
    }
    return failed;
}

bool TForm1::SaveDocumentAs()
{
    if (!SaveDialog.Execute())
        return true;
    fileName = SaveDialog.FileName;
    const std::string name = DisplayName(fileName);
    SetCaption(name);
    document.root.strings.first->text = name;
    // The user chose the name: what is there is replaced, as the dialog showed it.
    const FileIdentity onDisk = IdentifyFile(fileName);
    unsigned long long device = 0;
    bool changedMeanwhile = false;
    const bool failed = WriteDocument(onDisk, FileInode(onDisk.path, device), changedMeanwhile);
    if (!failed)
        CodeModelDocumentShown();  // the code model sees the file under its new name
    return failed;
}

bool TForm1::NewDocument()
{
    if (AskSaveChanges())
        return true;
    RememberFolds();
    DropRecoveryCopy();
    copyDue = false;
    ++newDocuments;
    documentFile = {};
    documentInode = documentDevice = 0;
    fileNotice.clear();
    FileWatcher1.Watch({});
    DropFoundMatch();
    viewReady = 0;
    SetCaption(NewDocumentName);
    fileName = Caption();
    modified = 0;
    selectionAnchor = nullptr;
    // The new document starts with an empty history; what the old one kept goes with it.
    history.Clear();
    Node& root = document.root;
    root.ClearSubNodes();
    document.ReleaseStorage();
    root.strings.ClearStrings();
    root.strings.first->text = NewDocumentName;
    // What is typed into a new document is written in today's encoding.
    document.encoding = Encoding::Utf8;
    document.byteOrderMark = false;
    textEncoding = document.encoding;
    root.AddAfterSubNode();
    root.SetState(StateExpanded);
    ResetView();
    UpdateEditMenu();
    viewReady = 1;
    DrawView();
    CodeModelDocumentShown();
    return false;
}

bool TForm1::OpenDocument()
{
    if (AskSaveChanges())
        return true;
    if (!OpenDialog.Execute())
        return false;
    return OpenFile(OpenDialog.FileName);
}

bool TForm1::OpenFile(const std::string& path)
{
    const std::string previousName = fileName;
    const std::string previousCaption = Caption();
    RememberFolds();
    viewReady = 0;
    fileName = path;
    const std::string name = DisplayName(fileName);
    SetCaption(name);

    // Changes that an editor ended without saving are offered before the window takes keys.
    RecoveryCopy copy;
    bool recovering = false;
    if (FindRecoveryCopy(RecoveryFolder(), fileName, copy) && copy.copyPath != recoveryCopy) {
        const std::string& copyPath = copy.copyPath;
        const FileIdentity onDisk = IdentifyFile(fileName);
        std::string diskText;
        if (onDisk.Known()) {
            std::ifstream in(onDisk.path, std::ios::binary);
            std::ostringstream read;
            read << in.rdbuf();
            diskText = read.str();
        }
        // A copy that holds what the file holds was left by a save that ended the editor.
        if (onDisk.Known() && diskText == copy.text)
            RemoveRecoveryCopy(copyPath);
        else if (AskRecoverChanges(name, copy.savedAt))
            recovering = true;
        else
            RemoveRecoveryCopy(copyPath);
    }
    // The copy holds the file's text with the changes, or all that is left of a file gone.
    if (recovering)
        document.LoadFromBytes(copy.text);
    if (!recovering && document.LoadFromFile(fileName)) {
        if (NewDocument()) {
            // The prompt of that New was cancelled: the old document stays, so it keeps its
            // name (a later Save must not write it over the file that could not be read),
            // and the window draws it again.
            fileName = previousName;
            SetCaption(previousCaption);
            viewReady = 1;
            DrawView();
        }
        return true;
    }
    document.root.strings.first->text = name;
    modified = 0;
    selectionAnchor = nullptr;
    history.Clear();
    NoteDocumentFile();
    NoteRecentFile(fileName);
    DropRecoveryCopy();
    copyDue = false;
    DropFoundMatch();
    ResetView();
    if (recovering) {
        // A changed document, saved only when the user saves it; its copy stays until then.
        modified = 1;
        recoveryCopy = copy.copyPath;
    } else {
        RecallFolds();
    }
    UpdateEditMenu();
    viewReady = 1;
    DrawView();
    CodeModelDocumentShown();
    // The file is open either way; the user learns before editing what a save would do.
    if (const std::optional<CodeChange> change = FindCodeChange(document))
        ShowMessage(CodeChangeMessage(*change));
    return false;
}

void TForm1::SaveAs2Click()
{
    SaveDocumentAs();
}

void TForm1::New2Click()
{
    NewDocument();
}

void TForm1::Close2Click()
{
    NewDocument();
}

void TForm1::ToolButton9Click()
{
    NewDocument();
}

void TForm1::Open3Click()
{
    OpenDocument();
}

void TForm1::ToolButton1Click()
{
    OpenDocument();
}

void TForm1::Save2Click()
{
    SaveDocument();
}

void TForm1::ToolButton2Click()
{
    SaveDocument();
}

void TForm1::Exit3Click()
{
    Close();
}

void TForm1::FormCloseQuery(bool& canClose)
{
    if (AskSaveChanges()) {
        canClose = false;
    } else {
        RememberFolds();
        // A clean exit leaves no copy behind.
        DropRecoveryCopy();
        if (recoveryWriter)
            recoveryWriter->Flush();
    }
}

void TForm1::About1Click()
{
    if (Form2 != nullptr)
        Form2->SetVisible(true);
}

}  // namespace quillet
