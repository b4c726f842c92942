// The File menu, the tool buttons, closing the window and the save-changes prompt.

#include "view/form1.h"

#include "document/code_guard.h"
#include "model/scanner.h"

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
    return false;
}

bool TForm1::SaveDocument()
{
    // Only a file really written ends the changes: after a failed save the next New, Open or
    // Exit must still ask.
    const bool failed = document.SaveToFile(fileName);
    if (!failed) {
        modified = 0;
        history.MarkSaved();
        documentFile = IdentifyFile(fileName);
    }
    return failed;
}

bool TForm1::NewDocument()
{
    if (AskSaveChanges())
        return true;
    RememberFolds();
    documentFile = {};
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
    loadingMode = true;
    if (document.LoadFromFile(fileName)) {
        loadingMode = false;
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
    loadingMode = false;
    modified = 0;
    selectionAnchor = nullptr;
    history.Clear();
    documentFile = IdentifyFile(fileName);
    DropFoundMatch();
    ResetView();
    RecallFolds();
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
    if (!SaveDialog.Execute())
        return;
    fileName = SaveDialog.FileName;
    const std::string name = DisplayName(fileName);
    SetCaption(name);
    document.root.strings.first->text = name;
    if (!SaveDocument())
        CodeModelDocumentShown();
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
    if (AskSaveChanges())
        canClose = false;
    else
        RememberFolds();
}

void TForm1::About1Click()
{
    if (Form2 != nullptr)
        Form2->SetVisible(true);
}

}  // namespace quillet
