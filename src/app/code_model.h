#pragma once

#include "codemodel/language_client.h"
#include "platform/server_process.h"
#include "platform/timer.h"

#include <memory>
#include <string>

namespace quillet {

class TForm1;

// The window's conversation with clangd: it starts the server when a C or C++ file is shown,
// sends it the text that Save would write (so that its line numbers are those of "String:"),
// again a little after each pause in editing, and puts what it answers on the tree. Nothing
// here ever waits for the server; without one the editor works as it always has.
class CodeModel {
public:
    explicit CodeModel(TForm1& form);
    ~CodeModel();
    CodeModel(const CodeModel&) = delete;
    CodeModel& operator=(const CodeModel&) = delete;

    // The window now shows the document `path` ("" or a new document's name: no file).
    void DocumentShown(const std::string& path);
    // The tree was edited: the server hears of it after a short pause.
    void DocumentEdited();
    // Asks where the name at the cursor is defined; the cursor goes there when the answer
    // comes, unless it has moved meanwhile.
    void GoToDefinition();
    // Why there are no problems and definitions for this document; empty while the server
    // is at work.
    const std::string& Unavailable() const { return unavailable; }

    // How long after the last edit the text goes to the server, in milliseconds.
    static constexpr int ChangeDelay = 300;

private:
    void StartServer();
    void ServerFinished();
    void SendChanges();
    // The document's text as Save writes it, in UTF-8, kept as the text last sent.
    std::string TextToSend();
    // The byte of `line` (from 0) of the text last sent where `text` (the tree's line, UTF-8)
    // begins: the indentation that saving puts before it.
    size_t IndentOfSentLine(int line, const std::string& text) const;
    void Diagnostics(const std::string& uri, int version, std::vector<Diagnostic> list);
    void Definition(int requestId, std::vector<Location> places);
    void SayUnavailable(const std::string& why);

    TForm1& form;
    std::unique_ptr<ServerProcess> process;
    std::unique_ptr<LanguageClient> client;
    TTimer changeTimer;   // the pause after an edit
    TTimer restartTimer;  // a server that ended starts again from the event loop
    std::string path;      // the file shown; empty when it has none or is not C or C++
    std::string language;  // "c" or "cpp"
    std::string sentText;  // what the server last heard the text to be
    bool edited = false;   // the tree changed since the text was last sent
    int endings = 0;       // times the server ended on its own
    bool stopping = false;  // the server is being ended on purpose
    std::string unavailable;
    // The definition asked for last, and where the cursor was then.
    int definitionRequest = 0;
    const void* askedLine = nullptr;
    int askedColumn = 0;
    int askedVersion = 0;
};

}  // namespace quillet
