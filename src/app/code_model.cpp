// The conversation with clangd, and the commands that use what it knows: the next and
// previous problem, Go to Definition and Back.

#include "app/code_model.h"

#include "codemodel/problem_marks.h"
#include "model/encoding.h"
#include "view/form1.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {

namespace {

// The program to start: QUILLET_CLANGD names another one (a clangd of another version).
std::string ServerProgram()
{
    const char* chosen = std::getenv("QUILLET_CLANGD");
    return FindProgram(chosen != nullptr && *chosen != '\0' ? chosen : "clangd");
}

// A server that ends on its own this often is not started again.
constexpr int MostEndings = 2;

// The byte of `text` (in the document's encoding) at which UTF-8 byte `utf8` of its UTF-8
// form falls.
size_t ByteOfUtf8(Encoding encoding, std::string_view text, size_t utf8)
{
    if (encoding == Encoding::Utf8)
        return std::min(utf8, text.size());
    size_t at = 0;
    size_t counted = 0;
    while (at < text.size()) {
        const size_t bytes = std::max<size_t>(1, CharacterAt(encoding, text, at).bytes);
        counted += Utf8FromText(encoding, text.substr(at, bytes)).size();
        if (counted > utf8)
            break;
        at += bytes;
    }
    return at;
}

}  // namespace

CodeModel::CodeModel(TForm1& form) : form(form)
{
    changeTimer.SetEnabled(false);
    changeTimer.SetInterval(ChangeDelay);
    changeTimer.SetOnTimer([this] {
        changeTimer.SetEnabled(false);
        SendChanges();
    });
    restartTimer.SetEnabled(false);
    restartTimer.SetInterval(200);
    restartTimer.SetOnTimer([this] {
        restartTimer.SetEnabled(false);
        if (!path.empty() && (!process || !process->Running()))
            StartServer();
    });
}

CodeModel::~CodeModel()
{
    stopping = true;
    // Nothing it answers now reaches a window that is going away. The server is asked to
    // end, then ended: one that hangs is never waited for.
    if (client) {
        client->onDiagnostics = nullptr;
        client->onDefinition = nullptr;
        client->Shutdown();
    }
    process.reset();
}

void CodeModel::SayUnavailable(const std::string& why)
{
    unavailable = why;
    form.ShowStatusMessage(why);
}

void CodeModel::DocumentShown(const std::string& shownPath)
{
    changeTimer.SetEnabled(false);
    edited = false;
    definitionRequest = 0;
    if (client)
        client->CloseDocument();
    path.clear();
    language = LanguageOfFile(shownPath);
    if (language.empty() || FileFromUri(UriFromFile(shownPath)).empty()) {
        unavailable = "No problems or definitions: this is not a C or C++ file";
        return;
    }
    path = shownPath;
    if (endings >= MostEndings) {
        SayUnavailable("clangd stopped working: no problems or definitions are shown");
        return;
    }
    if (!process || !process->Running()) {
        StartServer();
        return;
    }
    unavailable.clear();
    client->OpenDocument(UriFromFile(path), language, TextToSend());
}

void CodeModel::StartServer()
{
    const std::string program = ServerProgram();
    if (program.empty()) {
        SayUnavailable("clangd is not installed: no problems or definitions are shown");
        return;
    }
    client.reset();
    process = std::make_unique<ServerProcess>();
    client = std::make_unique<LanguageClient>(
        [this](const std::string& bytes) { process->Write(bytes); });
    client->onDiagnostics = [this](const std::string& uri, int version,
                                   std::vector<Diagnostic> list) {
        Diagnostics(uri, version, std::move(list));
    };
    client->onDefinition = [this](int id, std::vector<Location> places) {
        Definition(id, std::move(places));
    };
    // A server that breaks the protocol is ended, and counts as one that ended on its own.
    client->onStopped = [this] {
        if (!stopping && process && process->Running())
            process->Kill();
    };
    process->onOutput = [this](std::string_view bytes) { client->Receive(bytes); };
    process->onFinished = [this] { ServerFinished(); };
    unavailable.clear();
    // Its log would only fill a pipe that nobody reads. A program that cannot be started has
    // already said so through onFinished.
    if (!process->Start(program, {"--log=error"}))
        return;
    client->Initialize(CurrentProcessId());
    if (!path.empty())
        client->OpenDocument(UriFromFile(path), language, TextToSend());
}

