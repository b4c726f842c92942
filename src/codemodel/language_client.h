#pragma once

#include "codemodel/message_framing.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// How bad a problem is, in the order of worse: a mark shows the worst of those it stands for.
enum class Severity : unsigned char { None = 0, Warning = 1, Error = 2 };

// One problem that the server reports: where it starts, in the text sent (lines and columns
// from 0, columns in bytes of UTF-8), and what it says.
struct Diagnostic {
    int line = 0;
    int column = 0;
    Severity severity = Severity::Error;
    std::string message;
};

// A place in a file: the server's answer to "where is this defined".
struct Location {
    std::string uri;
    int line = 0;    // from 0
    int column = 0;  // from 0, in bytes of UTF-8
};

// The part of a text that differs from the text before: the range of the old text, lines and
// columns from 0 (columns in bytes), and what stands there now.
struct TextChange {
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;
    std::string text;
};

// The one range that covers every difference between `before` and `after`: what lies
// between their common start and their common end.
TextChange ChangeBetween(std::string_view before, std::string_view after);

// The client's half of the Language Server Protocol for one server and one document at a
// time: it writes requests and notifications through `send` and takes the server's output
// through Receive. It does no input or output itself and never waits: the answers come as
// calls of its handlers, from within Receive. Until the server has answered "initialize",
// what the client says is kept and sent after it.
class LanguageClient {
public:
    enum class State {
        Starting,      // "initialize" is on its way
        Ready,         // the server answered and hears everything
        ShuttingDown,  // "shutdown" is on its way; "exit" follows its answer
        Stopped,       // the server refused to start, said "exit", or wrote nonsense
    };

    using Sender = std::function<void(const std::string& bytes)>;
    explicit LanguageClient(Sender send);

    // Starts the conversation. `processId` is the editor's, so that a server whose editor
    // has died can end itself.
    void Initialize(int processId);

    // The server's output, in pieces of any size.
    void Receive(std::string_view bytes);

    // The document that the server is to look at, with its whole text; a document already
    // open is closed first. `languageId` is "c" or "cpp".
    void OpenDocument(const std::string& uri, const std::string& languageId,
                      const std::string& text);
    // The open document's text has become `text` (the whole of it). Raises Version.
    void ChangeDocument(const std::string& text);
    // The open document's text has changed in one range only. Raises Version.
    void ChangeDocument(const TextChange& change);
    // The server takes changes of a range, with columns in bytes of UTF-8 (it said so when
    // it answered "initialize"); otherwise only whole texts are sent.
    bool TakesRanges() const { return takesRanges; }
    void CloseDocument();
    const std::string& DocumentUri() const { return uri; }
    bool DocumentOpen() const { return !uri.empty(); }
    // The version of the text last sent: each change raises it by one.
    int Version() const { return version; }

    // Asks where the name at (line, column) of the open document is defined; the answer
    // comes to onDefinition with the number returned here. 0 when no document is open.
    int RequestDefinition(int line, int column);

    // Asks the server to end; "exit" follows its answer.
    void Shutdown();
    // The server's process has ended, or will not be waited for any more: the requests
    // still open are answered with nothing, and the client stops.
    void ServerEnded() { Stop(); }

    State CurrentState() const { return state; }

    // The problems of the document `uri` (possibly one that is no longer open), of the text
    // of `version` (-1 when the server did not say), replacing all that came before.
    std::function<void(const std::string& uri, int version, std::vector<Diagnostic>)>
        onDiagnostics;
    // The answer to the definition request `requestId`: the places, none when there is no
    // definition or the server failed the request.
    std::function<void(int requestId, std::vector<Location>)> onDefinition;
    // The client has stopped: the server answered "shutdown", or broke the protocol.
    std::function<void()> onStopped;

private:
    enum class Request { Initialize, Definition, Shutdown };

    void Send(const std::string& body);
    // Sends now, or keeps for after "initialize".
    void SendWhenReady(const std::string& body);
    void Handle(const std::string& body);
    void Stop();

    Sender send;
    State state = State::Starting;
    MessageReader reader;
    int nextId = 1;
    std::map<int, Request> pending;     // requests without an answer, by their number
    std::vector<std::string> waiting;   // what is said before the server is ready
    std::string uri;                    // the open document; empty: none
    int version = 0;
    bool takesRanges = false;
};

// The URI of a file path ("file:///..."), its path made absolute, and back. FileFromUri is
// empty for a URI that names no local file.
std::string UriFromFile(const std::string& path);
std::string FileFromUri(const std::string& uri);

// The language of a file by its name: "c" or "cpp", or empty for a file that is neither C
// nor C++ (a header is C++).
std::string LanguageOfFile(const std::string& path);

}  // namespace quillet
