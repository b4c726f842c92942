// The File menu, the tool buttons, closing the window and the save-changes prompt.

#include "view/form1.h"

#include "model/scanner.h"
#include "platform/cp1251.h"

namespace quillet {

namespace {

// "Сохранить изменения?": whether to save the changes.
const char* const SaveChangesQuestion =
    "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xE8\xE7\xEC\xE5\xED\xE5\xED\xE8\xFF?";

const char* const NewDocumentName = "Noname.cpp";

// The name a document shows: the file name without its folders. Paths may come from either
// platform's conventions, so both separators count. The file system spells names in UTF-8;
// captions and lines are Windows-1251.
std::string DisplayName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return Cp1251FromUtf8(name);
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
    root.AddAfterSubNode();
    root.SetState(StateExpanded);
    ResetView();
    UpdateEditMenu();
    viewReady = 1;
    DrawView();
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
    SaveDocument();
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