void CodeModel::ServerFinished()
{
    if (stopping)
        return;
    if (client)
        client->ServerEnded();
    ++endings;
    // What it said is of a server that is gone.
    form.SetProblemMarks({});
    if (endings >= MostEndings) {
        SayUnavailable("clangd stopped working: no problems or definitions are shown");
        return;
    }
    restartTimer.SetEnabled(true);
}

void CodeModel::DocumentEdited()
{
    if (path.empty() || !client)
        return;
    edited = true;
    // Each edit puts the sending off again, so that typing never floods the server.
    changeTimer.SetEnabled(true);
}

void CodeModel::SendChanges()
{
    if (!edited || !client || !client->DocumentOpen())
        return;
    edited = false;
    // Typing changes a line or two of a long file: only those go when the server takes it.
    const std::string before = std::move(sentText);
    TextToSend();
    if (client->TakesRanges())
        client->ChangeDocument(ChangeBetween(before, sentText));
    else
        client->ChangeDocument(sentText);
}

std::string CodeModel::TextToSend()
{
    sentText = form.document.SourceText();
    if (form.document.encoding != Encoding::Utf8)
        sentText = Utf8FromText(form.document.encoding, sentText);
    return sentText;
}

size_t CodeModel::IndentOfSentLine(int line, const std::string& text) const
{
    size_t start = 0;
    for (int i = 0; i < line && start != std::string::npos; ++i) {
        start = sentText.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return 0;
    size_t end = sentText.find('\n', start);
    if (end == std::string::npos)
        end = sentText.size();
    if (end > start && sentText[end - 1] == '\r')
        --end;
    const std::string_view written = std::string_view(sentText).substr(start, end - start);
    // Saving writes the line's text after its indentation, or the text alone.
    if (written.size() >= text.size() && written.substr(written.size() - text.size()) == text)
        return written.size() - text.size();
    return 0;
}

void CodeModel::Diagnostics(const std::string& uri, int version, std::vector<Diagnostic> list)
{
    // Problems of a text that is not the tree's any more would land on the wrong lines; the
    // marks that are shown move with their lines until the answer about the new text comes.
    if (!client || uri != client->DocumentUri() || edited ||
        (version >= 0 && version != client->Version()))
        return;
    form.SetProblemMarks(MarksFromDiagnostics(form.document.root, list));
}

void CodeModel::GoToDefinition()
{
    if (!unavailable.empty() || !client || !client->DocumentOpen()) {
        form.ShowStatusMessage(unavailable.empty() ? "clangd is not ready yet" : unavailable);
        return;
    }
    // The server must know the text the cursor is in.
    if (edited) {
        changeTimer.SetEnabled(false);
        SendChanges();
    }
    const Encoding encoding = form.document.encoding;
    const std::string_view text = form.curLine->text.view();
    const int line = form.SourceLineNumber({form.curNode, form.curLine}) - 1;
    const int place =
        std::max(0, form.scrollCol + form.cursorCol - TextColumn(*form.curNode));
    const size_t byte = ByteOfCell(encoding, text, place);
    const size_t column = IndentOfSentLine(line, Utf8FromText(encoding, text)) +
                          Utf8FromText(encoding, text.substr(0, byte)).size();
    definitionRequest = client->RequestDefinition(line, static_cast<int>(column));
    askedLine = form.curLine;
    askedColumn = form.scrollCol + form.cursorCol;
    askedVersion = client->Version();
}

void CodeModel::Definition(int requestId, std::vector<Location> places)
{
    if (requestId != definitionRequest)
        return;
    definitionRequest = 0;
    // The user has gone on meanwhile: the answer is not to pull the cursor away.
    if (askedLine != form.curLine || askedColumn != form.scrollCol + form.cursorCol)
        return;
    if (places.empty()) {
        form.ShowStatusMessage("No definition found");
        return;
    }
    const Location& place = places.front();
    if (place.uri != client->DocumentUri()) {
        const std::string file = FileFromUri(place.uri);
        const std::string where = file + ":" + std::to_string(place.line + 1);
        if (file.empty() || !StartEditorProcess({"+" + std::to_string(place.line + 1), file}))
            form.ShowStatusMessage("Can't open the definition: " + where);
        else
            form.ShowStatusMessage("The definition opens in a new window: " + where);
        return;
    }
    if (edited || client->Version() != askedVersion)
        return;
    const LinePos pos = SourceLineAt(form.document.root, place.line + 1);
    if (pos.IsNull())
        return;
    const Encoding encoding = form.document.encoding;
    const std::string_view text = pos.line->text.view();
    const size_t indent = IndentOfSentLine(place.line, Utf8FromText(encoding, text));
    const size_t utf8 = static_cast<size_t>(std::max(0, place.column));
    const size_t byte = ByteOfUtf8(encoding, text, utf8 > indent ? utf8 - indent : 0);
    form.PushBackPlace();
    form.ShowPosition(pos, CellOfByte(encoding, text, byte), 0);
}

// The window's side.

void TForm1::AddCodeModelCommands()
{
    constexpr std::uint16_t keyF8 = VK_F1 + 7;
    constexpr std::uint16_t keyF12 = VK_F1 + 11;
    constexpr std::uint16_t keyMinus = 189;
    N30.Caption = "-";
    NextProblem1.Caption = "Ne&xt Problem";
    NextProblem1.ShortCut = ShortCut(keyF8, 0);
    NextProblem1.OnClick = [this] { NextProblem1Click(); };
    PreviousProblem1.Caption = "Pre&vious Problem";
    PreviousProblem1.ShortCut = ShortCut(keyF8, ssShift);
    PreviousProblem1.OnClick = [this] { PreviousProblem1Click(); };
    GoToDefinition1.Caption = "Go to &Definition";
    GoToDefinition1.ShortCut = ShortCut(keyF12, 0);
    GoToDefinition1.OnClick = [this] { GoToDefinition1Click(); };
    // Alt+Left moves the cursor left, as every arrow key with any modifier does.
    Back1.Caption = "&Back";
    Back1.ShortCut = ShortCut(keyMinus, ssCtrl | ssAlt);
    Back1.OnClick = [this] { Back1Click(); };
    for (TMenuItem* item : {&N30, &NextProblem1, &PreviousProblem1, &GoToDefinition1, &Back1})
        Search1.Add(*item);
}

void TForm1::StartCodeModel()
{
    if (!codeModel)
        codeModel = std::make_unique<CodeModel>(*this);
}

void TForm1::CodeModelDocumentShown()
{
    backPlaces.clear();
    if (codeModel)
        codeModel->DocumentShown(documentFile.Known() ? fileName : std::string());
}

void TForm1::DocumentEdited()
{
    const auto gone = std::remove_if(problemMarks.begin(), problemMarks.end(),
                                     [](const ProblemMark& mark) { return mark.node == nullptr; });
    if (gone != problemMarks.end()) {
        problemMarks.erase(gone, problemMarks.end());
        problemIndex = MarkIndex(problemMarks);
    }
    if (codeModel)
        codeModel->DocumentEdited();
}

void TForm1::SetProblemMarks(std::vector<ProblemMark> marks)
{
    problemMarks = std::move(marks);
    problemIndex = MarkIndex(problemMarks);
    if (viewReady == 0)
        return;
    DrawView();
    RefreshCaret();
}

void TForm1::NextProblem1Click()
{
    GoToProblem(true);
}

void TForm1::PreviousProblem1Click()
{
    GoToProblem(false);
}

void TForm1::GoToProblem(bool forward)
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    bool wrapped = false;
    const LinePos pos = NextProblem(problemMarks, {curNode, curLine}, forward, wrapped);
    if (pos.IsNull()) {
        const std::string why = codeModel ? codeModel->Unavailable() : "";
        ShowStatusMessage(why.empty() ? "No problems" : why);
        return;
    }
    ShowPosition(pos, 0, 0);
    if (wrapped)
        ShowStatusMessage(forward ? "Wrapped around to the first problem"
                                  : "Wrapped around to the last problem");
}

void TForm1::GoToDefinition1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    if (!codeModel) {
        ShowStatusMessage("No problems or definitions: clangd is not started");
        return;
    }
    codeModel->GoToDefinition();
}

void TForm1::PushBackPlace()
{
    // Kept as numbers, which no edit leaves dangling.
    constexpr size_t MostPlaces = 100;
    if (backPlaces.size() == MostPlaces)
        backPlaces.erase(backPlaces.begin());
    const int place = std::max(0, scrollCol + cursorCol - TextColumn(*curNode));
    backPlaces.push_back({SourceLineNumber({curNode, curLine}), place});
}

void TForm1::Back1Click()
{
    if (viewReady == 0)
        return;
    EndFoundMatch();
    if (backPlaces.empty()) {
        ShowStatusMessage("Nowhere to go back to");
        return;
    }
    const auto [line, place] = backPlaces.back();
    backPlaces.pop_back();
    const LinePos pos = SourceLineAt(document.root, line);
    if (pos.IsNull())
        return;
    ShowPosition(pos, place, 0);
}

}  // namespace quillet
